#include "merge/format/mgformat.h"

#include "merge/format/mgdatetext.h"
#include "merge/expr/mgexpr.h"
#include "merge/mgdataset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>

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

namespace
{

constexpr uint64_t kTens[] = { 1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
    100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
    100000000000000ull, 1000000000000000ull, 10000000000000000ull, 100000000000000000ull,
    1000000000000000000ull };

// The digit tables, shared with the amount writer in line.
constexpr const char (&kDigitPairs)[201] = kMgDigitPairs;
constexpr const TMgDigitTriples& kDigitTriples = kMgDigitTriples;

void putPair(char* p, uint64_t pair)
{
    std::memcpy(p, kDigitPairs + 2 * pair, 2);
}

// The amount of units / 10^decimals as appendAmount writes it: "0" for no whole part, thousands
// marks when grouped, the separator and every decimal. Written from its last digit back, two
// digits or a group of three a step, then copied where it goes in one fixed copy: p has room for
// 32 bytes beyond the text's longest (26 bytes: nineteen digits, six marks and the separator).
[[gnu::always_inline]] inline char* writeUnits(
    char* p, uint64_t units, int decimals, bool group, char decimalMark, char thousandMark)
{
    char text[96];
    char* const last = text + 64;
    char* q = last;
    if (decimals == 2) {
        // Cents, the common amount: one pair.
        const uint64_t whole = units / 100;
        q -= 2;
        putPair(q, units - whole * 100);
        *--q = decimalMark;
        units = whole;
    } else if (decimals > 0) {
        uint64_t fraction = units;
        units /= kTens[decimals];
        fraction -= units * kTens[decimals];
        int left = decimals;
        for (; left >= 2; left -= 2) {
            q -= 2;
            putPair(q, fraction % 100);
            fraction /= 100;
        }
        if (left > 0)
            *--q = static_cast<char>('0' + fraction);
        *--q = decimalMark;
    }
    if (group) {
        // A group of three from the table, its mark over the table's first byte. Below 2^32 the
        // quotient is a product and a shift, half the steps of the wide division.
        if (units < (1ull << 32)) {
            uint32_t narrow = static_cast<uint32_t>(units);
            while (narrow >= 1000) {
                const auto rest = static_cast<uint32_t>((uint64_t { narrow } * 274877907ull) >> 38);
                const uint32_t three = narrow - rest * 1000;
                narrow = rest;
                q -= 4;
                std::memcpy(q, kDigitTriples.Bytes + 4 * three, 4);
                q[0] = thousandMark;
            }
            units = narrow;
        }
        while (units >= 1000) {
            const uint64_t three = units % 1000;
            units /= 1000;
            q -= 4;
            std::memcpy(q, kDigitTriples.Bytes + 4 * three, 4);
            q[0] = thousandMark;
        }
        // The leading digits: the table's four bytes end where they belong, its leading zeros
        // land before the text and are not taken.
        std::memcpy(q - 4, kDigitTriples.Bytes + 4 * units, 4);
        q -= kDigitTriples.Bytes[4 * units];
    } else {
        while (units >= 100) {
            q -= 2;
            putPair(q, units % 100);
            units /= 100;
        }
        if (units >= 10) {
            q -= 2;
            putPair(q, units);
        } else {
            *--q = static_cast<char>('0' + units);
        }
    }
    std::memcpy(p, q, 32);
    return p + (last - q);
}

// The count of units of 10^-decimals (at most four) that the fifteen-digit text of an amount
// below 10^10 rounds to, read from the scaled number where it lies clear of a half unit: the
// fifteen digits lie within half their last unit of the number, less than scaled * 10^-14 / 2
// units, and the product is off by less than scaled * 10^-15. Ties and numbers near one are left
// to the exact ways.
bool clearUnits(double value, int decimals, uint64_t& units)
{
    static constexpr double kScale[] = { 1.0, 10.0, 100.0, 1000.0, 10000.0 };
    const double scaled = std::fabs(value) * kScale[decimals];
    if (!(scaled < 1e10 * kScale[decimals]))
        return false; // also not a number
    // Below 2^52 adding 2^52 leaves no fraction: the sum is the nearest whole number.
    const double nearest = (scaled + 0x1p52) - 0x1p52;
    if (0.5 - std::fabs(scaled - nearest) <= scaled * 1e-14)
        return false;
    units = static_cast<uint64_t>(nearest);
    return true;
}

} // namespace

bool PrepareNumberForm(TMgFormatId id, const TMgLocale& fs, TMgNumberForm& form)
{
    form.Sign[0].BeforeSize = form.Sign[0].AfterSize = 0;
    form.Sign[1].BeforeSize = form.Sign[1].AfterSize = 0;
    if (id != TMgFormatId::FFIX && id != TMgFormatId::FNUM && id != TMgFormatId::FCUR)
        return false;
    if ((fs.DecimalSeparator != '.' && !plainSeparator(fs.DecimalSeparator, std::string()))
        || fs.CurrencyString.size() > 32)
        return false;
    form.Group = id != TMgFormatId::FFIX;
    form.DecimalSeparator = fs.DecimalSeparator;
    form.ThousandSeparator = fs.ThousandSeparator;
    for (int negative = 0; negative < 2; ++negative) {
        TMgNumberForm::Side& side = form.Sign[negative];
        std::string_view pattern = negative ? "-1" : "1";
        if (id == TMgFormatId::FCUR) {
            static constexpr std::string_view kPositive[] = { "$1", "1$", "$ 1", "1 $" };
            static constexpr std::string_view kNegative[] = { "($1)", "-$1", "$-1", "$1-", "(1$)", "-1$",
                "1-$", "1$-", "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)" };
            const int shape = negative ? fs.NegCurrFormat : fs.CurrencyFormat;
            pattern = negative ? kNegative[shape >= 0 && shape < 16 ? shape : 0]
                               : kPositive[shape >= 0 && shape < 4 ? shape : 0];
        }
        bool after = false;
        for (const char c : pattern) {
            char* const piece = after ? side.After : side.Before;
            uint8_t& size = after ? side.AfterSize : side.BeforeSize;
            if (c == '1') {
                after = true;
            } else if (c == '$') {
                std::memcpy(piece + size, fs.CurrencyString.data(), fs.CurrencyString.size());
                size = static_cast<uint8_t>(size + fs.CurrencyString.size());
            } else {
                piece[size++] = c;
            }
        }
        // What finishNumber does to a blank at either end is left to the general way: the digits
        // are none.
        side.BlankEnd = (side.BeforeSize > 0 && static_cast<unsigned char>(side.Before[0]) < 33)
            || (side.AfterSize > 0 && static_cast<unsigned char>(side.After[side.AfterSize - 1]) < 33);
    }
    return true;
}

