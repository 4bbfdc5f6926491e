// A long list reads its rows as they are reached: it must show the rows, count and navigation a
// list read whole at Open shows, whatever is written while it is open.

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/platform/db/DbFixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

namespace tsln::db::test
{
namespace
{

// Far more rows than a list reads at Open, so most of them are read later.
constexpr int ListRows = 300;

// SetUp fills LISTROW anew before each test. The helpers then compare what a Query shows, walked
// by cursor or read by row index, with what a plain Statement reads from the same connection.
class QueryReadingTest : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // The recursive CTE inserts i = 1 to ListRows with NAME 'row i' and N = i % 3, so N runs
        // 1, 2, 0, 1 and so on. AUTOINCREMENT on the new table gives id i to row i, which lets
        // tests expect record n to hold id n and name "row n".
        connection().exec(
            QStringLiteral("CREATE TABLE LISTROW (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT COLLATE "
                           "NOCASE, N INTEGER);"
                           "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1)"
                           " INSERT INTO LISTROW (NAME, N) SELECT 'row ' || i, i % 3 FROM k;")
                .arg(ListRows));
    }

    std::unique_ptr<Query> list()
    {
        // ORDER BY ID keeps record n on id n until rows are deleted or added through the list,
        // which the record numbers in the tests rely on.
        return opened({ QStringLiteral("SELECT ID, NAME, N FROM LISTROW ORDER BY ID") });
    }

    // The ids as the database holds them now, read without a Query.
    std::vector<qint64> storedIds(const QString& where = QStringLiteral("1"))
    {
        std::vector<qint64> ids;
        // The condition is pasted into the SQL as is: the default "1" keeps every row, and a
        // filter's text such as "N = 1" gives the ids that filter should leave.
        Statement statement(
            connection(), QStringLiteral("SELECT ID FROM LISTROW WHERE %1 ORDER BY ID").arg(where));
        while (statement.step())
            ids.push_back(statement.columnInt64(0));
        return ids;
    }

    static std::vector<qint64> walkedIds(Query& q)
    {
        std::vector<qint64> ids;
        // The cursor reaches each row in turn and is left at Eof, so callers that go on moving
        // start from the end.
        for (q.First(); !q.Eof(); q.Next())
            ids.push_back(q.Fields(0)->AsInteger());
        return ids;
    }

    static std::vector<qint64> idsByRow(Query& q)
    {
        std::vector<qint64> ids;
        // Reads cells by index without moving the cursor, so RecordCount and ValueAt must both
        // cover rows no move has reached yet.
        for (int row = 0; row < q.RecordCount(); ++row)
            ids.push_back(q.Fields(0)->ValueAt(row).toLongLong());
        return ids;
    }

    // Size of SQLite's write-ahead log beside the database. After a checkpoint it drops to 0 only
    // when no open reader still needs the older pages kept in it.
    qint64 walBytes() const { return QFileInfo(dbPath() + QStringLiteral("-wal")).size(); }
};

TEST_F(QueryReadingTest, ALongListShowsEveryRowOnceInOrder)
{
    const std::vector<qint64> expected = storedIds();
    auto q = list();
    // The count must be right straight after Open, and TextAt(ListRows - 1) reads the last row by
    // index before any move reaches it.
    EXPECT_EQ(q->RecordCount(), ListRows) << "counted before the rows are read";
    EXPECT_EQ(q->Fields(1)->TextAt(ListRows - 1), QStringLiteral("row 300")) << "a cell far down";
    EXPECT_EQ(idsByRow(*q), expected);
    EXPECT_EQ(walkedIds(*q), expected);

    // Each way of reaching a row that has not been read yet, on a fresh list.
    const struct {
        const char* how;
        std::function<void(Query&)> move;
        int recNo;
        bool eof;
    } moves[] = {
        { "Last", [](Query& r) { r.Last(); }, ListRows, true },
        { "SetRecNo", [](Query& r) { r.SetRecNo(250); }, 250, false },
        { "MoveBy past the end", [](Query& r) { EXPECT_EQ(r.MoveBy(1000), ListRows - 1); }, ListRows, true },
        { "MoveBy", [](Query& r) { EXPECT_EQ(r.MoveBy(199), 199); }, 200, false },
        { "Locate",
            [](Query& r) {
                EXPECT_TRUE(r.Locate(
                    QStringLiteral("NAME"), QStringLiteral("ROW 280"), LocateOption::CaseInsensitive));
            },
            280, false },
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.how);
        // Each case opens its own list, so its move is the first to reach those rows. The bookmark
        // taken there must bring the cursor back after First.
        auto r = list();
        move.move(*r);
        EXPECT_EQ(r->RecNo(), move.recNo);
        EXPECT_EQ(r->Eof(), move.eof);
        // expected is indexed from 0 and RecNo counts from 1, hence recNo - 1.
        EXPECT_EQ(r->Fields(0)->AsInteger(), expected[static_cast<size_t>(move.recNo - 1)]);
        EXPECT_EQ(r->RecordCount(), ListRows);
        const Bookmark mark = r->GetBookmark();
        r->First();
        r->GotoBookmark(mark);
        EXPECT_EQ(r->RecNo(), move.recNo);
    }

    auto missing = list();
    // A Locate that finds nothing leaves the cursor on record 1. Record ListRows + 1 and index
    // ListRows lie one past the end and throw instead of reading further.
    EXPECT_FALSE(missing->Locate(QStringLiteral("NAME"), QStringLiteral("row 301")));
    EXPECT_EQ(missing->RecNo(), 1);
    EXPECT_THROW(missing->SetRecNo(ListRows + 1), DbError);
    EXPECT_THROW(missing->Fields(0)->ValueAt(ListRows), DbError);
}

