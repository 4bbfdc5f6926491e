/*
 * Checks how SOAP answers are read into elements and how request envelopes are written. The checks
 * cover envelopes refused as unreadable, the element limit, local-name matching and nil elements.
 * They also cover fault messages and the round trip of text through writeRequestEnvelope and back
 * through readBodyContent. The helpers in the anonymous namespace wrap test content in a standard
 * SOAP 1.1 envelope so each case only spells out what goes inside the body.
 */
#include "platform/net/SoapEnvelope.h"
#include "platform/net/SoapError.h"
#include "tests/platform/net/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace tsln::net;

namespace
{

// Opens an envelope and its Body; every answer built from it must be closed with kEnd to be a
// complete document.
const QByteArray kStart = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>";
const QByteArray kEnd = "</s:Body></s:Envelope>";

// Builds depth nested <a> elements inside the body; nested(200) puts the innermost one 202 levels
// below the document start.
QByteArray nested(int depth)
{
    return kStart + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) + kEnd;
}

} // namespace

// Each case must throw a SoapError of kind BadResponse with the same readable prefix. Text, HTML,
// envelopes without body content, DTDs and oversized trees all end the same way.
TEST(SoapEnvelope, BrokenAnswersAreUnreadable)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "empty", "" },
        { "plain text", "Service temporarily unavailable" },
        { "html page", "<html><body>Server Error</body></html>" },
        { "no body", "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"/>" },
        { "empty body", kStart + kEnd },
        { "cut short", kStart + "<GetOneLineAdResponse><GetOneLineAdResult><Title>Sa" },
        { "document type", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>" + kStart + "<R>&a;</R>" + kEnd },
        { "nested too deeply", nested(200) },
        { "more elements than the bound", kStart + "<R>" + QByteArray("<a/>").repeated(10000) + "</R>" + kEnd },
        { "500,000 empty elements", kStart + "<R>" + QByteArray("<a/>").repeated(500000) + "</R>" + kEnd },
        { "not an envelope", "<Other><Body><R/></Body></Other>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Only the throw matters here; any return value means the case was accepted and the
            // test fails.
            readBodyContent(c.bytes);
            ADD_FAILURE() << "read without error";
        } catch (const SoapError& e) {
            EXPECT_EQ(e.kind(), SoapError::Kind::BadResponse);
            EXPECT_TRUE(e.message().startsWith("The web service's answer could not be read: ")) << e.what();
        }
    }
}

// Elements up to the bound are read, the envelope's and the body's included.
TEST(SoapEnvelope, ElementsUpToTheBoundAreRead)
{
    // 9997 children plus R, Body and Envelope make 10,000 elements, all read. The 10,000 children
    // of the broken case make 10,003, which is refused.
    const SoapElement content = readBodyContent(kStart + "<R>" + QByteArray("<a/>").repeated(9997) + "</R>" + kEnd);
    EXPECT_EQ(content.children.size(), 9997u);
}

// The default namespace, a declared prefix and a differently named envelope prefix with a Header
// and indentation must all read to the same R element.
TEST(SoapEnvelope, ReadsByLocalNamesWhateverThePrefixes)
{
    const QByteArray cases[] = {
        kStart + "<R xmlns=\"urn:x\"><Title>A</Title><URL>u</URL></R>" + kEnd,
        kStart + "<m:R xmlns:m=\"urn:x\"><m:Title>A</m:Title><m:URL>u</m:URL></m:R>" + kEnd,
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n  <soap:Header/>\n"
        "  <soap:Body>\n    <R>\n      <Title>A</Title>\n      <URL>u</URL>\n    </R>\n  </soap:Body>\n"
        "</soap:Envelope>\n",
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        const SoapElement content = readBodyContent(bytes);
        EXPECT_EQ(content.name, "R");
        EXPECT_EQ(content.childText(u"Title"), "A");
        EXPECT_EQ(content.childText(u"URL"), "u");
    }
}

// A child marked xsi:nil is not kept at all, so child() gives nullptr rather than an empty
// element; its siblings are still read.
TEST(SoapEnvelope, NilElementsCountAsAbsent)
{
    const SoapElement content = readBodyContent(kStart
        + "<R xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><Title "
          "xsi:nil=\"true\"/><URL>u</URL></R>"
        + kEnd);
    EXPECT_EQ(content.child(u"Title"), nullptr);
    EXPECT_EQ(content.childText(u"URL"), "u");
}

// faultstring is trimmed and followed by faultcode in brackets; a fault with no children falls
// back to a fixed text.
TEST(SoapEnvelope, FaultMessageNamesTextAndCode)
{
    const SoapElement fault = readBodyContent(kStart
        + "<s:Fault><faultcode>s:Client</faultcode><faultstring> Bad Params </faultstring></s:Fault>" + kEnd);
    EXPECT_EQ(fault.name, "Fault");
    EXPECT_EQ(faultMessage(fault), "Bad Params [s:Client]");
    EXPECT_EQ(faultMessage(SoapElement { "Fault", {}, {} }), "(no description)");
}

// Text written into a request must read back unchanged, except for characters XML 1.0 cannot
// carry, which are dropped.
TEST(SoapEnvelope, RequestTextSurvivesTheWire)
{
    const struct {
        const char* name;
        QString sent;
        QString read;
    } cases[] = {
        { "markup characters", "<b>Tom & \"Jerry\"</b> > 'x'", "<b>Tom & \"Jerry\"</b> > 'x'" },
        { "line ends", "line one\r\nline two\r\n", "line one\r\nline two\r\n" },
        { "non-ASCII", QString::fromUtf8("Zoë 東京 €5 😀"), QString::fromUtf8("Zoë 東京 €5 😀") },
        { "control characters XML cannot carry",
            QString::fromUtf8("a\x01"
                              "b\x1f"
                              "c\tz"),
            "abc\tz" },
        { "entity-looking text", "&amp; &#13; &lt;", "&amp; &#13; &lt;" },
    };
    // Entity-looking input must be escaped on writing so that reading restores the literal
    // ampersands rather than resolving them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray envelope = writeRequestEnvelope(
            "urn:x", SoapElement { "Op", {}, { SoapElement { "Value", c.sent, {} } } });
        const SoapElement op = readBodyContent(envelope);
        EXPECT_EQ(op.name, "Op");
        EXPECT_EQ(op.childText(u"Value"), c.read);
    }
}
