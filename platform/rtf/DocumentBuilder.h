#pragma once

#include "platform/rtf/ReaderState.h"

#include <QPointer>
#include <QTextCursor>
#include <QTextList>

class QTextDocument;
class QTextTable;

namespace tsln::rtf
{

struct PictureData;

// Puts what the reader finds into a QTextDocument, always at its end: runs of text, paragraph
// ends with their formats, bulleted lists, table rows and pictures.
class DocumentBuilder
{
public:
    explicit DocumentBuilder(QTextDocument* document);

    // Called before anything is added: enters, continues or leaves a table as the paragraph's
    // \intbl says.
    void prepare(bool inTable, const RowDef& row);
    // At most how many rows the rest of the document ends.
    void expectRows(int count) { m_rowsAhead = count; }

    void insertText(const QString& text, const QTextCharFormat& format);
    void insertPicture(const PictureData& picture, const QTextCharFormat& around);
    void endParagraph(const QTextBlockFormat& format, ListKind list, const QTextCharFormat& mark);
    void pageBreak(const QTextBlockFormat& format, ListKind list, const QTextCharFormat& mark);
    void endCell(const QTextBlockFormat& format, ListKind list, const QTextCharFormat& mark);
    void endRow(const RowDef& row);
    // The last paragraph of a document that does not end with \par.
    void endLastParagraph(const QTextBlockFormat& format, ListKind list, const QTextCharFormat& mark);
    // Drops the empty paragraph a final \par leaves behind.
    void finish(bool endedWithParagraph);

    bool inTable() const { return m_table != nullptr; }
    // A row has ended and the next paragraph decides whether the table goes on.
    bool betweenRows() const { return m_table != nullptr && m_rowEnded; }

private:
    void applyBlock(const QTextBlockFormat& format, ListKind list, const QTextCharFormat& mark);
    void applyList(ListKind list);
    void startTable(const RowDef& row);
    void takeNextRow();
    void leaveTable();
    void applyRowFormats(const RowDef& row);
    void mergeCells(const RowDef& row);

    QTextDocument* m_document;
    QTextCursor m_cursor;
    // Qt deletes a list when its last paragraph leaves it: the builder must see that.
    QPointer<QTextList> m_list;
    ListKind m_listKind = ListKind::None;
    bool m_breakBefore = false;
    QTextTable* m_table = nullptr;
    int m_row = 0, m_column = 0;
    int m_spareRows = 0; // rows added after m_row for the rows still to come
    int m_rowsAhead = 0;
    bool m_rowEnded = false;
    QList<int> m_mergeDownFrom; // per column: the row a downward merge began in, or -1
};

} // namespace tsln::rtf