TEST_F(QueryReadingTest, RowsWrittenElsewhereAfterOpenDoNotReachTheOpenList)
{
    const std::vector<qint64> atOpen = storedIds();
    auto q = list();
    // The fixture's connection renames every row, removes ids above 200 and adds one row. The
    // second connection then removes ids up to 100, while nearly all of the list is still unread.
    auto other = Connection::openExisting(dbPath()); // as the status sweep's thread writes
    connection().exec(
        QStringLiteral("UPDATE LISTROW SET NAME = 'changed'; DELETE FROM LISTROW WHERE ID > 200;"
                       "INSERT INTO LISTROW (NAME, N) VALUES ('new', 0);"));
    other->exec(QStringLiteral("DELETE FROM LISTROW WHERE ID <= 100"));

    // The open list must still show the rows as at Open: 300 of them, old names and ids 1 to 300.
    EXPECT_EQ(q->RecordCount(), ListRows);
    EXPECT_EQ(q->Fields(1)->TextAt(ListRows - 1), QStringLiteral("row 300"));
    EXPECT_EQ(walkedIds(*q), atOpen);

    q->Close();
    // Reopening reads the table as it now is: ids 101 to 200 plus the one added row, 100 + 1 = 101
    // records, all named "changed".
    q->Open();
    EXPECT_EQ(walkedIds(*q), storedIds());
    EXPECT_EQ(q->RecordCount(), 101);
    EXPECT_EQ(q->Fields(1)->TextAt(0), QStringLiteral("changed"));
}

TEST_F(QueryReadingTest, EditsAndDeletesThroughTheListKeepItWhole)
{
    auto q = list();
    q->SetRecNo(10);
    q->Edit();
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("edited"));
    q->Post();
    q->SetRecNo(5);
    q->Delete();
    EXPECT_EQ(q->RecNo(), 5);
    EXPECT_EQ(q->Fields(0)->AsInteger(), 6) << "the next row takes the deleted one's place";

    // Delete every row read so far: the list must go on with the rows not read yet.
    q->First();
    // Starting from record 1, every row with an id below 100 is deleted. With 5 already gone that
    // is 98 more, leaving ids 100 to 300, 201 records.
    while (q->Fields(0)->AsInteger() < 100)
        q->Delete();
    EXPECT_FALSE(q->IsEmpty());
    EXPECT_EQ(q->Fields(0)->AsInteger(), 100);

    EXPECT_EQ(q->RecordCount(), static_cast<int>(storedIds().size()));
    EXPECT_EQ(walkedIds(*q), storedIds());
    EXPECT_EQ(idsByRow(*q), storedIds());
    // The test expects an empty QVariant here: id 10, edited above, was removed by the loop.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAME FROM LISTROW WHERE ID = 10")), QVariant())
        << "deleted since";
    ASSERT_TRUE(q->Locate(QStringLiteral("ID"), 300));
    // Deleting the last record must leave the cursor on the new last one, so RecNo equals the
    // count of 200.
    q->Delete();
    EXPECT_EQ(q->RecNo(), q->RecordCount());
    EXPECT_EQ(walkedIds(*q), storedIds());
}

TEST_F(QueryReadingTest, AnEditedRowShowsItsNewValuesInTheList)
{
    auto q = list();
    q->SetRecNo(150);
    q->Edit();
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("edited"));
    q->Post();
    // TextAt takes a 0-based index, so 149 is record 150, the edited one, and 150 is record 151,
    // which keeps its name.
    EXPECT_EQ(q->Fields(1)->TextAt(149), QStringLiteral("edited"));
    EXPECT_EQ(q->Fields(1)->TextAt(150), QStringLiteral("row 151"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAME FROM LISTROW WHERE ID = 150")), QStringLiteral("edited"));
    EXPECT_EQ(q->RecordCount(), ListRows);
}

TEST_F(QueryReadingTest, AnAppendedRowComesAfterEveryRowOfTheList)
{
    auto q = list();
    // The appended row must come after row 300 though most rows had not been read, giving record
    // and count 301, and walking must meet it once.
    q->Append();
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("appended"));
    q->Post();
    EXPECT_EQ(q->RecNo(), ListRows + 1);
    EXPECT_EQ(q->RecordCount(), ListRows + 1);
    EXPECT_EQ(walkedIds(*q), storedIds()) << "the new row once, at the end";

    auto inserted = list();
    inserted->SetRecNo(3);
    inserted->Insert();
    inserted->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("inserted"));
    inserted->Post();
    // The inserted row keeps record 3 in this list though its id comes after every other. So the
    // count is 301 rows at Open plus one, and Last still shows the row appended by the first list.
    EXPECT_EQ(inserted->RecNo(), 3);
    EXPECT_EQ(inserted->RecordCount(), ListRows + 2);
    inserted->Last();
    EXPECT_EQ(inserted->RecNo(), ListRows + 2);
    EXPECT_EQ(inserted->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("appended"));
}

