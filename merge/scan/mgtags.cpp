#include "merge/scan/mgtags.h"

#include "merge/expr/mgexpr.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace mg
{

namespace
{

constexpr int kMaxRawTag = 10000;

unsigned char upperChar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

constexpr bool tagTextChar(unsigned char c)
{
    return (c >= 32 && c <= 91) || c == 93 || (c >= 95 && c <= 122) || c == 124 || c == 126 || c == 147
        || c == 148 || c == 171 || c == 187;
}

// Asked for every character of every tag: a table made at compile time. A backslash or a brace is
// never tag text, so a run of tag text ends at every code.
static_assert(!tagTextChar('\\') && !tagTextChar('{') && !tagTextChar('}'));
struct TagTextTable {
    bool Is[256] = {};
    constexpr TagTextTable()
    {
        for (int c = 0; c < 256; ++c)
            Is[c] = tagTextChar(static_cast<unsigned char>(c));
    }
};
constexpr TagTextTable kTagText;

inline bool isTagTextChar(unsigned char c)
{
    return kTagText.Is[c];
}

int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = upperChar(c);
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isAlnum(unsigned char c)
{
    return isAsciiLetter(c) || isAsciiDigit(c);
}

// The typographic quote words and what a clean tag makes of them.
struct QuoteWord {
    const char* Word;
    char Replacement;
};
constexpr QuoteWord kQuoteWords[] = {
    { "lquote", '\'' },
    { "rquote", '\'' },
    { "ldblquote", static_cast<char>(147) },
    { "rdblquote", static_cast<char>(148) },
};

// Where normalising a tag may change something: blanks, brackets and quotes.
struct NormaliseStopTable {
    bool Is[256] = {};
    constexpr NormaliseStopTable()
    {
        for (int c = 0; c < 256; ++c)
            Is[c] = c == ' ' || c == '[' || c == ']' || IsQuoteChar(static_cast<unsigned char>(c));
    }
};
constexpr NormaliseStopTable kNormaliseStop;

// Tag text that cleaning keeps as it is: no blank, bracket or quote, nothing below 33.
struct PlainTagTextTable {
    bool Is[256] = {};
    constexpr PlainTagTextTable()
    {
        for (int c = 0; c < 256; ++c) {
            const auto b = static_cast<unsigned char>(c);
            Is[c] = tagTextChar(b) && b > 32 && !kNormaliseStop.Is[c];
        }
    }
};
constexpr PlainTagTextTable kPlainTagText;

// Drops blanks and square brackets outside quoted literals (inside brackets blanks stay), in
// place: what is kept never runs ahead of what is read.
void normaliseTag(std::string& tag)
{
    // Most tags hold nothing to drop: the walk below starts at the first character that may.
    size_t first = 0;
    while (first < tag.size() && !kNormaliseStop.Is[static_cast<unsigned char>(tag[first])])
        ++first;
    if (first == tag.size())
        return;
    unsigned char quote = 0;
    bool brackets = false;
    size_t out = first;
    for (size_t i = first; i < tag.size(); ++i) {
        const char ch = tag[i];
        const unsigned char c = static_cast<unsigned char>(ch);
        if (quote) {
            tag[out++] = ch;
            if (IsQuotePair(quote, c))
                quote = 0;
            continue;
        }
        if (IsQuoteChar(c)) {
            quote = c;
            tag[out++] = ch;
        } else if (c == '[') {
            brackets = true;
        } else if (c == ']') {
            brackets = false;
        } else if (c != ' ' || brackets) {
            tag[out++] = ch;
        }
    }
    tag.resize(out);
}

// Splits a raw tag into tag text and RTF codes for a sink; a sink may stop the walk early by
// answering false for text. Past the end the tag reads as blanks.
template <class Sink> void walkTag(std::string_view raw, Sink& sink)
{
    const size_t n = raw.size();
    auto at = [&](size_t k) {
        return k < n ? static_cast<unsigned char>(raw[k]) : static_cast<unsigned char>(' ');
    };
    auto wordFollows = [&](size_t from, const char* word, size_t len) {
        for (size_t k = 0; k < len; ++k)
            if (at(from + k) != static_cast<unsigned char>(word[k]))
                return false;
        return true;
    };
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c == '\\') {
            const unsigned char next = at(i + 1);
            if (next == '{' || next == '}' || next == '\\') {
                if (!sink.text(static_cast<char>(next)))
                    return;
                i += 2;
                continue;
            }
            if (next == '~') {
                if (!sink.text(' '))
                    return;
                i += 2;
                continue;
            }
            if (next == '\'') {
                const int hi = hexValue(at(i + 2));
                const int lo = hexValue(at(i + 3));
                if (hi >= 0 && lo >= 0 && hi * 16 + lo > 0 && !sink.text(static_cast<char>(hi * 16 + lo)))
                    return;
                i += 4;
                continue;
            }
            bool quoteWord = false;
            if (next == 'l' || next == 'r') {
                for (const QuoteWord& q : kQuoteWords) {
                    const size_t len = std::strlen(q.Word);
                    if (wordFollows(i + 1, q.Word, len) && !isAlnum(at(i + 1 + len))) {
                        if (!sink.text(q.Replacement))
                            return;
                        i += 1 + len;
                        if (at(i) == ' ')
                            ++i;
                        quoteWord = true;
                        break;
                    }
                }
            }
            if (quoteWord)
                continue;
            // A control word ends as RTF ends it, so text right after it stays tag text.
            const size_t len = rtfControlLength(raw, i);
            sink.codes(raw.substr(i, len));
            i += len;
            continue;
        }
        if (c == '{') {
            const unsigned char after = at(i + 6);
            if (wordFollows(i + 1, "\\*\\pn", 5) && (after == ' ' || isAsciiLetter(after))) {
                // Paragraph numbering never becomes tag text: its whole group goes to the codes.
                int depth = 0;
                size_t j = i;
                for (; j < n; ++j) {
                    if (raw[j] == '\\') {
                        ++j;
                        continue;
                    }
                    if (raw[j] == '{')
                        ++depth;
                    else if (raw[j] == '}' && --depth == 0)
                        break;
                }
                const size_t end = std::min(j + 1, n);
                sink.codes(raw.substr(i, end - i));
                i = end;
                continue;
            }
            sink.codes(raw.substr(i, 1));
            ++i;
            continue;
        }
        if (isTagTextChar(c)) {
            if constexpr (Sink::kStopsAtText) {
                // The sink stops at the first character it does not want: no run is measured.
                if (!sink.text(static_cast<char>(c)))
                    return;
                ++i;
                continue;
            }
            // A run of plain tag text goes over at once.
            size_t end = i + 1;
            while (end < n && isTagTextChar(static_cast<unsigned char>(raw[end])))
                ++end;
            if (!sink.run(raw.substr(i, end - i)))
                return;
            i = end;
            continue;
        }
        sink.codes(raw.substr(i, 1));
        ++i;
    }
}

