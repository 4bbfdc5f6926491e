#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextCharFormat>

class QTextDocument;
class QTextTable;

namespace tsln::rtf::test
{

// What the tests look at in a document read from RTF, in words a failure message can show.

// One line per paragraph, table row and picture, with the formats that matter to a letter;
// two documents that a round trip should keep equal give the same summary.
QString summarize(const QTextDocument& document);

// The letter's structure in a few words: paper and margins, headers and footers, each paragraph
// with its direction, alignment, list number and raised text, each table with its column
// widths and every row's cells with their spans, tables in cells indented under their cell.
QString structureOf(const QTextDocument& document);

// The character format of the first fragment that contains the text; invalid when none does.
QTextCharFormat formatOf(const QTextDocument& document, const QString& text);
QList<QTextTable*> tablesOf(const QTextDocument& document);
QString cellText(QTextTable* table, int row, int column);

struct PictureProbe {
    QString kind;
    QByteArray original;
    QImage image;
    QSizeF sizePoints;
    bool hidden = false;
};
QList<PictureProbe> picturesOf(const QTextDocument& document);

QByteArray readFixture(const QString& relativePath);
// Reads RTF with a strict or lenient reader; fails the test when the reader reports an error.
void readRtf(const QByteArray& rtf, QTextDocument* document, bool strict = true);

} // namespace tsln::rtf::test
