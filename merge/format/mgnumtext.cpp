#include "merge/format/mgnumtext.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

namespace mg
{

namespace
{

constexpr int kMaxPrecision = 18;
constexpr int kDoubleDigits = 15;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "00" to "99": numbers are written two digits a step.
constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                          "8081828384858687888990919293949596979899";

std::string specialText(double value)
{
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

void stripTrailingZeros(TMgDecimal& d)
{
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty())
        d.DecimalPoint = 0;
}

// Rounds half up to the first keep digits (keep may be 0 or negative).
void roundToDigits(TMgDecimal& d, int keep)
{
    if (keep >= static_cast<int>(d.Digits.size()))
        return;
    if (keep < 0) {
        d.Digits.clear();
        d.DecimalPoint = 0;
        return;
    }
    const bool up = d.Digits[keep] >= '5';
    d.Digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[i] == '9')
            d.Digits[i--] = '0';
        if (i >= 0) {
            ++d.Digits[i];
        } else {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.DecimalPoint;
        }
    }
    stripTrailingZeros(d);
}

// The decimal point of d once rounded to its first keep digits (keep >= 1), without rounding
// it: only a carry through nothing but nines moves it.
int roundedDecimalPoint(const TMgDecimal& d, int keep)
{
    const size_t size = d.Digits.size();
    if (static_cast<size_t>(keep) >= size || d.Digits[static_cast<size_t>(keep)] < '5')
        return d.DecimalPoint;
    for (size_t i = 0; i < static_cast<size_t>(keep); ++i)
        if (d.Digits[i] != '9')
            return d.DecimalPoint;
    return d.DecimalPoint + 1;
}

std::string exponentText(int exponent, bool alwaysSign, int minDigits)
{
    std::string digits = std::to_string(std::abs(exponent));
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, minDigits - digits.size(), '0');
    if (exponent < 0)
        return "-" + digits;
    return alwaysSign ? "+" + digits : digits;
}

// "1.2345E-6": the digits in the exponent form, as the shortest text writes them.
std::string generalScientific(const TMgDecimal& d, char sep)
{
    std::string s = d.Digits.substr(0, 1);
    if (d.Digits.size() > 1)
        s += sep + d.Digits.substr(1);
    return s + "E" + exponentText(d.DecimalPoint - 1, false, 0);
}

std::string generalTextOf(TMgDecimal d, int precision, char sep)
{
    RoundSignificant(d, precision);
    if (d.Digits.empty())
        return "0";
    if (d.DecimalPoint > precision || d.DecimalPoint < -3) {
        const std::string s = generalScientific(d, sep);
        return d.Negative ? "-" + s : s;
    }
    // Written in one piece: every number a letter shows passes here.
    std::string s;
    if (d.Negative)
        s += '-';
    const int size = static_cast<int>(d.Digits.size());
    if (d.DecimalPoint <= 0) {
        s += '0';
        s += sep;
        s.append(static_cast<size_t>(-d.DecimalPoint), '0');
        s += d.Digits;
    } else if (d.DecimalPoint >= size) {
        s += d.Digits;
        s.append(static_cast<size_t>(d.DecimalPoint - size), '0');
    } else {
        s.append(d.Digits, 0, static_cast<size_t>(d.DecimalPoint));
        s += sep;
        s.append(d.Digits, static_cast<size_t>(d.DecimalPoint), std::string::npos);
    }
    return s;
}

std::string generalText(double value, int precision, char sep)
{
    return generalTextOf(ToDecimal(value, kDoubleDigits), precision, sep);
}

