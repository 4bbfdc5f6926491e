#include "platform/net/SoapClient.h"
#include "platform/net/SoapError.h"
#include "tests/platform/net/QStringPrinter.h"
#include "tests/support/soap/SoapTestServer.h"

#include <QFile>
#include <QSslConfiguration>

#include <gtest/gtest.h>

using namespace tsln::net;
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
