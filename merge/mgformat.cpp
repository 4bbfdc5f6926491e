#include "merge/mgformat.h"

#include "merge/mgdatetext.h"
#include "merge/mgexpr.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace mg
{

namespace
{

using K = TMgUDFResultType;
using FF = TMgFloatFormat;

constexpr TMgBaseFormatIDs::Kinds kNone {};
constexpr TMgBaseFormatIDs::Kinds kVariable { { K::udfrTMgReportVariable }, 1 };
constexpr TMgBaseFormatIDs::Kinds kVariableOrPicture { { K::udfrTMgReportVariable, K::udfrTPicture }, 2 };

// Indexed by id; a constant array, built by the compiler.
constexpr TMgBaseFormatIDs kFormatTable[] = {
    { TMgFormatId::NOFORMAT, "NOFORMAT", 1, 1, kNone, false, FF::General },
    { TMgFormatId::FEXP, "FEXP", 1, 2, kVariable, true, FF::Exponent },
    { TMgFormatId::FFIX, "FFIX", 1, 2, kVariable, true, FF::Fixed },
    { TMgFormatId::FNUM, "FNUM", 1, 2, kVariable, true, FF::Number },
    { TMgFormatId::FCUR, "FCUR", 1, 2, kVariable, true, FF::Currency },
    { TMgFormatId::FIMG, "FIMG", 1, 2, kVariableOrPicture, false, FF::General },
    { TMgFormatId::FLNK, "FLNK", 1, 1, kVariable, false, FF::General },
    { TMgFormatId::FFIXR, "FFIXR", 1, 2, kVariable, true, FF::Fixed },
    { TMgFormatId::FNUMR, "FNUMR", 1, 2, kVariable, true, FF::Number },
    { TMgFormatId::FDTM, "FDTM", 2, 2, kVariable, false, FF::General },
    { TMgFormatId::FBOOL, "FBOOL", 1, 1, kVariable, false, FF::General },
    { TMgFormatId::FRTF, "FRTF", 1, 1, kVariable, false, FF::General },
};
constexpr size_t kFormatCount = sizeof(kFormatTable) / sizeof(kFormatTable[0]);

bool hasSignificantDigit(const std::string& s)
{
    return s.find_first_of("123456789") != std::string::npos;
}

// FFIXR and FNUMR: "12-50" for 12.50 and "12=" for a whole number.
std::string markWholeAndFraction(const std::string& text, const TMgFormatOptions& options, char separator)
{
    const size_t pos = text.find(separator);
    if (pos == std::string::npos)
        return text + options.WholeMark;
    const std::string fraction = text.substr(pos + 1);
    int64_t value = 0;
    if (!fraction.empty() && !TryStrToInt64(fraction, value))
        return text; // the exponent form of a number wider than the precision: written as it is
    if (!fraction.empty() && value == 0)
        return text.substr(0, pos) + options.WholeMark;
    return text.substr(0, pos) + options.FractionMark + fraction;
}

bool isNumberFormat(TMgFormatId id)
{
    return FormatRow(id).IsFloat;
}

std::string dateText(const std::string& value, const TMgValueTextOptions& options, const TMgLocale& fs)
{
    if (TrimText(value).empty())
        return "";
    return FormatDateTime(options.DateFormat, StrToDateTime(value, fs), fs);
}

bool plainSeparator(char separator, const std::string& value)
{
    // The locale's separator stands where the first dot is; a text holding it already, or a
    // separator that is part of the number grammar, is read the general way.
    if (separator == '.')
        return true;
    if ((separator >= '0' && separator <= '9') || separator == 'e' || separator == 'E' || separator == '+'
        || separator == '-' || separator == ' ')
        return false;
    return value.find(separator) == std::string::npos;
}

std::string finishNumber(
    std::string result, TMgFormatId id, const TMgFormatOptions& options, const TMgLocale& fs)
{
    if (!result.empty()
        && (static_cast<unsigned char>(result.front()) < 33
            || static_cast<unsigned char>(result.back()) < 33))
        result = TrimText(result);
    if (options.NumericFormatClearZero && !hasSignificantDigit(result))
        return "";
    if (id == TMgFormatId::FFIXR || id == TMgFormatId::FNUMR)
        return markWholeAndFraction(result, options, fs.DecimalSeparator);
    return result;
}

[[noreturn]] void unknownFormat(TMgFormatId id)
{
    throw EIllegalFunctionUse("Unknown format function " + std::string(FormatRow(id).Name));
}

} // namespace

const TMgBaseFormatIDs& FormatRow(TMgFormatId id)
{
    const auto index = static_cast<size_t>(id);
    if (index >= kFormatCount)
        throw std::out_of_range("format function id " + std::to_string(static_cast<int>(id)));
    return kFormatTable[index];
}

bool LookupFormat(const std::string& upperName, TMgFormatId& id)
{
    for (const TMgBaseFormatIDs& row : kFormatTable) {
        if (!upperName.empty() && upperName[0] == row.Name[0] && upperName == row.Name) {
            id = row.Id;
            return true;
        }
    }
    return false;
}

std::string FormatNumberText(
    const std::string& value, const TMgFormatSpec& spec, const TMgFormatOptions& options, const TMgLocale& fs)
{
    // Blank as TrimText counts it: nothing above a space.
    if (std::all_of(value.begin(), value.end(), [](char ch) { return static_cast<unsigned char>(ch) < 33; }))
        return value;
    // A number text of at most fifteen digits is formatted from its own digits: reading it into
    // a double and taking that double's fifteen digits gives the same ones back.
    TMgDecimal exact;
    const bool fromText = plainSeparator(fs.DecimalSeparator, value) && TextDecimal(value, '.', exact);
    double number = 0;
    if (fromText) {
        // the digits are at hand
    } else if (fs.DecimalSeparator != '.') {
        std::string text = value;
        const size_t dot = text.find('.');
        if (dot != std::string::npos)
            text[dot] = fs.DecimalSeparator;
        if (!TryStrToFloat(text, number, fs.DecimalSeparator))
            return value; // a text that is no number ("St. Louis") is written as it is
    } else if (!TryStrToFloat(value, number, '.')) {
        return value;
    }
    const auto id = static_cast<TMgFormatId>(spec.FormatId);
    const TMgBaseFormatIDs& row = FormatRow(id);
    std::string result = fromText ? DecimalToStrF(exact, row.FloatFormat, spec.Width, spec.Decimals, fs)
                                  : FloatToStrF(number, row.FloatFormat, spec.Width, spec.Decimals, fs);
    return finishNumber(std::move(result), id, options, fs);
}

std::string FormatBoolText(
    const std::string& value, const std::string& trueValue, const std::string& falseValue)
{
    return (value == trueValue || UpperText(value) == "TRUE") ? trueValue : falseValue;
}

std::string ValueText(const std::string& value, const TMgFormatSpec& spec, const TMgValueTextOptions& options,
    const TMgLocale& fs)
{
    const auto id = static_cast<TMgFormatId>(spec.FormatId);
    if (id == TMgFormatId::NOFORMAT)
        return value;
    if (isNumberFormat(id))
        return FormatNumberText(value, spec, options.Format, fs);
    if (id == TMgFormatId::FDTM)
        return dateText(value, options, fs);
    if (id == TMgFormatId::FBOOL)
        return FormatBoolText(value, options.TrueValue, options.FalseValue);
    unknownFormat(id);
}

std::string FieldText(
    const TMgField& field, const TMgFormatSpec& spec, const TMgValueTextOptions& options, const TMgLocale& fs)
{
    const auto id = static_cast<TMgFormatId>(spec.FormatId);
    const TMgFieldType type = field.DataType();
    if (type == TMgFieldType::ftBoolean)
        return field.AsBoolean() ? options.TrueValue : options.FalseValue;
    if (type == TMgFieldType::ftDate || type == TMgFieldType::ftDateTime) {
        if (id == TMgFormatId::FDTM)
            return field.IsNull() ? std::string()
                                  : FormatDateTime(options.DateFormat, field.AsDateTime(), fs);
        // The time part goes; a blank within the first eight characters belongs to the date.
        const std::string text = field.AsString();
        const size_t blank = text.find(' ');
        return (blank != std::string::npos && blank >= 8) ? text.substr(0, blank) : text;
    }
    if (const TMgBaseFormatIDs& row = FormatRow(id);
        row.IsFloat && plainSeparator(fs.DecimalSeparator, std::string())) {
        // A number whose text the data set vouches for is formatted from its digits: the text
        // would read back as the same fifteen digits. Near the top of the range the fifteen digits
        // may read as no number at all (the largest double's): those keep the text way.
        double number = 0;
        if (field.NumberValue(number) && std::fabs(number) < 1e300) {
            return finishNumber(
                DecimalToStrF(ToDecimal(number), row.FloatFormat, spec.Width, spec.Decimals, fs), id,
                options.Format, fs);
        }
    }
    std::string s = field.AsString();
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    if (id == TMgFormatId::NOFORMAT)
        return s; // as ValueText answers it, without a copy
    if (isNumberFormat(id))
        return FormatNumberText(s, spec, options.Format, fs); // as ValueText formats a number
    if (id == TMgFormatId::FDTM || id == TMgFormatId::FBOOL)
        return ValueText(s, spec, options, fs);
    unknownFormat(id);
}

} // namespace mg
