// An engine may give all its calls one working room for their general runs. Calls of every shape
// run one after another in that room must give what each gives in a room of its own: values,
// truths, variables and error texts, on the first run and on every run after it.

#include "MgTestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace mg;
using mgtest::TestContext;

namespace
{

class SharingContext : public TestContext
{
public:
    TMgCallRoom room;
    TMgCallRoom* SharedCallRoom() override { return &room; }
};

// Values that can change from row to row: every call reads them again.
void fill(TestContext& ctx, TMgMemDataSet& data)
{
    ctx.vars.Add("total=2.5", TMgValueType::Number);
    ctx.vars.Add("name=Smith", TMgValueType::String);
    ctx.vars.Add("flag=True", TMgValueType::Boolean);
    ctx.dataSets = { &data };
}

std::unique_ptr<TMgMemDataSet> rows()
{
    auto data = std::make_unique<TMgMemDataSet>("a",
        std::vector<TMgMemDataSet::Column> { { "NAME", TMgFieldType::ftString },
            { "N", TMgFieldType::ftInteger }, { "PRICE", TMgFieldType::ftFloat },
            { "DAY", TMgFieldType::ftDate } });
    data->AppendRow({ std::string("Ann"), int64_t { 3 }, 12.345, EncodeDate(2024, 2, 29) });
    data->AppendRow({ std::string(""), int64_t { 0 }, -0.5, EncodeDate(1999, 12, 31) });
    data->AppendRow({ std::string("Bob Lee"), int64_t { 12 }, 1e6, EncodeDate(2030, 1, 1) });
    data->First();
    return data;
}

const char* const kCalls[] = {
    "UPPER(a.NAME+' '+name)",
    "IIF(a.N>2,LOWER(a.NAME),IIF(a.N=0,'none',a.NAME))",
    "a.PRICE*total-1",
    "DATETOSTR(a.DAY)+STR(YEAR(a.DAY))",
    "IF(a.N>1 && flag)",
    "SUM(a.PRICE,total)",
    "SUM(a.N,count,NORESET)",
    "TRIM(a.NAME)=''",
    "POS('o',a.NAME)+ROUND(a.PRICE,2)*2",
    "a.MISSING+1",
    "UPPER(nosuchvariable)",
};

// What a run gives, as text: its value and type, its truth, the variables, or its error.
std::string runText(TestContext& ctx, TMgCompiledCall& call, const std::string& text, bool condition)
{
    std::string seen;
    try {
        if (condition) {
            seen = ExecuteCondition(ctx, call, text) ? "true" : "false";
        } else {
            TMgCallResult r = ExecuteCall(ctx, call, text);
            if (r.Value)
                seen = r.Value->RawText() + "/" + std::to_string(static_cast<int>(r.Value->GetDataType()));
            RecycleCallResult(call, std::move(r));
        }
    } catch (const std::exception& e) {
        seen = std::string("error: ") + e.what();
    }
    for (int i = 1; i <= ctx.vars.Count(); ++i)
        seen += " " + ctx.vars.VarName(i) + "=" + ctx.vars.VarValue(i);
    return seen;
}

// As a value tag compiles its text.
bool compile(TestContext& ctx, const std::string& expression, TMgCompiledCall& call)
{
    std::string text = expression;
    TMgFormatSpec spec;
    if (ClassifyExpression(ctx, text, spec) == TMgOperandKind::OperatorFirst)
        return CompileExpressionCall(ctx, text, call);
    return CompileCall(ctx, text, call);
}

std::vector<std::string> runAll(TestContext& ctx, TMgMemDataSet& data)
{
    std::vector<TMgCompiledCall> calls(std::size(kCalls));
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_TRUE(compile(ctx, kCalls[i], calls[i])) << kCalls[i];
    std::vector<std::string> seen;
    ctx.scanLevel = 1;
    for (int pass = 0; pass < 2; ++pass) {
        ctx.firstPass = pass == 0;
        for (data.First(); !data.Eof(); data.Next())
            for (size_t i = 0; i < calls.size(); ++i)
                for (const bool condition : { false, true })
                    seen.push_back(runText(ctx, calls[i], kCalls[i], condition));
    }
    return seen;
}

} // namespace

TEST(SharedCallRoom, CallsRunInOneRoomGiveWhatEachGivesInItsOwn)
{
    auto ownData = rows();
    auto sharedData = rows();
    TestContext own;
    SharingContext shared;
    fill(own, *ownData);
    fill(shared, *sharedData);
    const std::vector<std::string> expected = runAll(own, *ownData);
    const std::vector<std::string> got = runAll(shared, *sharedData);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << kCalls[(i / 2) % std::size(kCalls)];
    // The room is taken again, not made for each call.
    EXPECT_GT(shared.room.Variables.capacity(), 0u);
}
