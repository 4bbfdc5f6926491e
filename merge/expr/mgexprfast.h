#pragma once

// The short form of a compiled call: the shapes a scan body runs on every row (a number field
// compared with a number, a little arithmetic on numbers, a total added into a variable) as a
// list of operations over a fixed stack of numbers and truths. It gives what the general runner
// gives, byte for byte; whenever a value is not of the shape it was made for (a text in a number
// field, a number whose text would not read back, a variable that is missing) it declines before
// anything has changed, and the general runner does the work.

#include "merge/mgdataset.h"
#include "merge/run/mgvars.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace mg
{

class TMgEvalContext;
class TMgField;
class TMgDataSet;
struct TMgCompiledCall;
struct TMgCallResult;
struct TMgStepField;
class TMgReportVariable;
enum class TMgFunctionId : int32_t;

struct TMgFastOp {
    enum class Code : uint8_t {
        Field, // a number or boolean field
        Number, // a number literal, read once
        Variable, // a report variable holding a number
        Compare, // = <> < > <= >=
        Arithmetic, // + - * / %
        Unary, // unary - + !
        Logic, // && ||
        Condition, // IF, ELSIF or WHILE of a computed truth
        Total, // SUM or CTN of a field into a variable: the whole call
    };
    // How a field's number is read as the general runner reads it.
    enum class Read : uint8_t { Whole, Currency, Real, Truth };
    // Left uninitialised: every op is made whole by the program's builder, and a call's room
    // for its ops costs nothing to make or copy beyond the ops in use.
    double Value; // a literal's number as the runner reads it
    // A field and its data set, found again whenever the context's fields may have changed.
    TMgDataSet* DataSet;
    const TMgField* Field;
    // A variable's line, found by name once for the list and generation it was found in.
    const void* List;
    uint64_t Generation;
    // Where the field's data set keeps its row's cells, and the field's column there: a number
    // cell is read without a call. Null: the field is asked.
    const TMgRowCells* Row;
    int32_t Column;
    int Line;
    TMgFunctionId Id;
    uint16_t Step; // the operand's step in the call
    Code Op;
    Read How;

    static TMgFastOp Made(Code op)
    {
        TMgFastOp made;
        made.Value = 0;
        made.DataSet = nullptr;
        made.Field = nullptr;
        made.List = nullptr;
        made.Generation = 0;
        made.Row = nullptr;
        made.Column = 0;
        made.Line = 0;
        made.Id = {};
        made.Step = 0;
        made.Op = op;
        made.How = Read::Real;
        return made;
    }
};

// The operations, held in the call itself: every call of a merge makes its program anew, and
// none of them allocates. A longer program is not made.
class TMgFastOps
{
public:
    static constexpr size_t kCapacity = 16;
    TMgFastOps() = default;
    TMgFastOps(const TMgFastOps& other)
        : m_count(other.m_count)
    {
        std::copy(other.begin(), other.end(), m_items.data());
    }
    TMgFastOps& operator=(const TMgFastOps& other)
    {
        if (this != &other) {
            m_count = other.m_count;
            std::copy(other.begin(), other.end(), m_items.data());
        }
        return *this;
    }
    ~TMgFastOps() = default;
    bool push_back(const TMgFastOp& op)
    {
        if (m_count == kCapacity)
            return false;
        m_items[m_count++] = op;
        return true;
    }
    void clear() { m_count = 0; }
    bool empty() const { return m_count == 0; }
    const TMgFastOp& front() const { return m_items[0]; }
    TMgFastOp& front() { return m_items[0]; }
    const TMgFastOp* begin() const { return m_items.data(); }
    const TMgFastOp* end() const { return m_items.data() + m_count; }
    TMgFastOp* begin() { return m_items.data(); }
    TMgFastOp* end() { return m_items.data() + m_count; }

private:
    std::array<TMgFastOp, kCapacity> m_items;
    size_t m_count = 0;
};

struct TMgFastProgram {
    // A call that runs once in a letter never makes one: it is made before the second run.
    enum class State : uint8_t { Unbuilt, RanOnce, Ready, None };
    State Built = State::Unbuilt;
    bool GeneralOnly = false; // the call always runs the general way (tests compare the two)
    char Separator = '.'; // the decimal separator the literals were read with
    bool Literals = false; // number literals were read: the separator must stay the same
    uint64_t FieldsEpoch = 0; // the context's field epoch the ops' fields were found in
    // The ops compare a number field with a number literal, under IF, ELSIF or WHILE or not:
    // the most frequent condition of a table row runs without a stack.
    bool FieldAgainstNumber = false;
    TMgFastOps Ops;
    // The line of a total's variable, and the variable list generation it was found in.
    const void* VarList = nullptr;
    uint64_t VarGeneration = 0;
    int VarIndex = 0;
    // The line was set by the call's own spelling of its name in that generation: only its number
    // need change.
    bool VarNamed = false;
};

// Makes the short form of a call that has run the general way (its fields are looked up, its
// variables declared); a call of any other shape is marked as having none. A kept call run in
// place (KeptSteps) is made with fields[i] the field of step i as the run found it.
void BuildFastProgram(TMgEvalContext& ctx, TMgCompiledCall& call, const TMgStepField* fields = nullptr);
// The fields of such a kept call's short form as another run found them; false, where one is gone
// or of another type or the call has no short form: it then runs from a copy of its steps.
bool PlaceKeptFields(TMgEvalContext& ctx, TMgCompiledCall& call, const TMgStepField* fields);

// Runs the short form into result; false, with nothing changed, when the call has none or its
// values do not fit it.
bool RunFastProgram(TMgEvalContext& ctx, TMgCompiledCall& call, TMgCallResult& result);

// The variable a call's result is written into, taken from the call's spare values where it has
// one, as the general runner makes it.
TMgReportVariable& TakeResultVariable(TMgEvalContext& ctx, TMgCompiledCall& call, TMgCallResult& result);
// The same for a call whose result is not used.
bool RunFastUnwritten(TMgEvalContext& ctx, TMgCompiledCall& call);
// The same for a call that is only tested: truth is what its result reads as.
bool RunFastCondition(TMgEvalContext& ctx, TMgCompiledCall& call, bool& truth);

// A call on a row run as one typed step, once its short form is ready for the context's fields
// (RowStepReady). Each gives what the short form gives, and answers false, with nothing changed,
// where the short form's own way must run the call.
inline bool RowStepReady(const TMgFastProgram& program, uint64_t fieldsEpoch)
{
    return program.Built == TMgFastProgram::State::Ready && program.FieldsEpoch == fieldsEpoch;
}
// Whether the short form is a total, which adds only past its scan's first pass (where it starts
// from 0): RunRowTotal (mgrowsteps.h). Every other row step is a comparison: RunRowComparison.
inline bool IsFastTotal(const TMgFastProgram& program)
{
    return program.Ops.front().Op == TMgFastOp::Code::Total;
}

// A number literal's text (a call step's name) as its value variable reads it, the literal's dot
// read as the separator; false where it is no number.
bool ReadNumberLiteral(const std::string& name, char separator, double& value);

// A number field's value as expr::Number reads it (through a report variable: what its text reads
// back as); false for a truth field, a value the field cannot give (a text in a number field: the
// general runner reports it, as it reads the operands in another order) and a number whose text
// would have to be written to know it.
bool ReadFieldNumberAny(const TMgField& field, TMgFastOp::Read how, double& number);
// A currency amount as ReadFieldNumber reads it, from the field's number.
[[gnu::always_inline]] inline bool CurrencyNumber(double raw, double& number)
{
    const double scaled = raw * 10000.0;
    // Money is read to four decimals. A whole count of ten-thousandths below 1e15 other than 0
    // reads back as itself; the rest goes through NumberTextValue.
    const double magnitude = std::fabs(scaled);
    if (magnitude >= 0.5 && magnitude < 1e15) {
        // Rounded half away from zero, as std::round: the nearest whole number (ties to even, by
        // adding and taking away 2^52), moved up where a tie went down.
        double whole = (magnitude + 0x1p52) - 0x1p52;
        if (magnitude - whole == 0.5)
            whole += 1;
        number = std::copysign(whole, scaled) / 10000.0;
        return true;
    }
    if (magnitude < 0.5 && !std::signbit(scaled)) {
        number = 0; // rounds to +0, which reads back as itself; -0 does not
        return true;
    }
    return NumberTextValue(std::round(scaled) / 10000.0, number);
}

// The same, inline for the currency amounts a table row compares.
[[gnu::always_inline]] inline bool ReadFieldNumber(const TMgField& field, TMgFastOp::Read how, double& number)
{
    if (how != TMgFastOp::Read::Currency)
        return ReadFieldNumberAny(field, how, number);
    double raw = 0;
    try {
        raw = field.AsFloat();
    } catch (...) {
        return false;
    }
    return CurrencyNumber(raw, number);
}

// The number cell of an op's field on the data set's current row, or null where the field must be
// asked (no cells kept, past the last row, a cell that is no number). A number cell is what the
// field's AsFloat answers.
[[gnu::always_inline]] inline const double* RowCellNumber(const TMgFastOp& op)
{
    const TMgRowCells* const row = op.Row;
    if (!row || row->Eof)
        return nullptr;
    const TMgCellValue& cell = row->Cells[op.Column];
    return cell.Type == TMgCellValue::Kind::Number ? &cell.Number : nullptr;
}

// ReadFieldNumber for an op's field, from its row's cell where it can.
[[gnu::always_inline]] inline bool ReadOpNumber(const TMgFastOp& op, double& number)
{
    if (const double* cell = RowCellNumber(op)) {
        if (op.How == TMgFastOp::Read::Currency)
            return CurrencyNumber(*cell, number);
        if (op.How == TMgFastOp::Read::Real)
            return NumberTextValue(*cell, number);
    }
    return ReadFieldNumber(*op.Field, op.How, number);
}

} // namespace mg
