/*
 * Checks how a field type is chosen from an SQLite column declaration, how numbers are formatted
 * by a format string, and how stored values turn into text and typed values and back.
 * fieldTypeOfDeclared, sizeOfDeclared and formatNumber are tested directly. The fixture tests work
 * on a one-row table V that has one column per field type. row() writes a single SQL literal into
 * one column and reopens the table, and the test then reads that column's field. For the write
 * direction, Edit, SetAsString and Post carry text into the table, and SQLite's quote() shows
 * exactly what was stored and in which storage class.
 */
#include "platform/db/FieldValues.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/platform/db/DbFixture.h"

#include <gtest/gtest.h>

namespace tsln::db::test {
namespace {

// Matching ignores case ("int"). A size in parentheses does not change the type. "LONG" alone is
// an integer while "LONG TEXT" is a memo, so two-word declarations are read as a whole. DECIMAL
// with a precision counts as currency, and an empty declaration gives Unknown.
TEST(DeclaredTypes, DecideTheFieldType)
{
    const struct Case {
        const char* declared;
        FieldType type;
    } cases[] = {
        { "INTEGER", FieldType::Integer },
        { "int", FieldType::Integer },
        { "COUNTER", FieldType::Integer },
        { "AUTOINCREMENT", FieldType::Integer },
        { "SMALLINT", FieldType::Integer },
        { "LONG", FieldType::Integer },
        { "BOOLEAN", FieldType::Boolean },
        { "BIT", FieldType::Boolean },
        { "YesNo", FieldType::Boolean },
        { "DATETIME", FieldType::DateTime },
        { "DATE", FieldType::Date },
        { "REAL", FieldType::Float },
        { "FLOAT", FieldType::Float },
        { "DOUBLE PRECISION", FieldType::Float },
        { "CURRENCY", FieldType::Currency },
        { "MONEY", FieldType::Currency },
        { "DECIMAL(19,4)", FieldType::Currency },
        { "LONGTEXT", FieldType::Memo },
        { "LONG TEXT", FieldType::Memo },
        { "MEMO", FieldType::Memo },
        { "TEXT", FieldType::String },
        { "TEXT(30)", FieldType::String },
        { "VARCHAR(50)", FieldType::String },
        { "CHAR(2)", FieldType::String },
        { "BLOB", FieldType::Bytes },
        { "", FieldType::Unknown },
    };
    // SCOPED_TRACE tags any failure with the declared text, so a single loop still reports which
    // row failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        EXPECT_EQ(fieldTypeOfDeclared(QString::fromUtf8(c.declared)), c.type);
    }
    // The size is the number in the parentheses. A declaration without one gives 0, not an error.
    EXPECT_EQ(sizeOfDeclared(QStringLiteral("TEXT(30)")), 30);
    EXPECT_EQ(sizeOfDeclared(QStringLiteral("TEXT")), 0);
}

// Formats use the hash-and-zero pattern. "#,##0.00" groups thousands and keeps two decimals,
// "0.##" drops trailing zeros, and "0%" multiplies by 100. A section after ";" is used for
// negative values, and it replaces the minus sign. The last case rounds across a thousands
// boundary, turning 999.995 into 1,000.00 with the new group separator.
TEST(NumberFormats, FormatAsDisplayed)
{
    const struct Case {
        double value;
        const char* format;
        const char* text;
    } cases[] = {
        { 1234.5, "#,##0.00", "1,234.50" },
        { -1234.5, "#,##0.00", "-1,234.50" },
        { 0, "#,##0.00", "0.00" },
        { 0.004, "#,##0.00", "0.00" },
        { 1234567.891, "$#,##0.00", "$1,234,567.89" },
        { 12.5, "0.##", "12.5" },
        { 12, "0.##", "12" },
        { 0.25, "0%", "25%" },
        { -5, "0.00;(0.00)", "(5.00)" },
        { 999.995, "#,##0.00", "1,000.00" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatNumber(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text));
    }
}

// Each test gets a fresh V table on top of the database DbFixture prepares. Every column except ID
// is nullable.
class FieldValuesTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // The field types that later tests expect come from these declarations, by the mapping
        // checked in the first test.
        connection().exec(QStringLiteral(
            "CREATE TABLE V (ID INTEGER PRIMARY KEY, DT DATETIME, D DATE, B BOOLEAN, F FLOAT, C CURRENCY, "
            "I INTEGER, S TEXT, M MEMO)"));
    }

    // The field of column `column` of a row whose column holds `storedSql` (an SQL literal).
    std::unique_ptr<Query> row(const char* column, const char* storedSql)
    {
        // The DELETE leaves exactly one row, ID 1. Only the named column is set, so every other
        // column of that row is NULL, which is why later tests find B null after writing DT.
        // storedSql is spliced into the SQL text, so it must be a valid literal.
        connection().exec(QStringLiteral("DELETE FROM V; INSERT INTO V (ID, %1) VALUES (1, %2)")
                              .arg(QString::fromUtf8(column), QString::fromUtf8(storedSql)));
        // A newly opened query reads what is in the database, not a value held from an earlier
        // case.
        return opened({ QStringLiteral("SELECT * FROM V") });
    }
};

