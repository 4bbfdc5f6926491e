/*
 * Turns a QTextDocument read from RTF into plain lines that a failing test can print, and lets
 * tests pick out formats, tables, cell text and pictures. summarize walks frames with
 * summarizeFrame, which writes a bracketed format line per paragraph followed by its fragments,
 * and a head line and per-cell lines per table. structureOf writes page setup and each header or
 * footer part, then the flow through structureOfFlow, which recurses into cells and frames.
 * readFixture and readRtf record failures as gtest expectations and let the test go on.
 */
#include "DocProbe.h"

#include "platform/rtf/FontMap.h"
#include "platform/rtf/RtfFormat.h"
#include "platform/rtf/RtfReader.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

namespace tsln::rtf::test
{

namespace
{

// The centre flag is tested first, then right, then justify; anything else, including no
// horizontal flag, reads as left, and AlignAbsolute is ignored here.
QString alignName(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignJustify)
        return QStringLiteral("justify");
    return QStringLiteral("left");
}

// Builds a string such as "Times New Roman 12 b i fg#ff0000". Every property but hidden comes from
// writtenFormat of the shown format, while hidden is asked of the shown format itself; weights
// from DemiBold up count as bold, and colours and links appear only when the format sets them.
QString charSummary(const QTextCharFormat& shown)
{
    const QTextCharFormat f = writtenFormat(shown);
    QString s = rtfFamilyOf(f) + QLatin1Char(' ') + QString::number(f.fontPointSize());
    if (f.fontWeight() >= QFont::DemiBold)
        s += QStringLiteral(" b");
    if (f.fontItalic())
        s += QStringLiteral(" i");
    if (f.fontUnderline())
        s += QStringLiteral(" u");
    if (f.fontStrikeOut())
        s += QStringLiteral(" s");
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        s += QStringLiteral(" super");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        s += QStringLiteral(" sub");
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        s += QStringLiteral(" fg") + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        s += QStringLiteral(" bg") + f.background().color().name();
    if (f.isAnchor())
        s += QStringLiteral(" link=") + f.anchorHref();
    if (isHidden(shown))
        s += QStringLiteral(" hidden");
    return s;
}

// Lengths in the summaries are given in twips through docToTwips, so they compare with the RTF's
// own numbers.
int twips(qreal docUnits)
{
    return docToTwips(docUnits);
}

// Writes one line: the paragraph's format in brackets, then each fragment as «text»{format}, or
// IMG[kind WxHpt] for a picture, in fragment order.
void summarizeBlock(const QTextBlock& block, QStringList* out, const QString& indent)
{
    const QTextBlockFormat b = block.blockFormat();
    QString line = indent
        + QStringLiteral("P[%1 li=%2 ri=%3 fi=%4 sb=%5 sa=%6")
              .arg(alignName(b.alignment()))
              .arg(twips(b.leftMargin()))
              .arg(twips(b.rightMargin()))
              .arg(twips(b.textIndent()))
              .arg(twips(b.topMargin()))
              .arg(twips(b.bottomMargin()));
    // A list with any style but ListDecimal is reported as bullet; the RtfListFirstIndent value
    // follows after a slash when it is set.
    if (const QTextList* list = block.textList()) {
        line += list->format().style() == QTextListFormat::ListDecimal ? QStringLiteral(" list=decimal")
                                                                       : QStringLiteral(" list=bullet");
        if (b.hasProperty(RtfListFirstIndent))
            line += QStringLiteral("/%1").arg(b.intProperty(RtfListFirstIndent));
    }
    if (b.boolProperty(RtfKeepNext))
        line += QStringLiteral(" keepnext");
    if (b.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        line += QStringLiteral(" pagebreak");
    // The type's number comes first, then proportional heights as a rounded percentage and other
    // types in twips; 150 percent shows as line=1:150.
    if (b.lineHeightType() != QTextBlockFormat::SingleHeight)
        line += QStringLiteral(" line=%1:%2")
                    .arg(b.lineHeightType())
                    .arg(b.lineHeightType() == QTextBlockFormat::ProportionalHeight
                            ? std::lround(b.lineHeight())
                            : twips(b.lineHeight()));
    // Leaders are matched to tabs by index; a tab past the end of the leader list, or with leader
    // 0, gets no leader suffix.
    const QList<int> leaders = b.property(RtfTabLeaders).value<QList<int>>();
    const QList<QTextOption::Tab> tabs = b.tabPositions();
    for (int i = 0; i < tabs.size(); ++i) {
        const QTextOption::Tab& t = tabs[i];
        line += QStringLiteral(" tab=%1:%2").arg(t.type).arg(twips(t.position));
        if (i < leaders.size() && leaders[i] != 0)
            line += QStringLiteral(":leader%1").arg(leaders[i]);
    }
    line += QLatin1Char(']');
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat f = fragment.charFormat();
        if (f.isImageFormat()) {
            const QTextImageFormat img = f.toImageFormat();
            line += QStringLiteral(" IMG[%1 %2x%3pt]")
                        .arg(img.stringProperty(RtfPictKind))
                        .arg(std::lround(docToPoints(img.width())))
                        .arg(std::lround(docToPoints(img.height())));
            // An image fragment's text is only the object replacement character, so it is not
            // printed.
            continue;
        }
        QString text = fragment.text();
        // Line breaks inside a paragraph are U+2028 in a Qt document; they print as <br> so the
        // paragraph stays on this one line.
        text.replace(QChar(0x2028), QStringLiteral("<br>"));
        line += QStringLiteral(" «%1»{%2}").arg(text, charSummary(f));
    }
    out->append(line);
}

void summarizeFrame(QTextFrame* frame, QStringList* out, const QString& indent)
{
    // Walks the frame's children in order: tables get a head line and a line per cell, other
    // frames are flattened at the same indentation, and blocks go to summarizeBlock.
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            QString head = indent
                + QStringLiteral("TABLE %1x%2 left=%3 pad=%4 widths=")
                      .arg(table->rows())
                      .arg(table->columns())
                      .arg(twips(table->format().leftMargin()))
                      .arg(twips(table->format().cellPadding()));
            // Each width is followed by a comma, the last one too: columns of 2000 and 4000 twips
            // end the head in widths=2000,4000,.
            for (const QTextLength& w : table->format().columnWidthConstraints())
                head += QString::number(twips(w.rawValue())) + QLatin1Char(',');
            out->append(head);
            for (int r = 0; r < table->rows(); ++r)
                for (int c = 0; c < table->columns(); ++c) {
                    // cellAt gives the spanning cell for every position it covers, so only its
                    // top-left position is printed.
                    const QTextTableCell cell = table->cellAt(r, c);
                    if (cell.row() != r || cell.column() != c)
                        continue; // covered by a spanning cell
                    const QTextTableCellFormat cf = cell.format().toTableCellFormat();
                    QString line = indent
                        + QStringLiteral(" CELL %1,%2 borders=%3,%4,%5,%6")
                              .arg(r)
                              .arg(c)
                              .arg(twips(cf.topBorder()))
                              .arg(twips(cf.leftBorder()))
                              .arg(twips(cf.bottomBorder()))
                              .arg(twips(cf.rightBorder()));
                    if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                        line += QStringLiteral(" span=%1x%2").arg(cell.rowSpan()).arg(cell.columnSpan());
                    // The top border's colour is printed only for a drawn top border that is not
                    // black, so black rules add nothing to the line.
                    if (cf.topBorder() > 0 && cf.topBorderBrush().color() != Qt::black)
                        line += QStringLiteral(" topcolour=") + cf.topBorderBrush().color().name();
                    if (cf.hasProperty(QTextFormat::BackgroundBrush))
                        line += QStringLiteral(" bg=") + cf.background().color().name();
                    out->append(line);
                    // Only the cell's blocks are summarized, two spaces deeper; frames in a cell,
                    // such as nested tables, are passed over.
                    for (auto ci = cell.begin(); !ci.atEnd(); ++ci)
                        if (!ci.currentFrame())
                            summarizeBlock(ci.currentBlock(), out, indent + QStringLiteral("  "));
                }
        } else if (it.currentFrame()) {
            summarizeFrame(it.currentFrame(), out, indent);
        } else {
            summarizeBlock(it.currentBlock(), out, indent);
        }
    }
}

