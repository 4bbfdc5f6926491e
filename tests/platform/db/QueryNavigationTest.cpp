/*
 * Tests the reading side of Query. These are Bof, Eof and RecNo after each move, and parameters
 * found in the SQL text and bound by name or index. Also covered are ExecSQL row counts, Locate,
 * bookmarks and filters, and a detail query driven by its master through a DataSource. The rest
 * covers how DisableControls holds back DataSource notifications, Field objects that survive a
 * reopen, and refusals on a closed query. firstNames() walks a query from First to Eof and is the
 * usual way a case compares the rows a query shows.
 */
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/platform/db/DbFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tsln::db::test
{
namespace
{

class QueryNavigationTest : public DbFixture
{
protected:
    // Leaves the query at Eof. The "FirstName" spelling relies on field lookup ignoring case.
    QStringList firstNames(Query& q)
    {
        QStringList names;
        for (q.First(); !q.Eof(); q.Next())
            names << q.FieldByName(QStringLiteral("FirstName"))->AsString();
        return names;
    }
};

// --- Bof and Eof

struct Step {
    // action is a key of the actions map in the parameterised test. recNo, bof and eof are
    // expected after that action.
    const char* action;
    int recNo;
    bool bof;
    bool eof;
};

// rows is bound to :N, which limits the result to users 1 to rows. The steps run in order on a
// single query.
struct FlagCase {
    int rows;
    std::vector<Step> steps;
};

class NavigationFlags : public DbFixture, public ::testing::WithParamInterface<FlagCase>
{
};

// On an empty result every move leaves RecNo 0 with both Bof and Eof true. With rows, Open and
// First set Bof on row 1. Next past the last row and Last both set Eof while RecNo stays on the
// last row. Prior from Eof on row 3 moves to row 2, but on a single row it stays and sets Bof.
TEST_P(NavigationFlags, FollowTheComponentLibrary)
{
    const std::map<std::string, std::function<void(Query&)>> actions = {
        { "Open", [](Query& q) { q.Open(); } },
        { "First", [](Query& q) { q.First(); } },
        { "Next", [](Query& q) { q.Next(); } },
        { "Prior", [](Query& q) { q.Prior(); } },
        { "Last", [](Query& q) { q.Last(); } },
    };
    auto q = query({ QStringLiteral("SELECT * FROM \"USER\" WHERE USERID <= :N ORDER BY USERID") });
    q->ParamByName(QStringLiteral("N"))->SetAsInteger(GetParam().rows);
    int index = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++ << ": " << step.action);
        // at() throws for an action name the map lacks, which fails the test.
        actions.at(step.action)(*q);
        EXPECT_EQ(q->RecNo(), step.recNo);
        EXPECT_EQ(q->Bof(), step.bof);
        EXPECT_EQ(q->Eof(), step.eof);
    }
}

// One instance per row count, named Rows0, Rows1 and Rows3 by the last lambda.
INSTANTIATE_TEST_SUITE_P(Rows, NavigationFlags,
    ::testing::Values(FlagCase { 0,
                          { { "Open", 0, true, true }, { "Next", 0, true, true }, { "Prior", 0, true, true },
                              { "Last", 0, true, true }, { "First", 0, true, true } } },
        FlagCase { 1,
            { { "Open", 1, true, false }, { "Next", 1, false, true }, { "Next", 1, false, true },
                { "Prior", 1, true, false }, { "Last", 1, false, true }, { "First", 1, true, false },
                { "Prior", 1, true, false } } },
        FlagCase { 3,
            { { "Open", 1, true, false }, { "Next", 2, false, false }, { "Next", 3, false, false },
                { "Next", 3, false, true }, { "Prior", 2, false, false }, { "Last", 3, false, true },
                { "First", 1, true, false }, { "Prior", 1, true, false }, { "Next", 2, false, false } } }),
    [](const auto& info) { return "Rows" + std::to_string(info.param.rows); });

