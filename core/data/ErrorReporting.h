#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class QObject;

// The error dialog with a location tag ("<sender's class>.<location>"). Call it only while
// handling an exception (inside a catch block); it never raises. Non-reportable calls and the
// silent abort show nothing. While an error dialog is already on its way or open, a further call
// shows a plain message box instead of a second dialog.
void ShowError(const QObject* Sender, const QString& Location, bool Reportable = true);
void ShowError(const QString& SenderClass, const QString& Location, bool Reportable = true);

// Tests that are about something else set this: ShowError then hands the message and location to
// the handler instead of opening the dialog. Empty (the default) opens the dialog.
using ErrorDialogSeam = std::function<void(const QString& Message, const QString& Location)>;
void SetErrorDialogSeam(ErrorDialogSeam Seam);

// The data module shows no window: the error dialog (core/service/uError) registers itself here
// when it is part of the program. It answers false when it cannot open now (one is already open),
// and the error is then shown as a plain message box, as it is while no dialog is registered.
using ErrorDialogOpener = bool (*)(const QDateTime& Time, const QString& Message, const QString& Location);
void SetErrorDialogOpener(ErrorDialogOpener Opener);
