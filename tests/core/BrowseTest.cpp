/*
 * Tests the shared list forms, a browse in its own window, a picker and an embedded closable
 * browse, through small probe subclasses over the creditor table. The fixture adds one user with
 * three creditors. deleteRule stores a delete rule as a document row for a named form, listing the
 * tables whose rows block a delete and the warning to show. The tests trigger the forms' actions,
 * grid keys and layout, then check the recorded messages, the rows left in the table and which row
 * is current.
 */
#include "tests/core/CoreFixture.h"

#include "core/forms/uBaseBrowseSelect.h"
#include "core/forms/uBaseEmbeddedClosableDBBrowse.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSetModel.h"
#include "tests/support/GuiHelpers.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace tsln;
using tsln::test::CoreFixture;

// Browse of the current user's creditors; BaseTable must be set for Delete to run, as a test below
// shows.
class TfrmBrwsProbe : public TfrmBaseBrowse
{
    Q_OBJECT
public:
    explicit TfrmBrwsProbe(QObject* owner = nullptr)
        : TfrmBaseBrowse(owner)
    {
        BaseTable = "USERCREDITOR";
        Query->SetSQL(
            { "SELECT USERCREDITORID, NAME FROM USERCREDITOR WHERE USERID = :CurrentUserId ORDER BY NAME" });
    }
};

// Picker over every user's creditors, with no user filter.
class TfrmSelProbe : public TfrmBaseBrowseSelect
{
    Q_OBJECT
public:
    explicit TfrmSelProbe(QObject* owner = nullptr)
        : TfrmBaseBrowseSelect(owner)
    {
        BaseTable = "USERCREDITOR";
        Query->SetSQL({ "SELECT USERCREDITORID, NAME FROM USERCREDITOR ORDER BY NAME" });
    }
};

// Embedded browse; the design height of 250 is the least height its group box keeps when resized.
class TfrmEmbProbe : public TfrmBaseEmbeddedClosableDBBrowse
{
    Q_OBJECT
public:
    explicit TfrmEmbProbe(QObject* owner = nullptr)
        : TfrmBaseEmbeddedClosableDBBrowse(owner)
    {
        BaseTable = "USERCREDITOR";
        Query->SetSQL(
            { "SELECT USERCREDITORID, NAME FROM USERCREDITOR WHERE USERID = :CurrentUserId ORDER BY NAME" });
        SetDesignSize(400, 250);
    }
};

class Lists : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // The probes' :CurrentUserId parameter reads this value, so they list these three
        // creditors.
        CurrentUserId = addUser("Ann", "Lee");
        for (const char* name : { "Acme", "Bolt", "Cord" })
            exec(QString("INSERT INTO USERCREDITOR (USERID, NAME) VALUES (%1, '%2')")
                     .arg(CurrentUserId)
                     .arg(name));
    }

    // Writes a DELETERECORD document: TYPE names the form it applies to, SUMMARY the
    // comma-separated tables whose rows block the delete, and BODY the warning.
    void deleteRule(const QString& form, const QString& tables, const QString& body)
    {
        db::Query q(&Data->DatabaseConnection());
        q.SetSQL({ "INSERT INTO DOCUMENT (SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, ENABLED, "
                   "SUMMARY, BODY)",
            "VALUES (2, 99, 0, 'DELETERECORD', :TYPE, 'MSG', 1, :SUMMARY, :BODY)" });
        q.ParamByName("TYPE")->SetAsString(form);
        q.ParamByName("SUMMARY")->SetAsString(tables);
        q.ParamByName("BODY")->SetAsString(body);
        q.ExecSQL();
    }

    // Counts creditors of every user, so it also sees rows that the lists filter out.
    int creditors() { return int(scalar("SELECT COUNT(*) FROM USERCREDITOR")); }
};

// USERCREDITORCOMM already holds a row for Bolt, so the rule has to stop there without counting
// NOSUCHTABLE. The single warning, with no question, shows that the rule is checked before the
// confirmation.
TEST_F(Lists, DeleteRuleStopsAtTheFirstBlockingTable)
{
    const int bolt = int(scalar("SELECT USERCREDITORID FROM USERCREDITOR WHERE NAME = 'Bolt'"));
    exec(QString("INSERT INTO USERCREDITORCOMM (USERID, USERCREDITORID) VALUES (%1, %2)")
             .arg(CurrentUserId)
             .arg(bolt));
    // The second table does not exist: counting it would fail.
    deleteRule("frmBrwsProbe", "USERCREDITORCOMM, NOSUCHTABLE", "This creditor has letters.");

    std::unique_ptr<TfrmBrwsProbe> list(CreateForm<TfrmBrwsProbe>());
    ASSERT_TRUE(list->PrepareWindow());
    list->Query->Locate("NAME", "Bolt");
    // Yes is queued so that the delete would go ahead if the rule let it through; the count of 3
    // shows that it did not.
    nextAnswer = ui::Answer::Yes;
    list->DataSetDelete->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(messages[0].text, "This creditor has letters.");
    EXPECT_EQ(creditors(), 3);
}

