// The disputed items: the dialog's new row and history lines, its required fields, its pickers,
// and the list's delete rule by queue.
#include "tests/records/RecordsFixture.h"

#include "core/data/Clock.h"
#include "core/forms/FormRegistry.h"
#include "core/forms/GridList.h"
#include "core/data/uTSLNActionDoc.h"
#include "platform/db/Field.h"
#include "platform/ui/DBGrid.h"
#include "records/RecordForms.h"
#include "records/uBrwsUserDisputeItem.h"
#include "records/uBrwsUserHistory.h"
#include "records/uEdtUserDisputeItem.h"
#include "records/uSelConsumerStatement.h"
#include "records/uSelDisputeReasonLong.h"
#include "ui_EdtUserDisputeItem.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

using namespace tsln;

namespace
{

// Tests the disputed-item dialog, its history page and pickers, and the list form's delete rule,
// all against the fixture's test database. SetUp pins the clock to Now and creates a user with one
// bureau. It also replaces the reason library with two rows and wires a query and data source that
// AddRecord can report into. Each test queues a handler with onNext, which drives the next form of
// that type while AddRecord, EditRecord or an action is running. Once that call returns, the test
// checks USERDISPUTEITEM, USERHISTORY and the captured messages. Now is the fixed instant the
// clock returns, so DATEENTERED can be compared as exact text.
const QDateTime Now(QDate(2026, 5, 4), QTime(10, 30));

// Fixture shared by every test below; the bureau id and the list query and source are set up again
// for each test.
class DisputeItem : public test::RecordsFixture
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        // TearDown clears this hook again, so later tests get the real clock back.
        Clock::set([] { return Now; });
        CurrentUserId = addUser("Ann", "Lee");
        exec(QString("INSERT INTO USERBUREAU (USERID, DSPBUREAUNAME, RPTBUREAUNAME) VALUES (%1, 'Equifax', "
                     "'Equifax')")
                 .arg(CurrentUserId));
        // The bureau was just inserted, so the largest id is its id.
        bureau = int(scalar("SELECT MAX(USERBUREAUID) FROM USERBUREAU"));
        // The library is replaced with one reason in section 2 and one in section 3, so a
        // section-3 picker lists exactly "Paid".
        exec("DELETE FROM DISPUTEREASONLONG");
        exec("INSERT INTO DISPUTEREASONLONG (REPORTSECTIONID, TITLE, DESCR) VALUES "
             "(2, 'Not mine', 'This account is not mine.'), (3, 'Paid', 'This collection was paid.')");
        list.SetConnection(&Data->DatabaseConnection());
        list.SetSQL({ "SELECT USERDISPUTEITEMID FROM USERDISPUTEITEM" });
        source.SetDataSet(&list);
    }

    void TearDown() override
    {
        Clock::set(nullptr);
        RecordsFixture::TearDown();
    }

    // Fills every field the dialog requires, with section 3, so a single OK click saves; tests
    // override one field afterwards to make a case.
    static void fill(TFrmEdtUserDisputeItem* d, int bureau)
    {
        d->Query->FieldByName("UserBureauId")->SetAsInteger(bureau);
        d->Query->FieldByName("ReportSectionId")->SetAsInteger(3);
        d->Query->FieldByName("AcctName")->SetAsString("Acme Collections");
        d->Query->FieldByName("Acctno")->SetAsString("AC-1001");
        d->Query->FieldByName("ReasonLong")->SetAsString("I never owed this.");
    }

    // Counts the DISPUTE history lines with the given title across all items.
    qint64 history(const QString& title)
    {
        return scalar(
            QString("SELECT COUNT(*) FROM USERHISTORY WHERE TYPE = 'DISPUTE' AND TITLE = '%1'").arg(title));
    }

    int bureau = 0;
    db::Query list { nullptr };
    db::DataSource source;
};

} // namespace

