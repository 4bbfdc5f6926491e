/*
 * Tests drive the user record dialog and the user list through their modal loops. Each test first
 * queues a step with onNext or onNextModal that types into or clicks the dialog about to open. It
 * then calls what shows that dialog (AddRecord, EditRecord, ExecuteWindow, SelectUserForm,
 * AddUserForm) and afterwards checks the database, the data source's Tag and the boxes the
 * fixture's answerer collected. The step must be queued before that call, because the call returns
 * only once the dialog closes. UserDialog hands AddRecord a data source over a list of user ids;
 * UserList adds three users and registers the record forms so registry lookups find the picker and
 * the dialog.
 */
#include "tests/records/RecordsFixture.h"

#include "core/forms/UserForms.h"
#include "platform/ui/DBGrid.h"
#include "records/RecordForms.h"
#include "records/uBrwsUser.h"
#include "records/uEdtUser.h"
#include "records/uEdtUserAddress.h"
#include "records/uEdtUserEmployer.h"
#include "ui_EdtUser.h"
#include "ui_EdtUserAddress.h"
#include "ui_EdtUserEmployer.h"

#include <QAction>
#include <QTest>

using namespace tsln;

namespace
{

// Holds a query of user ids and a data source over it, so AddRecord has a source whose Tag the
// tests read back after the dialog closes.
class UserDialog : public test::RecordsFixture
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        // The tests never read the query's rows; it only gives the data source something to stand
        // on.
        users.SetConnection(&Data->DatabaseConnection());
        users.SetSQL({ "SELECT USERID FROM [USER]" });
        source.SetDataSet(&users);
    }

    // The required fields of a user, typed into the dialog's editors.
    static void typeUser(TfrmEdtuser* d, const QString& first, const QString& last)
    {
        // Typed as keystrokes so the editors' masks apply: "04021980" becomes the date 1980-04-02,
        // and "123456789" is shown as 123-45-6789.
        QTest::keyClicks(d->ui->dbeFirstname, first);
        QTest::keyClicks(d->ui->dbeLastname, last);
        QTest::keyClicks(d->ui->dbeBDate, "04021980");
        QTest::keyClicks(d->ui->dbeSSN, "123456789");
    }

    // Reads one column through the grid's model, row by row; answers an empty list when the grid
    // has no rows.
    QStringList gridColumn(const tsln::ui::DBGrid* grid, int column)
    {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts << grid->model()->index(row, column).data().toString();
        return texts;
    }

    // Built with no connection; SetUp gives it the fixture's database connection.
    db::Query users { nullptr };
    db::DataSource source;
};

// AddRecord answers true once OK saves. The nine typed SSN digits are stored with the mask's
// dashes, and the date typed month, day, year is stored year first, as its first ten characters
// show.
TEST_F(UserDialog, SsnAndBirthdateAreStoredInTheirFixedForms)
{
    onNext<TfrmEdtuser>([](TfrmEdtuser* d) {
        EXPECT_EQ(d->Caption(), "Add User Profile");
        EXPECT_EQ(d->ui->PageControl1->currentWidget(), d->ui->tsDetails);
        typeUser(d, "Ann", "Lee");
        EXPECT_EQ(d->ui->dbeSSN->displayText(), "123-45-6789");
        d->btnOK->click();
    });
    ASSERT_TRUE(AddRecord(&source, FormClass<TfrmEdtuser>()));
    EXPECT_EQ(text("SELECT SSN FROM [USER]"), "123-45-6789");
    EXPECT_EQ(text("SELECT substr(BDATE, 1, 10) FROM [USER]"), "1980-04-02");
    // AddRecord leaves the new row's key in the data source's Tag.
    EXPECT_EQ(source.Tag(), scalar("SELECT USERID FROM [USER]"));
    EXPECT_EQ(CurrentUserId, 0) << "adding a user changes no current user here";
}

TEST_F(UserDialog, MissingSsnKeepsTheDialogOpen)
{
    onNext<TfrmEdtuser>([](TfrmEdtuser* d) {
        typeUser(d, "Ann", "Lee");
        // With the SSN cleared, OK leaves the dialog visible; only Cancel ends its modal loop, so
        // AddRecord answers false and no row is written.
        d->ui->dbeSSN->clear();
        d->btnOK->click();
        EXPECT_TRUE(d->isVisible());
        d->btnCancel->click();
    });
    EXPECT_FALSE(AddRecord(&source, FormClass<TfrmEdtuser>()));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM [USER]"), 0);
}

