#pragma once

// Compiled calls and their evaluation. A call text (a function call, or an expression already
// compiled into call text) becomes a postfix list of operands and calls; ExecuteCall runs it on
// an operand stack against the report and answers the result object of the outer call. A call
// run again (a scan body) takes its short form where it has one (mgexprfast.h).
//
// How the report uses it, for a value tag "FNUM(a.PRICE*2,10:2)":
//   TMgFormatSpec spec; std::string t = tag;
//   TMgOperandKind k = ClassifyExpression(ctx, t, spec);          // t = "a.PRICE*2"
//   TMgCompiledCall call;                                          // once, in pass 1
//   if (k == TMgOperandKind::OperatorFirst) t = CompileExpression(t, ctx.DotAsColon());
//   if (!CompileCall(ctx, t, call)) -> copy the tag as written
//   FunctionAllowedInFormat(ctx.UDFList(), call.FunctionId, TMgFormatId(spec.FormatId)), or refuse
//   the tag
//   TMgCallResult r = ExecuteCall(ctx, call, tag);                 // pass 2, as often as needed
//   r.Value->GetAsString() ... (Kind says which result object is set)
//
// The steps map one to one onto the record stream's operand rows and call records (FunctionId,
// ArgCount, IifId, ArgIndex, ParentId), so a report may store them there and rebuild the
// TMgCompiledCall in pass 2, or keep the compiled calls beside the stream.

