/*
 * Tests the connection layer against real SQLite files. New files and their write-ahead log must
 * be owner-only even under umask 0, and opening an existing file must refuse a missing one and
 * switch another journal mode to WAL. Fixture tests then cover the busy timeout, snapshot reads
 * beside a writer, a writer on another thread, transactions, the program's case functions and
 * error details. The last two show the log moved into the database file when our connection closes
 * while another keeps the file open, and when a process exited without closing. DbFixture builds a
 * fresh database for each fixture test.
 */
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLoader.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/platform/db/DbFixture.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace tsln::db::test
{
namespace
{

// Keeps only the permission bits of the mode; a failed stat is reported as a test failure but does
// not stop the test.
mode_t modeOf(const QString& path)
{
    struct stat info {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 0777;
}

// Sets a permissive umask for the test's duration, as a user's shell might have.
class Umask
{
public:
    // Keeps the mask umask returns so the destructor can put it back; the mask is process-wide, so
    // it holds for every file created while the object lives.
    explicit Umask(mode_t mask)
        : m_old(::umask(mask))
    {
    }
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Under umask 0 nothing in the environment narrows a new file's mode, so finding 0600 shows the
// creating code restricts it.
TEST(NewDatabaseFile, IsReadableByItsOwnerOnly)
{
    const struct Case {
        const char* name;
        std::function<void(const QString&)> create;
    } cases[] = {
        { "Connection::open",
            [](const QString& path) {
                auto c = Connection::open(path);
                c->exec(QStringLiteral("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1);"));
            } },
        { "createDatabase", [](const QString& path) { createDatabase(path, fixtureSchema()); } },
    };
    Umask permissive(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tsln::test::TempFolder folder;
        const QString path = folder.file(QStringLiteral("new.db"));
        c.create(path);
        EXPECT_EQ(modeOf(path), 0600u);
        // The write-ahead log holds the same data while it exists.
        auto reopened = Connection::open(path);
        reopened->exec(QStringLiteral("CREATE TABLE W (A INTEGER)"));
        ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
        EXPECT_EQ(modeOf(path + QStringLiteral("-wal")), 0600u);
    }
}

TEST(OpenExisting, RefusesAMissingFileAndCreatesNothing)
{
    tsln::test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("missing.db"));
    // openExisting must throw instead of letting SQLite create an empty file at the path.
    EXPECT_THROW(Connection::openExisting(path), DbError);
    EXPECT_FALSE(QFile::exists(path));
}

// A file another tool left in a rollback journal mode is put in WAL mode on open, and stays in it.
TEST(OpenExisting, PutsAFileOfAnotherJournalModeInWalMode)
{
    tsln::test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("rollback.db"));
    sqlite3* raw = nullptr;
    // The raw SQLite API sets journal mode DELETE, so the file has never passed through Connection
    // when it is first opened.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=DELETE; CREATE TABLE T (A INTEGER)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);
    // The second open must report wal as well, which shows the mode stays in the file and was not
    // set for one connection only.
    for (int open = 1; open <= 2; ++open) {
        SCOPED_TRACE(open);
        const auto connection = Connection::openExisting(path);
        Statement mode(*connection, QStringLiteral("PRAGMA journal_mode"));
        ASSERT_TRUE(mode.step());
        EXPECT_EQ(mode.columnValue(0).toString(), QStringLiteral("wal"));
    }
}

class ConnectionTest : public DbFixture
{
};

TEST_F(ConnectionTest, RunsInWalModeWithABusyTimeout)
{
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // The 5000 ms busy timeout lets a writer wait for another connection's lock instead of failing
    // at once; foreign key checks stay off.
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 0);
}

TEST_F(ConnectionTest, AWriteSucceedsWhileAnotherConnectionReadsASnapshot)
{
    auto reader = Connection::openExisting(dbPath());
    Statement reading(*reader, QStringLiteral("SELECT USERID FROM \"USER\" ORDER BY USERID"));
    // The first step opens the reader's read transaction, so this statement goes on seeing the
    // three rows present at that moment.
    ASSERT_TRUE(reading.step()); // the reader now holds its snapshot

    // The Query runs on the reader connection while the statement still holds its snapshot, and
    // its record count is expected to stay 3.
    Query open(reader.get());
    open.SetSQL({ QStringLiteral("SELECT * FROM \"USER\"") });
    open.Open();

    // The delete runs on the fixture's connection and commits while the reader is open; a fresh
    // query there counts 2.
    connection().exec(QStringLiteral("DELETE FROM \"USER\" WHERE USERID = 3"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"USER\"")).toInt(), 2);

    // The reader goes on with the rows of its snapshot.
    int seen = 1;
    while (reading.step())
        ++seen;
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(open.RecordCount(), 3);
}