struct CleanSink {
    static constexpr bool kStopsAtText = false;
    TMgCleanTag& Out;
    bool text(char c)
    {
        Out.Tag.push_back(c);
        return true;
    }
    bool run(std::string_view t)
    {
        Out.Tag.append(t);
        return true;
    }
    void codes(std::string_view t) { Out.Codes.append(t); }
};

// A tag whose text is only blanks and square brackets cleans to nothing.
struct BlankSink {
    static constexpr bool kStopsAtText = true;
    static bool blank(char c) { return static_cast<unsigned char>(c) < 33 || c == '[' || c == ']'; }
    bool text(char c) { return Blank = Blank && blank(c); }
    bool run(std::string_view t)
    {
        for (const char c : t)
            if (!blank(c))
                return Blank = false;
        return true;
    }
    void codes(std::string_view) { }
    bool Blank = true;
};

// Both at once: the codes of a text that cleans to nothing, read in one walk.
struct BlankCodesSink {
    static constexpr bool kStopsAtText = true;
    std::string& Codes;
    bool text(char c) { return Blank = Blank && BlankSink::blank(c); }
    bool run(std::string_view t)
    {
        for (const char c : t)
            if (!BlankSink::blank(c))
                return Blank = false;
        return true;
    }
    void codes(std::string_view t) { Codes.append(t); }
    bool Blank = true;
};

} // namespace

bool IsQuotedLiteral(const std::string& s)
{
    if (s.size() < 3)
        return false;
    const unsigned char open = static_cast<unsigned char>(s.front());
    const unsigned char close = static_cast<unsigned char>(s.back());
    if (!IsQuoteChar(open) || !IsQuotePair(open, close))
        return false;
    return s.find(static_cast<char>(close), 1) == s.size() - 1;
}

void CleanTagInto(std::string_view rawTag, TMgCleanTag& out)
{
    out.Codes.clear();
    // Most tags are plain tag text with nothing to drop or split off: they are their own clean tag.
    bool plain = true;
    for (const char c : rawTag)
        if (!kPlainTagText.Is[static_cast<unsigned char>(c)]) {
            plain = false;
            break;
        }
    if (plain) {
        out.Tag.assign(rawTag);
        return;
    }
    out.Tag.clear();
    CleanSink sink { out };
    walkTag(rawTag, sink);
    TrimInPlace(out.Tag);
    normaliseTag(out.Tag);
    TrimInPlace(out.Tag);
}

TMgCleanTag CleanTag(const std::string& rawTag)
{
    TMgCleanTag out;
    CleanTagInto(rawTag, out);
    return out;
}

bool CleansToNothing(std::string_view rawTag)
{
    BlankSink sink;
    walkTag(rawTag, sink);
    return sink.Blank;
}

namespace
{

// A command or control word's first bytes (at most eight) as one number, to compare with a text's
// first eight bytes in one step: letters with their case bit set on both sides, other bytes as
// they are.
struct CommandPrefix {
    uint64_t Value = 0;
    uint64_t Letters = 0;
    uint64_t Mask = 0;
    size_t Length = 0; // the whole word's, its bytes past the eighth included
    constexpr explicit CommandPrefix(const char* upper)
    {
        while (upper[Length])
            ++Length;
        for (int k = 0; upper[k] && k < 8; ++k) {
            const auto c = static_cast<uint64_t>(static_cast<unsigned char>(upper[k]));
            const bool letter = c >= 'A' && c <= 'Z';
            Value |= (letter ? c | 0x20 : c) << (8 * k);
            Letters |= uint64_t { letter ? 0x20u : 0u } << (8 * k);
            Mask |= uint64_t { 0xFF } << (8 * k);
        }
    }
    bool startsWith(uint64_t head) const { return ((head | Letters) & Mask) == Value; }
};

// The first eight bytes of a tag as one little-endian number, zeros past a shorter tag's end: in
// loads of a fixed size (two overlapping ones below eight bytes), not a copy of unknown length.
uint64_t headOf(std::string_view tag)
{
    const auto* const p = reinterpret_cast<const unsigned char*>(tag.data());
    const size_t size = tag.size();
    constexpr bool big = std::endian::native == std::endian::big;
    uint64_t head = 0;
    if (size >= 8) {
        std::memcpy(&head, p, 8);
        return big ? __builtin_bswap64(head) : head;
    }
    if (size >= 4) {
        uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + size - 4, 4);
        if constexpr (big) {
            low = __builtin_bswap32(low);
            high = __builtin_bswap32(high);
        }
        return low | (uint64_t { high } << (8 * (size - 4)));
    }
    for (size_t k = 0; k < size; ++k)
        head |= uint64_t { p[k] } << (8 * k);
    return head;
}

} // namespace

