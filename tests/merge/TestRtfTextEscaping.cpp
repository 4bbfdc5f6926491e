// Text values are escaped stretch by stretch; every byte must come out as the byte-by-byte escaper
// (kept below as it was) wrote it.

#include "merge/output/mgrtfstream.h"
#include "merge/output/mgtext.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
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
            if (c < 32 || c == 127)
                out += "\\u-3?"; // the replacement character: readers drop control bytes
            else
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

// The same escapes written into room of their own, which they must not outgrow: not even by a
// byte stored beyond what they answer as written.
std::string written(std::string_view text)
{
    constexpr size_t kGuard = 32;
    const size_t size = text.size() * kMgRtfEscapeGrowth;
    std::string room(size + kGuard, '\x5A');
    char* const end = WriteRtfText(room.data(), text);
    EXPECT_LE(end, room.data() + size);
    EXPECT_EQ(room.substr(size), std::string(kGuard, '\x5A')) << "written past its room";
    return std::string(room.data(), end);
}

// The same through the short escaper in the room it asks for, twice the text and sixteen bytes:
// null where it leaves the text to the general escaper, and then nothing written.
std::optional<std::string> escapedShort(std::string_view text)
{
    constexpr size_t kGuard = 32;
    const size_t size = text.size() * 2 + 16;
    std::string room(size + kGuard, '\x5A');
    char* const end = EscapeShortRtfText(room.data(), text);
    EXPECT_EQ(room.substr(size), std::string(kGuard, '\x5A')) << "written past its room";
    if (!end) {
        EXPECT_EQ(room, std::string(size + kGuard, '\x5A')) << "written before declining";
        return std::nullopt;
    }
    EXPECT_LE(end, room.data() + size);
    return std::string(room.data(), end);
}

// What the short escaper takes: at most sixteen bytes, none of 128 or more or a control byte.
bool shortEscaperTakes(std::string_view text)
{
    if (text.size() > 16)
        return false;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 127 || b < 32)
            return false;
    }
    return true;
}

// Calls visit with each byte at every place of texts of 1 to 19 safe letters.
void forEveryByteAtEveryPlace(const std::function<void(std::string& text, size_t size, size_t at)>& visit)
{
    const std::string safe = "abcdefghijklmnopqrs";
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        for (size_t size = 1; size <= safe.size(); ++size) {
            for (size_t at = 0; at < size; ++at) {
                std::string text = safe.substr(0, size);
                text[at] = static_cast<char>(b);
                visit(text, size, at);
            }
        }
    }
}

} // namespace

// Braces and backslashes among short texts: each byte at every place of texts of 0 to 19 bytes,
// alone, after a brace, and in texts made of marks only (every brace after a stretch of none).
TEST(RtfTextEscaping, shortTextsWithMarksWrittenAsByteByByte)
{
    EXPECT_EQ(written(""), "");
    forEveryByteAtEveryPlace([&](std::string& text, size_t size, size_t at) {
        EXPECT_EQ(written(text), escapedByteByByte(text)) << size << " " << at;
        text[size - 1 - at] = '}';
        EXPECT_EQ(written(text), escapedByteByByte(text)) << size << " " << at;
    });
    for (size_t size = 1; size <= 19; ++size) {
        for (const std::string_view marks : { "{", "}\\", "{}a", "\\\\{" }) {
            std::string text;
            while (text.size() < size)
                text += marks;
            text.resize(size);
            EXPECT_EQ(written(text), escapedByteByByte(text)) << text;
            EXPECT_EQ(written("Creditor " + text), escapedByteByByte("Creditor " + text));
        }
    }
}

