#pragma once

// Number text in the forms the templates were written against: the shortest text with 15
// significant digits ("1E15", not C's "1E+15"), the fixed, number, currency and scientific forms,
// and format masks with "0", "#", ".", ",", exponents, ";" sections and quoted text. Rounding is
// half away from zero on the decimal digits of that 15-digit text, so 2.675 to two places is 2.68
// although the nearest double lies just below it.

#include "merge/format/mgconvert.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace mg
{

enum class TMgFloatFormat { General, Exponent, Fixed, Number, Currency };

// The shortest text with up to 15 significant digits; decimalSeparator between the parts.
std::string FloatToStr(double value, char decimalSeparator = '.');

// precision: significant digits (Fixed/Number/Currency switch to the exponent form when the
// number has more integer digits than that); digits: decimals, or for Exponent the least number
// of exponent digits (0 to 4).
std::string FloatToStrF(double value, TMgFloatFormat format, int precision, int digits, const TMgLocale& fs);

// A format mask ("#,##0.00;(#,##0.00);zero"); an empty mask gives FloatToStr.
std::string FormatFloat(const std::string& mask, double value, const TMgLocale& fs);

// Reads optional blanks, sign, digits with decimalSeparator, exponent, blanks. Throws
// EConvertError "'s' is not a valid floating point value".
double StrToFloat(const std::string& text, char decimalSeparator = '.');
bool TryStrToFloat(const std::string& text, double& value, char decimalSeparator = '.');

// Reads a whole number (leading blanks, sign, digits). Throws EConvertError
// "'s' is not a valid integer value".
int64_t StrToInt64(const std::string& text);
bool TryStrToInt64(const std::string& text, int64_t& value);

// The digits of a number rounded to a count of decimals: Digits without leading zeros ("" for
// zero), DecimalPoint the count of Digits before the point (may be <= 0 or beyond Digits).
struct TMgDecimal {
    bool Negative = false;
    std::string Digits;
    int DecimalPoint = 0;
};
TMgDecimal ToDecimal(double value, int significant = 15);
// ToDecimal(x) of the number x a text reads as (TryStrToFloat's grammar), taken from the text's
// own digits: false for a text that is no number, has more than fifteen significant digits or
// lies near the ends of the double's range.
bool TextDecimal(std::string_view text, char decimalSeparator, TMgDecimal& d);
// FloatToStrF of the number whose fifteen digits are exact.
std::string DecimalToStrF(
    const TMgDecimal& exact, TMgFloatFormat format, int precision, int digits, const TMgLocale& fs);
// True when value is the double nearest to k / 10^4 for a whole k below 10^15 (every amount of
// money): its shortest digits are then k's, and that text reads back as exactly value.
bool TenThousandths(double value, uint64_t& k);
// The number FloatToStr's text of value reads back as, for a normal value of magnitude between
// 1e-300 and 1e300: its fifteen significant digits, read back.
double FifteenDigitValue(double value);
// The nearest fifteen significant digits of a number of magnitude between 1e-5 and 1e15, as
// whole-number arithmetic finds them: |value| lies nearest to q / 10^k, 10^14 <= q <= 10^15. False
// outside that range and where the sixteenth digit is a tie (ToDecimal settles those).
bool NearestFifteenDigits(double value, uint64_t& q, int& k);
void RoundDecimals(TMgDecimal& d, int decimals);
void RoundSignificant(TMgDecimal& d, int significant);

} // namespace mg