// Dates read as month/day/year. A time is shown on a 12-hour clock with no leading zero on the
// hour, and a midnight time is dropped entirely. Booleans read True for any nonzero number
// (including -1) and for the text TRUE in any case. Floats drop trailing zeros and are not
// grouped. NULL reads as an empty string for every type listed.
TEST_F(FieldValuesTest, StoredValuesReadInTheProgramsTextForms)
{
    const struct Case {
        const char* column;
        const char* stored;
        const char* text;
    } cases[] = {
        { "DT", "'2024-03-05 00:00:00'", "03/05/2024" },
        { "DT", "'2024-03-05 14:07:09'", "03/05/2024 2:07:09 PM" },
        { "DT", "'2024-03-05 09:30:00'", "03/05/2024 9:30:00 AM" },
        { "DT", "'2024-03-05'", "03/05/2024" },
        { "D", "'1999-12-31 00:00:00'", "12/31/1999" },
        { "B", "1", "True" },
        { "B", "0", "False" },
        { "B", "-1", "True" },
        { "B", "'TRUE'", "True" },
        { "B", "'false'", "False" },
        { "F", "0.1", "0.1" },
        { "F", "2.50", "2.5" },
        { "F", "1234567.89", "1234567.89" },
        { "C", "10", "10" },
        { "I", "42", "42" },
        { "S", "'plain'", "plain" },
        { "DT", "NULL", "" },
        { "B", "NULL", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " = " << c.stored);
        auto q = row(c.column, c.stored);
        EXPECT_EQ(q->FieldByName(QString::fromUtf8(c.column))->AsString(), QString::fromUtf8(c.text));
    }
}

TEST_F(FieldValuesTest, TypedGettersReadTheStoredValue)
{
    auto q = row("DT", "'2024-03-05 14:07:09'");
    EXPECT_EQ(
        q->FieldByName(QStringLiteral("DT"))->AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(q->FieldByName(QStringLiteral("DT"))->DataType(), FieldType::DateTime);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("B"))->IsNull());
    EXPECT_FALSE(q->FieldByName(QStringLiteral("B"))->AsBoolean());
    EXPECT_EQ(q->FieldByName(QStringLiteral("I"))->AsInteger(), 0);
    EXPECT_THROW(q->FieldByName(QStringLiteral("DT"))->AsInteger(), DbError);

    // A text column holding digits converts to an integer. A currency value of 19.99 gives 20 as
    // an integer, so the conversion rounds rather than truncates.
    q = row("S", "'12'");
    EXPECT_EQ(q->FieldByName(QStringLiteral("S"))->AsInteger(), 12);
    q = row("C", "19.99");
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("C"))->AsFloat(), 19.99);
    EXPECT_EQ(q->FieldByName(QStringLiteral("C"))->AsInteger(), 20);
}

