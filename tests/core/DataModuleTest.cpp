/*
 * Exercises the data module and its helpers against the fixture's database. Settings live in
 * SYSINFO rows keyed by APPID and USERID with keys matched in any case, and a cache in front of
 * them that must agree with what was written. Other tests cover user history rows, the user count,
 * edit masks picked from field names, filling an id combo, refreshing a query on the same row,
 * reading settings at start-up, behaviour with no database, loading rich text, and nested
 * transactions acting as savepoints.
 */
#include "tests/core/CoreFixture.h"

#include "core/service/uError.h"
#include "platform/rtf/LoadRichText.h"
#include "platform/ui/IdCombo.h"
#include "tests/support/GuiHelpers.h"

#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/sys/SettingsStore.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

using namespace tsln;
using tsln::test::CoreFixture;

class DataModule : public CoreFixture
{
};

TEST_F(DataModule, SettingsKeysIgnoreCaseAndValuesKeepEquals)
{
    Data->SetSetting("Support.Name", "Jane = Doe");
    EXPECT_EQ(Data->GetSetting("SUPPORT.NAME"), "Jane = Doe");
    EXPECT_EQ(Data->GetSetting("support.name"), "Jane = Doe");
    // The key given as "Support.Name" is stored upper-cased, in the row for application 1 and no
    // particular user.
    EXPECT_EQ(text("SELECT INFOKEY FROM SYSINFO WHERE APPID = 1 AND USERID = 0"), "SUPPORT.NAME");

    // A key differing only in case finds the existing row, so the count stays at one.
    Data->SetSetting("support.NAME", "John"); // updates the one row
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYSINFO WHERE UCase(INFOKEY) = 'SUPPORT.NAME'"), 1);
    EXPECT_EQ(text("SELECT INFOVALUE FROM SYSINFO WHERE INFOKEY = 'SUPPORT.NAME'"), "John");
    EXPECT_EQ(Data->GetSetting("Support.Name", "none"), "John");
}

// A row written outside the data module in mixed case is still found by a lower-case lookup and
// replaced in place by an upper-case write.
TEST_F(DataModule, SettingRowStoredInMixedCaseIsFound)
{
    exec("INSERT INTO SYSINFO VALUES (1, 0, 'CurrentUserId', '7')");
    QString value;
    Data->GetSetting("currentuserid", "0", 0, value);
    EXPECT_EQ(value, "7");
    Data->SetSetting("CURRENTUSERID", "8");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYSINFO"), 1);
    EXPECT_EQ(text("SELECT INFOVALUE FROM SYSINFO"), "8");
}

TEST_F(DataModule, EmptyValueDropsTheKeyFromTheCacheUntilReloaded)
{
    Data->SetSetting("Support.Name", "Jane"); // keeps the cache from being empty, which reloads it
    Data->SetSetting("3IN1REPORT", "My Report");
    // The empty value is still written, leaving a row with an empty INFOVALUE, while the cache
    // loses the key and the default is returned.
    Data->SetSetting("3IN1REPORT", "");
    EXPECT_EQ(Data->GetSetting("3IN1REPORT", "3-IN-1 Report"), "3-IN-1 Report");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYSINFO WHERE INFOKEY = '3IN1REPORT' AND INFOVALUE = ''"), 1);
}

TEST_F(DataModule, FailedSettingWriteLeavesTheCacheAsItWas)
{
    Data->SetSetting("Support.EMail", "old@example.com");
    // The trigger makes every UPDATE of SYSINFO fail, so the write throws and the cache must still
    // hold the value last written successfully.
    exec("CREATE TRIGGER refuse BEFORE UPDATE ON SYSINFO BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    EXPECT_THROW(Data->SetSetting("Support.EMail", "new@example.com"), std::exception);
    EXPECT_EQ(Data->GetSetting("Support.EMail"), "old@example.com");
}

TEST_F(DataModule, UserHistoryRowForTheCurrentUser)
{
    CurrentUserId = addUser("Ann", "Lee");
    // The row takes its USERID from CurrentUserId and its ITEMDATE from the current time, checked
    // to within a minute.
    Data->AddUserHistory("DISPUTE", 12, "Dispute Added", "First letter");
    db::Query q(&Data->DatabaseConnection());
    q.SetSQL({ "SELECT USERID, ITEMID, TYPE, TITLE, DESCR, ITEMDATE FROM USERHISTORY" });
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("USERID")->AsInteger(), CurrentUserId);
    EXPECT_EQ(q.FieldByName("ITEMID")->AsInteger(), 12);
    EXPECT_EQ(q.FieldByName("TYPE")->AsString(), "DISPUTE");
    EXPECT_EQ(q.FieldByName("DESCR")->AsString(), "First letter");
    EXPECT_LE(q.FieldByName("ITEMDATE")->AsDateTime().secsTo(QDateTime::currentDateTime()), 60);
}

