/*
 * Exercises the write path of Query. Edit, Append and Insert enter an editing state, field setters
 * change the buffered row, Post writes it to the one table behind the query and returns to Browse,
 * Cancel drops the changes, and Delete removes the current row. The helpers user(), stored() and
 * count() read the database directly through scalar(), so checks see what was actually written
 * rather than the query's buffer. Further tests cover queries that cannot be written, tables
 * without a key, handlers around Post, DataSource update-data handlers, and text and bytes that
 * must come back unchanged.
 */
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/platform/db/DbFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace tsln::db::test {
namespace {

class QueryEditingTest : public DbFixture {
protected:
    // Opens the one USER row with the given id, binding the id as a parameter.
    std::unique_ptr<Query> user(int id)
    {
        auto q = query({ QStringLiteral("SELECT * FROM \"USER\""), QStringLiteral("WHERE USERID = :ID") });
        q->ParamByName(QStringLiteral("ID"))->SetAsInteger(id);
        q->Open();
        return q;
    }

    // Both arguments are spliced into the SQL, so column may be an expression such as
    // quote(BDATE), as the last editing test uses.
    QVariant stored(const QString& column, int userId)
    {
        return scalar(QStringLiteral("SELECT %1 FROM \"USER\" WHERE USERID = %2").arg(column).arg(userId));
    }

    int count(const QString& table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
};

// Between the read and the Post, a second connection changes LASTNAME. It still reads "Changed"
// afterwards, so the UPDATE left that column out. In the second case LASTNAME is set back to the
// value that was read, and it counts as unchanged, so it is not written either.
TEST_F(QueryEditingTest, PostWritesOnlyTheChangedColumns)
{
    const struct Case {
        const char* name;
        std::function<void(Query&)> edit;
        const char* firstName;
    } cases[] = {
        { "another column changed",
            [](Query& q) { q.FieldByName(QStringLiteral("FIRSTNAME"))->SetAsString(QStringLiteral("Anne")); },
            "Anne" },
        { "the column set back to the value read",
            [](Query& q) {
                q.FieldByName(QStringLiteral("LASTNAME"))->SetAsString(QStringLiteral("Archer"));
                q.FieldByName(QStringLiteral("FIRSTNAME"))->SetAsString(QStringLiteral("Anna"));
            },
            "Anna" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting LASTNAME before each case makes the query read 'Archer' before the other
        // connection overwrites it.
        connection().exec(QStringLiteral("UPDATE \"USER\" SET LASTNAME = 'Archer' WHERE USERID = 1"));
        auto q = user(1);
        // Meanwhile another connection (the status sweep, say) changes a column of the same row.
        auto other = Connection::openExisting(dbPath());
        other->exec(QStringLiteral("UPDATE \"USER\" SET LASTNAME = 'Changed' WHERE USERID = 1"));

        q->Edit();
        c.edit(*q);
        q->Post();
        EXPECT_EQ(q->State(), DataSetState::Browse);
        EXPECT_EQ(stored(QStringLiteral("FIRSTNAME"), 1).toString(), QString::fromUtf8(c.firstName));
        EXPECT_EQ(stored(QStringLiteral("LASTNAME"), 1).toString(), QStringLiteral("Changed"));
    }
}

// A new row starts with a null key. After Post, the query holds the key SQLite assigned (13 with
// this fixture's data) and the column defaults that were read back: STATUSID 1 and ISCURRENT false
// rather than NULL. User 1's two addresses plus the new one make three rows, and the new row is
// current as row 3.
TEST_F(QueryEditingTest, AppendAndPostReadsBackTheKeyAndTheDefaults)
{
    auto q = query(
        { QStringLiteral("SELECT * FROM USERADDRESS WHERE USERID = :USERID ORDER BY USERADDRESSID") });
    q->ParamByName(QStringLiteral("USERID"))->SetAsInteger(1);
    q->Open();
    q->Append();
    EXPECT_EQ(q->State(), DataSetState::Insert);
    EXPECT_TRUE(q->Fields(0)->IsNull());
    q->FieldByName(QStringLiteral("USERID"))->SetAsInteger(1);
    q->FieldByName(QStringLiteral("ADDRESS"))->SetAsString(QStringLiteral("7 New St"));
    q->Post();

    const qint64 key = scalar(QStringLiteral("SELECT MAX(USERADDRESSID) FROM USERADDRESS")).toLongLong();
    EXPECT_EQ(key, 13);
    EXPECT_EQ(q->Fields(0)->AsInteger(), key);
    EXPECT_EQ(q->FieldByName(QStringLiteral("STATUSID"))->AsInteger(), 1);
    EXPECT_FALSE(q->FieldByName(QStringLiteral("ISCURRENT"))->AsBoolean());
    EXPECT_FALSE(q->FieldByName(QStringLiteral("ISCURRENT"))->IsNull());
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->RecNo(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ADDRESS FROM USERADDRESS WHERE USERADDRESSID = %1").arg(key))
                  .toString(),
        QStringLiteral("7 New St"));
}

// Insert at row 2 places the new row at position 2, and Bob moves to row 3. The new row gets key 4
// but is not re-sorted by the ORDER BY.
TEST_F(QueryEditingTest, InsertPutsTheNewRowBeforeTheCurrentOne)
{
    auto q = opened({ QStringLiteral("SELECT USERID, FIRSTNAME FROM \"USER\" ORDER BY USERID") });
    q->Next();
    q->Insert();
    q->Fields(1)->SetAsString(QStringLiteral("Dee"));
    q->Post();
    EXPECT_EQ(q->RecNo(), 2);
    EXPECT_EQ(q->Fields(0)->AsInteger(), 4);
    q->Next();
    EXPECT_EQ(q->Fields(1)->AsString(), QStringLiteral("Bob"));
    EXPECT_EQ(q->RecordCount(), 4);
}

// Cancelling an Insert removes the pending row and returns to Bob, the row it was inserted before.
// Cancelling an Edit restores the value that was read. Neither writes to the database.
TEST_F(QueryEditingTest, CancelDropsTheChanges)
{
    auto q = opened({ QStringLiteral("SELECT * FROM \"USER\" ORDER BY USERID") });
    q->Next();
    q->Insert();
    q->FieldByName(QStringLiteral("FIRSTNAME"))->SetAsString(QStringLiteral("Dee"));
    q->Cancel();
    EXPECT_EQ(q->State(), DataSetState::Browse);
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->FieldByName(QStringLiteral("FIRSTNAME"))->AsString(), QStringLiteral("Bob"));
    EXPECT_EQ(count(QStringLiteral("\"USER\"")), 3);

    q->Edit();
    q->FieldByName(QStringLiteral("FIRSTNAME"))->SetAsString(QStringLiteral("Robert"));
    EXPECT_TRUE(q->Modified());
    q->Cancel();
    EXPECT_EQ(q->FieldByName(QStringLiteral("FIRSTNAME"))->AsString(), QStringLiteral("Bob"));
    EXPECT_EQ(stored(QStringLiteral("FIRSTNAME"), 2).toString(), QStringLiteral("Bob"));
}

// USERID is not the first field here, so SetUpdateTable names the table and key. Delete removes
// the current row and moves to the row that followed it (Cy). Two more deletes leave the query
// empty with Bof and Eof both true, and a further Delete throws.
TEST_F(QueryEditingTest, DeleteRemovesTheCurrentRowByItsKey)
{
    auto q = opened({ QStringLiteral("SELECT FIRSTNAME, USERID FROM \"USER\" ORDER BY USERID") });
    q->SetUpdateTable(QStringLiteral("USER"), QStringLiteral("USERID"));
    q->Next();
    q->Delete();
    EXPECT_EQ(count(QStringLiteral("\"USER\"")), 2);
    EXPECT_FALSE(scalar(QStringLiteral("SELECT 1 FROM \"USER\" WHERE USERID = 2")).isValid());
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->Fields(0)->AsString(), QStringLiteral("Cy"));
    q->Delete();
    q->Delete();
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_TRUE(q->Bof() && q->Eof());
    EXPECT_THROW(q->Delete(), DbError);
}

// Each case expects one specific message: a view, a first field that is not the key, a join, or a
// computed column. The counts afterwards show that no case wrote anything, on either the Post path
// or the Delete path.
TEST_F(QueryEditingTest, QueriesThatCannotBeWrittenSaySo)
{
    const struct Case {
        const char* name;
        const char* sql;
        const char* editedField; // nullptr: the row is deleted
        const char* message;
    } cases[] = {
        { "post on a view", "SELECT * FROM TITLEDUSERADDRESS", "ADDRESS",
            "TITLEDUSERADDRESS is a view: its rows cannot be written." },
        { "delete on a view", "SELECT * FROM TITLEDUSERADDRESS", nullptr,
            "TITLEDUSERADDRESS is a view: its rows cannot be written." },
        { "a first field that is not the key", "SELECT LASTNAME, USERID FROM \"USER\"", nullptr,
            "The rows of table USER cannot be written: the query's first field is not the table's key." },
        { "a join", "SELECT U.USERID, A.CITY FROM \"USER\" U, USERADDRESS A WHERE A.USERID = U.USERID",
            "CITY", "This query cannot be written: it does not read exactly one table." },
        { "a computed column", "SELECT USERID, UCase(LASTNAME) AS UPPERNAME FROM \"USER\"", "UPPERNAME",
            "Field 'UPPERNAME' cannot be written: it is not a column of table USER." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = opened({ QString::fromUtf8(c.sql) });
        try {
            // A null editedField selects the Delete path.
            if (c.editedField) {
                q->Edit();
                q->FieldByName(QString::fromUtf8(c.editedField))->SetAsString(QStringLiteral("X"));
                q->Post();
            } else {
                q->Delete();
            }
            ADD_FAILURE() << "no error";
        } catch (const DbError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
    EXPECT_EQ(count(QStringLiteral("USERADDRESS")), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"USER\" WHERE LASTNAME = 'X'")).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("\"USER\"")), 3);
}

TEST_F(QueryEditingTest, RowsOfATableWithoutAKeyAreWrittenOneByOne)
{
    // Two rows alike in every column: only the one edited or deleted may change.
    connection().exec(QStringLiteral("INSERT INTO SYSINFO VALUES (1, 0, 'TWIN', 'a'), (1, 0, 'TWIN', 'a')"));
    // FieldCount 4 shows no hidden column is added to the visible fields. Even so, editing the
    // last of two identical rows changes only that one, as the rowid order "ab" shows.
    auto q = opened({ QStringLiteral("SELECT * FROM SYSINFO WHERE INFOKEY = 'TWIN'") });
    EXPECT_EQ(q->FieldCount(), 4);
    q->Last();
    q->Edit();
    q->FieldByName(QStringLiteral("INFOVALUE"))->SetAsString(QStringLiteral("b"));
    q->Post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(INFOVALUE, '') FROM (SELECT INFOVALUE FROM SYSINFO "
                                    "WHERE INFOKEY = 'TWIN' ORDER BY rowid)"))
                  .toString(),
        QStringLiteral("ab"));

    // The row just appended is edited again, so Post must know which stored row the new row
    // became. Only 'c' turns into 'd', and deleting the first twin removes the 'a' row.
    q->Append();
    q->FieldByName(QStringLiteral("INFOKEY"))->SetAsString(QStringLiteral("TWIN"));
    q->FieldByName(QStringLiteral("INFOVALUE"))->SetAsString(QStringLiteral("c"));
    q->Post();
    q->Edit();
    q->FieldByName(QStringLiteral("INFOVALUE"))->SetAsString(QStringLiteral("d"));
    q->Post();
    q->First();
    q->Delete();
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(INFOVALUE, '') FROM (SELECT INFOVALUE FROM SYSINFO "
                                    "WHERE INFOKEY = 'TWIN' ORDER BY rowid)"))
                  .toString(),
        QStringLiteral("bd"));
    EXPECT_EQ(count(QStringLiteral("SYSINFO")), 3);
}

