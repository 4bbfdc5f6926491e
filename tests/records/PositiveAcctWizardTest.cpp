/*
 * Tests the positive-account wizard by clicking through its pages and checking what reaches the
 * database, the print history and a PDF file. SetUp makes a consumer with a current address and
 * three bureau copies that have only positive-information address data, plus one bureau for
 * another user. It then re-registers the record and letter forms, loads the navigator actions, and
 * sends all printing into a temporary PDF while counting printer prompts. Helpers type an account
 * across the two entry pages, list or check checklist items by their text, and take back a radio
 * choice. TearDown stops the PDF redirection before the base fixture tears down.
 */
#include "tests/platform/net/QStringPrinter.h"
#include "tests/records/LetterWizardFixture.h"

#include "core/forms/FormRegistry.h"
#include "core/data/uTSLNActionDoc.h"
#include "letters/LetterForms.h"
#include "letters/LetterPrinter.h"
#include "letters/uPrintQue.h"
#include "letters/uPrintQueItem.h"
#include "records/RecordForms.h"
#include "records/uEdtUserBureau.h"
#include "records/uSelBureau.h"
#include "records/uWizPositiveAcct.h"
#include "ui_EdtUserBureau.h"
#include "ui_WizardPositiveAcct.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

using namespace tsln;

namespace
{

// Fixture for the positive-account wizard. Tests create it with CreateForm or open it from its
// navigator action.
class PositiveAcctWizard : public test::RecordsFixture
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        // A consumer whose letters have everything they ask for.
        exec("INSERT INTO [USER] (FIRSTNAME, LASTNAME, SSN, BDATE) VALUES ('Ann', 'Lee', '123-45-6789', "
             "'1980-07-04 00:00:00')");
        // CurrentUserId becomes the new consumer, so addBureau and addAccount default to her and
        // the wizard works on her records.
        CurrentUserId = int(Data->DatabaseConnection().lastInsertRowId());
        exec(QString("INSERT INTO USERADDRESS (USERID, ADDRESS, CITY, STATEID, ZIP, ISCURRENT) VALUES (%1, "
                     "'12 Elm St', 'Dover', %2, '19901', 1)")
                 .arg(CurrentUserId)
                 .arg(stateId("DE")));
        // The list shows the positive-information names.
        bureaus["Gamma Positive"] = addBureau(CurrentUserId, "Gamma Positive", "A Reports");
        // The report names are ordered the other way from the positive names (Gamma goes with "A
        // Reports"). The sort check at the end therefore shows which name the list is sorted by.
        bureaus["Alpha Positive"] = addBureau(CurrentUserId, "Alpha Positive", "B Reports");
        bureaus["Beta Positive"] = addBureau(CurrentUserId, "Beta Positive", "C Reports");
        // The other user's id is kept so a test can give that user an account that must never be
        // offered.
        other = addUser("Bob", "Ray");
        addBureau(other, "Not Hers", "Z");
        // The form registry is cleared and refilled with the record and letter forms, then the
        // actions are loaded after that so FindActionByTitle can find the wizard's entry.
        ClearFormRegistry();
        RegisterRecordForms();
        RegisterLetterForms();
        Data->LoadActions();