// The digits of a decimal rounded to count decimals: the whole part (grouped in thousands when
// asked), then the separator and the decimals padded with zeros.
void appendAmount(std::string& out, const TMgDecimal& d, int count, bool group, const TMgLocale& fs)
{
    const int size = static_cast<int>(d.Digits.size());
    const int whole = std::max(d.DecimalPoint, 0);
    const char* const digits = d.Digits.data();
    auto digitAt = [&](int pos) { return (pos >= 0 && pos < size) ? digits[pos] : '0'; };
    // Gathered in a buffer and appended once; the whole part has no more digits than the
    // precision (at most 18) and the decimals are at most 18, so the buffer is the rule.
    if (whole > 40 || count > 40) {
        std::string spill;
        if (whole == 0)
            spill += '0';
        for (int i = 0; i < whole; ++i) {
            if (group && i > 0 && (whole - i) % 3 == 0)
                spill += fs.ThousandSeparator;
            spill += digitAt(i);
        }
        if (count > 0) {
            spill += fs.DecimalSeparator;
            for (int i = 0; i < count; ++i)
                spill += digitAt(d.DecimalPoint + i);
        }
        out += spill;
        return;
    }
    char buf[128];
    char* p = buf;
    if (whole == 0)
        *p++ = '0';
    // The digits up to the next thousands mark.
    int run = group ? (whole % 3 == 0 ? 3 : whole % 3) : whole;
    for (int i = 0; i < whole; ++i) {
        if (run == 0) {
            *p++ = fs.ThousandSeparator;
            run = 3;
        }
        *p++ = digitAt(i);
        --run;
    }
    if (count > 0) {
        *p++ = fs.DecimalSeparator;
        for (int i = 0; i < count; ++i)
            *p++ = digitAt(d.DecimalPoint + i);
    }
    out.append(buf, static_cast<size_t>(p - buf));
}

// The currency forms: "$" stands for the currency text, "1" for the amount.
const char* const kPositiveCurrency[] = { "$1", "1$", "$ 1", "1 $" };
const char* const kNegativeCurrency[] = { "($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-", "-1 $",
    "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)" };

std::string currencyText(const TMgDecimal& d, int count, bool negative, const TMgLocale& fs)
{
    const int form = negative ? fs.NegCurrFormat : fs.CurrencyFormat;
    const char* pattern = negative ? kNegativeCurrency[form >= 0 && form < 16 ? form : 0]
                                   : kPositiveCurrency[form >= 0 && form < 4 ? form : 0];
    std::string text;
    for (const char* c = pattern; *c; ++c) {
        if (*c == '$')
            text += fs.CurrencyString;
        else if (*c == '1')
            appendAmount(text, d, count, true, fs);
        else
            text += *c;
    }
    return text;
}

constexpr uint64_t kPow5[] = { 1ull, 5ull, 25ull, 125ull, 625ull, 3125ull, 15625ull, 78125ull, 390625ull,
    1953125ull, 9765625ull, 48828125ull, 244140625ull, 1220703125ull, 6103515625ull, 30517578125ull,
    152587890625ull, 762939453125ull, 3814697265625ull, 19073486328125ull, 95367431640625ull,
    476837158203125ull, 2384185791015625ull };
constexpr double kPow10[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14,
    1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
constexpr uint64_t kFifteen = 1000000000000000ull; // 10^15

// Room for a double's mantissa times a power of five.
__extension__ typedef unsigned __int128 TWide;

// The nearest fifteen significant digits of a number between 1e-5 and 1e15 in whole-number
// arithmetic: |value| lies nearest to q / 10^k, 10^14 <= q <= 10^15 (10^15 when the digits
// carried over). The number is exactly mant * 2^e; times 10^k that is mant * 5^k * 2^(e+k), and the
// bits shifted out decide the rounding. A tie is left to the general conversion, which rounds it
// to even.
bool nearestFifteen(double value, uint64_t& q, int& k)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-5 && magnitude < 1e15))
        return false;
    // The parts of a normal double read from its bits: magnitude = mant * 2^(e2 - 53), mant with
    // its leading one, as frexp and ldexp would give them.
    uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int e2 = static_cast<int>((bits >> 52) & 0x7FF) - 1022;
    const uint64_t mant = (bits & ((uint64_t { 1 } << 52) - 1)) | (uint64_t { 1 } << 52);
    const int shift2 = e2 - 53;
    // 2^(e2-1) <= magnitude < 2^e2: the decimal exponent is about (e2 - 1) log10(2), this or one
    // more (78913 / 2^18 is log10(2) to well beyond these exponents; the loop settles the rest).
    int e10 = ((e2 - 1) * 78913) >> 18;
    for (int attempt = 0; attempt < 3; ++attempt) {
        k = 14 - e10;
        if (k < 0 || k >= static_cast<int>(std::size(kPow5)))
            return false;
        const int shift = shift2 + k;
        if (shift >= 0 || shift <= -120)
            return false;
        const TWide n = static_cast<TWide>(mant) * kPow5[k];
        const int bits = -shift;
        const TWide whole = n >> bits;
        if (whole >= kFifteen) {
            ++e10;
            continue;
        }
        if (whole < kFifteen / 10) {
            --e10;
            continue;
        }
        const TWide rest = n - (whole << bits);
        const TWide half = static_cast<TWide>(1) << (bits - 1);
        if (rest == half)
            return false;
        q = static_cast<uint64_t>(whole) + (rest > half ? 1 : 0);
        return true;
    }
    return false;
}

} // namespace