// Takes an iterator rather than a frame so it can start in the root frame, another frame or a
// table cell. Tables print a ROW line per row and a CELL line per cell, with the cell's content
// three spaces deeper, nested tables included; other frames are flattened at the same indentation.
void structureOfFlow(QTextFrame::iterator it, QStringList* out, const QString& indent)
{
    for (; !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            QStringList widths;
            for (const QTextLength& w : table->format().columnWidthConstraints())
                widths << QString::number(twips(w.rawValue()));
            out->append(indent
                + QStringLiteral("TABLE %1x%2 widths=%3").arg(table->rows()).arg(table->columns()).arg(widths.join(',')));
            for (int r = 0; r < table->rows(); ++r) {
                out->append(indent + QStringLiteral(" ROW %1").arg(r));
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    if (cell.row() != r || cell.column() != c)
                        continue;
                    QString line = indent + QStringLiteral("  CELL %1").arg(c);
                    if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                        line += QStringLiteral(" span=%1x%2").arg(cell.rowSpan()).arg(cell.columnSpan());
                    out->append(line);
                    // cell.begin() walks only this cell's content, so the recursion prints the
                    // paragraphs and tables inside it.
                    structureOfFlow(cell.begin(), out, indent + QStringLiteral("   "));
                }
            }
            continue;
        }
        if (it.currentFrame()) {
            structureOfFlow(it.currentFrame()->begin(), out, indent);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QTextBlockFormat b = block.blockFormat();
        QString line = indent + QStringLiteral("P");
        if (b.layoutDirection() == Qt::RightToLeft)
            line += QStringLiteral(" rtl");
        line += QLatin1Char(' ') + alignName(b.alignment());
        // AlignAbsolute shows as '!' after the name, as in "right!", since alignName leaves it
        // out.
        if (b.alignment() & Qt::AlignAbsolute)
            line += QLatin1Char('!');
        // The list's item text and the RtfListLevel of its format follow, as in item=1./0 for a
        // first-level decimal item.
        if (const QTextList* list = block.textList())
            line += QStringLiteral(" item=%1/%2").arg(list->itemText(block)).arg(list->format().intProperty(RtfListLevel));
        line += QStringLiteral(" «%1»").arg(block.text());
        // Each fragment with a nonzero RtfRaise value is listed again after the paragraph's text,
        // with the raise and its own text.
        for (auto f = block.begin(); !f.atEnd(); ++f)
            if (const int raise = f.fragment().charFormat().intProperty(RtfRaise))
                line += QStringLiteral(" raise%1«%2»").arg(raise).arg(f.fragment().text());
        out->append(line);
    }
}

} // namespace

