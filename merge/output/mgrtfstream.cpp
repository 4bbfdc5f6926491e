#include "merge/output/mgrtfstream.h"

#include "merge/expr/mgexpr.h"
#include "merge/output/mgtext.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>

namespace mg
{

namespace
{

// A font entry's character set becomes the component's, so the letter shows in one code page.
// The entry is the end of text, from `from`.
void replaceCharset(std::string& text, size_t from, uint8_t charset)
{
    const size_t at = text.find("fcharset", from);
    if (at == std::string::npos)
        return;
    const size_t digits = at + 8;
    size_t end = digits;
    while (end < text.size() && isAsciiDigit(static_cast<unsigned char>(text[end])))
        ++end;
    if (end == digits)
        throw EBadRtfFormat("Can't define font charset in input file");
    char number[4];
    const size_t length = static_cast<size_t>(std::to_chars(number, number + sizeof number, charset).ptr - number);
    if (length == end - digits)
        std::memcpy(text.data() + digits, number, length);
    else
        text.replace(digits, end - digits, number, length);
}

void writeList(ByteStream& out, std::string_view head, const TMgTableLines& lines)
{
    out.write(head);
    out.write(lines.text());
    out.write("}");
}

constexpr std::string_view kFontTableHead = "{\\fonttbl";
constexpr std::string_view kColorTableHead = "{\\colortbl";
constexpr std::string_view kStyleSheetHead = "{\\stylesheet";

// What writeList writes, counted and put.
size_t listSize(std::string_view head, const TMgTableLines& lines)
{
    return head.size() + lines.text().size() + 1;
}

char* putList(char* to, std::string_view head, const TMgTableLines& lines)
{
    std::memcpy(to, head.data(), head.size());
    to += head.size();
    const std::string_view text = lines.text();
    if (!text.empty())
        std::memcpy(to, text.data(), text.size());
    to += text.size();
    *to++ = '}';
    return to;
}

// Room for the text of a few fonts, taken once rather than grown font by font.
constexpr size_t kFontTextReserved = 128;

// Colours added during the run need a table even when the template had none.
bool colorsAfterFonts(const TMgDocumentTables& tables)
{
    return !tables.ColorTableRead && !tables.lists().ColorList.empty();
}

} // namespace

void TMgTableLines::closeLine()
{
    const auto end = static_cast<uint32_t>(m_text.size());
    if (m_count < kEndsInPlace)
        m_endsInPlace[m_count] = end;
    else
        m_moreEnds.push_back(end);
    ++m_count;
}

void TMgTableLines::resize(size_t count)
{
    if (count >= m_count)
        return;
    m_text.resize(count == 0 ? 0 : endOf(count - 1));
    m_moreEnds.resize(count > kEndsInPlace ? count - kEndsInPlace : 0);
    m_count = count;
}

void TMgTableLines::assign(std::initializer_list<std::string_view> lines)
{
    clear();
    for (const std::string_view line : lines)
        push_back(line);
}

const TMgTableLists TMgDocumentTables::kNone;

TMgTableLists& TMgDocumentTables::edit()
{
    if (!m_lists)
        m_lists = std::make_shared<TMgTableLists>();
    else if (m_lists.use_count() > 1)
        m_lists = std::make_shared<TMgTableLists>(*m_lists);
    return *m_lists;
}

size_t rtfControlLength(std::string_view s, size_t pos)
{
    if (pos + 1 >= s.size())
        return s.size() - pos;
    const unsigned char c = static_cast<unsigned char>(s[pos + 1]);
    if (c == '\'')
        return std::min<size_t>(4, s.size() - pos);
    if (!isAsciiLetter(c))
        return 2;
    size_t i = pos + 1;
    while (i < s.size() && isAsciiLetter(static_cast<unsigned char>(s[i])))
        ++i;
    if (i + 1 < s.size() && s[i] == '-' && isAsciiDigit(static_cast<unsigned char>(s[i + 1])))
        ++i;
    while (i < s.size() && isAsciiDigit(static_cast<unsigned char>(s[i])))
        ++i;
    if (i < s.size() && s[i] == ' ')
        ++i;
    return i - pos;
}

RtfControlWord parseRtfControl(std::string_view s, size_t pos)
{
    RtfControlWord w;
    w.Length = rtfControlLength(s, pos);
    size_t i = pos + 1;
    while (i < pos + w.Length && isAsciiLetter(static_cast<unsigned char>(s[i])))
        w.Word.push_back(s[i++]);
    const size_t numStart = i;
    if (i < pos + w.Length && s[i] == '-')
        ++i;
    if (i < pos + w.Length && isAsciiDigit(static_cast<unsigned char>(s[i]))) {
        w.HasNumber = true;
        w.Number
            = std::strtol(std::string(s.substr(numStart, pos + w.Length - numStart)).c_str(), nullptr, 10);
    }
    return w;
}

std::string unescapedBraces(std::string_view text)
{
    std::string braces;
    for (size_t i = 0; i < text.size(); ++i)
        if ((text[i] == '{' || text[i] == '}') && (i == 0 || text[i - 1] != '\\'))
            braces.push_back(text[i]);
    return braces;
}

int braceCount(std::string_view text)
{
    int count = 0;
    for (const char c : unescapedBraces(text))
        count += c == '{' ? 1 : -1;
    return count;
}

namespace
{

// What the group readers ask of a byte: a byte the reader passes over (a control byte other than
// tab and line feed) sends them the slow way, which drops it.
enum : unsigned char { kPlainByte, kPassedOver, kEscape, kOpen, kClose };
struct GroupBytes {
    unsigned char Kind[256] {};
    constexpr GroupBytes()
    {
        for (int c = 0; c < 32; ++c)
            Kind[c] = c == 9 || c == 10 ? kPlainByte : kPassedOver;
        Kind[static_cast<unsigned char>('\\')] = kEscape;
        Kind[static_cast<unsigned char>('{')] = kOpen;
        Kind[static_cast<unsigned char>('}')] = kClose;
    }
};
constexpr GroupBytes kGroupBytes;

// The 0-based index of the "}" that closes the group whose text starts at from (one level open),
// read in place; npos where the group holds a byte the reader passes over or is not closed.
#ifdef __SSE2__
// The bytes of the sixteen at p that are not plain group text: backslashes, braces and control
// bytes other than tab and line feed, as a mask.
inline unsigned groupMarks(const char* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i control = _mm_andnot_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(9)), _mm_cmpeq_epi8(v, _mm_set1_epi8(10))),
        _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(31)), v));
    const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('{')), _mm_cmpeq_epi8(v, _mm_set1_epi8('}'))));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, marks)));
}
#endif

