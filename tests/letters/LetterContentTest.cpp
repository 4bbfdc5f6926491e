/*
 * Builds a fresh database from the shipped scripts for each test and checks the shipped letters
 * against the views they are merged with. SetUp creates TSLN.MDB in a temporary folder from
 * resources/db and opens one connection; exec and columnsOf run statements and list a view's
 * columns on that connection. The first test checks each letter's section, data set, item type,
 * title and REQUIREDFIELDS lines against its view's columns, and the queues' letters. The second
 * gives a consumer only a previous address and expects exactly the address fields missing in all
 * 15 letters. The third checks which keys each caller's condition selects, and in what order.
 */
#include "letters/uPrintMerge.h"
#include "tests/letters/LetterMergeSupport.h"
#include "tests/support/TempFolder.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseLoader.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace tsln::test
{
namespace
{

// Each test gets its own folder and database, so the rows one test inserts are never seen by
// another.
class LetterContent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString path = m_folder.file(QStringLiteral("TSLN.MDB"));
        // The database must exist before openExisting can open it; it is built from the source
        // tree's scripts, so the tests check what those scripts produce.
        db::createDatabase(path, QStringLiteral(TSLN_SOURCE_DIR "/resources/db"));
        m_connection = db::Connection::openExisting(path);
    }

    // Runs one statement that returns no rows, such as the INSERTs that give the views something
    // to show.
    void exec(const QString& sql)
    {
        db::Query query(m_connection.get());
        query.SetSQL({ sql });
        query.ExecSQL();
    }

    // Opens SELECT * on the view only to read its field names, upper-cased so that REQUIREDFIELDS
    // keys and filter columns match whatever case the view uses (UserBureauId becomes
    // USERBUREAUID). The view name goes into the SQL as given.
    std::set<QString> columnsOf(const QString& view)
    {
        db::Query query(m_connection.get());
        query.SetSQL({ QStringLiteral("SELECT * FROM ") + view });
        query.Open();
        std::set<QString> names;
        for (int i = 0; i < query.FieldCount(); ++i)
            names.insert(query.Fields(i)->FieldName().toUpper());
        return names;
    }

    // Declared before m_connection, so it is destroyed after it: the connection is closed before
    // the folder holding its file goes.
    TempFolder m_folder;
    std::unique_ptr<db::Connection> m_connection;
};