std::optional<TMgTagCode> classifyCommand(std::string_view tag)
{
    // Compared in place without regard to case; only ASCII letters fold, as UpperText folds them.
    // Zeros past a short tag's end match no byte of a command word.
    if (tag.empty())
        return std::nullopt;
    const uint64_t head = headOf(tag);
    auto letterAt = [&](size_t k, char upper) { return k < tag.size() && (tag[k] | 0x20) == (upper | 0x20); };
    // Position (1-based) of the first ")" must lie after the opening bracket's.
    auto bracketAfter = [&](size_t pos) {
        const size_t close = tag.find(')');
        return close != std::string::npos && close + 1 > pos;
    };
    static constexpr CommandPrefix kScan("SCAN("), kScanEntry("SCANENTR"), kScanFooter("SCANFOOT"),
        kEndScan("ENDSCAN"), kEndIf("ENDIF"), kElse("ELSE"), kElsIf("ELSIF("), kIf("IF(");
    switch (tag[0] | 0x20) {
    case 's':
        if (kScan.startsWith(head) && bracketAfter(5))
            return TMgTagCode::Scan;
        if (kScanEntry.startsWith(head) && letterAt(8, 'Y'))
            return TMgTagCode::ScanEntry;
        if (kScanFooter.startsWith(head) && letterAt(8, 'E') && letterAt(9, 'R'))
            return TMgTagCode::ScanFooter;
        break;
    case 'e':
        if (kEndScan.startsWith(head))
            return TMgTagCode::EndScan;
        if (kEndIf.startsWith(head))
            return TMgTagCode::EndIf;
        if (kElse.startsWith(head))
            return TMgTagCode::Else;
        if (kElsIf.startsWith(head) && bracketAfter(7))
            return TMgTagCode::ElsIf;
        break;
    case 'i':
        if (kIf.startsWith(head) && bracketAfter(4))
            return TMgTagCode::If;
        break;
    default:
        break;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------

TMgTagScanner::TMgTagScanner(TemplateReader& reader, TMgRecordStream& records, TMgDocumentTables& tables)
    : m_reader(reader)
    , m_records(records)
    , m_tables(tables)
{
}

void TMgTagScanner::reset()
{
    m_lastBreakPos = -1;
    m_tagStartPos = -1;
    m_inTable = false;
    m_rowStarted = false;
    m_quoteKind = 0;
}

// The word (upper case, its first character compared with c) starts at the character just read.
bool TMgTagScanner::wordAt(unsigned char c, const char* word, bool needNonLetter) const
{
    if (upperChar(c) != static_cast<unsigned char>(word[0]))
        return false;
    // Compared in place, skipping control bytes as peekText does.
    int pos = m_reader.ReadPos;
    for (const char* w = word + 1; *w; ++w) {
        while (pos <= m_reader.length() && m_reader.byteAt(pos) < 32 && m_reader.byteAt(pos) != 9)
            ++pos;
        if (pos > m_reader.length() || upperChar(m_reader.byteAt(pos)) != static_cast<unsigned char>(*w))
            return false;
        ++pos;
    }
    return !needNonLetter || pos > m_reader.length() || !isAsciiLetter(m_reader.byteAt(pos));
}

namespace
{

// What peekAt asks of every byte: passed over (a control byte other than tab), or an ASCII letter.
constexpr uint8_t kPeekSkip = 1;
constexpr uint8_t kPeekLetter = 2;
struct PeekTable {
    uint8_t Class[256] = {};
    constexpr PeekTable()
    {
        for (int c = 0; c < 256; ++c)
            Class[c] = static_cast<uint8_t>((c < 32 && c != 9 ? kPeekSkip : 0)
                | ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? kPeekLetter : 0));
    }
};
constexpr PeekTable kPeekClass;

} // namespace

void TMgTagScanner::peekAt(Peek& peek, bool group) const
{
    const std::string& text = m_reader.text();
    const unsigned char* const data = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t at = m_reader.ReadPos >= 1 ? static_cast<size_t>(m_reader.ReadPos - 1) : 0;
    int n = 0;
    // Past the first three only a word's letters matter: a control word's own, or a group's first
    // word after its backslash.
    bool wordGoesOn = false;
    for (;;) {
        while (at < size && (kPeekClass.Class[data[at]] & kPeekSkip))
            ++at;
        if (at >= size) {
            // Past the end every character reads as 26, as peekText gives it.
            for (; n < 3; ++n) {
                peek.Raw[n] = peek.Up[n] = kMgEndOfText;
                peek.Pos[n] = static_cast<int>(size) + 1;
            }
            break;
        }
        const unsigned char c = data[at];
        const bool letter = kPeekClass.Class[c] & kPeekLetter;
        if (n >= 3 && !(wordGoesOn && letter))
            break;
        if (n == 0)
            wordGoesOn = letter || (group && c == '\\');
        peek.Raw[n] = c;
        peek.Up[n] = letter ? static_cast<unsigned char>(c & 0xDF) : c;
        peek.Pos[n] = static_cast<int>(at) + 1;
        ++at;
        if (++n == kPeekLength)
            break;
    }
    peek.Count = n;
}

bool TMgTagScanner::follows(const Peek& peek, const char* rest, bool needNonLetter) const
{
    int k = 0;
    for (; rest[k]; ++k) {
        if (k >= peek.Count || peek.Pos[k] > m_reader.length()
            || peek.Up[k] != static_cast<unsigned char>(rest[k]))
            return false;
    }
    if (!needNonLetter)
        return true;
    const int after = k == 0 ? m_reader.ReadPos : peek.Pos[k - 1] + 1;
    return after > m_reader.length() || !isAsciiLetter(m_reader.byteAt(after));
}

bool TMgTagScanner::breakWordAt(unsigned char c, const Peek& peek) const
{
    if (c != '\\')
        return false;
    switch (peek.Up[0]) {
    case 'P':
        return follows(peek, "PAR", true) || follows(peek, "PAGE", true);
    case 'L':
        return follows(peek, "LINE", true);
    case 'S':
        return follows(peek, "SECT", true);
    case 'C':
        return follows(peek, "CELL", true);
    case 'R':
        return follows(peek, "ROW", true);
    case 'T':
        return follows(peek, "TROWD", true);
    default:
        return false;
    }
}

bool TMgTagScanner::specialGroupAt(unsigned char c, const Peek& peek) const
{
    if (c != '{' || peek.Up[0] != '\\')
        return false;
    return follows(peek, "\\FIELD", true) || follows(peek, "\\PICT", true) || follows(peek, "\\OBJECT", true)
        || follows(peek, "\\SHPRSLT", true);
}

// Length of the rest of an opening delimiter at c (1 for "\\", 3 for "\'5c"), 0 when none.
int TMgTagScanner::delimiterRestAt(unsigned char c, const Peek& peek)
{
    if (c != '\\')
        return 0;
    if (peek.Raw[0] == '\\')
        return peek.Raw[1] == '*' ? 0 : 1;
    if (peek.Raw[0] == '\'' && peek.Raw[1] == '5' && peek.Up[2] == 'C')
        return 3;
    return 0;
}

namespace
{

// Whether the three characters after a backslash are the hex escape "'xy" (x, y upper case).
bool hexIs(unsigned char c, const unsigned char* up, char x, char y)
{
    return c == '\\' && up[0] == '\'' && up[1] == static_cast<unsigned char>(x)
        && up[2] == static_cast<unsigned char>(y);
}

} // namespace

TMgTagScanner::QuoteForm TMgTagScanner::quoteOpensAt(unsigned char c, const Peek& peek) const
{
    const unsigned char* up = peek.Up;
    if (c == '\\') {
        // After a backslash the forms differ in their first character: one test per form.
        switch (up[0]) {
        case '\'':
            if (hexIs(c, up, '9', '3') || hexIs(c, up, '9', '4'))
                return { 1, 4 };
            if (hexIs(c, up, 'A', 'B') || hexIs(c, up, 'B', 'B'))
                return { 3, 4 };
            return {};
        case 'L':
            if (follows(peek, "LQUOTE", true))
                return { 2, 7 };
            if (follows(peek, "LDBLQUOTE", false))
                return { 8, 10 };
            return {};
        case 'R':
            if (follows(peek, "RDBLQUOTE", false))
                return { 8, 10 };
            if (follows(peek, "RQUOTE", true))
                return { 2, 7 };
            return {};
        default:
            return {};
        }
    }
    switch (c) {
    case 147:
    case 148:
        return { 1, 1 };
    case 171:
    case 187:
        return { 3, 1 };
    case '"':
        return { 4, 1 };
    case '\'':
        return { 5, 1 };
    case '`':
        return { 6, 1 };
    case '~':
        return { 7, 1 };
    default:
        return {};
    }
}

// Length of the form at c that closes the open quote, 0 when it does not close it.
int TMgTagScanner::quoteClosesAt(unsigned char c, const Peek& peek) const
{
    switch (m_quoteKind) {
    case 1:
    case 8:
        if (c == 148)
            return 1;
        if (hexIs(c, peek.Up, '9', '4'))
            return 4;
        return c == '\\' && follows(peek, "RDBLQUOTE", false) ? 10 : 0;
    case 2:
    case 5:
        if (c == '\'')
            return 1;
        return c == '\\' && follows(peek, "RQUOTE", true) ? 7 : 0;
    case 3:
        if (c == 187)
            return 1;
        return hexIs(c, peek.Up, 'B', 'B') ? 4 : 0;
    case 4:
        return c == '"' ? 1 : 0;
    case 6:
        return c == '`' ? 1 : 0;
    case 7:
        return c == '~' ? 1 : 0;
    default:
        return 0;
    }
}

// Table mode on, just before the word whose backslash was just read.
void TMgTagScanner::tableModeOnBeforeCurrent()
{
    const int after = m_reader.ReadPos;
    m_reader.ReadPos = after - 1;
    m_records.writeTextBlock();
    m_records.writeModeOn();
    m_reader.ReadPos = after;
}

bool TMgTagScanner::readDocumentTable(unsigned char c, const Peek& peek)
{
    if (c != '{' || peek.Up[0] != '\\')
        return false;
    if (!m_tables.FontTableRead && follows(peek, "\\FONTTBL", true))
        return readDocumentTableOf(KnownWord::FontTable);
    if (!m_tables.ColorTableRead && follows(peek, "\\COLORTBL", true))
        return readDocumentTableOf(KnownWord::ColorTable);
    if (!m_tables.StyleSheetRead && follows(peek, "\\STYLESHEET", true))
        return readDocumentTableOf(KnownWord::StyleSheet);
    if (!m_tables.InfoGroupRead && follows(peek, "\\INFO", true))
        return readDocumentTableOf(KnownWord::Info);
    return false;
}

bool TMgTagScanner::readDocumentTableOf(KnownWord word)
{
    switch (word) {
    case KnownWord::FontTable:
        if (m_tables.FontTableRead)
            return false;
        readFontTable(m_reader, m_tables, m_charset);
        m_records.writeMark(TMgRecordKind::FontTableMark);
        m_tables.FontTableRead = true;
        return true;
    case KnownWord::ColorTable:
        if (m_tables.ColorTableRead)
            return false;
        readColorTable(m_reader, m_tables);
        m_records.writeMark(TMgRecordKind::ColorTableMark);
        m_tables.ColorTableRead = true;
        return true;
    case KnownWord::StyleSheet:
        if (m_tables.StyleSheetRead)
            return false;
        readGroupList(m_reader, m_tables.edit().StyleList, 11);
        m_records.writeMark(TMgRecordKind::StyleSheetMark);
        m_tables.StyleSheetRead = true;
        return true;
    case KnownWord::Info:
        if (m_tables.InfoGroupRead)
            return false;
        m_reader.skipChars(5); // \info
        skipGroup(m_reader);
        m_records.writeMark(TMgRecordKind::InfoMark);
        m_tables.InfoGroupRead = true;
        return true;
    default:
        return false;
    }
}

// Passes over a field, picture, object or shape result whose "{" has just been read. Only
// unescaped braces count, and the data of \binN is passed over unread.
void TMgTagScanner::skipSpecialGroup()
{
    const std::string_view text(m_reader.text());
    int depth = 1;
    unsigned char c;
    while (depth > 0 && m_reader.next(c)) {
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (c == '\\') {
            const size_t at = static_cast<size_t>(m_reader.ReadPos - 2); // 0-based index of the backslash
            const RtfControlWord w = parseRtfControl(text, at);
            m_reader.ReadPos = static_cast<int>(at + w.Length) + 1;
            // N is the file's number, however large: it moves at most to the end.
            if (w.Word == "bin" && w.HasNumber && w.Number > 0) {
                const int64_t rest = int64_t { m_reader.length() } + 1 - m_reader.ReadPos;
                m_reader.ReadPos += static_cast<int>(std::min<int64_t>(w.Number, rest));
            }
        }
    }
}

namespace
{

// The first characters of the words tested after a backslash (break words, table words and the
// delimiters), and after a "{\" (document tables and special groups), either case.
struct WordStartTable {
    bool AfterBackslash[256] = {};
    bool AfterGroup[256] = {};
    constexpr WordStartTable()
    {
        for (const char c :
            { 'P', 'L', 'S', 'C', 'R', 'T', 'I', 'p', 'l', 's', 'c', 'r', 't', 'i', '\\', '\'' })
            AfterBackslash[static_cast<unsigned char>(c)] = true;
        for (const char c : { 'F', 'C', 'S', 'I', 'P', 'O', 'f', 'c', 's', 'i', 'p', 'o' })
            AfterGroup[static_cast<unsigned char>(c)] = true;
    }
};
constexpr WordStartTable kWordStart;

// Control bytes other than tab are passed over when words are read: where one stands, only the
// long way can tell.
constexpr bool passedOver(unsigned char c)
{
    return c < 32 && c != 9;
}

} // namespace

[[gnu::always_inline]] inline bool TMgTagScanner::mayBeWordAt(unsigned char c, size_t at) const
{
    const std::string& text = m_reader.text();
    if (at >= text.size())
        return true;
    const auto first = static_cast<unsigned char>(text[at]);
    if (passedOver(first))
        return true;
    if (c == '\\')
        return kWordStart.AfterBackslash[first];
    if (first != '\\')
        return false;
    if (at + 1 >= text.size())
        return true;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    return passedOver(second) || kWordStart.AfterGroup[second];
}

TMgTagScanner::KnownWord TMgTagScanner::knownWordAt(unsigned char c, size_t at) const
{
    const std::string& text = m_reader.text();
    const size_t size = text.size();
    if (c == '{') {
        if (at >= size || text[at] != '\\')
            return KnownWord::Unsure;
        ++at;
    }
    size_t end = at;
#if defined(__SSE2__)
    // A word's letters, sixteen bytes at a time.
    while (end + 16 <= size) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + end));
        const __m128i t = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
        const auto letters
            = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(25)), t)));
        if (letters != 0xFFFFu) {
            end += static_cast<size_t>(__builtin_ctz(~letters));
            break;
        }
        end += 16;
    }
    if (end + 16 > size)
