/*
 * Drives the creditor and positive account edit dialogs and their browse lists as a user would,
 * against the fixture's database, and checks what is stored, which history lines are written and
 * which messages are shown. Each test hands onNext a handler for the dialog the next action opens,
 * then triggers a list action or AddRecord, so the handler must be set before the trigger. SetUp
 * makes a current user, whose id the inserted rows and the list filters rely on, and registers the
 * record forms that openList looks up by name. The typing helpers fill every required field, so a
 * test can empty exactly one.
 */
#include "tests/records/RecordsFixture.h"

#include "core/forms/FormRegistry.h"
#include "platform/ui/DBGrid.h"
#include "records/RecordForms.h"
#include "records/uBrwsUserCreditor.h"
#include "records/uBrwsUserHistory.h"
#include "records/uBrwsUserPositiveAcct.h"
#include "records/uEdtUserCreditor.h"
#include "records/uEdtUserPositiveAcct.h"
#include "ui_EdtUserCreditor.h"
#include "ui_EdtUserPositiveAcct.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace tsln;

namespace
{

// Must equal the shown text exactly, including the CR LF between its two sentences.
const char* const kRequiredMissing = "Unable to save, there is required information missing.\r\n"
                                     "Required fields are noted with * and labeled in red.";

// Picks the item shown as text, as a user does.
void pickText(QComboBox* combo, const QString& text)
{
    // An absent text fails the test here; ASSERT in a void helper returns only from the helper, so
    // the caller goes on with the old selection.
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice;
    // emitting it runs the handlers a real pick would run.
    emit combo->activated(index);
}

class CreditorsAndPositiveAccounts : public test::RecordsFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, since addUser needs the fixture's database.
        RecordsFixture::SetUp();
        // Set before any form opens, because the dialogs store it as USERID and the lists show
        // only its rows.
        CurrentUserId = addUser("Ann", "Lee");
        // Cleared first, so each test starts from the record forms alone, however earlier tests
        // left the registry.
        ClearFormRegistry();
        RegisterRecordForms();
    }

    // Fills the six fields the creditor's required check covers, plus contact and phone; the phone
    // is typed as bare digits and stored as 775-555-0100.
    static void typeCreditor(TFrmEdtUserCreditor* d)
    {
        QTest::keyClicks(d->ui->dbeName, "First Bank");
        QTest::keyClicks(d->ui->dbeAddress, "1 Main St");
        QTest::keyClicks(d->ui->dbeCity, "Reno");
        pickText(d->ui->dblcState, "NV");
        QTest::keyClicks(d->ui->dbeZip, "89501");
        QTest::keyClicks(d->ui->dbeAccNoDescr, "4000-1234");
        QTest::keyClicks(d->ui->dbeContactName, "Pat Doe");
        QTest::keyClicks(d->ui->dbePhone, "7755550100");
    }

    // Fills all seven fields the positive account's required check covers; "Credit Card" is stored
    // as ACCTTYPEID 1.
    static void typePositiveAcct(TfrmEdtUserPositiveAcct* d)
    {
        QTest::keyClicks(d->ui->dbeName, "Card Co");
        QTest::keyClicks(d->ui->dbeAddress, "2 Oak Ave");
        QTest::keyClicks(d->ui->dbeCity, "Dover");
        pickText(d->ui->dblcState, "DE");
        QTest::keyClicks(d->ui->dbeZip, "19901");
        pickText(d->ui->dblcAcctType, "Credit Card");
        QTest::keyClicks(d->ui->dbeAcctNo, "5500-9");
    }

    // The registered list of that name, prepared as the navigator prepares it.
    template <typename List> std::unique_ptr<TfrmBase> openList(const QString& name)
    {
        // The lookup is by the registered name; an unknown name is reported and gives nullptr,
        // which callers stop on with ASSERT_NE.
        const TFormRegistration* registration = FindRegisteredForm(name);
        if (!registration) {
            ADD_FAILURE() << "not registered: " << name.toStdString();
            return nullptr;
        }
        // Created without a parent, so the unique_ptr is its only owner and deletes it at the end
        // of the test.
        std::unique_ptr<TfrmBase> form(registration->FormClass.Create(nullptr));
        // EXPECT rather than ASSERT: a form of the wrong class is reported but still returned, and
        // the callers' qobject_cast then stops them.
        EXPECT_NE(qobject_cast<List*>(form.get()), nullptr);
        // Prepared before the tests read its grid or trigger its actions.
        form->PrepareWindow();
        return form;
    }

    static QStringList column(const tsln::ui::DBGrid* grid, int column)
    {
        // Reads the grid's model row by row, so the list comes in the model's order and holds its
        // display text, such as the status title instead of STATUSID.
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts << grid->model()->index(row, column).data().toString();
        return texts;
    }

    qint64 addPositiveAcct(const QString& name, int statusId, int userId = 0)
    {
        // Inserted directly, so unlike the dialog it writes no history line. A userId of 0 selects
        // the current user, and the account number and type are fixed at '77' and 1.
        exec(QString("INSERT INTO USERPOSITIVEACCT (USERID, NAME, ACCTNO, ACCTTYPEID, STATUSID) "
                     "VALUES (%1, '%2', '77', 1, %3)")
                 .arg(userId ? userId : CurrentUserId)
                 .arg(name)
                 .arg(statusId));
        // The row id of this insert, which tests use to locate or count the row.
        return Data->DatabaseConnection().lastInsertRowId();
    }

    // The titles the History page of a dialog lists, and whether the page's hint moved to its grid.
    static QStringList historyShown(TFrmBrwsUserHistory* history, QWidget* page)
    {
        // Without the history list, the failure is reported and no titles come back, so the
        // caller's comparison fails as well.
        if (!history) {
            ADD_FAILURE() << "no history list";
            return {};
        }
        // The list must sit on the dialog's History page, with the page's tooltip handed on to the
        // list's grid.
        EXPECT_EQ(history->parentWidget(), page);
        EXPECT_TRUE(page->toolTip().isEmpty());
        EXPECT_FALSE(history->DBGrid->toolTip().isEmpty());
        QStringList shown;
        // Titles are read from the list's query rather than its grid.
        for (int row = 0; row < history->Query->RecordCount(); ++row)
            shown << history->Query->FieldByName("TITLE")->TextAt(row);
        return shown;
    }

    qint64 historyLines(const QString& type, qint64 itemId, const QString& title)
    {
        // Counts only lines of the current user with no description, null or empty alike through
        // COALESCE. Type and title are spliced into the SQL as text, so they must hold no single
        // quote.
        return scalar(
            QString("SELECT COUNT(*) FROM USERHISTORY WHERE TYPE = '%1' AND ITEMID = %2 AND TITLE = "
                    "'%3' AND USERID = %4 AND COALESCE(DESCR, '') = ''")
                .arg(type)
                .arg(itemId)
                .arg(title)
                .arg(CurrentUserId));
    }
};

