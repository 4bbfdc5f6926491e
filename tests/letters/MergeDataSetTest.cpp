// The engine's view of a query: field kinds also for computed view columns, values as the engine
// reads them (UTF-8 text, blob bytes, dates as days), navigation and the alias name.
#include "tests/letters/LettersFixture.h"

#include "letters/MergeDataSet.h"
#include "merge/format/mgformat.h"
#include "merge/mgrtf.h"
#include "platform/db/Query.h"
#include "tests/merge/ForwardingField.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tsln;
using tsln::test::LettersFixture;

namespace
{

// Adds a KINDS table with one column per declared type, and a KINDVIEW view with three computed
// columns, to the letters fixture's database.
class MergeDataSets : public LettersFixture
{
protected:
    void SetUp() override
    {
        LettersFixture::SetUp();
        exec(QStringLiteral(
            "CREATE TABLE KINDS (T TEXT, M LONGTEXT, I INTEGER, R REAL, C CURRENCY, B BOOLEAN, "
            "D DATE, DT DATETIME, BL BLOB)"));
        // Computed columns carry no declared type: the map names two, the third is left to its value.
        exec(QStringLiteral("CREATE VIEW KINDVIEW AS SELECT T, date(DT) AS BIRTHDAY, I + 1 AS NEXTI, "
                            "T || '!' AS SHOUT FROM KINDS"));
        // Only NEXTI is added here. BIRTHDAY's DATETIME entry comes from LettersFixture::SetUp,
        // and SHOUT has no entry.
        exec(QStringLiteral("INSERT INTO COLUMNTYPES (COLUMNNAME, TYPENAME) VALUES ('NEXTI', 'INTEGER')"));
    }

    // Every query is named DataSet, and the data set reports that as its Name.
    void open(db::Query& query, const QString& sql)
    {
        query.SetName(QStringLiteral("DataSet"));
        query.SetSQL({ sql });
        query.Open();
    }
};

} // namespace

// Each case opens a fresh query and data set, so a field's kind depends only on that query's
// columns.
TEST_F(MergeDataSets, FieldKindsFollowDeclaredTypesAndTheColumnTypeMapForViews)
{
    insert(QStringLiteral("INSERT INTO KINDS VALUES (?1, ?2, 7, 1.5, 12.25, 1, '1980-07-04', "
                          "'1980-07-04 13:30:00', ?3)"),
        { QStringLiteral("plain"), QStringLiteral("long"), QByteArray("\x00\x01", 2) });
    struct Case {
        const char* sql;
        const char* field;
        mg::TMgFieldType kind;
    };
    const Case cases[] = {
        { "SELECT * FROM KINDS", "T", mg::TMgFieldType::ftString },
        { "SELECT * FROM KINDS", "M", mg::TMgFieldType::ftMemo },
        { "SELECT * FROM KINDS", "I", mg::TMgFieldType::ftInteger },
        { "SELECT * FROM KINDS", "R", mg::TMgFieldType::ftFloat },
        { "SELECT * FROM KINDS", "C", mg::TMgFieldType::ftCurrency },
        { "SELECT * FROM KINDS", "B", mg::TMgFieldType::ftBoolean },
        { "SELECT * FROM KINDS", "D", mg::TMgFieldType::ftDate },
        { "SELECT * FROM KINDS", "DT", mg::TMgFieldType::ftDateTime },
        { "SELECT * FROM KINDS", "BL", mg::TMgFieldType::ftBlob },
        { "SELECT * FROM KINDVIEW", "T", mg::TMgFieldType::ftString },
        { "SELECT * FROM KINDVIEW", "BIRTHDAY", mg::TMgFieldType::ftDateTime },
        { "SELECT * FROM KINDVIEW", "NEXTI", mg::TMgFieldType::ftInteger },
        { "SELECT * FROM KINDVIEW", "SHOUT", mg::TMgFieldType::ftString },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sql) + " / " + c.field);
        db::Query query(&Data->DatabaseConnection());
        open(query, QString::fromLatin1(c.sql));
        letters::MergeDataSet data(query);
        // Names are given as the schema spells them. The lookup of "t" in
        // ValuesReachTheEngineAsItReadsThem shows that a lowercase name also matches.
        mg::TMgField* field = data.FindField(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->DataType(), c.kind);
    }
}