TEST_F(ConnectionTest, AWriterOnAnotherThreadWaitsForTheLockInsteadOfFailing)
{
    // The status sweep writes from its own thread and connection while the main thread may be
    // inside a transaction of its own.
    std::promise<void> starting;
    std::future<void> started = starting.get_future();
    std::string workerError;
    std::thread worker;
    {
        Transaction transaction(connection());
        connection().exec(QStringLiteral("INSERT INTO SYSINFO VALUES (1, 0, 'MAIN', '1')"));
        // The path is copied into the lambda and the rest is captured by reference, which works
        // because the thread is joined before the test ends.
        worker = std::thread([&, path = dbPath()] {
            try {
                auto own = Connection::openExisting(path);
                // Set only after the open succeeds; the main thread already holds the write lock
                // from its insert, so the worker's insert must wait.
                starting.set_value();
                Transaction sweep(*own);
                own->exec(QStringLiteral("INSERT INTO SYSINFO VALUES (1, 0, 'SWEEP', '1')"));
                sweep.commit();
            } catch (const DbError& error) {
                workerError = error.what();
            }
        });
        started.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // let the worker meet the lock
        // The commit releases the write lock, and the waiting worker's insert goes through within
        // its busy timeout.
        transaction.commit();
    }
    worker.join();
    // An empty string means the worker caught no DbError.
    EXPECT_EQ(workerError, "");
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM SYSINFO WHERE INFOKEY IN ('MAIN', 'SWEEP')")).toInt(), 2);
}

