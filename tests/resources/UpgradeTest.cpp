/*
 * Checks that upgrading a database file made by an earlier build brings it to the newest schema
 * and this build's shipped letters, keeps the consumer's own rows and changed template, and leaves
 * the file untouched when run again. Each UpgradeTest copies the fixture file into its own
 * temporary folder as TSLN.MDB, so every test upgrades a fresh copy. Results are read through
 * column(), which opens the file anew for each query and returns the first field of every row as
 * UTF-8 text. Schema checks compare the upgraded file with a new file created from the same schema
 * folder. A separate test checks that the upgrade's list of shipped letter hashes covers every
 * letter file.
 */
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLoader.h"
#include "platform/db/Query.h"
#include "tests/support/TempFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tsln::test {
namespace {

const QString Schema = QStringLiteral(TSLN_SOURCE_DIR "/resources/db");

// A file that cannot be opened records a non-fatal failure naming the path, and the caller still
// gets readAll's result, so the comparison that follows fails too.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The name is relative to the letters folder, e.g. "03-billing-error-dispute.rtf".
QByteArray shippedLetter(const char* name)
{
    return fileBytes(QStringLiteral(TSLN_SOURCE_DIR "/resources/letters/") + QLatin1String(name));
}

// A consumer's file made by a build before schema versions (tests/fixtures/db/make-earlier-build.sh).
class UpgradeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TSLN_FIXTURES_DIR "/db/earlier-build.mdb"), path));
        // QFile::copy carries over the source's permissions, so the copy is made owner-writable
        // before the upgrade has to write to it.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    // The connection lives only for this call, so each read sees what is on disk at that moment.
    // Fields are taken as bytes and decoded as UTF-8, which lets a BLOB letter body be compared
    // with a file's text.
    QStringList column(const QString& databasePath, const QString& sql)
    {
        auto connection = db::Connection::openExisting(databasePath);
        db::Query query(connection.get());
        query.SetSQL({ sql });
        query.Open();
        QStringList values;
        for (query.First(); !query.Eof(); query.Next())
            values << QString::fromUtf8(query.Fields(0)->AsBytes());
        return values;
    }
    QStringList column(const QString& sql) { return column(path, sql); }

    // Declared before path on purpose: members are built in declaration order and path's
    // initializer calls folder.file.
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("TSLN.MDB"));
};

TEST_F(UpgradeTest, AnEarlierFileGetsTheNewSchemaAndLetters)
{
    // fromVersion is 0 because the earlier file carries no schema version.
    const db::UpgradeResult result = db::upgradeDatabase(path, Schema);
    EXPECT_EQ(result.fromVersion, 0);
    EXPECT_EQ(result.toVersion, db::newestSchemaVersion(Schema));
    EXPECT_GE(result.toVersion, 1);
    EXPECT_EQ(column(QStringLiteral("PRAGMA user_version")), QStringList { QString::number(result.toVersion) });

    // Tables, indexes and views as a new file of this build has them.
    const QString fresh = folder.file(QStringLiteral("fresh.mdb"));
    // Built from the same schema folder, so any difference in the comparisons below comes from the
    // upgrade alone.
    db::createDatabase(fresh, Schema);
    // The full CREATE text is compared along with type and name, so a column, index or view
    // defined even slightly differently fails.
    const QString objects = QStringLiteral("SELECT type || ' ' || name || ': ' || COALESCE(sql, '') FROM "
                                           "sqlite_master ORDER BY type, name");
    EXPECT_EQ(column(objects), column(fresh, objects));
    EXPECT_EQ(column(QStringLiteral("SELECT COLUMNNAME || '=' || TYPENAME FROM COLUMNTYPES ORDER BY 1")),
        column(fresh, QStringLiteral("SELECT COLUMNNAME || '=' || TYPENAME FROM COLUMNTYPES ORDER BY 1")));

    // An unchanged shipped letter (3 had an older body) is this build's; every shipped letter
    // checks this build's required fields.
    EXPECT_EQ(column(QStringLiteral("SELECT BODY FROM LETTER WHERE LETTERID = 3")),
        QStringList { QString::fromUtf8(shippedLetter("03-billing-error-dispute.rtf")) });
    // Letters 1 to 15 are the shipped ones; a consumer's own letters, numbered higher, are left
    // out of the comparison.
    const QString required = QStringLiteral("SELECT LETTERID || ' ' || REQUIREDFIELDS FROM LETTER "
                                            "WHERE LETTERID <= 15 ORDER BY LETTERID");
    EXPECT_EQ(column(required), column(fresh, required));
}

