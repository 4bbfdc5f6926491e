// The short form of compiled calls. Each operand is read as the general runner's helpers read it
// (expr::Number, expr::Boolean): a value passes through a report variable there, so a number
// is what its text reads back as, and a truth what the report's true text reads as. The stack
// holds those read values, and the raw value of the last operation for the call's result.

#include "merge/expr/mgexprfast.h"

#include "merge/expr/mgexprargs.h"
#include "merge/expr/mgexprrun.h"
#include "merge/format/mgnumtext.h"
#include "merge/run/mgrowsteps.h"

#include <cmath>
#include <string_view>

namespace mg
{

namespace
{

using F = TMgFunctionId;
using Op = TMgFastOp::Code;
using T = TMgValueType;

constexpr size_t kStackSize = 16;

// Left uninitialised: each operation fills what its type reads.
struct Slot {
    T Type;
    double Number; // as a function reads the value
    double RawNumber; // as the operation made it
    bool RawTruth;
    // How often a truth passes through a variable's texts before a function reads it.
    uint8_t Reads;
};

// What a truth reads back as through a variable of the report. A true value always reads as
// true (the text written for it is the true text, or "True" when both texts are alike); only what
// a false value reads as depends on the report's texts, and it is found once per run.
class Truths
{
public:
    explicit Truths(TMgEvalContext& ctx)
        : m_ctx(ctx)
    {
    }
    bool back(bool value) { return value || falseReadsTrue(); }
    bool of(const Slot& slot) { return slot.RawTruth || (slot.Reads > 0 && falseReadsTrue()); }

private:
    bool falseReadsTrue()
    {
        if (m_false < 0)
            m_false = BooleanReadBack(m_ctx, false) ? 1 : 0;
        return m_false != 0;
    }