TEST_F(DisputeItem, ANewDisputeStartsInTheFirstQueueAndEachSaveWritesItsHistoryLine)
{
    QStringList titles;
    bool historyEmpty = false;
    onNext<TFrmEdtUserDisputeItem>([&](TFrmEdtUserDisputeItem* d) {
        // Caption, page and status titles are captured before fill, so they show the blank new
        // record's defaults.
        EXPECT_EQ(d->Caption(), "Add Dispute Item");
        EXPECT_EQ(d->ui->PageControl->currentWidget(), d->ui->shDetails);
        titles
            = QStringList { d->ui->dbtStatus->text(), d->ui->dbtQueue->text(), d->ui->dbtResolved->text() };
        // True only when the History sub-form exists, is open and has no rows, as for a record not
        // yet saved.
        historyEmpty = d->History && d->History->Query->Active() && d->History->Query->IsEmpty();
        fill(d, bureau);
        d->btnOK->click();
    });
    ASSERT_TRUE(AddRecord(&source, FormClass<TFrmEdtUserDisputeItem>()));
    EXPECT_EQ(titles, QStringList({ "On Track", "First Letter", "Not Resolved" }));
    EXPECT_TRUE(historyEmpty);

    const qint64 key = scalar("SELECT USERDISPUTEITEMID FROM USERDISPUTEITEM");
    EXPECT_EQ(source.Tag(), key);
    // The three ids are concatenated, so "111" means each of them is 1.
    EXPECT_EQ(text("SELECT STATUSID || QUEUEID || RESOLVEDID FROM USERDISPUTEITEM"), "111");
    EXPECT_EQ(
        text("SELECT CAST(DATEENTERED AS TEXT) AS ENTERED FROM USERDISPUTEITEM"), "2026-05-04 10:30:00");
    EXPECT_TRUE(text("SELECT DATEDUE FROM USERDISPUTEITEM").isEmpty());
    // The new dispute belongs to the current user, and so does its "Dispute Added" line checked
    // next.
    EXPECT_EQ(scalar("SELECT USERID FROM USERDISPUTEITEM"), CurrentUserId);
    EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM USERHISTORY WHERE TYPE = 'DISPUTE' AND ITEMID = %1 AND "
                             "USERID = %2 AND TITLE = 'Dispute Added'")
                         .arg(key)
                         .arg(CurrentUserId)),
        1);

    // Editing it writes "Dispute Edited"; its History page lists the earlier line.
    QStringList shownHistory;
    // The second handler runs on the edit dialog: it reads the History rows before changing
    // anything, so it sees only the add line.
    onNext<TFrmEdtUserDisputeItem>([&](TFrmEdtUserDisputeItem* d) {
        for (int row = 0; row < d->History->Query->RecordCount(); ++row)
            shownHistory << d->History->Query->FieldByName("TITLE")->TextAt(row);
        // The dialog must be put in edit mode before a field can be changed.
        d->EnsureEditMode();
        d->Query->FieldByName("AcctName")->SetAsString("Acme Recovery");
        d->btnOK->click();
    });
    // Editing by key needs no data source, so nullptr is passed.
    ASSERT_TRUE(EditRecord(nullptr, FormClass<TFrmEdtUserDisputeItem>(), int(key)));
    EXPECT_EQ(shownHistory, QStringList({ "Dispute Added" }));
    EXPECT_EQ(text("SELECT ACCTNAME FROM USERDISPUTEITEM"), "Acme Recovery");
    EXPECT_EQ(history("Dispute Added"), 1);
    EXPECT_EQ(history("Dispute Edited"), 1);
}