#endif
        while (end < size && (kPeekClass.Class[static_cast<unsigned char>(text[end])] & kPeekLetter))
            ++end;
    // A control byte in or right after the letters lets the word go on past it: the long way.
    if (end == at || end >= size || passedOver(static_cast<unsigned char>(text[end])))
        return KnownWord::Unsure;
    // The word's first eight bytes as one number: each word it may be is compared in one step,
    // once its first letter and length have chosen it.
    const size_t length = end - at;
    uint64_t head = 0;
    if (size - at >= 8)
        std::memcpy(&head, text.data() + at, 8);
    else
        for (size_t k = 0; k < size - at; ++k)
            head |= uint64_t { static_cast<unsigned char>(text[at + k]) } << (8 * k);
    auto is = [&](const CommandPrefix& word) { return length == word.Length && word.startsWith(head); };
    auto startsAs = [&](const CommandPrefix& word) { return length >= word.Length && word.startsWith(head); };
    auto either = [](bool found, KnownWord known) { return found ? known : KnownWord::None; };
    static constexpr CommandPrefix kFontTable("FONTTBL"), kField("FIELD"), kColorTable("COLORTBL"),
        kCell("CELL"), kSection("SECT"), kStyleSheet("STYLESHEET"), kShapeResult("SHPRSLT"), kInfo("INFO"),
        kInTable("INTBL"), kPicture("PICT"), kPar("PAR"), kPage("PAGE"), kParagraphDefaults("PARD"),
        kObject("OBJECT"), kLine("LINE"), kRow("ROW"), kRowDefaults("TROWD");
    // The one word longer than eight letters ends in "ET".
    auto styleSheet = [&] {
        return is(kStyleSheet) && (text[at + 8] & 0xDF) == 'E' && (text[at + 9] & 0xDF) == 'T';
    };
    const bool group = c == '{';
    switch (text[at] & 0xDF) {
    case 'F':
        return !group         ? KnownWord::None
            : is(kFontTable) ? KnownWord::FontTable
                             : either(is(kField), KnownWord::SpecialGroup);
    case 'C':
        return group ? either(is(kColorTable), KnownWord::ColorTable) : either(is(kCell), KnownWord::Break);
    case 'S':
        return !group       ? either(is(kSection), KnownWord::Break)
            : styleSheet() ? KnownWord::StyleSheet
                           : either(is(kShapeResult), KnownWord::SpecialGroup);
    case 'I':
        return group ? either(is(kInfo), KnownWord::Info) : either(startsAs(kInTable), KnownWord::InTable);
    case 'P':
        if (group)
            return either(is(kPicture), KnownWord::SpecialGroup);
        if (is(kPar) || is(kPage))
            return KnownWord::Break;
        return either(m_inTable && !m_rowStarted && startsAs(kParagraphDefaults), KnownWord::ParagraphDefaults);
    case 'O':
        return either(group && is(kObject), KnownWord::SpecialGroup);
    case 'L':
        return either(!group && is(kLine), KnownWord::Break);
    case 'R':
        return either(!group && is(kRow), KnownWord::Row);
    case 'T':
        return either(!group && is(kRowDefaults), KnownWord::RowDefaults);
    default:
        return KnownWord::None;
    }
}