size_t closingBrace(std::string_view text, size_t from)
{
    int depth = 1;
    size_t i = from;
#ifdef __SSE2__
    // Sixteen bytes at a time, their marks taken one by one from the block's mask; an escape
    // passes over the byte after it, which may stand in the next block.
    while (i + 16 <= text.size()) {
        unsigned marks = groupMarks(text.data() + i);
        size_t next = i + 16;
        while (marks != 0) {
            const auto at = static_cast<unsigned>(__builtin_ctz(marks));
            marks &= marks - 1;
            switch (kGroupBytes.Kind[static_cast<unsigned char>(text[i + at])]) {
            case kEscape:
                if (i + at + 1 >= text.size()
                    || kGroupBytes.Kind[static_cast<unsigned char>(text[i + at + 1])] == kPassedOver)
                    return std::string_view::npos;
                if (at == 15)
                    next = i + 17;
                else
                    marks &= ~(1u << (at + 1));
                break;
            case kOpen:
                ++depth;
                break;
            case kClose:
                if (--depth == 0)
                    return i + at;
                break;
            default:
                return std::string_view::npos;
            }
        }
        i = next;
    }
#endif
    for (; i < text.size(); ++i) {
        switch (kGroupBytes.Kind[static_cast<unsigned char>(text[i])]) {
        case kPlainByte:
            break;
        case kEscape:
            if (++i >= text.size() || kGroupBytes.Kind[static_cast<unsigned char>(text[i])] == kPassedOver)
                return std::string_view::npos;
            break;
        case kOpen:
            ++depth;
            break;
        case kClose:
            if (--depth == 0)
                return i;
            break;
        default:
            return std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

// The read position's 0-based index, or npos at the end.
size_t readIndex(const TemplateReader& reader)
{
    return reader.ReadPos >= 1 && !reader.atEnd() ? static_cast<size_t>(reader.ReadPos - 1)
                                                  : std::string_view::npos;
}

} // namespace

std::string collectGroup(TemplateReader& reader)
{
    std::string group;
    appendGroup(reader, group);
    return group;
}

void appendGroup(TemplateReader& reader, std::string& to)
{
    // Mostly the group is taken whole from the text; the byte loop below reads the rest.
    if (const size_t from = readIndex(reader); from != std::string_view::npos) {
        const std::string_view text(reader.text());
        if (const size_t close = closingBrace(text, from); close != std::string_view::npos) {
            reader.ReadPos = static_cast<int>(close) + 2;
            // The "{" just read stands right before the group's text: taken with it in one copy.
            if (from > 0 && text[from - 1] == '{') {
                to.append(text.substr(from - 1, close + 2 - from));
            } else {
                to.push_back('{');
                to.append(text.substr(from, close + 1 - from));
            }
            return;
        }
    }
    to.push_back('{');
    int depth = 1;
    unsigned char c;
    while (depth > 0 && reader.next(c)) {
        to.push_back(static_cast<char>(c));
        if (c == '\\') {
            // The escaped character, whatever it is, is no brace of the group.
            unsigned char escaped;
            if (!reader.next(escaped))
                break;
            to.push_back(static_cast<char>(escaped));
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        }
    }
}

void skipGroup(TemplateReader& reader)
{
    if (const size_t from = readIndex(reader); from != std::string_view::npos) {
        if (const size_t close = closingBrace(reader.text(), from); close != std::string_view::npos) {
            reader.ReadPos = static_cast<int>(close) + 2;
            return;
        }
    }
    int depth = 1;
    unsigned char c;
    while (depth > 0 && reader.next(c)) {
        if (c == '\\') {
            if (!reader.next(c))
                break;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        }
    }
}

void readFontTable(TemplateReader& reader, TMgDocumentTables& tables, uint8_t charset)
{
    reader.skipChars(8); // \fonttbl
    TMgTableLines& fonts = tables.edit().FontList;
    fonts.reserve(kFontTextReserved);
    // Each entry is read into the table's text, where its character set is replaced.
    auto closeEntry = [&fonts, charset](size_t from) {
        replaceCharset(fonts.openLine(), from, charset);
        fonts.closeLine();
    };
    // Entries are normally groups; a table may also hold them bare, each ended by ";".
    std::string pending;
    auto flush = [&] {
        const std::string_view entry = TrimView(pending);
        if (!entry.empty()) {
            std::string& text = fonts.openLine();
            const size_t from = text.size();
            text.push_back('{');
            text.append(entry);
            text.push_back('}');
            closeEntry(from);
        }
        pending.clear();
    };
    unsigned char c;
    while (reader.next(c)) {
        if (c == '}')
            break;
        if (c == '{') {
            if (TrimView(pending).empty()) {
                pending.clear();
                const size_t from = fonts.openLine().size();
                appendGroup(reader, fonts.openLine());
                closeEntry(from);
            } else {
                appendGroup(reader, pending);
            }
            continue;
        }
        pending.push_back(static_cast<char>(c));
        if (c == '\\' && !reader.atEnd())
            pending.push_back(static_cast<char>(reader.readChar()));
        else if (c == ';')
            flush();
    }
    flush();
}

void readColorTable(TemplateReader& reader, TMgDocumentTables& tables)
{
    reader.skipChars(9); // \colortbl
    if (const size_t from = readIndex(reader); from != std::string_view::npos) {
        const std::string_view whole(reader.text());
        if (const size_t close = closingBrace(whole, from); close != std::string_view::npos) {
            reader.ReadPos = static_cast<int>(close) + 2;
            parseColorTable(whole.substr(from, close - from), tables);
            return;
        }
    }
    std::string text;
    int depth = 1;
    auto nextChar = [&reader] {
        unsigned char c;
        if (!reader.next(c))
            throw EBadRtfFormat("Can't read color table from input file");
        return c;
    };
    for (;;) {
        const unsigned char c = nextChar();
        if (c == '\\') {
            text.push_back('\\');
            text.push_back(static_cast<char>(nextChar()));
            continue;
        }
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            break;
        text.push_back(static_cast<char>(c));
    }
    parseColorTable(text, tables);
}

void parseColorTable(std::string_view text, TMgDocumentTables& tables)
{
    // Entry by entry: each ends with ";"; a component that an entry leaves out is 0, and an entry
    // without components is the automatic colour.
    // The entries go straight into the tables; a table that cannot be read leaves them as they were.
    TMgTableLists& lists = tables.edit();
    TMgTableLines& lines = lists.ColorList;
    TMgColors& colors = lists.Colors;
    // The lines written are mostly as long as those read.
    lines.reserve(lines.text().size() + text.size());
    const size_t firstLine = lines.size();
    const size_t firstColour = colors.size();
    bool anyColour = false;
    size_t start = 0;
    try {
        while (start < text.size()) {
            size_t end = text.find(';', start);
            const bool terminated = end != std::string_view::npos;
            if (!terminated)
                end = text.size();
            const std::string_view entry = text.substr(start, end - start);
            start = end + 1;
            if (entry.find('\\') == std::string_view::npos) {
                if (terminated)
                    lines.push_back(";");
                continue;
            }
            long rgb[3] = { 0, 0, 0 };
            for (size_t i = 0; i < entry.size();) {
                if (entry[i] != '\\') {
                    ++i;
                    continue;
                }
                // The word and its number are read where they stand.
                const size_t end = i + rtfControlLength(entry, i);
                size_t k = i + 1;
                while (k < end && isAsciiLetter(static_cast<unsigned char>(entry[k])))
                    ++k;
                const std::string_view word = entry.substr(i + 1, k - i - 1);
                i = std::max(end, i + 1);
                const int part = word == "red" ? 0 : word == "green" ? 1 : word == "blue" ? 2 : -1;
                if (part < 0)
                    continue;
                const bool negative = k < end && entry[k] == '-';
                if (negative)
                    ++k;
                if (k >= end || !isAsciiDigit(static_cast<unsigned char>(entry[k])))
                    throw EBadRtfFormat("Can't read color table from input file");
                // Too many digits stand for the largest number, as strtol reads them.
                long value = 0;
                for (; k < end && isAsciiDigit(static_cast<unsigned char>(entry[k])); ++k) {
                    const long digit = entry[k] - '0';
                    value = value > (LONG_MAX - digit) / 10 ? LONG_MAX : value * 10 + digit;
                }
                if (negative && value != 0)
                    throw EBadRtfFormat("Can't read color table from input file");
                rgb[part] = value;
            }
            TMgColor colour;
            colour.Red = static_cast<uint8_t>(std::min(rgb[0], 255L));
            colour.Green = static_cast<uint8_t>(std::min(rgb[1], 255L));
            colour.Blue = static_cast<uint8_t>(std::min(rgb[2], 255L));
            colors.push_back(colour);
            char line[96];
            char* at = line;
            static constexpr std::string_view kWords[3] = { "\\red", "\\green", "\\blue" };
            for (int part = 0; part < 3; ++part) {
                std::memcpy(at, kWords[part].data(), kWords[part].size());
                at = std::to_chars(at + kWords[part].size(), line + sizeof line, rgb[part]).ptr;
            }
            *at++ = ';';
            lines.push_back(std::string_view(line, static_cast<size_t>(at - line)));
            anyColour = true;
        }
    } catch (...) {
        lines.resize(firstLine);
        colors.resize(firstColour);
        throw;
    }
    // A table of nothing but the automatic colour is written back empty.
    if (!anyColour)
        lines.resize(firstLine);
}

void readGroupList(TemplateReader& reader, TMgTableLines& list, int wordLength)
{
    reader.skipChars(wordLength);
    unsigned char c;
    while (reader.next(c)) {
        if (c == '}')
            break;
        if (c == '{') {
            appendGroup(reader, list.openLine());
            list.closeLine();
        } else if (c == '\\') {
            reader.readChar();
        }
    }
}

void writeFontTable(ByteStream& out, const TMgDocumentTables& tables)
{
    writeList(out, kFontTableHead, tables.lists().FontList);
    if (colorsAfterFonts(tables))
        writeColorTable(out, tables);
}

void writeColorTable(ByteStream& out, const TMgDocumentTables& tables)
{
    writeList(out, kColorTableHead, tables.lists().ColorList);
}

void writeStyleSheet(ByteStream& out, const TMgDocumentTables& tables)
{
    writeList(out, kStyleSheetHead, tables.lists().StyleList);
}

size_t fontTableSize(const TMgDocumentTables& tables)
{
    return listSize(kFontTableHead, tables.lists().FontList)
        + (colorsAfterFonts(tables) ? colorTableSize(tables) : 0);
}

size_t colorTableSize(const TMgDocumentTables& tables)
{
    return listSize(kColorTableHead, tables.lists().ColorList);
}

size_t styleSheetSize(const TMgDocumentTables& tables)
{
    return listSize(kStyleSheetHead, tables.lists().StyleList);
}

char* putFontTable(char* to, const TMgDocumentTables& tables)
{
    to = putList(to, kFontTableHead, tables.lists().FontList);
    return colorsAfterFonts(tables) ? putColorTable(to, tables) : to;
}

char* putColorTable(char* to, const TMgDocumentTables& tables)
{
    return putList(to, kColorTableHead, tables.lists().ColorList);
}

char* putStyleSheet(char* to, const TMgDocumentTables& tables)
{
    return putList(to, kStyleSheetHead, tables.lists().StyleList);
}

int colorIndex(TMgDocumentTables& tables, std::string_view colour)
{
    const std::string wanted = UpperText(std::string(colour));
    const TMgTableLines& lines = tables.lists().ColorList;
    for (size_t i = 0; i < lines.size(); ++i)
        if (UpperText(std::string(lines[i])) == wanted)
            return static_cast<int>(i);
    TMgTableLines& added = tables.edit().ColorList;
    if (added.empty())
        added.push_back(";");
    added.push_back(colour);
    return static_cast<int>(added.size() - 1);
}

namespace
{

#ifndef __SSE2__
// The bytes of a text value that need more than a copy: control bytes, a backslash, a brace, and
// every byte from 128 on (a code page 1252 byte or part of a UTF-8 sequence).
struct EscapeTable {
    bool Marked[256] = {};
    constexpr EscapeTable()
    {
        for (int c = 0; c < 32; ++c)
            Marked[c] = true;
        Marked[127] = true;
        Marked[static_cast<unsigned char>('\\')] = true;
        Marked[static_cast<unsigned char>('{')] = true;
        Marked[static_cast<unsigned char>('}')] = true;
        for (int c = 128; c < 256; ++c)
            Marked[c] = true;
    }
};
constexpr EscapeTable kEscapedBytes;
#endif

char* putHexByte(char* out, unsigned char c)
{
    static const char* const kHex = "0123456789ABCDEF";
    out[0] = '\\';
    out[1] = '\'';
    out[2] = kHex[c >> 4];
    out[3] = kHex[c & 15];
    return out + 4;
}

// \uN? with N the signed 16-bit unit, as RTF readers expect; beyond the first plane a pair of
// surrogates.
char* putUnicode(char* out, char32_t code)
{
    auto unit = [&out](unsigned value) {
        *out++ = '\\';
        *out++ = 'u';
        int number = value > 32767 ? static_cast<int>(value) - 65536 : static_cast<int>(value);
        if (number < 0) {
            *out++ = '-';
            number = -number;
        }
        char digits[5];
        size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (count > 0)
            *out++ = digits[--count];
        *out++ = '?';
    };
    if (code < 0x10000) {
        unit(static_cast<unsigned>(code));
        return out;
    }
    code -= 0x10000;
    unit(0xD800 + static_cast<unsigned>(code >> 10));
    unit(0xDC00 + static_cast<unsigned>(code & 0x3FF));
    return out;
}

// The escapes take at most six bytes per byte: a line feed's "\par \n"; a character beyond ASCII
// takes no more than four per byte (\'XX for one byte, two \uN? for four).

// The escape of the byte at text[at], which the table marks; answers the bytes it stands for (a
// character beyond ASCII may take several).
[[gnu::noinline]] size_t writeEscape(char*& out, std::string_view text, size_t at)
{
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 128) {
        const TMgChar ch = ReadChar(text, at);
        const int byte = ch.Utf8 ? Cp1252Byte(ch.Code) : c;
        out = byte >= 0 ? putHexByte(out, static_cast<unsigned char>(byte)) : putUnicode(out, ch.Code);
        return ch.Length;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}':
        out[0] = '\\';
        out[1] = static_cast<char>(c);
        out += 2;
        break;
    case 10:
        // Text typed on Linux ends its lines with a line feed alone; after a carriage return the
        // paragraph mark is already written.
        if (at == 0 || text[at - 1] != '\r') {
            std::memcpy(out, "\\par \n", 6);
            out += 6;
        } else {
            *out++ = '\n';
        }
        break;
    case 9:
        std::memcpy(out, "\\tab ", 5);
        out += 5;
        break;
    case 11:
        std::memcpy(out, "\\line ", 6);
        out += 6;
        break;
    case 12:
        std::memcpy(out, "\\page ", 6);
        out += 6;
        break;
    case 13:
        std::memcpy(out, "\\par ", 5);
        out += 5;
        break;
    default:
        // Any other control byte (older data; fields refuse them now): readers would drop it, so
        // the letter shows the replacement character where it stands.
        std::memcpy(out, "\\u-3?", 5);
        out += 5;
        break;
    }
    return 1;
}

// A safe stretch of at most sixteen bytes, in overlapping copies of fixed sizes.
inline void copySmall(char* to, const unsigned char* from, size_t size)
{
    if (size >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else {
        for (size_t i = 0; i < size; ++i)
            to[i] = static_cast<char>(from[i]);
    }
}

#ifdef __SSE2__
// The bytes of a block that need more than a copy, one bit each: 128 or more, a control byte, a
// backslash or a brace.
inline unsigned escapeMask(__m128i x)
{
    const __m128i control = RtfControlBytes(x);
    const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\\')),
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('{')), _mm_cmpeq_epi8(x, _mm_set1_epi8('}'))));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(x, _mm_or_si128(control, marks))));
}

