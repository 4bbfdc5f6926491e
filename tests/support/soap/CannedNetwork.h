#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>

namespace tsln::test
{

// A network that answers every request itself, without a socket: with a status line and a body
// handed over in pieces of a given size, one piece per turn of the event loop, as a connection
// would. Fuzzing and tests of how answers are read use it.
class CannedNetwork : public QNetworkAccessManager
{
public:
    struct Answer {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        qsizetype pieceSize = 0; // 0: the whole body at once
        bool dropped = false; // the connection ends before the body is complete
    };

    void setAnswer(Answer answer) { m_answer = std::move(answer); }

    // What the client took out of the replies, summed over all requests.
    qint64 bytesRead() const { return m_bytesRead; }
    void countRead(qint64 bytes) { m_bytesRead += bytes; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    Answer m_answer;
    qint64 m_bytesRead = 0;
};

} // namespace tsln::test
