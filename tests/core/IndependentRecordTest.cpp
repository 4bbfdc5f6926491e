/*
 * Tests TIndependantRecord, which holds a row as NAME=value text lines plus a baseline copy of the
 * lines as loaded, and TLetter, which builds on it. Loading puts names in upper case and turns
 * empty text or NULL into NULL. The typed getters and setters find fields without regard to case,
 * refuse unknown names and never add a line. Update compares the lines with the baseline and
 * writes only changed fields, through typed parameters, then resets the baseline. When it fails it
 * shows a message and an error report and leaves the baseline as it was, so the next Update tries
 * again.
 */
#include "core/data/uConsts.h"
#include "core/data/uTSLNObjects.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/core/DisputeFixture.h"

#include <gtest/gtest.h>

using tsln::test::DisputeDatabase;
using tsln::test::DisputeRow;

namespace
{

// Returns the exception's text, or an empty string when the action does not throw, so a test can
// compare error messages directly.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// A record of in-memory lines only, for the getter and setter rules.
TIndependantRecord recordWith(const QStringList& lines)
{
    // Each line is split at its first '=', so a value that itself contains '=' keeps the rest of
    // the line.
    TIndependantRecord record(QStringLiteral("USERDISPUTEITEM"), QString());
    for (const QString& line : lines)
        record.AddValue(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    return record;
}

class IndependentRecord : public DisputeDatabase
{
protected:
    // Returns a query that is already open; the caller owns it.
    std::unique_ptr<tsln::db::Query> open(const QString& sql) const
    {
        auto query = std::make_unique<tsln::db::Query>(&connection());
        query->SetSQL({ sql });
        query->Open();
        return query;
    }
};

TEST_F(IndependentRecord, LoadsNamesInUpperCaseAndEmptyOrNullAsNull)
{
    const auto query = open("SELECT 7 AS Id, 'Ann' AS Name, '' AS Blank, NULL AS Missing");
    TIndependantRecord record(QStringLiteral("Thing"), QString());
    record.LoadFromDataSet(*query);

    // The empty string '' is loaded as NULL just like a real NULL. After loading, the baseline
    // equals the lines, and KeyField is the table name followed by "Id".
    EXPECT_EQ(record.Lines(), QStringList({ "ID=7", "NAME=Ann", "BLANK=NULL", "MISSING=NULL" }));
    EXPECT_EQ(record.Baseline(), record.Lines());
    EXPECT_EQ(record.KeyField, "ThingId");
    EXPECT_EQ(record.AsString("name"), "Ann");
    // Reading a NULL field gives the empty value of each type: "" as text, 0 as an integer, false
    // as a boolean, and the date below as a date.
    EXPECT_EQ(record.AsString("Blank"), "");
    EXPECT_EQ(record.AsInteger("blank"), 0);
    EXPECT_FALSE(record.AsBoolean("MISSING"));
    EXPECT_EQ(record.AsDateTime("Missing"), QDate(1899, 12, 30));
}

TEST_F(IndependentRecord, ExcludeLeavesOutExactlyTheNamedFields)
{
    // The exclude list is split at semicolons, ignores case and drops empty items. It matches
    // whole names only, so "BODY" keeps BODYTEXT, and an empty list keeps every column.
    const struct {
        const char* exclude;
        QStringList names;
    } cases[] = {
        { "BODY", { "LETTERID", "TITLE", "BODYTEXT" } },
        { "body", { "LETTERID", "TITLE", "BODYTEXT" } },
        { ";Body;", { "LETTERID", "TITLE", "BODYTEXT" } },
        { "Title;BODY", { "LETTERID", "BODYTEXT" } },
        { "", { "LETTERID", "TITLE", "BODY", "BODYTEXT" } },
    };
    const auto query = open("SELECT 3 AS LETTERID, 'Follow up' AS TITLE, 'x' AS BODY, 'y' AS BODYTEXT");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exclude);
        TIndependantRecord record { QString(), QString() };
        record.LoadFromDataSet(*query, QString::fromLatin1(c.exclude));
        QStringList names;
        for (const QString& line : record.Lines())
            names << line.section(QLatin1Char('='), 0, 0);
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(IndependentRecord, RefusesAClosedDataSetAndUnknownNames)
{
    tsln::db::Query closed(&connection());
    TIndependantRecord record { QString(), QString() };
    // Loading from a query that was never opened throws with this exact text.
    EXPECT_EQ(errorOf([&] { record.LoadFromDataSet(closed); }),
        "TIndependantRecord.LoadFromDataSet: DataSet Not Open");

    record = recordWith({ "STATUSID=1" });
    const QString notFound = QStringLiteral("TIndependantRecord.CheckField: Field Not Found \"QueueId\"");
    EXPECT_EQ(errorOf([&] { record.AsString("QueueId"); }), notFound);
    EXPECT_EQ(errorOf([&] { record.SetInteger("QueueId", 2); }), notFound);
    EXPECT_EQ(errorOf([&] { record.IncField("QueueId"); }), notFound);
    // None of the setters that failed on the unknown name added a line for it.
    EXPECT_EQ(record.Lines(), QStringList({ "STATUSID=1" })); // a setter never adds a line
}

TEST(IndependentRecordLines, BooleansReadBothSpellings)
{
    const struct {
        const char* text;
        bool value;
    } cases[] = { { "-1", true }, { "0", false }, { "True", true }, { "false", false }, { "NULL", false },
        { "1", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TIndependantRecord record = recordWith({ QStringLiteral("FLAG=") + c.text });
        EXPECT_EQ(record.AsBoolean("flag"), c.value);
    }
    TIndependantRecord record = recordWith({ "FLAG=False" });
    record.SetBoolean("Flag", true);
    EXPECT_EQ(record.Value("FLAG"), "-1");
    record.SetBoolean("Flag", false);
    EXPECT_EQ(record.Value("FLAG"), "0");
}

TEST(IndependentRecordLines, EmptyTextIsStoredAsNullAndTheLineStays)
{
    TIndependantRecord record = recordWith({ "ACCTNAME=Ace Bank", "QUEUEID=2" });
    // Setting empty text stores NULL in place of the value, and reading that line back as a string
    // gives "".
    record.SetString("AcctName", "");
    EXPECT_EQ(record.Lines(), QStringList({ "ACCTNAME=NULL", "QUEUEID=2" }));
    EXPECT_EQ(record.AsString("ACCTNAME"), "");
}

TEST(IndependentRecordLines, IntegersCountAndRefuseText)
{
    TIndependantRecord record = recordWith({ "QUEUEID=2", "ACCTNAME=Ace" });
    // IncField and DecField return the new value: 2 goes to 3, then 2, then 1, and the line holds
    // "1".
    EXPECT_EQ(record.IncField("queueid"), 3);
    EXPECT_EQ(record.DecField("QueueId"), 2);
    EXPECT_EQ(record.DecField("QueueId"), 1);
    EXPECT_EQ(record.Value("QUEUEID"), "1");
    // Reading text that is not a number as an integer throws, and the message quotes the text.
    EXPECT_EQ(errorOf([&] { record.AsInteger("AcctName"); }), "'Ace' is not a valid integer value");
}

TEST(IndependentRecordLines, DatesAreUsTextAndReadAsWholeDays)
{
    // The stored text is US month/day/year, and reading it as a date drops the time: 2/5/2006
    // 11:59:59 PM becomes 5 February 2006.
    TIndependantRecord record = recordWith({ "DATEDUE=2/5/2006 11:59:59 PM" });
    EXPECT_EQ(record.AsDateTime("DateDue"), QDate(2006, 2, 5));

    const struct {
        QDateTime value;
        const char* text;
    } cases[] = {
        { QDateTime(QDate(2006, 2, 5), QTime(23, 59, 59)), "02/05/2006 11:59:59 PM" },
        { QDateTime(QDate(2026, 7, 4), QTime(9, 5, 0, 700)), "07/04/2026 9:05:00 AM" },
        { QDateTime(QDate(2026, 7, 4), QTime(0, 0)), "07/04/2026" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        record.SetDateTime("DateDue", c.value);
        EXPECT_EQ(record.Value("DATEDUE"), c.text);
        EXPECT_EQ(record.AsDateTime("DATEDUE"), c.value.date());
    }
}

TEST_F(IndependentRecord, ADateSetToItsLoadedValueIsUnchanged)
{
    const int id = addDispute({ .dateDue = "2026-03-01 16:45:10", .dateHoldDue = "2026-04-01 00:00:00" });
    auto dispute = loadDispute(id);
    dispute->SetDateTime("DateDue", QDateTime(QDate(2026, 3, 1), QTime(16, 45, 10)));
    dispute->SetDateTime("DateHoldDue", QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    // failDisputeWrites makes any write fail. An Update that returns true with nothing shown
    // therefore proves that nothing was executed.
    failDisputeWrites();
    EXPECT_TRUE(dispute->Update()); // nothing to write
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(IndependentRecord, UpdateWritesOnlyTheChangedQueueFields)
{
    const int id = addDispute({ .queue = 2, .dateDue = "2026-03-01 16:45:10" });
    auto dispute = loadDispute(id);

    // Meanwhile another connection moves the dispute and renames its account.
    auto other = tsln::db::Connection::open(databaseFile());
    other->exec(QStringLiteral(
        "UPDATE USERDISPUTEITEM SET QUEUEID = 4, ACCTNAME = 'Renamed' WHERE USERDISPUTEITEMID = %1")
                    .arg(id));

    dispute->SetInteger("StatusId", StatusOverDue);
    dispute->SetDateTime("DateDue", QDateTime(QDate(2026, 5, 2), QTime(8, 0)));
    // AcctName and StatusTitle change only in memory; Update does not write them, and "Renamed"
    // survives.
    dispute->SetString("AcctName", "Not a queue field");
    dispute->SetString("StatusTitle", "Over Due");
    ASSERT_TRUE(dispute->Update());

    const tsln::test::StoredDispute row = stored(id);
    EXPECT_EQ(row.status, StatusOverDue);
    EXPECT_EQ(row.dateDue, "2026-05-02 08:00:00");
    // QueueId was not changed in memory, so the other connection's value 4 stays rather than being
    // overwritten with 2.
    EXPECT_EQ(row.queue, 4);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT ACCTNAME FROM USERDISPUTEITEM WHERE USERDISPUTEITEMID = %1").arg(id)),
        "Renamed");
    EXPECT_EQ(dispute->Baseline(), dispute->Lines());
}

TEST_F(IndependentRecord, UpdateWritesANullDateAsNull)
{
    const int id = addDispute({ .status = StatusHold, .dateHoldDue = "2026-04-01 10:00:00" });
    auto dispute = loadDispute(id);
    // SetNull makes the line NULL, and Update stores a database NULL, which stored() reads as "".
    dispute->SetNull("DateHoldDue");
    ASSERT_TRUE(dispute->Update());
    EXPECT_EQ(stored(id).dateHoldDue, "");
}

TEST_F(IndependentRecord, UpdateWithNothingChangedExecutesNothing)
{
    const int id = addDispute({ .queue = 3 });
    auto dispute = loadDispute(id);
    failDisputeWrites();

    EXPECT_TRUE(dispute->Update());
    dispute->SetInteger("StatusId", 4);
    // Changes are found by comparing with the baseline, not by tracking setter calls, so a value
    // set back to what was loaded is not written.
    dispute->SetInteger("StatusId", 1); // back to the value read: nothing to write
    dispute->SetString("StatusTitle", "changed in memory only");
    EXPECT_TRUE(dispute->Update());
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(IndependentRecord, AFailedUpdateIsShownAndRetriedByTheNext)
{
    const int id = addDispute({ .queue = 3 });
    auto dispute = loadDispute(id);
    const QStringList before = dispute->Baseline();
    failDisputeWrites();

    dispute->SetInteger("StatusId", StatusDue);
    EXPECT_FALSE(dispute->Update());
    // The message, then the error report of the failure.
    ASSERT_EQ(shownTexts().size(), 2);
    EXPECT_EQ(shownTexts()[0], DisputeText::UpdateFailed);
    EXPECT_TRUE(shownTexts()[1].endsWith("TDispute.TIndependantRecord.Update"))
        << shownTexts()[1].toStdString();
    EXPECT_EQ(dispute->AsInteger("StatusId"), StatusDue);
    // After the failure the new status stays in memory and the baseline is unchanged, so the next
    // Update sees the change again and writes it.
    EXPECT_EQ(dispute->Baseline(), before);
    EXPECT_EQ(stored(id).status, StatusOnTrack);

    allowDisputeWrites();
    EXPECT_TRUE(dispute->Update());
    EXPECT_EQ(stored(id).status, StatusDue);
}

TEST_F(IndependentRecord, AnUpdateOfARowDeletedMeanwhileFails)
{
    const int id = addDispute({ .queue = 2 });
    auto dispute = loadDispute(id);
    // The row is deleted directly. An Update that then finds no row to change is reported as a
    // failure.
    exec(QStringLiteral("DELETE FROM USERDISPUTEITEM WHERE USERDISPUTEITEMID = %1").arg(id));

    dispute->SetInteger("QueueId", 3);
    EXPECT_FALSE(dispute->Update());
    EXPECT_EQ(shownTexts().value(0), DisputeText::UpdateFailed);
}

TEST_F(IndependentRecord, ValuesReachTheDatabaseOnlyAsTypedParameters)
{
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        { "StatusId", "1; DELETE FROM USERDISPUTEITEM" },
        { "QueueId", "2 WHERE 1=1 --" },
        { "DateDue", "2026-01-01'; DELETE FROM USERDISPUTEITEM; --" },
    };
    const int id = addDispute({ .queue = 2 });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto dispute = loadDispute(id);
        // Each case loads a fresh record and puts text into a numeric or date field. Update fails
        // instead of running the text as SQL, and the row count and queue stay unchanged.
        dispute->SetString(QString::fromLatin1(c.name), QString::fromLatin1(c.value));
        EXPECT_FALSE(dispute->Update());
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERDISPUTEITEM").toInt(), 1);
        EXPECT_EQ(stored(id).queue, 2);
    }
}

TEST_F(IndependentRecord, LetterKeepsItsBodyAsBytesOutsideTheLines)
{
    const QByteArray body = "{\\rtf1\\ansi Dear \\'e9 {\\b <<NAME>>}\\par}";
    tsln::db::Query insert(&connection());
    insert.SetSQL({ "INSERT INTO LETTER (LETTERID, SECTIONID, TITLE, BODY, PRINTITEMTYPE) VALUES (900, 320, "
                    "'Offer', :BODY, '')" });
    insert.ParamByName("BODY")->SetAsBytes(body);
    insert.ExecSQL();
    const auto query
        = open("SELECT LETTERID, SECTIONID, TITLE, BODY, PRINTITEMTYPE FROM LETTER WHERE LETTERID = 900");

    // TLetter takes BODY as raw bytes in Body rather than as a line. The empty PRINTITEMTYPE
    // becomes NULL like any other empty value, and TableName stays empty.
    const TLetter letter(*query);
    EXPECT_EQ(letter.Body, body);
    EXPECT_EQ(letter.Lines(),
        QStringList({ "LETTERID=900", "SECTIONID=320", "TITLE=Offer", "PRINTITEMTYPE=NULL" }));
    EXPECT_TRUE(letter.TableName.isEmpty());
}

} // namespace
