/*
 * Tests the error-reporting flow. ShowError, called while an exception is being handled, opens a
 * modal TfrmError. Its Send button stores one ERRORLOG row, posts the report to the fixture's SOAP
 * test server, and marks the row SUBMITTED once the service accepts it. Each test registers a
 * handler with onModalOfType that drives the dialog while it is modal, then raises an error.
 * Further tests cover the contact dialog and its stored settings, the US time text, database
 * failures, and errors that must show nothing or only a plain message box.
 */
#include "tests/core/SupportDialogs.h"

#include "core/service/Webservices.h"
#include "core/service/uError.h"
#include "core/service/uErrorContact.h"
#include "platform/ui/Application.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <optional>
#include <stdexcept>

using namespace tsln;
using tsln::test::onModalOfType;
using tsln::test::SoapTestServer;

namespace
{
// ShowError is called inside the catch so a current exception exists, and message becomes that
// exception's text.
void raiseAndShow(
    const QString& message, const QString& location = QStringLiteral("OPENING"), bool reportable = true)
{
    try {
        throw std::runtime_error(message.toStdString());
    } catch (...) {
        ShowError(Data, location, reportable);
    }
}

// Counts the modal dialogs that open while it lives and closes each one with Cancel.
class ModalCounter
{
public:
    // The timer only fires while an event loop runs, such as a modal dialog's loop or
    // processEvents. It checks every 5 ms. Comparing with m_last keeps the same dialog from being
    // counted twice, and the queued reject runs after the slot has returned.
    ModalCounter()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last)
                return;
            m_last = modal;
            ++count;
            if (qobject_cast<TfrmError*>(modal))
                ++errorDialogs;
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        });
        m_timer.start(5);
    }

    // Modal widgets of every type seen so far.
    int count = 0;
    // The subset of count that were TfrmError dialogs.
    int errorDialogs = 0;

private:
    QTimer m_timer;
    QPointer<QWidget> m_last;
};
} // namespace

class ErrorReport : public test::SupportFixture
{
protected:
    // GetFileVersion fills its argument, which gives the text after AppVer= in the report's first
    // line.
    QString version() const
    {
        QString v;
        My->GetFileVersion(v);
        return v;
    }

    // Fields of the most recent request. When nothing was sent it records a failure and returns an
    // empty map.
    QMap<QString, QString> lastRequest() const
    {
        const auto requests = server.requests();
        if (requests.isEmpty()) {
            ADD_FAILURE() << "nothing was sent";
            return {};
        }
        return test::requestFields(requests.last());
    }

    // Number of stored error reports.
    qint64 rows() { return scalar("SELECT COUNT(*) FROM ERRORLOG"); }
};

// The CRLF in the message is shown as one line break, and the location gets the TData. prefix.
// ErrorLogId stays -1 because no row exists until Send is pressed.
TEST_F(ErrorReport, DialogShowsMessageAndLocation)
{
    QString caption, memo, location, send, dontSend, contact;
    onModalOfType<TfrmError>([&](TfrmError* d) {
        caption = d->Caption();
        memo = d->mErrorText->toPlainText();
        location = d->lblLocation->text();
        send = d->btnOK->text();
        dontSend = d->btnCancel->text();
        contact = d->chkbxContatMe->text();
        EXPECT_EQ(d->ErrorLogId, -1);
        d->btnCancel->click();
    });
    raiseAndShow("Disk full\r\non drive C", "DEFAULT HANDLER");
    EXPECT_EQ(caption, "An Error has occured");
    EXPECT_EQ(memo, "Disk full\non drive C");
    EXPECT_EQ(location, "TData.DEFAULT HANDLER");
    EXPECT_EQ(send, "Send");
    EXPECT_EQ(dontSend, "Don't Send");
    EXPECT_EQ(contact, "Please Contact me about this error");
    EXPECT_EQ(rows(), 0) << "Don't Send stores nothing";
    EXPECT_TRUE(server.requests().isEmpty()) << "Don't Send sends nothing";
}