TMgDecimal ToDecimal(double value, int significant)
{
    TMgDecimal d;
    d.Negative = std::signbit(value) && value != 0.0;
    if (value == 0.0 || !std::isfinite(value))
        return d;
    significant = std::clamp(significant, 1, kDoubleDigits);
    int k15 = 0;
    if (uint64_t k = 0; TenThousandths(value, k) && k != 0) {
        // The digits of k are the shortest that read back as the value: no other decimal of four
        // places lies as close, and a double there is finer than a ten-thousandth.
        char digits[24];
        char* const end = digits + sizeof digits;
        char* first = end;
        for (; k >= 100; k /= 100) {
            first -= 2;
            std::memcpy(first, kPairs + 2 * (k % 100), 2);
        }
        if (k >= 10) {
            first -= 2;
            std::memcpy(first, kPairs + 2 * k, 2);
        } else {
            *--first = static_cast<char>('0' + k);
        }
        const char* last = end;
        while (last[-1] == '0')
            --last;
        if (last - first <= significant) {
            d.Digits.assign(first, static_cast<size_t>(last - first));
            d.DecimalPoint = static_cast<int>(end - first) - 4;
            return d;
        }
    }
    if (uint64_t q = 0; significant == kDoubleDigits && nearestFifteen(value, q, k15)) {
        // Fifteen digits, or a one carried over from them.
        char digits[16];
        int count = 15;
        int decimalPoint = 15 - k15;
        if (q == kFifteen) {
            digits[0] = '1';
            count = 1;
            ++decimalPoint;
        } else {
            // Trailing zeros go from the number first; the digits left are written two a step
            // (this runs for every number a letter formats). q has fifteen digits, none leading.
            for (; q % 100 == 0; q /= 100)
                count -= 2;
            if (q % 10 == 0) {
                q /= 10;
                --count;
            }
            int i = count;
            for (; q >= 100; q /= 100) {
                i -= 2;
                std::memcpy(digits + i, kPairs + 2 * (q % 100), 2);
            }
            if (q >= 10)
                std::memcpy(digits + i - 2, kPairs + 2 * q, 2);
            else
                digits[i - 1] = static_cast<char>('0' + q);
        }
        d.Digits.assign(digits, static_cast<size_t>(count));
        d.DecimalPoint = decimalPoint;
        return d;
    }
    // The same digits printf's %.*e gives, without its cost. The shortest digits that read back
    // as the value are quicker to find; for a normal number they are those digits whenever there
    // are no more of them than wanted, as a double lies closer to them than half a unit of the
    // fifteenth digit.
    char buf[64];
    const double magnitude = std::fabs(value);
    std::to_chars_result written { buf, std::errc() };
    bool shortest = false;
    // At fifteen digits the shortest digits, when there are no more, are the nearest fifteen:
    // fifteen-digit decimals lie more than four steps of a double apart. One conversion does.
    if (magnitude >= std::numeric_limits<double>::min() && significant < kDoubleDigits) {
        written = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
        int digits = 0;
        for (const char* c = buf; c != written.ptr && *c != 'e'; ++c)
            digits += isDigit(*c) ? 1 : 0;
        shortest = written.ec == std::errc() && digits <= significant;
    }
    if (!shortest)
        written
            = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, significant - 1);
    // Read in place: the text is longer than a short string holds, and this runs for every number.
    const char* const end = written.ptr;
    const char* e = buf;
    while (e != end && *e != 'e')
        ++e;
    d.Digits.reserve(static_cast<size_t>(significant));
    for (const char* c = buf; c != e; ++c)
        if (isDigit(*c))
            d.Digits.push_back(*c);
    int exponent = 0;
    std::from_chars(e == end ? end : e + 1 + (e + 1 != end && e[1] == '+'), end, exponent);
    d.DecimalPoint = exponent + 1;
    stripTrailingZeros(d);
    return d;
}

