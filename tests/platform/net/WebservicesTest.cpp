/*
 * Drives the service layer end to end against a local SoapTestServer. It checks what each
 * operation puts on the wire and how results, missing values and failures come back to the caller.
 * The fixture gives each test a fresh server and builds ServiceAccess values pointing at it. Each
 * call gets its own ServiceSoap from GetServiceSoap. The server records every request it receives,
 * so a test can inspect the wire form after the call, using the WireXml helpers to list body
 * elements by slash-joined paths. AdProcess runs TGetAdProcess, the background advertisement
 * fetch, and checks that its signals reach the main thread.
 */
#include "core/service/Webservices.h"
#include "core/service/uGetAdThread.h"
#include "platform/net/SoapError.h"
#include "tests/platform/net/QStringPrinter.h"
#include "tests/platform/net/WireXml.h"
#include "tests/support/soap/SoapTestServer.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

using tsln::net::SoapError;
using tsln::test::SoapTestServer;
using tsln::test::WireElement;
using namespace std::chrono_literals;

namespace
{

// Requests must carry this namespace in SOAPAction and on every body element because access()
// never sets one.
const QString kNs = DefaultServiceNamespace();
const QString kSoapEnvNs = "http://schemas.xmlsoap.org/soap/envelope/";

// Four result children; Refresh travels as text and must be parsed into an integer, 3.
const QByteArray kAd = "<Title>Spring sale on letters</Title><URL>https://www.torvane.example/sale</URL>"
                       "<Target>_blank</Target><Refresh>3</Refresh>";

// Each test gets its own server, so recorded requests and configured answers never leak between
// tests.
class Webservices : public ::testing::Test
{
protected:
    // The namespace is left at its default, which the requests must carry.
    ServiceAccess access(std::chrono::milliseconds timeout = 20s) const
    {
        // Only URL and Timeout are set, so the namespace keeps the value ServiceAccess gives it by
        // default.
        ServiceAccess where;
        where.URL = server.url().toString();
        where.Timeout = timeout;
        return where;
    }
    std::unique_ptr<ServiceSoap> service(std::chrono::milliseconds timeout = 20s) const
    {
        // A new client is made for each call, so no state carries over between operations in the
        // same test.
        return GetServiceSoap(access(timeout));
    }
    tsln::test::RecordedRequest onlyRequest() const
    {
        const auto requests = server.requests();
        EXPECT_EQ(requests.size(), 1);
        // QList::value gives a default request when the list is empty, so a missing request fails
        // the count check instead of crashing.
        return requests.value(0);
    }

    SoapTestServer server;
};

// One expected body element: path is the chain of local names from the operation element, and text
// is its expected content.
struct ExpectedElement {
    const char* path;
    QString text;
};

} // namespace