// Adding an address saves the new user first; the user then exists, so Cancel still reports the
// dialog as confirmed and leaves the key for the caller to select.
TEST_F(UserDialog, AddressOfANewUserSavesTheUserFirst)
{
    // Stays -1 if the address dialog never opens, so the comparison with the saved key fails then.
    qint64 addressUser = -1;
    QStringList statuses;
    onNext<TfrmEdtuser>([&](TfrmEdtuser* d) {
        typeUser(d, "Ann", "Lee");
        // Queued inside the user step because the address dialog opens modally from btnAddAdress
        // while the user dialog is still open, and the step must be in place before that click.
        onNext<TfrmEdtUserAddress>([&](TfrmEdtUserAddress* a) {
            addressUser = a->Query->FieldByName("UserId")->AsInteger();
            a->Query->FieldByName("Address")->SetAsString("12 Elm St");
            a->Query->FieldByName("City")->SetAsString("Dover");
            a->Query->FieldByName("StateId")->SetAsInteger(stateId("DE"));
            a->Query->FieldByName("Zip")->SetAsString("19901");
            a->ui->DBCheckBox1->click();
            a->btnOK->click();
        });
        d->ui->btnAddAdress->click();
        // Read before Cancel, while the grid still shows the address just saved.
        statuses = gridColumn(d->ui->AddressGrid, 0);
        d->btnCancel->click();
    });
    EXPECT_TRUE(AddRecord(&source, FormClass<TfrmEdtuser>()));

    const qint64 userId = scalar("SELECT USERID FROM [USER]");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM [USER]"), 1);
    EXPECT_EQ(addressUser, userId);
    EXPECT_EQ(scalar("SELECT USERID FROM USERADDRESS"), userId);
    EXPECT_EQ(source.Tag(), userId);
    EXPECT_EQ(statuses, QStringList({ "Current" }));
    // Saving the user before the address shows no box at all.
    EXPECT_TRUE(messages.empty());
}

TEST_F(UserDialog, AddEmployerRefusedWhileTheUserLacksRequiredFields)
{
    onNext<TfrmEdtuser>([&](TfrmEdtuser* d) {
        QTest::keyClicks(d->ui->dbeFirstname, "Ann");
        // With only a first name the user cannot be saved, so the click shows the required-fields
        // box instead of opening the employer dialog.
        d->ui->btnAddEmp->click(); // no employer dialog may open
        // The failed save leaves the row being inserted, not posted or cancelled.
        EXPECT_EQ(d->Query->State(), db::DataSetState::Insert);
        d->btnCancel->click();
    });
    EXPECT_FALSE(AddRecord(&source, FormClass<TfrmEdtuser>()));
    // The fixture answers this box with its default Yes, since no answer is set for its text.
    EXPECT_EQ(shownTexts(),
        QStringList({ "Unable to save, there is required information missing.\r\n"
                      "Required fields are noted with * and labeled in red." }));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM [USER]"), 0);
    // Tag stays 0 when nothing was added.
    EXPECT_EQ(source.Tag(), 0);
}

TEST_F(UserDialog, AddressGridListsCurrentThenLastThenOld)
{
    const int ann = addUser("Ann", "Lee");
    // Inserted out of order: the grid must put the ISCURRENT row first and the ISPREVIOUS row
    // second, and show both rows with neither flag as Old.
    exec(QString("INSERT INTO USERADDRESS (USERID, ISCURRENT, ISPREVIOUS, ADDRESS) VALUES "
                 "(%1, 0, 0, 'old one'), (%1, 0, 1, 'last'), (%1, 1, 0, 'current'), (%1, 0, 0, 'old two')")
             .arg(ann));
    QStringList statuses, addresses;
    onNext<TfrmEdtuser>([&](TfrmEdtuser* d) {
        statuses = gridColumn(d->ui->AddressGrid, 0);
        addresses = gridColumn(d->ui->AddressGrid, 1);
        d->btnCancel->click();
    });
    // Cancel makes EditRecord answer false; no data source is passed, and ann is the key of the
    // row to edit.
    EXPECT_FALSE(EditRecord(nullptr, FormClass<TfrmEdtuser>(), ann));
    EXPECT_EQ(statuses, QStringList({ "Current", "Last", "Old", "Old" }));
    EXPECT_EQ(addresses, QStringList({ "current", "last", "old one", "old two" }));
}

