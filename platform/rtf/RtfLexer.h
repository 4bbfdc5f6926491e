#pragma once

#include <QByteArray>
#include <QString>

namespace tsln::rtf
{

struct RtfToken {
    enum Kind { GroupStart, GroupEnd, Word, Symbol, Text, HexByte, End };
    Kind kind = End;
    QByteArray word; // Word: the control word without its backslash
    bool hasParam = false; // Word: a numeric parameter followed
    int param = 0;
    char symbol = 0; // Symbol: the character after the backslash
    QByteArray text; // Text: literal bytes; HexByte: the one byte
    qsizetype offset = 0; // where the token starts, for error messages
};

// Splits RTF bytes into groups, control words and symbols, hex bytes and text runs. Carriage
// returns and line feeds between tokens carry no meaning in RTF and are dropped here.
class RtfLexer
{
public:
    explicit RtfLexer(const QByteArray& data);

    RtfToken next();
    // Reads the raw bytes of \binN that follow the word. False when fewer than n remain.
    bool readBinary(int n, QByteArray* out);

    bool hasError() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    qsizetype position() const { return m_pos; }

private:
    RtfToken readControl();
    RtfToken readText();
    void fail(qsizetype at, const QString& message);

    const QByteArray& m_data;
    qsizetype m_pos = 0;
    QString m_error;
};

} // namespace tsln::rtf
