#pragma once

#include "platform/rtf/DocumentBuilder.h"
#include "platform/rtf/ReaderState.h"
#include "platform/rtf/RtfLexer.h"
#include "platform/rtf/RtfFormat.h"
#include "platform/rtf/RtfPicture.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

class QTextDocument;

namespace tsln::rtf
{

// Walks the tokens of one RTF document, keeps the group stack and the document tables, and
// hands text, paragraphs, tables and pictures to the builder.
class ReaderEngine
{
public:
    ReaderEngine(QTextDocument* document, bool strict);

    // False when reading stopped at an error (strict mode only).
    bool run(const QByteArray& data);
    QString errorString() const { return m_error; }

private:
    void dispatch(const RtfToken& token);
    void groupStart(qsizetype offset);
    void groupEnd(qsizetype offset);
    void word(const RtfToken& token);
    void symbol(char c);
    void textBytes(const QByteArray& bytes, bool literal);

    // Word families; each answers whether it knew the word.
    bool destinationWord(const QByteArray& w);
    bool characterWord(const QByteArray& w, bool has, int param);
    bool paragraphWord(const QByteArray& w, bool has, int param);
    bool tableWord(const QByteArray& w, bool has, int param);
    bool breakWord(const QByteArray& w);
    bool pageWord(const QByteArray& w, bool has, int param);
    void listTableWord(const QByteArray& w, int param);
    void listOverrideWord(const QByteArray& w, int param);
    void fontTableWord(const QByteArray& w, bool has, int param);
    void colorTableWord(const QByteArray& w, int param);
    void shapeWord(const QByteArray& w, int param);

    void flushBytes();
    void emitText(const QString& text);
    // Before text, a paragraph end or a picture: a pending section break, then the table.
    void prepareContent();
    void endParagraph();
    void endDocumentText();
    void endCell(bool nested);
    void endRow(bool nested);
    // The table depth of the current paragraph: 0 outside tables.
    int tableDepth() const;
    // The list the current paragraph is an item of.
    ListItem listItem() const;
    void keepPagePart(const QByteArray& word, qsizetype from, qsizetype to);
    void storeDocumentParts();
    void finishPicture();
    void finishFontEntry();
    void startFieldResult();
    void pictureHex(const QByteArray& bytes);

    QTextCharFormat charFormat() const;
    QTextBlockFormat blockFormat() const;
    Encoding currentEncoding() const;
    void error(qsizetype offset, const QString& message);

    GroupState& state() { return m_stack.last(); }
    const GroupState& state() const { return m_stack.last(); }

    DocumentBuilder m_builder;
    RtfLexer* m_lexer = nullptr;
    bool m_strict;
    QString m_error;
    bool m_stopped = false;

    QList<GroupState> m_stack;
    bool m_starPending = false;
    int m_skipCount = 0; // fallback characters still to drop after \uN
    QByteArray m_pendingBytes; // text bytes waiting for their code page
    int m_documentCodePage = 1252;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    int m_fontNumber = -1;
    QString m_fontName;
    int m_fontCharset = -1;
    QList<QColor> m_colors;
    QColor m_color;
    bool m_colorSet = false;

    const QByteArray* m_data = nullptr;
    RowDef m_row;
    RowDef m_nestedRow; // the row of a table inside a cell, defined at its end
    RowDef& rowDef() { return state().nestedProps ? m_nestedRow : m_row; }
    CellDef m_cellDef;
    int m_borderSide = -1;

    QString m_shapeProperty;
    QRect m_shapeRect;
    PictureData m_picture;
    QByteArray m_pictureHex;
    struct Field {
        QString instruction;
    };
    QList<Field> m_fields;
    bool m_listTextSeen = false;
    ListKind m_listTextKind = ListKind::Bullet;
    bool m_lastWasParagraph = false;
    bool m_seenRtf = false;
    bool m_documentTextEnded = false;
    bool m_sectionBreak = false;

    // Each list's kind per level, by \listid; and the list each \ls names.
    struct ListDef {
        QList<ListKind> kinds;
    };
    QHash<int, ListDef> m_listDefs;
    ListDef m_listDef;
    QHash<int, int> m_listOverrides;
    int m_overrideListId = 0;

    PageSetup m_page;
    // Headers and footers as they stand in the data, and the tables their own documents need.
    QList<QPair<QByteArray, QByteArray>> m_pageParts;
    QByteArray m_partWord;
    qsizetype m_partStart = 0;
    QByteArray m_fontTableBytes, m_colorTableBytes;
};

} // namespace tsln::rtf
