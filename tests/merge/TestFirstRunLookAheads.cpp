// The run that compiles a template prepares its scans from the program's instructions before it
// starts (the net braces of a scan's pass), and a branch learns the braces it leaves from them
// where it is first passed over. What it learns must be what the record way reads from the
// records, and the letters the same.

#include "MergeTestSupport.h"

#include "merge/mgmemdataset.h"

#include <gtest/gtest.h>

using namespace mg;
using namespace mgtest;

namespace
{

struct Data {
    TMgMemDataSet a { "a",
        { { "NAME", TMgFieldType::ftString }, { "N", TMgFieldType::ftInteger },
            { "B", TMgFieldType::ftBoolean } } };
    TMgMemDataSet b { "b", { { "ITEM", TMgFieldType::ftString }, { "QTY", TMgFieldType::ftInteger } } };
    TMgMemDataSet c { "c", { { "X", TMgFieldType::ftString } } };
    TMgMemDataSet e { "e", { { "X", TMgFieldType::ftString } } };

    explicit Data(int64_t n)
    {
        a.AppendRow({ std::string("Ann {1}"), n, n > 2 });
        b.AppendRow({ std::string("Card"), int64_t { 1 } });
        b.AppendRow({ std::string("Loan"), int64_t { 4 } });
        b.AppendRow({ std::string("Lease"), int64_t { 7 } });
        c.AppendRow({ std::string("x1") });
        c.AppendRow({ std::string("x2") });
    }
    std::vector<TMgDataSet*> sets() { return { &a, &b, &c, &e }; }
};

std::string mergeOrError(TMgRTF& rtf, const TempDir& dir, const std::string& body, int64_t n)
{
    Data data(n);
    try {
        return mergeText(rtf, dir, "{\\rtf1 " + body + "}", data.sets());
    } catch (const std::exception& error) {
        return std::string("error: ") + error.what();
    }
}

// Branches and scans whose skipped text and passes hold groups opened in one place and closed in
// another, escaped braces, braces after an escaped backslash, codes kept from tags, literal tags
// and calls (whose codes only the records hold), nested blocks of both kinds.
const char* const kBodies[] = {
    // A branch that opens a group its else part closes.
    "\\\\IF(a.N>5)\\\\{\\b big \\\\ELSE\\\\small}\\\\ENDIF\\\\ end",
    // Escaped braces and a brace after an escaped backslash.
    "\\\\IF(a.N>5)\\\\\\{ literal \\} {\\i x} \\\\\\\\{y}\\\\ELSE\\\\}\\{\\\\ENDIF\\\\.",
    // An ELSIF chain, every part with its own braces, nested in a branch.
    "\\\\IF(a.N>1)\\\\{\\b \\\\IF(a.N>5)\\\\{x\\\\ELSIF(a.N>4)\\\\}y{\\\\ELSIF(a.N>2)\\\\{{z\\\\ELSE\\\\w}"
    "\\\\ENDIF\\\\}\\\\ENDIF\\\\|",
    // Codes kept from field tags and a literal and a call inside a skipped branch.
    "\\\\IF(a.B)\\\\\\\\a.{\\b NA}ME\\\\ \\\\'lit{'\\\\ \\\\UPPER(a.{\\i NAME})\\\\ "
    "\\\\a.N\\\\\\\\ENDIF\\\\!",
    // A scan whose passes leave a group open, with an entry and a footer.
    "\\\\SCAN(b)\\\\{\\b H \\\\SCANENTRY\\\\{\\i \\\\b.ITEM\\\\ \\\\SCANFOOTER\\\\}} F\\\\ENDSCAN\\\\.",
    // A scan whose passes close more than they open.
    "{{{\\\\SCAN(b)\\\\\\\\b.ITEM\\\\}\\\\ENDSCAN\\\\}",
    // Branches inside a scan, shown on some rows and skipped on others.
    "\\\\SCAN(b)\\\\[\\\\IF(b.QTY>3)\\\\{\\b \\\\b.ITEM\\\\\\\\ELSE\\\\small}\\\\ENDIF\\\\]\\\\ENDSCAN\\\\",
    // Nested scans, the inner one's braces counted as if it ran once.
    "\\\\SCAN(b)\\\\{<\\\\SCAN(c)\\\\{\\\\c.X\\\\\\\\ENDSCAN\\\\}>\\\\b.ITEM\\\\\\\\ENDSCAN\\\\}",
    // An empty scan, its braces written in its place, and one that shows nothing without noeof.
    "\\\\SCAN(e),noeof\\\\{[\\\\e.X\\\\\\\\ENDSCAN\\\\}]{x}",
    "\\\\SCAN(e)\\\\{[\\\\e.X\\\\\\\\IF(a.B)\\\\{\\\\ENDIF\\\\\\\\ENDSCAN\\\\}]",
    // A loop with a condition and a total, its body a branch.
    "\\\\VAR(i)\\\\\\\\SCAN(),while(i<3)\\\\{\\\\IF(i=1)\\\\{one\\\\ENDIF\\\\\\\\SET(i,i+1)\\\\}"
    "\\\\ENDSCAN\\\\}",
    // Commands alone in their paragraphs, keeping the codes before each paragraph mark, and a
    // long skipped stretch with groups.
    "\\par \\\\SCAN(b)\\\\{\\b\\par \\\\b.ITEM\\\\ \\par \\\\SCANFOOTER\\\\}\\par F\\par "
    "\\\\ENDSCAN\\\\}{\\i\\par end}",
    "\\par \\\\IF(a.N>5)\\\\{\\b\\par A long stretch of text in the branch {\\i with a group} and "
    "more words past the length of a block search}}\\par \\\\ELSE\\\\}\\par short\\par "
    "\\\\ENDIF\\\\{\\par x}",
    "\\par \\\\SCAN(b)\\\\{\\par \\\\SCANENTRY\\\\{{\\par \\\\b.ITEM\\\\\\par "
    "\\\\ENDSCAN\\\\}}}\\par .",
    // A branch at the very end of the letter.
    "x\\\\IF(a.N>9)\\\\{\\\\ENDIF\\\\",
    // Scans whose text holds no brace, with braces just outside them, in a tag, in a nested scan
    // or escaped: the text runs are counted together where none holds one, else one by one.
    "{\\\\SCAN(b)\\\\ \\\\b.ITEM\\\\, \\\\ENDSCAN\\\\}",
    "\\\\SCAN(b)\\\\ H \\\\SCANENTRY\\\\ \\\\b.ITEM\\\\\\\\IF(b.QTY>3)\\\\ big\\\\ENDIF\\\\; "
    "\\\\SCANFOOTER\\\\ F\\\\ENDSCAN\\\\}{",
    "\\par \\\\SCAN(b)\\\\\\par \\\\b.ITEM\\\\\\par \\\\SCANFOOTER\\\\\\par F\\par \\\\ENDSCAN\\\\\\par }",
    "\\\\SCAN(b)\\\\[\\\\b.{\\b IT}EM\\\\]\\\\ENDSCAN\\\\",
    "\\\\SCAN(b)\\\\<\\\\SCAN(c)\\\\{\\\\c.X\\\\\\\\ENDSCAN\\\\>\\\\b.ITEM\\\\\\\\ENDSCAN\\\\}}",
    "\\\\SCAN(b)\\\\ \\\\b.ITEM\\\\ \\{ \\\\ENDSCAN\\\\.",
    // Braces just beside instructions whose texts hold none (field tags without codes, table
    // marks, empty block records), kept codes holding a lone brace, and an escaped brace after a
    // field tag: the look-aheads pass over the first and count the others.
    "{\\\\IF(a.N>5)\\\\\\\\a.NAME\\\\\\\\a.N\\\\\\\\ENDIF\\\\}{x}",
    "\\\\IF(a.B)\\\\{\\trowd\\cellx900\\intbl \\\\a.NAME\\\\\\cell\\row\\pard}\\\\ENDIF\\\\}",
    "{\\b \\\\IF(a.B)\\\\\\\\a.NA}ME\\\\\\\\ELSE\\\\\\\\a.N{\\i }\\\\\\\\ENDIF\\\\ x",
    "\\\\IF(a.N>1)\\\\\\\\a.NAME\\\\\\}\\\\ENDIF\\\\}",
    "{\\\\SCAN(b)\\\\\\\\b.IT}EM\\\\\\\\ENDSCAN\\\\",
    "\\\\SCAN(b)\\\\{\\\\SCAN(c)\\\\\\\\c.X\\\\\\\\ENDSCAN\\\\\\\\b.ITEM\\\\\\\\ENDSCAN\\\\}",
    "\\\\SCAN(b)\\\\\\\\IF(b.QTY>3)\\\\\\\\b.ITEM\\\\\\\\ENDIF\\\\\\\\ENDSCAN\\\\{}",
};

// The blocks a compiled form learned, as text: each prepared block's braces, a line each.
std::string learnedBlocks(const TMgRTF& rtf)
{
    const auto form = rtf.CompiledForm();
    if (!form || !form->Scans)
        return "none\n";
    std::string text;
    for (uint16_t n = 1; n <= form->Scans->Count; ++n) {
        const TMgScanInfo* block = form->Scans->Info(n);
        if (!block || !block->Prepared)
            continue;
        text += std::to_string(n) + (block->Kind == TMgBlockKind::Scan ? " scan " : " branch ")
            + std::to_string(block->BraceBalance) + " '" + block->SkipBraces + "'\n";
    }
    return text;
}

} // namespace