// [USER] uses bracket quoting. With the table and key set explicitly, Fields(0) (LASTNAME) can be
// written, and only user 3 changes.
TEST_F(QueryEditingTest, AnExplicitUpdateTableAndKeyAreUsed)
{
    auto q = opened({ QStringLiteral("SELECT LASTNAME, USERID FROM [USER] ORDER BY USERID") });
    q->SetUpdateTable(QStringLiteral("USER"), QStringLiteral("USERID"));
    q->Last();
    q->Edit();
    q->Fields(0)->SetAsString(QStringLiteral("Cole"));
    q->Post();
    EXPECT_EQ(stored(QStringLiteral("LASTNAME"), 3).toString(), QStringLiteral("Cole"));
    EXPECT_EQ(stored(QStringLiteral("LASTNAME"), 2).toString(), QStringLiteral("Baker"));
}

// In Browse, both setting a value and Post throw. A field made read-only refuses a value even in
// Edit, and a refused value leaves Modified false.
TEST_F(QueryEditingTest, ValuesChangeOnlyInEditOrInsertState)
{
    auto q = user(1);
    Field* name = q->FieldByName(QStringLiteral("FIRSTNAME"));
    EXPECT_THROW(name->SetAsString(QStringLiteral("X")), DbError);
    EXPECT_THROW(q->Post(), DbError);
    q->Edit();
    name->SetReadOnly(true);
    EXPECT_THROW(name->SetAsString(QStringLiteral("X")), DbError);
    EXPECT_FALSE(q->Modified());
    q->Cancel();
    EXPECT_EQ(stored(QStringLiteral("FIRSTNAME"), 1).toString(), QStringLiteral("Ann"));
}

