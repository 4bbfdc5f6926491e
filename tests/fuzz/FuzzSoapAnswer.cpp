// The web service's answer, as the reply of a network that needs no socket delivers it, read by
// the whole client: the post with its cap, the streaming reader with its bounds, the SOAP layer
// and the service unit's converters. The first byte picks the operation, the second the HTTP
// status, the third the size of the pieces the body arrives in (its top bit: the connection drops
// at the end); the rest is the body. Beyond crashes: only SoapError leaves an operation, the
// outcome is the same whether the body arrives at once or in pieces, and no reader is handed
// more than the cap.

#include "FuzzQtApp.h"

#include "core/service/Webservices.h"
#include "platform/net/HttpPost.h"
#include "platform/net/SoapAnswerReader.h"
#include "platform/net/SoapError.h"
#include "tests/support/soap/CannedNetwork.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <QStringList>

using tsln::net::SoapError;
using tsln::test::CannedNetwork;

namespace
{

constexpr qint64 kSmallCap = 4096; // within reach of the fuzzer's inputs

const int kStatuses[] = { 200, 500, 404, 302, 204, 400, 503, 200 };

QString adText(const std::optional<TOneLineAd>& ad)
{
    return ad ? ad->Title + u'|' + ad->URL + u'|' + ad->Target + u'|' + QString::number(ad->Refresh)
              : QStringLiteral("(none)");
}

QString messagesText(const ArrayOfTZUMessage& messages)
{
    QStringList out;
    for (const TZUMessage& m : messages)
        out << QString::number(m.MSGID) << m.MSGTITLE << QString::number(m.MSGTYPE) << m.MSGBODY << m.MSGURL
            << m.RCPTYPEID << m.DATESTART.toString(Qt::ISODateWithMs) << m.DATESTOP.toString(Qt::ISODateWithMs);
    return out.join(u'|');
}

using Operation = std::function<QString(ServiceSoap&)>;

const Operation kOperations[] = {
    [](ServiceSoap& s) { return s.HelloWorld(); },
    [](ServiceSoap& s) { return QString::number(s.Product_ReportError(TErrorReport {})); },
    [](ServiceSoap& s) { return adText(s.GetOneLineAd(QStringLiteral("p"))); },
    [](ServiceSoap& s) { return s.Product_Version_Check(QStringLiteral("p")); },
    [](ServiceSoap& s) { return messagesText(s.GetUpdates(QStringLiteral("p"))); },
    [](ServiceSoap& s) { return s.Check_WebServiceURL(QStringLiteral("p")); },
    [](ServiceSoap& s) { return s.EMailSupport(QStringLiteral("p"), QStringLiteral("n"), QStringLiteral("e"), QStringLiteral("m")); },
};

QString outcomeOf(const std::function<QString()>& run)
{
    try {
        return QStringLiteral("ok: ") + run();
    } catch (const SoapError& e) {
        return QStringLiteral("error %1: %2").arg(int(e.kind())).arg(e.message());
    }
    // Anything else escapes and ends the run as a finding.
}

// The whole client as the program calls it.
QString serviceOutcome(CannedNetwork& network, const Operation& operation)
{
    ServiceAccess access;
    access.URL = QStringLiteral("http://service.invalid/tslnsvcs/service1.asmx");
    access.Network = &network;
    return outcomeOf([&] { return operation(*GetServiceSoap(access)); });
}

// The post and the reader under a cap the fuzzer can reach.
QString cappedOutcome(CannedNetwork& network)
{
    return outcomeOf([&] {
        tsln::net::SoapAnswerReader reader;
        qint64 handed = 0;
        tsln::net::HttpPost post({ QUrl(QStringLiteral("http://service.invalid/")), {}, "<Ping/>" },
            std::chrono::seconds(30), kSmallCap, &network);
        const tsln::net::HttpStatus status = post.run([&](QByteArrayView bytes) {
            handed += bytes.size();
            if (handed > kSmallCap)
                std::abort();
            return reader.feed(bytes);
        });
        return QString::number(status.code) + u' ' + reader.finish().name;
    });
}

[[noreturn]] void differ(const QString& whole, const QString& pieces)
{
    std::fprintf(stderr, "at once: %s\nin pieces: %s\n", qPrintable(whole), qPrintable(pieces));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    CannedNetwork::Answer answer;
    answer.status = kStatuses[data[1] % std::size(kStatuses)];
    answer.body = QByteArray(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    answer.dropped = (data[2] & 0x80) != 0;
    const Operation& operation = kOperations[data[0] % std::size(kOperations)];

    // One manager for the run: making one loads Qt's network back-ends each time.
    static CannedNetwork network;
    network.setAnswer(answer);
    const QString whole = serviceOutcome(network, operation);
    const QString wholeCapped = cappedOutcome(network);

    answer.pieceSize = 1 + (data[2] & 0x7f);
    network.setAnswer(answer);
    const QString pieces = serviceOutcome(network, operation);
    if (pieces != whole)
        differ(whole, pieces);
    const QString piecesCapped = cappedOutcome(network);
    if (piecesCapped != wholeCapped)
        differ(wholeCapped, piecesCapped);
    return 0;
}
