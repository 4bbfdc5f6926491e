// The record stream makes a template's program as it writes the records; decoding the same records
// makes it again. For every record kind, and for streams no program holds, both ways must agree.

#include "ProgramFields.h"

#include "merge/compile/mgprogram.h"
#include "merge/compile/mgrecordstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace mg;
using namespace mgtest;

namespace
{

struct Writer {
    TemplateReader reader;
    TMgRecordStream records { reader };
    Writer()
    {
        reader.load(std::string(400, 'x'));
        records.create();
    }
    void at(int32_t pos) { reader.ReadPos = pos; }
};

TMgRowContent row(const char* alias, const char* name, const char* codes = "")
{
    TMgRowContent r;
    r.Text = std::string("\\\\") + alias + "." + name + "\\\\";
    r.Alias = alias;
    r.Name = name;
    r.Codes = codes;
    r.Format = { 3, 10, 1 };
    return r;
}

// One of every record the compiler writes, in the shapes a template gives them: nested IFs, a
// scan with its entry, footer and body end, tables, call groups whole and broken.
void everyKind(Writer& w)
{
    w.at(1);
    w.records.writeOpenMarker();
    w.at(5);
    w.records.writeTextBlock();
    w.at(9);
    w.records.writeTextBlock(); // runs on in place
    w.records.writeModeOn();
    w.records.writeCopyBlock();
    w.at(12);
    w.records.writeModeOff();
    w.records.writeMark(TMgRecordKind::FontTableMark);
    w.records.writeMark(TMgRecordKind::ColorTableMark);
    w.records.writeMark(TMgRecordKind::StyleSheetMark);
    w.records.writeMark(TMgRecordKind::InfoMark);
    w.at(20);
    w.records.writeStringRecord("{\\b }");
    w.records.writeOperandTag(TMgRecordKind::DotField, "a.NAME", "a", "NAME", "{\\i }", { 0, 18, 2 });
    w.records.writeOperandTag(TMgRecordKind::ColonField, "cons:NAME", "cons", "NAME", "", { 4, 6, 0 });
    w.records.writeExpression(TMgRecordKind::DotField, row("A", "NAME"));
    for (const TMgRecordKind kind : { TMgRecordKind::Name, TMgRecordKind::Number,
             TMgRecordKind::StringLiteral, TMgRecordKind::Boolean, TMgRecordKind::Date }) {
        w.at(w.reader.ReadPos + 3);
        w.records.writeOperandTag(kind, "X", "", "X", "", {});
    }
    w.at(40);
    w.records.writeBlock(TMgRecordKind::If, { "{\\b ", "}", 1, false });
    w.records.writeFormattedField(row("", "a.TOTAL>5"), false, true, 1);
    w.records.writeOperandStep(TMgRecordKind::DotField, "A", "TOTAL");
    w.records.writeOperandStep(TMgRecordKind::Number, "", "5");
    w.records.writeCall({ 30, 2, 0, 0, 0 });
    w.at(48);
    w.records.writeCallEnd();
    w.records.writeBlock(TMgRecordKind::If, { "", "", 2, false });
    w.at(55);
    w.records.writeTextBlock();
    w.records.writeBlock(TMgRecordKind::BlockEnd, { "", "\\par ", 2 });
    w.records.writeBlock(TMgRecordKind::If, { "", "", 1, true });
    w.records.writeBlock(TMgRecordKind::BlockEnd, { "", "", 1 });
    w.at(70);
    w.records.writeBlock(TMgRecordKind::Scan, { "", "", 3 });
    w.records.writeBlock(TMgRecordKind::ScanEntry, { "", "", 3 });
    w.at(80);
    w.records.writeTextBlock();
    w.records.writeOperandTag(TMgRecordKind::DotField, "b.ITEM", "b", "ITEM", "", {});
    w.records.writeFormattedField(row("", "UPPER(b.ITEM)", "{\\i }"), true, false, 3);
    w.records.writeOperandStep(TMgRecordKind::DotField, "B", "ITEM");
    w.records.writeCall({ 12, 1, 0, 0, 0 });
    w.records.writeCallEnd();
    w.records.writeScanBodyEnd(3);
    w.records.writeBlock(TMgRecordKind::ScanFooter, { "", "", 3 });
    w.records.writeBlock(TMgRecordKind::EndScan, { "}", "", 3 });
    w.records.writeBlock(TMgRecordKind::ScanWhile, { "", "", 4 });
    w.records.writeBlock(TMgRecordKind::EndScan, { "", "", 4 });
    // A call group broken by a text run stays a record.
    w.records.writeFormattedField(row("", "LOWER(b.ITEM)"), true, false, 0);
    w.records.writeOperandStep(TMgRecordKind::DotField, "B", "ITEM");
    w.at(95);
    w.records.writeTextBlock();
    w.records.writeCall({ 13, 1, 0, 0, 0 });
    w.records.writeCallEnd();
    w.records.writeSpare(7);
    w.at(99);
    w.records.writeTextBlock();
    w.records.writeCloseMarker();
}

void expectSamePrograms(const std::shared_ptr<const TMgProgram>& built,
    const std::shared_ptr<const TMgProgram>& decoded, const TMgStringTable* strings)
{
    ASSERT_EQ(built == nullptr, decoded == nullptr);
    if (!built)
        return;
    EXPECT_EQ(programFields(*built), programFields(*decoded));
    ASSERT_EQ(built->Code.size(), decoded->Code.size());
    for (size_t i = 0; i < built->Code.size(); ++i)
        ASSERT_EQ(instructionFields(built->Code[i], strings), instructionFields(decoded->Code[i], strings))
            << "instruction " << i;
}

} // namespace

