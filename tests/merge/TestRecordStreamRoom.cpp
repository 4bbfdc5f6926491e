// The record stream stores records into room it makes ahead, and decoding numbers field
// references by their texts: a template with more records than its text promised, and more
// distinct fields than the numberer keeps inline, must read back and number as written.

#include "merge/mgprogram.h"
#include "merge/mgrecordstream.h"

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
    const std::shared_ptr<const std::vector<std::string>> strings = records.freezeStrings();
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