        pdfPath = temp.file("letters.pdf");
        // From here on, printing goes to pdfPath, and each printer prompt increments printerAsked.
        test::printIntoPdf(pdfPath, &printerAsked);
    }

    void TearDown() override
    {
        // The PDF redirection is stopped before the base teardown runs.
        test::stopPrintingIntoPdf();
        RecordsFixture::TearDown();
    }

    // Inserts a bureau with the positive-information name and address block, a report name and a
    // dispute name of "Disputes". It returns the new row id.
    int addBureau(int user, const QString& pstName, const QString& rptName)
    {
        exec(QString(
            "INSERT INTO USERBUREAU (USERID, PSTBUREAUNAME, PSTADDRESS, PSTCITY, PSTSTATEID, PSTZIP, "
            "RPTBUREAUNAME, DSPBUREAUNAME) VALUES (%1, '%2', 'PO Box 1', 'Atlanta', %3, '30374', '%4', "
            "'Disputes')")
                 .arg(user)
                 .arg(pstName)
                 .arg(stateId("GA"))
                 .arg(rptName));
        return int(Data->DatabaseConnection().lastInsertRowId());
    }

    // Inserts an account for the given user, or for the current user when user is 0. The last test
    // shows that status 1 accounts are offered and that printing sets them to 2.
    qint64 addAccount(const QString& name, int status, int user = 0)
    {
        exec(QString(
            "INSERT INTO USERPOSITIVEACCT (USERID, NAME, ADDRESS, CITY, STATEID, ZIP, ACCTNO, ACCTTYPEID, "
            "STATUSID) VALUES (%1, '%2', '1 Way', 'Reno', %3, '89501', '99', 1, %4)")
                 .arg(user ? user : CurrentUserId)
                 .arg(name)
                 .arg(stateId("NV"))
                 .arg(status));
        return Data->DatabaseConnection().lastInsertRowId();
    }

    // Returns the shipped message body for the key, or an empty string when no such document
    // exists.
    QString shipped(const QString& key)
    {
        return text("SELECT BODY FROM DOCUMENT WHERE TYPE = 'frmWizardPositiveAcct' AND NAVTYPE = 'MSG' AND "
                    "TITLE = '"
            + key + "'");
    }

    // Returns item texts in list order, adding " [x]" to checked ones, for example "Card Co [x]".
    static QStringList listed(const QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? " [x]" : "");
        return texts;
    }

    static void check(QListWidget* list, const QStringList& texts)
    {
        for (int i = 0; i < list->count(); ++i) {
            if (texts.contains(list->item(i)->text()))
                list->item(i)->setCheckState(Qt::Checked);
        }
    }

    static int page(TfrmWizardPositiveAcct* w) { return w->Notebook->currentIndex(); }

    // Takes the choice back, which the page itself never does.
    static void clearChoice(QGroupBox* group)
    {
        for (QRadioButton* button : group->findChildren<QRadioButton*>()) {
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }

    // Types an account on the two entry pages and leaves page 4, which saves it.
    static void enterAccount(TfrmWizardPositiveAcct* w, const QString& name, const QString& number)
    {
        ASSERT_EQ(page(w), TfrmWizardPositiveAcct::pgAddAccount1);
        QTest::keyClicks(w->ui->dbeName, name);
        QTest::keyClicks(w->ui->dbeAddress, "5 Pine Rd");
        QTest::keyClicks(w->ui->dbeCity, "Reno");
        // findText returns -1 when "NV" is missing, which would leave no state chosen and make
        // page 4 refuse Next.
        const int nv = w->ui->dblcState->findText("NV");
        w->ui->dblcState->setCurrentIndex(nv);
        // In Qt, activated is emitted only on user interaction, so after setCurrentIndex it is
        // emitted here by hand as a user pick would.
        emit w->ui->dblcState->activated(nv);
        QTest::keyClicks(w->ui->dbeZip, "89501");
        w->btnNext->click();
        ASSERT_EQ(page(w), TfrmWizardPositiveAcct::pgAddAccount2);
        const int card = w->ui->dblcAcctType->findText("Credit Card");
        w->ui->dblcAcctType->setCurrentIndex(card);
        emit w->ui->dblcAcctType->activated(card);
        QTest::keyClicks(w->ui->dbeAcctNo, number);
        // On success this lands on pgWhatNext. When the save fails, the wizard stays on
        // pgAddAccount2.
        w->btnNext->click();
    }

    static TfrmPrintQue* queueOf(TfrmWizardPositiveAcct* w)
    {
        // Returns null until the print page has created its queue inside pnl1.
        return w->ui->pnl1->findChild<TfrmPrintQue*>();
    }

    // Maps each positive-information name to its USERBUREAU id.
    std::map<QString, int> bureaus;
    int other = 0;
    QString pdfPath;
    int printerAsked = 0;
};

