#pragma once

// Every field of a decoded program as text, instruction by instruction, so that two programs made
// two ways compare with the first instruction that differs named.

#include "merge/compile/mgprogram.h"

#include <string>
#include <string_view>
#include <vector>

namespace mgtest
{

// A text of the table by its index in it, -1 for none.
inline std::string textIndex(const std::string_view* text, const mg::TMgStringTable* strings)
{
    if (text == &mg::TMgInstruction::kNoText)
        return "-1";
    if (!strings || text < strings->data() || text >= strings->data() + strings->size())
        return "elsewhere";
    return std::to_string(text - strings->data());
}

inline std::string instructionFields(const mg::TMgInstruction& in, const mg::TMgStringTable* strings)
{
    std::string b;
    for (const int64_t v :
        { int64_t(in.Code), int64_t(in.Run), int64_t(in.Step), int64_t(in.Kind), int64_t(in.Record),
            int64_t(in.TemplatePos), int64_t(in.Text), int64_t(in.Alias), int64_t(in.Name), int64_t(in.Codes),
            int64_t(in.Slot), int64_t(in.FieldRef), int64_t(in.Format.FormatId), int64_t(in.Format.Width),
            int64_t(in.Format.Decimals), int64_t(in.Trail), int64_t(in.Close), int64_t(in.BlockIndex),
            int64_t(in.ElseBranch), int64_t(in.Nested), int64_t(in.Output), int64_t(in.Condition),
            int64_t(in.Block), int64_t(in.TextFrom), int64_t(in.TextTo), int64_t(in.Then),
            int64_t(in.TableMode), int64_t(in.TextSize), int64_t(in.NoCodes), int64_t(in.Braces) })
        b += std::to_string(v) + ",";
    return b + textIndex(in.CodesText, strings) + "," + textIndex(in.TrailText, strings);
}

// A kept call's figures, steps and shared lookups, after a bar.
inline void appendKeptCall(std::string& b, const mg::TMgKeptCall& call)
{
    auto put = [&b](int64_t v) { b += std::to_string(v) + ","; };
    b += "|";
    for (const int64_t v :
        { int64_t(call.Decoded), int64_t(call.FunctionId), call.AfterPosition, int64_t(call.AfterLink),
            int64_t(call.AfterSize), int64_t(call.AfterPrevPos), int64_t(call.AfterReadPos) })
        put(v);
    for (const mg::TMgCallStep& step : call.Steps) {
        for (const int64_t v :
            { int64_t(step.StepKind), int64_t(step.OperandKind), int64_t(step.Resolved),
                int64_t(step.DataSetIndex), int64_t(step.FieldIndex), int64_t(step.FunctionId),
                int64_t(step.ArgCount), int64_t(step.IifId), int64_t(step.ArgIndex), int64_t(step.ParentId) })
            put(v);
        b += step.Alias + "\x01" + step.Name + "\x01";
    }
    for (const uint16_t k : call.FieldSteps)
        put(k);
    b += "/";
    for (const int32_t r : call.FieldRefs)
        put(r);
}

// The program's own figures and its kept calls, steps and shared lookups.
inline std::string programFields(const mg::TMgProgram& program)
{
    std::string b;
    auto put = [&b](int64_t v) { b += std::to_string(v) + ","; };
    for (const int64_t v : { int64_t(program.Code.size()), int64_t(program.FieldSlots),
             int64_t(program.CallSlots), int64_t(program.FieldRefs), int64_t(program.CallFieldRefs),
             int64_t(program.MaxBlockIndex), int64_t(program.HasTexts) })
        put(v);
    for (const mg::TMgKeptCall& call : program.Calls)
        appendKeptCall(b, call);
    return b;
}

} // namespace mgtest