TEST_F(MergeDataSets, ValuesReachTheEngineAsItReadsThem)
{
    // The length 12 is passed because the literal holds a zero byte, which would otherwise end it
    // early.
    const QByteArray blob("{\\rtf1 \xE9\x00\xFF}", 12);
    insert(QStringLiteral("INSERT INTO KINDS VALUES (?1, ?2, 7, 1.5, 12.25, 1, '1980-07-04', "
                          "'1980-07-04 18:00:00', ?3)"),
        { QStringLiteral("Zoë Đặng 李"), QStringLiteral("line\r\nnext"), blob });
    db::Query query(&Data->DatabaseConnection());
    open(query, QStringLiteral("SELECT * FROM KINDS"));
    letters::MergeDataSet data(query);

    // Looked up as lowercase t, yet found. The text must come back as the UTF-8 bytes of the
    // stored string.
    EXPECT_EQ(data.FindField("t")->AsString(), "Zo\xC3\xAB \xC4\x90\xE1\xBA\xB7ng \xE6\x9D\x8E"); // UTF-8
    EXPECT_EQ(data.FindField("M")->AsString(), "line\r\nnext");
    EXPECT_EQ(data.FindField("I")->AsInteger(), 7);
    EXPECT_EQ(data.FindField("I")->AsString(), "7");
    EXPECT_DOUBLE_EQ(data.FindField("R")->AsFloat(), 1.5);
    EXPECT_EQ(data.FindField("R")->AsString(), "1.5");
    EXPECT_EQ(data.FindField("C")->AsString(), "12.25"); // a number, not money on screen
    EXPECT_TRUE(data.FindField("B")->AsBoolean());
    EXPECT_EQ(data.FindField("B")->AsString(), "True");
    EXPECT_DOUBLE_EQ(data.FindField("D")->AsDateTime(), 29406.0); // days since 30 December 1899
    EXPECT_EQ(data.FindField("D")->AsString(), "07/04/1980");
    // 18:00 is three quarters of a day, so the date-time is 29406 + 0.75.
    EXPECT_DOUBLE_EQ(data.FindField("DT")->AsDateTime(), 29406.75);
    // Blobs keep every byte, also those that are not UTF-8 and the zero byte.
    EXPECT_EQ(data.FindField("BL")->AsBytes(), blob.toStdString());
    EXPECT_EQ(data.FindField("BL")->AsString(), blob.toStdString());
    // The text the engine writes a field from is its AsString, whatever the field held before.
    std::string buffer = "left over from a longer value";
    for (int i = 0; i < data.FieldCount(); ++i) {
        const mg::TMgField* field = data.Fields(i);
        EXPECT_EQ(std::string(field->TextView(buffer)), field->AsString()) << field->FieldName();
    }
}