// Next and Back follow the choices: existing accounts skip the entry pages, another account goes
// round again, and Back from the pages after the entry returns to the choice.
TEST_F(PositiveAcctWizard, PagesFollowTheChoicesForwardAndBack)
{
    // Gives the select-existing path an account to check, so Next from the accounts page is not
    // refused.
    addAccount("Old Card", 1);
    struct Step {
        // Each step clicks Back, enters an account, or clicks Next after optionally choosing the
        // named radio button, and then expects the page index. For example, in the first case
        // "rbSelectExisting" leads from page 2 to 6 and two Backs return to 1.
        const char* action; // "next", "back", or a radio button to choose first
        int page;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        { "existing accounts skip the entry",
            { { "next", 1 }, { "next", 2 }, { "rbSelectExisting", 6 }, { "back", 2 }, { "back", 1 } } },
        { "new account and print",
            { { "next", 1 }, { "next", 2 }, { "rbAddNew", 3 }, { "back", 2 }, { "rbAddNew", 3 },
                { "account", 5 }, { "back", 2 }, { "rbAddNew", 3 }, { "account", 5 }, { "rbPrintLetters", 6 },
                { "next", 7 }, { "back", 6 }, { "back", 2 } } },
        { "another account goes round again",
            { { "next", 1 }, { "next", 2 }, { "rbAddNew", 3 }, { "account", 5 }, { "rbAddAnother", 3 },
                { "back", 2 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh wizard for each case, so no choice carries over between cases.
        std::unique_ptr<TfrmWizardPositiveAcct> w(CreateForm<TfrmWizardPositiveAcct>());
        int accounts = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.action);
            const QString action = step.action;
            if (action == "back") {
                w->btnBack->click();
            } else if (action == "account") {
                enterAccount(w.get(), QString("Card %1").arg(++accounts), "1");
            } else {
                if (action != "next")
                    w->findChild<QRadioButton*>(action)->setChecked(true);
                // The bureau and accounts pages would refuse Next with nothing checked, so
                // something is checked before each Next on them.
                if (page(w.get()) == TfrmWizardPositiveAcct::pgBureau)
                    check(w->ui->BureauList, { "Alpha Positive" });
                if (page(w.get()) == TfrmWizardPositiveAcct::pgAccounts)
                    check(w->ui->AccountList, { "Old Card" });
                w->btnNext->click();
            }
            ASSERT_EQ(page(w.get()), step.page);
        }
        // Every path ran without any message being shown.
        EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('\n').toStdString();
        // 'Card %' matches only the accounts typed in this case and keeps "Old Card", so the next
        // case starts from the same data.
        exec("DELETE FROM USERPOSITIVEACCT WHERE NAME LIKE 'Card %'");
    }
}

// Each page refuses Next with its own message while its input is missing, and keeps the page.
TEST_F(PositiveAcctWizard, EachPageRefusesMissingInputWithItsMessage)
{
    std::unique_ptr<TfrmWizardPositiveAcct> w(CreateForm<TfrmWizardPositiveAcct>());
    // A refusal keeps the page, shows exactly one warning, and that warning's text is the shipped
    // body for the key. An ASSERT in here returns only from the lambda.
    const auto refused = [&](const QString& key) {
        messages.clear();
        const int before = page(w.get());
        w->btnNext->click();
        EXPECT_EQ(page(w.get()), before) << key.toStdString();
        ASSERT_FALSE(shipped(key).isEmpty()) << key.toStdString();
        EXPECT_EQ(shownTexts(), QStringList({ shipped(key) })) << key.toStdString();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, ui::MessageKind::Warning);
    };
    w->btnNext->click();
    refused("SELECTBUREAU");
    check(w->ui->BureauList, { "Beta Positive" });
    w->btnNext->click();
    // The page can arrive with a button already chosen (the focus test finds rbAddNew checked), so
    // the choice is taken back to make Next refuse.
    clearChoice(w->ui->rgpSelectAction);
    refused("SELECTNEWEXIST");
    w->ui->rbAddNew->setChecked(true);
    w->btnNext->click();
    // Blanks are no value; each required field is checked.
    QTest::keyClicks(w->ui->dbeName, "Card Co");
    QTest::keyClicks(w->ui->dbeAddress, "   ");
    QTest::keyClicks(w->ui->dbeCity, "Reno");
    // The address is only blanks and the state and zip are empty, so the entry is refused.
    refused("REQUIREDMISSING");
    // Setting values through PosAcct fields fills the record without typing into the widgets.
    w->PosAcct->FieldByName("Address")->SetAsString("1 Way");
    w->PosAcct->FieldByName("StateId")->SetAsInteger(stateId("NV"));
    refused("REQUIREDMISSING"); // the zip
    w->PosAcct->FieldByName("Zip")->SetAsString("89501");
    w->btnNext->click();
    ASSERT_EQ(page(w.get()), TfrmWizardPositiveAcct::pgAddAccount2);
    w->PosAcct->FieldByName("AcctTypeId")->SetAsInteger(2);
    refused("REQUIREDMISSING");
    // Nothing is stored until page 4 accepts Next.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERPOSITIVEACCT"), 0);
    w->PosAcct->FieldByName("AcctNo")->SetAsString("A-1");
    w->btnNext->click();
    ASSERT_EQ(page(w.get()), TfrmWizardPositiveAcct::pgWhatNext);
    clearChoice(w->ui->WhatNext);
    refused("SELECTWHATNEXT");
    w->ui->rbPrintLetters->setChecked(true);
    w->btnNext->click();
    ASSERT_EQ(page(w.get()), TfrmWizardPositiveAcct::pgAccounts);
    // New accounts arrive checked, as the last tests show. Unchecking the only one leaves nothing
    // chosen.
    w->ui->AccountList->item(0)->setCheckState(Qt::Unchecked);
    refused("SELECTACCOUNTS");
}