TEST_F(UserDialog, DetailButtonsEditAndDeleteTheSelectedRow)
{
    const int ann = addUser("Ann", "Lee");
    exec(
        QString("INSERT INTO USEREMPLOYER (USERID, NAME, ADDRESS, CITY, STATEID, ZIP) VALUES "
                "(%1, 'Acme', '1 Main St', 'Dover', (SELECT STATEID FROM STATE WHERE ABRV = 'DE'), '19901'), "
                "(%1, 'Bolt', '2 Main St', 'Dover', (SELECT STATEID FROM STATE WHERE ABRV = 'DE'), '19901')")
            .arg(ann));
    // Yes would also be the default answer; the entry names the question this test expects.
    answers["Are you sure you want to Delete this Employer?"] = ui::Answer::Yes;
    QStringList names;
    onNext<TfrmEdtuser>([&](TfrmEdtuser* d) {
        // Moves the employer cursor to Bolt, so the edit button opens that row.
        d->Employer->Locate("NAME", "Bolt");
        onNext<TfrmEdtUserEmployer>([](TfrmEdtUserEmployer* e) {
            EXPECT_EQ(e->Caption(), "Edit Employer");
            e->EnsureEditMode();
            e->Query->FieldByName("Name")->SetAsString("Bolt Works");
            e->btnOK->click();
            // If OK left the dialog open, Cancel closes it so the modal loop ends and the checks
            // after it still run.
            if (e->isVisible())
                e->btnCancel->click();
        });
        d->ui->btnEditEmp->click();
        // After the edit dialog closes, the employer cursor is still on the edited row, which now
        // reads Bolt Works.
        EXPECT_EQ(d->Employer->FieldByName("NAME")->AsString(), "Bolt Works") << "the grid stays on the row";
        d->Employer->Locate("NAME", "Acme");
        // Deletes Acme after the queued question is answered Yes, leaving only Bolt Works.
        d->ui->btnDeleteEmp->click();
        names = gridColumn(d->ui->EmployerGrid, 0);
        d->btnCancel->click();
    });
    EditRecord(nullptr, FormClass<TfrmEdtuser>(), ann);
    EXPECT_EQ(names, QStringList({ "Bolt Works" }));
    ASSERT_FALSE(messages.empty());
    // The delete question is the last box shown, and it is a warning.
    EXPECT_EQ(messages.back().kind, ui::MessageKind::Warning);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USEREMPLOYER"), 1);
}

TEST_F(UserDialog, DeleteOnAnEmptyGridAsksNothing)
{
    // Ann has no address or employer rows, so neither delete button may show a box.
    const int ann = addUser("Ann", "Lee");
    onNext<TfrmEdtuser>([&](TfrmEdtuser* d) {
        d->ui->btnDeleteAddress->click();
        d->ui->btnDeleteEmp->click();
        d->btnCancel->click();
    });
    EditRecord(nullptr, FormClass<TfrmEdtuser>(), ann);
    EXPECT_TRUE(messages.empty());
}

// Adds three users whose insert order (Zed, Able, Mid) differs from their last-name order, then
// refills the registry with the record forms only.
class UserList : public test::RecordsFixture
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        zed = addUser("Zoe", "Zed");
        able = addUser("Al", "Able");
        mid = addUser("Mo", "Mid");
        ClearFormRegistry();
        RegisterRecordForms();
    }

    // Keys answered by addUser; 0 until SetUp runs.
    int zed = 0, able = 0, mid = 0;
};