int NumberFormText(
    double value, const TMgFormatSpec& spec, bool clearZero, const TMgNumberForm& form, char* out)
{
    const int precision = std::clamp(spec.Width, 1, 18);
    const int decimals = std::clamp(spec.Decimals, 0, 18);
    // The number rounded to its decimals on its fifteen digits, as a whole count of units.
    uint64_t units = 0;
    uint64_t q = 0;
    int k = 0;
    if (value == 0.0) {
        units = 0;
    } else if (decimals <= 4 && precision >= 12 && clearUnits(value, decimals, units)) {
        // An amount with at most eleven whole digits, clear of a half unit.
    } else if (uint64_t t = 0; decimals <= 4 && precision >= 12 && TenThousandths(value, t)) {
        // An amount of money: its digits are those of t ten-thousandths, the shortest that read
        // back, and its whole part has at most eleven digits.
        units = decimals == 4 ? t : (t + 5 * kTens[3 - decimals]) / kTens[4 - decimals];
    } else if (NearestFifteenDigits(value, q, k)) {
        if (q == kTens[15]) {
            q = kTens[14];
            --k;
        }
        // Whole digits beyond the precision take the shortest form; at the precision a carry
        // through nines may, which the general way settles.
        const int point = 15 - k;
        if (point > precision || (point == precision && precision < 15))
            return -1;
        const int drop = k - decimals;
        if (drop < -4)
            return -1; // more digits than a whole number holds
        if (drop <= 0)
            units = q * kTens[-drop];
        else if (drop <= 15)
            units = (q + 5 * kTens[drop - 1]) / kTens[drop];
    } else if (!(std::fabs(value) < 1e-5 && decimals <= 4)) {
        return -1; // a tie of the sixteenth digit, or beyond 1e15; tiny numbers round to zero
    }
    const TMgNumberForm::Side& side = form.Sign[value < 0 && units != 0 ? 1 : 0];
    if (side.BlankEnd)
        return -1;
    // The sides are copied whole, in fixed copies: the room holds both and the digits between.
    static_assert(sizeof(side.Before) + std::max<size_t>(32, 26 + sizeof(side.After)) <= kMgNumberTextRoom);
    char* p = out;
    std::memcpy(p, side.Before, sizeof(side.Before));
    p += side.BeforeSize;
    p = writeUnits(p, units, decimals, form.Group, form.DecimalSeparator, form.ThousandSeparator);
    std::memcpy(p, side.After, sizeof(side.After));
    p += side.AfterSize;
    if (clearZero && std::none_of(out, p, [](char c) { return c >= '1' && c <= '9'; }))
        return 0;
    return static_cast<int>(p - out);
}

bool PrepareCentsForm(const TMgNumberForm& form, std::string_view codes, TMgCentsForm& cents)
{
    if (!form.Group)
        return false;
    for (int sign = 0; sign < 2; ++sign) {
        const TMgNumberForm::Side& side = form.Sign[sign];
        if (side.BlankEnd || side.BeforeSize > 16 || side.AfterSize + codes.size() > 16)
            return false;
        std::memset(cents.Before[sign], 0, 16);
        std::memset(cents.After[sign], 0, 16);
        std::memcpy(cents.Before[sign], side.Before, side.BeforeSize);
        std::memcpy(cents.After[sign], side.After, side.AfterSize);
        if (!codes.empty())
            std::memcpy(cents.After[sign] + side.AfterSize, codes.data(), codes.size());
        cents.BeforeSize[sign] = side.BeforeSize;
        cents.AfterSize[sign] = static_cast<uint8_t>(side.AfterSize + codes.size());
    }
    cents.DecimalSeparator = form.DecimalSeparator;
    cents.ThousandSeparator = form.ThousandSeparator;
    return true;
}

int NumberFieldText(
    double value, const TMgFormatSpec& spec, const TMgFormatOptions& options, const TMgLocale& fs, char* out)
{
    TMgNumberForm form;
    if (!PrepareNumberForm(static_cast<TMgFormatId>(spec.FormatId), fs, form))
        return -1;
    return NumberFormText(value, spec, options.NumericFormatClearZero, form, out);
}

bool NumberTextsNeedNoEscape(const TMgLocale& fs)
{
    return MgRtfPlainByte(fs.DecimalSeparator) && MgRtfPlainByte(fs.ThousandSeparator)
        && std::all_of(fs.CurrencyString.begin(), fs.CurrencyString.end(), MgRtfPlainByte);
}

} // namespace mg
