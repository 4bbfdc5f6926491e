// The in-memory data set: typed values and NULLs, navigation flags and bookmarks.

#include "merge/format/mgdatetext.h"
#include "merge/mgmemdataset.h"

#include <gtest/gtest.h>

using namespace mg;

namespace
{

// A five-column set (string, integer, boolean, date, float) that fills itself with three rows when
// constructed. In the second row every column but NAME is null.
struct People : TMgMemDataSet {
    People()
        : TMgMemDataSet("People",
            { { "NAME", TMgFieldType::ftString }, { "AGE", TMgFieldType::ftInteger },
                { "PAID", TMgFieldType::ftBoolean }, { "BORN", TMgFieldType::ftDate },
                { "RATE", TMgFieldType::ftFloat } })
    {
        fill(*this);
    }
    // fill is static and takes any TMgMemDataSet, so the same rows can go into a set built
    // elsewhere.
    static void fill(TMgMemDataSet& ds);
};

void People::fill(TMgMemDataSet& ds)
{
    // Each AppendRow list gives one cell per column in column order, and std::nullopt makes a cell
    // NULL.
    ds.AppendRow({ std::string("Ann"), int64_t(41), true, EncodeDate(1983, 2, 1), 2.5 });
    ds.AppendRow({ std::string("Bob"), std::nullopt, std::nullopt, std::nullopt, std::nullopt });
    ds.AppendRow({ std::string("Cy"), int64_t(7), std::nullopt, EncodeDate(2017, 12, 24), 0.125 });
}

TEST(MemDataSet, TypedValuesAndNulls)
{
    People ds;
    ASSERT_EQ(ds.FieldCount(), 5);
    // FindField ignores case: "age" finds AGE at index 1. An unknown name and an index past the
    // last column both give nullptr rather than throwing.
    EXPECT_EQ(ds.FindField("age"), ds.Fields(1));
    EXPECT_EQ(ds.FindField("none"), nullptr);
    EXPECT_EQ(ds.Fields(5), nullptr);
    EXPECT_EQ(ds.Fields(0)->AsString(), "Ann");
    EXPECT_EQ(ds.Fields(1)->AsInteger(), 41);
    EXPECT_EQ(ds.Fields(1)->AsString(), "41");
    // AsString writes each type in its own text form: a boolean as True, a date as 02/01/1983, a
    // float without trailing zeros.
    EXPECT_EQ(ds.Fields(2)->AsString(), "True");
    EXPECT_EQ(ds.Fields(3)->AsString(), "02/01/1983");
    EXPECT_EQ(ds.Fields(4)->AsString(), "2.5");
    ds.Next();
    // On Bob's row, columns 1 to 4 are null. Null reads as empty text, 0 and false rather than
    // throwing.
    for (int i = 1; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(ds.Fields(i)->IsNull());
        EXPECT_EQ(ds.Fields(i)->AsString(), "");
        EXPECT_EQ(ds.Fields(i)->AsFloat(), 0);
        EXPECT_FALSE(ds.Fields(i)->AsBoolean());
    }
    // A row with fewer cells than columns is refused with std::invalid_argument.
    EXPECT_THROW(ds.AppendRow({ std::string("short") }), std::invalid_argument);
}

TEST(MemDataSet, NavigationFlags)
{
    People ds;
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    // Prior on the first row changes nothing: Bof stays set and RecNo, counted from 1, stays 1.
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Next();
    ds.Next();
    EXPECT_FALSE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    ds.Next(); // past the last row: Eof, still on it
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.Fields(0)->AsString(), "Cy");
    ds.First();
    // Last sets Eof at once. Reaching the third row by Next left Eof false until one more Next.
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 3);

    // An empty set is at Bof and Eof together. Next does nothing, a field reads as empty text, and
    // there is no bookmark to take.
    TMgMemDataSet empty("E", { { "V", TMgFieldType::ftString } });
    EXPECT_TRUE(empty.Bof());
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.IsEmpty());
    empty.Next();
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.Fields(0)->AsString(), "");
    EXPECT_EQ(empty.GetBookmark(), nullptr);
}

TEST(MemDataSet, BookmarksReturnToTheirRow)
{
    People ds;
    ds.Next();
    const TMgBookmark mark = ds.GetBookmark();
    ds.Last();
    // GotoBookmark returns to Bob's row and clears the Eof that Last had set.
    ds.GotoBookmark(mark);
    EXPECT_EQ(ds.Fields(0)->AsString(), "Bob");
    EXPECT_FALSE(ds.Eof());
    People other;
    // A bookmark belongs to the set that made it: another People with the same rows rejects it
    // with std::invalid_argument.
    EXPECT_THROW(other.GotoBookmark(mark), std::invalid_argument);
}

