#include "platform/ui/DBEdit.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/FieldCheck.h"
#include "platform/ui/MoneyInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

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
    m_link->setWriter([this](db::Field& f) {
        checkInput();
        store(f, valueToStore());
    });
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

bool DBEdit::holdsMoney() const
{
    const db::Field* f = field();
    return f && f->DataType() == db::FieldType::Currency;
}

void DBEdit::checkInput() const
{
    // A letter cannot print a control character the same in every reader, and a line break in a
    // one-line value would break the letter's line.
    const QString value = valueToStore();
    if (std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        throw FieldInputError(const_cast<DBEdit*>(this),
            QStringLiteral("%1 holds a control character (such as a line break or a tab). Please remove it.")
                .arg(fieldCaption(this)));
    // The program's money columns (debts, offers, payments, charges) have no meaning below zero.
    if (holdsMoney()) {
        moneyCentsOf(const_cast<DBEdit*>(this), text(), MoneySign::NotNegative);
        return;
    }
    if (m_oldMask.isEmpty() || value.isEmpty() || hasAcceptableInput())
        return;
    throw FieldInputError(
        const_cast<DBEdit*>(this), QStringLiteral("%1 is not complete.").arg(fieldCaption(this)));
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
    if (value.isEmpty() || (holdsMoney() && value.trimmed().isEmpty()))
        field.SetNull();
    else if (holdsMoney())
        field.SetAsFloat(double(moneyCentsOf(const_cast<DBEdit*>(this), value, MoneySign::NotNegative)) / 100.0);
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

std::optional<FieldInputError> DBEdit::writePending()
{
    try {
        m_link->updateRecord();
    } catch (const FieldInputError& error) {
        return error;
    } catch (...) {
        Application::handleException(std::current_exception());
    }
    return std::nullopt;
}

// The message waits until the focus has settled: a box opened while the focus moves would fight
// the move. By then someone may have told the user already (a save refused by the same check puts
// the focus back here), or the dialog may be gone.
void DBEdit::reportLater()
{
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || hasFocus() || !m_link->modified())
            return;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window())
            return;
        if (const auto error = writePending())
            showFieldError(*error, window());
    });
}

void DBEdit::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    if (const auto error = writePending()) {
        // The refused input keeps the dialog from taking Enter as its default button.
        event->accept();
        showFieldError(*error, window());
    }
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A box or menu taking the focus for a moment, or Cancel, is no leaving of the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // A click on OK saves, and the save tells what is wrong: told here too, it would be told twice.
    if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget())) {
        auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget());
        if (box
            && (box->buttonRole(button) == QDialogButtonBox::RejectRole
                || (event->reason() == Qt::MouseFocusReason
                    && box->buttonRole(button) == QDialogButtonBox::AcceptRole)))
            return;
    }
    if (writePending())
        reportLater();
}

} // namespace tsln::ui
