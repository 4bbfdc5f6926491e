// Text values are escaped stretch by stretch; every byte must come out as the byte-by-byte escaper
// (kept below as it was) wrote it.

#include "merge/mgrtfstream.h"
#include "merge/mgtext.h"

#include <gtest/gtest.h>

#include <string>

using namespace mg;

namespace
{

// The escaper as it was before stretches were copied whole.
std::string escapedByteByByte(std::string_view text)
{
    std::string out;
    auto unit = [&out](unsigned value) {
        out += "\\u";
        out += std::to_string(value > 32767 ? static_cast<int>(value) - 65536 : static_cast<int>(value));
        out.push_back('?');
    };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 128) {
            const TMgChar ch = ReadChar(text, i);
            const int byte = ch.Utf8 ? Cp1252Byte(ch.Code) : c;
            if (byte >= 0) {
                static const char* const kHex = "0123456789ABCDEF";
                out += "\\'";
                out.push_back(kHex[byte >> 4]);
                out.push_back(kHex[byte & 15]);
            } else if (ch.Code < 0x10000) {
                unit(static_cast<unsigned>(ch.Code));
            } else {
                unit(0xD800 + static_cast<unsigned>((ch.Code - 0x10000) >> 10));
                unit(0xDC00 + static_cast<unsigned>((ch.Code - 0x10000) & 0x3FF));
            }
            i += ch.Length;
            continue;
        }
        switch (c) {
        case 10:
            if (i == 0 || text[i - 1] != '\r')
                out += "\\par ";
            out.push_back('\n');
            break;
        case 9:
            out += "\\tab ";
            break;
        case 11:
            out += "\\line ";
            break;
        case 12:
            out += "\\page ";
            break;
        case 13:
            out += "\\par ";
            break;
        case '\\':
        case '{':
        case '}':
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
            break;
        default:
            out.push_back(static_cast<char>(c));
            break;
        }
        ++i;
    }
    return out;
}

std::string appended(std::string_view text)
{
    std::string out = "kept";
    AppendRtfText(out, text);
    return out.substr(4);
}

// The same escapes written into room of their own, which they must not outgrow.
std::string written(std::string_view text)
{
    std::string room(text.size() * kMgRtfEscapeGrowth, '\0');
    char* const end = WriteRtfText(room.data(), text);
    EXPECT_LE(end, room.data() + room.size());
    return std::string(room.data(), end);
}

} // namespace

TEST(RtfTextEscaping, everyByteInEveryPlaceOfAStretch)
{
    // Each byte alone, then at every offset of the four-byte tests, between safe letters.
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        SCOPED_TRACE(b);
        for (const std::string& text :
            { std::string(1, c), "a" + std::string(1, c), "abc" + std::string(1, c) + "d",
                "abcd" + std::string(1, c) + "efghij", std::string(1, c) + "abcdefgh", std::string(3, c) }) {
            EXPECT_EQ(appended(text), escapedByteByByte(text));
            EXPECT_EQ(written(text), escapedByteByByte(text));
        }
    }
}

TEST(RtfTextEscaping, everyByteInEveryPlaceOfAShortText)
{
    // Texts of up to sixteen bytes are tested in one step: each byte at every place of texts of
    // 1 to 19 bytes, among safe letters and after a byte that needs an escape.
    const std::string safe = "abcdefghijklmnopqrs";
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        for (size_t size = 1; size <= safe.size(); ++size) {
            for (size_t at = 0; at < size; ++at) {
                std::string text = safe.substr(0, size);
                text[at] = static_cast<char>(b);
                EXPECT_EQ(written(text), escapedByteByByte(text)) << size << " " << at;
                if (at > 0) {
                    text[0] = '{';
                    EXPECT_EQ(written(text), escapedByteByByte(text)) << size << " " << at;
                }
            }
        }
    }
}

TEST(RtfTextEscaping, fixedFormsOfTheEscapes)
{
    const struct {
        const char* name;
        std::string text;
        std::string rtf;
    } cases[] = {
        { "nothing", "", "" },
        { "braces and backslashes", "a{b}\\c\\\\", "a\\{b\\}\\\\c\\\\\\\\" },
        { "tabs and line ends", "a\tb\r\nc\nd\re\vf\fg",
            "a\\tab b\\par \nc\\par \nd\\par e\\line f\\page g" },
        { "a line feed first", "\nx", "\\par \nx" },
        { "code page 1252 in UTF-8", "Ren\xC3\xA9 \xE2\x82\xAC", "Ren\\'E9 \\'80" },
        { "code page 1252 bytes", "Ren\xE9 \x80", "Ren\\'E9 \\'80" },
        { "beyond the code page", "\xC5\x81\xC3\xB3\x64\xC5\xBA \xE6\x9D\x8E",
            "\\u321?\\'F3d\\u378? \\u26446?" },
        { "above 32767", "\xEF\xBC\xA1", "\\u-223?" },
        { "beyond the first plane", "\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?" },
        { "the last character", "\xF4\x8F\xBF\xBF", "\\u-9217?\\u-8193?" },
        { "a surrogate written in UTF-8", "\xED\xA0\x80", "\\'ED\\'A0\\'80" },
        { "an overlong form", "\xC0\xAF", "\\'C0\\'AF" },
        { "a cut sequence", "ab\xE6\x9D", "ab\\'E6\\'9D" },
        { "a lone continuation", "\x80\xBF", "\\'80\\'BF" },
        { "past the last character", "\xF5\x80\x80\x80", "\\'F5\\'80\\'80\\'80" },
        { "control bytes kept", std::string("\x01\x1F\x00z", 4), std::string("\x01\x1F\x00z", 4) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(appended(c.text), escapedByteByByte(c.text));
        EXPECT_EQ(written(c.text), c.rtf);
        EXPECT_EQ(EscapeRtfText(c.text), c.rtf);
    }
}

TEST(RtfTextEscaping, theLongestEscapesFitTheirRoom)
{
    for (const std::string& text :
        { std::string(64, '\n'), std::string("\n"), std::string("\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"),
            std::string(33, '\x81'), std::string("\xEF\xBC\xA1\xEF\xBC\xA1"), std::string(7, '\t') })
        EXPECT_EQ(written(text), escapedByteByByte(text));
}

TEST(RtfTextEscaping, longTextsOfMixedStretches)
{
    // Long safe stretches, escapes at their ends, sequences cut at the text's end.
    const std::string_view pieces = "{\xC3\xA9\r\n\\\xE6\x9D\x8E\n\xF0\x9F\x98\x80}";
    std::string text;
    for (size_t i = 0; i < 300; ++i) {
        text += std::string(i % 13, 'x');
        text += pieces[i % pieces.size()];
    }
    for (size_t cut : { text.size(), text.size() - 1, text.size() - 2, size_t { 5 } }) {
        const std::string_view part(text.data(), cut);
        EXPECT_EQ(appended(part), escapedByteByByte(part)) << cut;
        EXPECT_EQ(written(part), escapedByteByByte(part)) << cut;
    }
}