// Each letter merged the record way, then compiled by a typed run (which prepares every scan up
// front), merged again and by a fresh engine: the same letters, for values that show and skip
// every branch; the blocks the typed run prepared as the record way prepared those it reached.
TEST(FirstRunLookAheads, blocksPreparedFromTheProgramAsTheRecordsTellThem)
{
    TempDir dir;
    for (const char* body : kBodies) {
        for (const int64_t n : { 1, 3, 5, 9 }) {
            SCOPED_TRACE(std::string(body) + " n=" + std::to_string(n));
            TMgRTF::ForgetCompiledTemplates();
            TMgRTF generic;
            generic.SetTypedRun(false);
            const std::string expected = mergeOrError(generic, dir, body, n);
            ASSERT_FALSE(expected.empty());
            const std::string genericBlocks = learnedBlocks(generic);

            TMgRTF::ForgetCompiledTemplates();
            TMgRTF typed;
            EXPECT_EQ(mergeOrError(typed, dir, body, n), expected);
            const std::string typedBlocks = learnedBlocks(typed);
            // Every block the record way learned is learned alike; the typed run learned at least as much.
            size_t at = 0;
            while (at < genericBlocks.size()) {
                const size_t end = genericBlocks.find('\n', at);
                const std::string line = genericBlocks.substr(at, end - at + 1);
                EXPECT_NE(typedBlocks.find(line), std::string::npos) << line << "in\n" << typedBlocks;
                at = end + 1;
            }
            EXPECT_GE(std::count(typedBlocks.begin(), typedBlocks.end(), '\n'),
                std::count(genericBlocks.begin(), genericBlocks.end(), '\n'));

            EXPECT_EQ(mergeOrError(typed, dir, body, n), expected);
            TMgRTF fresh;
            EXPECT_EQ(mergeOrError(fresh, dir, body, n), expected);
            // The kept form merged by a value that skips what the first run showed, and back.
            for (const int64_t other : { 1, 9 }) {
                TMgRTF::ForgetCompiledTemplates();
                TMgRTF record;
                record.SetTypedRun(false);
                const std::string otherExpected = mergeOrError(record, dir, body, other);
                EXPECT_EQ(mergeOrError(typed, dir, body, other), otherExpected) << "n=" << other;
            }
        }
    }
}