TEST(ProgramBuilder, everyRecordKindBuildsAsItDecodes)
{
    for (const bool withStrings : { true, false }) {
        SCOPED_TRACE(withStrings ? "with strings" : "without strings");
        Writer w;
        everyKind(w);
        const auto strings = w.records.freezeStrings();
        const TMgStringTable* table = withStrings ? strings.get() : nullptr;
        const std::string bytes(w.records.view());
        const auto built = w.records.takeProgram(table);
        ASSERT_TRUE(built);
        const auto decoded = TMgProgram::decode(bytes, table);
        expectSamePrograms(built, decoded, table);
        // The room of the program's arrays is sized from the records it is told of: told of too
        // few (its arrays outgrow the room) or of many more, it is the same program.
        for (const size_t told : { size_t { 1 }, size_t { 4096 } })
            expectSamePrograms(built, TMgProgram::decode(bytes, table, told), table);
        // The program is taken once: the stream builds no other till it is made again.
        EXPECT_FALSE(w.records.takeProgram(table));
        // Linked as written: the IFs end at their block ends, the whole call group is one step.
        EXPECT_GT(built->CallSlots, 0);
        EXPECT_EQ(built->HasTexts, withStrings);
    }
}

// Streams no program holds give none either way; records written over others leave the program
// to decoding, which reads the stream as it finally stands.
TEST(ProgramBuilder, aStreamNoProgramHoldsBuildsNone)
{
    const struct {
        const char* name;
        std::function<void(Writer&)> write;
        bool decodes; // the final stream decodes
    } cases[] = {
        { "a kind with another's payload",
            [](Writer& w) {
                w.records.writeOpenMarker();
                w.records.writeBlock(TMgRecordKind::TextRun, { "", "", 1 });
                w.records.writeCloseMarker();
            },
            false },
        { "a kind never written",
            [](Writer& w) {
                w.records.writeOpenMarker();
                w.records.writeMark(static_cast<TMgRecordKind>(77));
                w.records.writeCloseMarker();
            },
            false },
        { "no close marker",
            [](Writer& w) {
                w.records.writeOpenMarker();
                w.records.writeTextBlock();
            },
            false },
        { "a record written over another",
            [](Writer& w) {
                w.records.writeOpenMarker();
                const int64_t at = w.records.position();
                w.records.writeModeOn();
                w.records.seek(at);
                w.records.writeModeOff();
                w.records.writeCloseMarker();
            },
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Writer w;
        w.at(3);
        c.write(w);
        const auto strings = w.records.freezeStrings();
        EXPECT_FALSE(w.records.takeProgram(strings.get()));
        EXPECT_EQ(TMgProgram::decode(std::string(w.records.view()), strings.get()) != nullptr, c.decodes);
    }
}

// Records past the close marker are not the template's: decoding stops at the marker, and so does
// the program made while writing.
TEST(ProgramBuilder, recordsAfterTheCloseMarkerAreNotTheProgram)
{
    Writer w;
    everyKind(w);
    w.records.writeTextBlock();
    w.records.writeModeOn();
    const auto strings = w.records.freezeStrings();
    const std::string bytes(w.records.view());
    const auto built = w.records.takeProgram(strings.get());
    ASSERT_TRUE(built);
    EXPECT_EQ(built->Code.back().Code, TMgInstruction::Op::End);
    expectSamePrograms(built, TMgProgram::decode(bytes, strings.get()), strings.get());
}

// Block records are told from the rest by a bit of their kind: exactly the scans' and IF chains'.
TEST(ProgramBuilder, onlyScanAndIfRecordsAreBlockRecords)
{
    const std::vector<int32_t> blocks = { -3, -21, -11, -12, -4, -23, -24 };
    for (int32_t k = -40; k <= 40; ++k) {
        const bool block = std::find(blocks.begin(), blocks.end(), k) != blocks.end();
        EXPECT_EQ(isBlockKind(static_cast<TMgRecordKind>(k)), block) << k;
    }
    for (const int32_t k : { -9999, -10000, INT32_MIN, INT32_MAX, -32, 32 })
        EXPECT_FALSE(isBlockKind(static_cast<TMgRecordKind>(k))) << k;
}

// A call group's steps are made as its records are written, reading the string table while it
// grows (and moves its texts): more calls than the builder keeps room for at once, texts too long
// to stand inside their strings, groups broken before their end and groups whose field was looked
// up already all come out as decoding the finished stream makes them.
TEST(ProgramBuilder, callStepsMadeWhileTheTableGrowsAreTheDecodedOnes)
{
    struct Shape {
        const char* Name;
        int Calls;
        bool Broken; // every third group broken by a text run before its call
        bool Resolved; // every fifth group's first field already looked up
    };
    const Shape shapes[] = {
        { "one call", 1, false, false },
        { "as many calls as the room at once", 16, false, false },
        { "past the room at once", 41, false, false },
        { "broken groups among them", 41, true, false },
        { "groups left to the record code", 41, false, true },
        { "both", 60, true, true },
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.Name);
        Writer w;
        w.at(1);
        w.records.writeOpenMarker();
        std::vector<std::vector<std::string>> names;
        for (int c = 0; c < shape.Calls; ++c) {
            w.at(2 + c);
            w.records.writeTextBlock();
            TMgRowContent head = row("", "F(...)");
            head.Index = c % 7;
            w.records.writeFormattedField(std::move(head), true, false, 0);
            std::vector<std::string>& group = names.emplace_back();
            for (int f = 0; f < 3; ++f) {
                // Two calls share each name, so their lookups are numbered once for both.
                group.push_back("A_FIELD_NAME_LONGER_THAN_A_STRING_HOLDS_" + std::to_string(c / 2 * 3 + f));
                TMgRowContent step;
                step.Alias = "ALIAS_LONGER_THAN_FIFTEEN";
                step.Name = group.back();
                step.Resolved = shape.Resolved && c % 5 == 0 && f == 0;
                if (step.Resolved)
                    step.Index = 0;
                w.records.writeExpression(
                    f == 1 ? TMgRecordKind::Name : TMgRecordKind::DotField, std::move(step));
            }
            if (shape.Broken && c % 3 == 1) {
                w.at(2 + c);
                w.records.writeTextBlock();
            }
            w.records.writeCall({ 20 + c % 3, 3, 0, 0, 0 });
            w.records.writeCallEnd();
        }
        w.at(200);
        w.records.writeTextBlock();
        w.records.writeCloseMarker();
        const auto strings = w.records.freezeStrings();
        const std::string bytes(w.records.view());
        const auto built = w.records.takeProgram(strings.get());
        ASSERT_TRUE(built);
        expectSamePrograms(built, TMgProgram::decode(bytes, strings.get()), strings.get());
        ASSERT_EQ(built->Calls.size(), static_cast<size_t>(shape.Calls));
        for (int c = 0; c < shape.Calls; ++c) {
            SCOPED_TRACE(c);
            const TMgKeptCall& call = built->Calls[static_cast<size_t>(c)];
            const bool left = (shape.Broken && c % 3 == 1) || (shape.Resolved && c % 5 == 0);
            ASSERT_EQ(call.Decoded, !left);
            if (left)
                continue;
            EXPECT_EQ(call.FunctionId, static_cast<TMgFunctionId>(20 + c % 3));
            ASSERT_EQ(call.Steps.size(), 4u);
            for (size_t f = 0; f < 3; ++f) {
                EXPECT_EQ(call.Steps[f].Alias, "ALIAS_LONGER_THAN_FIFTEEN");
                EXPECT_EQ(call.Steps[f].Name, names[static_cast<size_t>(c)][f]);
            }
            ASSERT_EQ(call.FieldSteps.size(), 2u);
            EXPECT_EQ(call.FieldSteps[0], 0);
            EXPECT_EQ(call.FieldSteps[1], 2);
        }
    }
}