TEST_F(QueryNavigationTest, AWhileNotEofLoopVisitsEveryRowOnce)
{
    for (int rows : { 0, 1, 3 }) {
        SCOPED_TRACE(rows);
        auto q = query({ QStringLiteral("SELECT * FROM \"USER\" WHERE USERID <= :N ORDER BY USERID") });
        // The parameter is named in lower case, which must still bind :N.
        q->ParamByName(QStringLiteral("n"))->SetAsInteger(rows);
        q->Open();
        EXPECT_EQ(q->RecordCount(), rows);
        EXPECT_EQ(q->IsEmpty(), rows == 0);
        // mid(0, rows) takes as many leading names as the query has rows.
        EXPECT_EQ(firstNames(*q), (QStringList { "Ann", "Bob", "Cy" }.mid(0, rows)));
    }
}

// --- parameters

// Rows are kept as fetched and made into values when read: a column without a declared type
// still takes the kind of its first value, however many rows before it are NULL, and every
// row reads the same whether it is reached by moving, by a grid's cell or by Locate.
TEST_F(QueryNavigationTest, ValuesReadTheSameInAnyOrder)
{
    // The column has no declared type, and its value comes only in the third row, after two NULLs.
    const struct {
        const char* sql;
        FieldType type;
        QVariant third;
    } cases[] = {
        { "SELECT NULL AS V UNION ALL SELECT NULL UNION ALL SELECT 7", FieldType::Integer, qlonglong(7) },
        { "SELECT NULL AS V UNION ALL SELECT NULL UNION ALL SELECT 2.5", FieldType::Float, 2.5 },
        { "SELECT NULL AS V UNION ALL SELECT NULL UNION ALL SELECT 'x'", FieldType::String,
            QStringLiteral("x") },
        { "SELECT NULL AS V UNION ALL SELECT NULL UNION ALL SELECT x'00ff'", FieldType::Bytes,
            QByteArray("\0\xff", 2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto q = opened({ QString::fromLatin1(c.sql) });
        Field* v = q->Fields(0);
        EXPECT_EQ(v->DataType(), c.type);
        // ValueAt(2) reads the third row by index without moving. Locate then moves to RecNo 3,
        // since RecNo counts from 1.
        EXPECT_EQ(v->ValueAt(2), c.third);
        EXPECT_TRUE(q->Locate(QStringLiteral("V"), c.third));
        EXPECT_EQ(q->RecNo(), 3);
        EXPECT_EQ(v->AsVariant(), c.third);
        q->First();
        EXPECT_TRUE(v->IsNull());
    }
}

TEST_F(QueryNavigationTest, ParametersAreMatchedWithoutRegardToCaseAndBound)
{
    const struct Case {
        const char* name;
        QStringList sql;
        std::function<void(Query&)> set;
        QStringList expected;
    } cases[] = {
        { "by name in another case", { "SELECT * FROM \"USER\"", "WHERE USERID = :UserId" },
            [](Query& q) { q.ParamByName(QStringLiteral("USERID"))->SetAsInteger(2); }, { "Bob" } },
        { "by index, in order of appearance",
            { "SELECT * FROM \"USER\" WHERE USERID > :LOW AND USERID < :HIGH ORDER BY USERID" },
            [](Query& q) {
                q.Params().Items(0)->SetAsInteger(1);
                q.Params().Items(1)->SetAsInteger(3);
            },
            { "Bob" } },
        { "one parameter used twice in two spellings",
            { "SELECT * FROM \"USER\" WHERE USERID = :ID OR USERID = :id + 1 ORDER BY USERID" },
            [](Query& q) {
                // :ID and :id are one parameter, so setting it once binds both uses.
                ASSERT_EQ(q.Params().Count(), 1);
                q.Params().Items(0)->SetValue(1);
            },
            { "Ann", "Bob" } },
        { "a colon inside a literal or quoted name is no parameter",
            { "SELECT * FROM \"USER\" WHERE ':X' <> LASTNAME AND \"USER\".USERID = :X" },
            [](Query& q) {
                // ':X' inside a string literal is not a parameter, so only the :X outside it
                // counts.
                ASSERT_EQ(q.Params().Count(), 1);
                q.ParamByName(QStringLiteral("x"))->SetAsInteger(3);
            },
            { "Cy" } },
        { "a text with quotes is a value, not SQL",
            { "SELECT * FROM \"USER\" WHERE LASTNAME = :NAME OR FIRSTNAME = 'Ann'" },
            [](Query& q) {
                // The bound text is a value, so it matches no LASTNAME, and only Ann matches
                // through the literal 'Ann'.
                q.ParamByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("x' OR '1'='1"));
            },
            { "Ann" } },
        { "a date-time compares with the stored text", { "SELECT * FROM \"USER\" WHERE BDATE < :BEFORE" },
            [](Query& q) {
                // Only Ann was born before 1975 under this comparison.
                q.ParamByName(QStringLiteral("BEFORE"))
                    ->SetAsDateTime(QDateTime(QDate(1975, 1, 1), QTime(0, 0)));
            },
            { "Ann" } },
        { "a parameter never set is NULL", { "SELECT * FROM \"USER\" WHERE BDATE IS :NOTHING" },
            [](Query&) {}, { "Cy" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = query(c.sql);
        c.set(*q);
        q->Open();
        EXPECT_EQ(firstNames(*q), c.expected);
    }
}

// FindParam and FindField answer nullptr for an unknown name, while ParamByName, FieldByName and
// an out-of-range Items throw DbError. LASTNAME is a table column but not in this SELECT list, so
// it counts as unknown.
TEST_F(QueryNavigationTest, UnknownParametersAndFieldsAreToldApart)
{
    auto q = query({ QStringLiteral("SELECT USERID, FIRSTNAME FROM \"USER\" WHERE USERID = :ID") });
    EXPECT_EQ(q->FindParam(QStringLiteral("CurrentUserId")), nullptr);
    EXPECT_THROW(q->ParamByName(QStringLiteral("CurrentUserId")), DbError);
    EXPECT_THROW(q->Params().Items(1), DbError);
    q->ParamByName(QStringLiteral("ID"))->SetAsInteger(1);
    q->Open();
    EXPECT_EQ(q->FindField(QStringLiteral("LASTNAME")), nullptr);
    try {
        q->FieldByName(QStringLiteral("LASTNAME"));
        ADD_FAILURE() << "no error";
    } catch (const DbError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Query: Field 'LASTNAME' not found."));
    }
    EXPECT_EQ(q->FieldByName(QStringLiteral("firstname"))->AsString(), QStringLiteral("Ann"));
}

// AddSQL appends a line and finds the parameters again. ID keeps its value 2 after :NAME is added.
// ClearSQL closes the query and leaves no parameters.
TEST_F(QueryNavigationTest, SqlTextChangesKeepValuesOfParametersThatStay)
{
    auto q = query({ QStringLiteral("SELECT * FROM \"USER\"") });
    q->AddSQL(QStringLiteral("WHERE USERID = :ID"));
    q->ParamByName(QStringLiteral("ID"))->SetAsInteger(2);
    q->AddSQL(QStringLiteral("AND LASTNAME <> :NAME"));
    q->ParamByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("x"));
    q->Open();
    EXPECT_EQ(firstNames(*q), QStringList { "Bob" });
    q->ClearSQL();
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(q->Params().Count(), 0);
}

// The BeforeOpen handler runs before the open and can fill a parameter. Using FindParam lets it
// skip queries that lack the parameter. AfterOpen is emitted once per successful open.
TEST_F(QueryNavigationTest, ABeforeOpenHandlerFillsTheCurrentUserParameter)
{
    auto q = query(
        { QStringLiteral("SELECT ADDRESS FROM USERADDRESS WHERE USERID = :CurrentUserId ORDER BY 1") });
    int opened = 0;
    q->SetHandler(DataSetEvent::BeforeOpen, [](Query& ds) {
        if (Param* p = ds.FindParam(QStringLiteral("CURRENTUSERID")))
            p->SetAsInteger(1);
    });
    QObject::connect(q.get(), &Query::AfterOpen, [&](Query*) { ++opened; });
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(opened, 1);

    // A handler that throws stops the open.
    q->Close();
    // A BeforeOpen handler that throws leaves the query inactive, and AfterOpen is not emitted.
    q->SetHandler(DataSetEvent::BeforeOpen, [](Query&) { throw DbError(QStringLiteral("no user")); });
    EXPECT_THROW(q->Open(), DbError);
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(opened, 1);
}

// The cases run in order on the same database. CREATE TABLE changes 0 rows, and the final DELETE
// reports all 3 users.
TEST_F(QueryNavigationTest, ExecSqlAnswersTheRowsItChanged)
{
    const struct Case {
        const char* sql;
        int rows;
    } cases[] = {
        { "UPDATE USERADDRESS SET CITY = 'X' WHERE USERID = 1", 2 },
        { "DELETE FROM USERADDRESS WHERE USERID = 99", 0 },
        { "INSERT INTO SYSINFO VALUES (1, 0, 'K', 'V')", 1 },
        { "CREATE TABLE SCRATCH (A INTEGER)", 0 },
        { "DELETE FROM \"USER\"", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        auto q = query({ QString::fromUtf8(c.sql) });
        EXPECT_EQ(q->ExecSQL(), c.rows);
    }
}

// Two statements in one query are refused, and neither runs, as the three remaining users show.
// Open on a statement that returns no rows also throws.
TEST_F(QueryNavigationTest, OneStatementPerQuery)
{
    auto q = query({ QStringLiteral("DELETE FROM SYSINFO; DELETE FROM \"USER\"") });
    EXPECT_THROW(q->ExecSQL(), DbError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"USER\"")).toInt(), 3);
    auto open = query({ QStringLiteral("DELETE FROM SYSINFO") });
    EXPECT_THROW(open->Open(), DbError);
}

// --- finding rows

TEST_F(QueryNavigationTest, LocateMovesToTheFirstMatchOrStays)
{
    // Every case starts from row 2, and a miss leaves the query there. The text "1" matches
    // integer 1, and field names ignore case. Matching is exact and case-sensitive unless options
    // say otherwise, and PartialKey matches prefixes only. A date matches the stored date-time, an
    // invalid QVariant matches NULL (Cy), and "abc" against an integer column finds nothing rather
    // than throwing.
    const struct Case {
        const char* field;
        QVariant value;
        LocateOptions options;
        int recNo; // 0: not found, the query stays on row 2
    } cases[] = {
        { "USERID", 3, {}, 3 },
        { "userid", QStringLiteral("1"), {}, 1 },
        { "USERID", 7, {}, 0 },
        { "LASTNAME", QStringLiteral("carter"), {}, 0 },
        { "LASTNAME", QStringLiteral("carter"), LocateOption::CaseInsensitive, 3 },
        { "LASTNAME", QStringLiteral("Ba"), LocateOption::PartialKey, 2 },
        { "LASTNAME", QStringLiteral("ar"), LocateOption::PartialKey, 0 },
        { "BDATE", QDate(1970, 1, 31), {}, 1 },
        { "BDATE", QVariant(), {}, 3 },
        { "USERID", QStringLiteral("abc"), {}, 0 },
    };
    auto q = opened({ QStringLiteral("SELECT * FROM \"USER\" ORDER BY USERID") });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.value.toString().toStdString());
        q->SetRecNo(2);
        EXPECT_EQ(q->Locate(QString::fromUtf8(c.field), c.value, c.options), c.recNo != 0);
        EXPECT_EQ(q->RecNo(), c.recNo == 0 ? 2 : c.recNo);
    }
    EXPECT_THROW(q->Locate(QStringLiteral("NOSUCHFIELD"), 1), DbError);
}