// Each field on each row is formatted with five formats at two widths, once directly and once
// through a wrapper that shows only its text. Both results must match byte for byte.
TEST_F(MergeDataSets, NumberFormatsGiveTheBytesOfTheFieldsText)
{
    // Reals with many digits, beyond 1e15 and tiny, whole numbers, and texts stored in number
    // columns: the numbers the adapter vouches for must format as their texts do.
    const QVariant values[] = { 0.0, 1234.05, -3702.1499999999996, 0.1 + 0.2, 2.675, 1.0 / 3.0, 1.5e16, -1e-7,
        1e250, qlonglong(-5), qlonglong(9007199254740993), QStringLiteral("12.50"),
        QStringLiteral("St. Louis"), QVariant() };
    for (const QVariant& value : values)
        insert(QStringLiteral("INSERT INTO KINDS (T, I, R, C) VALUES (?1, ?1, ?1, ?1)"), { value });
    db::Query query(&Data->DatabaseConnection());
    open(query, QStringLiteral("SELECT T, I, R, C FROM KINDS"));
    letters::MergeDataSet data(query);
    // The field hiding its number: formatted from its text only.
    using TextOnly = mgtest::ForwardingField;
    const mg::TMgFormatId formats[] = { mg::TMgFormatId::FEXP, mg::TMgFormatId::FFIX, mg::TMgFormatId::FNUM,
        mg::TMgFormatId::FCUR, mg::TMgFormatId::FNUMR };
    const mg::TMgLocale us;
    const mg::TMgValueTextOptions options;
    int vouched = 0;
    for (data.First(); !data.Eof(); data.Next()) {
        for (int f = 0; f < data.FieldCount(); ++f) {
            const mg::TMgField& field = *data.Fields(f);
            double number = 0;
            vouched += field.NumberValue(number) ? 1 : 0;
            for (const mg::TMgFormatId id : formats) {
                // Each format is tried in two layouts: width 15 with 2 decimals, and width 4 with
                // none.
                for (const auto& [width, decimals] : { std::pair { 15, 2 }, std::pair { 4, 0 } }) {
                    mg::TMgFormatSpec spec;
                    spec.FormatId = static_cast<int32_t>(id);
                    spec.Width = width;
                    spec.Decimals = decimals;
                    EXPECT_EQ(mg::FieldText(field, spec, options, us),
                        mg::FieldText(TextOnly(field), spec, options, us))
                        << field.FieldName() << " '" << field.AsString() << "' as " << mg::FormatRow(id).Name;
                }
            }
        }
    }
    // Without this check, a run in which no field vouched for a number would format both sides
    // from text and prove nothing.
    EXPECT_GT(vouched, 0);
}

TEST_F(MergeDataSets, CellsAnswerAsTheFieldsOwnCalls)
{
    // A cell is the field's null, its number where it vouches for one, else its text.
    const QVariant values[] = { 0.0, 1234.05, -1e-7, qlonglong(-5), QStringLiteral("12.50"),
        QStringLiteral("Pawe\u0142 \u674E"), QStringLiteral(""), QVariant() };
    for (const QVariant& value : values)
        insert(QStringLiteral("INSERT INTO KINDS (T, M, I, R, C, B, D) VALUES (?1, ?1, ?1, ?1, ?1, 1, "
                              "'1980-07-04')"),
            { value });
    db::Query query(&Data->DatabaseConnection());
    open(query, QStringLiteral("SELECT T, M, I, R, C, B, D FROM KINDS"));
    letters::MergeDataSet data(query);
    // One counter per cell kind, indexed by the kind's integer value.
    int kinds[4] = {};
    std::string buffer = "left over from a longer value";
    for (data.First(); !data.Eof(); data.Next()) {
        for (int f = 0; f < data.FieldCount(); ++f) {
            const mg::TMgField& field = *data.Fields(f);
            SCOPED_TRACE(field.FieldName() + " '" + field.AsString() + "'");
            const mg::TMgCellValue cell = field.CellValue(buffer);
            ++kinds[static_cast<int>(cell.Type)];
            double number = 0;
            const bool vouched = field.NumberValue(number);
            // Null must read as empty text. A Number cell must equal NumberValue exactly. A Text
            // cell may appear only where no number is vouched for, and must hold AsString.
            switch (cell.Type) {
            case mg::TMgCellValue::Kind::Null:
                EXPECT_TRUE(field.IsNull());
                EXPECT_EQ(field.AsString(), "");
                break;
            case mg::TMgCellValue::Kind::Number:
                EXPECT_TRUE(vouched);
                EXPECT_EQ(cell.Number, number);
                break;
            case mg::TMgCellValue::Kind::Text:
                EXPECT_FALSE(vouched);
                EXPECT_EQ(std::string(cell.Text), field.AsString());
                break;
            case mg::TMgCellValue::Kind::Unknown:
                ADD_FAILURE() << "the adapter tells every cell";
                break;
            }
        }
    }
    // Each of the three kinds must occur at least once, so the value list really exercises all
    // three branches.
    EXPECT_GT(kinds[static_cast<int>(mg::TMgCellValue::Kind::Null)], 0);
    EXPECT_GT(kinds[static_cast<int>(mg::TMgCellValue::Kind::Number)], 0);
    EXPECT_GT(kinds[static_cast<int>(mg::TMgCellValue::Kind::Text)], 0);
}

