#include "core/data/uThreadUpdate.h"

#include "core/data/uData.h"
#include "core/data/uDataStatus.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <exception>

TThreadUpdate::TThreadUpdate(int userId, const QString& databaseFile, QObject* parent)
    : QThread(parent)
    , UserId(userId)
    , m_databaseFile(databaseFile)
{
}

TThreadUpdate::~TThreadUpdate()
{
    requestInterruption();
    wait();
}

void TThreadUpdate::run()
{
    try {
        const QStringList counts = GetDisputeStatus(m_databaseFile, UserId);
        if (isInterruptionRequested())
            return;
        emit StatusTextReady(StatusTextOf(counts));
    } catch (const std::exception& e) {
        // The panel keeps its text; the sweep's transaction left every status as it was.
        qWarning("Status sweep failed: %s", e.what());
    } catch (...) {
        qWarning("Status sweep failed");
    }
}

namespace
{

// Chosen on the main thread, before the worker starts: the worker touches nothing of the main
// thread's data module.
QString defaultDatabaseFile()
{
    if (Data && Data->ConnectionOrNull())
        return Data->ConnectionOrNull()->path();
    return TData::DatabaseFileName();
}

} // namespace

QPointer<TThreadUpdate> StartStatusThread(
    int userId, QObject* receiver, StatusTextHandler showText, const QString& databaseFile)
{
    const QString file = databaseFile.isEmpty() ? defaultDatabaseFile() : databaseFile;
    auto* thread = new TThreadUpdate(userId, file, QCoreApplication::instance());
    // The receiver as context: a queued call to its thread, dropped when it is destroyed first.
    QObject::connect(
        thread, &TThreadUpdate::StatusTextReady, receiver, std::move(showText), Qt::QueuedConnection);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, thread, [thread] {
        thread->requestInterruption();
        thread->wait();
    });
    thread->start();
    return thread;
}
