/*
 * Shows the program's message boxes through one function, show. It either hands the kind and text
 * to a test answerer or runs a modal QMessageBox and maps the pressed button to an Answer. The
 * answerer sits in a function-local static, so setMessageAnswerer replaces it for every later box,
 * and an empty function brings back real dialogs.
 */
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace tsln::ui
{
namespace
{
MessageAnswerer& answerer()
{
    static MessageAnswerer instance;
    return instance;
}

Answer show(MessageKind kind, const QString& text, QMessageBox::StandardButtons buttons, QWidget* parent)
{
    if (answerer())
        return answerer()({ kind, text });

    // Indexed by MessageKind, so this order must match the enum's: Warning, Confirmation, Error,
    // Information.
    static const QMessageBox::Icon icons[]
        = { QMessageBox::Warning, QMessageBox::Question, QMessageBox::Critical, QMessageBox::Information };
    QMessageBox box(icons[static_cast<int>(kind)], QApplication::applicationName(), text, buttons, parent);
    // Plain text keeps markup inside database or server texts from being rendered.
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    // Any other result, OK included, reads as Ok.
    default:
        return Answer::Ok;
    }
}
} // namespace

void showWarning(const QString& text, QWidget* parent)
{
    show(MessageKind::Warning, text, QMessageBox::Ok, parent);
}

void showError(const QString& text, QWidget* parent)
{
    show(MessageKind::Error, text, QMessageBox::Ok, parent);
}

void showInformation(const QString& text, QWidget* parent)
{
    show(MessageKind::Information, text, QMessageBox::Ok, parent);
}

bool confirm(const QString& text, QWidget* parent)
{
    // Only Yes gives true; No and any other answer give false.
    return show(MessageKind::Confirmation, text, QMessageBox::Yes | QMessageBox::No, parent) == Answer::Yes;
}

bool confirmWarning(const QString& text, QWidget* parent)
{
    return show(MessageKind::Warning, text, QMessageBox::Yes | QMessageBox::No, parent) == Answer::Yes;
}

Answer askYesNoCancel(const QString& text, QWidget* parent)
{
    return show(
        MessageKind::Confirmation, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
}

void setMessageAnswerer(MessageAnswerer newAnswerer)
{
    answerer() = std::move(newAnswerer);
}

} // namespace tsln::ui