// A creditor typed in is stored for the current user with one "Creditor Added" line; editing it
// afterwards changes the row and writes no further line.
TEST_F(CreditorsAndPositiveAccounts, CreditorIsStoredWithOneHistoryLineAndEditsAddNone)
{
    // The handler runs inside the dialog opened by the Add action below; an add opens on the
    // Details page.
    onNext<TFrmEdtUserCreditor>([](TFrmEdtUserCreditor* d) {
        EXPECT_EQ(d->Caption(), "Add User Creditor");
        EXPECT_EQ(d->ui->PageControl1->currentWidget(), d->ui->tsDetails);
        typeCreditor(d);
        d->btnOK->click();
    });
    auto list = openList<TFrmBrwsUserCreditor>("FrmBrwsUserCreditor");
    auto* creditors = qobject_cast<TFrmBrwsUserCreditor*>(list.get());
    ASSERT_NE(creditors, nullptr);
    // Returns after the handler's OK has saved the row, so the checks below see it.
    creditors->DataSetAdd->trigger();

    // The only row, so scalar picks its key.
    const qint64 key = scalar("SELECT USERCREDITORID FROM USERCREDITOR");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERCREDITOR"), 1);
    // The phone comes back hyphenated, although only digits were typed.
    EXPECT_EQ(
        text("SELECT NAME || '|' || ADDRESS || '|' || CITY || '|' || ZIP || '|' || ACCNODESCR || '|' || "
             "CONTACTNAME || '|' || PHONE FROM USERCREDITOR"),
        "First Bank|1 Main St|Reno|89501|4000-1234|Pat Doe|775-555-0100");
    EXPECT_EQ(scalar("SELECT STATEID FROM USERCREDITOR"), stateId("NV"));
    EXPECT_EQ(scalar("SELECT USERID FROM USERCREDITOR"), CurrentUserId);
    EXPECT_EQ(historyLines("CREDITOR", key, "Creditor Added"), 1);
    // The list shows the new row without being reopened.
    EXPECT_EQ(column(creditors->DBGrid, 0), QStringList({ "First Bank" }));

    QStringList shownHistory;
    // Captures by reference, so the titles read inside the dialog reach the test after it closes.
    onNext<TFrmEdtUserCreditor>([&](TFrmEdtUserCreditor* d) {
        EXPECT_EQ(d->Caption(), "Edit User Creditor");
        shownHistory = historyShown(d->HistoryForm, d->ui->shHistory);
        d->ui->dbeName->clear();
        QTest::keyClicks(d->ui->dbeName, "Second Bank");
        d->btnOK->click();
    });
    creditors->DataSetEdit->trigger();
    // The edit dialog shows the one line the add wrote.
    EXPECT_EQ(shownHistory, QStringList({ "Creditor Added" }));
    EXPECT_EQ(text("SELECT NAME FROM USERCREDITOR"), "Second Bank");
    // Still one line in the whole table: the rename wrote none.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERHISTORY"), 1);
    // No message of any kind appeared during add or edit; on failure, the texts shown are printed.
    EXPECT_TRUE(messages.empty()) << shownTexts().join('\n').toStdString();
}