// Escapes the first count bytes (at most sixteen) of a block read from src, whose first byte is
// text[at], mask marking those that need more than a copy. Safe stretches are stored sixteen
// bytes at a time where src has them (inPlace: while the text has them; else src is room of 32)
// and the output room has them: every byte consumed writes at most kMgRtfEscapeGrowth bytes, so
// while three bytes up to `to` remain, sixteen fit. Answers the bytes consumed: count, or more
// when a character runs past the block.
[[gnu::always_inline]] inline size_t escapeBlock(char*& out, const unsigned char* src, bool inPlace,
    std::string_view text, size_t at, size_t count, size_t to, unsigned mask)
{
    size_t pos = 0;
    for (;;) {
        const size_t stop = mask ? static_cast<size_t>(__builtin_ctz(mask)) : count;
        const size_t stretch = stop - pos;
        if ((!inPlace || text.size() - (at + pos) >= 16) && to - (at + pos) >= 3)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + pos)));
        else
            copySmall(out, src + pos, stretch);
        out += stretch;
        if (!mask)
            return count;
        const unsigned char c = src[stop];
        if (c == '{' || c == '}' || c == '\\') {
            out[0] = '\\';
            out[1] = static_cast<char>(c);
            out += 2;
            pos = stop + 1;
        } else {
            pos = stop + writeEscape(out, text, at + stop);
        }
        if (pos >= count)
            return pos;
        mask &= ~0u << pos;
    }
}
#endif

