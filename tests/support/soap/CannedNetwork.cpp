/*
 * Each request gets a reply that plays back the network's current answer: its status after one
 * event-loop turn, then the body in pieces, then the end. The network counts each byte the client
 * reads. Replies are children of the network, and each one copies the answer, so changing the
 * answer affects only later requests.
 */
#include "tests/support/soap/CannedNetwork.h"

#include <QNetworkReply>
#include <QTimer>

#include <algorithm>

namespace tsln::test
{

namespace
{

class CannedReply : public QNetworkReply
{
public:
    CannedReply(CannedNetwork& network, QNetworkAccessManager::Operation op, const QNetworkRequest& request,
        CannedNetwork::Answer answer)
        : QNetworkReply(&network)
        , m_network(network)
        , m_answer(std::move(answer))
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        // Unbuffered, so each read goes straight to readData and is counted.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // Deferred so the caller can connect to the reply's signals before any is emitted.
        QTimer::singleShot(0, this, [this] { start(); });
    }

    void abort() override
    {
        if (isFinished())
            return;
        // Stops a delivery already queued; finish then reports the cancel error.
        m_aborted = true;
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        finish();
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_buffer.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, m_buffer.size());
        std::copy_n(m_buffer.constData(), n, data);
        m_buffer.remove(0, n);
        m_network.countRead(n);
        return n;
    }

private:
    void start()
    {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_answer.status);
        setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, m_answer.reason);
        emit metaDataChanged();
        deliver();
    }

    // One piece per turn of the event loop; the reply may be aborted between two.
    void deliver()
    {
        if (m_aborted)
            return;
        // With a 10-byte body and pieces of 4, the client gets 4, 4 and 2 bytes over three turns,
        // and finish comes on the fourth; an empty body finishes at once.
        const qsizetype piece = m_answer.pieceSize > 0 ? m_answer.pieceSize : m_answer.body.size();
        if (m_sent < m_answer.body.size()) {
            const qsizetype n = std::min(piece, m_answer.body.size() - m_sent);
            m_buffer += m_answer.body.mid(m_sent, n);
            m_sent += n;
            emit readyRead();
            QTimer::singleShot(0, this, [this] { deliver(); });
            return;
        }
        if (m_answer.dropped)
            setError(RemoteHostClosedError, QStringLiteral("Connection closed"));
        finish();
    }

    void finish()
    {
        setFinished(true);
        if (error() != NoError)
            emit errorOccurred(error());
        emit finished();
    }

    CannedNetwork& m_network;
    CannedNetwork::Answer m_answer;
    QByteArray m_buffer;
    qsizetype m_sent = 0;
    bool m_aborted = false;
};

} // namespace

QNetworkReply* CannedNetwork::createRequest(Operation op, const QNetworkRequest& request, QIODevice*)
{
    return new CannedReply(*this, op, request, m_answer);
}

} // namespace tsln::test
