// The built-in functions of the template language other than the operators and aggregates.

#include "merge/expr/mgexprargs.h"
#include "merge/output/mgtext.h"

#include "merge/format/mgnumtext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mg::expr
{

namespace
{

using F = TMgFunctionId;
using T = TMgValueType;

// The messages of the functions with several operands, by position (0-based).
struct OperandMessages {
    const char* Unknown[3];
    const char* Wrong[3];
};

// Picks the pair of messages for the operand's position and hands them to Require, which builds
// the full message only when it throws. Unknown is used when the argument is neither a field nor a
// variable, Wrong when its type is not the wanted one.
void requireNth(
    const TMgArg& arg, T type, int position, const OperandMessages& m, std::string_view exprText)
{
    Require(arg, type, m.Unknown[position], m.Wrong[position], exprText);
}

// One table serves MID, COPY and SUBSTR, since the three are run by the same code in textFunction.
const OperandMessages kMid = {
    { "First operand type unknown. Functions \"MID\", \"COPY\", \"SUBSTR\", expression ",
        "Second operand type unknown. Functions \"MID\", \"COPY\", \"SUBSTR\", expression ",
        "Third operand type unknown. Functions \"MID\", \"COPY\", \"SUBSTR\", expression " },
    { "First operand of string type expected in functions \"MID\", \"COPY\", \"SUBSTR\", expression ",
        "Second operand of numeric type expected in functions \"MID\", \"COPY\", \"SUBSTR\", expression ",
        "Third operand of numeric type expected in functions \"MID\", \"COPY\", \"SUBSTR\", expression " }
};
const OperandMessages kStr = { { "First operand type unknown. Functions \"STR\", expression ",
                                   "Second operand type unknown. Function \"STR\", expression ",
                                   "Third operand type unknown. Function \"STR\", expression " },
    { "First operand of numeric type expected in function \"STR\", expression ",
        "Second operand of numeric type expected in functions \"STR\", expression ",
        "Third operand of numeric type expected in function \"STR\", expression " } };
// ROUND reads only positions 0 and 1, so the third entries stay empty.
const OperandMessages kRound = { { "First operand type unknown. Functions \"ROUND\", expression ",
                                     "Second operand type unknown. Function \"ROUND\", expression ", "" },
    { "First operand of numeric type expected in function \"ROUND\", expression ",
        "Second operand of numeric type expected in functions \"ROUND\", expression ", "" } };
const OperandMessages kFormatFloat
    = { { "First operand type unknown. Functions \"FLOATFORMAT\", expression ",
            "Second operand type unknown. Function \"FLOATFORMAT\", expression ", "" },
          { "First operand of string type expected in function \"FLOATFORMAT\", expression ",
              "Second operand of numeric type expected in functions \"FLOATFORMAT\", expression ", "" } };
const OperandMessages kPower = { { "First operand type unknown. Functions \"POWER\", expression ",
                                     "Second operand type unknown. Function \"POWER\", expression ", "" },
    { "First operand of numeric type expected in function \"POWER\", expression ",
        "Second operand of numeric type expected in functions \"POWER\", expression ", "" } };
const OperandMessages kIntPower = { { "First operand type unknown. Functions \"INTPOWER\", expression ",
                                        "Second operand type unknown. Function \"INTPOWER\", expression ",
                                        "" },
    { "First operand of numeric type expected in function \"INTPOWER\", expression ",
        "Second operand of integer numeric type expected in functions \"INTPOWER\", expression ", "" } };
const OperandMessages kPos = { { "First operand type unknown. Function \"POS\", expression ",
                                   "Second operand type unknown. Functions \"POS\", expression ", "" },
    { "First operand of string type expected in function \"POS\", expression ",
        "Second operand of string type expected in functions \"POS\", expression ", "" } };

// ---- text ------------------------------------------------------------------------------------

std::string mid(const std::string& s, int64_t p, int64_t c, bool hasCount)
{
    // Example: mid("Hello", 2, 3, true) keeps p = 2 and takes min(3, 4) = 3 characters from index
    // 1, giving "ell". Without a count, c becomes 5 - 2 + 1 = 4, giving "ello".
    const int64_t length = static_cast<int64_t>(s.size());
    // The count is worked out before p is raised to 1. So a start below 1 with no count gives c =
    // 0 and empty text, while mid("Hello", 0, 3, true) still gives "Hel".
    if (!hasCount)
        c = (p >= 1 && p <= length) ? length - p + 1 : 0;
    if (p < 1)
        p = 1;
    // A start past the end or a negative count gives empty text. A count longer than what is left
    // is cut down to the rest by the min below.
    if (p > length || c < 0)
        return "";
    return s.substr(static_cast<size_t>(p - 1), static_cast<size_t>(std::min(c, length - p + 1)));
}

// The largest width STR accepts; str throws above it.
constexpr int64_t kMaxTextWidth = 4096;

// Text that is already at least width long comes back whole, never cut. So a width of zero or
// below leaves it unchanged.
std::string padLeft(const std::string& s, int64_t width)
{
    if (width <= static_cast<int64_t>(s.size()))
        return s;
    return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

// Example: STR(3.14159, 8, 2) formats 3.14 with two decimals and pads it on the left with four
// blanks to eight characters. With one argument the number is only converted and trimmed. With
// two, it is written with no decimals and padded.
std::string str(TMgEvalContext& ctx, TMgUDFArgs& args, std::string_view exprText)
{
    requireNth(args[0], T::Number, 0, kStr, exprText);
    const double x = Number(ctx, args[0]);
    const TMgLocale plain; // "." whatever the report's locale
    if (args.size() == 1)
        return TrimText(FloatToStr(x));
    requireNth(args[1], T::Number, 1, kStr, exprText);
    // WholeNumber reads the width from its text form, so a width of 2.5 throws EConvertError
    // before any padding.
    const int64_t width = WholeNumber(ctx, args[1]);
    // A width is a column in a letter; a template must not make the run allocate gigabytes.
    if (width > kMaxTextWidth)
        throw EMgError(
            "Width above " + std::to_string(kMaxTextWidth) + ". Function \"STR\", expression " + std::string(exprText));
    if (args.size() == 2)
        return padLeft(FloatToStrF(x, TMgFloatFormat::Fixed, 18, 0, plain), width);
    requireNth(args[2], T::Number, 2, kStr, exprText);
    // Decimals below 0 count as 0 and above 18 as 18, so STR(x, 10, 40) writes 18 decimals.
    const int64_t decimals = std::clamp<int64_t>(WholeNumber(ctx, args[2]), 0, 18);
    const std::string text = FloatToStrF(x, TMgFloatFormat::Fixed, 18, static_cast<int>(decimals), plain);
    // Padding to 18 and then trimming leaves the formatted text without blanks. So a width below 1
    // means no padding at all.
    if (width < 1)
        return TrimText(padLeft(text, 18));
    return padLeft(text, width);
}

// The locale's decimal separator is read as "."; leading blanks are passed over, and anything
// left after the number (a trailing blank too) makes the value 0.
double val(const std::string& text, char decimalSeparator)
{
    std::string s = text;
    // Only the first occurrence of the separator is replaced. With ',' as separator, "3,5" reads
    // as 3.5, but "1,234.5" becomes "1.234.5", which fails and gives 0.
    const size_t sep = s.find(decimalSeparator);
    if (sep != std::string::npos)
        s[sep] = '.';
    double value = 0;
    // Empty text or text ending in a blank gives 0 without trying to convert, so "12 " is 0.
    if (s.empty() || s.back() == ' ' || !TryStrToFloat(s, value, '.'))
        return 0.0;
    return value;
}

// ---- numbers ---------------------------------------------------------------------------------

// Half away from zero at the given decimals (negative: tens, hundreds ...), in floating point
// so that large values round as well as small ones.
double roundHalfAway(double x, int64_t places)
{
    const double sign = x < 0 ? -1.0 : 1.0;
    x = std::fabs(x);
    // With no places the fraction is compared directly: 2.5 becomes 3, and -2.5 becomes -3 through
    // the sign kept apart.
    if (places == 0) {
        const double t = std::trunc(x);
        return sign * (x - t >= 0.5 ? t + 1 : t);
    }
    const double p = std::pow(10.0, static_cast<double>(places));
    const double scaled = x * p;
    // At 2^53 and above every double is a whole number. An infinite scale from a large places
    // value falls here too, and x is returned unchanged.
    if (!std::isfinite(scaled) || scaled >= 9007199254740992.0)
        return sign * x; // beyond the whole-number precision of a double: nothing to round
    const double t = std::trunc(scaled);
    const double r = scaled - t >= 0.5 ? t + 1 : t;
    // Example: ROUND(1250, -2) scales by 0.01 to 12.5, rounds that to 13 and multiplies by 100 to
    // give 1300. For negative places it multiplies by a whole power of ten instead of dividing by
    // the fractional p.
    return sign * (places > 0 ? r / p : r * std::pow(10.0, static_cast<double>(-places)));
}

// Makes messages such as "Division by zero. Function "POWER", expression " followed by the
// expression text.
[[noreturn]] void floatError(const char* what, const char* function, std::string_view exprText)
{
    throw EMgError(std::string(what) + ". Function \"" + function + "\", expression " + std::string(exprText));
}

// An infinite result is reported as an overflow and a NaN as an invalid operation. Any other value
// passes through.
double checkedPower(double result, const char* function, std::string_view exprText)
{
    if (std::isinf(result))
        floatError("Floating point overflow", function, exprText);
    if (std::isnan(result))
        floatError("Invalid floating point operation", function, exprText);
    return result;
}

// Square and multiply. For 3^5, e is 101 in binary: result takes 3, factor goes to 9 and then 81,
// and the last bit gives 3 * 81 = 243. A negative exponent inverts the product, so 2^-3 = 1/8. Any
// base to the power 0 is 1, including 0.
double integerPower(double base, int64_t exponent, const char* function, std::string_view exprText)
{
    if (exponent == 0)
        return 1;
    if (base == 0 && exponent < 0)
        floatError("Division by zero", function, exprText);
    // Negating through uint64_t keeps the most negative int64_t from overflowing.
    uint64_t e = exponent < 0 ? 0 - static_cast<uint64_t>(exponent) : static_cast<uint64_t>(exponent);
    double result = 1, factor = base;
    while (e) {
        if (e & 1)
            result *= factor;
        factor *= factor;
        e >>= 1;
    }
    return checkedPower(exponent < 0 ? 1 / result : result, function, exprText);
}

// POWER(x, 0) is 1 and POWER(0, positive) is 0. Whole exponents within int32 go through
// integerPower, so (-2)^3 = -8 works. Other exponents use exp(e * ln b): POWER(4, 0.5) = 2. A zero
// base with a negative fractional exponent, or a negative base with any fractional exponent,
// throws.
double power(double base, double exponent, std::string_view exprText)
{
    if (exponent == 0)
        return 1;
    if (base == 0 && exponent > 0)
        return 0;
    if (exponent == std::trunc(exponent) && std::fabs(exponent) <= std::numeric_limits<int32_t>::max())
        return integerPower(base, static_cast<int64_t>(exponent), "POWER", exprText);
    if (base == 0)
        floatError("Division by zero", "POWER", exprText);
    if (base < 0)
        floatError("Invalid floating point operation", "POWER", exprText);
    return checkedPower(std::exp(exponent * std::log(base)), "POWER", exprText);
}

// ---- data sets -------------------------------------------------------------------------------

TMgDataSet& dataSetArgument(
    TMgEvalContext& ctx, const TMgArg& arg, const char* name, std::string_view exprText)
{
    // Every refusal below starts with this prefix and then names the function.
    const std::string prefix = "Illegal function use: " + std::string(exprText);
    if (!arg.IsVariable())
        throw EIllegalFunctionUse(
            prefix + " - dataset identifier expected as argument of function \"" + name + "\"");
    // The alias is the trimmed name of the variable the argument arrived as. A local variable or
    // an empty name is refused with the "first argument" message.
    const std::string alias = TrimText(arg.Variable->Name());
    if (arg.Variable->Local() || alias.empty())
        throw EIllegalFunctionUse(
            prefix + " - dataset identifier expected as a first argument of function \"" + name + "\"");
    const int index = ctx.DataSetIndexOfAlias(alias);
    // DataSetIndexOfAlias is not checked against DataSetCount, so the range is checked here, and
    // -1 ends in the "alias not found" error.
    TMgDataSet* ds = (index >= 0 && index < ctx.DataSetCount()) ? ctx.DataSet(index) : nullptr;
    if (!ds)
        throw EIllegalFunctionUse(prefix + " - dataset alias not found: " + alias);
    return *ds;
}

// A variable answers its own boolean value. A field whose data set is at Eof answers false without
// its value being read.
bool conditionValue(TMgEvalContext& ctx, const TMgArg& arg)
{
    if (arg.IsVariable())
        return arg.Variable->GetAsBoolean();
    if (arg.IsField())
        return !(arg.DataSet && arg.DataSet->Eof()) && arg.Field->AsBoolean();
    return false; // pictures, streams and values not computed are no condition
}

// ---- variables -------------------------------------------------------------------------------

void set(TMgUDFArgs& args, std::string_view exprText)
{
    // SET needs a named, non-local report variable as its target, and a field or variable with a
    // known type as its value.
    const TMgArg &target = args[0], &value = args[1];
    if (!target.IsVariable())
        throw EIllegalFunctionUse("Illegal function use: " + std::string(exprText)
            + " - variable expected as a first argument of function \"SET\"");
    if (target.Variable->Local() || TrimText(target.Variable->Name()).empty())
        throw EIllegalFunctionUse("Illegal function use: " + std::string(exprText)
            + " - variable identifier expected as a first argument of function \"SET\"");
    // A value that is neither field nor variable is "Second operand type unknown". A typed
    // argument whose type is None gets the shorter "Operand type unknown".
    if (!IsTyped(value))
        throw EMgError("Second operand type unknown. Function \"SET\", expression " + std::string(exprText));
    const T type = TypeOf(value);
    if (type == T::None)
        throw EMgError("Operand type unknown. Function \"SET\", expression " + std::string(exprText));
    // VarIndex is asked with "Set variable" for its messages before the copy, so a lookup that
    // throws leaves the target unchanged.
    target.Variable->VarIndex("Set variable");
    CopyArgument(value, *target.Variable, type);
}

// Only the chosen branch is checked and copied; the other may be of any kind.
void iif(TMgEvalContext& ctx, TMgUDFArgs& args, std::string_view exprText, TMgReportVariable& result)
{
    const bool first = conditionValue(ctx, args[0]);
    const TMgArg& chosen = first ? args[1] : args[2];
    if (chosen.IsNone()) {
        result.SetRaw("", T::None); // a value that was not computed
        return;
    }
    if (!IsTyped(chosen))
        throw EMgError(std::string(first ? "Second" : "Third")
            + " operand type unknown. Function \"IIF\", expression " + std::string(exprText));
    const T type = TypeOf(chosen);
    // A chosen argument whose type is None leaves result as it was.
    if (type == T::None)
        return;
    CopyArgument(chosen, result, type);
}

} // namespace

// UpperCaseText or LowerCaseText of the text: a character below 0x80 is one byte whose case is
// its own, so a run of them is changed in place and only the rest goes through the reader.
std::string ChangedCase(std::string&& text, bool upper)
{
    // Example: upper-casing "abcé" changes a, b and c in place and stops at the first byte of é.
    // Only "é" goes through UpperCaseText and is appended. Text entirely below 0x80 is moved back
    // without a new string.
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80)
            break;
        if (upper ? c >= 'a' && c <= 'z' : c >= 'A' && c <= 'Z')
            text[i] = static_cast<char>(upper ? c - 'a' + 'A' : c - 'A' + 'a');
    }
    if (i == text.size())
        return std::move(text);
    const std::string_view rest = std::string_view(text).substr(i);
    std::string changed = upper ? UpperCaseText(rest) : LowerCaseText(rest);
    // Cutting at i keeps the prefix already changed in place before the rest is appended.
    text.resize(i);
    text += changed;
    return std::move(text);
}