// For each kind of service failure, Send is pressed twice while the service fails: each press
// shows the submit-failed error and keeps the dialog open. The first press stores the row, the
// second reuses it, and the row stays unsubmitted until the service recovers and the third press
// succeeds.
TEST_F(ErrorReport, SendAfterFailedCallsStoresOneRowAndMarksItOnceSent)
{
    for (const auto& failure : test::ServiceFailures) {
        SCOPED_TRACE(failure.name);
        messages.clear();
        const qint64 rowsBefore = rows();
        // Starts at -2 so a dialog that never ran is told apart from the dialog's own -1.
        int id = -2;
        bool openAfterFailures = false;
        onModalOfType<TfrmError>([&](TfrmError* d) {
            failWith(failure);
            d->btnOK->click();
            d->btnOK->click();
            openAfterFailures = d->isVisible();
            id = d->ErrorLogId;
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT COUNT(*) FROM ERRORLOG WHERE ERRORLOGID = %1 AND SUBMITTED = 1")
                           .arg(d->ErrorLogId)),
                0);
            recover();
            d->btnOK->click();
        });
        raiseAndShow("Disk full");

        EXPECT_TRUE(openAfterFailures) << "a failed send keeps the dialog open";
        ASSERT_EQ(messages.size(), 2u);
        for (const auto& m : messages) {
            EXPECT_EQ(m.kind, ui::MessageKind::Error);
            EXPECT_EQ(m.text, test::SubmitFailedText);
        }
        EXPECT_EQ(rows(), rowsBefore + 1) << "one row per dialog however often Send is pressed";
        EXPECT_GT(id, 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT SUBMITTED FROM ERRORLOG WHERE ERRORLOGID = %1").arg(id)), 1);
        EXPECT_FALSE(
            text(QStringLiteral("SELECT SUBMITTIME FROM ERRORLOG WHERE ERRORLOGID = %1").arg(id)).isEmpty());
    }
}

// The report is the AppVer= line, then each memo line ending in CRLF, then one more CRLF and
// TData. with the location. For example, the memo "Disk full" gives AppVer=v CRLF, Disk full CRLF,
// CRLF, TData.PRINTHIST.OPEN. An emptied memo adds no body lines, and a trailing line break adds
// one empty line.
TEST_F(ErrorReport, ReportTextIsVersionMemoLinesAndLocation)
{
    const struct {
        const char* name;
        QString message;
        std::optional<QString> edited; // what the user left in the memo
        QString expectedBody; // between the version line and the location
    } cases[] = {
        { "one line", "Disk full", std::nullopt, "Disk full\r\n" },
        { "two lines", "Disk full\r\non drive C", std::nullopt, "Disk full\r\non drive C\r\n" },
        { "edited by the user", "Disk full", QStringLiteral("It broke\nwhen I saved"),
            "It broke\r\nwhen I saved\r\n" },
        { "emptied by the user", "Disk full", QString(), "" },
        { "trailing line break", "Disk full", QStringLiteral("Disk full\n"), "Disk full\r\n\r\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        onModalOfType<TfrmError>([&](TfrmError* d) {
            if (c.edited)
                d->mErrorText->setPlainText(*c.edited);
            d->btnOK->click();
        });
        raiseAndShow(c.message, "PRINTHIST.OPEN");
        const QString expected = "AppVer=" + version() + "\r\n" + c.expectedBody + "\r\nTData.PRINTHIST.OPEN";
        EXPECT_EQ(lastRequest().value("Report"), expected);
        EXPECT_EQ(text("SELECT REPORT FROM ERRORLOG ORDER BY ERRORLOGID DESC LIMIT 1"), expected);
    }
}