TEST_F(QueryReadingTest, AFilterLooksAtRowsNotReadYet)
{
    auto q = list();
    // With i % 3 = 1 the filter keeps ids 1, 4 … 298. The count and the walk must agree with SQL
    // given the same condition over all 300 rows.
    q->SetFilter(QStringLiteral("N = 1"));
    q->SetFiltered(true);
    EXPECT_EQ(q->RecordCount(), static_cast<int>(storedIds(QStringLiteral("N = 1")).size()));
    EXPECT_EQ(walkedIds(*q), storedIds(QStringLiteral("N = 1")));
    q->SetFiltered(false);
    EXPECT_EQ(walkedIds(*q), storedIds());

    // Opened with the filter set already.
    auto filtered = query({ QStringLiteral("SELECT ID, NAME, N FROM LISTROW ORDER BY ID") });
    // Filter and Filtered are set before Open, so the rows must be filtered from the first read
    // on.
    filtered->SetFilter(QStringLiteral("N = 2"));
    filtered->SetFiltered(true);
    filtered->Open();
    EXPECT_EQ(idsByRow(*filtered), storedIds(QStringLiteral("N = 2")));
}

TEST_F(QueryReadingTest, AColumnWithoutATypeTakesItFromItsFirstValueHoweverFarDown)
{
    // Only ids 290 to 300 keep an N, so HALF is NULL up to row 289, and its first value, from row
    // 290, must still give the column the type Float.
    connection().exec(QStringLiteral("UPDATE LISTROW SET N = NULL WHERE ID < 290"));
    auto q = opened({ QStringLiteral("SELECT ID, N + 0.5 AS HALF FROM LISTROW ORDER BY ID") });
    EXPECT_EQ(q->FieldByName(QStringLiteral("HALF"))->DataType(), FieldType::Float);
    EXPECT_EQ(q->RecordCount(), ListRows);
}

TEST_F(QueryReadingTest, AListInsideATransactionSeesItsUncommittedRows)
{
    Transaction transaction(connection());
    // The list opens on the same connection while the transaction is open, so it counts 301 rows
    // with the uncommitted one last.
    connection().exec(QStringLiteral("INSERT INTO LISTROW (NAME, N) VALUES ('uncommitted', 0)"));
    auto q = list();
    EXPECT_EQ(q->RecordCount(), ListRows + 1);
    q->Last();
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("uncommitted"));
}

// A list read only in part holds the database as it was at Open, which keeps the write-ahead log
// from being cut back: closing or destroying the list must let it go.
TEST_F(QueryReadingTest, AClosedListHoldsNothingBack)
{
    // Rewrites every row, checkpoints, and returns the log's size, which stays above 0 while an
    // open list holds the older state.
    const auto writeAndCheckpoint = [this] {
        connection().exec(QStringLiteral("UPDATE LISTROW SET N = N + 1"));
        connection().checkpointLog();
        return walBytes();
    };
    // Both ways of letting go of a list, closing it and destroying it, must free the log.
    for (const bool destroy : { false, true }) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        auto q = list();
        EXPECT_GT(writeAndCheckpoint(), 0) << "the open list reads on";
        if (destroy)
            q.reset();
        else
            q->Close();
        EXPECT_EQ(writeAndCheckpoint(), 0);
    }

    auto whole = list();
    // Once the list has read every row it holds nothing, so the log can be cut back while the list
    // is still open.
    whole->Last(); // every row read: nothing is held any more
    EXPECT_EQ(writeAndCheckpoint(), 0);
    EXPECT_EQ(whole->RecordCount(), ListRows);
}

TEST_F(QueryReadingTest, SqlThatCannotBeWrappedIsStillCounted)
{
    // The trailing semicolon and line comment stay in the SQL, and the list must still count all
    // 300 rows and walk them as stored.
    auto q = opened({ QStringLiteral("SELECT ID FROM LISTROW WHERE ID > 0; -- every row") });
    EXPECT_EQ(q->RecordCount(), ListRows);
    EXPECT_EQ(walkedIds(*q), storedIds());
}

} // namespace
} // namespace tsln::db::test
