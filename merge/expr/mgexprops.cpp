// The operators. Their calls receive the right operand first: Args[0] is the right operand,
// Args[1] the left one.

#include "merge/expr/mgexprargs.h"

#include <cmath>

namespace mg::expr
{

namespace
{

using F = TMgFunctionId;
using T = TMgValueType;

// The operator as the messages name it.
std::string label(TMgFunctionId id)
{
    // The switch gives each operator's text for error messages; SYS_EQ and any id not listed fall
    // to the default and read as "=".
    switch (id) {
    case F::SYS_AND:
        return "\"&&\"";
    case F::SYS_OR:
        return "\"||\"";
    case F::SYS_LTEQ:
        return "\"<=\"";
    case F::SYS_GTEQ:
        return "\">=\"";
    case F::SYS_NOTEQ:
        return "\"not equal\"";
    case F::SYS_UMINUS:
        return "unary \"-\"";
    case F::SYS_UPLUS:
        return "unary \"+\"";
    case F::SYS_NOT:
        return "not \"!\"";
    case F::SYS_MULT:
        return "\"*\"";
    case F::SYS_DIV:
        return "\"/\"";
    case F::SYS_PERCENT:
        return "\"%\"";
    case F::SYS_ADD:
        return "\"+\"";
    case F::SYS_SUB:
        return "\"-\"";
    case F::SYS_GT:
        return "\">\"";
    case F::SYS_LT:
        return "\"<\"";
    default:
        return "\"=\"";
    }
}

// Raised when an operand has no type at all (T::None), before any value is read, so no operand is
// converted.
[[noreturn]] void unknown(TMgFunctionId id, std::string_view exprText)
{
    throw EMgError("Operand type unknown. Operation " + label(id) + ", expression " + std::string(exprText));
}

// Raised when the operands have types but not ones the operator accepts, e.g. a string with "*" or
// a number compared with a date.
[[noreturn]] void mismatch(TMgFunctionId id, std::string_view exprText)
{
    throw EMgError("Operator/operand type mismatch. Operation " + label(id) + ", expression " + std::string(exprText));
}

// "+" and "-": numbers, strings (for "+"), and dates with dates or numbers (as days).
void addOrSubtract(TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText,
    TMgReportVariable& result)
{
    const TMgArg &l = args[1], &r = args[0];
    const T tl = TypeOf(l), tr = TypeOf(r);
    if (tl == T::None || tr == T::None)
        unknown(id, exprText);
    const bool add = id == F::SYS_ADD;
    // Only "+" joins two strings; two strings under "-" match neither later branch and end in
    // mismatch.
    if (add && tl == T::String && tr == T::String) {
        result.SetAsString(Text(ctx, l) + Text(ctx, r));
    } else if (tl == T::Number && tr == T::Number) {
        const double a = Number(ctx, l), b = Number(ctx, r);
        result.SetAsFloat(add ? a + b : a - b);
    } else if ((tl == T::Date || tl == T::Number) && (tr == T::Date || tr == T::Number)) {
        const double a = tl == T::Date ? DateTime(ctx, l) : Number(ctx, l);
        const double b = tr == T::Date ? DateTime(ctx, r) : Number(ctx, r);
        result.SetAsDateTime(add ? a + b : a - b);
    } else {
        mismatch(id, exprText);
    }
}

// "*", "/" and "%": numbers only.
void multiplicative(TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText,
    TMgReportVariable& result)
{
    const T tl = TypeOf(args[1]), tr = TypeOf(args[0]);
    if (tl == T::None || tr == T::None)
        unknown(id, exprText);
    if (tl != T::Number || tr != T::Number)
        mismatch(id, exprText);
    const double a = Number(ctx, args[1]), b = Number(ctx, args[0]);
    // Multiplication returns before the zero test, so 5 * 0 is 0 and raises nothing.
    if (id == F::SYS_MULT) {
        result.SetAsFloat(a * b);
        return;
    }
    // The zero test covers both "/" and "%"; for "%" with a = -7.5, b = 2: a / b = -3.75, trunc
    // gives -3, so -7.5 - 2 * -3 = -1.5.
    if (b == 0)
        throw EMgError("Division by zero. Operation " + label(id) + ", expression " + std::string(exprText));
    // The remainder keeps the sign of the left operand, also for fractions.
    result.SetAsFloat(id == F::SYS_DIV ? a / b : a - b * std::trunc(a / b));
}

// Byte order for strings, value order for numbers and dates, false below true.
int compare(TMgEvalContext& ctx, const TMgArg& l, const TMgArg& r, T type)
{
    // One generic lambda serves doubles and bools alike, giving -1, 0 or 1 from "<" alone.
    auto order = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    switch (type) {
    case T::String: {
        std::string leftText, rightText;
        // Each side gets its own buffer, handed to TextView, so both views stay readable for the
        // compare; the result is reduced to -1, 0 or 1 like the other cases.
        const int c = TextView(ctx, l, leftText).compare(TextView(ctx, r, rightText));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case T::Number:
        return order(Number(ctx, l), Number(ctx, r));
    case T::Boolean:
        return order(Boolean(ctx, l), Boolean(ctx, r));
    // Dates, and any type not matched above, compare by their date-time number.
    default:
        return order(DateTime(ctx, l), DateTime(ctx, r));
    }
}

void comparison(TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText,
    TMgReportVariable& result)
{
    const T tl = TypeOf(args[1]), tr = TypeOf(args[0]);
    // Both untyped reports an unknown type; one untyped, or two different types (a number against
    // a string), reports a mismatch instead, so no conversion between types is ever tried.
    if (tl == T::None && tr == T::None)
        unknown(id, exprText);
    if (tl != tr || tl == T::None)
        mismatch(id, exprText);
    // The left operand goes first, so for 3 < 5, c is -1 and ComparisonHolds decides from the id
    // and c alone.
    const int c = compare(ctx, args[1], args[0], tl);
    result.SetAsBoolean(ComparisonHolds(id, c));
}

void logical(TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText,
    TMgReportVariable& result)
{
    const T tl = TypeOf(args[1]), tr = TypeOf(args[0]);
    // Both operands must be boolean; a number such as 1 is not taken as true.
    if (tl == T::None || tr == T::None)
        unknown(id, exprText);
    if (tl != T::Boolean || tr != T::Boolean)
        mismatch(id, exprText);
    // Both operands are already evaluated: nothing is skipped.
    const bool l = Boolean(ctx, args[1]), r = Boolean(ctx, args[0]);
    result.SetAsBoolean(id == F::SYS_AND ? (l && r) : (l || r));
}

void unary(TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText,
    TMgReportVariable& result)
{
    const T t = TypeOf(args[0]);
    if (t == T::None)
        unknown(id, exprText);
    if (id == F::SYS_NOT) {
        if (t != T::Boolean)
            mismatch(id, exprText);
        result.SetAsBoolean(!Boolean(ctx, args[0]));
        return;
    }
    // Unary plus also needs a number, so +"a" fails, while +x stores x again as a float.
    if (t != T::Number)
        mismatch(id, exprText);
    const double x = Number(ctx, args[0]);
    result.SetAsFloat(id == F::SYS_UMINUS ? -x : x);
}

void let(TMgEvalContext& ctx, TMgUDFArgs& args, std::string_view exprText)
{
    const TMgArg &target = args[1], &value = args[0];
    // All checks come before the copy, so a failing assignment leaves the variable as it was.
    if (!target.IsVariable())
        throw EIllegalFunctionUse("Illegal expression: " + std::string(exprText)
            + " - variable expected as a left argument of operation \":=\"");
    if (target.Variable->Local() || TrimText(target.Variable->Name()).empty())
        throw EIllegalFunctionUse("Illegal expression: " + std::string(exprText)
            + " - variable identifier expected as a left argument of operation \":=\"");
    // IsTyped is asked first, so TypeOf is only read from a value that has a type.
    const T type = IsTyped(value) ? TypeOf(value) : T::None;
    if (type == T::None)
        throw EMgError("Right argument type unknown. Operation \":=\", expression " + std::string(exprText));
    target.Variable->VarIndex("Set variable");
    CopyArgument(value, *target.Variable, type);
}

} // namespace

// Answers true when id is one of the operators and its work is done, false for any other id so the
// caller runs it another way; every operand error leaves as an exception rather than as false.
bool EvaluateOperator(
    TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText, TMgArg& result)
{
    switch (id) {
    case F::SYS_ADD:
    case F::SYS_SUB:
        addOrSubtract(ctx, id, args, exprText, Result(result));
        return true;
    case F::SYS_MULT:
    case F::SYS_DIV:
    case F::SYS_PERCENT:
        multiplicative(ctx, id, args, exprText, Result(result));
        return true;
    case F::SYS_EQ:
    case F::SYS_NOTEQ:
    case F::SYS_LT:
    case F::SYS_GT:
    case F::SYS_LTEQ:
    case F::SYS_GTEQ:
        comparison(ctx, id, args, exprText, Result(result));
        return true;
    case F::SYS_AND:
    case F::SYS_OR:
        logical(ctx, id, args, exprText, Result(result));
        return true;
    case F::SYS_NOT:
    case F::SYS_UMINUS:
    case F::SYS_UPLUS:
        unary(ctx, id, args, exprText, Result(result));
        return true;
    // Assignment writes the target variable only; result is not set for it.
    case F::SYS_LET:
        let(ctx, args, exprText);
        return true;
    default:
        return false;
    }
}

} // namespace mg::expr
