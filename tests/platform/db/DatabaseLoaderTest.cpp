/*
 * Tests createDatabase, which builds a new database file from a folder of SQL scripts. The fixture
 * writes the given scripts into a schema folder inside a temp folder and checks for every file
 * SQLite could leave beside the database. The tests cover run order by file name, ignoring
 * non-.sql files and a byte-order mark, refusing an existing file, leaving nothing behind on
 * failure, and RESOURCEFILE reading content files from beside the schema folder.
 */
#include "platform/db/DatabaseLoader.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tsln::db::test {
namespace {

class DatabaseLoaderTest : public ::testing::Test {
protected:
    // Creates the schema folder if needed, writes each named script into it and returns the folder
    // path for createDatabase.
    QString schema(const std::vector<std::pair<const char*, const char*>>& scripts)
    {
        const QString folder = m_folder.file(QStringLiteral("schema"));
        QDir().mkpath(folder);
        for (const auto& [name, text] : scripts) {
            QFile file(folder + QLatin1Char('/') + QString::fromUtf8(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        return folder;
    }

    QString dbPath() const { return m_folder.file(QStringLiteral("new.db")); }

    // Looks for the database file and its -wal, -shm and -journal names, since a failed build must
    // leave none of them.
    bool anyDatabaseFileLeft() const
    {
        for (const char* suffix : { "", "-wal", "-shm", "-journal" })
            if (QFile::exists(dbPath() + QLatin1String(suffix)))
                return true;
        return false;
    }

    tsln::test::TempFolder m_folder;
};

TEST_F(DatabaseLoaderTest, RunsTheScriptsInFileNameOrder)
{
    // Each script needs the one before it; "readme.txt" is not a script.
    const QString folder = schema({
        { "20_rows.sql", "INSERT INTO T (A) SELECT N FROM S;" },
        { "10_more.sql", "CREATE TABLE S (N INTEGER); INSERT INTO S VALUES (7), (8);" },
        { "01_tables.sql", "\xEF\xBB\xBF" "CREATE TABLE T (A INTEGER);" }, // saved with a byte-order mark
        { "readme.txt", "not SQL" },
    });
    // In name order 01, 10, 20: T is created, S gets 7 and 8, and their sum 15 lands in T; any
    // other order fails on a missing table.
    createDatabase(dbPath(), folder);
    auto connection = Connection::openExisting(dbPath());
    Query q(connection.get());
    q.SetSQL({ QStringLiteral("SELECT SUM(A) FROM T") });
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 15);
}

TEST_F(DatabaseLoaderTest, RefusesAnExistingFileAndLeavesItAlone)
{
    const QString folder = schema({ { "01.sql", "CREATE TABLE T (A INTEGER);" } });
    // The empty content shows that even an empty file at the path counts as existing and is kept
    // as it was.
    for (const QByteArray& content : { QByteArray("precious data"), QByteArray() }) {
        SCOPED_TRACE(content.toStdString());
        QFile file(dbPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        EXPECT_THROW(createDatabase(dbPath(), folder), DbError);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content);
        file.close();
        // Removed so the next case meets the same empty path.
        QFile::remove(dbPath());
    }
}

TEST_F(DatabaseLoaderTest, AFailureLeavesNoFileBehind)
{
    const struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> scripts;
        const char* messageStart;
    } cases[] = {
        { "a broken second script",
            { { "01_tables.sql", "CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1);" },
                { "02_broken.sql", "INSERT INTO T VALUES (2); INSERT INTO MISSING VALUES (3);" } },
            "02_broken.sql: no such table: MISSING" },
        { "a folder without scripts", { { "notes.txt", "nothing" } }, "The schema folder" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty schema folder so no script of the previous case runs
        // again.
        QDir(m_folder.file(QStringLiteral("schema"))).removeRecursively();
        try {
            createDatabase(dbPath(), schema(c.scripts));
            ADD_FAILURE() << "no error";
        } catch (const DbError& error) {
            // A failing script's message starts with its file name, and a folder without any .sql
            // file fails with a message of its own.
            EXPECT_TRUE(error.message().startsWith(QString::fromUtf8(c.messageStart))) << error.what();
        }
        // Even when the first script had already created a table and inserted a row, nothing of
        // the new database remains.
        EXPECT_FALSE(anyDatabaseFileLeft());
    }
}

TEST_F(DatabaseLoaderTest, ScriptsReadContentFilesBesideTheSchemaFolder)
{
    QDir().mkpath(m_folder.file(QStringLiteral("letters")));
    QFile letter(m_folder.file(QStringLiteral("letters/one.rtf")));
    ASSERT_TRUE(letter.open(QIODevice::WriteOnly));
    // The length 28 is given so the embedded NUL and the bytes after it are kept; the stored blob
    // must match all 28.
    const QByteArray bytes("{\\rtf1 caf\xE9 \\\\a.NAME\\\\}\0tail", 28);
    letter.write(bytes);
    letter.close();
    // RESOURCEFILE takes a path relative to the folder that holds the schema folder, here
    // letters/one.rtf.
    const QString folder = schema({ { "01.sql",
        "CREATE TABLE T (BODY BLOB); INSERT INTO T VALUES (RESOURCEFILE('letters/one.rtf'));" } });
    createDatabase(dbPath(), folder);
    auto connection = Connection::openExisting(dbPath());
    Query q(connection.get());
    q.SetSQL({ QStringLiteral("SELECT BODY FROM T") });
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsBytes(), bytes);
}

TEST_F(DatabaseLoaderTest, AContentFileOutsideTheResourcesOrMissingFailsTheScript)
{
    // Paths that climb out through .., however deep, and absolute paths are refused by name; a
    // missing file inside gives a read error instead.
    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        { "../secret.txt", "01.sql: RESOURCEFILE refuses the path '../secret.txt'" },
        { "letters/../../secret.txt", "01.sql: RESOURCEFILE refuses the path 'letters/../../secret.txt'" },
        { "/etc/hostname", "01.sql: RESOURCEFILE refuses the path '/etc/hostname'" },
        { "letters/missing.rtf", "01.sql: RESOURCEFILE cannot read letters/missing.rtf" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QDir(m_folder.file(QStringLiteral("schema"))).removeRecursively();
        // The path of each case is spliced into the RESOURCEFILE call of a one-script schema.
        const QByteArray sql = QByteArray("CREATE TABLE T (BODY BLOB); INSERT INTO T VALUES (RESOURCEFILE('")
            + c.path + "'));";
        try {
            createDatabase(dbPath(), schema({ { "01.sql", sql.constData() } }));
            ADD_FAILURE() << "no error";
        } catch (const DbError& error) {
            EXPECT_TRUE(error.message().startsWith(QString::fromUtf8(c.message))) << error.what();
        }
        EXPECT_FALSE(anyDatabaseFileLeft());
    }
}

} // namespace
} // namespace tsln::db::test
