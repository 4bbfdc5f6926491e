#pragma once

// RTF services of the engine that are not tags: the document tables of the template (fonts,
// colours, style sheet), read once per compile and written back into the output where the
// template had them; colour lookup; escaping of text values; and the insertion of a
// whole RTF document into the output.

#include "merge/mgbytestream.h"
#include "merge/mgconsts.h"
#include "merge/scan/mgtemplatereader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace mg
{

// A colour of the colour table.
struct TMgColor {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;

    // red + green * 256 + blue * 65536
    uint32_t value() const { return Red | (Green << 8) | (Blue << 16); }
    void setValue(uint32_t v)
    {
        Red = v & 0xFF;
        Green = (v >> 8) & 0xFF;
        Blue = (v >> 16) & 0xFF;
    }
};

// The lines of one document table, one after the other in one text as the letter gets them: a
// line is a view of the text, so no line takes room of its own and the table is written in one
// copy. Tables mostly have a handful of lines: the first few ends are kept in place.
class TMgTableLines
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;
        const_iterator(const TMgTableLines& lines, size_t index)
            : m_lines(&lines)
            , m_index(index)
        {
        }
        std::string_view operator*() const { return (*m_lines)[m_index]; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const TMgTableLines* m_lines;
        size_t m_index;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;

    TMgTableLines() = default;
    TMgTableLines(std::initializer_list<std::string_view> lines) { assign(lines); }
    TMgTableLines& operator=(std::initializer_list<std::string_view> lines)
    {
        assign(lines);
        return *this;
    }

    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    std::string_view operator[](size_t index) const
    {
        const size_t start = index == 0 ? 0 : endOf(index - 1);
        return std::string_view(m_text).substr(start, endOf(index) - start);
    }
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, m_count); }
    // Every line, one after the other.
    std::string_view text() const { return m_text; }

    void push_back(std::string_view line)
    {
        m_text.append(line);
        closeLine();
    }
    // A line written in place: appended to openLine(), then ended by closeLine().
    std::string& openLine() { return m_text; }
    void closeLine();
    void reserve(size_t bytes) { m_text.reserve(bytes); }
    void clear() { resize(0); }
    // Keeps the first count lines (no more than there are).
    void resize(size_t count);

    friend bool operator==(const TMgTableLines& a, const TMgTableLines& b)
    {
        return a.m_count == b.m_count && a.m_text == b.m_text && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    static constexpr size_t kEndsInPlace = 4;
    size_t endOf(size_t index) const
    {
        return index < kEndsInPlace ? m_endsInPlace[index] : m_moreEnds[index - kEndsInPlace];
    }
    void assign(std::initializer_list<std::string_view> lines);

    std::string m_text;
    size_t m_count = 0;
    uint32_t m_endsInPlace[kEndsInPlace] {};
    std::vector<uint32_t> m_moreEnds;
};

// The colours of the colour table. A table mostly has a handful: the first few are kept in place,
// in the lists' own room, and only more take room of their own.
class TMgColors
{
public:
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const TMgColor& operator[](size_t index) const
    {
        return index < kInPlace ? m_inPlace[index] : m_more[index - kInPlace];
    }
    void push_back(const TMgColor& colour)
    {
        if (m_count < kInPlace)
            m_inPlace[m_count] = colour;
        else
            m_more.push_back(colour);
        ++m_count;
    }
    // Keeps the first count colours (no more than there are).
    void resize(size_t count)
    {
        if (count >= m_count)
            return;
        m_more.resize(count > kInPlace ? count - kInPlace : 0);
        m_count = count;
    }

private:
    static constexpr size_t kInPlace = 8;
    TMgColor m_inPlace[kInPlace] {};
    std::vector<TMgColor> m_more;
    size_t m_count = 0;
};

// The lines of the document tables.
struct TMgTableLists {
    TMgTableLines FontList; // "{\f0...;}" per font
    TMgTableLines ColorList; // "\red0\green0\blue0;" per colour, ";" for the automatic one
    TMgTableLines StyleList; // one style sheet group per line
    TMgColors Colors;
};

// The document tables of one run. A compiled template and every run that reuses it share one
// copy of the lists: a run copies them only when it adds to them (an inserted document's fonts,
// a border colour). The information group is read past and not kept: the letter gets the
// engine's own.
class TMgDocumentTables
{
public:
    const TMgTableLists& lists() const { return m_lists ? *m_lists : kNone; }
    // The lists to change, this run's own.
    TMgTableLists& edit();

    bool FontTableRead = false;
    bool ColorTableRead = false;
    bool StyleSheetRead = false;
    bool InfoGroupRead = false;

    void clear() { *this = TMgDocumentTables(); }

private:
    static const TMgTableLists kNone;
    std::shared_ptr<TMgTableLists> m_lists;
};

// ----- RTF lexing helpers -----

inline bool isAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isAsciiDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Length of the control word or symbol that starts with the backslash at s[pos], as RTF reads it:
// the backslash, letters, an optional signed number and one optional blank that ends it; or the
// backslash and one other character.
size_t rtfControlLength(std::string_view s, size_t pos);

// The letters of the control word at s[pos] (without backslash), and its number if it has one.
struct RtfControlWord {
    std::string Word;
    bool HasNumber = false;
    long Number = 0;
    size_t Length = 0;
};
RtfControlWord parseRtfControl(std::string_view s, size_t pos);

// The "{" and "}" of a text that are not escaped (not preceded by a backslash), in order; and
// their count, "{" minus "}".
std::string unescapedBraces(std::string_view text);
int braceCount(std::string_view text);