// When the row was deleted before the Post, Post throws rather than updating nothing silently. The
// query stays in Edit.
TEST_F(QueryEditingTest, ARowDeletedMeanwhileIsNotSilentlyLost)
{
    auto q = user(2);
    connection().exec(QStringLiteral("DELETE FROM \"USER\" WHERE USERID = 2"));
    q->Edit();
    q->FieldByName(QStringLiteral("FIRSTNAME"))->SetAsString(QStringLiteral("Robert"));
    EXPECT_THROW(q->Post(), DbError);
    EXPECT_EQ(q->State(), DataSetState::Edit); // the user can still cancel
    EXPECT_EQ(count(QStringLiteral("\"USER\"")), 2);
}

// The OnNewRecord handler fills a default during Append, and the lowercase-mixed name "UserId"
// finds USERID. A throwing BeforePost stops the Post, leaving the query in Insert with nothing
// written. The same Post succeeds once the handler stops throwing.
TEST_F(QueryEditingTest, HandlersAroundAPost)
{
    auto q = opened({ QStringLiteral("SELECT * FROM USERADDRESS WHERE USERADDRESSID = -1") });
    q->SetHandler(DataSetEvent::OnNewRecord,
        [](Query& ds) { ds.FieldByName(QStringLiteral("UserId"))->SetAsInteger(3); });
    bool refuse = true;
    q->SetHandler(DataSetEvent::BeforePost, [&](Query&) {
        if (refuse)
            throw DbError(QStringLiteral("Unable to save"));
    });
    q->Append();
    EXPECT_FALSE(q->Modified()); // defaults of a new row are no user change
    EXPECT_EQ(q->FieldByName(QStringLiteral("USERID"))->AsInteger(), 3);
    EXPECT_THROW(q->Post(), DbError);
    EXPECT_EQ(q->State(), DataSetState::Insert);
    EXPECT_EQ(count(QStringLiteral("USERADDRESS")), 3);
    refuse = false;
    q->Post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT USERID FROM USERADDRESS WHERE USERADDRESSID = %1")
                         .arg(q->Fields(0)->AsInteger()))
                  .toInt(),
        3);
}

