#pragma once

#include "platform/rtf/DocumentBuilder.h"
#include "platform/rtf/ReaderState.h"
#include "platform/rtf/RtfLexer.h"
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
    void groupStart();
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
    void fontTableWord(const QByteArray& w, bool has, int param);
    void colorTableWord(const QByteArray& w, int param);
    void shapeWord(const QByteArray& w, int param);

    void flushBytes();
    void emitText(const QString& text);
    // Before text, a paragraph end or a picture: a pending section break, then the table.
    void prepareContent();
    void endParagraph();
    void endDocumentText();
    void endCell();
    void endRow();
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

    RowDef m_row;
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
};

} // namespace tsln::rtf