QString structureOf(const QTextDocument& document)
{
    QStringList lines;
    const PageSetup page = pageSetupOf(document);
    // The PAGE line is written only when at least one of the six values is nonzero, so a document
    // without page setup starts with its flow.
    if (page.paperWidth || page.paperHeight || page.marginLeft || page.marginRight || page.marginTop
        || page.marginBottom)
        lines << QStringLiteral("PAGE %1x%2 margins=%3,%4,%5,%6")
                     .arg(page.paperWidth)
                     .arg(page.paperHeight)
                     .arg(page.marginLeft)
                     .arg(page.marginRight)
                     .arg(page.marginTop)
                     .arg(page.marginBottom);
    // Each part is read into its own document and summarized by this same function, its newlines
    // replaced by " / " so a part takes one line; parts come in the map's key order.
    const QMap<QString, QByteArray> parts = pagePartsOf(document);
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        QTextDocument part;
        readPagePart(document, it.key(), &part);
        lines << QStringLiteral("%1: %2").arg(it.key(), structureOf(part).replace(QLatin1Char('\n'), QLatin1String(" / ")));
    }
    structureOfFlow(document.rootFrame()->begin(), &lines, QString());
    return lines.join(QLatin1Char('\n'));
}

QString summarize(const QTextDocument& document)
{
    QStringList lines;
    summarizeFrame(document.rootFrame(), &lines, QString());
    return lines.join(QLatin1Char('\n'));
}

// Searches every block in document order, cells included, one fragment at a time, so text that
// spans two fragments is not found; an empty text matches the first fragment.
QTextCharFormat formatOf(const QTextDocument& document, const QString& text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
    return {};
}

// Only tables that are direct children of the root frame are returned; tables inside cells or
// other frames are not.
QList<QTextTable*> tablesOf(const QTextDocument& document)
{
    QList<QTextTable*> tables;
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            tables.append(table);
    return tables;
}

// Selects from the cell's first to last cursor position, so several paragraphs come back joined by
// U+2029, as QTextCursor::selectedText gives them.
QString cellText(QTextTable* table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// One probe per image fragment, in block order: the original bytes come from a user resource named
// by RtfPictOriginal and the image from an image resource named by the format's name, so an absent
// resource gives an empty byte array or a null image.
QList<PictureProbe> picturesOf(const QTextDocument& document)
{
    QList<PictureProbe> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QTextImageFormat img = f.toImageFormat();
            const QUrl name(img.name());
            PictureProbe p;
            p.kind = img.stringProperty(RtfPictKind);
            p.original
                = document.resource(QTextDocument::UserResource, QUrl(img.stringProperty(RtfPictOriginal)))
                      .toByteArray();
            p.image = document.resource(QTextDocument::ImageResource, name).value<QImage>();
            p.sizePoints = QSizeF(docToPoints(img.width()), docToPoints(img.height()));
            p.hidden = isHidden(f);
            pictures.append(p);
        }
    return pictures;
}

// A file that does not open fails the test through EXPECT_TRUE, which lets it go on, and the call
// returns no bytes.
QByteArray readFixture(const QString& relativePath)
{
    QFile file(QStringLiteral(TSLN_FIXTURES_DIR "/rtf/") + relativePath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relativePath.toStdString();
    return file.readAll();
}

// Both the result of read and hasError are checked, so an error recorded while read still returns
// true also fails the test.
void readRtf(const QByteArray& rtf, QTextDocument* document, bool strict)
{
    RtfReader reader;
    reader.setStrict(strict);
    EXPECT_TRUE(reader.read(rtf, document)) << reader.errorString().toStdString();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}

} // namespace tsln::rtf::test
