#include "tests/core/MainWindowFixture.h"

#include "core/main/MainStatusBar.h"
#include "platform/db/Connection.h"
#include "platform/sys/SettingsStore.h"
#include "tests/support/ChildProcess.h"

#include <QAction>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <csignal>

using namespace tsln;

namespace
{

const char* const DatabaseEnv = "TSLN_TEST_LONG_LOG_DATABASE";
const int RowsPerCommit = 2000;
const int Commits = 5;

void addHistoryRows(db::Connection& connection, int count)
{
    // About a kilobyte each, so that a few commits make a log far longer than a clean close leaves.
    connection.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                   "INSERT INTO USERHISTORY (USERID, ITEMID, TYPE, TITLE, DESCR, ITEMDATE) "
                                   "SELECT 1, i, 'Note', 'Long log', hex(zeroblob(500)), '2026-01-01 00:00:00' "
                                   "FROM n")
                        .arg(count));
}

// A run killed while it writes: its commits stay in the log, never checkpointed, and the rows of
// the transaction it was in when it died never were committed.
TSLN_CHILD_ENTRY(HistoryWriterKilledWithALongLog)
{
    const auto connection = db::Connection::openExisting(qEnvironmentVariable(DatabaseEnv));
    connection->exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    for (int commit = 0; commit < Commits; ++commit)
        addHistoryRows(*connection, RowsPerCommit);
    connection->exec(QStringLiteral("BEGIN"));
    addHistoryRows(*connection, RowsPerCommit);
    ::raise(SIGKILL);
    return 0;
}

class LongLogStart : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        settings.setValue(QStringLiteral("DBPath"), temp.path());
    }

    void TearDown() override
    {
        settings.setValue(QStringLiteral("DBPath"), QString());
        MainWindowFixture::TearDown();
    }

    // Closes the data module (its close would checkpoint the log) and lets a writer be killed.
    void leaveALongLog()
    {
        delete Data;
        Data = nullptr;
        QProcess writer;
        test::startChild(writer, QStringLiteral("HistoryWriterKilledWithALongLog"), { { DatabaseEnv, dbPath } });
        ASSERT_TRUE(writer.waitForFinished(60000));
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << writer.readAll().toStdString();
        ASSERT_TRUE(db::Connection::hasLongLog(dbPath));
    }

    sys::SettingsStore settings { QStringLiteral("Torvane"), QStringLiteral("Tessaline") };
};

// After a killed run the window shows while the database opens, with the entries that need it
// off; then the navigator, the user and the status come, and every committed row is there.
TEST_F(LongLogStart, TheWindowShowsFirstAndThenEveryCommittedRowIsThere)
{
    addDoc(10, 200, 200, 0, "Section", "frmNavProbe", "BUTTON");
    const int ann = addUser("Ann", "Lee");
    exec(QStringLiteral("INSERT INTO SYSINFO VALUES (1, 0, 'CURRENTUSERID', '%1')").arg(ann));
    ASSERT_NO_FATAL_FAILURE(leaveALongLog());

    Data = new TData;
    Data->DataModuleCreate();
    ASSERT_TRUE(Data->Opening());
    window = std::make_unique<TfrmMain>();
    window->StartStatus = [this](int userId) { statusStarts.append(userId); };
    window->FormCreate();
    window->show();
    QList<QAction*> databaseEntries;
    for (const QString& name : DatabaseMenuEntries) {
        databaseEntries << window->findChild<QAction*>(name);
        ASSERT_NE(databaseEntries.last(), nullptr) << name.toStdString();
    }
    const auto enabled = [&] {
        return std::count_if(databaseEntries.begin(), databaseEntries.end(), [](QAction* a) { return a->isEnabled(); });
    };
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->StatusBar->PanelText(1), OpeningDatabaseText);
    EXPECT_EQ(enabled(), 0);
    EXPECT_EQ(ZEPHLINMSGS, nullptr) << "the command channel runs actions: it waits for the database";
    EXPECT_TRUE(window->SectionButtons.isEmpty());
    EXPECT_TRUE(statusStarts.isEmpty()) << "the sweep waits for the database";

    QTRY_VERIFY_WITH_TIMEOUT(!Data->Opening(), 60000);
    EXPECT_FALSE(db::Connection::hasLongLog(dbPath)) << "the log went into the database file";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM USERHISTORY WHERE TITLE = 'Long log'")),
        RowsPerCommit * Commits);
    EXPECT_EQ(window->windowTitle(), "Tessaline - Ann Lee");
    EXPECT_EQ(window->SectionButtons.size(), 1);
    EXPECT_EQ(statusStarts, QList<int> { ann });
    EXPECT_EQ(enabled(), databaseEntries.size());
    EXPECT_NE(ZEPHLINMSGS, nullptr);
    EXPECT_EQ(window->StatusBar->PanelText(1), QString());
    EXPECT_TRUE(messages.empty());
}

} // namespace
