/*
 * Binds a plain-text editor to a field through its data link: loading sets the text, writing
 * copies the text into the field, and state changes recompute read-only. The first user edit after
 * a load marks the link modified, and leaving the editor writes the record.
 */
#include "platform/ui/DBMemo.h"

#include "platform/db/Field.h"
#include "platform/ui/Application.h"

namespace tsln::ui
{

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent)
    , DataAwareControl(this)
{
    m_link->setLoader([this](db::Field* f) { setPlainText(f ? f->AsString() : QString()); });
    m_link->setWriter([this](db::Field& f) { f.SetAsString(toPlainText()); });
    m_link->setStateHandler([this] { updateReadOnly(); });
    // Tab moves on to the next input, as everywhere in a form.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Only the first change is reported: loading also emits textChanged, and later edits find
        // the link already modified.
        if (!m_link->loading() && !m_link->modified())
            guarded([this] { m_link->userChanged(); });
    });
    updateReadOnly();
}

void DBMemo::setReadOnly(bool readOnly)
{
    m_readOnlyWanted = readOnly;
    updateReadOnly();
}

void DBMemo::updateReadOnly()
{
    QPlainTextEdit::setReadOnly(m_readOnlyWanted || !m_link->canModify());
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    guarded([this] { m_link->updateRecord(); });
}

} // namespace tsln::ui