// A required field left empty (blanks count as empty) keeps the dialog open and saves nothing.
TEST_F(DisputeItem, AMissingRequiredFieldIsRefusedAndNothingIsSaved)
{
    // A nullptr value means the field is set to NULL rather than to a string; the other cases are
    // blank or whitespace-only text.
    const std::pair<const char*, const char*> cases[] = {
        { "Acctno", "     " },
        { "AcctName", "" },
        { "ReasonLong", " \r\n " },
        { "UserBureauId", nullptr },
    };
    for (const auto& c : cases) {
        const char* field = c.first;
        const char* value = c.second;
        SCOPED_TRACE(field);
        // Cleared for each case, so the size check below counts only this case's messages.
        messages.clear();
        bool stayedOpen = false;
        onNext<TFrmEdtUserDisputeItem>([&](TFrmEdtUserDisputeItem* d) {
            fill(d, bureau);
            if (value)
                d->Query->FieldByName(field)->SetAsString(value);
            else
                d->Query->FieldByName(field)->SetNull();
            d->btnOK->click();
            // Read right after OK: a refused save leaves the dialog visible, and Cancel then
            // closes it, which makes AddRecord return false.
            stayedOpen = d->isVisible();
            d->btnCancel->click();
        });
        EXPECT_FALSE(AddRecord(&source, FormClass<TFrmEdtUserDisputeItem>()));
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.startsWith("Unable to save, there is required information missing."));
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERDISPUTEITEM"), 0);
        // No history line is written for a refused save either.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERHISTORY"), 0);
    }
}

TEST_F(DisputeItem, ADisputeWhoseHistoryCannotBeWrittenIsNotSaved)
{
    // The trigger aborts every USERHISTORY insert with that text, which lets the test check that
    // the dispute row is not kept without its history.
    exec("CREATE TRIGGER NOHISTORY BEFORE INSERT ON USERHISTORY BEGIN SELECT RAISE(ABORT, 'disk is full'); "
         "END");
    bool stayedOpen = false;
    onNext<TFrmEdtUserDisputeItem>([&](TFrmEdtUserDisputeItem* d) {
        fill(d, bureau);
        d->btnOK->click();
        stayedOpen = d->isVisible();
        d->btnCancel->click();
    });
    EXPECT_FALSE(AddRecord(&source, FormClass<TFrmEdtUserDisputeItem>()));
    // After the failed save the dialog stays open and shows the database error.
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERDISPUTEITEM"), 0);
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().text.contains("disk is full"));
}

// The reason picker starts at the dispute's section; a picked text replaces what was typed, and a
// cancelled or empty pick leaves it.
TEST_F(DisputeItem, PickingAReasonReplacesTheTypedTextAndCancelKeepsIt)
{
    QStringList pickerTitles;
    QString section;
    QStringList reasons;
    // One dialog runs two pickers in turn; a new onNext is queued before each click, because each
    // handler serves one picker.
    onNext<TFrmEdtUserDisputeItem>([&](TFrmEdtUserDisputeItem* d) {
        fill(d, bureau);
        d->Query->FieldByName("ReasonLong")->SetAsString("typed by hand");
        onNext<TFrmSelDisputeReasonLong>([&](TFrmSelDisputeReasonLong* p) {
            // The caption, including its leading space, is recorded before Cancel, so pickerTitles
            // holds the caption first and the listed titles after it.
            pickerTitles << p->Caption();
            p->btnCancel->click();
        });
        d->ui->btnSelReasonLong->click();
        reasons << d->Query->FieldByName("ReasonLong")->AsString();
        onNext<TFrmSelDisputeReasonLong>([&](TFrmSelDisputeReasonLong* p) {
            // The combo shows section 3 from fill as "Collection Accounts", and only that
            // section's one reason, "Paid", is listed.
            section = p->cmbxReportSection->currentText();
            for (int row = 0; row < p->Query->RecordCount(); ++row)
                pickerTitles << p->Query->FieldByName("TITLE")->TextAt(row);
            // OK takes the current row, the only one, and its DESCR replaces the typed reason.
            p->btnOK->click();
        });
        d->ui->btnSelReasonLong->click();
        reasons << d->Query->FieldByName("ReasonLong")->AsString();
        d->btnOK->click();
    });
    ASSERT_TRUE(AddRecord(&source, FormClass<TFrmEdtUserDisputeItem>()));
    EXPECT_EQ(pickerTitles, QStringList({ " Dispute Reason", "Paid" }));
    EXPECT_EQ(section, "Collection Accounts");
    EXPECT_EQ(reasons, QStringList({ "typed by hand", "This collection was paid." }));
    EXPECT_EQ(text("SELECT REASONLONG FROM USERDISPUTEITEM"), "This collection was paid.");
}