    TMgEvalContext& m_ctx;
    int8_t m_false = -1;
};

bool isComparison(TMgFunctionId id)
{
    return id == F::SYS_EQ || id == F::SYS_NOTEQ || id == F::SYS_LT || id == F::SYS_GT || id == F::SYS_LTEQ
        || id == F::SYS_GTEQ;
}

bool isArithmetic(TMgFunctionId id)
{
    return id == F::SYS_ADD || id == F::SYS_SUB || id == F::SYS_MULT || id == F::SYS_DIV
        || id == F::SYS_PERCENT;
}

bool isUnary(TMgFunctionId id)
{
    return id == F::SYS_UMINUS || id == F::SYS_UPLUS || id == F::SYS_NOT;
}

// How a field of the type is read as expr::Number or expr::Boolean reads it; false for a type
// whose value is no number or truth.
bool readingOf(TMgFieldType type, TMgFastOp::Read& how)
{
    switch (type) {
    case TMgFieldType::ftSmallint:
    case TMgFieldType::ftInteger:
    case TMgFieldType::ftWord:
    case TMgFieldType::ftAutoInc:
    case TMgFieldType::ftLargeint:
        how = TMgFastOp::Read::Whole;
        return true;
    case TMgFieldType::ftCurrency:
        how = TMgFastOp::Read::Currency;
        return true;
    case TMgFieldType::ftFloat:
        how = TMgFastOp::Read::Real;
        return true;
    case TMgFieldType::ftBoolean:
        how = TMgFastOp::Read::Truth;
        return true;
    default:
        return false;
    }
}

// A number set into a variable and read back, twice over (into a value variable, then out of it
// into the function's own): false when a text would have to be written and read to know it.
bool readTwice(double value, double& read)
{
    double once = 0;
    return NumberTextValue(value, once) && NumberTextValue(once, read);
}

// A field's value as expr::Number or expr::Boolean reads it; false where the general runner must
// read it.
inline bool readField(const TMgFastOp& op, Slot& slot)
{
    if (op.How == TMgFastOp::Read::Truth) {
        try {
            slot.RawTruth = op.Field->AsBoolean();
        } catch (...) {
            return false;
        }
        slot.Type = T::Boolean;
        slot.Reads = 1;
        return true;
    }
    if (!ReadOpNumber(op, slot.Number))
        return false;
    slot.Type = T::Number;
    slot.RawNumber = slot.Number;
    return true;
}

// The 1-based line of a name, found by name again only when lines were added, deleted or
// renamed since it was found.
int lineOf(const TMgVarList& list, const std::string& name, TMgFastOp& op)
{
    if (op.List != &list || op.Generation != list.Generation()) {
        op.Line = list.VarIndexOf(name);
        op.List = &list;
        op.Generation = list.Generation();
    }
    return op.Line;
}

// A report variable holding a number, as expr::Number reads it.
bool readVariable(TMgEvalContext& ctx, const TMgCallStep& step, TMgFastOp& op, Slot& slot)
{
    const TMgVarList& list = ctx.VarList();
    const int index = lineOf(list, step.Name, op);
    if (index <= 0 || list.VarDataType(index) != T::Number)
        return false;
    const double* kept = list.KeptNumber(index);
    if (!kept || !NumberTextValue(*kept, slot.Number))
        return false;
    slot.Type = T::Number;
    slot.RawNumber = slot.Number;
    return true;
}

// The number result of an operation, as the next one reads it.
bool numberResult(double value, Slot& slot)
{
    slot.Type = T::Number;
    slot.RawNumber = value;
    return readTwice(value, slot.Number);
}

void truthResult(bool value, Slot& slot)
{
    slot.Type = T::Boolean;
    slot.RawTruth = value;
    slot.Reads = 2;
}

bool compare(Truths& truths, TMgFunctionId id, const Slot& l, const Slot& r, Slot& out)
{
    if (l.Type != r.Type || (l.Type != T::Number && l.Type != T::Boolean))
        return false;
    auto order = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    const int c = l.Type == T::Number ? order(l.Number, r.Number) : order(truths.of(l), truths.of(r));
    truthResult(expr::ComparisonHolds(id, c), out);
    return true;
}

bool arithmetic(TMgFunctionId id, const Slot& l, const Slot& r, Slot& out)
{
    if (l.Type != T::Number || r.Type != T::Number)
        return false;
    const double a = l.Number, b = r.Number;
    switch (id) {
    case F::SYS_ADD:
        return numberResult(a + b, out);
    case F::SYS_SUB:
        return numberResult(a - b, out);
    case F::SYS_MULT:
        return numberResult(a * b, out);
    default:
        // Division by zero is the general runner's to report.
        if (b == 0)
            return false;
        return numberResult(id == F::SYS_DIV ? a / b : a - b * std::trunc(a / b), out);
    }
}

bool unary(Truths& truths, TMgFunctionId id, const Slot& x, Slot& out)
{
    if (id == F::SYS_NOT) {
        if (x.Type != T::Boolean)
            return false;
        truthResult(!truths.of(x), out);
        return true;
    }
    if (x.Type != T::Number)
        return false;
    return numberResult(id == F::SYS_UMINUS ? -x.Number : x.Number, out);
}

// IF, ELSIF and WHILE of a computed truth: the truth as its variable reads.
bool condition(Truths& truths, const Slot& x, Slot& out)
{
    if (x.Type != T::Boolean)
        return false;
    truthResult(truths.back(x.RawTruth), out);
    return true;
}

bool logic(Truths& truths, TMgFunctionId id, const Slot& l, const Slot& r, Slot& out)
{
    if (l.Type != T::Boolean || r.Type != T::Boolean)
        return false;
    const bool a = truths.of(l), b = truths.of(r);
    truthResult(id == F::SYS_AND ? (a && b) : (a || b), out);
    return true;
}

// SUM or CTN of a field into a variable that holds its number, past the first pass of its scan
// (the first pass starts it from 0 and may declare it: the general runner does that).
bool runTotal(TMgEvalContext& ctx, TMgCompiledCall& call, TMgFastOp& op)
{
    if (ctx.ScanLevel() == 0 || ctx.ScanFirstPass())
        return false;
    TMgVarList& list = ctx.VarList();
    TMgFastProgram& program = call.Fast;
    double sum = 0;
    try {
        // Found by name once while no line is added, deleted or renamed.
        if (program.VarList != &list || program.VarGeneration != list.Generation()) {
            program.VarIndex = list.VarIndexOf(call.steps()[1].Name);
            program.VarList = &list;
            program.VarGeneration = list.Generation();
            program.VarNamed = false;
        }
        if (program.VarIndex <= 0)
            return false;
        const double* kept = list.KeptNumber(program.VarIndex);
        if (!kept)
            return false;
        sum = *kept;
        if (!op.DataSet->Eof()) {
            const double x = op.Field->AsFloat();
            sum += op.Id == F::SUM ? x : (x != 0 ? 1 : 0);
        }
    } catch (...) {
        return false; // the general runner reports it
    }
    const int index = program.VarIndex;
    const std::string& name = call.steps()[1].Name;
    if (!program.VarNamed || !list.SetKeptNumber(index, name.size(), sum)) {
        list.SetNumberLine(index, name, sum);
        // A line given the call's spelling of its name starts a generation: the index stays right.
        program.VarGeneration = list.Generation();
        program.VarNamed = true;
    }
    return true;
}

// The operation of a call step, or false for a call the short form does not take.
bool callOp(const TMgCallStep& step, TMgFastOp& op)
{
    op.Id = step.FunctionId;
    if (step.ArgCount == 2 && isComparison(step.FunctionId))
        op.Op = Op::Compare;
    else if (step.ArgCount == 2 && isArithmetic(step.FunctionId))
        op.Op = Op::Arithmetic;
    else if (step.ArgCount == 2 && (step.FunctionId == F::SYS_AND || step.FunctionId == F::SYS_OR))
        op.Op = Op::Logic;
    else if (step.ArgCount == 1 && isUnary(step.FunctionId))
        op.Op = Op::Unary;
    else if (step.ArgCount == 1
        && (step.FunctionId == F::IF || step.FunctionId == F::ELSIF || step.FunctionId == F::WHILE))
        op.Op = Op::Condition;
    else
        return false;
    return true;
}

// An op's field where the run found it, and how a field of its type is read.
bool placeField(const TMgStepField& found, TMgFastOp& op)
{
    op.DataSet = found.DataSet;
    op.Field = found.Field;
    // The cells stay the data set's as long as it and its fields live, as the field does.
    op.Row = op.Field ? op.DataSet->RowCells() : nullptr;
    op.Column = found.Column;
    return op.Field && (op.Op != Op::Field || readingOf(op.Field->DataType(), op.How));
}

// The field of a call's step i: as the run found it where fields are given (a kept call run in
// place), else as the copied step found it.
TMgStepField stepField(TMgEvalContext& ctx, const TMgCompiledCall& call, const TMgStepField* fields, size_t i)
{
    return fields ? fields[i] : FoundStepField(ctx, call.Steps[i]);
}

bool buildOps(TMgEvalContext& ctx, TMgCompiledCall& call, const TMgStepField* fields)
{
    TMgFastProgram& program = call.Fast;
    const std::span<const TMgCallStep> steps = call.steps();
    // A total: a field, the variable, the aggregate.
    if (steps.size() == 3 && steps[2].StepKind == TMgCallStep::Kind::Call
        && (steps[2].FunctionId == F::SUM || steps[2].FunctionId == F::CTN) && steps[2].ArgCount == 2
        && steps[0].StepKind == TMgCallStep::Kind::Operand
        && (steps[0].OperandKind == TMgOperandKind::FieldDot
            || steps[0].OperandKind == TMgOperandKind::FieldColon)
        && steps[1].StepKind == TMgCallStep::Kind::Operand && steps[1].OperandKind == TMgOperandKind::Name) {
        TMgFastOp op = TMgFastOp::Made(Op::Total);
        op.Id = steps[2].FunctionId;
        return placeField(stepField(ctx, call, fields, 0), op) && program.Ops.push_back(op);
    }
    size_t depth = 0;
    program.Separator = ctx.FormatSettings().DecimalSeparator;
    if (steps.size() > TMgFastOps::kCapacity)
        return false;
    for (size_t i = 0; i < steps.size(); ++i) {
        const TMgCallStep& step = steps[i];
        TMgFastOp op = TMgFastOp::Made(Op::Number);
        op.Step = static_cast<uint16_t>(i);
        if (step.StepKind == TMgCallStep::Kind::Call) {
            if (!callOp(step, op) || depth < static_cast<size_t>(step.ArgCount))
                return false;
            // A condition reads a field or a variable its own way: only a computed truth is taken.
            if (op.Op == Op::Condition && steps[i - 1].StepKind != TMgCallStep::Kind::Call)
                return false;
            depth -= static_cast<size_t>(step.ArgCount) - 1;
        } else {
            switch (step.OperandKind) {
            case TMgOperandKind::FieldDot:
            case TMgOperandKind::FieldColon: {
                op.Op = Op::Field;
                if (!placeField(stepField(ctx, call, fields, i), op))
                    return false;
                break;
            }
            case TMgOperandKind::Number: {
                // Read as a literal's value variable reads it, then copied into the function's.
                double value = 0;
                if (!ReadNumberLiteral(step.Name, program.Separator, value)
                    || !NumberTextValue(value, op.Value))
                    return false;
                op.Op = Op::Number;
                program.Literals = true;
                break;
            }
            case TMgOperandKind::Name:
                op.Op = Op::Variable;
                break;
            default:
                return false;
            }
            if (++depth > kStackSize)
                return false;
        }
        if (!program.Ops.push_back(op))
            return false;
    }
    return depth == 1 && steps.back().StepKind == TMgCallStep::Kind::Call;
}

} // namespace

bool ReadNumberLiteral(const std::string& name, char separator, double& value)
{
    // Most literals are a few digits: their number is exact below 10^15, as any reading gives it.
    constexpr size_t kExactDigits = 15;
    if (!name.empty() && name.size() <= kExactDigits) {
        uint64_t whole = 0;
        size_t k = 0;
        while (k < name.size() && name[k] >= '0' && name[k] <= '9')
            whole = whole * 10 + static_cast<uint64_t>(name[k++] - '0');
        if (k == name.size()) {
            value = static_cast<double>(whole);
            return true;
        }
    }
    std::string text(TrimText(name).empty() ? std::string_view("0") : std::string_view(name));
    if (separator != '.') {
        const size_t dot = text.find('.');
        if (dot != std::string::npos)
            text[dot] = separator;
    }
    return TryStrToFloat(text, value, separator);
}

bool ReadFieldNumberAny(const TMgField& field, TMgFastOp::Read how, double& number)
{
    try {
        switch (how) {
        case TMgFastOp::Read::Currency:
            return ReadFieldNumber(field, how, number);
        case TMgFastOp::Read::Whole: {
            // Whole numbers up to 2^53 are what their text reads back as.
            constexpr int64_t kExact = int64_t { 1 } << 53;
            const int64_t whole = field.AsInteger();
            if (whole <= -kExact || whole >= kExact)
                return false;
            number = static_cast<double>(whole);
            return true;
        }
        case TMgFastOp::Read::Real:
            return NumberTextValue(field.AsFloat(), number);
        default:
            return false;
        }
    } catch (...) {
        return false;
    }
}

void BuildFastProgram(TMgEvalContext& ctx, TMgCompiledCall& call, const TMgStepField* fields)
{
    TMgFastProgram& program = call.Fast;
    program.Ops.clear();
    program.Literals = false;
    program.FieldsEpoch = ctx.FieldsEpoch();
    program.FieldAgainstNumber = false;
    const bool built = !program.GeneralOnly && !call.steps().empty() && buildOps(ctx, call, fields);
    if (built) {
        const TMgFastOp* ops = program.Ops.begin();
        const size_t count = static_cast<size_t>(program.Ops.end() - ops);
        const bool operands = count >= 3 && count <= 4
            && ((ops[0].Op == Op::Field && ops[1].Op == Op::Number)
                || (ops[0].Op == Op::Number && ops[1].Op == Op::Field));
        const TMgFastOp& field = ops[0].Op == Op::Field ? ops[0] : ops[1];
        program.FieldAgainstNumber = operands && field.How != TMgFastOp::Read::Truth
            && ops[2].Op == Op::Compare && (count == 3 || ops[3].Op == Op::Condition);
    }
    if (!built)
        program.Ops.clear();
    program.Built = built ? TMgFastProgram::State::Ready : TMgFastProgram::State::None;
}

namespace
{

// The fields of the ops found again (given, or where their steps found them), of the same types
// as before; false, with the program left to be found again, when one is gone or of another type.
bool placeOps(TMgEvalContext& ctx, TMgCompiledCall& call, const TMgStepField* fields)
{
    TMgFastProgram& program = call.Fast;
    try {
        for (TMgFastOp& op : program.Ops) {
            const bool field = op.Op == Op::Field || op.Op == Op::Total;
            const TMgFastOp::Read how = op.How;
            if (field
                && !(placeField(stepField(ctx, call, fields, op.Op == Op::Total ? 0 : op.Step), op)
                    && op.How == how))
                return false;
        }
    } catch (...) {
        return false;
    }
    program.FieldsEpoch = ctx.FieldsEpoch();
    return true;
}

// The fields of the ops after the context's fields may have changed. Those of kept steps run in
// place are found by the engine (PlaceKeptFields): the call then runs from a copy.
bool fieldsFound(TMgEvalContext& ctx, TMgCompiledCall& call)
{
    if (call.Fast.FieldsEpoch == ctx.FieldsEpoch())
        return true;
    return call.KeptSteps.empty() && placeOps(ctx, call, nullptr);
}

} // namespace

bool PlaceKeptFields(TMgEvalContext& ctx, TMgCompiledCall& call, const TMgStepField* fields)
{
    return call.Fast.Built == TMgFastProgram::State::Ready && placeOps(ctx, call, fields);
}

namespace
{

// The ops of a program that is no total, up to the slot of its last operation.
bool runOps(TMgEvalContext& ctx, TMgCompiledCall& call, Truths& truths, Slot& last)
{
    TMgFastProgram& program = call.Fast;
    if (program.Literals && ctx.FormatSettings().DecimalSeparator != program.Separator)
        return false;
    if (program.FieldAgainstNumber) {
        // The separator was checked above.
        bool holds = false;
        if (!RunRowComparison(program.Separator, call, holds))
            return false;
        // Under a condition the truth has passed through one more variable.
        truthResult(program.Ops.end() - program.Ops.begin() == 4 ? truths.back(holds) : holds, last);
        return true;
    }
    Slot stack[kStackSize];
    size_t top = 0; // the count of slots in use
    for (TMgFastOp& op : program.Ops) {
        switch (op.Op) {
        case Op::Field:
            if (!readField(op, stack[top]))
                return false;
            ++top;
            break;
        case Op::Number:
            stack[top].Type = T::Number;
            stack[top].Number = stack[top].RawNumber = op.Value;
            ++top;
            break;
        case Op::Variable:
            if (!readVariable(ctx, call.steps()[static_cast<size_t>(op.Step)], op, stack[top]))
                return false;
            ++top;
            break;
        case Op::Unary:
            if (!unary(truths, op.Id, stack[top - 1], stack[top - 1]))
                return false;
            break;
        case Op::Condition:
            if (!condition(truths, stack[top - 1], stack[top - 1]))
                return false;
            break;
        default: {
            // The first argument is the right operand: it was pushed first.
            Slot& right = stack[top - 2];
            const Slot& left = stack[top - 1];
            const bool done = op.Op == Op::Compare ? compare(truths, op.Id, left, right, right)
                : op.Op == Op::Arithmetic          ? arithmetic(op.Id, left, right, right)
                                                   : logic(truths, op.Id, left, right, right);
            if (!done)
                return false;
            --top;
            break;
        }
        }
    }
    last = stack[0];
    return true;
}

void setResult(TMgEvalContext& ctx, TMgCompiledCall& call, const Slot& last, TMgCallResult& result)
{
    TMgReportVariable& value = TakeResultVariable(ctx, call, result);
    if (last.Type == T::Boolean)
        value.SetAsBoolean(last.RawTruth);
    else
        value.SetAsFloat(last.RawNumber);
}

} // namespace

namespace
{

// The short form run to its last value; false where it declines. A total adds into its variable
// and leaves no value.
bool runToLast(TMgEvalContext& ctx, TMgCompiledCall& call, Slot& last, bool& total)
{
    TMgFastProgram& program = call.Fast;
    if (program.Built != TMgFastProgram::State::Ready || !fieldsFound(ctx, call))
        return false;
    total = program.Ops.front().Op == Op::Total;
    if (total)
        return runTotal(ctx, call, program.Ops.front());
    Truths truths(ctx);
    return runOps(ctx, call, truths, last);
}

} // namespace

bool RunFastProgram(TMgEvalContext& ctx, TMgCompiledCall& call, TMgCallResult& result)
{
    Slot last;
    bool total = false;
    if (!runToLast(ctx, call, last, total))
        return false;
    if (!total)
        setResult(ctx, call, last, result);
    return true;
}

bool RunFastUnwritten(TMgEvalContext& ctx, TMgCompiledCall& call)
{
    // The result would only be made to be given back: its value changes nothing.
    Slot last;
    bool total = false;
    return runToLast(ctx, call, last, total);
}

bool RunFastCondition(TMgEvalContext& ctx, TMgCompiledCall& call, bool& truth)
{
    TMgFastProgram& program = call.Fast;
    if (program.Built != TMgFastProgram::State::Ready || !fieldsFound(ctx, call))
        return false;
    if (program.Ops.front().Op == Op::Total) {
        truth = false; // a total has no value to test
        return runTotal(ctx, call, program.Ops.front());
    }
    Truths truths(ctx);
    Slot last;
    if (!runOps(ctx, call, truths, last))
        return false;
    if (last.Type == T::Boolean) {
        truth = truths.back(last.RawTruth);
        return true;
    }
    // A number is tested through its text.
    TMgCallResult result;
    setResult(ctx, call, last, result);
    truth = result.Value->GetAsBoolean();
    call.Room.SpareValues.push_back(std::move(result.Value));
    return true;
}

TMgReportVariable& TakeResultVariable(TMgEvalContext& ctx, TMgCompiledCall& call, TMgCallResult& result)
{
    result = TMgCallResult();
    result.Kind = TMgUDFResultType::udfrTMgReportVariable;
    std::vector<std::unique_ptr<TMgReportVariable>>& spare = call.Room.SpareValues;
    if (!spare.empty()) {
        result.Value = std::move(spare.back());
        spare.pop_back();
        result.Value->Reset(&ctx, true);
    } else {
        result.Value = std::make_unique<TMgReportVariable>(&ctx);
        result.Value->SetLocal(true);
    }
    return *result.Value;
}

} // namespace mg