TEST_F(ConnectionTest, CaseFunctionsOfTheProgramsSql)
{
    const struct Case {
        const char* sql;
        QVariant expected;
    } cases[] = {
        { "SELECT UCase('currentUserId')", QStringLiteral("CURRENTUSERID") },
        { "SELECT ucase('Müller über straße')", QStringLiteral("MÜLLER ÜBER STRASSE") },
        { "SELECT LCase('ÉCOLE Ab')", QStringLiteral("école ab") },
        { "SELECT UCase(NULL)", QVariant() },
        { "SELECT COUNT(*) FROM SYSINFO WHERE UCase(INFOKEY) = UCase('currentuserid')", qlonglong(1) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(scalar(QString::fromUtf8(c.sql)), c.expected);
    }
}

TEST_F(ConnectionTest, TransactionRollsBackUnlessCommitted)
{
    // scalar reads on the same connection, so it sees the open transaction's uncommitted changes.
    const auto users = [&] { return scalar(QStringLiteral("SELECT COUNT(*) FROM \"USER\"")).toInt(); };
    {
        // Leaving the block without commit makes the Transaction's destructor roll the delete
        // back, and the count is 3 again.
        Transaction transaction(connection());
        connection().exec(QStringLiteral("DELETE FROM \"USER\""));
        EXPECT_EQ(users(), 0);
    }
    EXPECT_EQ(users(), 3);
    EXPECT_FALSE(connection().inTransaction());

    try {
        Transaction transaction(connection());
        connection().exec(QStringLiteral("DELETE FROM \"USER\" WHERE USERID = 1"));
        // This statement throws before commit, so the destructor rolls back the earlier delete
        // too.
        connection().exec(QStringLiteral("INSERT INTO NOSUCHTABLE VALUES (1)"));
        transaction.commit();
        FAIL() << "the failing statement did not throw";
    } catch (const DbError&) {
    }
    EXPECT_EQ(users(), 3);

    {
        Transaction transaction(connection());
        connection().exec(QStringLiteral("DELETE FROM \"USER\" WHERE USERID = 1"));
        transaction.commit();
    }
    EXPECT_EQ(users(), 2);
}

TEST_F(ConnectionTest, ErrorsKeepSqlitesMessageAndExtendedCode)
{
    const struct Case {
        const char* sql;
        int code;
        int extendedCode;
        const char* message;
    } cases[] = {
        { "INSERT INTO \"USER\" (USERID) VALUES (1)", SQLITE_CONSTRAINT, SQLITE_CONSTRAINT_PRIMARYKEY,
            "UNIQUE constraint failed: USER.USERID" },
        { "SELECT * FROM NOSUCHTABLE", SQLITE_ERROR, SQLITE_ERROR, "no such table: NOSUCHTABLE" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            connection().exec(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "no error";
        } catch (const DbError& error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(error.extendedCode(), c.extendedCode);
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
}

// QFileInfo reports size 0 for a missing file, so 0 covers both an emptied and a removed log.
qint64 walSize(const QString& dbPath)
{
    return QFileInfo(dbPath + QStringLiteral("-wal")).size();
}

// Another process keeps the file open, so closing our connection is not the last close, which
// SQLite would clean up after by itself.
struct OtherProcess {
    // Opens the file through the raw API and reads the schema, so this second connection really
    // has the database open.
    explicit OtherProcess(const QString& path)
    {
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        EXPECT_EQ(
            sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~OtherProcess() { sqlite3_close_v2(db); }
    sqlite3* db = nullptr;
};

// About a megabyte in one transaction: 1000 rows of 1000 random bytes each.
void writeAMegabyte(Connection& connection)
{
    Transaction transaction(connection);
    connection.exec(QStringLiteral("CREATE TABLE BULK (DATA BLOB)"));
    connection.exec(
        QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000) "
                       "INSERT INTO BULK SELECT randomblob(1000) FROM N"));
    transaction.commit();
}

TEST_F(ConnectionTest, ClosingMovesTheLogIntoTheDatabaseFile)
{
    OtherProcess other(dbPath());
    auto writer = Connection::openExisting(dbPath());
    writeAMegabyte(*writer);
    // Over a million bytes in the log shows the rows are still in the log and not yet in the
    // database file.
    ASSERT_GT(walSize(dbPath()), 1000 * 1000);

    // Destroying the connection closes it. Since another connection keeps the file open, an empty
    // log afterwards means the close itself moved the log into the file.
    writer.reset();

    EXPECT_EQ(walSize(dbPath()), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BULK")).toInt(), 1000);
}

TEST_F(ConnectionTest, OpeningTakesInTheLogOfARunThatWasKilled)
{
    m_connection.reset(); // the child must inherit no open connection
    // The child opens its own connection after the fork and exits without closing it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            auto killed = Connection::openExisting(dbPath());
            // With automatic checkpoints off, every written page stays in the log, so the parent
            // finds it above a megabyte.
            killed->exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
            writeAMegabyte(*killed);
            _exit(0); // no close: the log stays as a killed run leaves it
        } catch (...) {
            _exit(1);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Only a normal exit with status 0 shows the child wrote all rows; any exception in the child
    // exits with 1.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(walSize(dbPath()), 1000 * 1000);

    // The new open must take in the log the child left: afterwards the log is empty and all 1000
    // rows are readable.
    m_connection = Connection::openExisting(dbPath());

    EXPECT_EQ(walSize(dbPath()), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BULK")).toInt(), 1000);
    // The open also sets journal_size_limit to 4 * 1024 * 1024 = 4194304 bytes.
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA journal_size_limit")).toInt(), 4 * 1024 * 1024);
}

} // namespace
} // namespace tsln::db::test
