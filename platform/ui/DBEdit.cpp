#include "platform/ui/DBEdit.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditMask.h"

#include <QKeyEvent>

namespace tsln::ui
{
namespace
{
constexpr int kUnlimitedLength = 32767; // QLineEdit's own default
}

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent)
    , DataAwareControl(this)
{
    m_link->setLoader([this](db::Field* f) { load(f); });
    m_link->setWriter([this](db::Field& f) { store(f, valueToStore()); });
    m_link->setStateHandler([this] { updateReadOnly(); });
    connect(this, &QLineEdit::textEdited, this, [this] { guarded([this] { m_link->userChanged(); }); });
    updateReadOnly();
}

void DBEdit::setReadOnly(bool readOnly)
{
    m_readOnlyWanted = readOnly;
    updateReadOnly();
}

QString DBEdit::valueToStore() const
{
    if (m_oldMask.isEmpty())
        return text();
    return EditMask(m_oldMask).valueOf(displayText());
}

QString DBEdit::editMaskFor(const db::Field& field) const
{
    return field.EditMask();
}

QString DBEdit::textOf(const db::Field& field) const
{
    return field.AsString();
}

void DBEdit::store(db::Field& field, const QString& value) const
{
    if (value.isEmpty())
        field.SetNull();
    else
        field.SetAsString(value);
}

void DBEdit::load(db::Field* field)
{
    if (!field) {
        applyMask({}, 0);
        clear();
        return;
    }
    applyMask(editMaskFor(*field), field->Size());
    setText(textOf(*field));
    setCursorPosition(0);
}

void DBEdit::applyMask(const QString& oldMask, int size)
{
    if (oldMask != m_oldMask) {
        m_oldMask = oldMask;
        setInputMask(EditMask(oldMask).qtInputMask());
    }
    // A mask fixes the length itself; otherwise the column's declared size does.
    if (m_oldMask.isEmpty())
        setMaxLength(size > 0 ? size : kUnlimitedLength);
}

void DBEdit::updateReadOnly()
{
    QLineEdit::setReadOnly(m_readOnlyWanted || !m_link->canModify());
}

void DBEdit::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        guarded([this] { m_link->updateRecord(); });
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    guarded([this] { m_link->updateRecord(); });
}

} // namespace tsln::ui