namespace
{

bool textFunction(TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText,
    TMgReportVariable& result)
{
    // Checks that the single operand is text, raising the one-operand messages under the given
    // name, then reads its text.
    auto textArg = [&](const char* name) {
        RequireOperand(args[0], T::String, name, "string", exprText);
        return Text(ctx, args[0]);
    };
    switch (id) {
    case F::TRIM:
        result.SetAsString(TrimText(textArg("TRIM")));
        return true;
    case F::UPPER: {
        result.SetAsString(ChangedCase(textArg("UPPER"), true));
        return true;
    }
    case F::LOWER: {
        result.SetAsString(ChangedCase(textArg("LOWER"), false));
        return true;
    }
    case F::VAL:
        result.SetAsFloat(val(textArg("VAL"), ctx.FormatSettings().DecimalSeparator));
        return true;
    case F::MID:
    case F::SUBSTR:
    case F::COPY: {
        requireNth(args[0], T::String, 0, kMid, exprText);
        const std::string s = Text(ctx, args[0]);
        requireNth(args[1], T::Number, 1, kMid, exprText);
        const int64_t p = WholeNumber(ctx, args[1]);
        int64_t c = 0;
        if (args.size() > 2) {
            requireNth(args[2], T::Number, 2, kMid, exprText);
            c = WholeNumber(ctx, args[2]);
        }
        result.SetAsString(mid(s, p, c, args.size() > 2));
        return true;
    }
    case F::STR:
        result.SetAsString(str(ctx, args, exprText));
        return true;
    case F::POS: {
        requireNth(args[0], T::String, 0, kPos, exprText);
        const std::string needle = Text(ctx, args[0]);
        requireNth(args[1], T::String, 1, kPos, exprText);
        const std::string hay = Text(ctx, args[1]);
        // The first argument is searched for in the second, and the answer is 1-based. POS("lo",
        // "Hello") finds index 3 and answers 4. An empty needle, or a needle not found, answers 0.
        const size_t at = needle.empty() ? std::string::npos : hay.find(needle);
        result.SetAsInteger(at == std::string::npos ? 0 : static_cast<int64_t>(at) + 1);
        return true;
    }
    case F::FORMATFLOAT: {
        requireNth(args[0], T::String, 0, kFormatFloat, exprText);
        const std::string mask = Text(ctx, args[0]);
        requireNth(args[1], T::Number, 1, kFormatFloat, exprText);
        // FORMATFLOAT takes the mask first and the number second, and formats with the report's
        // locale before trimming.
        result.SetAsString(TrimText(FormatFloat(mask, Number(ctx, args[1]), ctx.FormatSettings())));
        return true;
    }
    default:
        return false;
    }
}

bool numberFunction(TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText,
    TMgReportVariable& result)
{
    switch (id) {
    case F::INT:
    case F::FRAC: {
        const char* name = id == F::INT ? "INT" : "FRAC";
        RequireOperand(args[0], T::Number, name, "numeric", exprText);
        const double x = Number(ctx, args[0]);
        // Both truncate toward zero: INT(-2.7) is -2 and FRAC(-2.7) is about -0.7.
        result.SetAsFloat(id == F::INT ? std::trunc(x) : x - std::trunc(x));
        return true;
    }
    case F::ROUND: {
        requireNth(args[0], T::Number, 0, kRound, exprText);
        const double x = Number(ctx, args[0]);
        int64_t places = 0;
        if (args.size() > 1) {
            requireNth(args[1], T::Number, 1, kRound, exprText);
            places = WholeNumber(ctx, args[1]);
        }
        // Places are held to -308..308, near the exponent range of a double, before the power of
        // ten is taken.
        result.SetAsFloat(roundHalfAway(x, std::clamp<int64_t>(places, -308, 308)));
        return true;
    }
    case F::POWER: {
        requireNth(args[0], T::Number, 0, kPower, exprText);
        const double base = Number(ctx, args[0]);
        requireNth(args[1], T::Number, 1, kPower, exprText);
        result.SetAsFloat(power(base, Number(ctx, args[1]), exprText));
        return true;
    }
    case F::INTPOWER: {
        requireNth(args[0], T::Number, 0, kIntPower, exprText);
        const double base = Number(ctx, args[0]);
        requireNth(args[1], T::Number, 1, kIntPower, exprText);
        // The exponent is read as a whole number from its text, so INTPOWER(2, 2.5) throws
        // EConvertError.
        result.SetAsFloat(integerPower(base, WholeNumber(ctx, args[1]), "INTPOWER", exprText));
        return true;
    }
    default:
        return false;
    }
}

bool controlFunction(
    TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText, TMgArg& result)
{
    switch (id) {
    case F::IF:
    case F::WHILE:
    case F::ELSIF:
        // IF, WHILE and ELSIF only answer their condition as a boolean, through conditionValue,
        // which never throws.
        Result(result).SetAsBoolean(conditionValue(ctx, args[0]));
        return true;
    case F::IIF:
        iif(ctx, args, exprText, Result(result));
        return true;
    case F::SYS_IIF_TEST:
        Require(args[0], T::Boolean, "First operand type unknown. Function \"IIF\", expression ",
            "First operand of boolean type expected in function \"IIF\", expression ", exprText);
        Result(result).SetAsBoolean(Boolean(ctx, args[0]));
        return true;
    case F::SYS_IIF_TRUE:
    case F::SYS_IIF_FALSE:
        return true; // markers: the runner keeps the argument as the value
    case F::BRACKETS:
        // The value comes back as text, whatever type it had.
        Result(result).SetAsString(args[0].Variable->GetAsString());
        return true;
    case F::SET:
        set(args, exprText);
        return true;
    case F::EOF_:
        // EOF and BOF answer a boolean about the named data set. NEXT, PRIOR, FIRST and LAST below
        // only move it and give no value.
        Result(result).SetAsBoolean(dataSetArgument(ctx, args[0], "EOF", exprText).Eof());
        return true;
    case F::BOF_:
        Result(result).SetAsBoolean(dataSetArgument(ctx, args[0], "BOF", exprText).Bof());
        return true;
    case F::NEXT:
        dataSetArgument(ctx, args[0], "NEXT", exprText).Next();
        return true;
    case F::PRIOR:
        dataSetArgument(ctx, args[0], "PRIOR", exprText).Prior();
        return true;
    case F::FIRST:
        dataSetArgument(ctx, args[0], "FIRST", exprText).First();
        return true;
    case F::LAST:
        dataSetArgument(ctx, args[0], "LAST", exprText).Last();
        return true;
    default:
        return false;
    }
}

} // namespace

// Control functions come first because they write to the argument result and some produce no
// value. The remaining built-ins are tried only when their result kind is a report variable, then
// by text, number and date functions in turn. False means none of them handles the id.
bool EvaluateBuiltIn(
    TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args, std::string_view exprText, TMgArg& result)
{
    if (controlFunction(ctx, id, args, exprText, result))
        return true;
    // Built-in ids are negative, so no UDF list is needed to find their result kind.
    if (FunctionResultKind(nullptr, id) != TMgUDFResultType::udfrTMgReportVariable)
        return false;
    TMgReportVariable& value = Result(result);
    return textFunction(ctx, id, args, exprText, value) || numberFunction(ctx, id, args, exprText, value)
        || EvaluateDateFunction(ctx, id, args, exprText, value);
}

} // namespace mg::expr