// The creditor's details as the user fills them in: the fields typed in whole are at least as
// wide as the longest label, and the others show all they hold.
TEST_F(CreditorsAndPositiveAccounts, TheCreditorsFieldsAreAsWideAsWhatTheyHold)
{
    onNext<TFrmEdtUserCreditor>([](TFrmEdtUserCreditor* d) {
        typeCreditor(d);
        // Lets pending layout and resize events run, so the widths read below are the laid-out
        // ones.
        QCoreApplication::processEvents();
        int widestLabel = 0;
        // Labels of the Details page only; the widest hint is the bound for the long free-text
        // fields.
        for (const QLabel* label : d->ui->tsDetails->findChildren<QLabel*>())
            widestLabel = std::max(widestLabel, label->sizeHint().width());
        for (const QLineEdit* field : { d->ui->dbeName, d->ui->dbeAddress, d->ui->dbeCity,
                 d->ui->dbeAccNoDescr, d->ui->dbeContactName })
            EXPECT_GE(field->width(), widestLabel) << field->objectName().toStdString();
        // Zip and phone need only fit what they display, with 8 pixels to spare.
        for (const QLineEdit* field : { d->ui->dbeZip, d->ui->dbePhone })
            EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance(field->displayText()) + 8)
                << field->objectName().toStdString();
        EXPECT_GE(d->ui->dblcState->width(), d->ui->dblcState->minimumSizeHint().width());
        // Saves a picture of the dialog only when TSLN_SHOTS names a folder.
        if (qEnvironmentVariableIsSet("TSLN_SHOTS"))
            d->grab().save(qEnvironmentVariable("TSLN_SHOTS") + "/creditor-dialog.png");
        // Cancelled, so this test stores nothing.
        d->btnCancel->click();
    });
    auto list = openList<TFrmBrwsUserCreditor>("FrmBrwsUserCreditor");
    auto* creditors = qobject_cast<TFrmBrwsUserCreditor*>(list.get());
    ASSERT_NE(creditors, nullptr);
    creditors->DataSetAdd->trigger();
}

