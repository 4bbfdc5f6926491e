#include "platform/rtf/DocumentBuilder.h"

#include "platform/rtf/RtfFormat.h"
#include "platform/rtf/RtfPicture.h"

#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace tsln::rtf
{

DocumentBuilder::DocumentBuilder(QTextDocument* document)
    : m_document(document)
    , m_cursor(document)
{
    m_cursor.movePosition(QTextCursor::End);
}

void DocumentBuilder::prepare(bool inTable, const RowDef& row)
{
    if (!m_table) {
        if (inTable)
            startTable(row);
        return;
    }
    if (!m_rowEnded) {
        // Inside a row every paragraph belongs to its cell; a row with more cells than the
        // first one had widens the table.
        if (m_column >= m_table->columns()) {
            m_table->appendColumns(m_column - m_table->columns() + 1);
            m_cursor = m_table->cellAt(m_row, m_column).firstCursorPosition();
        }
        return;
    }
    if (!inTable) {
        leaveTable();
        return;
    }
    takeNextRow();
    m_column = 0;
    m_rowEnded = false;
    if (m_table->columns() < row.cells.size())
        m_table->appendColumns(int(row.cells.size()) - m_table->columns());
    m_cursor = m_table->cellAt(m_row, 0).firstCursorPosition();
}

void DocumentBuilder::startTable(const RowDef& row)
{
    // A table must not swallow a paragraph: it starts in a fresh block after the current one.
    if (m_cursor.block().length() > 1 || m_cursor.currentTable())
        m_cursor.insertBlock(QTextBlockFormat());
    // Qt keeps an empty paragraph before every table; it should take no room on the page. A
    // page break waiting for the next paragraph goes before the table with it.
    QTextBlockFormat anchor = tableAnchorFormat();
    if (m_breakBefore)
        anchor.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    m_breakBefore = false;
    m_cursor.setBlockFormat(anchor);
    m_cursor.setBlockCharFormat(tableAnchorCharFormat());
    QTextTableFormat format;
    format.setBorder(0);
    format.setCellSpacing(0);
    format.setCellPadding(twipsToDoc(row.gaph));
    format.setBorderCollapse(true);
    format.setLeftMargin(twipsToDoc(row.left)); // the cell edge; text starts \trgaph further in
    format.setAlignment(Qt::AlignLeft);
    const int columns = std::max<int>(1, int(row.cells.size()));
    m_table = m_cursor.insertTable(1, columns, format);
    m_mergeDownFrom.clear();
    m_row = 0;
    m_spareRows = 0;
    m_column = 0;
    m_rowEnded = false;
    m_cursor = m_table->cellAt(0, 0).firstCursorPosition();
    m_list = nullptr;
}

// Qt rebuilds a table's whole cell grid after every change of its rows, so a table grown one row
// at a time costs the square of its rows: rows are added in growing batches instead, no larger
// than the rows the document still ends, and the unused ones are dropped when the table ends
// (dropping rows costs Qt the square of their number too).
void DocumentBuilder::takeNextRow()
{
    if (m_spareRows == 0) {
        m_spareRows = std::clamp(m_row + 1, 1, std::max(1, m_rowsAhead));
        m_table->appendRows(m_spareRows);
    }
    ++m_row;
    --m_spareRows;
}

void DocumentBuilder::leaveTable()
{
    if (m_spareRows > 0)
        m_table->removeRows(m_row + 1, m_spareRows);
    m_spareRows = 0;
    m_cursor = m_table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_table = nullptr;
    m_list = nullptr;
}

void DocumentBuilder::insertText(const QString& text, const QTextCharFormat& format)
{
    m_cursor.insertText(text, format);
}

void DocumentBuilder::insertPicture(const PictureData& picture, const QTextCharFormat& around)
{
    const QImage image = decodePicture(picture);
    if (image.isNull())
        return;
    // Names are unique in the process: pasted pictures join documents that already have some.
    static std::atomic<int> counter { 0 };
    const int number = ++counter;
    const QUrl name(QStringLiteral("rtfpict:%1").arg(number));
    const QUrl original(QStringLiteral("rtfpict-original:%1").arg(number));
    m_document->addResource(QTextDocument::ImageResource, name, image);
    m_document->addResource(QTextDocument::UserResource, original, picture.bytes);
    const QSizeF shown = shownSizeTwips(picture, image);
    QTextImageFormat format;
    format.merge(around);
    format.setName(name.toString());
    format.setWidth(twipsToDoc(shown.width()));
    format.setHeight(twipsToDoc(shown.height()));
    format.setProperty(RtfPictKind, QString::fromLatin1(picture.kind));
    format.setProperty(RtfPictWords, picture.words());
    format.setProperty(RtfPictOriginal, original.toString());
    m_cursor.insertImage(format);
}

void DocumentBuilder::applyBlock(const QTextBlockFormat& format, ListKind list, const QTextCharFormat& mark)
{
    // An empty paragraph is as high as the font of its mark.
    m_cursor.setBlockCharFormat(mark);
    QTextBlockFormat f = format;
    if (m_breakBefore && !m_table)
        f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    m_breakBefore = false;
    m_cursor.setBlockFormat(f);
    applyList(list);
}

void DocumentBuilder::applyList(ListKind list)
{
    QTextBlock block = m_cursor.block();
    if (list == ListKind::None) {
        if (QTextList* current = block.textList())
            current->remove(block);
        m_list = nullptr;
        return;
    }
    if (m_list && m_listKind == list && block.textList() == m_list)
        return;
    if (QTextList* current = block.textList())
        current->remove(block);
    if (m_list && m_listKind == list && m_list->format().indent() == 0) {
        m_list->add(block);
        return;
    }
    QTextListFormat listFormat;
    listFormat.setStyle(list == ListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
    // The paragraph's own left indent places the text; the list adds none of its own.
    listFormat.setIndent(0);
    m_list = m_cursor.createList(listFormat);
    m_listKind = list;
}

void DocumentBuilder::endParagraph(const QTextBlockFormat& format, ListKind list, const QTextCharFormat& mark)
{
    applyBlock(format, list, mark);
    m_cursor.insertBlock(QTextBlockFormat());
    m_cursor.setBlockCharFormat(QTextCharFormat());
}

void DocumentBuilder::pageBreak(const QTextBlockFormat& format, ListKind list, const QTextCharFormat& mark)
{
    if (m_table)
        return; // a page cannot break inside a table row
    if (m_cursor.block().length() > 1)
        endParagraph(format, list, mark);
    m_breakBefore = true;
}

void DocumentBuilder::endCell(const QTextBlockFormat& format, ListKind list, const QTextCharFormat& mark)
{
    if (!m_table)
        return;
    applyBlock(format, list, mark);
    ++m_column;
    if (m_column < m_table->columns())
        m_cursor = m_table->cellAt(m_row, m_column).firstCursorPosition();
}

void DocumentBuilder::endRow(const RowDef& row)
{
    if (!m_table || m_rowEnded)
        prepare(true, row); // a row without any \cell still makes a row
    applyRowFormats(row);
    m_rowEnded = true;
    --m_rowsAhead;
}

void DocumentBuilder::applyRowFormats(const RowDef& row)
{
    if (m_row == 0 && !row.cells.isEmpty()) {
        QTextTableFormat format = m_table->format();
        QList<QTextLength> widths;
        int left = row.left;
        for (const CellDef& cell : row.cells) {
            widths.append(QTextLength(QTextLength::FixedLength, twipsToDoc(std::max(cell.right - left, 1))));
            left = cell.right;
        }
        while (widths.size() < m_table->columns())
            widths.append(QTextLength(QTextLength::VariableLength, 0));
        format.setColumnWidthConstraints(widths);
        m_table->setFormat(format);
    }
    for (int c = 0; c < m_table->columns() && c < row.cells.size(); ++c) {
        QTextTableCell cell = m_table->cellAt(m_row, c);
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        const auto& b = row.cells[c].borders;
        f.setTopBorder(twipsToDoc(b[0].widthTwips));
        f.setLeftBorder(twipsToDoc(b[1].widthTwips));
        f.setBottomBorder(twipsToDoc(b[2].widthTwips));
        f.setRightBorder(twipsToDoc(b[3].widthTwips));
        f.setTopBorderStyle(b[0].style);
        f.setLeftBorderStyle(b[1].style);
        f.setBottomBorderStyle(b[2].style);
        f.setRightBorderStyle(b[3].style);
        f.setTopBorderBrush(b[0].colour.isValid() ? b[0].colour : QColor(Qt::black));
        f.setLeftBorderBrush(b[1].colour.isValid() ? b[1].colour : QColor(Qt::black));
        f.setBottomBorderBrush(b[2].colour.isValid() ? b[2].colour : QColor(Qt::black));
        f.setRightBorderBrush(b[3].colour.isValid() ? b[3].colour : QColor(Qt::black));
        if (row.cells[c].background.isValid())
            f.setBackground(row.cells[c].background);
        cell.setFormat(f);
    }
    mergeCells(row);
}

void DocumentBuilder::mergeCells(const RowDef& row)
{
    m_mergeDownFrom.resize(std::max<qsizetype>(m_mergeDownFrom.size(), m_table->columns()), -1);
    int first = -1;
    for (int c = 0; c <= int(row.cells.size()) && c <= m_table->columns(); ++c) {
        const CellMerge across = c < row.cells.size() ? row.cells[c].across : CellMerge::None;
        if (across != CellMerge::Continued) {
            if (first >= 0 && c - first > 1)
                m_table->mergeCells(m_row, first, 1, c - first);
            first = across == CellMerge::First ? c : -1;
        }
        if (c >= row.cells.size() || c >= m_table->columns())
            continue;
        const CellMerge down = row.cells[c].down;
        if (down == CellMerge::First)
            m_mergeDownFrom[c] = m_row;
        else if (down == CellMerge::Continued && m_mergeDownFrom[c] >= 0)
            m_table->mergeCells(m_mergeDownFrom[c], c, m_row - m_mergeDownFrom[c] + 1, 1);
        else
            m_mergeDownFrom[c] = -1;
    }
}

void DocumentBuilder::endLastParagraph(
    const QTextBlockFormat& format, ListKind list, const QTextCharFormat& mark)
{
    if (m_table && !m_rowEnded)
        return; // an unfinished row keeps the formats its cells were given
    if (m_table)
        leaveTable();
    applyBlock(format, list, mark);
}

void DocumentBuilder::finish(bool endedWithParagraph)
{
    if (m_table)
        leaveTable();
    if (!endedWithParagraph || m_cursor.block().length() > 1)
        return;
    const QTextBlock previous = m_cursor.block().previous();
    if (!previous.isValid() || QTextCursor(previous).currentTable())
        return;
    m_cursor.deletePreviousChar();
}

} // namespace tsln::rtf