// With an empty display format, a Currency field uses a dollar format with parentheses for
// negatives, while a Float shows plain digits. A format set on the field replaces the default.
// TextAt(0) must agree with DisplayText, so text read by row index matches the text of the current
// row.
TEST_F(FieldValuesTest, DisplayTextFormatsNumbersForTheScreen)
{
    const struct Case {
        const char* column;
        const char* stored;
        const char* format;
        const char* text;
    } cases[] = {
        { "C", "1234.5", "", "$1,234.50" },
        { "C", "-5", "", "($5.00)" },
        { "C", "NULL", "", "" },
        { "C", "7", "0.00", "7.00" },
        { "F", "1234.5", "", "1234.5" },
        { "F", "1234.5", "#,##0.00", "1,234.50" },
        { "I", "1234", "#,##0", "1,234" },
        { "DT", "'2024-03-05 14:07:09'", "", "03/05/2024 2:07:09 PM" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " = " << c.stored << " as " << c.format);
        auto q = row(c.column, c.stored);
        Field* field = q->FieldByName(QString::fromUtf8(c.column));
        field->SetDisplayFormat(QString::fromUtf8(c.format));
        EXPECT_EQ(field->DisplayText(), QString::fromUtf8(c.text));
        EXPECT_EQ(field->TextAt(0), QString::fromUtf8(c.text));
    }
}

// Dates are accepted as m/d/yyyy with or without leading zeros, with an optional 12-hour time, or
// in ISO form. A DATE column stores the same full 'yyyy-MM-dd HH:mm:ss' text as a DATETIME column.
// Currency text loses its "$" and ",", and integer text is trimmed. Empty text stores NULL for
// dates and integers but '' for a text column. Quotes and CR LF survive in a memo.
TEST_F(FieldValuesTest, TextIsParsedIntoTheStoredForm)
{
    const struct Case {
        const char* column;
        const char* text;
        const char* stored; // as SQLite then holds it, quoted as an SQL literal
    } cases[] = {
        { "D", "03/05/2024", "'2024-03-05 00:00:00'" },
        { "DT", "3/5/2024 2:07:09 PM", "'2024-03-05 14:07:09'" },
        { "DT", "12/31/1999", "'1999-12-31 00:00:00'" },
        { "DT", "2001-02-03 04:05:06", "'2001-02-03 04:05:06'" },
        { "B", "True", "1" },
        { "B", "no", "0" },
        { "C", "$1,234.50", "1234.5" },
        { "F", "-0.25", "-0.25" },
        { "I", " 17 ", "17" },
        { "D", "", "NULL" },
        { "I", "", "NULL" },
        { "S", "", "''" },
        { "M", "it's\r\nline 2", "'it''s\r\nline 2'" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " := " << c.text);
        // Every case starts from a fresh row holding S = 'x', so one case's write cannot leak into
        // the next. The S case then shows that '' really replaces 'x'.
        auto q = row("S", "'x'");
        q->Edit();
        q->FieldByName(QString::fromUtf8(c.column))->SetAsString(QString::fromUtf8(c.text));
        q->Post();
        // quote() tells text from number from NULL, so a stored '1' and a stored 1 compare
        // differently here.
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT quote(%1) FROM V").arg(QString::fromUtf8(c.column))).toString(),
            QString::fromUtf8(c.stored));
    }
}

