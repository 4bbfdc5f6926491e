#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>

// Runs the status sweep once on a worker thread and hands the status bar text to the main thread.
// A failure (no database, a statement that fails) ends the thread quietly: no text is handed over.
class TThreadUpdate : public QThread
{
    Q_OBJECT
public:
    TThreadUpdate(int UserId, const QString& DatabaseFile, QObject* parent = nullptr);
    // Joins the thread: it is never destroyed while it runs.
    ~TThreadUpdate() override;

    const int UserId;

signals:
    // Emitted from the worker thread; connect with a receiver so that it is queued to its thread.
    void StatusTextReady(const QString& StatusText);

protected:
    void run() override;

private:
    QString m_databaseFile;
};

using StatusTextHandler = std::function<void(const QString&)>;

// Starts the sweep for UserId on DatabaseFile (empty: the data module's database file). ShowText
// runs on Receiver's thread, and never once Receiver is destroyed. The thread frees itself when
// done, which turns the pointer null; when the application quits first, it is joined before the
// event loop returns.
QPointer<TThreadUpdate> StartStatusThread(
    int UserId, QObject* Receiver, StatusTextHandler ShowText, const QString& DatabaseFile = QString());