TEST_F(DataModule, UserCountAndResolvedTitle)
{
    EXPECT_EQ(Data->UserCount(), 0);
    addUser("Ann", "Lee");
    addUser("Bo", "Ray");
    EXPECT_EQ(Data->UserCount(), 2);
    QString title;
    // Only checks that resolving a title for id 1 yields some text.
    GetResolvedTitle(1, title);
    EXPECT_FALSE(title.isEmpty());
}

TEST_F(DataModule, EditMasksByFieldName)
{
    exec("CREATE TABLE MASKS (ID INTEGER PRIMARY KEY, ZIP TEXT, HOMEPHONE TEXT, MOVEINDATE DATETIME, "
         "PHONEDATE TEXT, ZIPPHONE TEXT, NAME TEXT)");
    db::Query q(&Data->DatabaseConnection());
    q.SetSQL({ "SELECT * FROM MASKS" });
    q.Open();
    q.FieldByName("NAME")->SetEditMask("keep");
    // The mask is chosen from what the field name contains: ZIPPHONE shows zip beats phone,
    // PHONEDATE shows phone beats date, and NAME, matching none, keeps the mask it already had.
    SetEditMasks(q);
    const struct {
        const char* field;
        const char* mask;
    } cases[] = {
        { "ZIP", "!00000-9999;0;_" },
        { "HOMEPHONE", "!000-000-0000;1;_" },
        { "MOVEINDATE", "!90/90/0000;1;_" },
        { "PHONEDATE", "!000-000-0000;1;_" }, // phone wins over date
        { "ZIPPHONE", "!00000-9999;0;_" },
        { "NAME", "keep" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(q.FieldByName(c.field)->EditMask(), QString(c.mask));
    }
}

TEST_F(DataModule, FillComboWithFirstItemAndRestoresClosedState)
{
    db::Query q(&Data->DatabaseConnection());
    q.SetSQL({ "SELECT QUEUEID, TITLE FROM QUEUE ORDER BY QUEUEID" });
    QComboBox combo;
    ui::fillIdCombo(&combo, q, "All Queues");
    // Filling leaves the query closed, as it was before.
    EXPECT_FALSE(q.Active());
    // Seven entries: the "All Queues" first item plus the queue rows the resource scripts create.
    ASSERT_EQ(combo.count(), 7);
    EXPECT_EQ(combo.itemText(0), "All Queues");
    ui::selectById(&combo, 3);
    EXPECT_EQ(ui::selectedId(&combo), 3);
    // Asking for an id that is not in the combo leaves the previous selection, 3, in place.
    ui::selectById(&combo, 99);
    EXPECT_EQ(ui::selectedId(&combo), 3);
}

TEST_F(DataModule, RefreshKeepPositionStaysOnTheRow)
{
    for (int i = 0; i < 3; ++i)
        addUser(QString("U%1").arg(i), "X");
    db::Query q(&Data->DatabaseConnection());
    q.SetSQL({ "SELECT USERID, FIRSTNAME FROM [USER] ORDER BY USERID" });
    q.Open();
    // Moves to the second row so the refresh must return to a row other than the first.
    q.Next();
    const qint64 key = q.Fields(0)->AsInteger();
    exec("UPDATE [USER] SET FIRSTNAME = 'changed'");
    // Reopens the query and moves back to the row with the same key in the first field, now
    // showing the changed name, with Tag left at 0.
    RefreshKeepPosition(q);
    EXPECT_EQ(q.Fields(0)->AsInteger(), key);
    EXPECT_EQ(q.FieldByName("FIRSTNAME")->AsString(), "changed");
    EXPECT_EQ(q.Tag(), 0);
}

TEST_F(DataModule, StartupReadsCurrentUserAndServiceAddress)
{
    exec("INSERT INTO SYSINFO VALUES (1, 0, 'CURRENTUSERID', '5'), (1, 0, 'WEBSERVER', "
         "'http://127.0.0.1:9/svc.asmx')");
    delete Data;
    Data = new TData;
    // Points the stored database folder at this test's folder so DataModuleCreate opens the
    // fixture's database rather than another.
    sys::SettingsStore(QStringLiteral("Torvane"), QStringLiteral("Tessaline"))
        .setValue("DBPath", temp.path());
    Data->DataModuleCreate();
    EXPECT_TRUE(Data->Connected());
    EXPECT_EQ(CurrentUserId, 5);
    EXPECT_EQ(WebServiceURL, "http://127.0.0.1:9/svc.asmx");
    // Restores the default address so later tests do not see this one.
    WebServiceURL = config::DefaultWebServiceURL;
}

TEST(DataModuleWithoutDatabase, FailedConnectIsShownAndLaterWorkFailsClearly)
{
    test::TempFolder temp;
    sys::setProgramFolderOverride(temp.path());
    delete My;
    My = nullptr;
    InitializeMy();
    std::vector<ui::ShownMessage> shown;
    ui::setMessageAnswerer([&](const ui::ShownMessage& m) {
        shown.push_back(m);
        return ui::Answer::Ok;
    });
    TData data;
    Data = &data;
    QString reportedAt;
    // A zero-delay timer fires inside the error dialog's own modal loop, where it reads the
    // reported location and closes the dialog.
    QTimer::singleShot(0, test::testScope(), [&] {
        if (auto* dialog = qobject_cast<TfrmError*>(QApplication::activeModalWidget())) {
            reportedAt = dialog->lblLocation->text();
            dialog->reject();
        }
    });
    // With no database in the folder, connecting fails and is reported through the error dialog,
    // not a message box, and no empty file is created.
    data.DataModuleCreate();
    EXPECT_FALSE(data.Connected());
    EXPECT_FALSE(QFile::exists(temp.file("TSLN.MDB"))) << "a missing database must not be created empty";
    EXPECT_EQ(reportedAt, "TData.Database.Connect");
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(CurrentUserId, 0);

    // After the failed connect, calls that need the database throw rather than return values.
    EXPECT_THROW(data.UserCount(), std::exception);
    EXPECT_THROW(data.GetSetting("CurrentUserId"), std::exception);
    // This test has no fixture, so it restores the answerer, data module pointer and folder
    // override itself.
    ui::setMessageAnswerer(nullptr);
    Data = nullptr;
    sys::setProgramFolderOverride(QString());
}

TEST(LoadRichText, RtfIsShownFormattedAndOtherTextPlain)
{
    QTextEdit edit;
    // Text starting with the RTF header is parsed, so the control words vanish and position 1,
    // inside "Bold", carries the bold weight.
    rtf::loadRichText(&edit, QByteArray("{\\rtf1\\ansi {\\b Bold} rest\\par}"));
    EXPECT_EQ(edit.toPlainText(), "Bold rest");
    QTextCursor cursor(edit.document());
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);

    // Text without the header is shown as it is, tags included.
    rtf::loadRichText(&edit, QByteArray("Plain <b>not markup</b>"));
    EXPECT_EQ(edit.toPlainText(), "Plain <b>not markup</b>");
}

