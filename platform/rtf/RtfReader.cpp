#include "platform/rtf/RtfReader.h"

#include "platform/rtf/CodePage.h"
#include "platform/rtf/FontMap.h"
#include "platform/rtf/ReaderEngine.h"

#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

namespace tsln::rtf
{

namespace
{

QString decodeText(const QByteArray& data)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return codepage::decode(data, Encoding {});
}

} // namespace

bool RtfReader::looksLikeRtf(const QByteArray& data)
{
    qsizetype i = 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\r' || data[i] == '\n' || data[i] == '\t'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

bool RtfReader::read(const QByteArray& data, QTextDocument* document)
{
    m_error.clear();
    document->clear();
    document->setUndoRedoEnabled(false);
    if (!looksLikeRtf(data)) {
        readPlainText(data, document);
        document->setUndoRedoEnabled(true);
        return true;
    }
    // Text without a font of its own (the paragraph Qt keeps before a table) takes the letter's.
    QFont font(displayFamily(QStringLiteral("Times New Roman")));
    font.setPointSize(12);
    document->setDefaultFont(font);
    ReaderEngine engine(document, m_strict);
    // One edit block around the whole read: the document is laid out once at its end instead
    // of after every insert, which made reading grow with the square of the letter's length.
    struct EditBlock {
        QTextCursor cursor;
        explicit EditBlock(QTextDocument* document)
            : cursor(document)
        {
            cursor.beginEditBlock();
        }
        ~EditBlock() { cursor.endEditBlock(); }
    };
    bool ok = false;
    {
        EditBlock block(document);
        ok = engine.run(data);
    }
    m_error = engine.errorString();
    document->setUndoRedoEnabled(true);
    return ok;
}

void readPlainText(const QByteArray& data, QTextDocument* document)
{
    QString text = decodeText(data);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Other control characters show as boxes and RTF drops them: plain text drops them too.
    text.removeIf(
        [](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t'); });
    document->clear();
    QTextCursor cursor(document);
    cursor.insertText(text);
}

} // namespace tsln::rtf