// A new positive account starts as "no letter printed", shown in the status box the user cannot
// change, and is stored so with its "Positive Account Added" line.
TEST_F(CreditorsAndPositiveAccounts, PositiveAccountStartsUnprintedAndIsStoredWithItsHistoryLine)
{
    onNext<TfrmEdtUserPositiveAcct>([](TfrmEdtUserPositiveAcct* d) {
        EXPECT_EQ(d->Caption(), "Add Positive Account");
        EXPECT_EQ(d->ui->PageControl1->currentWidget(), d->ui->shDetails);
        // A new account shows status 1 as its title before anything is typed.
        EXPECT_EQ(d->ui->dblcStatus->currentText(), "Letter Not Printed");
        // Disabled and unfocusable, so neither mouse nor Tab reaches the status.
        EXPECT_FALSE(d->ui->dblcStatus->isEnabled());
        EXPECT_EQ(d->ui->dblcStatus->focusPolicy(), Qt::NoFocus);
        // The account types come in the order of their titles.
        EXPECT_EQ(d->ui->dblcAcctType->itemText(0), "Auto Loan");
        typePositiveAcct(d);
        d->btnOK->click();
    });
    auto list = openList<TFrmBrwsUserPositiveAcct>("FrmBrwsUserPositiveAcct");
    auto* accounts = qobject_cast<TFrmBrwsUserPositiveAcct*>(list.get());
    ASSERT_NE(accounts, nullptr);
    accounts->DataSetAdd->trigger();

    const qint64 key = scalar("SELECT USERPACCOUNTID FROM USERPOSITIVEACCT");
    EXPECT_EQ(text("SELECT NAME || '|' || ADDRESS || '|' || CITY || '|' || ZIP || '|' || ACCTNO FROM "
                   "USERPOSITIVEACCT"),
        "Card Co|2 Oak Ave|Dover|19901|5500-9");
    EXPECT_EQ(scalar("SELECT STATEID FROM USERPOSITIVEACCT"), stateId("DE"));
    // Credit Card was picked, so its id is 1, although Auto Loan is listed first.
    EXPECT_EQ(scalar("SELECT ACCTTYPEID FROM USERPOSITIVEACCT"), 1);
    // Status 1 is the "Letter Not Printed" title the grid shows in column 3.
    EXPECT_EQ(scalar("SELECT STATUSID FROM USERPOSITIVEACCT"), 1);
    EXPECT_EQ(scalar("SELECT USERID FROM USERPOSITIVEACCT"), CurrentUserId);
    EXPECT_EQ(historyLines("POSACCT", key, "Positive Account Added"), 1);
    EXPECT_EQ(column(accounts->DBGrid, 3), QStringList({ "Letter Not Printed" }));

    QStringList shownHistory;
    onNext<TfrmEdtUserPositiveAcct>([&](TfrmEdtUserPositiveAcct* d) {
        EXPECT_EQ(d->Caption(), "Edit Positive Account");
        shownHistory = historyShown(d->HistoryForm, d->ui->shHistory);
        // Cleared first, since keyClicks appends to the text already there.
        d->ui->dbeAcctNo->clear();
        QTest::keyClicks(d->ui->dbeAcctNo, "5500-10");
        d->btnOK->click();
    });
    accounts->DataSetEdit->trigger();
    EXPECT_EQ(shownHistory, QStringList({ "Positive Account Added" }));
    EXPECT_EQ(text("SELECT ACCTNO FROM USERPOSITIVEACCT"), "5500-10");
    // Saving an edit leaves the status as it was.
    EXPECT_EQ(scalar("SELECT STATUSID FROM USERPOSITIVEACCT"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERHISTORY"), 1);
    EXPECT_TRUE(messages.empty()) << shownTexts().join('\n').toStdString();
}

// Each required field left empty keeps the dialog open with the required-field warning, and
// nothing is stored.
TEST_F(CreditorsAndPositiveAccounts, EachRequiredFieldLeftEmptyStoresNothing)
{
    // The creditor's field names as the dataset knows them; each is nulled after typing, so
    // exactly one is empty.
    for (const char* field : { "Name", "Address", "City", "StateId", "Zip", "AccNoDescr" }) {
        SCOPED_TRACE(field);
        // Cleared per field, so each pass must show exactly one warning.
        messages.clear();
        onNext<TFrmEdtUserCreditor>([field](TFrmEdtUserCreditor* d) {
            typeCreditor(d);
            // Emptied through the dataset rather than the editor, after the typing helper filled
            // it.
            d->Query->FieldByName(field)->SetNull();
            d->btnOK->click();
            // Still visible after OK, so the failed check kept the dialog open; Cancel then closes
            // it.
            EXPECT_TRUE(d->isVisible());
            d->btnCancel->click();
        });
        // AddRecord opens the dialog itself, so the handler above runs inside this call, and false
        // means nothing was added.
        EXPECT_FALSE(AddRecord(nullptr, FormClass<TFrmEdtUserCreditor>()));
        EXPECT_EQ(shownTexts(), QStringList({ kRequiredMissing }));
    }
    for (const char* field : { "Name", "Address", "City", "StateId", "Zip", "AcctTypeId", "AcctNo" }) {
        SCOPED_TRACE(field);
        messages.clear();
        onNext<TfrmEdtUserPositiveAcct>([field](TfrmEdtUserPositiveAcct* d) {
            typePositiveAcct(d);
            d->Query->FieldByName(field)->SetNull();
            d->btnOK->click();
            EXPECT_TRUE(d->isVisible());
            d->btnCancel->click();
        });
        EXPECT_FALSE(AddRecord(nullptr, FormClass<TfrmEdtUserPositiveAcct>()));
        EXPECT_EQ(shownTexts(), QStringList({ kRequiredMissing }));
    }
    // Neither loop stored a row or a history line.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERCREDITOR"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERPOSITIVEACCT"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERHISTORY"), 0);
}

// An account whose letter was printed is refused with the warning alone, before any question; an
// unprinted one is deleted after the question.
TEST_F(CreditorsAndPositiveAccounts, OnlyAnAccountWithoutAPrintedLetterIsDeleted)
{
    // Status 2 is the printed one and status 1 the unprinted one.
    const qint64 printed = addPositiveAcct("Printed Co", 2);
    const qint64 fresh = addPositiveAcct("Fresh Co", 1);
    auto list = openList<TFrmBrwsUserPositiveAcct>("FrmBrwsUserPositiveAcct");
    auto* accounts = qobject_cast<TFrmBrwsUserPositiveAcct*>(list.get());
    ASSERT_NE(accounts, nullptr);

    // Delete acts on the current row, so the row is located first.
    ASSERT_TRUE(accounts->Query->Locate("USERPACCOUNTID", printed));
    accounts->DataSetDelete->trigger();
    // Exactly one message: the warning comes with no confirmation question.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "You may only delete an item that has not had a letter printed for it.");
    EXPECT_EQ(messages[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(
        scalar(QString("SELECT COUNT(*) FROM USERPOSITIVEACCT WHERE USERPACCOUNTID = %1").arg(printed)), 1);

    messages.clear();
    ASSERT_TRUE(accounts->Query->Locate("USERPACCOUNTID", fresh));
    accounts->DataSetDelete->trigger();
    // Here the question is the only text, and the row is gone afterwards.
    EXPECT_EQ(shownTexts(), QStringList({ "Are you sure you want to delete this record?" }));
    EXPECT_EQ(
        scalar(QString("SELECT COUNT(*) FROM USERPOSITIVEACCT WHERE USERPACCOUNTID = %1").arg(fresh)), 0);
    // The list dropped the deleted row.
    EXPECT_EQ(column(accounts->DBGrid, 0), QStringList({ "Printed Co" }));
}

// Both lists show the current user's rows by name.
TEST_F(CreditorsAndPositiveAccounts, ListsShowTheCurrentUsersRowsByName)
{
    // A second user, whose rows must be left out of both lists.
    const int other = addUser("Bob", "Ray");
    exec(QString(
        "INSERT INTO USERCREDITOR (USERID, NAME, ACCNODESCR) VALUES (%1, 'Zeta', 'z1'), (%1, 'alpha', "
        "'a1'), (%2, 'Other', 'o1')")
             .arg(CurrentUserId)
             .arg(other));
    addPositiveAcct("Zulu Card", 1);
    addPositiveAcct("Other Card", 1, other);
    addPositiveAcct("Beta Loan", 2);
    addPositiveAcct("alpha Rent", 1);

    auto creditors = openList<TFrmBrwsUserCreditor>("FrmBrwsUserCreditor");
    ASSERT_NE(creditors, nullptr);
    const auto* creditorGrid = qobject_cast<TFrmBrwsUserCreditor*>(creditors.get())->DBGrid;
    // alpha comes before Zeta, so names are ordered without regard to case; in plain byte order, Z
    // would come first.
    EXPECT_EQ(column(creditorGrid, 0), QStringList({ "alpha", "Zeta" }));
    EXPECT_EQ(column(creditorGrid, 1), QStringList({ "a1", "z1" }));

    auto accounts = openList<TFrmBrwsUserPositiveAcct>("FrmBrwsUserPositiveAcct");
    ASSERT_NE(accounts, nullptr);
    const auto* accountGrid = qobject_cast<TFrmBrwsUserPositiveAcct*>(accounts.get())->DBGrid;
    // The printed status of Beta Loan does not change the order.
    EXPECT_EQ(column(accountGrid, 0), QStringList({ "alpha Rent", "Beta Loan", "Zulu Card" }));
    EXPECT_EQ(column(accountGrid, 3),
        QStringList({ "Letter Not Printed", "Letter Printed", "Letter Not Printed" }));
}

} // namespace