// The ids the wizards and the queues print by, with the view each one is merged with and the
// columns its callers' conditions name.
TEST_F(LetterContent, EveryLetterHasItsViewAndItsRequiredFieldsAreColumnsOfIt)
{
    // Letter ids firstId to lastId inclusive share one section, data set and item type;
    // filterColumns are the columns the callers' WHERE conditions name for that data set.
    const struct {
        int firstId, lastId, section;
        const char* dataSet;
        const char* itemType;
        std::set<QString> filterColumns;
    } groups[] = {
        { 1, 6, 320, "PRINTCREDITORCOMM", "CREDITOR", {} },
        { 7, 11, 310, "PRINTUSERDISPUTE", "DISPUTE",
            { QStringLiteral("USERBUREAUID"), QStringLiteral("LETTERID") } },
        { 12, 12, 330, "PRINTPOSITIVEACCT", "POSACCT",
            { QStringLiteral("USERPACCOUNTID"), QStringLiteral("USERBUREAUID") } },
        { 13, 15, 340, "PRINTREPORTREQUEST", "BUREAU", { QStringLiteral("USERBUREAUID") } },
    };
    db::Query letters(m_connection.get());
    letters.SetSQL({ QStringLiteral("SELECT LETTERID, SECTIONID, SYSTEMLETTER, DATASET, PRINTITEMTYPE, "
                                    "REQUIREDFIELDS, TITLE FROM LETTER ORDER BY LETTERID") });
    letters.Open();
    // The shipped database holds exactly 15 letters, ids 1 to 15, all covered by the groups.
    EXPECT_EQ(letters.RecordCount(), 15);
    for (const auto& g : groups) {
        // Read once per group, since every letter of the group merges with the same view.
        const std::set<QString> columns = columnsOf(QString::fromLatin1(g.dataSet));
        for (const QString& column : g.filterColumns)
            EXPECT_TRUE(columns.count(column)) << g.dataSet << " lacks " << column.toStdString();
        for (int id = g.firstId; id <= g.lastId; ++id) {
            SCOPED_TRACE("letter " + std::to_string(id));
            // An ASSERT here ends the whole test, since a letter missing from the table leaves
            // nothing to check the rest against.
            ASSERT_TRUE(letters.Locate(QStringLiteral("LETTERID"), id));
            EXPECT_EQ(letters.FieldByName(QStringLiteral("SECTIONID"))->AsInteger(), g.section);
            EXPECT_TRUE(letters.FieldByName(QStringLiteral("SYSTEMLETTER"))->AsBoolean());
            EXPECT_EQ(letters.FieldByName(QStringLiteral("DATASET"))->AsString().toStdString(), g.dataSet);
            EXPECT_EQ(
                letters.FieldByName(QStringLiteral("PRINTITEMTYPE"))->AsString().toStdString(), g.itemType);
            EXPECT_FALSE(letters.FieldByName(QStringLiteral("TITLE"))->AsString().isEmpty());
            // REQUIREDFIELDS holds one "COLUMN=label" line per field; SkipEmptyParts drops blank
            // lines such as the one after a trailing newline.
            const QStringList lines = letters.FieldByName(QStringLiteral("REQUIREDFIELDS"))
                                          ->AsString()
                                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            EXPECT_GE(lines.size(), 4);
            for (const QString& line : lines) {
                SCOPED_TRACE(line.toStdString());
                const qsizetype equals = line.indexOf(QLatin1Char('='));
                // Greater than 0 rejects both a line without '=' (indexOf gives -1) and a line
                // with no column name before it.
                ASSERT_GT(equals, 0);
                // For "ADDRESS=Your current address" the column ADDRESS must be among the view's
                // columns, and the label after '=' must not be blank.
                EXPECT_TRUE(columns.count(line.left(equals).trimmed().toUpper()));
                EXPECT_FALSE(line.mid(equals + 1).trimmed().isEmpty());
            }
        }
    }
    // Every queue that prints names a letter whose view can be narrowed by bureau and letter.
    db::Query queued(m_connection.get());
    // A LEFT JOIN keeps a queue whose LETTERID matches no letter: its DATASET comes back null and
    // fails the comparison instead of quietly dropping out.
    queued.SetSQL({ QStringLiteral("SELECT Q.QUEUEID, L.DATASET FROM QUEUELETTERS Q "
                                   "LEFT JOIN LETTER L ON L.LETTERID = Q.LETTERID ORDER BY Q.QUEUEID") });
    queued.Open();
    EXPECT_EQ(queued.RecordCount(), 5);
    for (queued.First(); !queued.Eof(); queued.Next())
        EXPECT_EQ(queued.Fields(1)->AsString(), QStringLiteral("PRINTUSERDISPUTE"));
}