// Moving off a modified row posts it first. An appended row with no changes is dropped by the move
// instead, so the count stays 3.
TEST_F(QueryEditingTest, MovingAwayPostsAModifiedRow)
{
    auto q = opened({ QStringLiteral("SELECT * FROM \"USER\" ORDER BY USERID") });
    q->Edit();
    q->FieldByName(QStringLiteral("NOTES"))->SetAsString(QStringLiteral("moved"));
    q->Next();
    EXPECT_EQ(q->State(), DataSetState::Browse);
    EXPECT_EQ(stored(QStringLiteral("NOTES"), 1).toString(), QStringLiteral("moved"));

    q->Append(); // unchanged: dropped by the move
    q->First();
    EXPECT_EQ(count(QStringLiteral("\"USER\"")), 3);
}

// EnsureEditing puts the data set into Edit. The handler added with AddUpdateDataHandler runs as
// part of Post. Its refused date makes Post throw and keeps Edit, and the valid text on the second
// Post is stored as date-time text.
TEST_F(QueryEditingTest, ControlsWriteTheirInputBeforeThePost)
{
    auto q = user(1);
    DataSource source;
    source.SetDataSet(q.get());
    QObject editor;
    QString typed = QStringLiteral("13/45/2000");
    source.AddUpdateDataHandler(
        &editor, [&] { q->FieldByName(QStringLiteral("BDATE"))->SetAsString(typed); });
    ASSERT_TRUE(source.EnsureEditing());
    EXPECT_THROW(q->Post(), DbError); // an impossible date stops the post
    EXPECT_EQ(q->State(), DataSetState::Edit);
    typed = QStringLiteral("12/25/2000");
    q->Post();
    EXPECT_EQ(stored(QStringLiteral("quote(BDATE)"), 1).toString(), QStringLiteral("'2000-12-25 00:00:00'"));
}

