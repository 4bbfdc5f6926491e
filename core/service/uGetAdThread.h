#pragma once

#include "core/service/Webservices.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QThread;

// Fetches the advertisement on a thread of its own beside the window. The one result reaches the
// owner's thread as a queued AdReceived; a failure gives no advertisement and reports nothing.
// Finished follows in either case. Destroying the object waits for the fetch to end, which the
// call's time-out bounds.
class TGetAdProcess : public QObject
{
    Q_OBJECT

public:
    // Params is the client text (ClientParams), made by the caller on its own thread.
    TGetAdProcess(ServiceAccess access, QString Params, QObject* parent = nullptr);
    ~TGetAdProcess() override;

    // Starts the fetch; a second call does nothing.
    void Start();
    bool IsRunning() const;

    // The fetch itself, on the calling thread: the advertisement, or nothing on any failure.
    static std::optional<TOneLineAd> Fetch(const ServiceAccess& access, const QString& Params);

signals:
    void AdReceived(const TOneLineAd& Ad);
    void Finished();

private:
    ServiceAccess m_access;
    QString m_params;
    std::unique_ptr<QThread> m_thread;
};