// A consumer who has only a previous address: every letter's first row lacks exactly the
// current address, so the letter merge lists it instead of printing a letter without it.
TEST_F(LetterContent, WithoutACurrentAddressEveryLetterMissesTheAddress)
{
    // USER is bracketed because it is an SQL keyword.
    exec(QStringLiteral("INSERT INTO [USER] (USERID, FIRSTNAME, LASTNAME, BDATE, SSN) "
                        "VALUES (1, 'Ann', 'Lee', '1975-03-02 00:00:00', '123-45-6789')"));
    // ISCURRENT 0 and ISPREVIOUS 1: the consumer's only address is a previous one.
    exec(
        QStringLiteral("INSERT INTO USERADDRESS (USERID, ISCURRENT, ISPREVIOUS, ADDRESS, CITY, STATEID, ZIP) "
                       "VALUES (1, 0, 1, '1 Old St', 'Peoria', 15, '61602')"));
    exec(
        QStringLiteral("INSERT INTO USERBUREAU (USERBUREAUID, USERID, BUREAUID, DSPBUREAUNAME, DSPADDRESS, "
                       "DSPCITY, DSPSTATEID, DSPZIP, RPTBUREAUNAME, RPTADDRESS, RPTCITY, RPTSTATEID, RPTZIP, "
                       "PSTBUREAUNAME, PSTADDRESS, PSTCITY, PSTSTATEID, PSTZIP, FEE) VALUES "
                       "(1, 1, 2, 'Experian', 'P.O. Box 4500', 'Allen', 44, '75013', 'Experian', "
                       "'P.O. Box 2002', 'Allen', 44, '75013', 'Experian', 'P.O. Box 4500', 'Allen', 44, "
                       "'75013', 10)"));
    exec(QStringLiteral(
        "INSERT INTO USERDISPUTEITEM (USERDISPUTEITEMID, USERID, USERBUREAUID, ACCTNAME, ACCTNO, "
        "REASONLONG, CONSUMERSTATEMENT) VALUES (1, 1, 1, 'Acme', '12', 'Not mine.', 'I dispute it.')"));
    // One row for each dispute letter, 7 to 11, each naming user bureau 1 and dispute item 1, so
    // every dispute letter's view has a row.
    exec(QStringLiteral("INSERT INTO PRINTDISPS VALUES (7, 1, 1, 2, 0), (8, 1, 1, 3, 0), (9, 1, 1, 4, 0), "
                        "(10, 1, 1, 5, 0), (11, 1, 1, 6, 0)"));
    exec(QStringLiteral(
        "INSERT INTO USERCREDITOR (USERCREDITORID, USERID, NAME, ADDRESS, CITY, STATEID, "
        "ZIP, ACCNODESCR) VALUES (1, 1, 'Acme', '1 Bank Plaza', 'Chicago', 15, '60601', '77')"));
    exec(QStringLiteral(
        "INSERT INTO USERCREDITORCOMM (USERID, USERCREDITORID, LETTERID, DEBTTOTAL, OFFERAMOUNT, "
        "PAYMENTAMT, INSTALLMENTS, LASTBILLDATE, CHARGEAMT, RQSTREASON1) VALUES "
        "(1, 1, 1, 1000, 350, 116.67, 3, '2026-02-14 00:00:00', 89.95, 'Job lost.')"));
    exec(QStringLiteral(
        "INSERT INTO USERPOSITIVEACCT (USERPACCOUNTID, USERID, NAME, ACCTNO) VALUES (4, 1, 'Rent', '9')"));

    // Compared as a whole list, so a letter missing any other field, or listing these in another
    // order, fails.
    const QStringList address
        = { QStringLiteral("Your current address"), QStringLiteral("The city of your current address"),
              QStringLiteral("The state of your current address"),
              QStringLiteral("The ZIP code of your current address") };
    for (int id = 1; id <= 15; ++id) {
        SCOPED_TRACE("letter " + std::to_string(id));
        const ShippedLetter letter = loadLetter(*m_connection, id);
        // The same conditions the callers build: creditor letters 1 to 6 unfiltered, dispute
        // letters by bureau and letter, letter 12 by positive account and bureau, 13 to 15 by
        // bureau alone, in the mixed case the callers write.
        const QString condition = id <= 6 ? QString()
            : id <= 11                    ? QStringLiteral("USERBUREAUID=1 AND LETTERID=%1").arg(id)
            : id == 12                    ? QStringLiteral("UserPAccountId in (4) and UserBureauId=1")
                                          : QStringLiteral("UserBureauId=1");
        const auto view = copyViewRows(*m_connection, letter.dataSet, condition);
        // With one consumer, one bureau and one row of each kind, every view must give exactly one
        // row.
        ASSERT_EQ(view->query.RecordCount(), 1);
        EXPECT_EQ(MissingRequiredFields(
                      letter.requiredFields.split(QLatin1Char('\n'), Qt::SkipEmptyParts), view->query),
            address);
    }
}

