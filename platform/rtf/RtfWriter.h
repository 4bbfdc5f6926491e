#pragma once

#include <QByteArray>

class QTextDocument;

namespace tsln::rtf
{

// Writes a QTextDocument as RTF the merge engine accepts: "{\rtf1\ansi\ansicpg1252", a font
// table whose entries carry \fcharset, a colour table, code page 1252 characters as \'xx and
// others as \uN?, literal backslashes and braces escaped. A merge tag typed as text (\a.NAME\)
// therefore reaches the engine as \\a.NAME\\, which it reads as a tag. The same document always
// gives the same bytes.
class RtfWriter
{
public:
    QByteArray write(const QTextDocument& document) const;
};

} // namespace tsln::rtf
