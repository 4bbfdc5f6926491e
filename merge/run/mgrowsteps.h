#pragma once

// A call on a table row as one typed step: a total adding a field into its variable, or a number
// field compared with a number literal. They run inline in the engine's call step, with the
// variables and the locale handed in rather than asked for through the context, and answer false,
// with nothing changed, where the short form's own way must run the call.

#include "merge/expr/mgexprargs.h"
#include "merge/expr/mgexprrun.h"

namespace mg
{

// Whether a total's variable line is the one its earlier rows named, by the call's spelling, in
// the list as it stands: list is the context's variables.
[[gnu::always_inline]] inline bool RowTotalLineKnown(const TMgVarList& list, const TMgFastProgram& program)
{
    return program.VarNamed && program.VarList == &list && program.VarGeneration == list.Generation();
}

// What a total's row adds: the field's number, or for a count 1 or 0. False where the general
// runner must read the field (past the last row it adds nothing, not even 0).
[[gnu::always_inline]] inline bool RowTotalAddend(const TMgCompiledCall& call, double& x)
{
    const TMgFastOp& op = call.Fast.Ops.front();
    if (const double* cell = RowCellNumber(op)) {
        x = *cell;
    } else {
        try {
            if (op.DataSet->Eof())
                return false;
            x = op.Field->AsFloat();
        } catch (...) {
            return false; // the general runner reports it
        }
    }
    if (op.Id != TMgFunctionId::SUM)
        x = x != 0 ? 1 : 0;
    return true;
}

// A total's row once its line is known (RowTotalLineKnown): the field's number added into it.
[[gnu::always_inline]] inline bool AddRowTotal(TMgVarList& list, TMgCompiledCall& call)
{
    double x = 0;
    return RowTotalAddend(call, x)
        && list.AddToKeptNumber(call.Fast.VarIndex, call.steps()[1].Name.size(), x);
}

// A total of a field into its variable, whose line the total's earlier rows named: list is the
// context's variables.
[[gnu::always_inline]] inline bool RunRowTotal(TMgVarList& list, TMgCompiledCall& call)
{
    return RowTotalLineKnown(list, call.Fast) && AddRowTotal(list, call);
}

// A number field compared with a number literal, in the locale's decimal separator: holds is
// whether the comparison holds. Tested, its truth is holds, or false as the report's texts read it.
[[gnu::always_inline]] inline bool RunRowComparison(char separator, const TMgCompiledCall& call, bool& holds)
{
    const TMgFastProgram& program = call.Fast;
    if (!program.FieldAgainstNumber || separator != program.Separator)
        return false;
    // The first operand is the right one: it was pushed first.
    const TMgFastOp* ops = program.Ops.begin();
    const bool fieldRight = ops[0].Op == TMgFastOp::Code::Field;
    const TMgFastOp& field = ops[fieldRight ? 0 : 1];
    double value = 0;
    if (!ReadOpNumber(field, value))
        return false;
    const double literal = ops[fieldRight ? 1 : 0].Value;
    const double l = fieldRight ? literal : value;
    const double r = fieldRight ? value : literal;
    holds = expr::ComparisonHolds(ops[2].Id, l < r ? -1 : (r < l ? 1 : 0));
    return true;
}

} // namespace mg
