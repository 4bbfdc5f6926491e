#include "platform/rtf/PageLayoutRules.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace tsln::rtf
{

namespace
{

// A zero-width space: a place where a line may end, with no width and no ink.
constexpr char16_t kBreakMark = 0x200B;

bool isBreakableHyphen(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    return (c == u'-' || c == u'\u2010') && i > 0 && i + 1 < text.size() && !text.at(i - 1).isSpace()
        && text.at(i + 1).isDigit();
}

void collectTables(QTextFrame* frame, QList<QTextTable*>* tables)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            tables->append(table);
        collectTables(child, tables);
    }
}

QList<QTextTable*> tablesOf(QTextDocument* document)
{
    QList<QTextTable*> tables;
    collectTables(document->rootFrame(), &tables);
    return tables;
}

// Where a line of a cell starts, and the page it was laid out on.
struct CellLine {
    int page;
    int position;
    bool startsBlock;
};

std::vector<CellLine> linesOf(const QTextTableCell& cell, qreal pageHeight)
{
    std::vector<CellLine> lines;
    QTextDocument* document = cell.firstCursorPosition().document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    for (QTextBlock block = document->findBlock(cell.firstPosition());
         block.isValid() && block.position() <= cell.lastPosition(); block = block.next()) {
        const qreal top = layout->blockBoundingRect(block).top();
        const QTextLayout* text = block.layout();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            lines.push_back({ int(std::floor((top + line.y()) / pageHeight)),
                block.position() + line.textStart(), line.textStart() == 0 });
        }
    }
    return lines;
}

// The paragraph that goes on in the next part of a split row: no space before it and no
// first-line indent when it is cut between two of its lines.
QTextBlockFormat continuedFormat(QTextBlockFormat format, bool startsBlock)
{
    if (!startsBlock) {
        format.setTopMargin(0);
        format.setTextIndent(0);
    }
    return format;
}

// Moves a cell's text from the line at `from` on into the (empty) cell below it.
void moveCellText(const QTextTableCell& cell, const CellLine& from, const QTextTableCell& below)
{
    QTextCursor cut = cell.firstCursorPosition();
    cut.setPosition(from.position);
    const QTextBlockFormat format = continuedFormat(cut.blockFormat(), from.startsBlock);
    cut.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    const QTextDocumentFragment moved = cut.selection();
    cut.removeSelectedText();
    if (from.startsBlock && from.position > cell.firstPosition())
        cut.deletePreviousChar(); // the paragraph mark the moved paragraph leaves behind
    QTextCursor into = below.firstCursorPosition();
    into.insertFragment(moved);
    into = below.firstCursorPosition();
    into.setBlockFormat(format);
}

// Splits the row in two when its cells' lines fall on more than one page: the lines after the
// row's first page go to a new row below it. Rows that share a cell with another row stay whole.
bool splitRowAtPageBreak(QTextTable* table, int row, qreal pageHeight)
{
    std::vector<std::pair<QTextTableCell, std::vector<CellLine>>> cells;
    int firstPage = INT_MAX;
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        if (cell.column() != column)
            continue;
        if (cell.row() != row || cell.rowSpan() != 1)
            return false;
        cells.emplace_back(cell, linesOf(cell, pageHeight));
        for (const CellLine& line : cells.back().second)
            firstPage = std::min(firstPage, line.page);
    }
    const auto laterLine = [firstPage](const std::vector<CellLine>& lines) {
        return std::find_if(lines.begin(), lines.end(), [firstPage](const CellLine& l) { return l.page > firstPage; });
    };
    if (std::none_of(cells.begin(), cells.end(),
            [&](const auto& cell) { return laterLine(cell.second) != cell.second.end(); }))
        return false;
    // One edit block: the table is laid out again once, after the whole split.
    QTextCursor edits(table->document());
    edits.beginEditBlock();
    table->insertRows(row + 1, 1);
    // From the last cell back, so that the positions of the cells before stay as measured.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
        const QTextTableCell cell = table->cellAt(row, it->first.column());
        if (cell.columnSpan() > 1)
            table->mergeCells(row + 1, cell.column(), 1, cell.columnSpan());
        QTextTableCell below = table->cellAt(row + 1, cell.column());
        below.setFormat(cell.format());
        const auto line = laterLine(it->second);
        if (line != it->second.end())
            moveCellText(cell, *line, below);
    }
    edits.endEditBlock();
    return true;
}

} // namespace

void allowBreaksAfterHyphens(QTextDocument* document)
{
    QTextCursor cursor(document);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        // From the end back, so that the positions still to come stay as read.
        for (qsizetype i = text.size() - 2; i > 0; --i)
            if (isBreakableHyphen(text, i)) {
                cursor.setPosition(block.position() + int(i) + 1);
                cursor.insertText(QString(QChar(kBreakMark)));
            }
    }
}

QString withoutBreakMarks(QString text)
{
    return text.remove(QChar(kBreakMark));
}

void keepSpaceBeforeParagraphsAfterTables(QTextDocument* document)
{
    for (QTextTable* table : tablesOf(document)) {
        const QTextBlock next = document->findBlock(table->lastPosition() + 1);
        if (!next.isValid() || next.length() <= 1 || next.blockFormat().topMargin() <= 0)
            continue;
        // Qt lays an empty paragraph right after a table beside the table, taking no room, and
        // gives the paragraph after that its space before.
        QTextCursor cursor(next);
        cursor.insertBlock(next.blockFormat(), next.charFormat());
        QTextBlockFormat spacer = cursor.block().previous().blockFormat();
        spacer.setTopMargin(0);
        spacer.setBottomMargin(0);
        cursor.movePosition(QTextCursor::PreviousBlock);
        cursor.setBlockFormat(spacer);
    }
}

void splitRowsAtPageBreaks(QTextDocument* document, qreal pageHeight)
{
    if (pageHeight <= 0)
        return;
    bool split = false;
    for (QTextTable* table : tablesOf(document)) {
        if (!table->childFrames().isEmpty())
            continue; // a row with a table inside stays whole
        // Rows added by a split are looked at in turn: a part may run over the next break too.
        for (int row = 0; row < table->rows(); ++row)
            split = splitRowAtPageBreak(table, row, pageHeight) || split;
    }
    // Qt lays out again what the splits changed but leaves what follows the table unlaid.
    if (split)
        document->markContentsDirty(0, document->characterCount());
}

} // namespace tsln::rtf
