#pragma once

// Format functions around a value tag (FNUM(x,10:2), FDTM(d,'mm/dd/yyyy'), ...): the table,
// the width and decimals a tag carries, and the text writers of numbers, dates and booleans.

#include "merge/mgconvert.h"
#include "merge/mgdatetext.h"
#include "merge/mgfunc.h"
#include "merge/mgnumtext.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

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

// True where every text NumberFieldText writes in the locale is the same in RTF: its currency
// text and separators need no escape.
bool NumberTextsNeedNoEscape(const TMgLocale& fs);

} // namespace mg