// A page of choices puts the focus on a chosen button (the first when none was chosen yet), so
// Return goes on; coming back, the focus is on the button chosen before.
TEST_F(PositiveAcctWizard, AChoicePageTakesTheFocusOnAChosenButtonAndReturnGoesOn)
{
    addAccount("Old Card", 1);
    std::unique_ptr<TfrmWizardPositiveAcct> w(CreateForm<TfrmWizardPositiveAcct>());
    // The window must be shown and active so that QApplication::focusWidget() is inside the
    // wizard.
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Return goes to whichever widget has the focus, so the test checks that the focus is on a
    // choice button first.
    const auto pressReturn = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
    const auto focusedChoice = [] { return qobject_cast<QRadioButton*>(QApplication::focusWidget()); };

    w->btnNext->click();
    check(w->ui->BureauList, { "Alpha Positive" });
    w->btnNext->click();
    ASSERT_EQ(page(w.get()), TfrmWizardPositiveAcct::pgAddOrSelect);
    ASSERT_EQ(focusedChoice(), w->ui->rbAddNew);
    EXPECT_TRUE(w->ui->rbAddNew->isChecked());
    pressReturn();
    EXPECT_EQ(page(w.get()), TfrmWizardPositiveAcct::pgAddAccount1);
    enterAccount(w.get(), "New Card", "7");
    ASSERT_EQ(page(w.get()), TfrmWizardPositiveAcct::pgWhatNext);
    // The what-next page comes with rbAddAnother chosen and focused.
    ASSERT_EQ(focusedChoice(), w->ui->rbAddAnother);
    EXPECT_TRUE(w->ui->rbAddAnother->isChecked());
    w->ui->rbPrintLetters->setChecked(true);
    pressReturn();
    EXPECT_EQ(page(w.get()), TfrmWizardPositiveAcct::pgAccounts);

    w->btnBack->click();
    ASSERT_EQ(page(w.get()), TfrmWizardPositiveAcct::pgAddOrSelect);
    w->ui->rbSelectExisting->setChecked(true);
    // Next then Back returns to the choice page, where the focus must be on the button chosen
    // before, not on the first one.
    w->btnNext->click();
    w->btnBack->click();
    ASSERT_EQ(page(w.get()), TfrmWizardPositiveAcct::pgAddOrSelect);
    EXPECT_EQ(focusedChoice(), w->ui->rbSelectExisting);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('\n').toStdString();
}

