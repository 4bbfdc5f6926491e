// The function executor: argument checks of report variables, VAR and the aggregates'
// variables, then the user-defined function's handler or the built-in function.

#include "merge/expr/mgexprargs.h"

#include "merge/format/mgnumtext.h"

#include <cmath>

namespace mg
{

namespace expr
{

// A field's type is mapped through FieldValueType. Any argument that is neither a field nor a
// variable has type None.
TMgValueType TypeOf(const TMgArg& arg)
{
    if (arg.IsField())
        return FieldValueType(arg.Field->DataType());
    if (arg.IsVariable())
        return arg.Variable->GetDataType();
    return TMgValueType::None;
}

bool IsTyped(const TMgArg& arg)
{
    return arg.IsField() || arg.IsVariable();
}

// An argument that is neither a field nor a variable copies nothing, so the target stays as it was
// made.
void CopyArgument(const TMgArg& value, TMgReportVariable& target, TMgValueType type)
{
    if (value.IsField())
        CopyValueToVariable(*value.Field, target, type);
    else if (value.IsVariable())
        CopyValueToVariable(*value.Variable, target, type);
}

// The value lands in a local variable, which isReference does not count as a report variable, so
// it is never looked up or added to the list.
TMgReportVariable ReadAs(TMgEvalContext& ctx, const TMgArg& arg, TMgValueType type)
{
    TMgReportVariable value(&ctx);
    value.SetLocal(true);
    CopyArgument(arg, value, type);
    return value;
}

// Integer fields within 2^53 of zero are returned exactly; larger ones go through ReadAs. Currency
// values are rounded to four decimals first: 1.23456 gives 1.2346. Any case not returned early is
// read through a converted variable.
double Number(TMgEvalContext& ctx, const TMgArg& arg)
{
    // What a variable set from the value reads back as, without making the variable where the
    // number tells it: one whose text reads back is kept as its number.
    double readBack = 0;
    if (arg.IsField()) {
        const TMgFieldType type = arg.Field->DataType();
        switch (type) {
        case TMgFieldType::ftSmallint:
        case TMgFieldType::ftInteger:
        case TMgFieldType::ftWord:
        case TMgFieldType::ftAutoInc:
        case TMgFieldType::ftLargeint: {
            // Every integer of magnitude below 2^53 has an exact double.
            constexpr int64_t kExact = int64_t { 1 } << 53;
            const int64_t whole = arg.Field->AsInteger();
            if (whole > -kExact && whole < kExact)
                return static_cast<double>(whole);
            break;
        }
        default: {
            double value = arg.Field->AsFloat();
            if (type == TMgFieldType::ftCurrency)
                value = std::round(value * 10000.0) / 10000.0;
            if (NumberTextValue(value, readBack))
                return readBack;
            break;
        }
        }
    } else if (arg.IsVariable() && NumberTextValue(arg.Variable->GetAsFloat(), readBack)) {
        return readBack;
    }
    return ReadAs(ctx, arg, TMgValueType::Number).GetAsFloat();
}

std::string Text(TMgEvalContext& ctx, const TMgArg& arg)
{
    // A text set into a variable reads back as itself.
    if (arg.IsField())
        return arg.Field->AsString();
    if (arg.IsVariable())
        return arg.Variable->GetAsString();
    return ReadAs(ctx, arg, TMgValueType::String).GetAsString();
}

// Only a field may answer a view that does not come from buffer. The view is valid only while
// buffer is unchanged.
std::string_view TextView(TMgEvalContext& ctx, const TMgArg& arg, std::string& buffer)
{
    if (arg.IsField())
        return arg.Field->TextView(buffer);
    buffer = Text(ctx, arg);
    return buffer;
}

bool Boolean(TMgEvalContext& ctx, const TMgArg& arg)
{
    if (arg.IsField())
        return BooleanReadBack(ctx, arg.Field->AsBoolean());
    if (arg.IsVariable())
        return BooleanReadBack(ctx, arg.Variable->GetAsBoolean());
    return ReadAs(ctx, arg, TMgValueType::Boolean).GetAsBoolean();
}

TMgDateTime DateTime(TMgEvalContext& ctx, const TMgArg& arg)
{
    // Dates and whole numbers are always read through a converted local variable, including fields
    // and variables of that type.
    return ReadAs(ctx, arg, TMgValueType::Date).GetAsDateTime();
}

int64_t WholeNumber(TMgEvalContext& ctx, const TMgArg& arg)
{
    return ReadAs(ctx, arg, TMgValueType::Number).GetAsInteger();
}

void Require(const TMgArg& arg, TMgValueType wanted, std::string_view unknown, std::string_view wrong,
    std::string_view exprText)
{
    // An argument with no field or variable fails with the unknown message before its type is
    // compared.
    if (!IsTyped(arg))
        throw EMgError(std::string(unknown) + std::string(exprText));
    if (TypeOf(arg) != wanted)
        throw EMgError(std::string(wrong) + std::string(exprText));
}

void RequireOperand(
    const TMgArg& arg, TMgValueType type, const char* name, const char* typeWord, std::string_view exprText)
{
    if (!IsTyped(arg))
        throw EMgError(
            std::string("Operand type unknown. Function \"") + name + "\", expression " + std::string(exprText));
    if (TypeOf(arg) != type)
        throw EMgError(std::string("Operand of ") + typeWord + " type expected. Function \"" + name
            + "\", expression " + std::string(exprText));
}

TMgReportVariable& Result(TMgArg& result)
{
    // Throws when the result argument holds no variable.
    if (!result.Variable)
        throw EMgError("Function result expected but none was made");
    return *result.Variable;
}

} // namespace expr

namespace
{

using F = TMgFunctionId;

bool isReference(const TMgArg& arg)
{
    // Local variables are the temporaries made by ReadAs, so only named report variables count.
    return arg.IsVariable() && !arg.Variable->Local();
}

bool isAggregate(TMgFunctionId id)
{
    return id == F::SUM || id == F::CTN || id == F::CTS;
}

void requireExisting(const TMgArg& arg, const char* prefix, std::string_view exprText)
{
    // Only named report variables are looked up. Other arguments always pass.
    if (isReference(arg) && !arg.Variable->Exists())
        throw EIllegalFunctionUse(
            prefix + std::string(exprText) + " - report variable " + arg.Variable->Name() + " not found");
}

bool noReset(const TMgUDFArgs& args, int argCount)
{
    // The third argument must be a variable named NORESET, compared after trimming and
    // upper-casing, and both counts must be 3.
    return argCount == 3 && args.size() == 3 && args[2].IsVariable()
        && UpperText(TrimText(args[2].Variable->Name())) == "NORESET";
}

void declareVariables(TMgEvalContext& ctx, TMgUDFArgs& args, std::string_view exprText)
{
    // Every argument is checked before any variable is added, so one bad argument leaves the list
    // unchanged.
    for (const TMgArg& arg : args)
        if (!isReference(arg) || TrimText(arg.Variable->Name()).empty())
            throw EIllegalFunctionUse("Illegal function use: " + std::string(exprText)
                + " - VAR function may be used only with variable identifiers");
    for (const TMgArg& arg : args)
        if (!arg.Variable->Exists())
            ctx.VarList().AddVariable(arg.Variable->Name(), std::string());
}

void prepareAggregate(TMgEvalContext& ctx, TMgUDFArgs& args, int argCount)
{
    // The second argument holds the running total, and no aggregate works without it.
    if (args.size() < 2 || !args[1].IsVariable())
        throw EMgError("Invalid class typecast");
    TMgReportVariable& total = *args[1].Variable;
    // A missing named total is created at 0.
    if (!total.Local() && !total.Exists())
        ctx.VarList().AddVariable(total.Name(), 0.0);
    if (noReset(args, argCount))
        return;
    // An aggregate starts from 0 outside scans and at the first pass of its scan.
    if (ctx.ScanLevel() == 0 || ctx.ScanFirstPass())
        total.SetAsFloat(0);
}

// Requires args[1] to be a variable, which prepareAggregate has already checked. SUM adds the
// value; CTN counts non-zero numbers; CTS counts texts that are not blank. For values 3, 0 and 5,
// SUM gives 8 and CTN gives 2. An argument that is neither a field nor a variable adds nothing.
void aggregate(TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args)
{
    TMgReportVariable& total = *args[1].Variable;
    double sum = total.GetAsFloat();
    const TMgArg& value = args[0];
    if (value.IsField() && value.DataSet && value.DataSet->Eof()) {
        // at the end of its data set a field adds nothing
    } else if (value.IsField() || value.IsVariable()) {
        if (id == F::CTS) {
            const std::string text
                = value.IsField() ? value.Field->AsString() : value.Variable->GetAsString();
            sum += TrimText(text).empty() ? 0 : 1;
        } else {
            const double x = value.IsField() ? value.Field->AsFloat() : value.Variable->GetAsFloat();
            sum += id == F::SUM ? x : (x != 0 ? 1 : 0);
        }
    }
    total.SetAsFloat(sum);
}

} // namespace

void PrepareFunctionVariables(
    TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText, int argCount)
{
    if (id == F::VAR)
        declareVariables(ctx, args, exprText);
    else if (isAggregate(id))
        prepareAggregate(ctx, args, argCount);
}

void EvaluateFunction(
    TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText, TMgArg& result)
{
    // The argument count is checked before VAR or any aggregate runs.
    if (static_cast<int>(args.size()) < FunctionMinArgs(nullptr, id))
        throw EIllegalFunctionUse(
            "Illegal function use: " + std::string(exprText) + " - number of arguments is less than minimum required");
    if (id == F::VAR)
        return;
    if (isAggregate(id)) {
        aggregate(ctx, id, args);
        return;
    }
    // Operators are tried before built-in functions, and each answers false for ids it does not
    // handle.
    if (expr::EvaluateOperator(ctx, id, args, exprText, result))
        return;
    if (expr::EvaluateBuiltIn(ctx, id, args, exprText, result))
        return;
    throw EIllegalFunctionUse("Illegal function use: " + std::string(exprText) + " - unknown function id "
        + std::to_string(static_cast<int>(id)));
}

void CallFunction(TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText,
    TMgArg& result, int argCount)
{
    if (IsUserFunction(id)) {
        for (const TMgArg& arg : args)
            requireExisting(arg, "Illegal function use: ", exprText);
        const TMgUDFList* udfs = ctx.UDFList();
        // The id's value is the handler's index in the list. With no list, an index out of range
        // or no handler, the call returns and leaves result untouched.
        const int index = static_cast<int>(id);
        if (udfs && index < udfs->Count()) {
            const TMgUDF& f = udfs->Functions().Items(index);
            if (f.OnCalculate)
                f.OnCalculate(ctx, args, argCount, result);
        }
        return;
    }
    if (id == F::BRACKETS) {
        if (args.empty() || !args[0].IsVariable())
            throw EIllegalFunctionUse("Illegal brackets use in expression: " + std::string(exprText)
                + " - result type udfrTMgReportVariable expected inside the brackets");
        // Bracketed content must be a variable, and a named one must exist.
        requireExisting(args[0], "Illegal expression: ", exprText);
    }
    if (isAggregate(id) && !args.empty())
        requireExisting(args[0], "Illegal function use: ", exprText);
    // Checks come first, then preparation, then evaluation: aggregate needs the total that
    // prepareAggregate checks and sets up, and VAR's variables are added here.
    PrepareFunctionVariables(ctx, id, args, exprText, argCount);
    EvaluateFunction(ctx, id, args, exprText, result);
}

TMgValueType FieldValueType(TMgFieldType type)
{
    switch (type) {
    case TMgFieldType::ftString:
    case TMgFieldType::ftMemo:
        return TMgValueType::String;
    case TMgFieldType::ftSmallint:
    case TMgFieldType::ftInteger:
    case TMgFieldType::ftWord:
    case TMgFieldType::ftFloat:
    case TMgFieldType::ftCurrency:
    case TMgFieldType::ftAutoInc:
    case TMgFieldType::ftLargeint:
        return TMgValueType::Number;
    case TMgFieldType::ftBoolean:
        return TMgValueType::Boolean;
    case TMgFieldType::ftDate:
    case TMgFieldType::ftTime:
    case TMgFieldType::ftDateTime:
        return TMgValueType::Date;
    default:
        return TMgValueType::None;
    }
}

void CopyValueToVariable(const TMgField& source, TMgReportVariable& target, TMgValueType type)
{
    switch (type) {
    case TMgValueType::String:
        target.SetAsString(source.AsString());
        break;
    case TMgValueType::Number:
        switch (source.DataType()) {
        case TMgFieldType::ftSmallint:
        case TMgFieldType::ftInteger:
        case TMgFieldType::ftWord:
        case TMgFieldType::ftAutoInc:
        case TMgFieldType::ftLargeint:
            // Integer fields are copied as integers, so large values are not passed through a
            // double.
            target.SetAsInteger(source.AsInteger());
            break;
        case TMgFieldType::ftCurrency:
            // Money is read as the old currency type held it: four decimals.
            target.SetAsFloat(std::round(source.AsFloat() * 10000.0) / 10000.0);
            break;
        default:
            target.SetAsFloat(source.AsFloat());
            break;
        }
        break;
    case TMgValueType::Boolean:
        target.SetAsBoolean(source.AsBoolean());
        break;
    case TMgValueType::Date:
        target.SetAsDateTime(source.AsDateTime());
        break;
    default:
        break;
    }
}

void CopyValueToVariable(const TMgReportVariable& source, TMgReportVariable& target, TMgValueType type)
{
    switch (type) {
    case TMgValueType::String:
        target.SetAsString(source.GetAsString());
        break;
    case TMgValueType::Number:
        // Numbers from a variable are always copied as floats, even when the source holds an
        // integer.
        target.SetAsFloat(source.GetAsFloat());
        break;
    case TMgValueType::Boolean:
        target.SetAsBoolean(source.GetAsBoolean());
        break;
    case TMgValueType::Date:
        target.SetAsDateTime(source.GetAsDateTime());
        break;
    default:
        break;
    }
}

} // namespace mg