#include "merge/expr/mgexpr.h"
#include "merge/expr/mgexprfast.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mg
{

struct TMgCallStep {
    enum class Kind { Operand, Call };
    Kind StepKind = Kind::Operand;

    // Operands: kind Name, Number, String, Boolean, Date, FieldDot or FieldColon.
    TMgOperandKind OperandKind = TMgOperandKind::None;
    std::string Alias; // field references
    std::string Name; // the name, literal (strings without their quotes) or field name
    // A field reference is looked up the first time it runs and kept for the run.
    bool Resolved = false;
    int DataSetIndex = -1;
    int FieldIndex = -1;

    // Calls.
    TMgFunctionId FunctionId = TMgFunctionId::SUM;
    int ArgCount = 0;
    int IifId = 0; // the number of the directly enclosing IIF, 0 when that is no IIF
    int ArgIndex = 0; // position among the enclosing call's arguments
    TMgFunctionId ParentId = static_cast<TMgFunctionId>(0); // 0 at the top
};

struct TMgCallResult {
    TMgUDFResultType Kind = TMgUDFResultType::udfrNil;
    std::unique_ptr<TMgReportVariable> Value;
    std::unique_ptr<TMgPicture> Picture;
    std::unique_ptr<TMgMemoryStream> Stream;
};

// Room that every run of a call reuses, so a call in a scan body runs row after row without
// allocating its stacks and variables again. A copy of a call starts with room of its own.
struct TMgCallRoom {
    std::vector<TMgArg> Stack;
    std::vector<TMgCallResult> Kept;
    TMgUDFArgs Args;
    std::vector<std::unique_ptr<TMgReportVariable>> Variables;
    // Result values of earlier runs, taken again for the results of the next.
    std::vector<std::unique_ptr<TMgReportVariable>> SpareValues;
    std::vector<int> TakenIifs; // the IIFs whose test held in the run

    TMgCallRoom() = default;
    TMgCallRoom(const TMgCallRoom&) { }
    TMgCallRoom& operator=(const TMgCallRoom&) { return *this; }
    TMgCallRoom(TMgCallRoom&&) noexcept = default;
    TMgCallRoom& operator=(TMgCallRoom&&) noexcept = default;
    ~TMgCallRoom() = default;
    // A room changes hands between an engine and its program's pool: member by member, not
    // moved through a third room.
    friend void swap(TMgCallRoom& a, TMgCallRoom& b) noexcept
    {
        a.Stack.swap(b.Stack);
        a.Kept.swap(b.Kept);
        a.Args.swap(b.Args);
        a.Variables.swap(b.Variables);
        a.SpareValues.swap(b.SpareValues);
        a.TakenIifs.swap(b.TakenIifs);
    }
};

struct TMgCompiledCall {
    TMgFunctionId FunctionId = TMgFunctionId::SUM; // the outer call
    std::vector<TMgCallStep> Steps;
    // A kept program's steps, where its short form runs them in place rather than from a copy in
    // Steps (which stays empty); empty otherwise. They are never written.
    std::span<const TMgCallStep> KeptSteps;
    TMgCallRoom Room;
    TMgFastProgram Fast; // made before its second run

    // The steps it runs: the kept ones where it runs them in place, else its own.
    std::span<const TMgCallStep> steps() const
    {
        return KeptSteps.empty() ? std::span<const TMgCallStep>(Steps) : KeptSteps;
    }
};

// Compiles a call text. False when the outer call names no known function; throws
// EIllegalFunctionUse for arguments that cannot be compiled.
bool CompileCall(TMgEvalContext& ctx, const std::string& callText, TMgCompiledCall& call);
// The same for a call whose text has been read already by ParseFunctionCall.
void CompileParsedCall(
    TMgEvalContext& ctx, TMgFunctionId id, const std::vector<std::string>& args, TMgCompiledCall& call);

// A call of one argument read in place: false where ParseFunctionCall would not answer the same
// function with arg as its only argument (the caller then reads the call text the usual way).
bool ReadSingleArgumentCall(
    const TMgUDFList* udfs, std::string_view text, TMgFunctionId& id, std::string_view& arg);
// CompileParsedCall of that one argument, without copying it into an argument list first.
void CompileSingleArgumentCall(
    TMgEvalContext& ctx, TMgFunctionId id, std::string_view arg, TMgCompiledCall& call);

// Where a call's steps go as they are made: kept as steps, or written on at once. An operand's
// alias is given as written (kept steps hold it in upper case).
class TMgStepSink
{
public:
    virtual void AddOperand(TMgOperandKind kind, std::string_view alias, std::string_view name) = 0;
    virtual void AddCall(const TMgCallStep& step) = 0;

protected:
    ~TMgStepSink() = default;
};
// As above, its steps handed to sink in order instead of kept.
void CompileSingleArgumentCall(TMgEvalContext& ctx, TMgFunctionId id, std::string_view arg, TMgStepSink& sink);

// Compiles an expression (a value tag whose first operand is followed by an operator) as
// CompileCall would compile its call text from CompileExpression, without writing that text.
bool CompileExpressionCall(TMgEvalContext& ctx, const std::string& expression, TMgCompiledCall& call);

// Runs a compiled call; exprText (the tag as written) ends every message. IIF runs only the
// branch it chooses.
TMgCallResult ExecuteCall(TMgEvalContext& ctx, TMgCompiledCall& call, std::string_view exprText);

// Runs a call that is only tested: what its result reads as (false when it has none).
bool ExecuteCondition(TMgEvalContext& ctx, TMgCompiledCall& call, std::string_view exprText);

// Runs a call whose result is not used: what ExecuteCall and giving its result back do, without
// making the result where the short form runs.
void ExecuteUnwritten(TMgEvalContext& ctx, TMgCompiledCall& call, std::string_view exprText);

// ---- calls run over steps kept elsewhere ----

// A field a step names, as the run found it: null where it found none.
struct TMgStepField {
    TMgDataSet* DataSet;
    TMgField* Field;
    int Column = -1; // the field's index in its data set
};
// The field of a copied call's step, as the step found it: null where it found none.
TMgStepField FoundStepField(TMgEvalContext& ctx, const TMgCallStep& step);

// A kept call whose result is not used, run in place (KeptSteps) as ExecuteUnwritten runs it: by its
// short form, or a total outside the later passes of its scan as its function runs it, fields[i]
// the field of step i as the run found it. False, having changed nothing, where the general runner
// must run the call from a copy of its steps.
bool RunKeptUnwritten(
    TMgEvalContext& ctx, TMgCompiledCall& call, const TMgStepField* fields, std::string_view exprText);

// Gives the result of a run back to the call, whose next run takes its value again.
void RecycleCallResult(TMgCompiledCall& call, TMgCallResult&& result);

// Passes over a call without running it: only VAR declarations and aggregate set-up happen
// (a scan skips its aggregates this way).
void SkipCall(TMgEvalContext& ctx, TMgCompiledCall& call, std::string_view exprText);

// ---- the function executor -------------------------------------------------------------------

// Runs one function on its evaluated arguments into result (an empty TMgArg for functions
// without result).
void CallFunction(TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText,
    TMgArg& result, int argCount);
void PrepareFunctionVariables(
    TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText, int argCount);
void EvaluateFunction(
    TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText, TMgArg& result);

// The value type of a field type (None for BCD, blobs and pictures).
TMgValueType FieldValueType(TMgFieldType type);
// Copies a field's value into a variable as the given type.
void CopyValueToVariable(const TMgField& source, TMgReportVariable& target, TMgValueType type);
void CopyValueToVariable(const TMgReportVariable& source, TMgReportVariable& target, TMgValueType type);

} // namespace mg