// The conditions the queue screen and the wizards build select exactly their rows, in the order
// the letters list them.
TEST_F(LetterContent, TheCallersConditionsSelectTheirRows)
{
    // Two users, so the cases can show that another user's rows never get through a condition.
    exec(QStringLiteral(
        "INSERT INTO [USER] (USERID, FIRSTNAME, LASTNAME) VALUES (1, 'Ann', 'Lee'), (2, 'Bo', 'Kim')"));
    exec(QStringLiteral("INSERT INTO USERBUREAU (USERBUREAUID, USERID, DSPBUREAUNAME) VALUES "
                        "(1, 1, 'One'), (2, 1, 'Two'), (3, 2, 'Other user')"));
    exec(QStringLiteral(
        "INSERT INTO USERDISPUTEITEM (USERDISPUTEITEMID, USERID, USERBUREAUID, ACCTNAME) VALUES "
        "(1, 1, 1, 'A'), (2, 1, 1, 'B'), (3, 1, 2, 'C'), (4, 2, 3, 'D')"));
    // Dispute 2 is inserted before dispute 1 for letter 7, so the expected order {1, 2} must come
    // from the view, not from insertion order.
    exec(QStringLiteral("INSERT INTO PRINTDISPS VALUES (7, 1, 2, 2, 0), (7, 1, 1, 2, 0), (7, 2, 3, 2, 0), "
                        "(8, 1, 1, 3, 0), (7, 3, 4, 2, 0)"));
    exec(QStringLiteral("INSERT INTO USERPOSITIVEACCT (USERPACCOUNTID, USERID, NAME) VALUES "
                        "(4, 1, 'Zeta'), (9, 1, 'Alpha'), (10, 1, 'Not chosen'), (11, 2, 'Other user')"));
    exec(QStringLiteral(
        "INSERT INTO USERCREDITORCOMM (USERCREDITORCOMMID, USERID, LETTERID) VALUES (6, 1, 2)"));

    // key is the column read from each selected row; keys lists the expected values in the
    // expected order.
    const struct {
        const char* dataSet;
        const char* condition;
        const char* key;
        QList<qint64> keys;
    } cases[] = {
        { "PRINTUSERDISPUTE", "USERBUREAUID=1 AND LETTERID=7", "USERDISPUTEITEMID", { 1, 2 } },
        { "PRINTUSERDISPUTE", "USERBUREAUID=1 AND LETTERID=8", "USERDISPUTEITEMID", { 1 } },
        { "PRINTUSERDISPUTE", "USERBUREAUID=2 AND LETTERID=7", "USERDISPUTEITEMID", { 3 } },
        { "PRINTPOSITIVEACCT", "UserPAccountId in (4,9) and UserBureauId=2", "USERPACCOUNTID", { 9, 4 } },
        { "PRINTPOSITIVEACCT", "UserPAccountId in (11) and UserBureauId=2", "USERPACCOUNTID", {} },
        { "PRINTREPORTREQUEST", "UserBureauId=2", "USERBUREAUID", { 2 } },
        { "PRINTCREDITORCOMM", "", "USERCREDITORCOMMID", { 6 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dataSet) + " " + c.condition);
        const auto view
            = copyViewRows(*m_connection, QString::fromLatin1(c.dataSet), QString::fromLatin1(c.condition));
        // The keys are read through the data set the merge would use, in its row order, so the
        // comparison checks order as well as membership.
        mg::TMgDataSet& data = *view->data;
        QList<qint64> keys;
        for (data.First(); !data.Eof(); data.Next())
            keys << data.FindField(c.key)->AsInteger();
        EXPECT_EQ(keys, c.keys);
    }
}

} // namespace
} // namespace tsln::test
