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

void DocumentBuilder::prepare(int depth, const RowDef& outerRow)
{
    // Between rows a paragraph of a shallower depth ends the table; inside a row every
    // paragraph belongs to its cell.
    while (betweenRows() && depth < this->depth())
        leaveTable();
    if (betweenRows() && depth >= this->depth()) {
        Table& t = m_tables.last();
        takeNextRow(t);
        startRow(t, this->depth() == 1 ? outerRow : RowDef());
    }
    while (depth > this->depth())
        startTable(inTable() ? RowDef() : outerRow);
}

// A row with more cells than it defined widens the table when text comes for one of them.
void DocumentBuilder::ensureCell()
{
    if (!inTable() || betweenRows())
        return;
    Table& t = m_tables.last();
    if (t.cell < t.cellColumn.size())
        return;
    columnOfCell(t, t.cell);
    moveToCell(t);
}

void DocumentBuilder::startTable(const RowDef& row)
{
    // A table must not swallow a paragraph: it starts in a fresh block after the current one.
    if (m_cursor.block().length() > 1 || (!inTable() && m_cursor.currentTable()))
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
    Table t;
    t.table = m_cursor.insertTable(1, columns, format);
    t.left = row.left;
    m_tables.append(t);
    m_lists.clear();
    startRow(m_tables.last(), row);
}

void DocumentBuilder::startRow(Table& t, const RowDef& row)
{
    t.cell = 0;
    t.rowEnded = false;
    placeCells(t, row);
    moveToCell(t);
}

// Qt rebuilds a table's whole cell grid after every change of its rows, so a table grown one row
// at a time costs the square of its rows: rows are added in growing batches instead, no larger
// than the rows the document still ends, and the unused ones are dropped when the table ends
// (dropping rows costs Qt the square of their number too).
void DocumentBuilder::takeNextRow(Table& t)
{
    if (t.spareRows == 0) {
        t.spareRows = std::clamp(t.row + 1, 1, std::max(1, m_rowsAhead));
        t.table->appendRows(t.spareRows);
    }
    ++t.row;
    --t.spareRows;
}

namespace
{

// The right edges of a row's cells, or none when they do not grow from left to right.
QList<int> edgesOf(const RowDef& row)
{
    QList<int> edges;
    int previous = row.left;
    for (const CellDef& cell : row.cells) {
        if (cell.right <= previous)
            return {};
        edges.append(cell.right);
        previous = cell.right;
    }
    return edges;
}

} // namespace

// The table's columns are the edges of all its rows' cells: a cell spans the columns between
// its left and right edges, and a cell joined to the one before it (\clmrg) widens that one.
void DocumentBuilder::placeCells(Table& t, const RowDef& row)
{
    t.cellColumn.clear();
    t.cellSpan.clear();
    const QList<int> edges = edgesOf(row);
    if (edges.isEmpty()) {
        for (int i = 0; i < row.cells.size(); ++i)
            columnOfCell(t, i);
        return;
    }
    const bool first = t.edges.isEmpty();
    if (first) {
        t.edges = edges;
        t.left = row.left;
        if (t.table->columns() < edges.size())
            t.table->appendColumns(int(edges.size()) - t.table->columns());
    } else {
        for (int edge : edges)
            splitColumnAt(t, edge);
    }
    int previous = -1;
    for (int i = 0; i < row.cells.size(); ++i) {
        const int end = int(t.edges.indexOf(row.cells[i].right));
        if (i > 0 && row.cells[i].across == CellMerge::Continued) {
            int runStart = i - 1;
            while (runStart > 0 && t.cellSpan[runStart] == 0)
                --runStart;
            t.cellSpan[runStart] = end - t.cellColumn[runStart] + 1;
            t.cellColumn.append(t.cellColumn[runStart]);
            t.cellSpan.append(0);
        } else {
            t.cellColumn.append(previous + 1);
            t.cellSpan.append(end - previous);
        }
        previous = end;
    }
    applyWidths(t);
}

// A row with an edge inside one of the table's columns splits that column; the rows above keep
// their cells whole by spanning both halves.
void DocumentBuilder::splitColumnAt(Table& t, int edge)
{
    int p = 0;
    while (p < t.edges.size() && t.edges[p] < edge)
        ++p;
    if (p < t.edges.size() && t.edges[p] == edge)
        return;
    if (p == t.edges.size()) {
        if (t.table->columns() <= t.edges.size())
            t.table->appendColumns(1);
        t.edges.append(edge);
        return;
    }
    // The new column goes right of the one split, so what the rows above hold stays in place.
    t.table->insertColumns(p + 1, 1);
    t.edges.insert(p, edge);
    if (p < t.mergeDownFrom.size())
        t.mergeDownFrom.insert(p + 1, t.mergeDownFrom[p]);
    for (int r = 0; r < t.row; ++r) {
        const QTextTableCell at = t.table->cellAt(r, p);
        if (at.row() != r || t.table->cellAt(r, p + 1).column() != p + 1)
            continue;
        t.table->mergeCells(r, at.column(), at.rowSpan(), p + 2 - at.column());
    }
}

