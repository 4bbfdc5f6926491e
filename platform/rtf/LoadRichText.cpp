/*
 * Reads stored bytes into an editor's document with `RtfReader`, then marks that document
 * unmodified.
 */
#include "platform/rtf/LoadRichText.h"

#include "platform/rtf/RtfReader.h"

#include <QTextEdit>

namespace tsln::rtf
{

void loadRichText(QTextEdit* edit, const QByteArray& data)
{
    if (!edit)
        return;
    RtfReader().read(data, edit->document());
    edit->document()->setModified(false);
}

} // namespace tsln::rtf