TEST_F(MergeDataSets, NullsReadEmptyAndZero)
{
    // Only T is given, and it is NULL, so every column of the single row is null.
    exec(QStringLiteral("INSERT INTO KINDS (T) VALUES (NULL)"));
    db::Query query(&Data->DatabaseConnection());
    open(query, QStringLiteral("SELECT * FROM KINDS"));
    letters::MergeDataSet data(query);
    for (int i = 0; i < data.FieldCount(); ++i) {
        mg::TMgField* field = data.Fields(i);
        SCOPED_TRACE(field->FieldName());
        EXPECT_TRUE(field->IsNull());
        EXPECT_EQ(field->AsString(), "");
        EXPECT_EQ(field->AsBytes(), "");
        EXPECT_EQ(field->AsInteger(), 0);
        EXPECT_DOUBLE_EQ(field->AsDateTime(), 0.0);
    }
}

TEST_F(MergeDataSets, NavigatesTheQueryAndNamesItselfAfterIt)
{
    for (const char* t : { "a", "b", "c" })
        insert(QStringLiteral("INSERT INTO KINDS (T) VALUES (?1)"), { QString::fromLatin1(t) });
    db::Query query(&Data->DatabaseConnection());
    open(query, QStringLiteral("SELECT T FROM KINDS ORDER BY T"));
    letters::MergeDataSet data(query);

    EXPECT_EQ(data.Name(), "DataSet");
    EXPECT_EQ(data.FieldCount(), 1);
    // Index 1 is past the only field and -1 is before it. Both give nullptr rather than failing.
    EXPECT_EQ(data.Fields(1), nullptr);
    EXPECT_EQ(data.Fields(-1), nullptr);
    EXPECT_EQ(data.FindField("NOSUCH"), nullptr);

    mg::TMgField* t = data.Fields(0);
    data.First();
    // The pointer t is taken before any move. Its later values show that a field follows the
    // current row rather than holding a copy.
    EXPECT_TRUE(data.Bof());
    data.Next();
    EXPECT_EQ(t->AsString(), "b");
    // The bookmark is taken on row b, so going back to it after reaching Eof shows b again.
    const mg::TMgBookmark mark = data.GetBookmark();
    data.Last();
    EXPECT_EQ(t->AsString(), "c");
    data.Next();
    EXPECT_TRUE(data.Eof());
    data.GotoBookmark(mark);
    EXPECT_EQ(t->AsString(), "b");
    // Two Priors from b reach a, and the second one sets Bof.
    data.Prior();
    data.Prior();
    EXPECT_TRUE(data.Bof());
    EXPECT_EQ(t->AsString(), "a");

    // The engine pauses the controls while it moves the data set.
    data.DisableControls();
    // DisableControls on the data set is passed on to the query it wraps.
    EXPECT_TRUE(query.ControlsDisabled());
    data.EnableControls();
    EXPECT_FALSE(query.ControlsDisabled());
}

TEST_F(MergeDataSets, AReopenedQueryWithOtherColumnsGetsNewFields)
{
    insert(QStringLiteral("INSERT INTO KINDS (T, I) VALUES ('x', 3)"), {});
    db::Query query(&Data->DatabaseConnection());
    open(query, QStringLiteral("SELECT T FROM KINDS"));
    letters::MergeDataSet data(query);
    EXPECT_EQ(data.Fields(0)->FieldName(), "T");
    // The data set is not rebuilt. After the reopening, field 0 is I, and T is still found by
    // name, now at index 1.
    query.SetSQL({ QStringLiteral("SELECT I, T FROM KINDS") });
    query.Open();
    ASSERT_NE(data.Fields(0), nullptr);
    EXPECT_EQ(data.Fields(0)->FieldName(), "I");
    EXPECT_EQ(data.FindField("T")->AsString(), "x");
}