// The grid column of one of the current row's cells; cells beyond the row's definition follow
// the last one, widening the table when they must.
int DocumentBuilder::columnOfCell(Table& t, int cell)
{
    while (t.cellColumn.size() <= cell) {
        int next = 0;
        for (int i = 0; i < t.cellColumn.size(); ++i)
            next = std::max(next, t.cellColumn[i] + std::max(1, t.cellSpan[i]));
        t.cellColumn.append(next);
        t.cellSpan.append(1);
    }
    const int needed = t.cellColumn[cell] + 1;
    if (t.table->columns() < needed)
        t.table->appendColumns(needed - t.table->columns());
    return t.cellColumn[cell];
}

void DocumentBuilder::moveToCell(Table& t)
{
    if (t.cell >= t.cellColumn.size())
        return;
    m_cursor = t.table->cellAt(t.row, t.cellColumn[t.cell]).lastCursorPosition();
}

void DocumentBuilder::applyWidths(Table& t)
{
    if (t.edges.isEmpty())
        return;
    QTextTableFormat format = t.table->format();
    QList<QTextLength> widths;
    int left = t.left;
    for (int edge : t.edges) {
        widths.append(QTextLength(QTextLength::FixedLength, twipsToDoc(std::max(edge - left, 1))));
        left = edge;
    }
    while (widths.size() < t.table->columns())
        widths.append(QTextLength(QTextLength::VariableLength, 0));
    format.setColumnWidthConstraints(widths);
    t.table->setFormat(format);
}

void DocumentBuilder::leaveTable()
{
    Table& t = m_tables.last();
    if (t.spareRows > 0)
        t.table->removeRows(t.row + 1, t.spareRows);
    applyWidths(t);
    m_cursor = t.table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_tables.removeLast();
    m_lists.clear();
}

void DocumentBuilder::insertText(const QString& text, const QTextCharFormat& format)
{
    ensureCell();
    m_cursor.insertText(text, format);
}

