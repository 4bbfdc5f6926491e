#pragma once

// Format functions around a value tag (FNUM(x,10:2), FDTM(d,'mm/dd/yyyy'), ...): the table,
// the specification a tag carries, and the text writers of numbers, dates and booleans.

#include "merge/mgfunc.h"
#include "merge/mgconvert.h"
#include "merge/mgdatetext.h"
#include "merge/mgnumtext.h"

#include <cstdint>
#include <set>
#include <string>

namespace mg {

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
    std::set<TMgUDFResultType> AcceptedKinds;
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

// FDTM: a date-time in the format letters of mgdatetext.h; an empty format is the default form.
std::string FormatDateText(TMgDateTime value, const std::string& format, const TMgLocale& fs);

// FBOOL: trueValue when the text is trueValue or reads "TRUE" in any case, else falseValue.
std::string FormatBoolText(const std::string& value, const std::string& trueValue,
                           const std::string& falseValue);

} // namespace mg
