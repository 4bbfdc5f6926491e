// Text from the data sets is UTF-8: each character reaches the letter whole, code page 1252
// characters as they were always written, every other one as \uN?. Template bytes (code page
// 1252) still mean what they meant, also when a value joins both.

#include "MergeTestSupport.h"
#include "MgTestContext.h"

#include "merge/mgmemdataset.h"
#include "merge/output/mgrtfstream.h"

#include <gtest/gtest.h>

using namespace mg;
using namespace mgtest;

namespace
{

// One case: a label for SCOPED_TRACE, the data set text given to EscapeRtfText, and the exact RTF
// bytes it must return.
struct TextCase {
    const char* name;
    std::string text;
    std::string rtf;
};

TEST(LetterText, EveryCharacterIsWrittenAsTheLettersCodePageOrAsUnicode)
{
    const TextCase cases[] = {
        { "ASCII and RTF specials", "a{b}\\c", "a\\{b\\}\\\\c" },
        { "UTF-8 in code page 1252",
            "Ren\xC3\xA9"
            "e \xE2\x82\xAC"
            "5 \xE2\x80\x9Cq\xE2\x80\x9D",
            "Ren\\'E9e \\'805 \\'93q\\'94" },
        { "code page 1252 bytes as before", "caf\xE9 \x80", "caf\\'E9 \\'80" },
        { "Polish", "Pawe\xC5\x82 \xC5\x81ukasz", "Pawe\\u322? \\u321?ukasz" },
        { "Vietnamese", "Nguy\xE1\xBB\x85n", "Nguy\\u7877?n" },
        { "Greek", "\xCE\xA3\xCF\x89", "\\u931?\\u969?" },
        { "Cyrillic", "\xD0\x96", "\\u1046?" },
        { "Chinese, above 32767", "\xE6\x9D\x8E \xEF\xBC\x81", "\\u26446? \\u-255?" },
        { "beyond the first plane, as surrogates", "\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?" },
        { "C1 controls are not the code page's", "\xC2\x81", "\\u129?" },
        { "a broken sequence is code page 1252", "\xC3(\xE2\x82", "\\'C3(\\'E2\\'82" },
        { "overlong and surrogate forms too", "\xC0\xAF\xED\xA0\x80", "\\'C0\\'AF\\'ED\\'A0\\'80" },
        { "line ends", "a\r\nb\nc\td", "a\\par \nb\\par \nc\\tab d" },
    };
    for (const TextCase& c : cases) {
        // SCOPED_TRACE tags a failure with its case name, and EXPECT_EQ lets the loop go on, so
        // every failing case is reported.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscapeRtfText(c.text), c.rtf);
    }
}

TEST(LetterText, UpperAndLowerCaseKeepUtf8Whole)
{
    TestContext ctx;
    TMgMemDataSet names("N", { { "NAME", TMgFieldType::ftString } });
    // First makes the appended row current, and the context reads the data set through its
    // pointer, so names must outlive every Eval below.
    names.AppendRow({ std::string("\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 nguy\xE1\xBB\x85n \xCF\x83\xCE\xB1 "
                                  "\xD0\xB6\xD1\x91\xD0\xBB \xE6\x9D\x8E") });
    names.First();
    ctx.dataSets.push_back(&names);
    // Case is changed per character, not per byte: every multi-byte sequence stays whole, and the
    // last group comes back unchanged from both UPPER and LOWER.
    EXPECT_EQ(Eval(ctx, "UPPER(N.NAME)").text,
        "\xC5\xBB\xC3\x93\xC5\x81\xC4\x86 NGUY\xE1\xBB\x84N \xCE\xA3\xCE\x91 \xD0\x96\xD0\x81\xD0\x9B "
        "\xE6\x9D\x8E");
    EXPECT_EQ(Eval(ctx, "LOWER(UPPER(N.NAME))").text,
        "\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 nguy\xE1\xBB\x85n \xCF\x83\xCE\xB1 \xD0\xB6\xD1\x91\xD0\xBB "
        "\xE6\x9D\x8E");
    // A template literal in code page 1252 joined to a UTF-8 field.
    EXPECT_EQ(Eval(ctx, "UPPER('\xE9' + N.NAME)").text.substr(0, 3), "\xC9\xC5\xBB");
}

TEST(LetterText, FieldsInEveryAlphabetReachTheLetter)
{
    TempDir dir;
    TMgRTF rtf;
    TMgMemDataSet people("P", { { "NAME", TMgFieldType::ftString } });
    people.AppendRow({ std::string("Zo\xC3\xAB \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xE7\x8E\x8B") });
    people.First();
    EXPECT_EQ(mergeBody(rtf, dir, "\\\\P.NAME\\\\ \\\\UPPER(P.NAME)\\\\\\par", { &people }),
        "\\lang0 Zo\\'EB \\u1048?\\u1074?\\u1072?\\u1085? \\u29579? "
        "\\lang0 ZO\\'CB \\u1048?\\u1042?\\u1040?\\u1053? \\u29579?\\par");
}

} // namespace