// Back from the second entry page keeps the account being entered, and a later Next from the first
// does not start another: one pass stores one account with its history line.
TEST_F(PositiveAcctWizard, AnAccountBeingEnteredSurvivesBackAndNext)
{
    std::unique_ptr<TfrmWizardPositiveAcct> w(CreateForm<TfrmWizardPositiveAcct>());
    w->btnNext->click();
    check(w->ui->BureauList, { "Beta Positive" });
    w->btnNext->click();
    w->ui->rbAddNew->setChecked(true);
    w->btnNext->click();
    QTest::keyClicks(w->ui->dbeName, "Card Co");
    QTest::keyClicks(w->ui->dbeAddress, "1 Way");
    QTest::keyClicks(w->ui->dbeCity, "Reno");
    w->PosAcct->FieldByName("StateId")->SetAsInteger(stateId("NV"));
    QTest::keyClicks(w->ui->dbeZip, "89501");
    w->btnNext->click();
    QTest::keyClicks(w->ui->dbeAcctNo, "A-1");
    // Back from the second entry page after typing the account number.
    w->btnBack->click();
    ASSERT_EQ(page(w.get()), TfrmWizardPositiveAcct::pgAddAccount1);
    EXPECT_EQ(w->ui->dbeName->text(), "Card Co");
    w->btnNext->click();
    EXPECT_EQ(w->ui->dbeAcctNo->text(), "A-1");
    // The account type is set through the field, since page 4 requires it.
    w->PosAcct->FieldByName("AcctTypeId")->SetAsInteger(3);
    w->btnNext->click();
    ASSERT_EQ(page(w.get()), TfrmWizardPositiveAcct::pgWhatNext);
    // A single row shows that the Next from the first page did not start a second account.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERPOSITIVEACCT"), 1);
    EXPECT_EQ(
        text("SELECT NAME || '|' || ADDRESS || '|' || ZIP || '|' || ACCTNO || '|' || ACCTTYPEID || '|' || "
             "STATUSID || '|' || USERID FROM USERPOSITIVEACCT"),
        QString("Card Co|1 Way|89501|A-1|3|1|%1").arg(CurrentUserId));
    // The history line points at the stored account through ITEMID.
    EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM USERHISTORY WHERE TYPE = 'POSACCT' AND TITLE = 'Positive "
                             "Account Added' AND ITEMID = (SELECT USERPACCOUNTID FROM USERPOSITIVEACCT)")),
        1);
    EXPECT_TRUE(messages.empty()) << shownTexts().join('\n').toStdString();
}

