/*
 * Tests the support-question dialog TfrmSubmitSupportMsg that ShowSupportQuestion opens, using the
 * fixture's SOAP test server and its recorded messages. The dialog is modal, so each test
 * registers a handler with onModalOfType before calling ShowSupportQuestion. The handler runs
 * while the dialog is shown: it fills the fields, clicks OK or Cancel and records what it sees,
 * and the test checks those records once the call has returned. SetUp stores a contact name and
 * e-mail, and storedContact reads them back from the database to tell whether a submit wrote them.
 * answerWith sets the service's reply, and failWith with test::ServiceFailures sets its failures.
 */
#include "tests/core/SupportDialogs.h"

#include "core/service/Webservices.h"
#include "core/service/uSubmitSupportMsg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace tsln;
using tsln::test::onModalOfType;
using tsln::test::SoapTestServer;

namespace
{
// The three texts a test enters, in the dialog's field order: name, e-mail, question.
struct Entry {
    QString name;
    QString email;
    QString question;
};

// Sets the fields directly, without keystrokes, so focus does not move; the question goes in as
// plain text, so its newlines arrive exactly as written.
void fill(TfrmSubmitSupportMsg* d, const Entry& entry)
{
    d->edtName->setText(entry.name);
    d->edtEMail->setText(entry.email);
    d->edtComments->setPlainText(entry.question);
}
} // namespace

class SupportQuestion : public test::SupportFixture
{
protected:
    // Known contact values are stored here so each test can tell whether a submit overwrote them;
    // they equal `untouched`.
    void SetUp() override
    {
        SupportFixture::SetUp();
        Data->SetSetting("Support.Name", "Stored Name");
        Data->SetSetting("Support.EMail", "stored@example.org");
    }

    // The settings as the database holds them.
    QStringList storedContact()
    {
        // Reads the rows straight from the SYSINFO table, where the keys appear in upper case, so
        // the check sees what was written to the database; the order matches `untouched`.
        return { text("SELECT INFOVALUE FROM SYSINFO WHERE APPID = 1 AND INFOKEY = 'SUPPORT.NAME'"),
            text("SELECT INFOVALUE FROM SYSINFO WHERE APPID = 1 AND INFOKEY = 'SUPPORT.EMAIL'") };
    }

    // The server answers the EMailSupport call in the default namespace with resultXml as its
    // result; an empty array means the reply carries no text.
    void answerWith(const QByteArray& resultXml)
    {
        server.setResult("EMailSupport", DefaultServiceNamespace(), resultXml);
    }

    // The values SetUp stores, in the order storedContact returns them.
    const QStringList untouched = { "Stored Name", "stored@example.org" };
};

TEST_F(SupportQuestion, OpensWithStoredNameAndEMailAndFocusOnTheName)
{
    QStringList shown;
    QString focused;
    onModalOfType<TfrmSubmitSupportMsg>([&](TfrmSubmitSupportMsg* d) {
        shown = { d->Caption(), d->edtName->text(), d->edtEMail->text(), d->edtComments->toPlainText() };
        // focusWidget can be null when nothing in the dialog has focus; the empty name then fails
        // the focus check.
        focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        d->btnCancel->click();
    });
    ShowSupportQuestion();
    EXPECT_EQ(shown, QStringList({ "Submit Support Question", "Stored Name", "stored@example.org", "" }));
    EXPECT_EQ(focused, "edtName");
    EXPECT_TRUE(server.requests().isEmpty());
}

