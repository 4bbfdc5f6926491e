/*
 * Runs the advertisement fetch for TGetAdProcess. Start creates a single QThread that calls Fetch
 * on copies of the access data and parameters, and the destructor waits for that thread before it
 * is freed.
 */
#include "core/service/uGetAdThread.h"

#include <QThread>

TGetAdProcess::TGetAdProcess(ServiceAccess access, QString Params, QObject* parent)
    : QObject(parent)
    , m_access(std::move(access))
    , m_params(std::move(Params))
{
}

TGetAdProcess::~TGetAdProcess()
{
    // Waiting before the unique_ptr deletes the QThread keeps the thread from being destroyed
    // while it runs, and keeps the lambda's `this` valid until the fetch ends.
    if (m_thread)
        m_thread->wait();
}

void TGetAdProcess::Start()
{
    if (m_thread)
        return;
    // The lambda captures copies, so the worker thread never reads m_access or m_params.
    m_thread.reset(QThread::create([this, access = m_access, params = m_params] {
        const std::optional<TOneLineAd> ad = Fetch(access, params);
        // Emitted on this object's own thread, so the window receives a finished value.
        if (ad)
            QMetaObject::invokeMethod(
                this, [this, ad = *ad] { emit AdReceived(ad); }, Qt::QueuedConnection);
    }));
    // finished comes from the worker thread; as this object lives on the owner's thread, Finished
    // is re-emitted there.
    connect(m_thread.get(), &QThread::finished, this, &TGetAdProcess::Finished);
    m_thread->start();
}

bool TGetAdProcess::IsRunning() const
{
    return m_thread && m_thread->isRunning();
}

std::optional<TOneLineAd> TGetAdProcess::Fetch(const ServiceAccess& access, const QString& Params)
{
    try {
        return GetServiceSoap(access)->GetOneLineAd(Params);
    } catch (const std::exception&) {
        return std::nullopt; // no advertisement; nothing to tell the user
    }
}