// A template compiled by a record-by-record run learns only the blocks it reached; a typed run
// on that form prepares the rest where each first runs, as before.
TEST(FirstRunLookAheads, aFormCompiledRecordByRecordLearnsTheRestWhereTheyRun)
{
    TempDir dir;
    const std::string body = "\\\\IF(a.N>5)\\\\{\\b \\\\IF(a.B)\\\\{x\\\\ENDIF\\\\\\\\ENDIF\\\\}"
                             "\\\\SCAN(b)\\\\{\\\\b.ITEM\\\\\\\\ENDSCAN\\\\}";
    TMgRTF::ForgetCompiledTemplates();
    TMgRTF generic;
    generic.SetTypedRun(false);
    const std::string expected = mergeOrError(generic, dir, body, 9);
    TMgRTF::ForgetCompiledTemplates();
    TMgRTF compiling;
    compiling.SetTypedRun(false);
    mergeOrError(compiling, dir, body, 1); // reaches neither inner block
    TMgRTF typed;
    EXPECT_EQ(mergeOrError(typed, dir, body, 9), expected);
    EXPECT_EQ(mergeOrError(typed, dir, body, 9), expected);
}

// A look-ahead passes over an instruction without the brace flag unread: each such instruction
// holds no text a look-ahead counts (no template text, nor texts only its record holds) and kept
// codes the program knows to be empty.
TEST(FirstRunLookAheads, instructionsWithoutTheBraceFlagHoldNoTextToCount)
{
    TempDir dir;
    for (const char* body : kBodies) {
        SCOPED_TRACE(body);
        TMgRTF::ForgetCompiledTemplates();
        TMgRTF rtf;
        const std::string letter = mergeOrError(rtf, dir, body, 9);
        const auto form = rtf.CompiledForm();
        ASSERT_TRUE(form && form->Program) << letter;
        const TMgStringTable& strings = *form->Strings;
        const auto knownEmpty = [&strings](int32_t index, const std::string_view* text) {
            return text->empty()
                && (index < 0 || (static_cast<size_t>(index) < strings.size() && text == &strings[index]));
        };
        for (const TMgInstruction& in : form->Program->Code) {
            if (in.Braces)
                continue;
            SCOPED_TRACE("record at " + std::to_string(in.Record));
            EXPECT_NE(in.Code, TMgInstruction::Op::Text);
            EXPECT_NE(in.Kind, TMgRecordKind::String);
            EXPECT_TRUE(in.Kind == TMgRecordKind::DotField || in.Kind == TMgRecordKind::ColonField
                || !isOperandKind(in.Kind));
            EXPECT_TRUE(knownEmpty(in.Codes, in.CodesText));
            EXPECT_TRUE(knownEmpty(in.Trail, in.TrailText));
        }
    }
}
