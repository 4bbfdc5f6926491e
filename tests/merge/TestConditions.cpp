// IF chains: exactly one branch shows, and what is passed over keeps the groups balanced.

#include "MergeTestSupport.h"

#include "merge/mgmemdataset.h"

using namespace mg;
using namespace mgtest;

namespace
{

class Conditions : public ::testing::Test
{
protected:
    Conditions() { data.AppendRow({ int64_t { 0 } }); }
    std::string merge(int n, const std::string& body)
    {
        TMgMemDataSet row("Q", { { "N", TMgFieldType::ftInteger } });
        row.AppendRow({ int64_t { n } });
        return mergeBody(rtf, dir, body, { &row });
    }

    TempDir dir;
    TMgRTF rtf;
    TMgMemDataSet data { "Q", { { "N", TMgFieldType::ftInteger } } };
};

} // namespace

TEST_F(Conditions, exactlyOneBranchOfAChainShows)
{
    const std::string chain = "[\\\\IF(a.N=1)\\\\one\\\\ELSIF(a.N=2)\\\\two\\\\ELSE\\\\other\\\\ENDIF\\\\]";
    const struct {
        int n;
        const char* merged;
    } cases[] = { { 1, "[one]" }, { 2, "[two]" }, { 3, "[other]" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(merge(c.n, chain), c.merged);
    }
}

TEST_F(Conditions, commandsAloneInTheirParagraphsTakeTheParagraphMarks)
{
    const std::string body = "A\\par \\\\IF(a.N>1)\\\\\\par shown\\par \\\\ENDIF\\\\\\par after";
    EXPECT_EQ(merge(2, body), "A\\par shown\\par after");
    EXPECT_EQ(merge(0, body), "A\\par after");
}

TEST_F(Conditions, keptCodesOfCommandsAreWrittenEitherWay)
{
    const std::string body = "\\\\IF{\\b (a.N>1)}\\\\x\\\\END{\\i IF}\\\\";
    EXPECT_EQ(merge(2, body), "{\\b }x{\\i }");
    EXPECT_EQ(merge(0, body), "{\\b }{\\i }");
}

TEST_F(Conditions, keptCodesOfAnElsifAreWrittenOnce)
{
    // Written twice, the brace kept from an ELSIF tag that ends a bold group would close the
    // letter's own group early.
    const std::string straddling = "[{\\b \\\\IF(a.N=1)\\\\one\\\\ELSIF(a.N=2})\\\\two\\\\ENDIF\\\\]";
    const std::string inside = "[\\\\IF(a.N=1)\\\\one\\\\ELS{\\b IF(a.N=2)}\\\\two\\\\ENDIF\\\\]";
    const struct {
        int n;
        const std::string& body;
        const char* merged;
    } cases[] = {
        { 1, straddling, "[{\\b one}]" },
        { 2, straddling, "[{\\b }two]" },
        { 3, straddling, "[{\\b }]" },
        { 1, inside, "[one{\\b }]" },
        { 2, inside, "[{\\b }two]" },
        { 3, inside, "[{\\b }]" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        SCOPED_TRACE(c.n);
        EXPECT_EQ(merge(c.n, c.body), c.merged);
    }
}

TEST_F(Conditions, chainsInTableCellsKeepTheRowBalanced)
{
    // A chain within the first cell; an IF that opens in the second cell and ends in the third.
    const std::string head = "\\trowd\\cellx100\\cellx200\\cellx300\\pard\\intbl ";
    const std::string row = head
        + "\\\\IF(a.N=1)\\\\one\\\\ELSIF(a.N=2)\\\\two\\\\ELSE\\\\other\\\\ENDIF\\\\\\cell "
          "{\\b \\\\IF(a.N>1)\\\\big}\\cell {\\i more\\\\ENDIF\\\\}\\cell\\row ";
    const struct {
        int n;
        std::string merged;
    } cases[] = {
        { 1, head + "one\\cell {\\b }{}\\cell\\row " },
        { 2, head + "two\\cell {\\b big}\\cell {\\i more}\\cell\\row " },
        { 3, head + "other\\cell {\\b big}\\cell {\\i more}\\cell\\row " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(merge(c.n, row), c.merged);
    }
}

TEST_F(Conditions, aConditionInsideABranchDoesNotChangeTheChoice)
{
    const std::string body = "\\\\IF(a.N=1)\\\\X\\\\IF(a.N=5)\\\\in\\\\ENDIF\\\\\\\\ELSE\\\\Z\\\\ENDIF\\\\";
    EXPECT_EQ(merge(1, body), "X");
    EXPECT_EQ(merge(5, body), "Z");
}

TEST_F(Conditions, chainsNestInsideElsifBranches)
{
    const std::string body
        = "\\\\IF(a.N=0)\\\\zero\\\\ELSIF(a.N>0)\\\\<\\\\IF(a.N=1)\\\\one\\\\ELSIF(a.N=2)\\\\two"
          "\\\\ENDIF\\\\>\\\\ELSE\\\\neg\\\\ENDIF\\\\.";
    const struct {
        int n;
        const char* merged;
    } cases[] = { { 0, "zero." }, { 1, "<one>." }, { 2, "<two>." }, { 3, "<>." }, { -1, "neg." } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(merge(c.n, body), c.merged);
    }
}

// Each ENDIF closes the blocks its own chain's ELSIFs opened, whatever chain holds it or it holds.
TEST_F(Conditions, eachEndifClosesItsOwnChain)
{
    const struct {
        const char* body;
        const char* merged[4]; // for N = 0, 1, 2, 3
    } cases[] = {
        { "\\\\IF(a.N=0)\\\\zero\\\\ELSIF(a.N>0)\\\\<\\\\IF(a.N=1)\\\\one\\\\ELSE\\\\more\\\\ENDIF\\\\>"
          "\\\\ELSE\\\\neg\\\\ENDIF\\\\.",
            { "zero.", "<one>.", "<more>.", "<more>." } },
        { "\\\\IF(a.N=0)\\\\zero\\\\ELSE\\\\<\\\\IF(a.N=1)\\\\one\\\\ELSIF(a.N=2)\\\\two\\\\ENDIF\\\\>"
          "\\\\ENDIF\\\\.",
            { "zero.", "<one>.", "<two>.", "<>." } },
        { "\\\\IF(a.N<2)\\\\<\\\\IF(a.N=0)\\\\zero\\\\ELSIF(a.N=1)\\\\one\\\\ENDIF\\\\>\\\\ELSIF(a.N=2)"
          "\\\\two\\\\ELSIF(a.N=3)\\\\[\\\\IF(a.N=3)\\\\three\\\\ENDIF\\\\]\\\\ENDIF\\\\.",
            { "<zero>.", "<one>.", "two.", "[three]." } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(merge(n, c.body), c.merged[n]);
    }
}

TEST_F(Conditions, aPassedOverBranchLeavesItsGroupsBalanced)
{
    const std::string body = "{\\b \\\\IF(a.N=1)\\\\bold}{\\i italic\\\\ENDIF\\\\ end}";
    EXPECT_EQ(merge(1, body), "{\\b bold}{\\i italic end}");
    EXPECT_EQ(merge(0, body), "{\\b }{ end}");
}

// A template may nest conditions as deep as it likes: a passed-over branch learns the braces it
// leaves only when it is passed over, so nesting costs the run no walk per level. Both ways of
// running (the decoded program and the records) and a second run of the kept template agree.
TEST_F(Conditions, deeplyNestedConditionsMergeWhole)
{
    for (const int depth : { 2500, 20000 }) {
        std::string body;
        for (int level = 0; level < depth; ++level)
            body += "\\\\IF(a.N>0)\\\\{";
        body += "\\\\IF(a.N>1)\\\\x\\\\ELSE\\\\y\\\\ENDIF\\\\";
        for (int level = 0; level < depth; ++level)
            body += "}\\\\ENDIF\\\\";
        const std::string open(static_cast<size_t>(depth), '{');
        const std::string close(static_cast<size_t>(depth), '}');
        // A branch passed over leaves its groups' braces, one pair that opens and closes at once
        // dropped.
        const struct {
            int n;
            std::string merged;
        } cases[] = {
            { 2, open + "x" + close },
            { 1, open + "y" + close },
            { 0, open.substr(1) + close.substr(1) },
        };
        for (const bool typed : { true, false }) {
            rtf.SetTypedRun(typed);
            for (const auto& c : cases) {
                SCOPED_TRACE("depth " + std::to_string(depth) + ", N = " + std::to_string(c.n)
                    + (typed ? ", program" : ", records"));
                EXPECT_EQ(merge(c.n, body), c.merged);
            }
        }
    }
}

TEST_F(Conditions, elseifIsAnElse)
{
    EXPECT_EQ(merge(0, "\\\\IF(a.N=1)\\\\one\\\\ELSEIF(a.N>1)\\\\more\\\\ENDIF\\\\"), "more");
}

TEST_F(Conditions, misplacedCommandsAreRefused)
{
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        { "\\\\ENDIF\\\\", "Error: \"endif\" must be after \"if\": ENDIF" },
        { "\\\\ELSE\\\\", "Error: \"else\" must be after \"if\": ELSE" },
        { "\\\\ELSIF(1=1)\\\\", "Error: \"elseif\" must be after \"if\": ELSIF(1=1)" },
        { "\\\\IF(1=1)\\\\\\\\ELSE\\\\\\\\ELSE\\\\\\\\ENDIF\\\\", "Error: \"else\" is not expected: ELSE" },
        { "\\\\IF(1=1)\\\\\\\\ELSE\\\\\\\\ELSIF(1=1)\\\\\\\\ENDIF\\\\",
            "Error: \"elseif\" is not expected: ELSIF(1=1)" },
        { "\\\\SCAN(a)\\\\\\\\ELSE\\\\\\\\ENDSCAN\\\\", "Error: \"else\" is not expected: ELSE" },
        { "\\\\SCAN(a)\\\\\\\\ENDIF\\\\\\\\ENDSCAN\\\\", "Error: \"endif\" is not expected: ENDIF" },
        { "\\\\IF(1=1)\\\\ x", "Endif expected, but end of document found" },
        { "\\\\IF(1=1),x\\\\\\\\ENDIF\\\\", "Illegal using of \"if\" command: IF(1=1),x" },
        { "\\\\IF(1=1)x\\\\\\\\ENDIF\\\\", "Illegal using of \"if\" keyword: IF(1=1)x" },
        { "\\\\IF(1=1)\\\\\\\\ENDIF,x\\\\", "Illegal using of \"endif\" command: ENDIF,x" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(mergeError(rtf, dir, c.body, { &data }), c.message);
    }
}

// Short conditions are written straight from their text; the same condition with a blank inside
// goes through the call compiler. Both must choose the same branch for values on either side.
TEST_F(Conditions, shortConditionsChooseAsTheGeneralWayDoes)
{
    const char* const conditions[] = { "a.N", "a.N=2", "a.N<>2", "a.N!=2", "a.N<2", "a.N>2", "a.N<=2",
        "a.N>=2", "a.N>a.N", "a:N=2", "a.N>10" };
    // The program's functions, none named as an operator's, are looked up for the condition's word.
    auto functions = std::make_shared<TMgUDFList>();
    functions->AddFunction("Twice", 1, 1, TMgUDFResultType::udfrTMgReportVariable,
        [](TMgEvalContext&, const TMgUDFArgs&, int, TMgArg& result) { result.Variable->SetAsString("x"); });
    for (const auto& udfs : { std::shared_ptr<TMgUDFList>(), functions })
        for (const char* condition : conditions) {
            rtf.SetUDFList(udfs);
            for (const int n : { 0, 2, 3 }) {
                SCOPED_TRACE(
                    std::string(condition) + " with " + std::to_string(n) + (udfs ? " and functions" : ""));
                const std::string shortForm
                    = std::string("\\\\IF(") + condition + ")\\\\y\\\\ELSE\\\\n\\\\ENDIF\\\\";
                const std::string general
                    = std::string("\\\\IF( ") + condition + " )\\\\y\\\\ELSE\\\\n\\\\ENDIF\\\\";
                const std::string merged = merge(n, general);
                EXPECT_TRUE(merged == "y" || merged == "n") << merged;
                EXPECT_EQ(merge(n, shortForm), merged);
            }
        }
}