// For each operation the request must be a POST with the fixed path, XML content type and quoted
// SOAPAction. The body must hold exactly the listed elements in document order, all in the service
// namespace.
TEST_F(Webservices, RequestsCarryActionBodyElementAndChildrenInOrder)
{
    TErrorReport report;
    report.Severity = 1;
    report.UserTime = "12/14/2026 6:57:12 AM";
    report.Username = "Ann Lee";
    report.UserEMail = "ann@example.org";
    report.UserPhone = "555-0100";
    report.UserBestTime = "Morning";
    report.UserComments = "It broke";
    // CR LF pairs and an empty line must survive to the wire unchanged.
    report.Report = "AppVer=1.0.0.0\r\nboom\r\n\r\nTData.DEFAULT HANDLER";

    const struct {
        const char* operation;
        std::function<void(ServiceSoap&)> invoke;
        std::vector<ExpectedElement> elements;
    } cases[] = {
        { "GetOneLineAd", [](ServiceSoap& s) { s.GetOneLineAd("client|1.0.0.0"); },
            { { "GetOneLineAd", "" }, { "GetOneLineAd/Params", "client|1.0.0.0" } } },
        { "EMailSupport",
            [](ServiceSoap& s) {
                // The trailing space and the CR LF are expected verbatim, so the client must not
                // trim or normalise user text.
                s.EMailSupport("client|1.0.0.0", "Ann Lee ", "ann@example.org", "Why?\r\n");
            },
            { { "EMailSupport", "" }, { "EMailSupport/Params", "client|1.0.0.0" },
                { "EMailSupport/UserName", "Ann Lee " }, { "EMailSupport/UserEmail", "ann@example.org" },
                { "EMailSupport/UserMsg", "Why?\r\n" } } },
        { "Product_ReportError", [&](ServiceSoap& s) { s.Product_ReportError(report); },
            { { "Product_ReportError", "" }, { "Product_ReportError/ErrorRpt", "" },
                { "Product_ReportError/ErrorRpt/Severity", "1" },
                { "Product_ReportError/ErrorRpt/UserTime", report.UserTime },
                { "Product_ReportError/ErrorRpt/Username", report.Username },
                { "Product_ReportError/ErrorRpt/UserEMail", report.UserEMail },
                { "Product_ReportError/ErrorRpt/UserPhone", report.UserPhone },
                { "Product_ReportError/ErrorRpt/UserBestTime", report.UserBestTime },
                { "Product_ReportError/ErrorRpt/UserComments", report.UserComments },
                { "Product_ReportError/ErrorRpt/Report", report.Report } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        // The server accumulates requests across cases, so the new request is found by counting
        // from the size before the call.
        const qsizetype before = server.requests().size();
        c.invoke(*service());
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1);
        const tsln::test::RecordedRequest& request = requests.last();

        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/tslnsvcs/service1.asmx");
        EXPECT_EQ(request.header("Content-Type"), "text/xml; charset=utf-8");
        // The action is the namespace joined to the operation name, wrapped in literal double
        // quotes.
        EXPECT_EQ(request.header("SOAPAction"), '"' + (kNs + c.operation).toUtf8() + '"');
        // rootName reports the root as {namespace}localName, so a wrong envelope namespace fails
        // even with the right prefix.
        EXPECT_EQ(tsln::test::rootName(request.body), '{' + kSoapEnvNs + "}Envelope");

        const std::vector<WireElement> sent = tsln::test::bodyElements(request.body);
        // Equal sizes first, so an extra or missing element is reported before comparing paths one
        // by one.
        ASSERT_EQ(sent.size(), c.elements.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            SCOPED_TRACE(c.elements[i].path);
            EXPECT_EQ(sent[i].path, c.elements[i].path);
            // Children such as Params or ErrorRpt/Severity must be qualified as well, not only the
            // operation element.
            EXPECT_EQ(sent[i].namespaceUri, kNs);
            EXPECT_EQ(sent[i].text, c.elements[i].text);
        }
    }
}

TEST_F(Webservices, ResultsAreRead)
{
    server.setResult("GetOneLineAd", kNs, kAd);
    server.setResult("EMailSupport", kNs, "Thank you, we answer within a day.");
    // The spaces around 42 must not stop the result from reading as the number 42.
    server.setResult("Product_ReportError", kNs, " 42 ");

    const std::optional<TOneLineAd> ad = service()->GetOneLineAd("p");
    ASSERT_TRUE(ad.has_value());
    EXPECT_EQ(ad->Title, "Spring sale on letters");
    EXPECT_EQ(ad->URL, "https://www.torvane.example/sale");
    EXPECT_EQ(ad->Target, "_blank");
    EXPECT_EQ(ad->Refresh, 3);
    EXPECT_EQ(service()->EMailSupport("p", "n", "e", "m"), "Thank you, we answer within a day.");
    // An all-default report still gets a numeric result back from the configured answer.
    EXPECT_EQ(service()->Product_ReportError(TErrorReport {}), 42);
}

TEST_F(Webservices, AbsentResultsAreEmpty)
{
    // An empty <Op>Response: the service sent nil.
    EXPECT_FALSE(service()->GetOneLineAd("p").has_value());
    // No result was configured, so each operation gets an empty answer: an empty optional, an
    // empty string and an empty list.
    EXPECT_EQ(service()->EMailSupport("p", "n", "e", "m"), "");
    EXPECT_TRUE(service()->GetUpdates("p").empty());
}

// The answer uses env and m prefixes throughout; Target is absent and is not checked.
TEST_F(Webservices, PrefixedAnswerIsReadByLocalNames)
{
    server.setAnswer("GetOneLineAd",
        "<?xml version=\"1.0\"?><env:Envelope "
        "xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Body>"
        "<m:GetOneLineAdResponse xmlns:m=\""
            + kNs.toUtf8()
            + "\"><m:GetOneLineAdResult>"
              "<m:Title>T</m:Title><m:URL>U</m:URL><m:Refresh>0</m:Refresh>"
              "</m:GetOneLineAdResult></m:GetOneLineAdResponse></env:Body></env:Envelope>");
    const std::optional<TOneLineAd> ad = service()->GetOneLineAd("p");
    ASSERT_TRUE(ad.has_value());
    EXPECT_EQ(ad->Title, "T");
    EXPECT_EQ(ad->URL, "U");
    EXPECT_EQ(ad->Refresh, 0);
}

TEST_F(Webservices, UpdatesAreReadInOrder)
{
    server.setResult("GetUpdates", kNs,
        "<TMessage><MSGID>7</MSGID><MSGTITLE>New forms</MSGTITLE><MSGTYPE>2</MSGTYPE><MSGBODY>b</MSGBODY>"
        "<MSGURL>u</MSGURL><RCPTYPEID>r</RCPTYPEID><DATESTART>2026-01-05T10:30:00</DATESTART>"
        "<DATESTOP>2026-02-01T00:00:00.5</DATESTOP></TMessage><TMessage><MSGID>8</MSGID></TMessage>");
    const ArrayOfTZUMessage messages = service()->GetUpdates("p");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].MSGID, 7);
    EXPECT_EQ(messages[0].MSGTITLE, "New forms");
    EXPECT_EQ(messages[0].MSGTYPE, 2);
    EXPECT_EQ(messages[0].RCPTYPEID, "r");
    EXPECT_EQ(messages[0].DATESTART, QDateTime(QDate(2026, 1, 5), QTime(10, 30)));
    // The fraction .5 of a second reads as 500 milliseconds.
    EXPECT_EQ(messages[0].DATESTOP, QDateTime(QDate(2026, 2, 1), QTime(0, 0, 0, 500)));
    EXPECT_EQ(messages[1].MSGID, 8);
    // A missing date gives an invalid QDateTime rather than an error.
    EXPECT_FALSE(messages[1].DATESTART.isValid());
}

