#pragma once

// Reading the evaluator's arguments: their value types, their values through a temporary
// variable (as every value passes through the text form of a report variable), and the checks
// with the messages each function gives. Internal to the evaluator.

#include "merge/expr/mgexprrun.h"

#include <string>
#include <string_view>

namespace mg::expr
{

// The type of an argument: a field's by its field type, a variable's own (a reference to a
// missing variable throws "Get variable: report variable not found: x"), otherwise None.
TMgValueType TypeOf(const TMgArg& arg);
bool IsTyped(const TMgArg& arg); // a field or a variable

// Copies a field's or a variable's value into target as type (nothing for other arguments).
void CopyArgument(const TMgArg& value, TMgReportVariable& target, TMgValueType type);

// A value-holding variable owned by the report, holding the argument's value as type.
TMgReportVariable ReadAs(TMgEvalContext& ctx, const TMgArg& arg, TMgValueType type);
double Number(TMgEvalContext& ctx, const TMgArg& arg);
std::string Text(TMgEvalContext& ctx, const TMgArg& arg);
// Text without a copy where a field holds it; otherwise made in buffer.
std::string_view TextView(TMgEvalContext& ctx, const TMgArg& arg, std::string& buffer);
bool Boolean(TMgEvalContext& ctx, const TMgArg& arg);
TMgDateTime DateTime(TMgEvalContext& ctx, const TMgArg& arg);
// A number read as a whole number from its text form ("2.5" throws EConvertError).
int64_t WholeNumber(TMgEvalContext& ctx, const TMgArg& arg);

// Throws EMgError unknown + exprText when the argument is neither field nor variable, and
// wrong + exprText when its type is not the wanted one.
// The messages are made only when one is thrown.
void Require(const TMgArg& arg, TMgValueType wanted, std::string_view unknown, std::string_view wrong,
    std::string_view exprText);

// The one-operand form: "Operand type unknown. Function "X", expression " and
// "Operand of <typeWord> type expected. Function "X", expression ".
void RequireOperand(const TMgArg& arg, TMgValueType type, const char* name, const char* typeWord,
    std::string_view exprText);

// The result variable of a function with a value.
TMgReportVariable& Result(TMgArg& result);

// UPPER and LOWER of a text: its case changed as UpperCaseText or LowerCaseText change it.
std::string ChangedCase(std::string&& text, bool upper);

// The built-in functions other than operators and the report-variable functions.
bool EvaluateBuiltIn(
    TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText, TMgArg& result);
// The date and time functions.
bool EvaluateDateFunction(TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args,
    std::string_view exprText, TMgReportVariable& result);
// Whether a comparison (SYS_EQ ... SYS_GTEQ) holds for two values whose order is given as
// negative, zero or positive.
inline bool ComparisonHolds(TMgFunctionId id, int order)
{
    switch (id) {
    case TMgFunctionId::SYS_EQ:
        return order == 0;
    case TMgFunctionId::SYS_NOTEQ:
        return order != 0;
    case TMgFunctionId::SYS_LT:
        return order < 0;
    case TMgFunctionId::SYS_GT:
        return order > 0;
    case TMgFunctionId::SYS_LTEQ:
        return order <= 0;
    default:
        return order >= 0;
    }
}
// The operators (SYS_ADD ... SYS_LET).
bool EvaluateOperator(
    TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText, TMgArg& result);

} // namespace mg::expr