// Reads the rest of a group whose "{" has just been read, to its matching "}" (or the end),
// counting only unescaped braces. The answer is the whole group text from "{"; appendGroup
// appends it to `to`.
std::string collectGroup(TemplateReader& reader);
void appendGroup(TemplateReader& reader, std::string& to);

// ----- document tables -----

// The readers stand just after the "{" of the table's group and leave the reader after its "}".
void readFontTable(TemplateReader& reader, TMgDocumentTables& tables, uint8_t charset);
void readColorTable(TemplateReader& reader, TMgDocumentTables& tables);
// Style sheet: wordLength is the length of the word after the "{".
void readGroupList(TemplateReader& reader, TMgTableLines& list, int wordLength);
// Passes over the rest of a group whose "{" has just been read, as collectGroup reads it.
void skipGroup(TemplateReader& reader);

// Parses the text between "\colortbl" and the table's closing brace.
void parseColorTable(std::string_view text, TMgDocumentTables& tables);

void writeFontTable(ByteStream& out, const TMgDocumentTables& tables);
void writeColorTable(ByteStream& out, const TMgDocumentTables& tables);
void writeStyleSheet(ByteStream& out, const TMgDocumentTables& tables);
// The bytes the three writers above write, counted, and put at `to` (room for as many): a run
// puts its tables straight into the letter's room. The put answers where it stopped.
size_t fontTableSize(const TMgDocumentTables& tables);
size_t colorTableSize(const TMgDocumentTables& tables);
size_t styleSheetSize(const TMgDocumentTables& tables);
char* putFontTable(char* to, const TMgDocumentTables& tables);
char* putColorTable(char* to, const TMgDocumentTables& tables);
char* putStyleSheet(char* to, const TMgDocumentTables& tables);

// The index of a colour line in the colour list, added (after the automatic colour) when absent.
int colorIndex(TMgDocumentTables& tables, std::string_view colour);

// The text as RTF document text. Characters of code page 1252 above 127 become hexadecimal
// escapes, every other character \uN?; the text may be UTF-8, code page 1252 or both (mgtext.h).
std::string EscapeRtfText(std::string_view text);
void AppendRtfText(std::string& out, std::string_view text);
constexpr size_t kMgRtfEscapeGrowth = 6;
// AppendRtfText into room of its own: out has room for kMgRtfEscapeGrowth bytes per byte of text.
// Answers the end of what was written.
char* WriteRtfText(char* out, std::string_view text);
#ifdef __SSE2__
// A text of at most sixteen bytes into zeroed room, read without passing its end: in two
// overlapping halves.
[[gnu::always_inline]] inline void LoadShortText(unsigned char* room, std::string_view text)
{
    const size_t size = text.size();
    const char* const from = text.data();
    if (size >= 8) {
        std::memcpy(room, from, 8);
        std::memcpy(room + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(room, from, 4);
        std::memcpy(room + size - 4, from + size - 4, 4);
    } else {
        for (size_t i = 0; i < size; ++i)
            room[i] = static_cast<unsigned char>(from[i]);
    }
}

// The control bytes of sixteen, as 0xFF: 0 to 31 and 127. Nine to thirteen are written as RTF's
// tab, line and paragraph marks; the others as a replacement mark, since readers drop them.
inline __m128i RtfControlBytes(__m128i x)
{
    return _mm_or_si128(
        _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(31)), x), _mm_cmpeq_epi8(x, _mm_set1_epi8(127)));
}
#endif

// A text of at most sixteen bytes whose only marks are braces and backslashes, escaped where it
// goes: a stretch of sixteen bytes stored before each mark. out has room for twice the text and
// sixteen bytes (kMgShortEscapeRoom for any text it takes). Answers the end of what was written,
// or null, having written nothing, for a longer text or one with a mark the general escaper
// writes (128 or more, a control byte).
constexpr size_t kMgShortEscapeRoom = 48;
#ifdef __SSE2__
[[gnu::always_inline]] inline char* EscapeShortRtfText(char* out, std::string_view text)
{
    const size_t size = text.size();
    if (size > 16)
        return nullptr;
    // The text in room of 32 zero bytes: a stretch is read from any place up to its end.
    alignas(16) unsigned char room[32];
    _mm_store_si128(reinterpret_cast<__m128i*>(room), _mm_setzero_si128());
    _mm_store_si128(reinterpret_cast<__m128i*>(room + 16), _mm_setzero_si128());
    LoadShortText(room, text);
    const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(room));
    const unsigned inText = (1u << size) - 1u;
    if ((static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(x, RtfControlBytes(x)))) & inText) != 0)
        return nullptr;
    const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\\')),
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('{')), _mm_cmpeq_epi8(x, _mm_set1_epi8('}'))));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(marks)) & inText;
    // The backslash goes before the mark, which starts the next stretch. After k marks the
    // output stands k bytes past the text's place: each store ends within twice the text and
    // sixteen bytes.
    unsigned pos = 0;
    while (mask != 0) {
        const auto stop = static_cast<unsigned>(__builtin_ctz(mask));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out), _mm_loadu_si128(reinterpret_cast<const __m128i*>(room + pos)));
        out += stop - pos;
        *out++ = '\\';
        pos = stop;
        mask &= mask - 1;
    }
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(out), _mm_loadu_si128(reinterpret_cast<const __m128i*>(room + pos)));
    return out + (size - pos);
}
#else
[[gnu::always_inline]] inline char* EscapeShortRtfText(char*, std::string_view)
{
    return nullptr;
}
#endif

} // namespace mg