TEST_F(MergeDataSets, AnEmptyOrClosedQueryHasNoRows)
{
    db::Query query(&Data->DatabaseConnection());
    query.SetSQL({ QStringLiteral("SELECT T FROM KINDS") });
    // The query was never opened, so the data set has no fields. Opening it over an empty table
    // then gives Bof and Eof together and a null bookmark.
    letters::MergeDataSet data(query);
    EXPECT_EQ(data.FieldCount(), 0);
    EXPECT_EQ(data.FindField("T"), nullptr);
    query.Open();
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_TRUE(data.Bof());
    EXPECT_TRUE(data.Eof());
    EXPECT_EQ(data.GetBookmark(), nullptr);
}

namespace
{

// A kept cell is what the field's own calls give on the query's current row.
void expectCellOfField(const mg::TMgCellValue& cell, const mg::TMgField& field)
{
    // Checks in the order null, vouched number, text. For text, Plain must also equal
    // MgPlainCellText of the field's string.
    SCOPED_TRACE(field.FieldName() + " '" + field.AsString() + "'");
    double number = 0;
    if (field.IsNull()) {
        EXPECT_EQ(cell.Type, mg::TMgCellValue::Kind::Null);
    } else if (field.NumberValue(number)) {
        EXPECT_EQ(cell.Type, mg::TMgCellValue::Kind::Number);
        EXPECT_EQ(cell.Number, number);
    } else {
        EXPECT_EQ(cell.Type, mg::TMgCellValue::Kind::Text);
        EXPECT_EQ(std::string(cell.Text), field.AsString());
        EXPECT_EQ(cell.Plain, mg::MgPlainCellText(field.AsString()));
    }
}

} // namespace

// The cells of the fields asked for follow every move of the query, through the data set or
// not, its reopening with other columns and the editing of a row; the others stay Unknown.
TEST_F(MergeDataSets, KeptCellsFollowEveryMoveAndReopening)
{
    const QVariant texts[] = { QStringLiteral("Creditor {1}"), QStringLiteral("Not my account"),
        QStringLiteral("Pawe\u0142 \u674E"), QVariant(), QStringLiteral("trailing "), QStringLiteral("") };
    for (int i = 0; i < 6; ++i)
        insert(QStringLiteral("INSERT INTO KINDS (T, I, C) VALUES (?1, ?2, ?3)"),
            { texts[i], i, i % 3 == 2 ? QVariant() : QVariant(1234.05 * i) });
    db::Query query(&Data->DatabaseConnection());
    open(query, QStringLiteral("SELECT T, C, I FROM KINDS ORDER BY I"));
    letters::MergeDataSet data(query);
    // RowCells keeps answering the same pointer. expectRow checks this after each step, so the
    // cells can be read through one pointer.
    const mg::TMgRowCells* cells = data.RowCells();
    ASSERT_NE(cells, nullptr);
    ASSERT_NE(cells->Cells, nullptr);
    // No cell is kept until its field has been asked for one.
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(cells->Cells[f].Type, mg::TMgCellValue::Kind::Unknown);
    std::string buffer;
    data.Fields(0)->CellValue(buffer);
    data.Fields(1)->CellValue(buffer);
    const auto expectRow = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(cells, data.RowCells());
        EXPECT_EQ(cells->Eof, data.Eof());
        expectCellOfField(cells->Cells[0], *data.Fields(0));
        expectCellOfField(cells->Cells[1], *data.Fields(1));
        EXPECT_EQ(cells->Cells[2].Type, mg::TMgCellValue::Kind::Unknown);
    };
    expectRow("opened");
    data.Next();
    expectRow("next");
    const mg::TMgBookmark mark = data.GetBookmark();
    data.Next();
    expectRow("next again");
    data.Prior();
    expectRow("prior");
    data.Last();
    expectRow("last");
    data.Next();
    expectRow("past the last");
    data.GotoBookmark(mark);
    expectRow("bookmark");
    // Moving the query itself, past the data set, must still refresh the kept cells: here two rows
    // on from the bookmarked row.
    query.Next();
    query.Next();
    expectRow("moved by the query itself");
    data.First();
    expectRow("first");

    // While a row is edited its cells are asked for: they change under the fields.
    query.Edit();
    query.Fields(0)->SetAsString(QStringLiteral("edited {x}"));
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(cells->Cells[f].Type, mg::TMgCellValue::Kind::Unknown);
    EXPECT_EQ(std::string(data.Fields(0)->CellValue(buffer).Text), "edited {x}");
    query.Cancel();
    // After Cancel, the kept cells must again match the row's stored values.
    expectRow("cancelled");

    // Reopened with other columns: nothing is kept until asked again.
    query.SetSQL({ QStringLiteral("SELECT I, T FROM KINDS ORDER BY I DESC") });
    query.Open();
    ASSERT_NE(cells->Cells, nullptr);
    EXPECT_EQ(cells->Cells[0].Type, mg::TMgCellValue::Kind::Unknown);
    EXPECT_EQ(cells->Cells[1].Type, mg::TMgCellValue::Kind::Unknown);
    data.Fields(1)->CellValue(buffer);
    for (data.First(); !data.Eof(); data.Next()) {
        expectCellOfField(cells->Cells[1], *data.Fields(1));
        EXPECT_EQ(cells->Cells[0].Type, mg::TMgCellValue::Kind::Unknown);
    }
    // Closing the query sets the kept row's Eof flag.
    query.Close();
    EXPECT_TRUE(cells->Eof);
}