TEST_F(QueryEditingTest, TextAndBytesRoundTripUnchanged)
{
    // The literals' own lengths: the zero bytes inside them count, the final one does not.
    const QByteArray rtf = QByteArrayLiteral("{\\rtf1\\ansi caf\xe9 \\'e9 {\\b bold}}\x00\x01");
    const QByteArray picture = QByteArrayLiteral("\xff\xd8\xff\x00jpeg");
    // These assertions check that the literals kept their embedded zero bytes before the round
    // trip relies on them.
    ASSERT_EQ(rtf.right(2), QByteArray("\x00\x01", 2));
    ASSERT_EQ(picture.size(), 8);
    auto q = opened({ QStringLiteral("SELECT * FROM LETTER") });
    q->Append();
    // A title full of quotes and SQL must be stored as plain data. Close and Open force every
    // value to be read back from the database.
    q->FieldByName(QStringLiteral("TITLE"))
        ->SetAsString(QStringLiteral("O'Brien \"quoted\"; DROP TABLE LETTER; --"));
    q->FieldByName(QStringLiteral("BODY"))->SetAsBytes(rtf);
    q->FieldByName(QStringLiteral("PICTURE"))->SetAsBytes(picture);
    q->Post();
    q->Close();
    q->Open();
    EXPECT_EQ(q->FieldByName(QStringLiteral("TITLE"))->AsString(),
        QStringLiteral("O'Brien \"quoted\"; DROP TABLE LETTER; --"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("BODY"))->DataType(), FieldType::Memo);
    EXPECT_EQ(q->FieldByName(QStringLiteral("BODY"))->AsBytes(), rtf);
    EXPECT_EQ(q->FieldByName(QStringLiteral("PICTURE"))->DataType(), FieldType::Bytes);
    EXPECT_EQ(q->FieldByName(QStringLiteral("PICTURE"))->AsBytes(), picture);
    // The memo body was set as bytes, yet SQLite holds it as text, not as a blob.
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(BODY) FROM LETTER")).toString(), QStringLiteral("text"));
}

} // namespace
} // namespace tsln::db::test