bool TenThousandths(double value, uint64_t& k)
{
    if (!std::isfinite(value))
        return false;
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e11)
        return false;
    // Below 2^52 adding 2^52 leaves no fraction: the sum rounds as nearbyint does, without a call.
    const double whole = (magnitude * 10000.0 + 0x1p52) - 0x1p52;
    if (whole / 10000.0 != magnitude)
        return false;
    k = static_cast<uint64_t>(whole);
    return true;
}

double FifteenDigitValue(double value)
{
    // FloatToStr writes the shortest digits when there are at most fifteen, and those read back
    // as the value; the nearest fifteen digits then read back as the value too, as two of them
    // lie further apart than a double's step. Otherwise it writes the nearest fifteen digits.
    // Both q and 10^k are exact doubles: one division rounds as reading the digits would.
    uint64_t q = 0;
    int k = 0;
    if (nearestFifteen(value, q, k)) {
        const double read = static_cast<double>(q) / kPow10[k];
        return std::signbit(value) ? -read : read;
    }
    char buf[48];
    const std::to_chars_result written
        = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, kDoubleDigits - 1);
    double readBack = value;
    std::from_chars(buf, written.ptr, readBack);
    return readBack;
}

bool NearestFifteenDigits(double value, uint64_t& q, int& k)
{
    return nearestFifteen(value, q, k);
}

void RoundDecimals(TMgDecimal& d, int decimals)
{
    roundToDigits(d, d.DecimalPoint + decimals);
}

void RoundSignificant(TMgDecimal& d, int significant)
{
    roundToDigits(d, significant);
}

std::string FloatToStr(double value, char decimalSeparator)
{
    if (!std::isfinite(value))
        return specialText(value);
    return generalText(value, kDoubleDigits, decimalSeparator);
}

std::string FloatToStrF(double value, TMgFloatFormat format, int precision, int digits, const TMgLocale& fs)
{
    if (!std::isfinite(value))
        return specialText(value);
    return DecimalToStrF(ToDecimal(value, kDoubleDigits), format, precision, digits, fs);
}

std::string DecimalToStrF(
    const TMgDecimal& exact, TMgFloatFormat format, int precision, int digits, const TMgLocale& fs)
{
    precision = std::clamp(precision, 1, kMaxPrecision);
    const char sep = fs.DecimalSeparator;
    if (format == TMgFloatFormat::General)
        return generalTextOf(exact, std::min(precision, kDoubleDigits), sep);

    if (format != TMgFloatFormat::Exponent) {
        // Too many whole digits for the precision: the shortest form instead.
        if (roundedDecimalPoint(exact, precision) > precision)
            return generalTextOf(exact, std::min(precision, kDoubleDigits), sep);
        digits = std::clamp(digits, 0, kMaxPrecision);
        TMgDecimal d = exact;
        RoundDecimals(d, digits);
        const bool negative = d.Negative && !d.Digits.empty();
        if (format == TMgFloatFormat::Currency)
            return currencyText(d, digits, negative, fs);
        std::string amount;
        if (negative)
            amount += '-';
        appendAmount(amount, d, digits, format != TMgFloatFormat::Fixed, fs);
        return amount;
    }

    TMgDecimal d = exact;
    RoundSignificant(d, precision);
    std::string mantissa = d.Digits.empty() ? "0" : d.Digits;
    mantissa.append(std::max<int>(0, precision - static_cast<int>(mantissa.size())), '0');
    std::string s = mantissa.substr(0, 1);
    if (precision > 1)
        s += sep + mantissa.substr(1, precision - 1);
    const int exponent = d.Digits.empty() ? 0 : d.DecimalPoint - 1;
    s += "E" + exponentText(exponent, true, std::clamp(digits, 0, 4));
    return d.Negative ? "-" + s : s;
}