[[gnu::always_inline]] inline bool TMgTagScanner::plainParAt(size_t at) const
{
    const std::string& text = m_reader.text();
    if (at + 2 >= text.size())
        return false;
    // The three letters in one test: only "P" and "p" are "p" with the lower-case bit set, and so on.
    const auto* const letters = reinterpret_cast<const unsigned char*>(text.data() + at);
    if ((((letters[0] | 0x20) ^ 'p') | ((letters[1] | 0x20) ^ 'a') | ((letters[2] | 0x20) ^ 'r')) != 0)
        return false;
    if (at + 3 >= text.size())
        return true;
    const auto after = static_cast<unsigned char>(text[at + 3]);
    if (isAsciiLetter(after))
        return false;
    // In a table row's last paragraph a "d" after control bytes would still make the word \pard.
    return !(m_inTable && !m_rowStarted) || after >= 32 || after == 9;
}

TMgRawTag::operator const std::string&() const
{
    return m_scanner->rawRoom();
}

const std::string& TMgTagScanner::rawRoom()
{
    if (m_rawText.data() != m_raw.data()) {
        m_raw.assign(m_rawText);
        m_rawText = m_raw;
    }
    return m_raw;
}

namespace
{

#if defined(__SSE2__)
// The bytes of v from low to low + span, as a byte mask.
inline __m128i bytesWithin(__m128i v, int low, int span)
{
    const __m128i t = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(low)));
    return _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(static_cast<char>(span))), t);
}

// The bytes of the sixteen at p that cleaning does not keep as they are (kPlainTagText), as a
// mask: every byte but 33 to 126 without the quotes, brackets, backslash, braces and "^".
inline unsigned uncleanBytes(const char* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto within = [&v](int low, int span) { return bytesWithin(v, low, span); };
    __m128i marks = _mm_or_si128(within('[', 3), within('}', 1)); // [ \ ] ^ and } ~
    marks = _mm_or_si128(
        marks, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\''))));
    marks = _mm_or_si128(
        marks, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('`')), _mm_cmpeq_epi8(v, _mm_set1_epi8('{'))));
    const __m128i clean = _mm_andnot_si128(marks, within(33, 126 - 33));
    return ~static_cast<unsigned>(_mm_movemask_epi8(clean)) & 0xFFFFu;
}

// The bytes of the sixteen at p that a quoted literal does not keep as they are, or that may
// close it: every byte but 32 to 126 without the backslash, braces and "^", and every `close`.
inline unsigned quotedStopBytes(const char* p, char close)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i ascii = bytesWithin(v, ' ', 126 - 32);
    __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(v, _mm_set1_epi8('^')));
    marks = _mm_or_si128(
        marks, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('{')), _mm_cmpeq_epi8(v, _mm_set1_epi8('}'))));
    marks = _mm_or_si128(marks, _mm_cmpeq_epi8(v, _mm_set1_epi8(close)));
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(marks, ascii))) & 0xFFFFu;
}
#endif

} // namespace

[[gnu::always_inline]] inline bool TMgTagScanner::cleanTagAt(size_t from, size_t& cleanTo)
{
    cleanTo = from;
#if defined(__SSE2__)
    const std::string& text = m_reader.text();
    const size_t limit = std::min(text.size(), from + static_cast<size_t>(kMaxRawTag - 1));
    for (size_t end = from; end + 16 <= limit; end += 16, cleanTo = end) {
        if (const unsigned unclean = uncleanBytes(text.data() + end)) {
            end += static_cast<size_t>(__builtin_ctz(unclean));
            cleanTo = end;
            if (end + 2 >= text.size() || text[end] != '\\' || text[end + 1] != '\\')
                return false;
            const auto after = static_cast<unsigned char>(text[end + 2]);
            if ((after < 32 && after != 9) || after == '*')
                return false;
            m_rawText = std::string_view(text.data() + from, end - from);
            m_reader.ReadPos = static_cast<int>(end) + 3;
            m_rawClean = m_rawPlain = true;
            return true;
        }
    }
#endif
    return false;
}