// An account and its history line are saved together: when the line cannot be written, neither
// is, the page stays with what was typed, and the next try saves the account once.
TEST_F(PositiveAcctWizard, AnAccountWhoseHistoryCannotBeWrittenIsNotSaved)
{
    std::unique_ptr<TfrmWizardPositiveAcct> w(CreateForm<TfrmWizardPositiveAcct>());
    w->btnNext->click();
    check(w->ui->BureauList, { "Beta Positive" });
    w->btnNext->click();
    w->ui->rbAddNew->setChecked(true);
    w->btnNext->click();
    // The trigger makes every insert into USERHISTORY fail with "disk is full", so the history
    // line for the account cannot be written.
    exec("CREATE TRIGGER NOHISTORY BEFORE INSERT ON USERHISTORY BEGIN SELECT RAISE(ABORT, 'disk is full'); "
         "END");
    enterAccount(w.get(), "Card Co", "A-1");
    // The failed save keeps the second entry page, shows the database error as a single Error
    // message, and stores no account.
    EXPECT_EQ(page(w.get()), TfrmWizardPositiveAcct::pgAddAccount2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, ui::MessageKind::Error);
    EXPECT_TRUE(messages[0].text.contains("disk is full")) << messages[0].text.toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERPOSITIVEACCT"), 0);
    EXPECT_EQ(w->ui->dbeAcctNo->text(), "A-1");
    // The account that was not saved is not added to the accounts list.
    EXPECT_EQ(w->ui->AccountList->count(), 0);

    exec("DROP TRIGGER NOHISTORY");
    // With the trigger gone, Next on the same page saves the account and its history line once.
    w->btnNext->click();
    ASSERT_EQ(page(w.get()), TfrmWizardPositiveAcct::pgWhatNext);
    EXPECT_EQ(text("SELECT NAME || '|' || ACCTNO || '|' || STATUSID FROM USERPOSITIVEACCT"), "Card Co|A-1|1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERPOSITIVEACCT"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERHISTORY WHERE TYPE = 'POSACCT'"), 1);
    EXPECT_EQ(listed(w->ui->AccountList), QStringList({ "Card Co [x]" }));
}

// The whole run from the navigator: two bureaus, two new accounts and one chosen from before; one
// letter per bureau listing the three accounts, printed to a file; the accounts are then printed
// and no longer offered.
TEST_F(PositiveAcctWizard, RunFromTheNavigatorPrintsOneLetterPerBureauAndMarksTheAccounts)
{
    const qint64 before = addAccount("Mortgage Co", 1);
    // "Unchosen Co" stays offered. "Printed Co" already has status 2 and "Bobs Co" belongs to the
    // other user, so neither is listed.
    addAccount("Unchosen Co", 1);
    addAccount("Printed Co", 2);
    addAccount("Bobs Co", 1, other);
    TActionDoc* action = FindActionByTitle("Positive Account Wizard");
    ASSERT_NE(action, nullptr);
    QStringList bureauList, accountList, recipients;
    // The test owns the items returned by BuildLetterItems and deletes them when the vector goes
    // out of scope.
    std::vector<std::unique_ptr<TPrintQueItem>> letters;
    bool finished = false;
    onNext<TfrmWizardPositiveAcct>([&](TfrmWizardPositiveAcct* w) {
        EXPECT_EQ(w->Caption(), "Submit Positive Accounts Wizard");
        EXPECT_FALSE(w->ui->reIntro->toPlainText().isEmpty());
        w->btnNext->click();
        bureauList = listed(w->ui->BureauList);
        check(w->ui->BureauList, { "Alpha Positive", "Gamma Positive" });
        w->btnNext->click();
        w->ui->rbAddNew->setChecked(true);
        w->btnNext->click();
        enterAccount(w, "Zed Card", "Z-1");
        ASSERT_EQ(page(w), TfrmWizardPositiveAcct::pgWhatNext);
        w->ui->rbAddAnother->setChecked(true);
        w->btnNext->click();
        enterAccount(w, "Auto Loans", "L-2");
        w->ui->rbPrintLetters->setChecked(true);
        w->btnNext->click();
        ASSERT_EQ(page(w), TfrmWizardPositiveAcct::pgAccounts);
        check(w->ui->AccountList, { "Mortgage Co" });
        accountList = listed(w->ui->AccountList);
        // The letters are built here for inspection, separately from the queue the print page
        // builds on Next.
        for (TPrintQueItem* item : w->BuildLetterItems())
            letters.emplace_back(item);
        w->btnNext->click();
        ASSERT_EQ(page(w), TfrmWizardPositiveAcct::pgPrint);
        EXPECT_EQ(w->btnCancel->text(), "&Finish");
        TfrmPrintQue* queue = queueOf(w);
        ASSERT_NE(queue, nullptr);
        // Inside the wizard the queue's own Close button is hidden; the wizard's Finish closes
        // instead.
        EXPECT_FALSE(queue->btnClose->isVisible());
        for (int i = 0; i < queue->PrintQue->topLevelItemCount(); ++i)
            recipients << queue->PrintQue->topLevelItem(i)->text(0);
        queue->btnPrintAll->click();
        w->btnCancel->click();
        finished = true;
    });
    Data->actNodeActionExecute(action);
    ASSERT_TRUE(finished);

    // The list is sorted by its text.
    EXPECT_EQ(bureauList, QStringList({ "Alpha Positive", "Beta Positive", "Gamma Positive" }));
    // Both new accounts come checked and the list is sorted by name. Accounts with status 2 and
    // accounts of the other user are not listed.
    EXPECT_EQ(
        accountList, QStringList({ "Auto Loans [x]", "Mortgage Co [x]", "Unchosen Co", "Zed Card [x]" }));
    const qint64 zed = scalar("SELECT USERPACCOUNTID FROM USERPOSITIVEACCT WHERE NAME = 'Zed Card'");
    const qint64 autoLoans = scalar("SELECT USERPACCOUNTID FROM USERPOSITIVEACCT WHERE NAME = 'Auto Loans'");
    // The accounts in list order, the bureaus in list order.
    const QString ids = QString("%1,%2,%3").arg(autoLoans).arg(before).arg(zed);
    ASSERT_EQ(letters.size(), 2u);
    const int letterBureaus[] = { bureaus["Alpha Positive"], bureaus["Gamma Positive"] };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TPrintQueItem& letter = *letters[i];
        // Every queued letter uses letter 12 and is limited to the chosen accounts and one bureau.
        EXPECT_EQ(letter.LetterId, 12);
        EXPECT_EQ(letter.Where,
            QString("UserPAccountId in (%1) and UserBureauId=%2").arg(ids).arg(letterBureaus[i]));
        // Four owners: the bureau first, then the three accounts in list order.
        ASSERT_EQ(letter.OwnerCount(), 4);
        EXPECT_EQ(letter.GetOwners(0)->ItemId, letterBureaus[i]);
        EXPECT_EQ(letter.GetOwners(0)->ItemType, "BUREAU");
        EXPECT_EQ(letter.GetOwners(1)->ItemId, autoLoans);
        EXPECT_EQ(letter.GetOwners(3)->ItemId, zed);
        EXPECT_EQ(letter.GetOwners(3)->ItemType, "POSACCT");
    }
    EXPECT_EQ(recipients, QStringList({ "Alpha Positive", "Gamma Positive" }));

    // Printed: one letter per bureau with its owners, the printer asked for once.
    EXPECT_EQ(printerAsked, 1);
    EXPECT_GT(QFileInfo(pdfPath).size(), 0);
    // One history row per bureau, in the order they were printed.
    EXPECT_EQ(text("SELECT group_concat(RCPNAME, '|') FROM (SELECT RCPNAME FROM USERPRINTHIST ORDER BY "
                   "USERPRINTHISTID)"),
        "Alpha Positive|Gamma Positive");
    EXPECT_EQ(
        scalar("SELECT COUNT(*) FROM USERPRINTHIST WHERE ITEMTYPE = 'POSACCT' AND TITLE = 'Positive Account "
               "Letter'"),
        2);
    for (int i = 0; i < 2; ++i) {
        const QString hist = QString("(SELECT USERPRINTHISTID FROM USERPRINTHIST WHERE RCPNAME = '%1')")
                                 .arg(i == 0 ? "Alpha Positive" : "Gamma Positive");
        EXPECT_EQ(text("SELECT group_concat(ITEMTYPE || ':' || ITEMID, ',') FROM USERPRINTHISTITEM WHERE "
                       "USERPRINTHISTID = "
                      + hist),
            QString("BUREAU:%1,POSACCT:%2,POSACCT:%3,POSACCT:%4")
                .arg(letterBureaus[i])
                .arg(autoLoans)
                .arg(before)
                .arg(zed));
    }
    // The printed accounts now have status 2. "Unchosen Co" and the other user's account keep
    // status 1.
    EXPECT_EQ(text("SELECT group_concat(NAME || '=' || STATUSID, ',') FROM (SELECT NAME, STATUSID FROM "
                   "USERPOSITIVEACCT ORDER BY NAME)"),
        "Auto Loans=2,Bobs Co=1,Mortgage Co=2,Printed Co=2,Unchosen Co=1,Zed Card=2");
    // Only the two accounts typed in this run get an "added" history line.
    EXPECT_EQ(
        scalar(
            "SELECT COUNT(*) FROM USERHISTORY WHERE TYPE = 'POSACCT' AND TITLE = 'Positive Account Added'"),
        2);
    EXPECT_TRUE(messages.empty()) << shownTexts().join('\n').toStdString();

    // A second run offers only the account no letter was printed for.
    QStringList offered;
    // A second run through select-existing lists only what is still at status 1 for this user.
    onNext<TfrmWizardPositiveAcct>([&](TfrmWizardPositiveAcct* w) {
        w->btnNext->click();
        check(w->ui->BureauList, { "Beta Positive" });
        w->btnNext->click();
        w->ui->rbSelectExisting->setChecked(true);
        w->btnNext->click();
        offered = listed(w->ui->AccountList);
        w->btnCancel->click();
    });
    Data->actNodeActionExecute(action);
    EXPECT_EQ(offered, QStringList({ "Unchosen Co" }));
}

