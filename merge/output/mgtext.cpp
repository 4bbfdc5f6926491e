/*
 * Reads and rewrites text that may mix UTF-8 with code page 1252 bytes. ReadChar decodes one
 * character at a time: a well-formed UTF-8 sequence becomes one code point, and any other byte
 * becomes one character through Cp1252Char. Cp1252Byte maps a code point back to a byte, and
 * AppendUtf8 encodes a code point as UTF-8. UpperCaseText and LowerCaseText run changeCase, which
 * cases byte characters with the byte functions and UTF-8 characters by code point, writing each
 * back in the form it came in.
 */
#include "merge/output/mgtext.h"

namespace mg
{

namespace
{

// 0x80..0x9F of code page 1252; the five bytes it leaves undefined stand for themselves.
constexpr char32_t k1252High[32] = { 0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
    0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178 };

// Continuation bytes carry 10 in their top two bits, so only 0x80 to 0xBF pass.
bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The byte as the templates have always cased it.
unsigned char upperByte(unsigned char b)
{
    // Bytes 224 to 254 move down by 32, except 247, so 0xE9 becomes 0xC9; the four bytes in the
    // switch are pairs whose capital lies elsewhere.
    if ((b >= 'a' && b <= 'z') || (b >= 224 && b <= 254 && b != 247))
        return static_cast<unsigned char>(b - 32);
    switch (b) {
    case 154:
        return 138;
    case 156:
        return 140;
    case 158:
        return 142;
    case 255:
        return 159;
    default:
        return b;
    }
}

unsigned char lowerByte(unsigned char b)
{
    // This undoes upperByte for every pair it changes, so 255 becomes 159 and goes back to 255.
    if ((b >= 'A' && b <= 'Z') || (b >= 192 && b <= 222 && b != 215))
        return static_cast<unsigned char>(b + 32);
    switch (b) {
    case 138:
        return 154;
    case 140:
        return 156;
    case 142:
        return 158;
    case 159:
        return 255;
    default:
        return b;
    }
}

char32_t upperCode(char32_t c)
{
    // An odd code in the paired ranges below loses its low bit, so 0x101 becomes 0x100, and an
    // even capital stays as it is.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        || (c >= 0x430 && c <= 0x44F))
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    if (c == 0x3C2)
        return 0x3A3; // final sigma
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    // Latin Extended-A and the Cyrillic extensions pair capital (even) and small (odd)...
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x460 && c <= 0x481)
        || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F) || (c >= 0x1EA0 && c <= 0x1EFF))
        return c & ~char32_t { 1 };
    // ...and some of them the other way round.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : c - 1;
    // This range pairs even and odd codes in the same way, so 0x1E01 becomes 0x1E00.
    if (c >= 0x1E00 && c <= 0x1E95)
        return c & ~char32_t { 1 };
    // The two hooked vowels of Vietnamese.
    if (c == 0x1A1 || c == 0x1B0)
        return c - 1;
    return c;
}

char32_t lowerCode(char32_t c)
{
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        || (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    // An even capital gains its low bit, so 0x100 becomes 0x101, and an odd small letter comes
    // back unchanged.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x460 && c <= 0x481)
        || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F) || (c >= 0x1EA0 && c <= 0x1EFF)
        || (c >= 0x1E00 && c <= 0x1E95))
        return c | 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c + 1 : c;
    if (c == 0x1A0 || c == 0x1AF)
        return c + 1;
    return c;
}

template <typename ByteCase, typename CodeCase>
std::string changeCase(std::string_view text, ByteCase byteCase, CodeCase codeCase)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // A byte below 0x80 is a character of its own: a run of them is copied whole and changed
        // where it lies, and the reader is asked for the rest only.
        size_t end = i;
        while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80)
            ++end;
        if (end > i) {
            const size_t from = out.size();
            out.append(text.substr(i, end - i));
            for (size_t k = from; k < out.size(); ++k)
                out[k] = static_cast<char>(byteCase(static_cast<unsigned char>(out[k])));
            i = end;
            continue;
        }
        // The byte here is 0x80 or more. When it does not start well-formed UTF-8, Length is 1 and
        // the raw byte is cased as code page 1252, so malformed UTF-8 passes through one byte at a
        // time.
        const TMgChar ch = ReadChar(text, i);
        if (ch.Utf8)
            AppendUtf8(out, codeCase(ch.Code));
        else
            out.push_back(static_cast<char>(byteCase(static_cast<unsigned char>(text[i]))));
        i += ch.Length;
    }
    return out;
}

} // namespace

TMgChar ReadChar(std::string_view text, size_t i)
{
    TMgChar ch;
    if (i >= text.size())
        return ch;
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    ch.Code = Cp1252Char(lead);
    ch.Length = 1;
    size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    // 0xC0 and 0xC1 are left out because they could only start an overlong two-byte form; leads
    // above 0xF4 would exceed 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return ch;
    }
    // A sequence cut short by the end of the text falls back to its lead byte alone.
    if (text.size() - i < length)
        return ch;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[i + k]);
        if (!isContinuation(c))
            return ch;
        code = (code << 6) | (c & 0x3F);
    }
    // For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80, so Code is 0xE9
    // and Length is 2. E0 80 80 decodes to 0, which is below 0x800, so it is read as the byte 0xE0
    // alone.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return ch;
    ch.Code = code;
    ch.Length = length;
    ch.Utf8 = true;
    return ch;
}

int Cp1252Byte(char32_t code)
{
    // This answers -1 when no byte fits. The loop skips the five undefined slots, whose entries
    // hold codes 0x80 to 0x9F, so such a code answers -1 rather than the byte of its slot.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<int>(code);
    for (int b = 0; b < 32; ++b)
        if (k1252High[b] == code && !(code >= 0x80 && code <= 0x9F))
            return 0x80 + b;
    return -1;
}

char32_t Cp1252Char(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? k1252High[byte - 0x80] : byte;
}

void AppendUtf8(std::string& out, char32_t code)
{
    // The form's length follows from the code's range. For example, 0xE9 is written as 0xC3 0xA9,
    // and 0x20AC as 0xE2 0x82 0xAC.
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::string UpperCaseText(std::string_view text)
{
    return changeCase(text, upperByte, upperCode);
}

std::string LowerCaseText(std::string_view text)
{
    return changeCase(text, lowerByte, lowerCode);
}

} // namespace mg
