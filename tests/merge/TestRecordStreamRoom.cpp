// The record stream stores records into room it makes ahead, and decoding numbers field
// references by their texts: a template with more records than its text promised, and more
// distinct fields than the numberer keeps inline, must read back and number as written.

#include "merge/compile/mgprogram.h"
#include "merge/compile/mgrecordstream.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace mg;

namespace
{

// Alias and name texts of every length the field numbering reads differently (none, one to
// three, four to seven, eight, past eight), and pairs that differ only where alias ends.
const std::pair<const char*, const char*> kFields[] = {
    { "A", "" },
    { "A", "B" },
    { "AB", "C" },
    { "A", "BC" },
    { "A", "NAME" },
    { "A", "NAMES" },
    { "A", "ADDRESS1" },
    { "A", "ADDRESS2" },
    { "CONSUMER", "FIRSTNAME" },
    { "CONSUMER", "FIRSTNAMES" },
    { "CONSUMERS", "FIRSTNAME" },
    { "ITEMS", "ACCOUNT_NUMBER_OF_THE_CREDITOR" },
    { "ITEMS", "ACCOUNT_NUMBER_OF_THE_CREDITOS" },
    { "", "NAME" },
};

struct Written {
    std::string Alias;
    std::string Name;
    int32_t Pos;
};

} // namespace

TEST(RecordStreamRoom, recordsPastTheRoomMadeAheadReadBackAndNumberByTheirTexts)
{
    TemplateReader reader;
    reader.load(std::string(10, 'x')); // room for a short template's records only
    TMgRecordStream records { reader };
    records.create();
    reader.ReadPos = 1;
    records.writeOpenMarker();
    std::vector<Written> written;
    // Three hundred tags over more distinct fields than fit inline: the same texts again and again.
    for (int i = 0; i < 300; ++i) {
        const auto& [alias, name] = kFields[static_cast<size_t>(i) % std::size(kFields)];
        const std::string suffix = i % 3 == 0 ? std::to_string(i % 90) : std::string();
        Written w { alias, name + suffix, 10 + i };
        reader.ReadPos = w.Pos;
        records.writeTextBlock();
        TMgRowContent row;
        row.Text = "\\\\" + w.Alias + "." + w.Name + "\\\\";
        row.Alias = w.Alias;
        row.Name = w.Name;
        records.writeExpression(TMgRecordKind::DotField, std::move(row));
        written.push_back(std::move(w));
    }
    reader.ReadPos = 400;
    records.writeCloseMarker();
    ASSERT_GT(records.size(), 1000); // well past the room made at create

    // Read back record by record: every frame and text where it was written.
    records.rewind();
    ASSERT_EQ(records.readHeader(), TMgRecordKind::OpenMarker);
    records.readLink();
    for (const Written& w : written) {
        ASSERT_EQ(records.readHeader(), TMgRecordKind::TextRun);
        records.readLink();
        ASSERT_EQ(records.readHeader(), TMgRecordKind::DotField);
        const TMgRecordStream::RowView row = records.readExpressionView();
        EXPECT_EQ(*row.Alias, w.Alias);
        EXPECT_EQ(*row.Name, w.Name);
        EXPECT_EQ(row.Index, -1);
    }
    EXPECT_EQ(records.readHeader(), TMgRecordKind::CloseMarker);

    // Decoded, each tag shares its lookup with the first tag of the same alias and name texts.
    const std::shared_ptr<const TMgStringTable> strings = records.freezeStrings();
    const auto program = TMgProgram::decode(records.view(), strings.get(), records.recordCount());
    ASSERT_TRUE(program);
    std::map<std::pair<std::string, std::string>, int32_t> first;
    std::vector<int32_t> expected;
    for (const Written& w : written)
        expected.push_back(
            first.emplace(std::pair { w.Alias, w.Name }, static_cast<int32_t>(first.size())).first->second);
    std::vector<int32_t> got;
    for (const TMgInstruction& in : program->Code)
        if (in.Code == TMgInstruction::Op::Field)
            got.push_back(in.FieldRef);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(program->FieldRefs, static_cast<int32_t>(first.size()));
    ASSERT_GT(first.size(), 64u);
}