// A bureau added from the wizard is listed highlighted and unchecked. A copy of a system bureau
// keeps the system bureau's three addresses (disputes must reach its dispute address); a bureau
// typed in has only the positive-information address, which stands for all three.
TEST_F(PositiveAcctWizard, BureauAddedFromTheWizardKeepsItsAddresses)
{
    // Three different addresses, so a copy of one over another shows.
    exec("UPDATE BUREAU SET PSTADDRESS = 'P.O. Box 9999' WHERE NAME = 'Experian'");
    // The bureau page fills its list on Next from the welcome page.
    std::unique_ptr<TfrmWizardPositiveAcct> w(CreateForm<TfrmWizardPositiveAcct>());
    w->btnNext->click();
    onNext<TfrmSelBureau>([](TfrmSelBureau* picker) {
        EXPECT_TRUE(picker->Query->Locate("NAME", "Experian"));
        picker->btnOK->click();
    });
    w->ui->btnAdd->click();
    // The highest id is the row the wizard just added.
    const int system = int(scalar("SELECT MAX(USERBUREAUID) FROM USERBUREAU"));
    ASSERT_NE(w->ui->BureauList->currentItem(), nullptr);
    // CheckListId returns the USERBUREAU id the list item stands for.
    EXPECT_EQ(CheckListId(w->ui->BureauList->currentItem()), system);
    EXPECT_EQ(w->ui->BureauList->currentItem()->checkState(), Qt::Unchecked);
    // Each address block and field of the copy must equal the system bureau's value.
    for (const QString& prefix : BureauAddressPrefixes) {
        for (const QString& field : BureauAddressFields) {
            SCOPED_TRACE((prefix + field).toStdString());
            const QString column = prefix + field;
            EXPECT_EQ(
                text(QString("SELECT %1 FROM USERBUREAU WHERE USERBUREAUID = %2").arg(column).arg(system)),
                text(QString("SELECT %1 FROM BUREAU WHERE NAME = 'Experian'").arg(column)));
        }
    }
    EXPECT_EQ(
        text(QString("SELECT DSPADDRESS || '|' || RPTADDRESS || '|' || PSTADDRESS FROM USERBUREAU WHERE "
                     "USERBUREAUID = %1")
                 .arg(system)),
        "P.O. Box 4500|P.O. Box 2002|P.O. Box 9999");

    // New in the picker opens the bureau editor modally, which onNextModal handles.
    onNext<TfrmSelBureau>([](TfrmSelBureau* picker) { picker->btnNew->click(); });
    test::onNextModal([](QWidget*) {
        // QTRY_VERIFY waits until the active modal widget is the editor before it is used.
        QTRY_VERIFY(qobject_cast<TFrmEdtUserBureau*>(QApplication::activeModalWidget()));
        auto* d = qobject_cast<TFrmEdtUserBureau*>(QApplication::activeModalWidget());
        // The editor opens on the positive-information page because the wizard is about positive
        // information.
        EXPECT_EQ(d->ui->AddressPages->currentWidget(), d->ui->shPositive);
        d->Query->FieldByName("PSTBUREAUNAME")->SetAsString("Local Bureau");
        d->Query->FieldByName("PSTADDRESS")->SetAsString("9 Side St");
        d->btnOK->click();
    });
    w->ui->btnAdd->click();
    const int typed = int(scalar("SELECT MAX(USERBUREAUID) FROM USERBUREAU"));
    // A typed-in bureau copies its positive-information name and address into the dispute and
    // report blocks.
    EXPECT_EQ(
        text(QString("SELECT DSPBUREAUNAME || '|' || RPTBUREAUNAME || '|' || DSPADDRESS || '|' || RPTADDRESS "
                     "FROM USERBUREAU WHERE USERBUREAUID = %1")
                 .arg(typed)),
        "Local Bureau|Local Bureau|9 Side St|9 Side St");
    EXPECT_EQ(CheckListId(w->ui->BureauList->currentItem()), typed);
    // Each of the two added bureaus wrote one history line.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERHISTORY WHERE TYPE = 'BUREAU' AND TITLE = 'Bureau Added'"), 2);
}

} // namespace