// Tab in the multi-line question moves on, as in every other input; it types no tab.
TEST_F(SupportQuestion, TabLeavesTheQuestionInsteadOfTypingATab)
{
    QString question;
    QWidget* afterQuestion = nullptr;
    onModalOfType<TfrmSubmitSupportMsg>([&](TfrmSubmitSupportMsg* d) {
        // Waiting until the dialog is the active window makes sure the key clicks and the Tab
        // focus move reach it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        d->edtComments->setFocus();
        QTest::keyClicks(d->edtComments, "Why?");
        QTest::keyClick(d->edtComments, Qt::Key_Tab);
        question = d->edtComments->toPlainText();
        // The application's focus widget after Tab must be another widget: not the question, and
        // not null, which is checked once the dialog has closed.
        afterQuestion = QApplication::focusWidget();
        EXPECT_NE(afterQuestion, d->edtComments);
        d->btnCancel->click();
    });
    ShowSupportQuestion();
    EXPECT_EQ(question, "Why?");
    EXPECT_NE(afterQuestion, nullptr);
}

// Whitespace-only input, including tabs and newlines, counts as blank. The fields are checked in
// the order name, e-mail, question, so "all empty" reports only the name. Each refusal shows
// exactly one warning, moves focus to the first bad field and keeps the dialog open.
TEST_F(SupportQuestion, BlankInputIsRefusedWithItsMessageAndFocus)
{
    const struct {
        const char* name;
        Entry entry;
        const char* message;
        const char* focus;
    } cases[] = {
        { "all empty", { "", "", "" }, "Please enter your full name.", "edtName" },
        { "name of blanks", { "   ", "ann@example.org", "Why?" }, "Please enter your full name.", "edtName" },
        { "e-mail empty", { "Ann Lee", "", "Why?" },
            "Please enter a valid email address. All support is done via email.", "edtEMail" },
        { "e-mail of blanks", { "Ann Lee", " \t ", "" },
            "Please enter a valid email address. All support is done via email.", "edtEMail" },
        { "question empty", { "Ann Lee", "ann@example.org", "" }, "Please enter a question.", "edtComments" },
        { "question of blank lines", { "Ann Lee", "ann@example.org", "  \n\t\n" }, "Please enter a question.",
            "edtComments" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // messages keeps entries across iterations, so it is cleared here so that the size check
        // counts this case only.
        messages.clear();
        QString focused;
        bool open = false;
        onModalOfType<TfrmSubmitSupportMsg>([&](TfrmSubmitSupportMsg* d) {
            fill(d, c.entry);
            d->btnCancel->setFocus(); // the check must move the focus itself
            d->btnOK->click();
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            open = d->isVisible();
            // Cancel after the refused OK closes the dialog so that ShowSupportQuestion returns.
            d->btnCancel->click();
        });
        ShowSupportQuestion();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, ui::MessageKind::Warning);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(focused, c.focus);
        EXPECT_TRUE(open);
    }
    // Across all cases, refused input neither sent a request nor saved the contact.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(storedContact(), untouched);
}

// Each failure kind in test::ServiceFailures must leave the dialog open with the entered texts and
// show one error with SubmitFailedText, and Cancel afterwards stores nothing.
TEST_F(SupportQuestion, FailedCallKeepsTheDialogOpenAndTheSettings)
{
    for (const auto& failure : test::ServiceFailures) {
        SCOPED_TRACE(failure.name);
        messages.clear();
        // The server is set to fail in this way before the dialog opens.
        failWith(failure);
        QStringList kept;
        bool open = false;
        onModalOfType<TfrmSubmitSupportMsg>([&](TfrmSubmitSupportMsg* d) {
            fill(d, { "Ann Lee", "ann@example.org", "Why?" });
            d->btnOK->click();
            open = d->isVisible();
            kept = { d->edtName->text(), d->edtEMail->text(), d->edtComments->toPlainText() };
            d->btnCancel->click();
        });
        ShowSupportQuestion();
        EXPECT_TRUE(open);
        EXPECT_EQ(kept, QStringList({ "Ann Lee", "ann@example.org", "Why?" }));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, ui::MessageKind::Error);
        EXPECT_EQ(messages[0].text, test::SubmitFailedText);
        EXPECT_EQ(storedContact(), untouched) << "Cancel after a failure stores nothing";
    }
}