TEST(RecordStreamRoom, aLookupStoredInPlaceChangesOnlyItsRecord)
{
    TemplateReader reader;
    reader.load(std::string(10, 'x'));
    TMgRecordStream records { reader };
    records.create();
    reader.ReadPos = 1;
    records.writeOpenMarker();
    std::vector<int64_t> starts;
    for (int i = 0; i < 40; ++i) {
        starts.push_back(records.position());
        TMgRowContent row;
        row.Alias = "A";
        row.Name = "F" + std::to_string(i);
        reader.ReadPos = 2 + i;
        records.writeExpression(TMgRecordKind::ColonField, std::move(row));
    }
    records.writeCloseMarker();
    const std::string before = records.bytes();
    const int64_t end = records.position();

    records.seek(starts[25]);
    records.updateExpression(7, 0, true);
    const std::string after = records.bytes();
    ASSERT_EQ(after.size(), before.size());
    size_t firstChange = std::string::npos;
    size_t lastChange = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i]) {
            firstChange = std::min(firstChange, i);
            lastChange = i;
        }
    }
    ASSERT_NE(firstChange, std::string::npos);
    EXPECT_GE(firstChange, static_cast<size_t>(starts[25]));
    EXPECT_LT(lastChange, static_cast<size_t>(starts[26]));

    records.seek(starts[25]);
    ASSERT_EQ(records.readHeader(), TMgRecordKind::ColonField);
    const TMgRecordStream::RowView row = records.readExpressionView();
    EXPECT_EQ(row.Index, 7);
    EXPECT_EQ(row.Missing, 0);
    EXPECT_TRUE(row.Resolved);
    EXPECT_EQ(*row.Name, "F25");
    EXPECT_EQ(records.size(), end);
}