// Checking Contact me opens the contact dialog, which the nested handler fills. Best time index 1
// is sent as Afternoon, and the line break in the comments is sent as CRLF. The same values are
// stored in the row.
TEST_F(ErrorReport, RequestAndRowCarryTimeContactAndComments)
{
    const QDateTime errorTime(QDate(2026, 3, 5), QTime(14, 7, 9));
    onModalOfType<TfrmError>([&](TfrmError* d) {
        d->ErrorTime = errorTime;
        d->chkbxContatMe->setChecked(true);
        onModalOfType<TfrmErrorContact>([](TfrmErrorContact* c) {
            c->edtName->setText("Ann Lee");
            c->edtEMail->setText("ann@example.org");
            c->edtPhone->setText("555-010-0100");
            c->SetBestTimeItemIndex(1);
            c->edtComments->setPlainText("Saving a letter\nthen it crashed");
            c->btnOK->click();
        });
        d->btnOK->click();
    });
    raiseAndShow("Disk full");

    const QMap<QString, QString> sent = lastRequest();
    const QString report = "AppVer=" + version() + "\r\nDisk full\r\n\r\nTData.OPENING";
    const struct {
        const char* element;
        QString value;
    } expected[] = {
        { "Severity", "1" },
        { "UserTime", "3/5/2026 2:07:09 PM" },
        { "Username", "Ann Lee" },
        { "UserEMail", "ann@example.org" },
        { "UserPhone", "555-010-0100" },
        { "UserBestTime", "Afternoon" },
        { "UserComments", "Saving a letter\r\nthen it crashed" },
        { "Report", report },
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.element);
        EXPECT_EQ(sent.value(e.element), e.value);
    }
    EXPECT_EQ(text("SELECT USERTIME FROM ERRORLOG"), "3/5/2026 2:07:09 PM");
    EXPECT_EQ(text("SELECT USERCOMMENTS FROM ERRORLOG"), "Saving a letter\r\nthen it crashed");
    EXPECT_EQ(text("SELECT REPORT FROM ERRORLOG"), report);
}

// The time is written as month/day/year in 12-hour form with no leading zeros: midnight becomes
// 12:00:00 AM and noon 12:00:05 PM.
TEST_F(ErrorReport, TimeIsWrittenInTheUsProfile)
{
    const struct {
        QDateTime time;
        const char* expected;
    } cases[] = {
        { QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0)), "1/2/2026 12:00:00 AM" },
        { QDateTime(QDate(2026, 12, 31), QTime(12, 0, 5)), "12/31/2026 12:00:05 PM" },
        { QDateTime(QDate(2026, 7, 4), QTime(23, 59, 59)), "7/4/2026 11:59:59 PM" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ErrorTimeText(c.time), c.expected);
    }
}

// The dialog opens with the stored settings, and Evening selects index 2. OK saves name, e-mail
// and phone, saves an unselected best time as an empty text, and fills the report. Cancel leaves
// both the settings and the report empty of new values.
TEST_F(ErrorReport, ContactDialogStoresFourSettingsOnOkAndNothingOnCancel)
{
    Data->SetSetting("Support.Name", "Old Name");
    Data->SetSetting("Support.EMail", "old@example.org");
    Data->SetSetting("Support.Phone", "555-000-0000");
    Data->SetSetting("Support.BestTime", "Evening");
    const auto stored = [this](const char* key) {
        // Settings live in SYSINFO under the upper-cased key, for APPID 1 and USERID 0.
        return text(
            QStringLiteral("SELECT INFOVALUE FROM SYSINFO WHERE APPID = 1 AND USERID = 0 AND INFOKEY = '%1'")
                .arg(QString::fromLatin1(key).toUpper()));
    };

    // Cancel runs first, so the OK round starts from the same settings.
    for (const bool ok : { false, true }) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        QStringList shown;
        onModalOfType<TfrmErrorContact>([&](TfrmErrorContact* c) {
            shown = { c->Caption(), c->edtName->text(), c->edtEMail->text(), c->edtPhone->text(),
                QString::number(c->BestTimeItemIndex()) };
            c->edtName->setText("Ann Lee");
            c->edtEMail->setText("ann@example.org");
            c->edtPhone->setText("555-010-0100");
            c->SetBestTimeItemIndex(-1);
            c->edtComments->setPlainText("call me");
            (ok ? c->btnOK : c->btnCancel)->click();
        });
        TErrorReport report;
        EXPECT_EQ(AskErrorContact(report), ok);

        EXPECT_EQ(shown,
            QStringList({ "Software Error Report Contact Info", "Old Name", "old@example.org", "555-000-0000",
                "2" }));
        const QStringList settings = { stored("Support.Name"), stored("Support.EMail"),
            stored("Support.Phone"), stored("Support.BestTime") };
        const QStringList inReport = { report.Username, report.UserEMail, report.UserPhone,
            report.UserBestTime, report.UserComments };
        if (ok) {
            EXPECT_EQ(settings, QStringList({ "Ann Lee", "ann@example.org", "555-010-0100", "" }));
            EXPECT_EQ(inReport, QStringList({ "Ann Lee", "ann@example.org", "555-010-0100", "", "call me" }));
        } else {
            EXPECT_EQ(settings, QStringList({ "Old Name", "old@example.org", "555-000-0000", "Evening" }));
            EXPECT_EQ(inReport, QStringList({ "", "", "", "", "" }));
        }
        // Put the first contact back for the next round.
        Data->SetSetting("Support.Name", "Old Name");
        Data->SetSetting("Support.EMail", "old@example.org");
        Data->SetSetting("Support.Phone", "555-000-0000");
        Data->SetSetting("Support.BestTime", "Evening");
    }
}

