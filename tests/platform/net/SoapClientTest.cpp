#include "platform/net/SoapClient.h"
#include "platform/net/SoapError.h"
#include "tests/platform/net/QStringPrinter.h"
#include "tests/support/soap/CannedNetwork.h"
#include "tests/support/soap/SoapTestServer.h"

#include <QFile>
#include <QSslConfiguration>

#include <gtest/gtest.h>

using namespace tsln::net;
using tsln::test::CannedNetwork;
using tsln::test::SoapTestServer;
using namespace std::chrono_literals;

namespace
{

const QString kNs = "urn:test/";

// Trusts the test certificate in the default TLS configuration for the fixture's lifetime.
class TrustedTestCertificate
{
public:
    TrustedTestCertificate()
        : m_saved(QSslConfiguration::defaultConfiguration())
    {
        QFile file(TSLN_FIXTURES_DIR "/net/selfsigned.crt");
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QSslConfiguration trusting = m_saved;
        trusting.addCaCertificates(QSslCertificate::fromData(file.readAll()));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustedTestCertificate() { QSslConfiguration::setDefaultConfiguration(m_saved); }

private:
    QSslConfiguration m_saved;
};

} // namespace

// The client keeps Qt's certificate checks: a certificate nobody vouches for stops the call
// before anything is sent; the same server is reached once its certificate is trusted.
TEST(SoapClient, HttpsCertificateIsVerified)
{
    for (const bool trusted : { false, true }) {
        SCOPED_TRACE(trusted ? "trusted" : "untrusted");
        SoapTestServer server(SoapTestServer::Transport::SelfSignedTls);
        server.setResult("Ping", kNs, "pong");
        const std::optional<TrustedTestCertificate> trust
            = trusted ? std::make_optional<TrustedTestCertificate>() : std::nullopt;
        const SoapClient client({ server.url(), kNs, 20s });

        if (trusted) {
            const std::optional<SoapElement> result = client.call("Ping", {});
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(result->text, "pong");
            EXPECT_EQ(server.requests().size(), 1);
        } else {
            try {
                client.call("Ping", {});
                ADD_FAILURE() << "the call succeeded";
            } catch (const SoapError& e) {
                EXPECT_EQ(e.kind(), SoapError::Kind::Connection) << e.what();
            }
            EXPECT_TRUE(server.requests().isEmpty());
        }
    }
}

// A redirect is followed with the call whole (307 keeps the POST, its body and its SOAPAction),
// from http to https, but never from https to plain http, and not around in circles.
TEST(SoapClient, RedirectsAreFollowedWhereSafe)
{
    const TrustedTestCertificate trust;
    const struct {
        const char* name;
        SoapTestServer::Transport from;
        SoapTestServer::Transport to;
        bool backAgain; // the target redirects to the first server
        bool followed;
    } cases[] = {
        { "http to http", SoapTestServer::Transport::Plain, SoapTestServer::Transport::Plain, false, true },
        { "http to https", SoapTestServer::Transport::Plain, SoapTestServer::Transport::SelfSignedTls, false, true },
        { "https to http", SoapTestServer::Transport::SelfSignedTls, SoapTestServer::Transport::Plain, false, false },
        { "around in circles", SoapTestServer::Transport::Plain, SoapTestServer::Transport::Plain, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoapTestServer target(c.to);
        target.setResult("Ping", kNs, "pong");
        SoapTestServer redirecting(c.from);
        redirecting.setRedirect(target.url());
        if (c.backAgain)
            target.setRedirect(redirecting.url());
        const SoapClient client({ redirecting.url(), kNs, 20s });
        if (c.followed) {
            const std::optional<SoapElement> result = client.call("Ping", { { "Text", "hi", {} } });
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(result->text, "pong");
            ASSERT_EQ(target.requests().size(), 1);
            const auto request = target.requests().first();
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.header("SOAPAction"), "\"urn:test/Ping\"");
            EXPECT_TRUE(request.body.contains("<Text>hi</Text>"));
            continue;
        }
        try {
            client.call("Ping", {});
            ADD_FAILURE() << "the call succeeded";
        } catch (const SoapError& e) {
            EXPECT_EQ(e.kind(), SoapError::Kind::Http) << e.what();
            EXPECT_TRUE(e.message().startsWith("The web service at " + redirecting.url().toDisplayString()
                + " redirected the call "))
                << e.what();
        }
        if (!c.backAgain)
            EXPECT_TRUE(target.requests().isEmpty());
    }
}

// However the answer is cut into pieces on its way, the call's outcome is the one of the whole
// answer: the parser always sees the same blocks.
TEST(SoapClient, AnswersInPiecesReadAsWhole)
{
    const QByteArray envelope = SoapTestServer::resultEnvelope("Ping", kNs, "<Title>T</Title><Title>U</Title>");
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        { "an answer", envelope },
        { "an answer and what follows", envelope + QByteArray(5000, '#') },
        { "cut short", envelope.first(envelope.size() - 10) },
        // Found by fuzzing: broken UTF-8 after control characters gave another message in pieces.
        { "broken bytes", QByteArray("\x13\x00\x00rSeavaif\x9dlable", 17) },
        { "broken bytes past a block", QByteArray(4090, ' ') + QByteArray("\x13\x00\x00rSeavaif\x9dlable", 17) },
    };
    CannedNetwork network;
    const auto outcome = [&](const QByteArray& body, qsizetype pieceSize) {
        network.setAnswer({ 200, "OK", body, pieceSize, false });
        try {
            const std::optional<SoapElement> result
                = SoapClient({ QUrl("http://service.invalid/"), kNs, 20s, &network }).call("Ping", {});
            return result ? "result " + QString::number(result->children.size()) : QStringLiteral("none");
        } catch (const SoapError& e) {
            return e.message();
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString whole = outcome(c.body, 0);
        for (const qsizetype pieceSize : { 1, 5, 100, 4097 })
            EXPECT_EQ(outcome(c.body, pieceSize), whole) << pieceSize;
    }
    EXPECT_EQ(outcome(envelope, 0), "result 2");
}