TEST_F(DisputeItem, TheStatementPickerFillsTheConsumerStatement)
{
    // The statement library is left with a single section-3 row, so OK picks it without choosing a
    // row.
    exec("DELETE FROM CONSUMERSTATEMENT");
    exec("INSERT INTO CONSUMERSTATEMENT (REPORTSECTIONID, TITLE, DESCR) VALUES (3, 'Settled', 'I settled "
         "it.')");
    onNext<TFrmEdtUserDisputeItem>([&](TFrmEdtUserDisputeItem* d) {
        fill(d, bureau);
        onNext<TfrmSelConsumerStatement>([](TfrmSelConsumerStatement* p) { p->btnOK->click(); });
        d->ui->btnSelConsumerStatement->click();
        d->btnOK->click();
    });
    ASSERT_TRUE(AddRecord(&source, FormClass<TFrmEdtUserDisputeItem>()));
    EXPECT_EQ(text("SELECT CONSUMERSTATEMENT FROM USERDISPUTEITEM"), "I settled it.");
}

// Only a dispute still in the first letter queue, or resolved, may be deleted.
TEST_F(DisputeItem, TheListDeletesOnlyInTheFirstQueueOrOnceResolved)
{
    const char* const refused = "You may only Delete a Dispute that has either been Resolved or is still in "
                                "the First Letter Queue.";
    // Each pair is a queue id and whether delete succeeds: only queues 1 and 6 allow it.
    const std::pair<int, bool> cases[]
        = { { 1, true }, { 2, false }, { 3, false }, { 4, false }, { 5, false }, { 6, true } };
    // One list form serves every case; each case re-seeds the table and refreshes the form.
    std::unique_ptr<TFrmBrwsUserDisputeItem> form(CreateForm<TFrmBrwsUserDisputeItem>());
    for (const auto& [queue, deleted] : cases) {
        SCOPED_TRACE(queue);
        exec("DELETE FROM USERDISPUTEITEM");
        exec(QString("INSERT INTO USERDISPUTEITEM (USERID, USERBUREAUID, ACCTNAME, QUEUEID) VALUES (%1, %2, "
                     "'Acme', %3)")
                 .arg(CurrentUserId)
                 .arg(bureau)
                 .arg(queue));
        messages.clear();
        form->PrepareWindow();
        // Refreshing after PrepareWindow makes the query see the row just inserted.
        form->DataSetRefresh1->trigger();
        ASSERT_FALSE(form->Query->IsEmpty());
        form->DataSetDelete->trigger();
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERDISPUTEITEM"), deleted ? 0 : 1);
        ASSERT_EQ(messages.size(), 1u);
        // An allowed delete still asks for confirmation, and the row count dropping to 0 shows
        // that the confirmation went through.
        if (deleted)
            EXPECT_EQ(messages[0].kind, ui::MessageKind::Confirmation);
        else
            EXPECT_EQ(messages[0].text, refused);
    }
}

