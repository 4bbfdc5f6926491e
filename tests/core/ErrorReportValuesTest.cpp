/*
 * Checks that an error whose message quotes what the user typed is shown whole in the error
 * dialog, while the report stored in ERRORLOG and the report sent to the test server hold each
 * quoted span only as dots. Each case clears the log and arranges a handler that reads the modal
 * dialog's text and presses OK. It then raises and reports the error, and compares the dialog
 * text, the stored row and the sent "Report" field against one expected report built from the
 * program version.
 */
#include "tests/core/SupportDialogs.h"

#include "core/service/uError.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <stdexcept>

using namespace tsln;
using tsln::test::onModalOfType;

// What the user typed reaches error messages in quotes; the dialog shows the whole message, while
// the stored row and the report sent carry the quoted values only as dots.
class ErrorReportValues : public test::SupportFixture
{
};

TEST_F(ErrorReportValues, QuotedValuesStayOnScreenAndOutOfTheStoredAndSentReport)
{
    // The cases cover double quotes around a name that holds an apostrophe, and apostrophes inside
    // words that stay as they are ("Don't", "users'"). They also cover quotes on both sides of a
    // CRLF, and a doubled quote inside quotes: 'x''s' becomes a single '...'.
    const struct {
        const char* message;
        const char* reported;
        const char* typed; // must appear neither in the row nor in the request
    } cases[] = {
        { "'13/45/1980' is not a valid date", "'...' is not a valid date", "13/45/1980" },
        { "'123-45-678' is not a valid integer value for field 'SSN'",
            "'...' is not a valid integer value for field '...'", "123-45-678" },
        { "Customer \"Ann O'Neil\" not found", "Customer \"...\" not found", "O'Neil" },
        { "Don't Send: the users' list is locked", "Don't Send: the users' list is locked", nullptr },
        { "'a'\r\n'b' and 'c'", "'...'\r\n'...' and '...'", nullptr },
        { "It's 'x''s' turn", "It's '...' turn", "x''s" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        exec("DELETE FROM ERRORLOG");
        QString shown;
        // The handler is registered before ShowError because the dialog is modal, and ShowError
        // does not return until OK is clicked.
        onModalOfType<TfrmError>([&](TfrmError* d) {
            shown = d->mErrorText->toPlainText();
            d->btnOK->click();
        });
        try {
            throw std::runtime_error(c.message);
        } catch (...) {
            ShowError(Data, QStringLiteral("OPENING"));
        }
        // The expected text has each CRLF turned into LF, matching what the dialog's plain text
        // holds.
        EXPECT_EQ(shown, QString::fromUtf8(c.message).replace("\r\n", "\n"))
            << "the user sees the whole message";
        QString version;
        My->GetFileVersion(version);
        // The expected report is the version line, the masked message, a blank line, and then the
        // place "TData.OPENING", which ends with the tag passed to ShowError.
        const QString expected = "AppVer=" + version + "\r\n" + c.reported + "\r\n\r\nTData.OPENING";
        const QString stored = text("SELECT REPORT FROM ERRORLOG");
        ASSERT_FALSE(server.requests().isEmpty());
        const QString sent = test::requestFields(server.requests().last()).value("Report");
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(sent, expected);
        if (c.typed) {
            EXPECT_FALSE(stored.contains(c.typed));
            // The raw request body is searched as well, so the typed value cannot reach the server
            // through any other field.
            EXPECT_FALSE(QString::fromUtf8(server.requests().last().body).contains(c.typed));
        }
    }
}