TMgRawTag TMgTagScanner::ReadUpToTag()
{
    m_raw.clear();
    m_rawText = {};
    m_rawPlain = false;
    m_rawClean = false;
    Peek peek;
    const std::string& text = m_reader.text();
    const size_t size = text.size();
    // The text run grows from stop to stop and is written once, when another record or a tag
    // comes, up to where it had grown: as if it had been lengthened at every stop.
    int textTo = 0;
    // The plain text before the last stop. What it adds to the run is found only where the run is
    // written: most stops lengthen the run past it (textTo only grows, so the larger end holds).
    size_t plainFrom = 0;
    size_t plainTo = 0;
    auto flushText = [&] {
        if (plainTo > plainFrom) {
            textTo = std::max(textTo, m_reader.endOfReadable(plainFrom, plainTo));
            plainTo = plainFrom;
        }
        if (textTo != 0) {
            m_records.writeTextBlockTo(textTo);
            textTo = 0;
        }
    };
    for (;;) {
        // Plain text only lengthens the run: jump to the next backslash or brace.
        const size_t from = m_reader.ReadPos >= 1 ? static_cast<size_t>(m_reader.ReadPos - 1) : 0;
        const size_t stop = from < size ? m_reader.nextStop(from) : size;
        plainFrom = from;
        plainTo = stop;
        if (stop >= size) {
            // Control bytes at the very end still belong to the text.
            m_reader.ReadPos = std::max(m_reader.ReadPos, static_cast<int>(size) + 1);
            textTo = m_reader.ReadPos;
            break;
        }
        const auto c = static_cast<unsigned char>(text[stop]);
        m_reader.ReadPos = static_cast<int>(stop) + 2;
        if (c == '\\') {
            // The usual opening delimiter and the usual paragraph mark, tested in place.
            const size_t at = stop + 1;
            if (at + 1 < size && text[at] == '\\') {
                const auto after = static_cast<unsigned char>(text[at + 1]);
                if ((after >= 32 || after == 9) && after != '*') {
                    flushText();
                    m_tagStartPos = m_reader.ReadPos - 1;
                    size_t cleanTo = 0;
                    if (cleanTagAt(at + 1, cleanTo))
                        return TMgRawTag(*this, m_rawText);
                    return TMgRawTag(*this, readRawTag(1, cleanTo));
                }
            }
            if (plainParAt(at)) {
                // A break, and the text run goes on over it. Its letters and the line break after
                // them hold no stop: the next one is looked for past them.
                m_lastBreakPos = m_reader.ReadPos - 1;
                size_t next = at + 3;
                // Mostly a carriage return and a line feed, tested together.
                if (next + 1 < size && text[next] == '\r' && text[next + 1] == '\n')
                    next += 2;
                while (next < size && (text[next] == '\r' || text[next] == '\n'))
                    ++next;
                textTo = m_reader.endOfReadable(at, next);
                m_reader.ReadPos = static_cast<int>(next) + 1;
                continue;
            }
        }
        if (!mayBeWordAt(c, stop + 1)) {
            // No word the scanner knows starts here: the run goes on.
            textTo = m_reader.ReadPos;
            continue;
        }
        const KnownWord word = knownWordAt(c, stop + 1);
        if (word == KnownWord::None) {
            // A word read whole that names none the scanner tests: as the long way ends for it.
            if (c == '{')
                flushText();
            textTo = m_reader.ReadPos;
            continue;
        }
        if (word != KnownWord::Unsure) {
            // A word read whole: taken as the long way below takes it, without reading it again.
            const int wordPos = m_reader.ReadPos - 1;
            switch (word) {
            case KnownWord::Break:
                m_lastBreakPos = wordPos;
                break;
            case KnownWord::Row:
                m_lastBreakPos = wordPos;
                m_reader.ReadPos += 3;
                textTo = m_reader.ReadPos;
                flushText();
                m_records.writeModeOff();
                m_inTable = m_rowStarted = false;
                continue;
            case KnownWord::RowDefaults:
                m_lastBreakPos = wordPos;
                flushText();
                tableModeOnBeforeCurrent();
                m_inTable = m_rowStarted = true;
                break;
            case KnownWord::InTable:
                flushText();
                tableModeOnBeforeCurrent();
                m_inTable = true;
                break;
            case KnownWord::ParagraphDefaults:
                m_reader.ReadPos += 4;
                textTo = m_reader.ReadPos;
                flushText();
                m_records.writeModeOff();
                m_inTable = false;
                continue;
            case KnownWord::SpecialGroup:
                flushText();
                skipSpecialGroup();
                m_records.writeCopyBlock();
                continue;
            default:
                // A document table, read where it is still unread.
                flushText();
                if (readDocumentTableOf(word))
                    continue;
                break;
            }
            textTo = m_reader.ReadPos;
            continue;
        }
        peekAt(peek, c == '{');
        const int cPos = m_reader.ReadPos - 1;
        if (breakWordAt(c, peek))
            m_lastBreakPos = cPos;
        if (c == '{') {
            if (peek.Up[0] == '\\') {
                // A table or special group ends the run before its brace.
                flushText();
                if (readDocumentTable(c, peek))
                    continue;
                if (specialGroupAt(c, peek)) {
                    skipSpecialGroup();
                    m_records.writeCopyBlock();
                    continue;
                }
            }
            textTo = m_reader.ReadPos;
            continue;
        }
        // The words tested here start with different characters: one test per backslash.
        switch (peek.Up[0]) {
        case 'T':
            if (follows(peek, "TROWD", true)) {
                flushText();
                tableModeOnBeforeCurrent();
                m_inTable = m_rowStarted = true;
                textTo = m_reader.ReadPos;
                continue;
            }
            break;
        case 'R':
            if (follows(peek, "ROW", true)) {
                m_reader.skipChars(3);
                textTo = m_reader.ReadPos;
                flushText();
                m_records.writeModeOff();
                m_inTable = m_rowStarted = false;
                continue;
            }
            break;
        case 'I':
            if (follows(peek, "INTBL", false)) {
                flushText();
                tableModeOnBeforeCurrent();
                m_inTable = true;
                textTo = m_reader.ReadPos;
                continue;
            }
            break;
        case 'P':
            if (m_inTable && !m_rowStarted && follows(peek, "PARD", false)) {
                m_reader.skipChars(4);
                textTo = m_reader.ReadPos;
                flushText();
                m_records.writeModeOff();
                m_inTable = false;
                continue;
            }
            break;
        case '\\':
        case '\'':
            if (const int rest = delimiterRestAt(c, peek)) {
                flushText();
                m_tagStartPos = cPos;
                return TMgRawTag(*this, readRawTag(rest));
            }
            break;
        default:
            break;
        }
        textTo = m_reader.ReadPos;
    }
    flushText();
    return TMgRawTag(*this, m_rawText);
}

void TMgTagScanner::appendPlain(unsigned char c, const Peek& peek, std::string& raw, int& count)
{
    if (c == '\\') {
        if (peek.Raw[0] == '\'') {
            raw.push_back('\\');
            raw.append(reinterpret_cast<const char*>(peek.Raw), 3);
            count += 4;
            m_reader.skipChars(3);
            return;
        }
        if (peek.Raw[0] == '~') {
            raw += "\\~";
            count += 2;
            m_reader.skipChars(1);
            return;
        }
    }
    raw.push_back(static_cast<char>(c));
    ++count;
}

