#pragma once

#include <QByteArray>

class QTextEdit;

namespace tsln::rtf
{

// Shows stored text in a text editor: RTF formatted (pictures included), anything else as
// plain text. Faults in RTF are read past: the user sees what could be read.
void loadRichText(QTextEdit* edit, const QByteArray& data);

} // namespace tsln::rtf
