// The expression compiler and evaluator: the input is an expression, which the first byte places
// in a value tag, a condition, an assignment or a scan's while(...) of an otherwise plain letter.

#include "FuzzMergeRun.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::MergeRun run;
    if (size == 0)
        return 0;
    // A tag ends at "\\" and braces belong to the letter: the expression keeps neither.
    std::string expr;
    for (size_t i = 1; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c != '\\' && c != '{' && c != '}' && static_cast<unsigned char>(c) >= 0x20)
            expr += c;
    }
    static const char* const kPlaces[][2] = {
        { "<\\\\", "\\\\>" },
        { "\\\\IF(", ")\\\\yes\\\\ELSE\\\\no\\\\ENDIF\\\\" },
        { "\\\\VAR(v)\\\\\\\\SET(v,", ")\\\\<\\\\v\\\\>" },
        { "\\\\SCAN(b),while(", ")\\\\<\\\\b.NAME\\\\>\\\\ENDSCAN\\\\" },
        { "\\\\FNUM(", ",2)\\\\" },
        { "\\\\FDTM(", ",'mmmm d, yyyy hh:nn')\\\\" },
    };
    const auto& place = kPlaces[data[0] % (sizeof kPlaces / sizeof kPlaces[0])];
    run.run(
        std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ") + place[0] + expr + place[1] + "\\par}");
    return 0;
}