TEST_F(UserList, OpensOnTheCurrentUserAndReturnsThePickedId)
{
    // Runs with no current user and with Mid current. PrepareWindow puts the cursor on the current
    // user, or on Able, first by last name, when CurrentUserId is 0.
    for (int current : { 0, mid }) {
        SCOPED_TRACE(current);
        CurrentUserId = current;
        const TFormRegistration* registration = FindRegisteredForm("frmBrwsUser");
        ASSERT_NE(registration, nullptr);
        std::unique_ptr<TfrmBase> form(registration->FormClass.Create(nullptr));
        auto* picker = qobject_cast<TfrmBrwsUser*>(form.get());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->Caption(), "Users");
        ASSERT_TRUE(picker->PrepareWindow());
        EXPECT_EQ(picker->Query->FieldByName("UserId")->AsInteger(), current ? mid : able)
            << "with no current user the list stands on the first by last name";
        EXPECT_EQ(picker->btnOK->text(), "Set User");
        EXPECT_EQ(picker->btnCancel->text(), "Close");
        EXPECT_EQ(picker->width(), 280);
        // The step is queued with onNextModal directly, so a failed ASSERT in it only leaves the
        // lambda.
        test::onNextModal([](QWidget* modal) {
            auto* p = qobject_cast<TfrmBrwsUser*>(modal);
            ASSERT_NE(p, nullptr);
            p->Query->Locate("LASTNAME", "Zed");
            p->btnOK->click();
        });
        // OK makes ExecuteWindow answer true, and the picker's cursor stays on the row picked,
        // Zed.
        EXPECT_TRUE(picker->ExecuteWindow());
        EXPECT_EQ(picker->Query->FieldByName("UserId")->AsInteger(), zed);
    }
    // Registering the record forms also registers the user dialog under frmEdtuser.
    EXPECT_NE(FindRegisteredForm("frmEdtuser"), nullptr);
}

