#pragma once

// Format functions around a value tag (FNUM(x,10:2), FDTM(d,'mm/dd/yyyy'), ...): the table,
// the width and decimals a tag carries, and the text writers of numbers, dates and booleans.

#include "merge/format/mgconvert.h"
#include "merge/format/mgdatetext.h"
#include "merge/mgfunc.h"
#include "merge/format/mgnumtext.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

namespace mg
{

enum class TMgFormatId : int32_t {
    NOFORMAT = 0,
    FEXP = 1,
    FFIX = 2,
    FNUM = 3,
    FCUR = 4,
    FIMG = 5,
    FLNK = 6,
    FFIXR = 7,
    FNUMR = 8,
    FDTM = 9,
    FBOOL = 10,
    FRTF = 11,
};

struct TMgBaseFormatIDs {
    TMgFormatId Id;
    const char* Name;
    int MinArgs;
    int MaxArgs;
    // At most two result kinds a format takes; a constant, so the table needs no set-up.
    struct Kinds {
        TMgUDFResultType Kind[2] {};
        int Count = 0;
        constexpr bool contains(TMgUDFResultType k) const
        {
            for (int i = 0; i < Count; ++i)
                if (Kind[i] == k)
                    return true;
            return false;
        }
    } AcceptedKinds;
    bool IsFloat;
    TMgFloatFormat FloatFormat;
};

const TMgBaseFormatIDs& FormatRow(TMgFormatId id); // throws std::out_of_range
// The id of a format function name (upper case); false when it is none.
bool LookupFormat(const std::string& upperName, TMgFormatId& id);

struct TMgFormatOptions {
    bool NumericFormatClearZero = false; // eoNumericFormatClearZero
    char WholeMark = '=';
    char FractionMark = '-';
};

// A number format applied to a value text ("." or the locale's separator). A text that is no
// number is returned unchanged.
std::string FormatNumberText(const std::string& value, const TMgFormatSpec& spec,
    const TMgFormatOptions& options, const TMgLocale& fs);

// FBOOL: trueValue when the text is trueValue or reads "TRUE" in any case, else falseValue.
std::string FormatBoolText(
    const std::string& value, const std::string& trueValue, const std::string& falseValue);

// What the text formats need of the report besides the width and decimals.
struct TMgValueTextOptions {
    std::string TrueValue = "True";
    std::string FalseValue = "False";
    std::string DateFormat; // FDTM: the format text (quotes removed, or the variable's value)
    TMgFormatOptions Format;
};

// The text a value tag writes (before RTF escaping) under NOFORMAT, the number formats, FDTM
// and FBOOL. FIMG, FLNK and FRTF are written by the report itself: they throw
// EIllegalFunctionUse "Unknown format function " + name here, as any id without a writer.
std::string ValueText(const std::string& value, const TMgFormatSpec& spec, const TMgValueTextOptions& options,
    const TMgLocale& fs);
// The same for a data field: booleans give TrueValue/FalseValue, dates lose their time part
// unless FDTM formats them, a NULL date under FDTM gives nothing.
std::string FieldText(const TMgField& field, const TMgFormatSpec& spec, const TMgValueTextOptions& options,
    const TMgLocale& fs);

// FieldText of a number field whose data set vouches for value (NumberValue), for the fixed, number
// and currency formats the letters use, written into out, which has room for kMgNumberTextRoom
// bytes: the text's length, or -1 (its bytes there then mean nothing) where the number takes the
// general way (FieldText), which the bytes of every other case come from.
constexpr size_t kMgNumberTextRoom = 128;
int NumberFieldText(
    double value, const TMgFormatSpec& spec, const TMgFormatOptions& options, const TMgLocale& fs, char* out);
// NumberFieldText in two steps, for a tag written on every row: what the format and locale put
// around the digits, made once; then each value's text from it, as NumberFieldText answers.
struct TMgNumberForm {
    struct Side {
        char Before[40] = {};
        char After[40] = {};
        uint8_t BeforeSize = 0;
        uint8_t AfterSize = 0;
        bool BlankEnd = false; // a blank at either end: the general way writes it
    };
    Side Sign[2]; // positive, negative
    bool Group = false;
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
};
// False where NumberFieldText answers -1 for every value of the format in the locale.
bool PrepareNumberForm(TMgFormatId id, const TMgLocale& fs, TMgNumberForm& form);
int NumberFormText(
    double value, const TMgFormatSpec& spec, bool clearZero, const TMgNumberForm& form, char* out);

// The two digits of 0 to 99.
inline constexpr char kMgDigitPairs[]
    = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";

// The three digits of 0 to 999, each after a byte of room that holds the count of the number's
// own digits (1 for 0): four bytes a number.
struct TMgDigitTriples {
    char Bytes[4000];
    constexpr TMgDigitTriples()
        : Bytes()
    {
        for (int n = 0; n < 1000; ++n) {
            Bytes[4 * n] = static_cast<char>(1 + (n >= 10) + (n >= 100));
            Bytes[4 * n + 1] = static_cast<char>('0' + n / 100);
            Bytes[4 * n + 2] = static_cast<char>('0' + n / 10 % 10);
            Bytes[4 * n + 3] = static_cast<char>('0' + n % 10);
        }
    }
};
inline constexpr TMgDigitTriples kMgDigitTriples;

// NumberFormText at two decimals and a width of twelve or more, for an amount clear of a half
// cent: its length, or -1 where NumberFormText is to be asked (a zero cleared among them). In line
// where a tag writes it on every row: the rounding test and the digits as NumberFormText has them.
[[gnu::always_inline]] inline int CentsFormText(
    double value, bool clearZero, const TMgNumberForm& form, char* out)
{
    const double scaled = std::fabs(value) * 100.0;
    if (!(scaled < 1e12))
        return -1;
    // Below 2^52 adding 2^52 leaves no fraction: the sum is the nearest whole number.
    const double nearest = (scaled + 0x1p52) - 0x1p52;
    if (0.5 - std::fabs(scaled - nearest) <= scaled * 1e-14)
        return -1;
    const auto units = static_cast<uint64_t>(nearest);
    const TMgNumberForm::Side& side = form.Sign[value < 0 && units != 0 ? 1 : 0];
    if (side.BlankEnd || (clearZero && units == 0))
        return -1;
    // From the last digit back, then copied whole: at most sixteen bytes below 10^10 whole units.
    char text[64];
    char* const last = text + 32;
    char* q = last - 2;
    uint64_t whole = units / 100;
    std::memcpy(q, kMgDigitPairs + 2 * (units - whole * 100), 2);
    *--q = form.DecimalSeparator;
    if (form.Group) {
        if (whole < (1ull << 32)) {
            auto narrow = static_cast<uint32_t>(whole);
            while (narrow >= 1000) {
                const auto rest = static_cast<uint32_t>((uint64_t { narrow } * 274877907ull) >> 38);
                q -= 4;
                std::memcpy(q, kMgDigitTriples.Bytes + 4 * (narrow - rest * 1000), 4);
                q[0] = form.ThousandSeparator;
                narrow = rest;
            }
            whole = narrow;
        }
        while (whole >= 1000) {
            q -= 4;
            std::memcpy(q, kMgDigitTriples.Bytes + 4 * (whole % 1000), 4);
            q[0] = form.ThousandSeparator;
            whole /= 1000;
        }
        std::memcpy(q - 4, kMgDigitTriples.Bytes + 4 * whole, 4);
        q -= kMgDigitTriples.Bytes[4 * whole];
    } else {
        while (whole >= 100) {
            q -= 2;
            std::memcpy(q, kMgDigitPairs + 2 * (whole % 100), 2);
            whole /= 100;
        }
        if (whole >= 10) {
            q -= 2;
            std::memcpy(q, kMgDigitPairs + 2 * whole, 2);
        } else {
            *--q = static_cast<char>('0' + whole);
        }
    }
    char* p = out;
    std::memcpy(p, side.Before, sizeof(side.Before));
    p += side.BeforeSize;
    std::memcpy(p, q, 32);
    p += last - q;
    std::memcpy(p, side.After, sizeof(side.After));
    p += side.AfterSize;
    return static_cast<int>(p - out);
}

// The digits of 0 to 999 from the first byte on, the count of them in the fourth: a number's
// leading group is stored whole and the text goes on after its own digits.
struct TMgLeadDigits {
    char Bytes[4000];
    constexpr TMgLeadDigits()
        : Bytes()
    {
        for (int n = 0; n < 1000; ++n) {
            const int count = 1 + (n >= 10) + (n >= 100);
            for (int d = 0, rest = n; d < count; ++d, rest /= 10)
                Bytes[4 * n + count - 1 - d] = static_cast<char>('0' + rest % 10);
            Bytes[4 * n + 3] = static_cast<char>(count);
        }
    }
};
inline constexpr TMgLeadDigits kMgLeadDigits;

// A grouped amount in cents as CentsFormText writes it, for a tag whose form, locale and codes
// stay the same for the run: each sign's sides in sixteen bytes stored whole, the tag's codes
// after the trailing side. Made by PrepareCentsForm.
struct TMgCentsForm {
    char Before[2][16] = {}; // positive, negative
    char After[2][16] = {}; // the side after the digits, then the codes
    uint8_t BeforeSize[2] = {};
    uint8_t AfterSize[2] = {};
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
};
// False where the form has no thousands marks, a side ends in a blank, or a side (the trailing one
// with the codes) is longer than sixteen bytes: CentsFormText writes those.
bool PrepareCentsForm(const TMgNumberForm& form, std::string_view codes, TMgCentsForm& cents);

// What WriteCentsText may store from where it starts: the sides' whole stores and the digits.
constexpr size_t kMgCentsTextRoom = 48;
// CentsFormText and the codes, for an amount below 2^32 cents: where the text ends, or null (some
// bytes stored, none to keep) where CentsFormText is to be asked.
[[gnu::always_inline]] inline char* WriteCentsText(
    char* out, double value, bool clearZero, const TMgCentsForm& form)
{
    const double scaled = std::fabs(value) * 100.0;
    if (!(scaled < 4294967295.0))
        return nullptr;
    // Below 2^52 adding 2^52 leaves no fraction: the sum is the nearest whole number. Below 2^32
    // CentsFormText's margin from a half cent, scaled * 1e-14, is less than 0.00005.
    const double nearest = (scaled + 0x1p52) - 0x1p52;
    if (!(std::fabs(scaled - nearest) < 0.49995))
        return nullptr;
    const auto units = static_cast<uint32_t>(static_cast<int64_t>(nearest));
    if (units == 0 && clearZero)
        return nullptr;
    const size_t sign = std::signbit(value) & (units != 0);
    std::memcpy(out, form.Before[sign], 16);
    out += form.BeforeSize[sign];
    const uint32_t whole = units / 100;
    const uint32_t cents = units - whole * 100;
    // The leading group, then each group of three after its mark: below 2^32 cents at most three.
    const auto lead = [&out](uint32_t n) {
        uint32_t digits;
        std::memcpy(&digits, kMgLeadDigits.Bytes + 4 * n, 4);
        std::memcpy(out, &digits, 4);
        if constexpr (std::endian::native == std::endian::little)
            out += digits >> 24;
        else
            out += kMgLeadDigits.Bytes[4 * n + 3];
    };
    const char mark = form.ThousandSeparator;
    const auto group = [&out, mark](uint32_t n) {
        std::memcpy(out, kMgDigitTriples.Bytes + 4 * n, 4);
        out[0] = mark;
        out += 4;
    };
    if (whole < 1000) {
        lead(whole);
    } else if (whole < 1000000) {
        const uint32_t high = whole / 1000;
        lead(high);
        group(whole - high * 1000);
    } else {
        const uint32_t high = whole / 1000000;
        const uint32_t rest = whole - high * 1000000;
        const uint32_t middle = rest / 1000;
        lead(high);
        group(middle);
        group(rest - middle * 1000);
    }
    out[0] = form.DecimalSeparator;
    std::memcpy(out + 1, kMgDigitPairs + 2 * cents, 2);
    out += 3;
    std::memcpy(out, form.After[sign], 16);
    return out + form.AfterSize[sign];
}

// True where every text NumberFieldText writes in the locale is the same in RTF: its currency
// text and separators need no escape.
bool NumberTextsNeedNoEscape(const TMgLocale& fs);

} // namespace mg