bool TryStrToFloat(const std::string& text, double& value, char decimalSeparator)
{
    // The text is checked in place; it is copied only when its separator is not a dot.
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    const size_t start = i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digits = false;
    while (i < n && isDigit(text[i])) {
        ++i;
        digits = true;
    }
    size_t separator = std::string::npos;
    if (i < n && text[i] == decimalSeparator) {
        separator = i - start;
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        bool expDigits = false;
        while (i < n && isDigit(text[i])) {
            ++i;
            expDigits = true;
        }
        if (!expDigits)
            return false;
    }
    const size_t end = i;
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        return false;
    std::string c = text.substr(start, end - start);
    if (separator != std::string::npos)
        c[separator] = '.';
    // Correctly rounded as strtod is; strtod keeps the cases it answers differently (a sign of
    // "+", a value out of range).
    const char* const first = c.data() + (c[0] == '+' ? 1 : 0);
    const char* const last = c.data() + c.size();
    const std::from_chars_result read = std::from_chars(first, last, value);
    if (read.ec != std::errc() || read.ptr != last) {
        errno = 0;
        value = std::strtod(c.c_str(), nullptr);
    }
    return std::isfinite(value);
}

namespace
{

// Where a number's digits start after its leading blanks and sign; negative tells the sign.
size_t blanksAndSign(std::string_view text, bool& negative)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    return i;
}

} // namespace

bool TextDecimal(std::string_view text, char decimalSeparator, TMgDecimal& d)
{
    // The grammar TryStrToFloat reads: blanks, sign, digits, separator, digits, exponent, blanks.
    bool negative = false;
    size_t i = blanksAndSign(text, negative);
    const size_t n = text.size();
    char digits[kDoubleDigits];
    int count = 0; // significant digits kept, trailing zeros included
    int point = 0; // digits before the separator, leading zeros left out
    bool any = false, seenSeparator = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            any = true;
            if (count == 0 && c == '0') {
                if (seenSeparator)
                    --point; // a zero right after the point moves the first digit down
                continue;
            }
            if (count == kDoubleDigits) {
                // Past fifteen digits only zeros keep the text exact.
                if (c != '0')
                    return false;
                if (!seenSeparator)
                    ++point;
                continue;
            }
            digits[count++] = c;
            if (!seenSeparator)
                ++point;
        } else if (c == decimalSeparator && !seenSeparator) {
            seenSeparator = true;
        } else {
            break;
        }
    }
    if (!any)
        return false;
    int exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            expNegative = text[i++] == '-';
        int expDigits = 0;
        while (i < n && isDigit(text[i])) {
            if (++expDigits > 4)
                return false;
            exponent = exponent * 10 + (text[i++] - '0');
        }
        if (expDigits == 0)
            return false;
        if (expNegative)
            exponent = -exponent;
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        return false;
    while (count > 0 && digits[count - 1] == '0')
        --count;
    d.Negative = false;
    d.Digits.clear();
    d.DecimalPoint = 0;
    if (count == 0)
        return true; // zero, of either sign, has no digits and no sign
    // Well inside the range of normal doubles fifteen digits read back as themselves.
    const int decimalPoint = point + exponent;
    if (decimalPoint < -290 || decimalPoint > 300)
        return false;
    d.Negative = negative;
    d.Digits.assign(digits, static_cast<size_t>(count));
    d.DecimalPoint = decimalPoint;
    return true;
}

double StrToFloat(const std::string& text, char decimalSeparator)
{
    double value = 0;
    if (!TryStrToFloat(text, value, decimalSeparator))
        throw EConvertError("'" + text + "' is not a valid floating point value");
    return value;
}

bool TryStrToInt64(const std::string& text, int64_t& value)
{
    bool negative = false;
    size_t i = blanksAndSign(text, negative);
    const size_t n = text.size();
    if (i == n)
        return false;
    uint64_t magnitude = 0;
    const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    for (; i < n; ++i) {
        if (!isDigit(text[i]))
            return false;
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

int64_t StrToInt64(const std::string& text)
{
    int64_t value = 0;
    if (!TryStrToInt64(text, value))
        throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

} // namespace mg