// A field tag outside a call group is framed and made an instruction straight from its fields; it
// must give the bytes and the instruction the general writer gives, in and out of call groups, at
// the stream's end or written over another record.
TEST(ProgramBuilder, fieldTagsWrittenStraightAreWrittenAsTheGeneralWriterWritesThem)
{
    struct Tag {
        TMgRecordKind Kind;
        const char* Alias;
        const char* Name;
        const char* Codes;
        TMgFormatSpec Format;
    };
    const Tag tags[] = {
        { TMgRecordKind::DotField, "a", "NAME", "", {} },
        { TMgRecordKind::ColonField, "cons", "ADDRESS_LINE_ONE", "{\\b }", { 4, 12, 0 } },
        { TMgRecordKind::DotField, "", "X", "\\i ", { 1, 0, 5 } },
        { TMgRecordKind::Name, "", "total", "", {} },
    };
    enum class Where { Alone, InCall, OverAnother };
    for (const Where where : { Where::Alone, Where::InCall, Where::OverAnother }) {
        for (const Tag& t : tags) {
            SCOPED_TRACE(std::string(t.Alias) + "." + t.Name + " " + std::to_string(static_cast<int>(where)));
            auto write = [&](Writer& w, bool straight) {
                w.at(1);
                w.records.writeOpenMarker();
                w.at(4);
                w.records.writeTextBlock();
                if (where == Where::InCall)
                    w.records.writeConditionHead("F()", 0, 0);
                int64_t over = -1;
                if (where == Where::OverAnother) {
                    over = w.records.position();
                    w.records.writeOperandTag(t.Kind, "x.Y", "x", "Y", "", {});
                    w.records.seek(over);
                }
                w.at(9);
                const std::string raw = std::string(t.Alias) + (*t.Alias ? "." : "") + t.Name;
                if (straight) {
                    w.records.writeOperandTag(t.Kind, raw, t.Alias, t.Name, t.Codes, t.Format);
                } else {
                    TMgRowContent row;
                    row.Text = "\\\\" + raw + "\\\\";
                    row.Alias = t.Alias;
                    for (char& c : row.Alias)
                        if (row.Alias.size() > 1 && c >= 'a' && c <= 'z')
                            c = static_cast<char>(c - 'a' + 'A');
                    row.Name = t.Name;
                    row.Codes = t.Codes;
                    row.Format = t.Format;
                    w.records.writeExpression(t.Kind, std::move(row));
                }
                if (where == Where::InCall) {
                    w.records.writeCall({ 20, 1, 0, 0, 0 });
                    w.records.writeCallEnd();
                }
                w.at(12);
                w.records.writeTextBlock();
                w.records.writeCloseMarker();
            };
            Writer straight;
            write(straight, true);
            Writer general;
            write(general, false);
            EXPECT_EQ(std::string(straight.records.view()), std::string(general.records.view()));
            const auto strings = straight.records.freezeStrings();
            const auto generalStrings = general.records.freezeStrings();
            EXPECT_EQ(*strings, *generalStrings);
            const auto built = straight.records.takeProgram(strings.get());
            const auto generalBuilt = general.records.takeProgram(generalStrings.get());
            // A record written over another leaves both to decoding.
            ASSERT_EQ(built == nullptr, where == Where::OverAnother);
            ASSERT_EQ(generalBuilt == nullptr, where == Where::OverAnother);
            if (!built)
                continue;
            EXPECT_EQ(programFields(*built), programFields(*generalBuilt));
            ASSERT_EQ(built->Code.size(), generalBuilt->Code.size());
            for (size_t i = 0; i < built->Code.size(); ++i)
                EXPECT_EQ(instructionFields(built->Code[i], strings.get()),
                    instructionFields(generalBuilt->Code[i], generalStrings.get()))
                    << "instruction " << i;
        }
    }
}