// GotoBookmark returns to Bob after Last. Once Bob's row is deleted the bookmark is invalid, and
// GotoBookmark throws.
TEST_F(QueryNavigationTest, BookmarksReturnToTheirRow)
{
    auto q = opened({ QStringLiteral("SELECT * FROM \"USER\" ORDER BY USERID") });
    q->Next();
    const Bookmark bob = q->GetBookmark();
    q->Last();
    q->GotoBookmark(bob);
    EXPECT_EQ(q->FieldByName(QStringLiteral("FIRSTNAME"))->AsString(), QStringLiteral("Bob"));
    q->Delete();
    EXPECT_FALSE(q->BookmarkValid(bob));
    EXPECT_THROW(q->GotoBookmark(bob), DbError);
}

// Filter text comparisons ignore case, "= NULL" matches a NULL BDATE, and bracketed names are
// allowed. While filtered, RecordCount counts only the rows shown. LIKE is refused when the filter
// is set.
TEST_F(QueryNavigationTest, AFilterShowsMatchingRowsOnly)
{
    const struct Case {
        const char* filter;
        QStringList expected;
    } cases[] = {
        { "USERID = 2", { "Bob" } },
        { "LASTNAME = 'carter'", { "Cy" } },
        { "USERID >= 2 AND LASTNAME <> 'Baker'", { "Cy" } },
        { "BDATE = NULL", { "Cy" } },
        { "[USERID] < 3", { "Ann", "Bob" } },
    };
    auto q = opened({ QStringLiteral("SELECT * FROM \"USER\" ORDER BY USERID") });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        q->SetFilter(QString::fromUtf8(c.filter));
        q->SetFiltered(true);
        EXPECT_EQ(firstNames(*q), c.expected);
        EXPECT_EQ(q->RecordCount(), c.expected.size());
        q->SetFiltered(false);
        EXPECT_EQ(q->RecordCount(), 3);
    }
    EXPECT_THROW(q->SetFilter(QStringLiteral("USERID LIKE 2")), DbError);
}

