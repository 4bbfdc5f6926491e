/*
 * Binds a combo box to a field through m_link: the loader calls the subclass's showValue and the
 * writer its storeValue. A picked item is written to the record at once, while typed text only
 * reports a change until focus leaves.
 */
#include "platform/ui/DBComboBase.h"

#include "platform/ui/Application.h"

namespace tsln::ui
{

DBComboBase::DBComboBase(QWidget* parent)
    : QComboBox(parent)
    , DataAwareControl(this)
{
    m_link->setLoader([this](db::Field* f) { showValue(f); });
    m_link->setWriter([this](db::Field& f) { storeValue(f); });
    connect(this, &QComboBox::activated, this, [this] { guarded([this] { onActivated(); }); });
    connect(this, &QComboBox::editTextChanged, this, [this] { guarded([this] { onEditTextChanged(); }); });
}

void DBComboBase::onActivated()
{
    if (m_readOnlyWanted) {
        m_link->reload();
        return;
    }
    if (m_link->userChanged())
        m_link->updateRecord();
}

void DBComboBase::onEditTextChanged()
{
    // Text set while loading, or typed after a change is already noted, needs no second
    // userChanged call.
    if (!isEditable() || m_link->loading() || m_link->modified())
        return;
    if (m_readOnlyWanted)
        m_link->reload();
    else
        m_link->userChanged();
}

void DBComboBase::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    guarded([this] { m_link->updateRecord(); });
}

} // namespace tsln::ui