namespace
{

// Characters that may open or close a quote, or start a word or group, inside a tag.
constexpr bool plainInTagChar(unsigned char c)
{
    switch (c) {
    case '\\':
    case '{':
    case '"':
    case '\'':
    case '`':
    case '~':
    case 147:
    case 148:
    case 171:
    case 187:
        return false;
    default:
        return true;
    }
}

// Asked for every character of every tag: whether it is plain, and whether it goes on a run of
// plain characters (control bytes other than tab and line feed end a run). A tag read in one run
// is also told whether cleaning keeps every character as it is: outside a quoted literal a clean
// character, inside one any character of tag text (blanks and brackets stay there).
enum : unsigned char { kRunChar = 1, kCleanChar = 2, kQuotedCleanChar = 4 };
struct PlainTable {
    bool Plain[256] = {};
    bool Run[256] = {};
    unsigned char RunKind[256] = {};
    constexpr PlainTable()
    {
        for (int c = 0; c < 256; ++c) {
            const auto b = static_cast<unsigned char>(c);
            Plain[c] = plainInTagChar(b);
            Run[c] = Plain[c] && (b >= 32 || b == 9 || b == 10);
            RunKind[c] = static_cast<unsigned char>((Run[c] ? kRunChar : 0)
                | (kPlainTagText.Is[c] ? kCleanChar : 0) | (tagTextChar(b) ? kQuotedCleanChar : 0));
        }
    }
};
constexpr PlainTable kPlain;

// The byte that closes a quote opened by a one-byte quote character, 0 for every other byte.
struct QuoteCloseTable {
    unsigned char Close[256] = {};
    constexpr QuoteCloseTable()
    {
        for (const int c : { 34, 39, 96, 126 })
            Close[c] = static_cast<unsigned char>(c);
        Close[147] = Close[148] = 148;
        Close[171] = Close[187] = 187;
    }
};
constexpr QuoteCloseTable kQuoteClose;

inline bool plainInTag(unsigned char c)
{
    return kPlain.Plain[c];
}

#if defined(__SSE2__)
// Where a quoted literal opened at the 0-based index open ends (the index after its closing
// byte) when it is clean text closed within limit; 0 for any other, which the byte loop reads.
size_t cleanLiteralEnd(const std::string& text, size_t open, size_t limit)
{
    const unsigned char close = kQuoteClose.Close[static_cast<unsigned char>(text[open])];
    if (close == 0)
        return 0;
    for (size_t at = open + 1; at + 16 <= limit; at += 16) {
        if (const unsigned stops = quotedStopBytes(text.data() + at, static_cast<char>(close))) {
            at += static_cast<size_t>(__builtin_ctz(stops));
            return static_cast<unsigned char>(text[at]) == close ? at + 1 : 0;
        }
    }
    return 0;
}
#endif

} // namespace

int TMgTagScanner::plainDelimiterAhead() const
{
    const int at = m_reader.ReadPos;
    if (at + 1 > m_reader.length() || m_reader.byteAt(at) != '\\')
        return 0;
    const unsigned char after = m_reader.byteAt(at + 1);
    return (after >= 32 || after == 9) && after != '*' ? 1 : 0;
}

std::string_view TMgTagScanner::readRawTag(int openingRest, size_t cleanTo)
{
    Peek peek;
    m_reader.skipChars(openingRest);
    const int afterOpening = m_reader.ReadPos;
    std::string& raw = m_raw;
    raw.clear();
    int count = 0;
    bool closed = false;
    m_quoteKind = 0;
    const std::string& text = m_reader.text();
    {
        // Most tags are a run of plain characters closed by a plain delimiter: taken at once.
        const size_t from = static_cast<size_t>(afterOpening - 1);
        const size_t limit = std::min(text.size(), from + static_cast<size_t>(kMaxRawTag - 1));
        // Quotes of one byte are taken here too, as the long way takes them: a quote character
        // opens a literal closed by its own closing byte, and any other quote character inside it
        // is text. A code or control byte stops the run; inside a literal the long way decides.
        size_t end = std::max(from, cleanTo);
        bool quoted = false;
#if defined(__SSE2__)
        // Most tags are clean name text up to their closing delimiter: sixteen bytes are tested at
        // once up to the first that is not, where the byte loop below goes on. A literal of clean
        // text closed by its own byte is passed over as the byte loop would pass it.
        while (end + 16 <= limit) {
            if (const unsigned unclean = uncleanBytes(text.data() + end)) {
                end += static_cast<size_t>(__builtin_ctz(unclean));
                // The usual end: a plain closing delimiter right after the clean text.
                if (end + 2 < text.size() && text[end] == '\\' && text[end + 1] == '\\') {
                    const auto after = static_cast<unsigned char>(text[end + 2]);
                    if ((after >= 32 || after == 9) && after != '*') {
                        m_rawText = std::string_view(text.data() + from, end - from);
                        m_reader.ReadPos = static_cast<int>(end) + 3;
                        m_rawClean = true;
                        m_rawPlain = !quoted;
                        return m_rawText;
                    }
                }
                const size_t literalEnd = cleanLiteralEnd(text, end, limit);
                if (literalEnd == 0)
                    break;
                end = literalEnd;
                quoted = true;
                continue;
            }
            end += 16;
        }
#endif
        // What a character must be for cleaning to keep it, outside or inside a literal.
        unsigned char need = kCleanChar;
        unsigned char unclean = 0;
        unsigned char quoteClose = 0;
        for (; end < limit; ++end) {
            const auto b = static_cast<unsigned char>(text[end]);
            const unsigned char kind = kPlain.RunKind[b];
            if (kind & kRunChar) {
                unclean |= need & ~kind;
                continue;
            }
            const unsigned char close = kQuoteClose.Close[b];
            if (close == 0)
                break;
            if (quoteClose == 0) {
                quoteClose = close;
                need = kQuotedCleanChar;
                quoted = true;
            } else if (b == quoteClose) {
                quoteClose = 0;
                need = kCleanChar;
            }
        }
        if (quoteClose == 0 && end + 2 < text.size() && text[end] == '\\' && text[end + 1] == '\\') {
            const auto after = static_cast<unsigned char>(text[end + 2]);
            if ((after >= 32 || after == 9) && after != '*') {
                // Answered where it stands: no copy.
                m_rawText = std::string_view(text.data() + from, end - from);
                m_reader.ReadPos = static_cast<int>(end) + 3;
                m_rawClean = unclean == 0;
                m_rawPlain = m_rawClean && !quoted;
                return m_rawText;
            }
        }
    }
    unsigned char c;
    while (count < kMaxRawTag && m_reader.next(c)) {
        if (plainInTag(c)) {
            // A run of plain characters goes over at once, as reading it one by one would take
            // it: control bytes other than tab and line feed end the run.
            const size_t from = static_cast<size_t>(m_reader.ReadPos - 2);
            const size_t limit
                = std::min(text.size(), from + static_cast<size_t>(kMaxRawTag - std::min(count, kMaxRawTag)));
            size_t end = from + 1;
            while (end < limit) {
                if (!kPlain.Run[static_cast<unsigned char>(text[end])])
                    break;
                ++end;
            }
            raw.append(text, from, end - from);
            count += static_cast<int>(end - from);
            m_reader.ReadPos = static_cast<int>(end) + 1;
            continue;
        }
        if (m_quoteKind == 0 && c == '\\' && plainDelimiterAhead()) {
            // The usual closing delimiter.
            m_reader.skipChars(1);
            closed = true;
            break;
        }
        if (c == '\\' || c == '{')
            peekAt(peek, c == '{');
        else
            peek.Raw[0] = peek.Up[0] = 0; // only a backslash is tested against what follows
        if (m_quoteKind == 0) {
            const QuoteForm open = quoteOpensAt(c, peek);
            if (open.Kind != 0) {
                raw.push_back(static_cast<char>(c));
                raw.append(reinterpret_cast<const char*>(peek.Raw), static_cast<size_t>(open.Length - 1));
                m_reader.skipChars(open.Length - 1);
                count += open.Length;
                m_quoteKind = open.Kind;
                continue;
            }
            if (const int rest = delimiterRestAt(c, peek)) {
                m_reader.skipChars(rest);
                closed = true;
                break;
            }
            const bool ends = breakWordAt(c, peek) || specialGroupAt(c, peek);
            appendPlain(c, peek, raw, count);
            if (ends)
                break;
            continue;
        }
        if (const int len = quoteClosesAt(c, peek)) {
            raw.push_back(static_cast<char>(c));
            raw.append(reinterpret_cast<const char*>(peek.Raw), static_cast<size_t>(len - 1));
            m_reader.skipChars(len - 1);
            count += len;
            // A literal opened by a word takes the blank after its closing form too.
            if ((m_quoteKind == 2 || m_quoteKind == 8) && m_reader.peekText(1) == " ") {
                raw.push_back(' ');
                ++count;
                m_reader.skipChars(1);
            }
            m_quoteKind = 0;
            continue;
        }
        if (const int rest = delimiterRestAt(c, peek)) {
            raw.push_back('\\');
            raw.append(reinterpret_cast<const char*>(peek.Raw), static_cast<size_t>(rest));
            m_reader.skipChars(rest);
            count += rest + 1;
            continue;
        }
        appendPlain(c, peek, raw, count);
    }
    m_quoteKind = 0;
    if (closed)
        return m_rawText = raw;
    // No complete tag: the opening delimiter is plain document text.
    m_reader.ReadPos = afterOpening;
    m_records.writeTextBlock();
    raw.clear();
    return m_rawText = raw;
}

