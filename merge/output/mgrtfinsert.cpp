// Inserting a whole RTF document into the letter (the FRTF format function). The inserted
// document's header is dropped; its fonts, colours and styles join the letter's tables under new
// numbers, its body is renumbered to them and written inside a group of its own, so its
// formatting ends where it ends. Unless eoKeepFrtfPar is set, its last paragraph mark is left
// out, so the inserted text runs on into the letter's paragraph.

#include "merge/mgbasereport.h"
#include "merge/output/mgrtfwords.h"

#include <map>

namespace mg
{

namespace
{

// Index just after the group that opens at s[open], counting only unescaped braces and passing
// over the data of \binN.
size_t groupEnd(std::string_view s, size_t open)
{
    // s[open] is the first brace counted, so depth is 1 after it and the group ends when depth
    // returns to 0; an unclosed group runs to s.size().
    int depth = 0;
    size_t i = open;
    while (i < s.size()) {
        const char c = s[i];
        // Control words and symbols are passed over whole, so an escaped brace such as \{ never
        // changes the depth; the step of at least one keeps the loop moving.
        if (c == '\\') {
            const RtfControlWord w = parseRtfControl(s, i);
            i += std::max<size_t>(1, w.Length);
            // The \bin data may hold any byte, braces included, so it is skipped by its count,
            // clamped so i never passes the end.
            if (w.Word == "bin" && w.HasNumber && w.Number > 0)
                i += std::min(static_cast<size_t>(w.Number), s.size() - std::min(i, s.size()));
            continue;
        }
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return i + 1;
        ++i;
    }
    return s.size();
}

// The number after "{\f" of a font line, -1 when the line has none.
long fontNumber(const std::string& line)
{
    // A font line needs "{\f" and a digit at index 3: "{\f12\fnil x;}" gives 12, while "{\fonttbl"
    // gives -1.
    if (line.size() < 6 || line.compare(0, 3, "{\\f") != 0
        || !isAsciiDigit(static_cast<unsigned char>(line[3])))
        return -1;
    return std::strtol(line.c_str() + 3, nullptr, 10);
}

// The number of a style line ("{\s3", "{\*\cs10", "{\ds2", ...), -1 when it has none.
long styleNumber(const std::string& line)
{
    // Bytes below 32, such as line breaks inside the entry, are dropped first so they cannot stand
    // between the head and its number.
    std::string s;
    for (const char c : line)
        if (static_cast<unsigned char>(c) >= 32)
            s.push_back(c);
    // Each head is tried in turn: "{\*\cs10" misses "{\s", matches the second and gives 10.
    for (const char* head : { "{\\s", "{\\*\\cs", "{\\*\\ds", "{\\cs", "{\\ds" }) {
        const size_t len = std::char_traits<char>::length(head);
        if (s.compare(0, len, head) == 0 && s.size() > len
            && isAsciiDigit(static_cast<unsigned char>(s[len])))
            return std::strtol(s.c_str() + len, nullptr, 10);
    }
    return -1;
}

template <typename Lines, typename NumberOf> long highestNumber(const Lines& lines, NumberOf numberOf)
{
    // An empty list gives -1, so added entries are then numbered from 0.
    long highest = -1;
    for (const std::string_view line : lines)
        highest = std::max(highest, numberOf(std::string(line)));
    return highest;
}

// Moves one inserted document into the letter: readHeader fills the number maps, writeBody
// renumbers the body through them, and insert wraps the result in a group.
class RtfInserter
{
public:
    RtfInserter(TMgDocumentTables& tables, uint8_t charset)
        : m_tables(tables)
        , m_charset(charset)
    {
    }

    std::string insert(std::string_view rtf, bool keepLastPar)
    {
        // Input that does not start, after whitespace, with "{\rtf" is inserted as escaped plain
        // text.
        const size_t start = rtf.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos || rtf.compare(start, 5, "{\\rtf") != 0)
            return EscapeRtfText(rtf);
        rtf = rtf.substr(start);
        readHeader(rtf);
        std::string body = writeBody(rtf);
        // m_lastPar is an offset into body, the last paragraph mark writeBody recorded, so it is
        // erased before anything is put in front of the body.
        if (!keepLastPar && m_lastPar != std::string::npos)
            body.erase(m_lastPar, m_lastParLength);
        std::string out = "{";
        // The opening \f gives text before any font word the new number of the inserted default
        // font; with no \deff, or no font of that number, none is written.
        if (const auto f = m_fonts.find(m_defaultFont); f != m_fonts.end())
            out += "\\f" + std::to_string(f->second) + " ";
        return out + body + "}";
    }

private:
    // The document tables and the default font, from the document's own level.
    void readHeader(std::string_view s)
    {
        // i starts past the document's opening brace, and groups are skipped whole with groupEnd,
        // so the '}' that stops the loop is the one closing the document.
        size_t i = 1;
        while (i < s.size() && s[i] != '}') {
            if (s[i] == '{') {
                const size_t end = groupEnd(s, i);
                readTableGroup(s.substr(i, end - i));
                i = end;
            } else if (s[i] == '\\') {
                const RtfControlWord w = parseRtfControl(s, i);
                if (w.Word == "deff" && w.HasNumber)
                    m_defaultFont = w.Number;
                i += std::max<size_t>(1, w.Length);
            } else {
                ++i;
            }
        }
    }

