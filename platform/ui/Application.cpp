/*
 * Catches exceptions from event handlers in notify and routes them through handleException.
 * handleException drops a SilentAbort and runs the hook set by setExceptionHook. It shows a
 * critical message box when no hook is set or the hook throws.
 */
#include "platform/ui/Application.h"

#include <QMessageBox>

namespace tsln::ui
{
namespace
{
Application::ExceptionHook& hook()
{
    // A function-local static, so the hook can be set before any Application exists.
    static Application::ExceptionHook instance;
    return instance;
}

} // namespace

QString exceptionMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString currentExceptionMessage()
{
    return exceptionMessage(std::current_exception());
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException(std::current_exception());
        // The event is reported to Qt as not handled.
        return false;
    }
}

void Application::setExceptionHook(ExceptionHook newHook)
{
    hook() = std::move(newHook);
}

void Application::handleException(std::exception_ptr error)
{
    try {
        // Rethrowing is how the pointer's type is tested: only SilentAbort returns early.
        std::rethrow_exception(error);
    } catch (const SilentAbort&) {
        return;
    } catch (...) {
    }
    if (hook()) {
        try {
            hook()(error);
            return;
        } catch (...) {
            // A failing hook must not take the program down; fall back to a plain box below.
        }
    }
    QMessageBox box(
        QMessageBox::Critical, QApplication::applicationName(), exceptionMessage(error), QMessageBox::Ok);
    // Plain text, so any markup in an exception message is shown as written.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace tsln::ui
