#pragma once

#include <QtGlobal>

class QString;
class QTextDocument;

namespace tsln::rtf
{

// Where Qt's text layout lays a letter out otherwise than word processors do, these change the
// copy of the letter that is laid out for the pages (never the letter itself).

// A line may end after a hyphen that stands between a word and a digit, as in account numbers
// and dates ("4111-2222-3333-4444", "03-02-2026"); Qt breaks only inside such a word, anywhere.
void allowBreaksAfterHyphens(QTextDocument* document);
// The marks that allowBreaksAfterHyphens added, taken out of a laid-out text.
QString withoutBreakMarks(QString text);

// Qt drops the space before a paragraph that follows a table; word processors keep it.
void keepSpaceBeforeParagraphsAfterTables(QTextDocument* document);

// A table row that runs over a page break is split in two rows there, so each page shows its
// part of the row with the row's borders all round; Qt leaves the row open at the break.
// The document must be laid out in pages of the given height.
void splitRowsAtPageBreaks(QTextDocument* document, qreal pageHeight);

} // namespace tsln::rtf