// The engine reads a row's cells where the data set keeps them: after every move and every row
// appended (which moves the rows in memory) they are the current row's, as its fields answer.
TEST(MemDataSet, RowCellsFollowEveryMove)
{
    People ds;
    // The pointer is taken once and compared after every step, so the set must refresh one block
    // in place rather than hand out a new one.
    const TMgRowCells* cells = ds.RowCells();
    ASSERT_NE(cells, nullptr);
    using Kind = TMgCellValue::Kind;
    struct Step {
        const char* move;
        bool eof;
        const char* name; // the NAME cell's text where the row has cells, else nullptr
        Kind age, paid, born, rate;
    };
    // Non-null booleans and dates are kept as Unknown, numbers as Number and nulls as Null. After
    // "append", Eof holds and Cy stays current until the next move reaches Dee.
    const Step steps[] = {
        { "", false, "Ann", Kind::Number, Kind::Unknown, Kind::Unknown, Kind::Number },
        { "next", false, "Bob", Kind::Null, Kind::Null, Kind::Null, Kind::Null },
        { "next", false, "Cy", Kind::Number, Kind::Null, Kind::Unknown, Kind::Number },
        { "next", true, "Cy", Kind::Number, Kind::Null, Kind::Unknown, Kind::Number },
        { "append", true, "Cy", Kind::Number, Kind::Null, Kind::Unknown, Kind::Number },
        { "next", false, "Dee", Kind::Number, Kind::Unknown, Kind::Null, Kind::Number },
        { "prior", false, "Cy", Kind::Number, Kind::Null, Kind::Unknown, Kind::Number },
        { "first", false, "Ann", Kind::Number, Kind::Unknown, Kind::Unknown, Kind::Number },
        { "prior", false, "Ann", Kind::Number, Kind::Unknown, Kind::Unknown, Kind::Number },
        { "last", true, "More", Kind::Number, Kind::Unknown, Kind::Null, Kind::Number },
        { "bookmark", false, "Bob", Kind::Null, Kind::Null, Kind::Null, Kind::Null },
    };
    // The bookmark to Bob is taken before the loop, then First puts the set back on Ann for the
    // empty first step.
    ds.Next();
    const TMgBookmark bob = ds.GetBookmark();
    ds.First();
    for (const Step& step : steps) {
        const std::string move = step.move;
        SCOPED_TRACE(move + " to " + step.name);
        // The append step adds 100 rows, Dee then 99 named More, while the set is past its end.
        // Row i has PAID true for even i, BORN null and RATE 1.5.
        if (move == "next")
            ds.Next();
        else if (move == "prior")
            ds.Prior();
        else if (move == "first")
            ds.First();
        else if (move == "last")
            ds.Last();
        else if (move == "bookmark")
            ds.GotoBookmark(bob);
        else if (move == "append")
            for (int i = 0; i < 100; ++i)
                ds.AppendRow({ std::string(i ? "More" : "Dee"), int64_t(i), i % 2 == 0, std::nullopt, 1.5 });
        // ASSERT stops the case at once if the block moved, since every later read through cells
        // would use the old pointer.
        ASSERT_EQ(cells, ds.RowCells());
        EXPECT_EQ(cells->Eof, ds.Eof());
        ASSERT_NE(cells->Cells, nullptr);
        EXPECT_EQ(cells->Cells[0].Type, Kind::Text);
        EXPECT_EQ(cells->Cells[0].Text, step.name);
        const Kind kinds[] = { Kind::Text, step.age, step.paid, step.born, step.rate };
        for (int i = 0; i < ds.FieldCount(); ++i) {
            std::string buffer;
            const TMgCellValue asked = ds.Fields(i)->CellValue(buffer);
            const TMgCellValue& kept = cells->Cells[i];
            EXPECT_EQ(kept.Type, kinds[i]) << i;
            EXPECT_EQ(asked.Type, kept.Type) << i;
            // The field's own CellValue must point at the kept text, not at a copy in buffer, so
            // the data pointer and the size are both compared.
            EXPECT_EQ(asked.Text.data(), kept.Text.data()) << i;
            EXPECT_EQ(asked.Text.size(), kept.Text.size()) << i;
            if (kept.Type == Kind::Number) {
                // For numbers, the kept cell must equal what AsFloat gives for the same field.
                EXPECT_EQ(kept.Number, ds.Fields(i)->AsFloat()) << i;
            }
        }
    }

    TMgMemDataSet empty("E", { { "V", TMgFieldType::ftString } });
    // An empty set still has a block, with Eof set and no cells. The first appended row becomes
    // current at once, so Eof clears.
    EXPECT_TRUE(empty.RowCells()->Eof);
    EXPECT_EQ(empty.RowCells()->Cells, nullptr);
    empty.AppendRow({ std::string("only") });
    EXPECT_FALSE(empty.RowCells()->Eof);
    EXPECT_EQ(empty.RowCells()->Cells[0].Text, "only");
}

TEST(MemDataSet, ControlsCountTheirDisables)
{
    People ds;
    ds.DisableControls();
    ds.DisableControls();
    ds.EnableControls();
    // Disables are counted, not a flag: two disables and one enable leave 1.
    EXPECT_EQ(ds.DisableCount(), 1);
}

} // namespace