// An empty result shows no message, a text result shows one information message, and escaped
// markup in the XML arrives unescaped, so "&lt;b&gt;" becomes "<b>".
TEST_F(SupportQuestion, SendsTheTextsAsEnteredAndStoresThemAfterTheReply)
{
    const struct {
        const char* name;
        QByteArray resultXml; // empty: the service answers with no text
        std::vector<QString> shown;
    } cases[] = {
        { "no reply", {}, {} },
        { "a reply", "We will write back within a day.", { "We will write back within a day." } },
        { "a reply that looks like markup", "&lt;b&gt;Thanks&lt;/b&gt; &amp; see you",
            { "<b>Thanks</b> & see you" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // The contact is reset on each iteration because the previous case stored " Ann Lee ".
        Data->SetSetting("Support.Name", "Stored Name");
        Data->SetSetting("Support.EMail", "stored@example.org");
        answerWith(c.resultXml);
        bool closed = false;
        onModalOfType<TfrmSubmitSupportMsg>([&](TfrmSubmitSupportMsg* d) {
            // The blanks around the name and e-mail check that they are sent untrimmed. The
            // newline checks line-end conversion: "Why?\nHow?" is sent as "Why?\r\nHow?\r\n", with
            // every line ending in CRLF, the last one included.
            fill(d, { " Ann Lee ", " ann@example.org", "Why?\nHow?" });
            d->btnOK->click();
            // There is no Cancel here: a successful OK is expected to close the dialog by itself.
            closed = !d->isVisible();
        });
        ShowSupportQuestion();
        EXPECT_TRUE(closed);

        std::vector<QString> shown;
        for (const auto& m : messages) {
            EXPECT_EQ(m.kind, ui::MessageKind::Information);
            shown.push_back(m.text);
        }
        EXPECT_EQ(shown, c.shown);

        // The server keeps the requests of earlier iterations, so the last one belongs to this
        // case.
        const auto requests = server.requests();
        ASSERT_FALSE(requests.isEmpty());
        const QMap<QString, QString> sent = test::requestFields(requests.last());
        EXPECT_EQ(sent.value("Params"), My->ClientParams());
        EXPECT_EQ(sent.value("UserName"), " Ann Lee ");
        EXPECT_EQ(sent.value("UserEmail"), " ann@example.org");
        EXPECT_EQ(sent.value("UserMsg"), "Why?\r\nHow?\r\n");
        // After the reply, the contact is stored with the same untrimmed texts that were sent.
        EXPECT_EQ(storedContact(), QStringList({ " Ann Lee ", " ann@example.org" }));
    }
}

// With the message answerer removed, a real QMessageBox shows the reply. Its text format must be
// plain text, so that unescaped markup such as a link is shown literally rather than rendered. The
// dialog must still be visible while the box is up.
TEST_F(SupportQuestion, ReplyIsShownAsPlainTextBeforeTheDialogCloses)
{
    ui::setMessageAnswerer(nullptr); // the real message box this time
    answerWith("&lt;a href=\"http://x.invalid\"&gt;click&lt;/a&gt;");
    QString boxText;
    Qt::TextFormat format = Qt::AutoText;
    bool dialogOpenDuringReply = false;
    onModalOfType<TfrmSubmitSupportMsg>([&](TfrmSubmitSupportMsg* d) {
        fill(d, { "Ann Lee", "ann@example.org", "Why?" });
        // The nested handler is registered before OK so that it catches the box opened by OK's
        // reply.
        onModalOfType<QMessageBox>([&](QMessageBox* box) {
            boxText = box->text();
            format = box->textFormat();
            dialogOpenDuringReply = d->isVisible();
            // Accepting the box lets the submit finish, which closes the dialog and ends the outer
            // handler.
            box->accept();
        });
        d->btnOK->click();
    });
    ShowSupportQuestion();
    EXPECT_EQ(boxText, "<a href=\"http://x.invalid\">click</a>");
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_TRUE(dialogOpenDuringReply);
}