// --- data sources, master and detail, notifications

TEST_F(QueryNavigationTest, ADetailFollowsItsMasterRow)
{
    // The detail's :USERID is filled from the master's current row. Each move of the master
    // refreshes the detail, and user 3 has no addresses.
    auto users = opened({ QStringLiteral("SELECT * FROM \"USER\" ORDER BY USERID") });
    DataSource usersSource;
    usersSource.SetDataSet(users.get());
    auto addresses
        = query({ QStringLiteral("SELECT ADDRESS FROM USERADDRESS WHERE USERID = :USERID ORDER BY 1") });
    addresses->SetMasterSource(&usersSource);
    addresses->Open();
    EXPECT_EQ(addresses->RecordCount(), 2);
    users->Next();
    EXPECT_EQ(addresses->RecordCount(), 1);
    EXPECT_EQ(addresses->Fields(0)->AsString(), QStringLiteral("5 Pine Ave"));
    users->Next();
    EXPECT_TRUE(addresses->IsEmpty());
}

// DisableControls nests, so two calls need two EnableControls. DataChange on the DataSource is
// held back during the moves and sent once on the final enable. AfterScroll is still emitted for
// each Next. Once controls are enabled again, Prior notifies at once.
TEST_F(QueryNavigationTest, DisabledControlsHearOfTheChangesOnceAtTheEnd)
{
    auto q = opened({ QStringLiteral("SELECT * FROM \"USER\" ORDER BY USERID") });
    DataSource source;
    source.SetDataSet(q.get());
    QSignalSpy records(&source, &DataSource::DataChange);
    QSignalSpy scrolls(q.get(), &Query::AfterScroll);

    q->DisableControls();
    q->DisableControls();
    q->Next();
    q->Next();
    q->EnableControls();
    EXPECT_EQ(records.count(), 0);
    q->EnableControls();
    EXPECT_EQ(records.count(), 1);
    EXPECT_EQ(scrolls.count(), 2); // the data set's own events are not paused

    q->Prior();
    EXPECT_EQ(records.count(), 2);
}