// Escapes text from `at` until at least `to` (past it only by a character that starts before it)
// and answers where it stopped. out has room for kMgRtfEscapeGrowth bytes per byte up to `to`.
char* escapeRange(char* out, std::string_view text, size_t& at, size_t to)
{
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
#ifdef __SSE2__
    const size_t size = text.size();
    // Blocks are read in place while sixteen bytes of the text remain; its last bytes are read
    // through room of their own, never past its end.
    while (at < to) {
        const size_t count = std::min<size_t>(16, to - at);
        if (size - at >= 16) {
            const unsigned char* const src = bytes + at;
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            const unsigned mask = escapeMask(x) & (count == 16 ? 0xFFFFu : (1u << count) - 1u);
            if (mask == 0 && count == 16) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), x);
                out += 16;
                at += 16;
                continue;
            }
            at += escapeBlock(out, src, true, text, at, count, to, mask);
            continue;
        }
        alignas(16) unsigned char room[32];
        _mm_store_si128(reinterpret_cast<__m128i*>(room), _mm_setzero_si128());
        _mm_store_si128(reinterpret_cast<__m128i*>(room + 16), _mm_setzero_si128());
        copySmall(reinterpret_cast<char*>(room), bytes + at, size - at);
        const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(room));
        const unsigned mask = escapeMask(x) & ((1u << count) - 1u);
        at += escapeBlock(out, room, false, text, at, count, to, mask);
    }
