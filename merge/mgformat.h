#pragma once

// Format functions around a value tag (FNUM(x,10:2), FDTM(d,'mm/dd/yyyy'), ...): the table,
// the width and decimals a tag carries, and the text writers of numbers, dates and booleans.

#include "merge/mgconvert.h"
#include "merge/mgdatetext.h"
#include "merge/mgfunc.h"
#include "merge/mgnumtext.h"

#include <cstdint>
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
// NumberFormText at two decimals and a width of twelve or more, for an amount clear of a half
// cent: its length, or -1 where NumberFormText is to be asked (a zero cleared among them).
int CentsFormText(double value, bool clearZero, const TMgNumberForm& form, char* out);

// True where every text NumberFieldText writes in the locale is the same in RTF: its currency
// text and separators need no escape.
bool NumberTextsNeedNoEscape(const TMgLocale& fs);

} // namespace mg