// An invalid QDateTime or QDate is written as NULL, whether it goes through SetAsDateTime or
// SetValue.
TEST_F(FieldValuesTest, AnInvalidDateIsStoredAsNull)
{
    auto q = row("DT", "'2024-03-05 14:07:09'");
    q->Edit();
    q->FieldByName(QStringLiteral("DT"))->SetAsDateTime(QDateTime());
    q->FieldByName(QStringLiteral("D"))->SetValue(QDate());
    q->Post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT quote(DT) || quote(D) FROM V")).toString(), QStringLiteral("NULLNULL"));

    // As a parameter, an invalid QDateTime binds NULL, so "IS :WHEN" matches the one row whose DT
    // was just nulled.
    auto byDate = query({ QStringLiteral("SELECT COUNT(*) FROM V WHERE DT IS :WHEN") });
    byDate->ParamByName(QStringLiteral("WHEN"))->SetValue(QDateTime());
    byDate->Open();
    EXPECT_EQ(byDate->Fields(0)->AsInteger(), 1);
}

// Each refusal is a DbError whose message names the text, the kind of value and the field. An
// impossible date such as 13/45 is refused rather than rolled over into a later date.
TEST_F(FieldValuesTest, TextThatIsNoValueOfTheTypeIsRefused)
{
    const struct Case {
        const char* column;
        const char* text;
        const char* message;
    } cases[] = {
        { "D", "13/45/2024", "'13/45/2024' is not a valid date value for field 'D'" },
        { "DT", "tomorrow", "'tomorrow' is not a valid date value for field 'DT'" },
        { "I", "12a", "'12a' is not a valid integer value for field 'I'" },
        { "F", "1.2.3", "'1.2.3' is not a valid number value for field 'F'" },
        { "B", "maybe", "'maybe' is not a valid boolean value for field 'B'" },
    };
    auto q = row("I", "5");
    q->Edit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            q->FieldByName(QString::fromUtf8(c.column))->SetAsString(QString::fromUtf8(c.text));
            ADD_FAILURE() << "no error";
        } catch (const DbError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
    EXPECT_FALSE(q->Modified());
    EXPECT_EQ(q->FieldByName(QStringLiteral("I"))->AsInteger(), 5);
}

// The view's computed columns ISCURRENTFLAG and MOVEDIN are expected as Boolean and Date. FULLNAME
// has no such entry and is typed by its values. A plain column still takes its size from its
// declaration.
TEST_F(FieldValuesTest, ComputedViewColumnsAreTypedByTheColumnTypesTable)
{
    auto q = opened({ QStringLiteral("SELECT * FROM TITLEDUSERADDRESS ORDER BY USERADDRESSID") });
    Field* current = q->FieldByName(QStringLiteral("ISCURRENTFLAG"));
    Field* movedIn = q->FieldByName(QStringLiteral("MOVEDIN"));
    Field* fullName = q->FieldByName(QStringLiteral("FULLNAME"));
    EXPECT_EQ(current->DataType(), FieldType::Boolean);
    EXPECT_EQ(movedIn->DataType(), FieldType::Date);
    EXPECT_EQ(fullName->DataType(), FieldType::String); // no entry: the kind of its values
    EXPECT_EQ(q->FieldByName(QStringLiteral("ADDRESS"))->Size(), 30); // a plain column keeps its declaration

    const struct Row {
        bool current;
        QDate movedIn;
        const char* shown;
    } rows[] = {
        { true, QDate(2020, 5, 1), "05/01/2020" },
        { false, QDate(2015, 7, 4), "07/04/2015" },
        { true, QDate(), "" },
    };
    for (const Row& expected : rows) {
        SCOPED_TRACE(q->RecNo());
        EXPECT_EQ(current->AsBoolean(), expected.current);
        // AsVariant of a Boolean field gives a bool QVariant, not the stored number.
        EXPECT_EQ(current->AsVariant(), QVariant(expected.current));
        // The third row has no move-in date. Its date is an invalid QDate and its text is empty.
        EXPECT_EQ(movedIn->AsDateTime().date(), expected.movedIn);
        EXPECT_EQ(movedIn->AsString(), QString::fromUtf8(expected.shown));
        q->Next();
    }
}

} // namespace
} // namespace tsln::db::test