TEST_F(Lists, DeleteRemovesExactlyTheRowAfterTheQuestion)
{
    std::unique_ptr<TfrmBrwsProbe> list(CreateForm<TfrmBrwsProbe>());
    ASSERT_TRUE(list->PrepareWindow());
    list->Query->Locate("NAME", "Bolt");

    // Answering No leaves every row.
    nextAnswer = ui::Answer::No;
    list->DataSetDelete->trigger();
    EXPECT_EQ(creditors(), 3);

    nextAnswer = ui::Answer::Yes;
    list->DataSetDelete->trigger();
    EXPECT_EQ(messages.back().text, "Are you sure you want to delete this record?");
    EXPECT_EQ(creditors(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERCREDITOR WHERE NAME = 'Bolt'"), 0);
    // The open query drops the row as well, not only the table.
    EXPECT_EQ(list->Query->RecordCount(), 2);
}

TEST_F(Lists, DeleteOnAnEmptyListDoesNothingAndMissingTableIsRefused)
{
    exec("DELETE FROM USERCREDITOR");
    std::unique_ptr<TfrmBrwsProbe> list(CreateForm<TfrmBrwsProbe>());
    ASSERT_TRUE(list->PrepareWindow());
    // With no rows the action is disabled, so triggering it shows no message.
    EXPECT_FALSE(list->DataSetDelete->isEnabled());
    list->DataSetDelete->trigger();
    EXPECT_TRUE(messages.empty());

    // With BaseTable cleared, calling the handler directly throws this text instead of deleting.
    list->BaseTable.clear();
    try {
        list->DataSetDeleteExecute();
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "BASETABLE PROPERTIES NOT SET..UNABLE TO DELETE");
    }
}

TEST_F(Lists, RefreshUsesAnAddedKeyOnceThenKeepsTheCurrentRow)
{
    std::unique_ptr<TfrmBrwsProbe> list(CreateForm<TfrmBrwsProbe>());
    ASSERT_TRUE(list->PrepareWindow());
    const qint64 cord = scalar("SELECT USERCREDITORID FROM USERCREDITOR WHERE NAME = 'Cord'");
    // A nonzero tag is the key of a row just added: Refresh moves to that row once and resets the
    // tag to 0. With the tag at 0, Refresh stays on the current row.
    list->QuerySource->SetTag(cord); // what an Add leaves behind
    list->DataSetRefresh->trigger();
    EXPECT_EQ(list->Query->FieldByName("NAME")->AsString(), "Cord");
    EXPECT_EQ(list->QuerySource->Tag(), 0);

    list->Query->Locate("NAME", "Acme");
    list->DataSetRefresh->trigger();
    EXPECT_EQ(list->Query->FieldByName("NAME")->AsString(), "Acme");
}

// Ctrl+Delete in the grid is the list's Delete: the rule first, then the question.
TEST_F(Lists, DeleteFromTheGridGoesThroughTheListsRule)
{
    const int acme = int(scalar("SELECT USERCREDITORID FROM USERCREDITOR WHERE NAME = 'Acme'"));
    exec(QString("INSERT INTO USERCREDITORCOMM (USERID, USERCREDITORID) VALUES (%1, %2)")
             .arg(CurrentUserId)
             .arg(acme));
    // Each probe gets the same rule under its own form name, so each grid's Ctrl+Delete finds a
    // rule.
    for (const char* form : { "frmBrwsProbe", "frmEmbProbe" })
        deleteRule(form, "USERCREDITORCOMM", "This creditor has letters.");
    std::unique_ptr<TfrmBrwsProbe> browse(CreateForm<TfrmBrwsProbe>());
    std::unique_ptr<TfrmEmbProbe> embedded(CreateForm<TfrmEmbProbe>());
    const struct {
        const char* name;
        TfrmBase* form;
        db::Query* query;
        ui::DBGrid* grid;
    } cases[] = { { "own window", browse.get(), browse->Query, browse->DBGrid },
        { "embedded", embedded.get(), embedded->Query, embedded->DBGrid } };
    nextAnswer = ui::Answer::Yes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages are cleared per case so that each case counts only its own warning.
        messages.clear();
        ASSERT_TRUE(c.form->PrepareWindow());
        c.query->Locate("NAME", "Acme");
        QTest::keyClick(c.grid, Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "This creditor has letters.");
        EXPECT_EQ(creditors(), 3);
    }
    // Cord has no letters, so the same key asks the question and, with Yes still queued, deletes
    // it.
    messages.clear();
    browse->Query->Locate("NAME", "Cord");
    QTest::keyClick(browse->DBGrid, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Are you sure you want to delete this record?");
    EXPECT_EQ(creditors(), 2);
}

TEST_F(Lists, PickerReturnsTheChosenFieldOrNothingOnCancel)
{
    QString value = "unchanged";
    // Runs when the picker is shown modally: it moves to Bolt and presses OK, and SelectRecord
    // copies that row's NAME into value.
    test::onNextModal([](QWidget* modal) {
        auto* picker = qobject_cast<TfrmSelProbe*>(modal);
        ASSERT_NE(picker, nullptr);
        picker->Query->Locate("NAME", "Bolt");
        picker->btnOK->click();
    });
    EXPECT_TRUE(SelectRecord(nullptr, FormClass<TfrmSelProbe>(), value, "NAME"));
    EXPECT_EQ(value, "Bolt");

    // Cancel makes SelectRecord return false and leaves the value as it was.
    value = "unchanged";
    test::onNextModal([](QWidget* modal) { qobject_cast<TfrmSelProbe*>(modal)->btnCancel->click(); });
    EXPECT_FALSE(SelectRecord(nullptr, FormClass<TfrmSelProbe>(), value, "NAME"));
    EXPECT_EQ(value, "unchanged");
}

TEST_F(Lists, OneColumnGridStretchesToTheClientWidth)
{
    std::unique_ptr<TfrmBrwsProbe> list(CreateForm<TfrmBrwsProbe>());
    // A single column set ten characters wide still grows to the viewport width once the form is
    // shown; QTRY_COMPARE waits for the resize to take effect.
    list->DBGrid->setColumns({ ui::GridColumn { "NAME", "Name", 10, ui::GridColumn::Unit::Characters, nullptr } });
    ASSERT_TRUE(list->PrepareWindow());
    EXPECT_TRUE(messages.empty());
    list->resize(500, 300);
    list->show();
    QTRY_COMPARE(list->DBGrid->columnWidth(0), list->DBGrid->viewport()->width());
}

TEST_F(Lists, EmbeddedGroupBoxTakesThreeQuartersAndKeepsItsDesignHeight)
{
    QWidget panel;
    // In an 800 by 400 panel the form fills the panel, and its group box takes 0.75 of the height,
    // 300. That leaves (400 - 300) / 2 = 50 above it, and the box is centred across.
    panel.resize(800, 400);
    panel.show();
    auto* form = CreateForm<TfrmEmbProbe>();
    form->setParent(&panel, Qt::Widget);
    AddOpenForm(form);
    ASSERT_TRUE(form->PrepareWindow());
    form->ExecuteWindow();
    EXPECT_EQ(form->size(), QSize(800, 400));
    EXPECT_EQ(form->pnlMain->height(), 300);
    EXPECT_EQ(form->pnlMain->y(), 50);
    EXPECT_EQ(form->pnlMain->x(), (800 - form->pnlMain->width()) / 2);

    form->resize(800, 300); // 0.75 of it is below the design height of 250
    EXPECT_EQ(form->pnlMain->height(), 250);

    // Close deletes the form later, so the guarded pointer is polled until it becomes null, by
    // which time the form has left the open-form list.
    QPointer<TfrmEmbProbe> watch(form);
    form->btnClose->click();
    QTRY_VERIFY(watch.isNull());
    EXPECT_TRUE(OpenForms.isEmpty());
}

// Keys that end a dialog do not end a page of the main window: only Close does.
TEST_F(Lists, EnterOrEscapeInsideAnEmbeddedFormLeavesItOpen)
{
    QWidget panel;
    panel.resize(800, 400);
    panel.show();
    auto* form = CreateForm<TfrmEmbProbe>();
    // An editor in the client area takes the keys, as a field on a real page would.
    auto* edit = new QLineEdit(form->pnlClient);
    edit->setObjectName("edtNote");
    form->setParent(&panel, Qt::Widget);
    AddOpenForm(form);
    ASSERT_TRUE(form->PrepareWindow());
    form->ExecuteWindow();
    QPointer<TfrmEmbProbe> watch(form);
    for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape }) {
        SCOPED_TRACE(int(key));
        edit->setFocus();
        QTest::keyClick(edit, key);
        // Pending events are processed so that any deferred close would already have happened
        // before the check.
        QCoreApplication::processEvents();
        ASSERT_FALSE(watch.isNull());
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_EQ(OpenForms.size(), 1);
}

TEST_F(Lists, EmbeddedListTakesTheCurrentUserOnEveryOpen)
{
    const int other = addUser("Bo", "Ray");
    exec(QString("INSERT INTO USERCREDITOR (USERID, NAME) VALUES (%1, 'Theirs')").arg(other));
    std::unique_ptr<TfrmEmbProbe> list(CreateForm<TfrmEmbProbe>());
    ASSERT_TRUE(list->PrepareWindow());
    EXPECT_EQ(list->Query->RecordCount(), 3);
    // The parameter is read on each open: once CurrentUserId changes, RefreshWindow lists only the
    // other user's one creditor.
    CurrentUserId = other;
    list->RefreshWindow();
    EXPECT_EQ(list->Query->RecordCount(), 1);
    EXPECT_EQ(list->Query->FieldByName("NAME")->AsString(), "Theirs");
}

#include "BrowseTest.moc"