TEST_F(QueryNavigationTest, FieldPropertiesOutliveAReopen)
{
    // :ID is never set, so it binds NULL and no rows match, yet the fields exist.
    auto q = opened({ QStringLiteral("SELECT * FROM \"USER\" WHERE USERID = :ID") });
    Field* ssn = q->FieldByName(QStringLiteral("SSN"));
    ssn->SetEditMask(QStringLiteral("!000-00-0000;1;_"));
    ssn->SetDisplayLabel(QStringLiteral("Social Security #"));
    q->Close();
    // Close empties the field list. The reopen gives back the same Field object with its edit mask
    // and label, and a field with no label set shows its name.
    EXPECT_EQ(q->FieldCount(), 0);
    EXPECT_EQ(q->FindField(QStringLiteral("SSN")), nullptr);
    q->Open();
    EXPECT_EQ(q->FieldByName(QStringLiteral("SSN")), ssn);
    EXPECT_EQ(ssn->EditMask(), QStringLiteral("!000-00-0000;1;_"));
    EXPECT_EQ(ssn->DisplayLabel(), QStringLiteral("Social Security #"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("LASTNAME"))->DisplayLabel(), QStringLiteral("LASTNAME"));
}

// A query that was never opened refuses moves and Edit with DbError, and stays Inactive.
TEST_F(QueryNavigationTest, AClosedQueryRefusesToMove)
{
    auto q = query({ QStringLiteral("SELECT * FROM \"USER\"") });
    EXPECT_THROW(q->First(), DbError);
    EXPECT_THROW(q->Edit(), DbError);
    EXPECT_EQ(q->State(), DataSetState::Inactive);
}

} // namespace
} // namespace tsln::db::test