    void readTableGroup(std::string_view group)
    {
        // Only groups opening with a control word are read; "{\*\..." yields an empty word and
        // matches no table.
        if (group.size() < 2 || group[1] != '\\')
            return;
        const std::string word = parseRtfControl(group, 1).Word;
        TemplateReader reader;
        reader.load(std::string(group));
        // The reader consumes the '{', so each table reader starts at the backslash and skips the
        // table word by its length (8 for \fonttbl, 11 for \stylesheet).
        reader.readChar();
        TMgDocumentTables found;
        if (word == "fonttbl") {
            readFontTable(reader, found, m_charset);
            addFonts(found.lists().FontList);
        } else if (word == "colortbl") {
            // The ten bytes of "{\colortbl" and the closing brace are cut off, leaving entries
            // such as ";\red255\green0\blue0;".
            parseColorTable(group.substr(10, group.size() - 11), found);
            addColours(found.lists().ColorList);
        } else if (word == "stylesheet") {
            TMgTableLines styles;
            readGroupList(reader, styles, 11);
            addStyles(styles);
        }
    }

    void addFonts(const TMgTableLines& lines)
    {
        // New numbers continue after the letter's highest font: with letter fonts 0 to 3, inserted
        // \f0 and \f1 become 4 and 5, in the order read.
        long next = highestNumber(m_tables.lists().FontList, fontNumber) + 1;
        for (const std::string_view view : lines) {
            const std::string line(view);
            const long number = fontNumber(line);
            if (number < 0)
                continue;
            // rest is the index just past the old number; everything after it is kept behind the
            // new one.
            size_t rest = 3;
            while (rest < line.size() && isAsciiDigit(static_cast<unsigned char>(line[rest])))
                ++rest;
            m_fonts[number] = next;
            m_tables.edit().FontList.push_back("{\\f" + std::to_string(next) + line.substr(rest));
            ++next;
        }
    }

    void addColours(const TMgTableLines& lines)
    {
        // Index i of the inserted table maps to the letter index of the same colour text, found
        // case-insensitively or appended by colorIndex; the automatic ";" entry maps to 0.
        for (size_t i = 0; i < lines.size(); ++i)
            m_colours[static_cast<long>(i)] = lines[i] == ";" ? 0 : colorIndex(m_tables, lines[i]);
    }

    void addStyles(const TMgTableLines& lines)
    {
        // Styles are numbered after the letter's highest style; a line with no number is dropped.
        long next = highestNumber(m_tables.lists().StyleList, styleNumber) + 1;
        std::vector<std::string> numbered;
        for (const std::string_view view : lines) {
            const std::string line(view);
            const long number = styleNumber(line);
            if (number < 0)
                continue;
            m_styles[number] = next++;
            numbered.push_back(line);
        }
        // Styles name each other (based on, next), so they are renumbered once all are known.
        for (const std::string& line : numbered)
            m_tables.edit().StyleList.push_back(rewriteWords(line));
    }

    long mapped(const std::map<long, long>& map, long number) const
    {
        const auto it = map.find(number);
        // A number the inserted tables did not declare passes through unchanged.
        return it == map.end() ? number : it->second;
    }

    std::string renumbered(
        const RtfControlWord& w, std::string_view original, const std::map<long, long>& map) const
    {
        if (!w.HasNumber)
            return std::string(original);
        std::string out = "\\" + w.Word + std::to_string(mapped(map, w.Number));
        // The space that ended the word is kept so following text does not run into the new
        // number: "\f1 " with f1 mapped to 5 becomes "\f5 ".
        if (original.back() == ' ')
            out.push_back(' ');
        return out;
    }

    // A control word with its numbers moved to the letter's tables.
    std::string rewriteWord(const RtfControlWord& w, std::string_view original) const
    {
        // These words name other styles, so they are renumbered through m_styles before the word
        // table is consulted.
        if (w.Word == "sbasedon" || w.Word == "snext" || w.Word == "slink")
            return renumbered(w, original, m_styles);
        const TMGkwAction action = lookupControlWord(w.Word);
        if (action.Kind != TMgWordKind::Reference)
            return std::string(original);
        switch (action.Arg) {
        case TMgWordArg::Font:
        case TMgWordArg::NumberingFont:
            return renumbered(w, original, m_fonts);
        case TMgWordArg::Background:
        case TMgWordArg::Colour:
        case TMgWordArg::Highlight:
        case TMgWordArg::CellColour:
            return renumbered(w, original, m_colours);
        case TMgWordArg::ParagraphStyle:
        case TMgWordArg::CharacterStyle:
        case TMgWordArg::SectionStyle:
            return renumbered(w, original, m_styles);
        case TMgWordArg::Plain: {
            // \plain falls back to the letter's default font; the inserted text keeps its own.
            std::string out(original);
            if (const auto f = m_fonts.find(m_defaultFont); f != m_fonts.end())
                out += "\\f" + std::to_string(f->second) + " ";
            return out;
        }
        default:
            return std::string(original);
        }
    }