TEST_F(Webservices, AwkwardTextTravelsBothWays)
{
    const QString cases[] = {
        "Tom & Jerry <tom@example.org> said \"hi\"",
        "first line\r\nsecond line\r\n",
        QString::fromUtf8("Zoë Brontë, 東京, €5, 😀"),
        "</UserMsg><UserMsg>injected",
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        // The service echoes the message back, escaped the way any XML writer would.
        QString escaped = text;
        // & is replaced first so the ampersands added by the later replacements are not escaped
        // again. CR is sent as &#13; because XML line-end handling would turn a raw CR into LF.
        escaped.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('\r', "&#13;");
        server.setResult("EMailSupport", kNs, escaped.toUtf8());

        // The text goes out as both UserName and UserMsg and must come back from the echoed result
        // unchanged.
        EXPECT_EQ(service()->EMailSupport("p", text, "e", text), text);
        const std::vector<WireElement> sent = tsln::test::bodyElements(server.requests().last().body);
        // Five elements are the operation, Params, UserName, UserEmail and UserMsg. Keeping the
        // count at five shows that the closing-tag text did not open new elements.
        ASSERT_EQ(sent.size(), 5u);
        EXPECT_EQ(sent[2].path, "EMailSupport/UserName");
        EXPECT_EQ(sent[2].text, text);
        EXPECT_EQ(sent[4].path, "EMailSupport/UserMsg");
        EXPECT_EQ(sent[4].text, text);
    }
}