// Rows that belong together: an inner transaction is a savepoint of the outer one, so its
// rollback undoes only its own rows and only the outer commit makes anything last.
TEST_F(DataModule, NestedTransactionsAreSavepointsOfTheOuterOne)
{
    const auto history = [this] { return scalar("SELECT COUNT(*) FROM USERHISTORY"); };
    CurrentUserId = addUser("Ann", "Lee");
    {
        db::Transaction outer(Data->DatabaseConnection());
        Data->AddUserHistory("BUREAU", 1, "outer", "");
        {
            db::Transaction inner(Data->DatabaseConnection());
            // Nested because the outer transaction is still open on the same connection.
            EXPECT_TRUE(inner.nested());
            // This inner transaction ends without commit, so only row 2 is undone.
            Data->AddUserHistory("BUREAU", 2, "inner, rolled back", "");
        }
        {
            db::Transaction inner(Data->DatabaseConnection());
            Data->AddUserHistory("BUREAU", 3, "inner, kept", "");
            // Committing the inner savepoint keeps row 3 only as long as the outer transaction
            // commits too.
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(history(), 2);
    EXPECT_EQ(text("SELECT GROUP_CONCAT(TITLE, '|') FROM USERHISTORY"), "outer|inner, kept");
    {
        db::Transaction outer(Data->DatabaseConnection());
        db::Transaction inner(Data->DatabaseConnection());
        // The inner commit alone does not keep row 4: the outer transaction ends without commit
        // and undoes it, leaving two rows and no open transaction.
        Data->AddUserHistory("BUREAU", 4, "gone with the outer one", "");
        inner.commit();
    }
    EXPECT_EQ(history(), 2);
    EXPECT_FALSE(Data->DatabaseConnection().inTransaction());
}