    std::string rewriteWords(std::string_view s) const
    {
        std::string out;
        // Used on stylesheet lines: plain bytes are copied, each control word is rewritten, and
        // control symbols are copied as they stand.
        for (size_t i = 0; i < s.size();) {
            if (s[i] != '\\') {
                out.push_back(s[i++]);
                continue;
            }
            const RtfControlWord w = parseRtfControl(s, i);
            const size_t len = std::max<size_t>(1, w.Length);
            out += w.Word.empty() ? std::string(s.substr(i, len)) : rewriteWord(w, s.substr(i, len));
            i += len;
        }
        return out;
    }

    std::string writeBody(std::string_view s)
    {
        std::string out;
        out.reserve(s.size());
        // depth 1 stands for the document's own group; its closing brace ends the loop and is not
        // written, since insert adds a group of its own.
        int depth = 1;
        size_t i = 1;
        while (i < s.size() && depth > 0) {
            const char c = s[i];
            if (c == '{') {
                const TMgWordKind kind = groupKind(s, i);
                // Tables and destinations are dropped whole; readHeader has already merged the
                // tables.
                if (kind == TMgWordKind::Table || kind == TMgWordKind::Destination) {
                    i = groupEnd(s, i);
                    continue;
                }
                // Picture groups are copied byte for byte, so their data is never read as control
                // words.
                if (kind == TMgWordKind::Picture) {
                    const size_t end = groupEnd(s, i);
                    out.append(s.substr(i, end - i));
                    i = end;
                    continue;
                }
                ++depth;
                out.push_back(c);
                ++i;
            } else if (c == '}') {
                if (--depth > 0)
                    out.push_back(c);
                ++i;
            } else if (c == '\\') {
                i = writeControl(s, i, out);
            } else {
                out.push_back(c);
                ++i;
            }
        }
        return out;
    }

    // The kind of the word that opens a group ("{\word" or "{\*\word").
    static TMgWordKind groupKind(std::string_view s, size_t open)
    {
        size_t j = open + 1;
        if (s.compare(j, 2, "\\*") == 0)
            j += 2;
        // A group that does not open with a control word counts as Formatting and is walked
        // through like text.
        if (j >= s.size() || s[j] != '\\')
            return TMgWordKind::Formatting;
        return lookupControlWord(parseRtfControl(s, j).Word).Kind;
    }

    size_t writeControl(std::string_view s, size_t i, std::string& out)
    {
        const RtfControlWord w = parseRtfControl(s, i);
        const size_t len = std::max<size_t>(1, w.Length);
        const std::string_view original = s.substr(i, len);
        if (w.Word.empty()) {
            out.append(original);
            return i + len;
        }
        const TMGkwAction action = lookupControlWord(w.Word);
        switch (action.Kind) {
        // Words of the Document and DefaultFont kinds are dropped; the letter keeps its own.
        case TMgWordKind::Document:
        case TMgWordKind::DefaultFont:
            return i + len;
        case TMgWordKind::Special:
            if (action.Arg == TMgWordArg::Bin) {
                // The \bin data is copied unchanged, clamped to the text's end, and stepped over
                // so its bytes are never parsed.
                const size_t rest = s.size() - std::min(s.size(), i + len);
                const size_t data
                    = w.HasNumber && w.Number > 0 ? std::min(static_cast<size_t>(w.Number), rest) : 0;
                out.append(s.substr(i, len + data));
                return i + len + data;
            }
            // Every other Special word is recorded by its offset in out and its length; the last
            // one recorded is what insert may erase.
            m_lastPar = out.size();
            m_lastParLength = len;
            out.append(original);
            return i + len;
        default:
            out += rewriteWord(w, original);
            return i + len;
        }
    }

    TMgDocumentTables& m_tables;
    uint8_t m_charset;
    long m_defaultFont = -1;
    // Each map takes a number of the inserted document to the letter's number; readHeader fills
    // them before writeBody reads them.
    std::map<long, long> m_fonts;
    std::map<long, long> m_colours;
    std::map<long, long> m_styles;
    // npos when the body held no recorded paragraph mark, so nothing is erased.
    size_t m_lastPar = std::string::npos;
    size_t m_lastParLength = 0;
};

} // namespace

void TMgBaseRTFReport::InsertRtfText(ByteStream& output, const std::string& rtf)
{
    // A new inserter per call, so the number maps never carry over between insertions, while
    // m_tables keeps what each one adds.
    RtfInserter inserter(m_tables, m_charset);
    output.write(inserter.insert(rtf, m_options.contains(TMgRTFOption::eoKeepFrtfPar)));
}

void TMgBaseRTFReport::InsertRtfStream(ByteStream& output, ByteStream& source)
{
    // The whole stream is read from its start, wherever its position was; the string is then cut
    // to the bytes the read returned.
    source.seek(0);
    std::string rtf(static_cast<size_t>(source.size()), '\0');
    rtf.resize(source.read(rtf.data(), rtf.size()));
    InsertRtfText(output, rtf);
}

} // namespace mg
