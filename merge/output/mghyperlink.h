#pragma once

// FLNK: a value "address" or "address|shown text" as an RTF hyperlink field.

#include <cstdint>
#include <string>

namespace mg
{

// The field group with both parts in the language lang. The address is quoted in the field
// instruction, so its quotes and backslashes are escaped there before the text is made RTF.
std::string HyperlinkField(const std::string& value, uint16_t lang);

} // namespace mg
