#pragma once

#include "platform/rtf/ReaderState.h"

#include <QHash>
#include <QPointer>
#include <QTextCursor>
#include <QTextList>

class QTextDocument;
class QTextTable;

namespace tsln::rtf
{

struct PictureData;

// Puts what the reader finds into a QTextDocument, always at its end: runs of text, paragraph
// ends with their formats, lists, tables (tables in cells too) and pictures.
class DocumentBuilder
{
public:
    explicit DocumentBuilder(QTextDocument* document);

    // Called before anything is added: enters, continues or leaves tables so that what follows
    // stands at the table depth its paragraph gives (0 outside every table). A new row of the
    // outermost table takes its cells from the row definition.
    void prepare(int depth, const RowDef& outerRow);
    // At most how many rows the rest of the document ends.
    void expectRows(int count) { m_rowsAhead = count; }

    void insertText(const QString& text, const QTextCharFormat& format);
    void insertPicture(const PictureData& picture, const QTextCharFormat& around);
    void endParagraph(const QTextBlockFormat& format, const ListItem& list, const QTextCharFormat& mark);
    void pageBreak(const QTextBlockFormat& format, const ListItem& list, const QTextCharFormat& mark);
    // Ends the cell or the row of the innermost table.
    void endCell(const QTextBlockFormat& format, const ListItem& list, const QTextCharFormat& mark);
    void endRow(const RowDef& row);
    // The last paragraph of a document that does not end with \par.
    void endLastParagraph(const QTextBlockFormat& format, const ListItem& list, const QTextCharFormat& mark);
    // Drops the empty paragraph a final \par leaves behind.
    void finish(bool endedWithParagraph);

    QTextDocument* document() const { return m_document; }
    int depth() const { return int(m_tables.size()); }
    bool inTable() const { return !m_tables.isEmpty(); }
    // A row has ended and the next paragraph decides whether the table goes on.
    bool betweenRows() const { return inTable() && m_tables.last().rowEnded; }

private:
    // One table being built; the last of m_tables is the innermost.
    struct Table {
        QTextTable* table = nullptr;
        int row = 0;
        int cell = 0; // the current row's cell that text goes to, as the RTF counts them
        int spareRows = 0; // rows added after `row` for the rows still to come
        bool rowEnded = false;
        int left = 0; // twips
        QList<int> edges; // right edge of each grid column, in twips; empty while unknown
        QList<int> cellColumn, cellSpan; // per cell of the current row; span 0: merged into the one before
        QList<int> mergeDownFrom; // per grid column: the row a downward merge began in, or -1
    };

    void ensureCell();
    void applyBlock(const QTextBlockFormat& format, const ListItem& list, const QTextCharFormat& mark);
    void applyList(const ListItem& list);
    void startTable(const RowDef& row);
    void startRow(Table& t, const RowDef& row);
    void takeNextRow(Table& t);
    void leaveTable();
    void placeCells(Table& t, const RowDef& row);
    void splitColumnAt(Table& t, int edge);
    int columnOfCell(Table& t, int cell);
    void moveToCell(Table& t);
    void applyWidths(Table& t);
    void applyRowFormats(Table& t, const RowDef& row);
    void mergeCells(Table& t, const RowDef& row);

    QTextDocument* m_document;
    QTextCursor m_cursor;
    // Per RTF list and level, the list its next item joins. Qt deletes a list when its last
    // paragraph leaves it: the builder must see that.
    QHash<int, QList<QPointer<QTextList>>> m_lists;
    bool m_breakBefore = false;
    QList<Table> m_tables;
    int m_rowsAhead = 0;
};

} // namespace tsln::rtf