TEST_F(UpgradeTest, TheUsersRowsAndChangedTemplateAreKept)
{
    // One line per kind of user row, prefixed so the lines can be told apart; letter 7 is the
    // changed template, and its body is cast to text so it can be compared.
    const QString userRows = QStringLiteral(
        "SELECT 'user ' || FIRSTNAME || ' ' || LASTNAME || ' ' || SSN || ' ' || BDATE FROM [USER]"
        " UNION ALL SELECT 'address ' || ADDRESS || ' ' || CITY || ' ' || ZIP FROM USERADDRESS"
        " UNION ALL SELECT 'bureau ' || DSPBUREAUNAME || ' ' || DSPADDRESS FROM USERBUREAU"
        " UNION ALL SELECT 'item ' || ACCTNAME || ' ' || ACCTNO || ' ' || REASONLONG FROM USERDISPUTEITEM"
        " UNION ALL SELECT 'waiting ' || LETTERID || ' ' || USERDISPUTEITEMID FROM PRINTDISPS"
        " UNION ALL SELECT 'setting ' || INFOKEY || '=' || INFOVALUE FROM SYSINFO"
        " UNION ALL SELECT 'letter ' || LETTERID || ' ' || TITLE || ' ' || CAST(BODY AS TEXT) FROM LETTER"
        " WHERE LETTERID IN (7, 16)");
    const QStringList before = column(userRows);
    // Makes sure the fixture really holds these 8 rows; otherwise the equality after the upgrade
    // would pass on nothing.
    ASSERT_EQ(before.size(), 8);
    db::upgradeDatabase(path, Schema);
    EXPECT_EQ(column(userRows), before);
    // The changed template keeps its body and is checked with the shipped required fields.
    EXPECT_EQ(column(QStringLiteral("SELECT REQUIREDFIELDS FROM LETTER WHERE LETTERID = 7")),
        column(QStringLiteral("SELECT REQUIREDFIELDS FROM LETTER WHERE LETTERID = 8")));
}

TEST_F(UpgradeTest, ASecondStartChangesNothing)
{
    db::upgradeDatabase(path, Schema);
    // Whole-file bytes are compared, so any write on the second run fails the test, even one that
    // would leave every row's value the same.
    const QByteArray upgraded = fileBytes(path);
    const db::UpgradeResult again = db::upgradeDatabase(path, Schema);
    EXPECT_FALSE(again.upgraded());
    EXPECT_EQ(fileBytes(path), upgraded);
}

// The upgrade knows a letter as the program's by its body's hash: every body shipped must be
// listed, or a consumer's unchanged letter would be taken for their own and never refreshed.
TEST(ShippedLetterHashes, ListEveryShippedBody)
{
    // The whole list is read as one string and searched line by line below.
    const QString list = QString::fromUtf8(fileBytes(Schema + QStringLiteral("/upgrade/shipped-letters.txt")));
    const QDir letters(QStringLiteral(TSLN_SOURCE_DIR "/resources/letters"));
    const QStringList files = letters.entryList({ QStringLiteral("*.rtf") }, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray hash
            = QCryptographicHash::hash(fileBytes(letters.filePath(name)), QCryptographicHash::Sha256).toHex();
        // The leading number of a file name becomes the letter id: "03-billing-error-dispute.rtf"
        // gives "3" followed by a space and the hex SHA-256 of the file.
        const QString line = QString::number(name.section(QLatin1Char('-'), 0, 0).toInt()) + QLatin1Char(' ')
            + QString::fromLatin1(hash);
        // The newline is appended so a line counts only as a whole line; the last entry in the
        // list therefore also needs a trailing newline.
        EXPECT_TRUE(list.contains(line + QLatin1Char('\n')))
            << "add \"" << line.toStdString() << "\" to resources/db/upgrade/shipped-letters.txt";
    }
}

} // namespace
} // namespace tsln::test