// Cancelling the contact dialog still sends the report: every contact element is present but
// empty, the stored name is unchanged, and the row is marked as sent.
TEST_F(ErrorReport, CancelledContactSendsTheReportWithoutContactData)
{
    Data->SetSetting("Support.Name", "Old Name");
    onModalOfType<TfrmError>([&](TfrmError* d) {
        d->chkbxContatMe->setChecked(true);
        onModalOfType<TfrmErrorContact>([](TfrmErrorContact* c) {
            c->edtName->setText("Ann Lee");
            c->btnCancel->click();
        });
        d->btnOK->click();
    });
    raiseAndShow("Disk full");
    const QMap<QString, QString> sent = lastRequest();
    for (const char* element : { "Username", "UserEMail", "UserPhone", "UserBestTime", "UserComments" }) {
        SCOPED_TRACE(element);
        EXPECT_TRUE(sent.contains(element));
        EXPECT_EQ(sent.value(element), "");
    }
    EXPECT_EQ(Data->GetSetting("Support.Name"), "Old Name");
    EXPECT_EQ(scalar("SELECT SUBMITTED FROM ERRORLOG"), 1);
}

// Names are matched case-sensitively. An empty name maps to -1, and any other unknown name also
// gives -1; index 3 has no name and gives an empty text.
TEST_F(ErrorReport, BestTimeTableBothWays)
{
    const struct {
        const char* name;
        int index;
        bool roundTrip;
    } cases[] = {
        { "Morning", 0, true },
        { "Afternoon", 1, true },
        { "Evening", 2, true },
        { "", -1, true },
        { "morning", -1, false },
        { "Noon", -1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BestTimeIndex(c.name), c.index);
        if (c.roundTrip) {
            EXPECT_EQ(BestTimeName(c.index), c.name);
        }
    }
    EXPECT_EQ(BestTimeName(3), "");
}

// A stored name that is not in the table leaves nothing selected when the dialog opens.
TEST_F(ErrorReport, UnknownStoredBestTimeChoosesNoItem)
{
    Data->SetSetting("Support.BestTime", "Noon");
    int chosen = 99;
    onModalOfType<TfrmErrorContact>([&](TfrmErrorContact* c) {
        chosen = c->BestTimeItemIndex();
        c->btnCancel->click();
    });
    TErrorReport report;
    AskErrorContact(report);
    EXPECT_EQ(chosen, -1);
}