#else
    while (at < to) {
        if (!kEscapedBytes.Marked[bytes[at]])
            *out++ = static_cast<char>(bytes[at++]);
        else
            at += writeEscape(out, text, at);
    }
#endif
    return out;
}

} // namespace

char* WriteRtfText(char* out, std::string_view text)
{
#ifdef __SSE2__
    const size_t size = text.size();
    if (size <= 16) {
        alignas(16) unsigned char room[32];
        _mm_store_si128(reinterpret_cast<__m128i*>(room), _mm_setzero_si128());
        _mm_store_si128(reinterpret_cast<__m128i*>(room + 16), _mm_setzero_si128());
        copySmall(reinterpret_cast<char*>(room), reinterpret_cast<const unsigned char*>(text.data()), size);
        const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(room));
        const unsigned mask = escapeMask(x) & ((1u << size) - 1u);
        escapeBlock(out, room, false, text, 0, size, size, mask);
        return out;
    }
#endif
    size_t at = 0;
    return escapeRange(out, text, at, text.size());
}

void AppendRtfText(std::string& out, std::string_view text)
{
    // In pieces through room of fixed size: a long text costs no room six times its size.
    constexpr size_t kPiece = 1024;
    char room[kPiece * kMgRtfEscapeGrowth + 32];
    size_t at = 0;
    while (at < text.size()) {
        const size_t to = std::min(text.size(), at + kPiece);
        char* const end = escapeRange(room, text, at, to);
        out.append(room, static_cast<size_t>(end - room));
    }
}

std::string EscapeRtfText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    AppendRtfText(out, text);
    return out;
}

} // namespace mg