// A letter merged over a query reads its values from the kept cells, and writes what the record
// by record run, which asks the fields, writes.
TEST_F(MergeDataSets, AMergeReadsTheKeptCells)
{
    // T is null on rows 4, 9, 14 and so on (i % 5 == 4), and C on rows 3, 10, 17 and so on (i % 7
    // == 3). Nulls thus fall on different rows in each field. The texts carry braces and ł for the
    // RTF writer to escape.
    for (int i = 0; i < 40; ++i)
        insert(QStringLiteral("INSERT INTO KINDS (T, I, C) VALUES (?1, ?2, ?3)"),
            { i % 5 == 4 ? QVariant() : QVariant(QStringLiteral("Creditor {%1} \u0142 ").arg(i)), i,
                i % 7 == 3 ? QVariant() : QVariant(-617.5 + 1234.05 * i) });
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("letter.rtf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // One paragraph per row of alias a: T, C as currency, and I, separated by bars. Column R is
    // never named.
    out.write("{\\rtf1 \\\\SCAN(a)\\\\<\\\\a.T\\\\|\\\\FCUR(a.C)\\\\|\\\\a.I\\\\>\\par\r\n\\\\ENDSCAN\\\\}");
    out.close();
    const auto merge = [&](bool typed) {
        db::Query query(&Data->DatabaseConnection());
        open(query, QStringLiteral("SELECT T, C, I, R FROM KINDS ORDER BY I"));
        letters::MergeDataSet data(query);
        // Compiled templates are forgotten before each run, so the typed and untyped runs each
        // compile the file afresh.
        mg::TMgRTF::ForgetCompiledTemplates();
        mg::TMgRTF rtf;
        rtf.SetInFile(file.toStdString());
        rtf.SetTypedRun(typed);
        mg::MemoryStream merged;
        rtf.ExecuteToStream({ &data }, merged);
        if (typed) {
            // The fields the letter writes are kept; the one it does not name is not.
            data.First();
            EXPECT_NE(data.RowCells()->Cells[0].Type, mg::TMgCellValue::Kind::Unknown);
            EXPECT_NE(data.RowCells()->Cells[1].Type, mg::TMgCellValue::Kind::Unknown);
            // Cell 3 is R, which the template never names.
            EXPECT_EQ(data.RowCells()->Cells[3].Type, mg::TMgCellValue::Kind::Unknown);
        }
        return merged.data();
    };
    const std::string typed = merge(true);
    // The typed run reads the kept cells, and the untyped run asks the fields. Both must write
    // identical bytes.
    EXPECT_EQ(typed, merge(false));
    // Row 3 has T "Creditor {3} ł " and a null C, because 3 % 7 == 3. Its braces must appear
    // escaped and ł as an RTF Unicode escape.
    EXPECT_NE(typed.find("Creditor \\{3\\} \\u322?|"), std::string::npos) << typed;
}
