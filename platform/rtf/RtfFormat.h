#pragma once

#include <QTextFormat>
#include <QtGlobal>

class QTextDocument;

namespace tsln::rtf
{

// Properties our reader stores on QTextDocument formats so that the writer can give back what
// Qt itself does not model (the family name the letter asked for, tab leaders, picture data).
enum FormatProperty {
    // QString: the family as named in the RTF font table ("Times New Roman"), before mapping.
    RtfFamily = QTextFormat::UserProperty + 1,
    // QString: "Symbol" or "Wingdings" when the text was mapped to Unicode from a symbol font.
    RtfSymbolFont,
    // bool: keep this paragraph on the page of the next one.
    RtfKeepNext,
    // QList<int>: leader per tab stop, in the order of QTextBlockFormat::tabPositions().
    RtfTabLeaders,
    // int (twips): the first-line indent of a bulleted paragraph as the RTF gave it.
    RtfListFirstIndent,
    // QString: the picture kind word ("pngblip", "jpegblip", "dibitmap", "wmetafile", ...).
    RtfPictKind,
    // QVariantMap: the picture's size and crop words, to be written back unchanged.
    RtfPictWords,
    // QString: the name of the document resource (QTextDocument::UserResource) that holds the
    // picture's bytes as the RTF gave them. Resources share one name space, so the image and
    // its bytes have names of their own.
    RtfPictOriginal,
    // QTextCharFormat: hidden text (\v) is kept, shown tiny and transparent; this is the
    // format it had before, to be written back with \v.
    RtfHiddenFormat,
};

// Qt keeps an empty paragraph before every table. Ours is made as low as a line can be, so the
// table sits where the RTF put it; the writer does not write it.
QTextBlockFormat tableAnchorFormat();
QTextCharFormat tableAnchorCharFormat();

// Hidden text keeps its place in the document but takes almost no room and no ink.
QTextCharFormat hiddenFormat(const QTextCharFormat& visible);
// The format hidden text is written with (its own, before it was hidden); others unchanged.
QTextCharFormat writtenFormat(const QTextCharFormat& format);
bool isHidden(const QTextCharFormat& format);

// Copies the pictures a document holds as resources (the images and the bytes they came from)
// to another document: clones and pasted fragments do not carry them.
void copyPictureResources(const QTextDocument& from, QTextDocument* to);

// Tab leader codes, as in the RTF words \tldot, \tlhyph, \tlul, \tlth, \tleq.
enum TabLeader { LeaderNone = 0, LeaderDot, LeaderHyphen, LeaderUnderline, LeaderThick, LeaderEqual };

// Lengths in a QTextDocument (margins, indents, widths) are in pixels of Qt's default
// resolution; the document layout scales them to the paint device. RTF lengths are twips.
qreal twipsToDoc(qreal twips);
int docToTwips(qreal docUnits);
qreal pointsToDoc(qreal points);
qreal docToPoints(qreal docUnits);

} // namespace tsln::rtf
