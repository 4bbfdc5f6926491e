// The engine's view of a query: field kinds also for computed view columns, values as the engine
// reads them (UTF-8 text, blob bytes, dates as days), navigation and the alias name.
#include "tests/letters/LettersFixture.h"

#include "letters/MergeDataSet.h"
#include "merge/mgformat.h"
#include "platform/db/Query.h"
#include "tests/merge/ForwardingField.h"

using namespace tsln;
using tsln::test::LettersFixture;

namespace
{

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
        exec(QStringLiteral("INSERT INTO COLUMNTYPES (COLUMNNAME, TYPENAME) VALUES ('NEXTI', 'INTEGER')"));
    }

    void open(db::Query& query, const QString& sql)
    {
        query.SetName(QStringLiteral("DataSet"));
        query.SetSQL({ sql });
        query.Open();
    }
};

} // namespace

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
        mg::TMgField* field = data.FindField(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->DataType(), c.kind);
    }
}

TEST_F(MergeDataSets, ValuesReachTheEngineAsItReadsThem)
{
    const QByteArray blob("{\\rtf1 \xE9\x00\xFF}", 12);
    insert(QStringLiteral("INSERT INTO KINDS VALUES (?1, ?2, 7, 1.5, 12.25, 1, '1980-07-04', "
                          "'1980-07-04 18:00:00', ?3)"),
        { QStringLiteral("Zoë Đặng 李"), QStringLiteral("line\r\nnext"), blob });
    db::Query query(&Data->DatabaseConnection());
    open(query, QStringLiteral("SELECT * FROM KINDS"));
    letters::MergeDataSet data(query);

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
    EXPECT_GT(kinds[static_cast<int>(mg::TMgCellValue::Kind::Null)], 0);
    EXPECT_GT(kinds[static_cast<int>(mg::TMgCellValue::Kind::Number)], 0);
    EXPECT_GT(kinds[static_cast<int>(mg::TMgCellValue::Kind::Text)], 0);
}

TEST_F(MergeDataSets, NullsReadEmptyAndZero)
{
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
    EXPECT_EQ(data.Fields(1), nullptr);
    EXPECT_EQ(data.Fields(-1), nullptr);
    EXPECT_EQ(data.FindField("NOSUCH"), nullptr);

    mg::TMgField* t = data.Fields(0);
    data.First();
    EXPECT_TRUE(data.Bof());
    data.Next();
    EXPECT_EQ(t->AsString(), "b");
    const mg::TMgBookmark mark = data.GetBookmark();
    data.Last();
    EXPECT_EQ(t->AsString(), "c");
    data.Next();
    EXPECT_TRUE(data.Eof());
    data.GotoBookmark(mark);
    EXPECT_EQ(t->AsString(), "b");
    data.Prior();
    data.Prior();
    EXPECT_TRUE(data.Bof());
    EXPECT_EQ(t->AsString(), "a");

    // The engine pauses the controls while it moves the data set.
    data.DisableControls();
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
    letters::MergeDataSet data(query);
    EXPECT_EQ(data.FieldCount(), 0);
    EXPECT_EQ(data.FindField("T"), nullptr);
    query.Open();
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_TRUE(data.Bof());
    EXPECT_TRUE(data.Eof());
    EXPECT_EQ(data.GetBookmark(), nullptr);
}
