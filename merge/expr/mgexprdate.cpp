// The date and time functions.

#include "merge/expr/mgexprargs.h"

#include "merge/format/mgdatetext.h"
#include "merge/format/mgnumtext.h"

#include <cmath>

namespace mg::expr
{

namespace
{

using F = TMgFunctionId;
using T = TMgValueType;

// Takes exactly 8 characters read as four digits of year, two of month and two of day. Any other
// length throws with the expression in the message. This reads the text that DTOS writes.
TMgDateTime stod(const std::string& s, std::string_view exprText)
{
    if (s.size() != 8)
        throw EMgError("Operand of string type YYYYMMDD expected. Function \"STOD\", expression " + std::string(exprText));
    return EncodeDate(static_cast<int>(StrToInt64(s.substr(0, 4))),
        static_cast<int>(StrToInt64(s.substr(4, 2))), static_cast<int>(StrToInt64(s.substr(6, 2))));
}

std::string padded(int value, int width)
{
    std::string s = std::to_string(value);
    // Zeros are added on the left up to width, and longer texts are not cut: padded(7, 2) is "07",
    // padded(123, 2) is "123".
    return s.size() < static_cast<size_t>(width) ? std::string(width - s.size(), '0') + s : s;
}

} // namespace

// Answers false for an id that is not one of these functions, leaving the caller to try others.
// The helper lambdas check and read args[0] only, and each check throws before any read. NOW, DATE
// and TIME read no arguments.
bool EvaluateDateFunction(TMgEvalContext& ctx, TMgFunctionId id, TMgUDFArgs& args,
    std::string_view exprText, TMgReportVariable& result)
{
    const TMgLocale& fs = ctx.FormatSettings();
    auto dateArg = [&](const char* name) {
        RequireOperand(args[0], T::Date, name, "date/time", exprText);
        return DateTime(ctx, args[0]);
    };
    auto textArg = [&](const char* name) {
        RequireOperand(args[0], T::String, name, "string", exprText);
        return Text(ctx, args[0]);
    };
    switch (id) {
    case F::NOW:
        result.SetAsDateTime(ctx.Now());
        return true;
    case F::DATE:
        // The whole part of the value is the day, so trunc drops the time of day.
        result.SetAsDateTime(std::trunc(ctx.Now()));
        return true;
    case F::TIME: {
        const TMgDateTime now = ctx.Now();
        // Only the fraction is kept, giving the time with no date part.
        result.SetAsDateTime(now - std::trunc(now));
        return true;
    }
    case F::DATETOSTR:
        // The time part is cut off before formatting.
        result.SetAsString(DateToStr(std::trunc(dateArg("DATETOSTR")), fs));
        return true;
    case F::DATETIMETOSTR:
        result.SetAsString(DateTimeToStr(dateArg("DATETIMETOSTR"), fs));
        return true;
    case F::TIMETOSTR:
        result.SetAsString(TimeToStr(dateArg("TIMETOSTR"), fs));
        return true;
    case F::STRTODATE:
        // STRTODATE is the only text-to-date function here whose result is set as a date instead
        // of a date-time.
        result.SetAsDate(StrToDate(textArg("STRTODATE"), fs));
        return true;
    case F::STRTODATETIME:
        result.SetAsDateTime(StrToDateTime(textArg("STRTODATETIME"), fs));
        return true;
    case F::STRTOTIME:
        result.SetAsDateTime(StrToTime(textArg("STRTOTIME"), fs));
        return true;
    case F::YEAR:
        result.SetAsInteger(DecodeDateTime(dateArg("YEAR")).Year);
        return true;
    case F::MONTH:
        result.SetAsInteger(DecodeDateTime(dateArg("MONTH")).Month);
        return true;
    case F::DAY:
        result.SetAsInteger(DecodeDateTime(dateArg("DAY")).Day);
        return true;
    case F::SYEAR:
        result.SetAsString(padded(DecodeDateTime(dateArg("SYEAR")).Year, 4));
        return true;
    case F::SMONTH:
        result.SetAsString(padded(DecodeDateTime(dateArg("SMONTH")).Month, 2));
        return true;
    case F::SDAY:
        result.SetAsString(padded(DecodeDateTime(dateArg("SDAY")).Day, 2));
        return true;
    case F::DTOS: {
        const TMgDateParts p = DecodeDateTime(dateArg("DTOS"));
        // Joins the parts with no separators, giving the 8-character form that STOD reads for
        // years of four digits.
        result.SetAsString(padded(p.Year, 4) + padded(p.Month, 2) + padded(p.Day, 2));
        return true;
    }
    case F::STOD:
        result.SetAsDate(stod(textArg("STOD"), exprText));
        return true;
    default:
        return false;
    }
}

} // namespace mg::expr
