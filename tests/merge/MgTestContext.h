#pragma once

// A running report for the engine's tests: variables, true/false texts, a UDF list, in-memory
// data sets with their aliases, a fixed clock and a string table.

#include "merge/expr/mgexprrun.h"
#include "merge/mgmemdataset.h"

#include <memory>
#include <string>
#include <vector>

namespace mgtest
{

class TestContext : public mg::TMgEvalContext
{
public:
    mg::TMgVarList vars;
    std::string trueValue = "True";
    std::string falseValue = "False";
    const mg::TMgUDFList* udfs = nullptr;
    mg::TMgLocale locale;
    bool dotAsColon = true;
    std::vector<mg::TMgDataSet*> dataSets;
    int scanLevel = 0;
    bool firstPass = false;
    std::vector<std::string> strings;
    mg::TMgDateTime now = mg::EncodeDate(2024, 3, 5) + mg::EncodeTime(14, 7, 9, 250);

    mg::TMgVarList& VarList() override { return vars; }
    const std::string& TrueValue() const override { return trueValue; }
    const std::string& FalseValue() const override { return falseValue; }
    const mg::TMgUDFList* UDFList() const override { return udfs; }
    const mg::TMgLocale& FormatSettings() const override { return locale; }
    bool DotAsColon() const override { return dotAsColon; }
    int DataSetCount() const override { return static_cast<int>(dataSets.size()); }
    mg::TMgDataSet* DataSet(int index) override { return dataSets.at(index); }
    int DataSetIndexOfAlias(std::string_view alias) const override
    {
        const std::string a = mg::UpperText(std::string(mg::TrimView(alias)));
        if (a.empty())
            return -1;
        for (size_t i = 0; i < dataSets.size(); ++i)
            if (mg::UpperText(dataSets[i]->Name()) == a)
                return static_cast<int>(i);
        if (a.size() == 1 && a[0] >= 'A' && a[0] <= 'Z')
            return a[0] - 'A';
        return -1;
    }
    int ScanLevel() const override { return scanLevel; }
    bool ScanFirstPass() const override { return firstPass; }
    int AddFormatString(const std::string& text) override
    {
        strings.push_back(text);
        return static_cast<int>(strings.size()) - 1;
    }
    mg::TMgDateTime Now() const override { return now; }
};

struct Value {
    std::string text; // as held: "." numbers, date literals
    mg::TMgValueType type = mg::TMgValueType::None;
};

// Compiles an expression or a call as a value tag would.
inline mg::TMgCompiledCall CompileAsTag(TestContext& ctx, const std::string& expression)
{
    std::string text = expression;
    mg::TMgFormatSpec spec;
    if (mg::ClassifyExpression(ctx, text, spec) == mg::TMgOperandKind::OperatorFirst)
        text = mg::CompileExpression(text, ctx.DotAsColon());
    mg::TMgCompiledCall call;
    if (!mg::CompileCall(ctx, text, call))
        throw std::runtime_error("no call: " + text);
    return call;
}

// Compiles and runs an expression or a call as a value tag would.
inline mg::TMgCallResult Run(TestContext& ctx, const std::string& expression)
{
    mg::TMgCompiledCall call = CompileAsTag(ctx, expression);
    return mg::ExecuteCall(ctx, call, expression);
}

inline Value Eval(TestContext& ctx, const std::string& expression)
{
    mg::TMgCallResult r = Run(ctx, expression);
    if (!r.Value)
        return {};
    return { r.Value->RawText(), r.Value->GetDataType() };
}

// The message of what the expression throws ("" when it throws nothing).
inline std::string EvalError(TestContext& ctx, const std::string& expression)
{
    try {
        Run(ctx, expression);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace mgtest
