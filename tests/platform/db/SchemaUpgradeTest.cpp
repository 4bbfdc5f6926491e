#include "platform/db/Connection.h"
#include "platform/db/DatabaseLoader.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tsln::db::test {
namespace {

// The tables every schema of the program has, which an upgrade refreshes.
const char* const ShippedTables
    = "CREATE TABLE COLUMNTYPES (COLUMNNAME TEXT PRIMARY KEY, TYPENAME TEXT);"
      "CREATE TABLE LETTER (LETTERID INTEGER PRIMARY KEY, SECTIONID INTEGER, TITLE TEXT, SYSTEMLETTER INTEGER,"
      " DATASET TEXT, BODY BLOB, REQUIREDFIELDS TEXT, PRINTITEMTYPE TEXT);";

class SchemaUpgradeTest : public ::testing::Test {
protected:
    // The name is relative to the schema folder, and parent folders are made first so names such
    // as "upgrade/002-b.sql" work. Opening WriteOnly truncates, so writing a name again replaces
    // the whole file.
    void write(const QString& name, const QByteArray& text)
    {
        const QString path = QDir(schema).filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // A file made by the build whose schema is 01.sql with upgrade steps up to 001.
    void makeFileOfVersionOne()
    {
        // The created file holds one row of T with A = 1 and, with step 001 as the highest, gets
        // user_version 1, as the first test checks.
        write("01.sql", QByteArray(ShippedTables) + "CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1);");
        write("upgrade/001-t.sql", "CREATE TABLE IF NOT EXISTS T (A INTEGER);");
        createDatabase(path, schema);
    }

    qint64 scalar(const QString& sql)
    {
        // A new connection for every read sees the file as the last create or upgrade left it; the
        // result is the first column of the first row.
        auto connection = Connection::openExisting(path);
        Statement statement(*connection, sql);
        statement.step();
        return statement.columnInt64(0);
    }

    // The schema folder and the database file both live inside the temporary folder, so each test
    // starts with neither.
    tsln::test::TempFolder folder;
    const QString schema = folder.file(QStringLiteral("db"));
    const QString path = folder.file(QStringLiteral("user.db"));
};

TEST_F(SchemaUpgradeTest, ANewFileHasTheNewestVersionAndTheStepsAboveTheFilesRun)
{
    makeFileOfVersionOne();
    EXPECT_EQ(scalar("PRAGMA user_version"), 1);
    // The next build adds a column; its step runs, the first one does not run again.
    write("01.sql", QByteArray(ShippedTables) + "CREATE TABLE T (A INTEGER, B TEXT DEFAULT 'b');");
    write("upgrade/001-t.sql", "THIS WOULD FAIL;");
    write("upgrade/002-b.sql", "ALTER TABLE T ADD B TEXT DEFAULT 'b'; UPDATE T SET A = A + 1;");
    const UpgradeResult result = upgradeDatabase(path, schema);
    EXPECT_EQ(result.fromVersion, 1);
    EXPECT_EQ(result.toVersion, 2);
    EXPECT_EQ(scalar("PRAGMA user_version"), 2);
    EXPECT_EQ(scalar("SELECT A FROM T WHERE B = 'b'"), 2);
}

TEST_F(SchemaUpgradeTest, AFailedStepLeavesTheFileAsItWasAndSaysSo)
{
    makeFileOfVersionOne();
    // Raw bytes of the version-one file, so the file after the failed upgrade can be compared
    // whole.
    const QByteArray before = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    write("upgrade/002-b.sql", "ALTER TABLE T ADD B TEXT;");
    // Step 002 succeeds and 003's UPDATE runs before its INSERT fails. All of it must be undone: A
    // stays 1, user_version stays 1, and the message names 3, the highest step, as the target.
    write("upgrade/003-broken.sql", "UPDATE T SET A = 5; INSERT INTO MISSING VALUES (1);");
    try {
        upgradeDatabase(path, schema);
        ADD_FAILURE() << "no error";
    } catch (const DbError& error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("The database %1 could not be upgraded from schema version 1 to 3; it is left as it "
                           "was. 003-broken.sql: no such table: MISSING")
                .arg(path));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(scalar("PRAGMA user_version"), 1);
    EXPECT_EQ(scalar("SELECT A FROM T"), 1);
}

TEST_F(SchemaUpgradeTest, AFileOfANewerBuildOrBadStepsAreRefused)
{
    makeFileOfVersionOne();
    const struct {
        const char* name;
        const char* file;
        const char* messageStart;
    } cases[] = {
        { "a newer file", nullptr, "The database %1 was made by a newer version of the program (schema version 1;" },
        { "two steps with one number", "upgrade/001-again.sql", "The upgrade steps " },
        { "a step without a number", "upgrade/more.sql", "The upgrade step " },
    };
    // With the upgrade folder gone, the first case finds no steps above or at the file's version
    // 1, so the file counts as newer.
    QDir(schema + QStringLiteral("/upgrade")).removeRecursively();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file) {
            // Both step cases keep 001-t.sql. The repeated case adds a second file numbered 001,
            // and the other adds more.sql, which has no number.
            write("upgrade/001-t.sql", "SELECT 1;");
            write(c.file, "SELECT 1;");
        }
        try {
            upgradeDatabase(path, schema);
            ADD_FAILURE() << "no error";
        } catch (const DbError& error) {
            // The %1 in the expected start is replaced with the file's path, and only the start of
            // the message is compared.
            EXPECT_TRUE(error.message().startsWith(QString::fromUtf8(c.messageStart).replace(QStringLiteral("%1"), path)))
                << error.what();
        }
        // The folder is cleared after each case so one case's steps never reach the next; every
        // refusal must leave the version at 1.
        QDir(schema + QStringLiteral("/upgrade")).removeRecursively();
        EXPECT_EQ(scalar("PRAGMA user_version"), 1);
    }
}

} // namespace
} // namespace tsln::db::test