void DocumentBuilder::insertPicture(const PictureData& picture, const QTextCharFormat& around)
{
    const QImage image = decodePicture(picture);
    if (image.isNull())
        return;
    ensureCell();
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

void DocumentBuilder::applyBlock(const QTextBlockFormat& format, const ListItem& list, const QTextCharFormat& mark)
{
    // An empty paragraph is as high as the font of its mark.
    m_cursor.setBlockCharFormat(mark);
    QTextBlockFormat f = format;
    if (m_breakBefore && !inTable())
        f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    m_breakBefore = false;
    m_cursor.setBlockFormat(f);
    applyList(list);
}

namespace
{

QTextListFormat::Style styleOf(ListKind kind)
{
    switch (kind) {
    case ListKind::Decimal:
        return QTextListFormat::ListDecimal;
    case ListKind::LowerAlpha:
        return QTextListFormat::ListLowerAlpha;
    case ListKind::UpperAlpha:
        return QTextListFormat::ListUpperAlpha;
    case ListKind::LowerRoman:
        return QTextListFormat::ListLowerRoman;
    case ListKind::UpperRoman:
        return QTextListFormat::ListUpperRoman;
    default:
        return QTextListFormat::ListDisc;
    }
}

} // namespace

// Items of one RTF list number on across the paragraphs between them, each level by itself; a
// deeper level starts over after an item of a shallower one. Lists of the older kind (no \ls)
// end at the first paragraph outside them.
void DocumentBuilder::applyList(const ListItem& item)
{
    QTextBlock block = m_cursor.block();
    if (item.kind == ListKind::None) {
        if (QTextList* current = block.textList())
            current->remove(block);
        m_lists.remove(0);
        return;
    }
    QList<QPointer<QTextList>>& levels = m_lists[item.id];
    if (levels.size() <= item.level)
        levels.resize(item.level + 1);
    for (int deeper = item.level + 1; deeper < levels.size(); ++deeper)
        levels[deeper] = nullptr;
    QTextList* list = levels[item.level];
    const QTextListFormat::Style style = styleOf(item.kind);
    if (list && block.textList() == list)
        return;
    if (QTextList* current = block.textList())
        current->remove(block);
    if (list && list->format().style() == style) {
        list->add(block);
        return;
    }
    QTextListFormat listFormat;
    listFormat.setStyle(style);
    // The paragraph's own left indent places the text; the list adds none of its own.
    listFormat.setIndent(0);
    if (item.id != 0)
        listFormat.setProperty(RtfListId, item.id);
    if (item.level != 0)
        listFormat.setProperty(RtfListLevel, item.level);
    levels[item.level] = m_cursor.createList(listFormat);
}

void DocumentBuilder::endParagraph(const QTextBlockFormat& format, const ListItem& list, const QTextCharFormat& mark)
{
    ensureCell();
    applyBlock(format, list, mark);
    m_cursor.insertBlock(QTextBlockFormat());
    m_cursor.setBlockCharFormat(QTextCharFormat());
}

void DocumentBuilder::pageBreak(const QTextBlockFormat& format, const ListItem& list, const QTextCharFormat& mark)
{
    if (inTable())
        return; // a page cannot break inside a table row
    if (m_cursor.block().length() > 1)
        endParagraph(format, list, mark);
    m_breakBefore = true;
}

void DocumentBuilder::endCell(const QTextBlockFormat& format, const ListItem& list, const QTextCharFormat& mark)
{
    if (!inTable())
        return;
    ensureCell();
    Table& t = m_tables.last();
    // A cell joined to the one before it adds its text to that one's.
    if (t.cell >= t.cellSpan.size() || t.cellSpan[t.cell] != 0)
        applyBlock(format, list, mark);
    ++t.cell;
    if (t.cell < t.cellColumn.size() && t.cellSpan[t.cell] != 0)
        moveToCell(t);
}

void DocumentBuilder::endRow(const RowDef& row)
{
    if (!inTable())
        return;
    Table& t = m_tables.last();
    if (t.edges.isEmpty() && !edgesOf(row).isEmpty() && row.cells.size() == t.cellColumn.size()) {
        // A table in a cell defines its row at the row's end.
        t.edges = edgesOf(row);
        t.left = row.left;
        applyWidths(t);
    }
    applyRowFormats(t, row);
    mergeCells(t, row);
    t.rowEnded = true;
    if (m_tables.size() == 1)
        --m_rowsAhead;
}

void DocumentBuilder::applyRowFormats(Table& t, const RowDef& row)
{
    for (int i = 0; i < row.cells.size() && i < t.cellColumn.size(); ++i) {
        if (t.cellSpan[i] == 0 || t.cellColumn[i] >= t.table->columns())
            continue;
        QTextTableCell cell = t.table->cellAt(t.row, t.cellColumn[i]);
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        const auto& b = row.cells[i].borders;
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
        if (row.cells[i].background.isValid())
            f.setBackground(row.cells[i].background);
        // \trgaph spaces the text from the cell's sides only, as other word processors read it;
        // the table's padding would put it above and below the text too.
        f.setTopPadding(0);
        f.setBottomPadding(0);
        cell.setFormat(f);
    }
}

void DocumentBuilder::mergeCells(Table& t, const RowDef& row)
{
    t.mergeDownFrom.resize(std::max<qsizetype>(t.mergeDownFrom.size(), t.table->columns()), -1);
    for (int i = 0; i < t.cellColumn.size(); ++i)
        if (t.cellSpan[i] > 1)
            t.table->mergeCells(t.row, t.cellColumn[i], 1, t.cellSpan[i]);
    for (int i = 0; i < row.cells.size() && i < t.cellColumn.size(); ++i) {
        if (t.cellSpan[i] == 0)
            continue;
        const int c = t.cellColumn[i];
        const CellMerge down = row.cells[i].down;
        const int from = t.mergeDownFrom[c];
        if (down == CellMerge::First)
            t.mergeDownFrom[c] = t.row;
        else if (down == CellMerge::Continued && from >= 0
            && t.table->cellAt(from, c).columnSpan() == std::max(1, t.cellSpan[i]))
            t.table->mergeCells(from, c, t.row - from + 1, std::max(1, t.cellSpan[i]));
        else
            t.mergeDownFrom[c] = -1;
    }
}

void DocumentBuilder::endLastParagraph(const QTextBlockFormat& format, const ListItem& list, const QTextCharFormat& mark)
{
    if (inTable() && !betweenRows())
        return; // an unfinished row keeps the formats its cells were given
    while (inTable())
        leaveTable();
    applyBlock(format, list, mark);
}

void DocumentBuilder::finish(bool endedWithParagraph)
{
    while (inTable())
        leaveTable();
    if (!endedWithParagraph || m_cursor.block().length() > 1)
        return;
    const QTextBlock previous = m_cursor.block().previous();
    if (!previous.isValid() || QTextCursor(previous).currentTable())
        return;
    m_cursor.deletePreviousChar();
}

} // namespace tsln::rtf
