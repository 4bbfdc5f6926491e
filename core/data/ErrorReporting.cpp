#include "core/data/ErrorReporting.h"

#include "core/data/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"

#include <QObject>

#include <exception>

namespace
{
// Constant-initialised, so the dialog's registration at static initialisation cannot come first.
ErrorDialogOpener DialogOpener = nullptr;

ErrorDialogSeam& dialogSeam()
{
    static ErrorDialogSeam seam;
    return seam;
}

bool currentIsSilentAbort()
{
    try {
        throw;
    } catch (const tsln::ui::SilentAbort&) {
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace

void ShowError(const QObject* Sender, const QString& Location, bool Reportable)
{
    ShowError(
        Sender ? QString::fromLatin1(Sender->metaObject()->className()) : QString(), Location, Reportable);
}

void ShowError(const QString& SenderClass, const QString& Location, bool Reportable)
{
    const QDateTime time = Clock::now();
    if (!std::current_exception() || !Reportable || currentIsSilentAbort())
        return;
    const QString location = SenderClass + QLatin1Char('.') + Location;
    QString message;
    try {
        message = tsln::ui::currentExceptionMessage();
        if (dialogSeam()) {
            dialogSeam()(message, location);
            return;
        }
        if (DialogOpener && DialogOpener(time, message, location))
            return;
    } catch (...) {
        // The dialog itself failed: say what happened in the plainest way there is.
    }
    try {
        tsln::ui::showError(message + QStringLiteral("\n\n") + location);
    } catch (...) {
        // Never raises: it is called from exception handlers.
    }
}

void SetErrorDialogSeam(ErrorDialogSeam Seam)
{
    dialogSeam() = std::move(Seam);
}

void SetErrorDialogOpener(ErrorDialogOpener Opener)
{
    DialogOpener = Opener;
}