// A trigger makes either the insert or the marking update fail. Either way the service already
// took the report, so the dialog closes after one request. A failed insert shows nothing, while a
// failed mark leaves the row unsubmitted and says so.
TEST_F(ErrorReport, DatabaseFailuresNeverDecideWhetherTheSendFailed)
{
    const struct {
        const char* name;
        const char* trigger;
        qint64 rows;
        QStringList messages;
    } cases[] = {
        { "insert fails",
            "CREATE TRIGGER fail BEFORE INSERT ON ERRORLOG BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END",
            0, {} },
        { "mark fails",
            "CREATE TRIGGER fail BEFORE UPDATE ON ERRORLOG BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END",
            1,
            { "The error report was sent, but it could not be marked as sent in the database:\ndisk I/O "
              "error" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the table makes rows() count only this case.
        exec("DELETE FROM ERRORLOG");
        // Both cases use the trigger name fail, so the previous case's trigger is dropped first.
        exec("DROP TRIGGER IF EXISTS fail");
        exec(c.trigger);
        messages.clear();
        const qsizetype sentBefore = server.requests().size();
        bool closed = false;
        onModalOfType<TfrmError>([&](TfrmError* d) {
            d->btnOK->click();
            closed = !d->isVisible();
            if (!closed)
                d->btnCancel->click();
        });
        raiseAndShow("Disk full");

        EXPECT_TRUE(closed) << "the service took the report";
        EXPECT_EQ(server.requests().size(), sentBefore + 1) << "sent exactly once";
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ERRORLOG WHERE SUBMITTED = 1"), 0);
        QStringList shown;
        for (const auto& m : messages)
            shown << m.text;
        EXPECT_EQ(shown, c.messages);
    }
}

// A non-reportable call, a SilentAbort, and a call with no current exception each open no dialog
// and show no message.
TEST_F(ErrorReport, NothingIsShownForNonReportableCallsOrSilentAborts)
{
    ModalCounter modals;
    raiseAndShow("Disk full", "OPENING", false);
    try {
        throw ui::SilentAbort();
    } catch (...) {
        ShowError(Data, "OPENING", true);
    }
    ShowError(Data, "OPENING", true); // outside any exception handler
    // Gives the counter's timer a chance to fire before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(modals.count, 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ErrorReport, MissingHintFileStillShowsExactlyOneDialog)
{
    // Without the hints file, handling an exception still opens one error dialog and nothing else.
    ASSERT_TRUE(QFile::remove(temp.file("ToolTips.xml")));
    ModalCounter modals;
    ui::Application::handleException(std::make_exception_ptr(std::runtime_error("Disk full")));
    EXPECT_EQ(modals.errorDialogs, 1);
    EXPECT_EQ(modals.count, 1);
    EXPECT_TRUE(messages.empty());
}

// An error raised while the error dialog is open is shown as a plain error message, the text plus
// a blank line and the location, instead of a second dialog. The report that is sent keeps the
// first error's time and text.
TEST_F(ErrorReport, NestedErrorFallsBackToAPlainBoxAndKeepsTheFirstTime)
{
    const QDateTime first(QDate(2026, 2, 3), QTime(9, 15, 0));
    QWidget* modalAfterNested = nullptr;
    TfrmError* dialog = nullptr;
    onModalOfType<TfrmError>([&](TfrmError* d) {
        dialog = d;
        d->ErrorTime = first;
        // Closes any other modal that opens, so the test cannot block waiting on it.
        QTimer::singleShot(0, d, [d] { // a second dialog would wait for an answer: close it
            if (QWidget* other = QApplication::activeModalWidget(); other && other != d)
                other->close();
        });
        raiseAndShow("Second failure", "PRINTHIST.PREVIEW");
        modalAfterNested = QApplication::activeModalWidget();
        d->btnOK->click();
    });
    raiseAndShow("Disk full");

    EXPECT_EQ(modalAfterNested, dialog) << "no second error dialog";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(messages[0].text, "Second failure\n\nTData.PRINTHIST.PREVIEW");
    EXPECT_EQ(lastRequest().value("UserTime"), "2/3/2026 9:15:00 AM");
    EXPECT_EQ(lastRequest().value("Report"), "AppVer=" + version() + "\r\nDisk full\r\n\r\nTData.OPENING");
}

// Once a dialog has closed, the next error opens a dialog again instead of falling back to a plain
// message.
TEST_F(ErrorReport, AfterTheDialogClosesTheNextErrorGetsADialogAgain)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        bool shown = false;
        onModalOfType<TfrmError>([&](TfrmError* d) {
            shown = true;
            d->btnCancel->click();
        });
        raiseAndShow("Disk full");
        EXPECT_TRUE(shown);
    }
    EXPECT_TRUE(messages.empty());
}