// Entities in server text are decoded exactly once, so &amp;nbsp; ends as the literal &nbsp; and
// no markup is made from &lt;b&gt;.
TEST_F(Webservices, ServerTextStaysData)
{
    server.setResult(
        "GetOneLineAd", kNs, "<Title>&lt;b&gt;Sale&lt;/b&gt; &amp;nbsp;</Title><Refresh>1</Refresh>");
    const std::optional<TOneLineAd> ad = service()->GetOneLineAd("p");
    ASSERT_TRUE(ad.has_value());
    EXPECT_EQ(ad->Title, "<b>Sale</b> &nbsp;");
}

// Each way a call can fail gives a SoapError of its kind, and the advertisement fetch gives
// nothing. The slow case answers long after the client's time-out: a client that ignored its
// time-out would get the advertisement and fail the test.
TEST_F(Webservices, FailuresAreClearAndGiveNoAdvertisement)
{
    // Each case sets up one failure and states the expected SoapError kind and the start of its
    // message. The message checks go by prefix where the text carries a port or parser detail.
    const struct {
        const char* name;
        std::function<void(SoapTestServer&)> arrange;
        QString address; // empty: the local service
        std::chrono::milliseconds timeout;
        SoapError::Kind kind;
        const char* messageStart;
    } cases[] = {
        { "soap fault", [](SoapTestServer& s) { s.setMode(SoapTestServer::Mode::Fault); }, {}, 20s,
            SoapError::Kind::Fault,
            "The web service reported an error: Server was unable to process request. [soap:Server]" },
        { "http 500", [](SoapTestServer& s) { s.setMode(SoapTestServer::Mode::Http500); }, {}, 20s,
            SoapError::Kind::Http, "The web service answered with HTTP status 500 Internal Server Error." },
        { "not xml", [](SoapTestServer& s) { s.setMode(SoapTestServer::Mode::NotXml); }, {}, 20s,
            SoapError::Kind::BadResponse, "The web service's answer could not be read: " },
        { "wrong answer element",
            [](SoapTestServer& s) {
                s.setAnswer("GetOneLineAd", SoapTestServer::resultEnvelope("Other", kNs, ""));
            },
            {}, 20s, SoapError::Kind::BadResponse,
            "The web service's answer to GetOneLineAd was OtherResponse." },
        { "refresh not a number",
            [](SoapTestServer& s) {
                s.setResult("GetOneLineAd", kNs, "<Title>T</Title><Refresh>soon</Refresh>");
            },
            {}, 20s, SoapError::Kind::BadResponse, "The web service sent \"soon\" where Refresh should be." },
        { "oversized answer",
            [](SoapTestServer& s) {
                // A 5 MiB title is refused by size: the message names the service address rather
                // than a parse problem.
                s.setResult("GetOneLineAd", kNs, "<Title>" + QByteArray(5 * 1024 * 1024, 'x') + "</Title>");
            },
            {}, 20s, SoapError::Kind::BadResponse, "The web service at http://127.0.0.1:" },
        { "slow answer", [](SoapTestServer& s) { s.setDelay(30s); }, {}, 300ms, SoapError::Kind::Timeout,
            "The web service at http://127.0.0.1:" },
        { "closed port", {}, SoapTestServer::closedPortUrl().toString(), 20s, SoapError::Kind::Connection,
            "The web service at http://127.0.0.1:" },
        { "file address", {}, "file:///etc/hosts", 20s, SoapError::Kind::Connection,
            "The web service address \"file:///etc/hosts\" is not an http or https address." },
        { "no address", {}, " ", 20s, SoapError::Kind::Connection,
            "The web service address \"\" is not an http or https address." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoapTestServer local;
        local.setResult("GetOneLineAd", kNs, kAd);
        if (c.arrange)
            c.arrange(local);
        // Brace order is URL, Timeout, then namespace; cases with an address ignore the local
        // server.
        const ServiceAccess where { c.address.isEmpty() ? local.url().toString() : c.address, c.timeout,
            kNs };

        try {
            GetServiceSoap(where)->GetOneLineAd("p");
            ADD_FAILURE() << "the call succeeded";
        } catch (const SoapError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_TRUE(e.message().startsWith(c.messageStart)) << e.what();
        }
        // Fetch runs outside the try block, so it must swallow the error and return an empty
        // optional; a throw here would fail the test.
        EXPECT_FALSE(TGetAdProcess::Fetch(where, "p").has_value());
    }
}

TEST_F(Webservices, TimeoutMessageNamesAddressAndSeconds)
{
    // The 30 s delay outlasts the 250 ms time-out, so only the time-out can end the call.
    server.setDelay(30s);
    try {
        service(250ms)->HelloWorld();
        FAIL() << "the call succeeded";
    } catch (const SoapError& e) {
        // 250 ms is written in the message as 0.25 seconds, after the full address.
        EXPECT_EQ(e.message(),
            "The web service at " + server.url().toString() + " did not answer within 0.25 seconds.");
    }
}

// Adds a helper that runs one TGetAdProcess to its end and collects each advertisement it emits.
class AdProcess : public Webservices
{
protected:
    // Runs one fetch beside this thread and waits for its end.
    std::vector<TOneLineAd> runFetch(const ServiceAccess& where)
    {
        TGetAdProcess process(where, "client|1.0.0.0");
        std::vector<TOneLineAd> received;
        QObject::connect(&process, &TGetAdProcess::AdReceived, [&](const TOneLineAd& ad) {
            // The slot must run on the application's main thread even though the fetch runs on
            // another thread.
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            received.push_back(ad);
        });
        QSignalSpy finished(&process, &TGetAdProcess::Finished);
        process.Start();
        // The second Start comes while the first fetch runs. Callers expect one request and at
        // most one advertisement, so it must not start another fetch.
        process.Start();
        // QSignalSpy::wait runs the event loop, which also delivers queued AdReceived signals
        // before Finished is seen; 60 s is an upper bound.
        EXPECT_TRUE(finished.wait(60000));
        return received;
    }
};

TEST_F(AdProcess, HandsTheAdvertisementToTheWindowThread)
{
    server.setResult("GetOneLineAd", kNs, kAd);
    const std::vector<TOneLineAd> received = runFetch(access());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Title, "Spring sale on letters");
    EXPECT_EQ(received[0].Refresh, 3);
    const auto request = onlyRequest();
    // The last body element is Params, which carries the client string given to the process.
    EXPECT_EQ(tsln::test::bodyElements(request.body).back().text, "client|1.0.0.0");
}

TEST_F(AdProcess, DestroyedWhileFetchingWaitsAndDeliversNothing)
{
    server.setDelay(30s);
    int received = 0;
    {
        // A 300 ms time-out against a 30 s delay keeps the fetch in progress when the process is
        // destroyed.
        TGetAdProcess process(access(300ms), "p");
        QObject::connect(&process, &TGetAdProcess::AdReceived, [&] { ++received; });
        QObject::connect(&process, &TGetAdProcess::Finished, [&] { ++received; });
        process.Start();
        // Waits until the server has the request, so destruction happens while the call is still
        // outstanding.
        QTRY_COMPARE(server.requests().size(), 1);
    }
    // Drains any queued signals; both slots bump the same counter, so zero means neither
    // AdReceived nor Finished arrived.
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 0);
}

TEST_F(AdProcess, FailureGivesNoAdvertisement)
{
    server.setMode(SoapTestServer::Mode::Fault);
    EXPECT_TRUE(runFetch(access()).empty());
    // A fault gives no advertisement after exactly one request, with no retry.
    EXPECT_EQ(server.requests().size(), 1);
}