namespace
{

// The usual stretch before a block command alone in its paragraph: the last paragraph mark, and
// then only line breaks or blanks. Such a stretch cleans to nothing; any other goes the long way.
bool parThenBlanks(std::string_view s)
{
    if (s.size() < 4 || s[0] != '\\' || s[1] != 'p' || s[2] != 'a' || s[3] != 'r')
        return false;
    for (size_t i = 4; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) > 32)
            return false;
    return true;
}

} // namespace

// Whether tag text other than a blank stands at the 1-based position pos: a character of text, or
// an escaped backslash or brace. Whatever paragraph mark follows, the stretch up to it holds text.
[[gnu::always_inline]] inline bool TMgTagScanner::textFollowsAt(int pos) const
{
    const std::string& text = m_reader.text();
    const auto at = static_cast<size_t>(pos - 1);
    if (pos < 1 || at >= text.size())
        return false;
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '\\')
        return at + 1 < text.size() && (text[at + 1] == '\\' || text[at + 1] == '{' || text[at + 1] == '}');
    return isTagTextChar(c) && !BlankSink::blank(static_cast<char>(c));
}

// Whether a \par word, its letters together and no letter or digit after it, starts at the
// 1-based position pos.
[[gnu::always_inline]] inline bool TMgTagScanner::plainParAtPos(int pos) const
{
    const std::string& text = m_reader.text();
    const auto at = static_cast<size_t>(pos - 1);
    if (pos < 1 || at + 3 >= text.size() || text[at] != '\\' || (text[at + 1] | 0x20) != 'p'
        || (text[at + 2] | 0x20) != 'a' || (text[at + 3] | 0x20) != 'r')
        return false;
    return at + 4 >= text.size() || !isAlnum(static_cast<unsigned char>(text[at + 4]));
}

std::string TMgTagScanner::TakeCommandParagraph()
{
    const int start = m_reader.ReadPos;
    // The paragraph holds text after the command: nothing to look for, whatever stands before it.
    if (textFollowsAt(start))
        return {};
    if (m_lastBreakPos >= 1 && m_lastBreakPos < m_tagStartPos) {
        const std::string_view before = m_reader.slice(m_lastBreakPos, m_tagStartPos);
        if (!parThenBlanks(before) && !CleansToNothing(before))
            return {};
    }
    int parPos = -1;
    unsigned char c;
    if (plainParAtPos(start)) {
        // The usual paragraph mark right after the tag: nothing between to test.
        m_lastBreakPos = start;
        m_reader.ReadPos = start + 4;
        const std::string& text = m_reader.text();
        auto pos = static_cast<size_t>(start + 3);
        while (pos < text.size() && passedOver(static_cast<unsigned char>(text[pos])))
            ++pos;
        if (pos < text.size() && text[pos] == ' ')
            m_reader.ReadPos = static_cast<int>(pos) + 2;
        return {};
    }
    for (m_reader.ReadPos = m_reader.nextBackslash(); m_reader.next(c);
         m_reader.ReadPos = m_reader.nextBackslash()) {
        // Most backslashes start another word: its first letter tells, unless a control byte
        // stands there.
        if (m_reader.ReadPos <= m_reader.length()) {
            const unsigned char first = m_reader.byteAt(m_reader.ReadPos);
            if (!passedOver(first) && (first | 0x20) != 'p')
                continue;
        }
        if (wordAt(c, "\\PAR", false) && !isAlnum(m_reader.rawByteAfter(3))) {
            parPos = m_reader.ReadPos - 1;
            break;
        }
    }
    if (parPos < 0) {
        m_reader.ReadPos = start;
        return {};
    }
    const std::string_view between = m_reader.slice(start, parPos);
    std::string codes;
    BlankCodesSink sink { codes };
    walkTag(between, sink);
    if (!sink.Blank) {
        m_reader.ReadPos = start;
        return {};
    }
    m_lastBreakPos = parPos;
    m_reader.skipChars(3);
    if (m_reader.peekText(1) == " ")
        m_reader.skipChars(1);
    return codes;
}

} // namespace mg
