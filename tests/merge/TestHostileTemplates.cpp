// Templates come from outside the program: whatever they hold, a run ends in its result or in
// one of the engine's errors, never in a crash, another exception or unbounded memory.

#include "MergeTestSupport.h"

#include "merge/mgmemdataset.h"

using namespace mg;
using namespace mgtest;

namespace
{

class HostileTemplates : public ::testing::Test
{
protected:
    HostileTemplates() { consumer.AppendRow({ std::string("Jo"), 45000.0 }); }

    // The merged letter, or the engine's error; any other exception fails the test.
    std::string outcome(const std::string& body)
    {
        try {
            return mergeText(rtf, dir, "{\\rtf1 " + body + "}", { &consumer });
        } catch (const EMgError& e) {
            return std::string("error: ") + e.what();
        }
    }

    TempDir dir;
    TMgRTF rtf;
    TMgMemDataSet consumer { "CONSUMER",
        { { "NAME", TMgFieldType::ftString }, { "BORN", TMgFieldType::ftDate } } };
};

struct Case {
    const char* name;
    std::string body;
    std::string outcome;
};

} // namespace

TEST_F(HostileTemplates, binaryDataCountsBeyondTheTemplate)
{
    // The count after \bin is the file's number: one past any int must not move the reading
    // back into the template or before it.
    for (const Case& c : std::vector<Case> {
             // The data runs to the end of the template: the tag in it is data too.
             { "picture, count past int", "a{\\pict\\bin4294967296 xy}b\\\\a.NAME\\\\",
                 "{\\rtf1 a{\\pict\\bin4294967296 xy}b\\\\a.NAME\\\\}" },
             { "field, count past long", "a{\\field\\bin99999999999999999999 }b\\\\a.NAME\\\\",
                 "{\\rtf1 a{\\field\\bin99999999999999999999 }b\\\\a.NAME\\\\}" },
             { "object, data within the template", "a{\\object\\bin2 {}}b\\\\a.NAME\\\\",
                 "{\\rtf1 a{\\object\\bin2 {}}b\\lang0 Jo}" },
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(c.body), c.outcome);
    }
}

TEST_F(HostileTemplates, sizesAnExpressionAsksForAreBounded)
{
    for (const Case& c : std::vector<Case> {
             { "STR at its widest", "\\\\STR(1,4096)\\\\",
                 "{\\rtf1 \\lang0 " + std::string(4095, ' ') + "1}" },
             { "STR wider", "\\\\STR(1,4097)\\\\",
                 "error: Width above 4096. Function \"STR\", expression STR(1,4097)" },
             { "STR of a width no memory holds", "\\\\STR(1,1E12,2)\\\\",
                 "error: Width above 4096. Function \"STR\", expression STR(1,1E12,2)" },
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(c.body), c.outcome);
    }
}

TEST_F(HostileTemplates, expressionsNestABoundedDepth)
{
    // Each level of a nested expression is parsed again by the levels inside it: without a bound,
    // a few kilobytes of "!" took seconds to refuse.
    const auto negated = [](int times) {
        return "\\\\IF(" + std::string(times, '!') + "TRUE)\\\\yes\\\\ELSE\\\\no\\\\ENDIF\\\\";
    };
    for (const Case& c : std::vector<Case> {
             { "deep, even", negated(90), "{\\rtf1 yes}" },
             { "deep, odd", negated(91), "{\\rtf1 no}" },
             { "deeper than any letter", negated(3000),
                 "error: Illegal function use: calls and operators nest more than 100 deep" },
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(c.body), c.outcome);
    }
}

TEST_F(HostileTemplates, dateArithmeticBeyondAnyCalendar)
{
    for (const Case& c : std::vector<Case> {
             { "a day far in the future", "\\\\DATETOSTR(a.BORN+1E19)\\\\",
                 "error: Invalid argument to date decode" },
             { "a day far in the past", "\\\\a.BORN-1E19\\\\", "error: Invalid argument to date decode" },
             { "a day still in range", "\\\\DATETOSTR(a.BORN+1)\\\\", "{\\rtf1 \\lang0 03/16/2023}" },
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(c.body), c.outcome);
    }
}

TEST(MemoryStreamEdges, anEmptyPieceWritesNothing)
{
    MemoryStream stream(std::string("abc"));
    stream.seek(1);
    stream.write(std::string_view());
    EXPECT_EQ(stream.data(), "abc");
    EXPECT_EQ(stream.position(), 1);
}
