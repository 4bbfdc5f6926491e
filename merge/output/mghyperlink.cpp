/*
 * Builds an RTF HYPERLINK field group from a value split at its first bar into address and shown
 * text; the quoted address and the shown text are both made RTF text under one \langN word.
 */
#include "merge/output/mghyperlink.h"

#include "merge/output/mgrtfstream.h"

namespace mg
{

namespace
{

// Inside a quoted field argument a backslash escapes the next character.
std::string quotedFieldArgument(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

std::string HyperlinkField(const std::string& value, uint16_t lang)
{
    const size_t bar = value.find('|');
    const std::string address = value.substr(0, bar);
    std::string shown = bar == std::string::npos ? value : value.substr(bar + 1);
    // With no bar the whole value is shown; "a|" shows "a"; a bar at index 0 leaves the shown text
    // empty.
    if (bar == 0)
        shown.clear();
    else if (shown.empty())
        shown = address;
    const std::string langWord = "\\lang" + std::to_string(lang);
    return "{\\field{\\*\\fldinst {" + langWord + " HYPERLINK " + EscapeRtfText(quotedFieldArgument(address))
        + " }}{\\fldrslt " + langWord + " " + EscapeRtfText(shown) + "}}";
}

} // namespace mg