// Field tags inside call groups share the tags' numbering with the tags outside; a call's field
// steps are numbered among the decoded calls only, so a group left to the record code (one of its
// fields already resolved) takes no number of them, while its tags still take theirs.
TEST(RecordStreamRoom, fieldsInCallGroupsNumberByTheirTextsAroundAGroupLeftToTheRecordCode)
{
    struct Step {
        const char* Alias;
        const char* Name;
        bool Resolved = false;
    };
    struct Group {
        std::vector<Step> Steps; // empty: a plain field tag
        const char* Alias = "";
        const char* Name = "";
    };
    const std::vector<Group> groups = {
        { {}, "A", "NAME" },
        { { { "A", "NAME" }, { "B", "QTY" } } },
        { {}, "B", "QTY" },
        // Left to the record code: its first field resolved, fields after it unread by the calls.
        { { { "C", "NEW", true }, { "A", "NAME" }, { "D", "LATE" } } },
        { { { "D", "LATE" }, { "C", "NEW" } } },
        { {}, "D", "LATE" },
        { {}, "E", "LAST" },
    };
    for (const bool decoded : { false, true }) {
        SCOPED_TRACE(decoded ? "decoded" : "made while writing");
        TemplateReader reader;
        reader.load(std::string(400, 'x'));
        TMgRecordStream records { reader };
        records.create();
        reader.ReadPos = 1;
        records.writeOpenMarker();
        int32_t pos = 2;
        auto field = [&](const char* alias, const char* name, bool resolved) {
            TMgRowContent row;
            row.Alias = alias;
            row.Name = name;
            row.Resolved = resolved;
            if (resolved)
                row.Index = 0;
            reader.ReadPos = pos++;
            records.writeExpression(TMgRecordKind::DotField, std::move(row));
        };
        for (const Group& g : groups) {
            reader.ReadPos = pos++;
            records.writeTextBlock();
            if (g.Steps.empty()) {
                field(g.Alias, g.Name, false);
                continue;
            }
            reader.ReadPos = pos++;
            records.writeConditionHead("F()", 0, 0);
            for (const Step& s : g.Steps)
                field(s.Alias, s.Name, s.Resolved);
            reader.ReadPos = pos++;
            records.writeCall({ 0, static_cast<int32_t>(g.Steps.size()), 0, 0, 0 });
            records.writeCallEnd();
        }
        reader.ReadPos = pos++;
        records.writeCloseMarker();
        const auto strings = records.freezeStrings();
        const auto program = decoded
            ? TMgProgram::decode(records.view(), strings.get(), records.recordCount())
            : records.takeProgram(strings.get());
        ASSERT_TRUE(program);

        std::map<std::pair<std::string, std::string>, int32_t> tags;
        std::map<std::pair<std::string, std::string>, int32_t> calls;
        std::vector<int32_t> expectedTags;
        std::vector<std::vector<int32_t>> expectedCalls;
        auto number = [](auto& table, const char* alias, const char* name) {
            return table
                .emplace(
                    std::pair<std::string, std::string> { alias, name }, static_cast<int32_t>(table.size()))
                .first->second;
        };
        for (const Group& g : groups) {
            if (g.Steps.empty()) {
                expectedTags.push_back(number(tags, g.Alias, g.Name));
                continue;
            }
            bool left = false;
            for (const Step& s : g.Steps) {
                expectedTags.push_back(number(tags, s.Alias, s.Name));
                left = left || s.Resolved;
            }
            std::vector<int32_t> refs;
            if (!left)
                for (const Step& s : g.Steps)
                    refs.push_back(number(calls, s.Alias, s.Name));
            expectedCalls.push_back(refs);
        }
        std::vector<int32_t> gotTags;
        for (const TMgInstruction& in : program->Code)
            if (in.Code == TMgInstruction::Op::Field)
                gotTags.push_back(in.FieldRef);
        EXPECT_EQ(gotTags, expectedTags);
        EXPECT_EQ(program->FieldRefs, static_cast<int32_t>(tags.size()));
        ASSERT_EQ(program->Calls.size(), expectedCalls.size());
        for (size_t c = 0; c < expectedCalls.size(); ++c) {
            SCOPED_TRACE(c);
            const TMgKeptCall& call = program->Calls[c];
            EXPECT_EQ(call.Decoded, c != 1);
            EXPECT_EQ(std::vector<int32_t>(call.FieldRefs.begin(), call.FieldRefs.end()), expectedCalls[c]);
        }
        EXPECT_EQ(program->CallFieldRefs, static_cast<int32_t>(calls.size()));
        EXPECT_EQ(program->CallStepRefs.size(), 4u); // the decoded calls' field steps
    }
}

// The string table's texts are viewed where they were copied: outgrowing a block of room (by many
// texts, or by one longer than a block), being moved, or taking a text it only views must leave
// every earlier text where it stands, as written.
TEST(RecordStreamRoom, stringTableTextsStayWhereTheyStandAsTheTableGrowsAndMoves)
{
    TMgStringTable table;
    table.reserve(2, 8);
    std::vector<std::string> written;
    std::vector<const char*> places;
    for (size_t i = 0; i < 300; ++i) {
        const std::string& text = written.emplace_back(i % 41, static_cast<char>('a' + i % 26));
        table.add(text);
        places.push_back(table[table.size() - 1].data());
    }
    static constexpr std::string_view kLasting = "\\\\";
    table.addLasting(kLasting);
    written.emplace_back(kLasting);
    places.push_back(kLasting.data());

    const TMgStringTable moved(std::move(table));
    EXPECT_EQ(table.size(), 0u);
    ASSERT_EQ(moved.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE("text " + std::to_string(i));
        EXPECT_EQ(moved[i], written[i]);
        EXPECT_EQ(moved[i].data(), places[i]);
    }

    // The table moved from takes texts again, of room of its own.
    table.add("again");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0], "again");
    EXPECT_EQ(moved[0], written[0]);
}