TEST_F(DisputeItem, TheListShowsTheUsersDisputesAndTheFormsAreRegistered)
{
    // A second user's dispute must not appear in the current user's list.
    const int other = addUser("Bob", "Roe");
    exec(QString(
        "INSERT INTO USERDISPUTEITEM (USERID, USERBUREAUID, ACCTNAME, ACCTNO) VALUES (%1, %2, 'Acme', "
        "'A1'), (%3, %2, 'Other', 'O1')")
             .arg(CurrentUserId)
             .arg(bureau)
             .arg(other));
    std::unique_ptr<TFrmBrwsUserDisputeItem> form(CreateForm<TFrmBrwsUserDisputeItem>());
    form->PrepareWindow();
    EXPECT_EQ(form->Caption(), " Disputes");
    // Only the current user's row is listed, out of the two rows inserted.
    ASSERT_EQ(form->Query->RecordCount(), 1);
    QAbstractItemModel* model = form->DBGrid->model();
    QStringList headers;
    QStringList row;
    for (int column = 0; column < model->columnCount(); ++column) {
        headers << model->headerData(column, Qt::Horizontal).toString();
        row << model->index(0, column).data().toString();
    }
    // The headers are compared exactly as the grid shows them.
    EXPECT_EQ(headers, QStringList({ "Bureau Name", "Status", "Accoount Name", "Account Number", "Queue" }));
    // Bureau, status and queue are shown by name, joined from their ids; status and queue default
    // to id 1.
    EXPECT_EQ(row, QStringList({ "Equifax", "On Track", "Acme", "A1", "First Letter" }));

    // The registry is cleared before and after, so only RegisterRecordForms' entries are checked
    // and none leak into later tests.
    ClearFormRegistry();
    RegisterRecordForms();
    for (const char* name : { "FrmBrwsUserDisputeItem", "FrmEdtUserDisputeItem", "FrmSelDisputeReasonLong",
             "frmSelConsumerStatement" })
        EXPECT_NE(FindRegisteredForm(name), nullptr) << name;
    ClearFormRegistry();
}

// In the running program: the navigator's "Disputed Items" opens the list in the main panel, its
// Add files a dispute through the dialog, and "Dispute Reasons" opens the reasons picker.
TEST_F(DisputeItem, TheNavigatorOpensTheListAndItsAddFilesADispute)
{
    QWidget mainPanel;
    mainPanel.resize(700, 500);
    Data->MainPanel = &mainPanel;
    ClearFormRegistry();
    RegisterRecordForms();
    // The action list is emptied before loading, so each action is found only once.
    ActionDocList->Clear();
    Data->LoadActions();
    TActionDoc* disputes = FindActionByDocId(33);
    ASSERT_NE(disputes, nullptr);
    // Executing the action opens the list embedded in the main panel rather than as a window.
    Data->actNodeActionExecute(disputes);
    auto* list = qobject_cast<TFrmBrwsUserDisputeItem*>(FindOpenForm("TFrmBrwsUserDisputeItem"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), &mainPanel);
    EXPECT_TRUE(list->Query->IsEmpty());

    onNext<TFrmEdtUserDisputeItem>([this](TFrmEdtUserDisputeItem* d) {
        fill(d, bureau);
        d->btnOK->click();
    });
    // Add opens the edit dialog through the handler above; afterwards the list shows the new row
    // with its status title.
    list->DataSetAdd->trigger();
    ASSERT_EQ(list->Query->RecordCount(), 1);
    EXPECT_EQ(list->Query->FieldByName("STATUSTITLE")->AsString(), "On Track");
    EXPECT_EQ(list->Query->FieldByName("ACCTNAME")->AsString(), "Acme Collections");

    TActionDoc* reasons = FindActionByDocId(34);
    ASSERT_NE(reasons, nullptr);
    QString caption;
    onNext<TFrmSelDisputeReasonLong>([&caption](TFrmSelDisputeReasonLong* p) {
        caption = p->Caption();
        p->btnCancel->click();
    });
    Data->actNodeActionExecute(reasons);
    EXPECT_EQ(caption, " Dispute Reason");

    CloseAllOpenForms();
    // Delivers the pending deferred deletions now, so the forms just closed are destroyed before
    // the panel and the registry are torn down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Data->MainPanel = nullptr;
    ClearFormRegistry();
}
