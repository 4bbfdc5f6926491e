#pragma once

#include <QApplication>

#include <exception>
#include <functional>
#include <stdexcept>

namespace tsln::ui
{

// Thrown to end an action quietly: nobody is told, nothing is reported.
class SilentAbort : public std::exception
{
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// The application object. Qt must never see an exception: whatever an event handler throws is
// caught here and handed to the program's exception hook.
class Application : public QApplication
{
    Q_OBJECT
public:
    using ExceptionHook = std::function<void(std::exception_ptr)>;

    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    static void setExceptionHook(ExceptionHook hook);
    // Runs the hook for an exception caught outside an event handler (start-up, a worker's hand-over).
    static void handleException(std::exception_ptr error);
};

// The text of an exception: its what() as UTF-8, or "Unknown error" for anything else.
QString exceptionMessage(std::exception_ptr error);
// The same for the exception being handled; call it only inside a catch block.
QString currentExceptionMessage();

// Runs work and hands any exception to the hook: for code that Qt calls outside notify (a slot
// invoked directly, a timer lambda) and for tests.
template <typename Work> void guarded(Work&& work)
{
    try {
        work();
    } catch (...) {
        Application::handleException(std::current_exception());
    }
}

} // namespace tsln::ui