// The main window's user menu reaches the picker and the dialog through the registry.
TEST_F(UserList, UserMenuPicksAndAddsThroughTheRegisteredForms)
{
    // With Mid current, picking Able shows that the answer is the row picked, not the current
    // user.
    CurrentUserId = mid;
    onNext<TfrmBrwsUser>([](TfrmBrwsUser* p) {
        p->Query->Locate("LASTNAME", "Able");
        p->btnOK->click();
    });
    int picked = 0;
    EXPECT_TRUE(SelectUserForm(picked));
    EXPECT_EQ(picked, able);

    onNext<TfrmEdtuser>([](TfrmEdtuser* d) {
        QTest::keyClicks(d->ui->dbeFirstname, "Cy");
        QTest::keyClicks(d->ui->dbeLastname, "New");
        QTest::keyClicks(d->ui->dbeBDate, "01021990");
        QTest::keyClicks(d->ui->dbeSSN, "987654321");
        d->btnOK->click();
    });
    int added = 0;
    // AddUserForm answers true and fills added with the key of the row it saved, the one with last
    // name New.
    EXPECT_TRUE(AddUserForm(added));
    EXPECT_EQ(added, scalar("SELECT USERID FROM [USER] WHERE LASTNAME = 'New'"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(UserList, DoubleClickOpensTheUserInsteadOfPicking)
{
    std::unique_ptr<TfrmBrwsUser> picker(CreateForm<TfrmBrwsUser>());
    ASSERT_TRUE(picker->PrepareWindow());
    picker->Query->Locate("LASTNAME", "Mid");
    QString shown;
    onNext<TfrmEdtuser>([&](TfrmEdtuser* d) {
        shown = d->Query->FieldByName("LastName")->AsString();
        d->btnCancel->click();
    });
    // The grid's signal is emitted directly. The edit dialog opens on the row under the cursor,
    // and the picker, never shown here, stays hidden.
    emit picker->DBGrid->dblClick();
    EXPECT_EQ(shown, "Mid");
    EXPECT_FALSE(picker->isVisible());
}

// The current user's setting would otherwise point at a row that is gone.
TEST_F(UserList, CurrentUserIsNeverDeleted)
{
    // The picker opens on the current user, so the first delete targets Mid. One warning box is
    // shown and the row stays.
    CurrentUserId = mid;
    std::unique_ptr<TfrmBrwsUser> picker(CreateForm<TfrmBrwsUser>());
    ASSERT_TRUE(picker->PrepareWindow());
    picker->DataSetDelete->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(messages[0].text,
        "You cannot delete the current user.\r\nSelect another user first, then delete this one.");
    EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM [USER] WHERE USERID = %1").arg(mid)), 1);

    // With another row selected, delete asks its question; the default Yes removes Zed.
    picker->Query->Locate("LASTNAME", "Zed");
    picker->DataSetDelete->trigger();
    EXPECT_EQ(messages.back().text, "Are you sure you want to delete this record?");
    EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM [USER] WHERE USERID = %1").arg(zed)), 0);
}

TEST_F(UserList, DeleteOnAnEmptyListAsksNothing)
{
    // With no rows at all, delete must show no box.
    exec("DELETE FROM [USER]");
    CurrentUserId = 0;
    std::unique_ptr<TfrmBrwsUser> picker(CreateForm<TfrmBrwsUser>());
    ASSERT_TRUE(picker->PrepareWindow());
    picker->DataSetDelete->trigger();
    EXPECT_TRUE(messages.empty());
}

TEST_F(UserList, UserWithRecordsIsNotDeleted)
{
    // One bureau row is enough to block the delete: the only box is the explanation, and no
    // confirmation is asked.
    exec(QString("INSERT INTO USERBUREAU (USERID, DSPBUREAUNAME) VALUES (%1, 'Experian')").arg(zed));
    std::unique_ptr<TfrmBrwsUser> picker(CreateForm<TfrmBrwsUser>());
    ASSERT_TRUE(picker->PrepareWindow());
    picker->Query->Locate("LASTNAME", "Zed");
    picker->DataSetDelete->trigger();
    EXPECT_EQ(shownTexts(),
        QStringList({ "This user still has addresses, employers, bureaus, creditors, disputes or "
                      "letters.\nDelete them first, then delete the user." }));
    EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM [USER] WHERE USERID = %1").arg(zed)), 1);
}

// A user who once had a bureau keeps its "Bureau Added" history row, which nothing else removes:
// the history goes with the user, and a failure on the way leaves both as they were.
TEST_F(UserList, UserIsDeletedWithItsOwnHistoryAllOrNothing)
{
    // Row counts for one user's key, read again after each delete attempt.
    const auto history = [this](int user) {
        return scalar(QString("SELECT COUNT(*) FROM USERHISTORY WHERE USERID = %1").arg(user));
    };
    const auto users = [this](int user) {
        return scalar(QString("SELECT COUNT(*) FROM [USER] WHERE USERID = %1").arg(user));
    };
    // Zed and Able get one history row each, so the second block can show that only Zed's goes.
    for (int user : { zed, able })
        exec(QString("INSERT INTO USERHISTORY (USERID, ITEMID, TYPE, TITLE, ITEMDATE) "
                     "VALUES (%1, 7, 'BUREAU', 'Bureau Added', '2024-01-02 10:00:00')")
                 .arg(user));
    std::unique_ptr<TfrmBrwsUser> picker(CreateForm<TfrmBrwsUser>());
    ASSERT_TRUE(picker->PrepareWindow());

    {
        SCOPED_TRACE("the user row cannot go: the history stays too");
        // The trigger aborts every delete from [USER] with the text 'locked'. An Error box carries
        // that text, and Zed's history row surviving shows that the two deletes fail together.
        exec("CREATE TRIGGER KEEPUSER BEFORE DELETE ON [USER] BEGIN SELECT RAISE(ABORT, 'locked'); END");
        picker->Query->Locate("LASTNAME", "Zed");
        picker->DataSetDelete->trigger();
        EXPECT_EQ(users(zed), 1);
        EXPECT_EQ(history(zed), 1);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().kind, ui::MessageKind::Error);
        EXPECT_TRUE(messages.back().text.contains("locked")) << messages.back().text.toStdString();
        // Dropped so the second block's delete can go through.
        exec("DROP TRIGGER KEEPUSER");
    }
    {
        SCOPED_TRACE("the delete goes through: the user's history with it, no one else's");
        // Cleared so shownTexts holds only this attempt's boxes: exactly the confirmation.
        messages.clear();
        picker->Query->Locate("LASTNAME", "Zed");
        picker->DataSetDelete->trigger();
        EXPECT_EQ(shownTexts(), QStringList({ "Are you sure you want to delete this record?" }));
        EXPECT_EQ(users(zed), 0);
        EXPECT_EQ(history(zed), 0);
        EXPECT_EQ(history(able), 1);
        // Two rows are left, Able and Mid, so the list is reread after the delete.
        EXPECT_EQ(picker->Query->RecordCount(), 2);
    }
}

} // namespace