// The short escaper writes what the byte-by-byte escaper writes, within twice the text and sixteen
// bytes, or declines having written nothing: each byte at every place of texts of 0 to 19 bytes,
// alone, with a brace or a backslash at the other end and with trailing blanks, and texts of
// marks only.
TEST(RtfTextEscaping, shortTextsEscapedWithinTheirRoomOrLeftWhole)
{
    const auto check = [](const std::string& text) {
        const std::optional<std::string> written = escapedShort(text);
        ASSERT_EQ(written.has_value(), shortEscaperTakes(text)) << text;
        if (written) {
            EXPECT_EQ(*written, escapedByteByByte(text)) << text;
        }
    };
    check("");
    forEveryByteAtEveryPlace([&](std::string& text, size_t size, size_t at) {
        check(text);
        if (at + 1 < size) {
            text[size - 1] = '{';
            check(text);
            text[size - 1] = ' ';
            check(text);
        }
        if (at > 0) {
            text[0] = '\\';
            check(text);
        }
    });
    for (size_t size = 1; size <= 19; ++size) {
        for (const std::string_view marks : { "{", "}\\", "{}a", "\\\\{", "{ ", " }" }) {
            std::string text;
            while (text.size() < size)
                text += marks;
            text.resize(size);
            check(text);
            check("Creditor " + text);
            check(text + "   ");
        }
    }
}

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
    forEveryByteAtEveryPlace([&](std::string& text, size_t size, size_t at) {
        EXPECT_EQ(written(text), escapedByteByByte(text)) << size << " " << at;
        if (at > 0) {
            text[0] = '{';
            EXPECT_EQ(written(text), escapedByteByByte(text)) << size << " " << at;
        }
    });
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
        { "other control bytes as the replacement character", std::string("\x01\x1F\x00\x1B\x7Fz", 6),
            "\\u-3?\\u-3?\\u-3?\\u-3?\\u-3?z" },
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

TEST(RtfTextEscaping, everyKindOfEscapeAtEveryPlaceOfBlocks)
{
    // Texts of 1 to 40 bytes are escaped in blocks of sixteen: every kind of escape at every
    // place, alone, beside a second one and as a sequence running across a block's end.
    const std::string kinds[] = { "\t", "\n", "\r\n", "\v", "\f", "\r", "\\", "{", "}", "\xE9", "\xC3\xA9",
        "\xC5\x81", "\xE2\x82\xAC", "\xE6\x9D\x8E", "\xEF\xBC\xA1", "\xF0\x9F\x98\x80", "\xE6\x9D", "\x81",
        std::string(1, '\0') };
    const std::string safe = "The quick brown fox jumps over the lazy dog";
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(testing::PrintToString(kind));
        for (size_t size = 1; size <= 40; ++size) {
            for (size_t at = 0; at + kind.size() <= size; ++at) {
                std::string text = safe.substr(0, size);
                text.replace(at, kind.size(), kind);
                ASSERT_EQ(written(text), escapedByteByByte(text)) << size << " " << at;
                ASSERT_EQ(appended(text), escapedByteByByte(text)) << size << " " << at;
                // A second escape further on, in the same block or the next.
                for (const size_t second : { at + kind.size() + 1, at + kind.size() + 15 }) {
                    if (second >= size)
                        continue;
                    std::string two = text;
                    two[second] = '}';
                    ASSERT_EQ(written(two), escapedByteByByte(two)) << size << " " << at << " " << second;
                }
            }
        }
    }
}

TEST(RtfTextEscaping, longTextsAcrossTheAppendersPieces)
{
    // The appender escapes a long text in pieces: a line feed after a carriage return, and
    // characters of two to four bytes, across every place of a piece's end.
    for (const std::string kind : { "\r\n", "\xC3\xA9", "\xE6\x9D\x8E", "\xF0\x9F\x98\x80", "\xE6\x9D" }) {
        for (size_t before = 1016; before <= 1026; ++before) {
            const std::string text = std::string(before, 'x') + kind + std::string(40, 'y') + "{";
            EXPECT_EQ(appended(text), escapedByteByByte(text)) << before;
            EXPECT_EQ(written(text), escapedByteByByte(text)) << before;
        }
    }
    const std::string escapes(5000, '\n');
    EXPECT_EQ(appended(escapes), escapedByteByByte(escapes));
}
