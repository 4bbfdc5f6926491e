// FLNK: hyperlink fields whose addresses hold quotes, backslashes and braces.

#include "MergeTestSupport.h"

#include "merge/output/mghyperlink.h"
#include "merge/mgmemdataset.h"

using namespace mg;
using namespace mgtest;

namespace
{

// Reads RTF text back: \\ \{ \} and \'xx.
std::string unescapeRtf(const std::string& rtf)
{
    std::string text;
    for (size_t i = 0; i < rtf.size(); ++i) {
        // A backslash that is the last character has nothing to escape and is kept as it stands.
        if (rtf[i] != '\\' || i + 1 == rtf.size()) {
            text += rtf[i];
        } else if (rtf[i + 1] == '\'') {
            // The two characters after the quote are read as hex: "\'E9" gives the byte 0xE9, and
            // i += 3 with the loop's own step skips the quote and both digits.
            text += static_cast<char>(std::stoi(rtf.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            // Any other escaped character, such as \\, \{ or \}, stands for itself; control words
            // are not read.
            text += rtf[++i];
        }
    }
    return text;
}

// The quoted argument of a field instruction, as a field reader takes it: a backslash makes
// the next character literal and the first bare quote ends it.
std::string quotedArgument(const std::string& instruction)
{
    const size_t open = instruction.find('"');
    std::string argument;
    // The argument ends at the first quote not preceded by a backslash, or at the end of the
    // instruction.
    for (size_t i = open + 1; i < instruction.size() && instruction[i] != '"'; ++i)
        argument += instruction[i] == '\\' ? instruction[++i] : instruction[i];
    return argument;
}

struct Link {
    std::string instruction;
    std::string shown;
};

// Splits "{\field{\*\fldinst {...}}{\fldrslt ...}}" into its two texts.
Link splitField(const std::string& field)
{
    const std::string start = "{\\field{\\*\\fldinst {";
    const std::string middle = "}}{\\fldrslt ";
    // These checks do not stop the test, so the texts are still cut out and compared when the
    // shape is off.
    const size_t split = field.find(middle);
    EXPECT_EQ(field.substr(0, start.size()), start);
    EXPECT_NE(split, std::string::npos);
    EXPECT_EQ(field.substr(field.size() - 2), "}}");
    // The instruction runs from after the opening text to the middle marker, and the shown text
    // from after that marker to just before the two closing braces.
    return { field.substr(start.size(), split - start.size()),
        field.substr(split + middle.size(), field.size() - split - middle.size() - 2) };
}

} // namespace

TEST(Hyperlinks, addressesComeBackWhole)
{
    const struct {
        const char* value;
        const char* address;
        const char* shown;
    } cases[] = {
        { "https://example.org/?q=\"x\"|Search", "https://example.org/?q=\"x\"", "Search" },
        { "C:\\Letters\\reply.rtf", "C:\\Letters\\reply.rtf", "C:\\Letters\\reply.rtf" },
        { "share\\|Ends in a backslash", "share\\", "Ends in a backslash" },
        { "a{b}\\\"c\"|{shown}", "a{b}\\\"c\"", "{shown}" },
        { "https://example.org/caf\xE9|Caf\xE9", "https://example.org/caf\xE9", "Caf\xE9" },
        { "|text", "", "" },
        { "plain|", "plain", "plain" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Each value holds the address, then optionally a bar and the shown text; without a bar,
        // or with nothing after it, the address is shown.
        const Link link = splitField(HyperlinkField(c.value, 1033));
        const std::string word = "\\lang1033 HYPERLINK ", lang = "\\lang1033 ";
        ASSERT_EQ(link.instruction.substr(0, word.size()), word);
        ASSERT_EQ(link.instruction.substr(link.instruction.size() - 1), " ");
        // The address carries two layers of escaping: RTF escaping is undone first, then the
        // field's own quoting.
        const std::string argument = unescapeRtf(link.instruction.substr(word.size()));
        EXPECT_EQ(quotedArgument(argument), c.address);
        ASSERT_EQ(link.shown.substr(0, lang.size()), lang);
        EXPECT_EQ(unescapeRtf(link.shown.substr(lang.size())), c.shown);
    }
}

TEST(Hyperlinks, quoteAndBackslashInAMergedLetter)
{
    TempDir dir;
    TMgRTF rtf;
    TMgMemDataSet bureau("BUREAU", { { "SITE", TMgFieldType::ftString } });
    bureau.AppendRow({ std::string("https://example.org/say\"hi\"\\now|Say hi") });
    bureau.First();
    // The tag's name is split by a bold group, yet it still reads the SITE field, and the group's
    // empty copy lands after the hyperlink.
    EXPECT_EQ(mergeBody(rtf, dir, "See \\\\FLNK(a.S{\\b ITE})\\\\.", { &bureau }),
        "See {\\field{\\*\\fldinst {\\lang0 HYPERLINK \"https://example.org/say\\\\\"hi\\\\\"\\\\\\\\now\" }}"
        "{\\fldrslt \\lang0 Say hi}}{\\b }.");
}
