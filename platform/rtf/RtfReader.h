#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace tsln::rtf
{

// Reads RTF bytes into a QTextDocument: text with its fonts, sizes, styles, colours and raised
// or lowered runs, paragraphs with direction, alignment, indents, spacing and tab stops, lists
// numbered by level, tables with joined cells and tables in cells, hyperlinks and pictures. The
// paper, margins, headers and footers go on the root frame's format (RtfFormat.h). Words it does
// not know are skipped. It is lenient by default: a broken document
// is read as far as it goes and the first fault is kept in errorString(); in strict mode the
// first fault stops the reading and read() answers false.
class RtfReader
{
public:
    void setStrict(bool strict) { m_strict = strict; }
    bool isStrict() const { return m_strict; }

    // Replaces the document's content. Bytes that do not start with "{\rtf" are read as plain
    // text, one paragraph per line.
    bool read(const QByteArray& data, QTextDocument* document);

    bool hasError() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }

    static bool looksLikeRtf(const QByteArray& data);

private:
    bool m_strict = false;
    QString m_error;
};

// Plain text as paragraphs: UTF-8 when it is valid UTF-8, else code page 1252.
void readPlainText(const QByteArray& data, QTextDocument* document);

} // namespace tsln::rtf
