#pragma once

// Helpers for the tests of the dialogs that talk to support: steps run on modal dialogs, and the
// fields of a request as the service read them.

#include "core/data/uConsts.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/soap/SoapTestServer.h"

#include <QApplication>
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace tsln::test
{

// Runs the step on the dialog of type Form once it is the active modal widget (other dialogs and
// service calls may come first). When none shows up, the test fails and whatever modal dialog is
// open is closed, so that the test does not hang.
template <typename Form> void onModalOfType(std::function<void(Form*)> step)
{
    auto* poll = new QTimer(testScope()); // ends with the test
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, step] {
        auto* dialog = qobject_cast<Form*>(QApplication::activeModalWidget());
        if (!dialog && ++*tries < 2000)
            return;
        poll->stop();
        poll->deleteLater();
        if (dialog) {
            step(dialog);
            return;
        }
        ADD_FAILURE() << "expected the modal dialog " << Form::staticMetaObject.className();
        if (QWidget* other = QApplication::activeModalWidget())
            other->close();
    });
    poll->start(5);
}

// The text of every element in a request's body by local name; containers have empty text.
inline QMap<QString, QString> requestFields(const RecordedRequest& request)
{
    QMap<QString, QString> fields;
    QString open;
    bool inBody = false;
    QXmlStreamReader reader(request.body);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (inBody) {
                open = reader.name().toString();
                fields.insert(open, QString());
            }
            inBody = inBody || reader.name() == u"Body";
            break;
        case QXmlStreamReader::Characters:
            if (inBody && !open.isEmpty())
                fields[open] += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            open.clear();
            break;
        default:
            break;
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return fields;
}

// What the user is told when the service cannot be reached, whole.
inline const QString SubmitFailedText
    = QStringLiteral("An error occurred attempting to submit your support issue. Please ensure that you are "
                     "online, if the problem "
                     "persists, please send an email to support@tessaline-service.invalid");

// The ways a service call fails.
struct ServiceFailure {
    const char* name;
    SoapTestServer::Mode mode;
    bool closedPort; // nobody listens at the address
};
inline const ServiceFailure ServiceFailures[] = {
    { "SOAP fault", SoapTestServer::Mode::Fault, false },
    { "HTTP 500", SoapTestServer::Mode::Http500, false },
    { "not XML", SoapTestServer::Mode::NotXml, false },
    { "nobody listening", SoapTestServer::Mode::Normal, true },
};

// A fresh database with the service address pointing at a local test service.
class SupportFixture : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        SetErrorDialogSeam(nullptr); // the real error dialog
        m_savedURL = WebServiceURL;
        WebServiceURL = server.url().toString();
    }

    void TearDown() override
    {
        WebServiceURL = m_savedURL;
        CoreFixture::TearDown();
    }

    void failWith(const ServiceFailure& failure)
    {
        server.setMode(failure.mode);
        WebServiceURL
            = failure.closedPort ? SoapTestServer::closedPortUrl().toString() : server.url().toString();
    }

    void recover()
    {
        server.setMode(SoapTestServer::Mode::Normal);
        WebServiceURL = server.url().toString();
    }

    SoapTestServer server;

private:
    QString m_savedURL;
};

} // namespace tsln::test
