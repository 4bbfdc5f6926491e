#pragma once

// The lexical layer of the template language. A tag is document text between two document
// backslashes (written in the RTF as "\\" or "\'5c"); word processors scatter formatting codes
// and typographic quotes into it. The scanner finds tags among the RTF, reports the text around
// them to the record stream, reads the document tables on its way and lets fields, pictures and
// objects through untouched.

#include "merge/compile/mgrecordstream.h"
#include "merge/output/mgrtfstream.h"
#include "merge/scan/mgtemplatereader.h"

#include <optional>
#include <string>
#include <string_view>

namespace mg
{

// What a clean tag is, as the compiler dispatches on it.
enum class TMgTagCode : int {
    Name = 0,
    Call = 1,
    Number = 2,
    String = 3,
    Boolean = 4,
    Date = 5,
    DotField = -1,
    ColonField = -2,
    Expression = -13,
    NotExpression = -5,
    Scan = -3,
    EndScan = -4,
    ScanEntry = -11,
    ScanFooter = -12,
    If = -23,
    EndIf = -24,
    Else = -25,
    ElsIf = -27,
};

struct TMgCleanTag {
    std::string Tag; // the text the classifier sees
    std::string Codes; // the RTF codes taken out of the tag, in their order
};

// Splits a raw tag into its text and its RTF codes, and normalises the text: blanks outside
// quotes and square brackets are dropped, and the brackets themselves.
TMgCleanTag CleanTag(const std::string& rawTag);
// The same into a tag kept for reuse, so a compile cleans every tag in the same room.
void CleanTagInto(std::string_view rawTag, TMgCleanTag& out);
// Whether the raw text cleans to an empty tag; it stops at the first character that does not.
bool CleansToNothing(std::string_view rawTag);

// Quoting rules of clean tags and of the expressions in them: " ' ` ~ close themselves; the
// typographic double quotes 147 and 148 are closed by 148, the guillemets 171 and 187 by 187.
// Inline: the cleaner, the argument splitter and the token readers ask for every character.
constexpr bool IsQuoteChar(unsigned char c)
{
    return c == 34 || c == 39 || c == 96 || c == 126 || c == 147 || c == 148 || c == 171 || c == 187;
}
constexpr bool IsQuotePair(unsigned char open, unsigned char close)
{
    switch (open) {
    case 147:
    case 148:
        return close == 148;
    case 171:
    case 187:
        return close == 187;
    case 34:
    case 39:
    case 96:
    case 126:
        return close == open;
    default:
        return false;
    }
}
bool IsQuotedLiteral(const std::string& s); // at least 3 characters, one literal

// The block commands; nothing when the tag is no command.
std::optional<TMgTagCode> classifyCommand(std::string_view tag);
// Whether the tag may be a block command: every command starts with S, E or I, either case.
inline bool mayBeCommand(std::string_view tag)
{
    if (tag.empty())
        return false;
    const auto first = static_cast<unsigned char>(tag[0] | 0x20);
    return first == 's' || first == 'e' || first == 'i';
}

class TMgTagScanner;

// A raw tag as the scanner answers it: a view of the template where the tag was read in one run,
// else of the scanner's room; valid until the next read. Taken as a string it is the scanner's
// room (filled then), for callers that keep it.
class TMgRawTag
{
public:
    TMgRawTag(TMgTagScanner& scanner, std::string_view text)
        : m_scanner(&scanner)
        , m_text(text)
    {
    }
    std::string_view view() const { return m_text; }
    bool empty() const { return m_text.empty(); }
    operator std::string_view() const { return m_text; }
    operator const std::string&() const;
    friend bool operator==(const TMgRawTag& tag, std::string_view text) { return tag.m_text == text; }

private:
    TMgTagScanner* m_scanner;
    std::string_view m_text;
};

class TMgTagScanner
{
public:
    TMgTagScanner(TemplateReader& reader, TMgRecordStream& records, TMgDocumentTables& tables);

    // Before pass 1.
    void reset();
    void setCharset(uint8_t charset) { m_charset = charset; }

    // Copies template text up to the next tag into text records and answers the raw tag; ""
    // when the text is used up or the backslash opened no complete tag. A tag read in one run
    // is answered where it stands in the template, with no copy.
    TMgRawTag ReadUpToTag();

    // Whether rawTag is the tag just answered and the scanner found it plain tag text, its own
    // clean tag (no blank, bracket, quote or code): the cleaner need not test it again.
    bool isPlainTag(const std::string& rawTag) const { return m_rawPlain && &rawTag == &m_raw; }
    bool isPlainTag(std::string_view rawTag) const
    {
        return m_rawPlain && rawTag.data() == m_rawText.data() && rawTag.size() == m_rawText.size();
    }
    // Whether the tag just answered, as a view, is its own clean tag: plain, or with quoted
    // literals and no code, control byte, or blank or bracket outside them.
    bool isOwnCleanTag(std::string_view rawTag) const
    {
        return m_rawClean && rawTag.data() == m_rawText.data() && rawTag.size() == m_rawText.size();
    }
    // The raw tag just answered, in the scanner's room.
    const std::string& rawRoom();

    // Room for cleaning one tag at a time, reused for the whole compile.
    TMgCleanTag& cleanRoom() { return m_clean; }
    std::string& tokenRoom() { return m_token; }

    // After a block command's tag: when the command stands alone in its paragraph, takes the rest
    // of that paragraph away and answers the RTF codes in it; otherwise moves nothing.
    std::string TakeCommandParagraph();

    int lastBreakPos() const { return m_lastBreakPos; }
    void setLastBreakPos(int pos) { m_lastBreakPos = pos; }
    int tagStartPos() const { return m_tagStartPos; }
    bool inTable() const { return m_inTable; }

private:
    struct QuoteForm {
        int Kind = 0;
        int Length = 0;
    };

    // The characters after a backslash or brace, read once and tested in place: control bytes
    // other than tab are passed over, 26 stands for each one past the end. The first three are
    // always read, then the letters of a word, since every word tested is letters after them.
    static constexpr int kPeekLength = 12;
    struct Peek {
        unsigned char Raw[kPeekLength];
        unsigned char Up[kPeekLength];
        int Pos[kPeekLength]; // positions of the characters read from the text
        int Count = 0;
    };
    void peekAt(Peek& peek, bool group) const; // group: after a "{"
    // Whether the word's rest (its characters after the first) follows; with needNonLetter no
    // letter may come right after it.
    bool follows(const Peek& peek, const char* rest, bool needNonLetter) const;
    bool wordAt(unsigned char c, const char* word, bool needNonLetter) const;
    bool breakWordAt(unsigned char c, const Peek& peek) const;
    bool specialGroupAt(unsigned char c, const Peek& peek) const;
    static int delimiterRestAt(unsigned char c, const Peek& peek);
    QuoteForm quoteOpensAt(unsigned char c, const Peek& peek) const;
    int quoteClosesAt(unsigned char c, const Peek& peek) const;
    bool readDocumentTable(unsigned char c, const Peek& peek);
    void skipSpecialGroup();
    void tableModeOnBeforeCurrent();
    // The tag after an opening delimiter whose rest (after its first backslash) is openingRest long;
    // its text is known to be clean up to the 0-based index cleanTo (0 when nothing is known).
    std::string_view readRawTag(int openingRest, size_t cleanTo = 0);
    // The common tag after a plain opening delimiter, whose text starts at 0-based index from:
    // clean text closed by a plain delimiter, answered where it stands. False, moving nothing,
    // for any other, which readRawTag reads on from cleanTo, where the clean text was seen to end.
    bool cleanTagAt(size_t from, size_t& cleanTo);
    // 1 when the backslash just read and the next character are a plain "\\" delimiter with
    // nothing unusual around it (no control byte, no "*" after), else 0: the long way decides.
    int plainDelimiterAhead() const;
    // Whether the backslash at 0-based index at - 1 starts a plain \par (its letters together, no
    // letter after it): a break word, and no table word.
    bool plainParAt(size_t at) const;
    // Whether "\par" stands at the 1-based position pos, its letters together (either case) and
    // no letter or digit after it: the paragraph mark a block command's look-ahead finds first.
    bool plainParAtPos(int pos) const;
    bool textFollowsAt(int pos) const;
    // Whether a word the scanner tests may start after the backslash or brace c, whose next
    // character is at 0-based index at: false only when none can.
    bool mayBeWordAt(unsigned char c, size_t at) const;
    // Which of the words the scanner tests is the control word after the backslash or "{" c,
    // whose next character is at 0-based index at, where its letters are read whole; None when
    // they name none, Unsure where the long way must read it (no letters, the text's end, or a
    // control byte among or right after them).
    enum class KnownWord : uint8_t {
        None,
        Unsure,
        Break, // \par, \page, \line, \sect, \cell
        Row,
        RowDefaults, // \trowd
        InTable, // \intbl...
        ParagraphDefaults, // \pard... in a table's last paragraph
        FontTable,
        ColorTable,
        StyleSheet,
        Info,
        SpecialGroup, // {\field, {\pict, {\object, {\shprslt
    };
    KnownWord knownWordAt(unsigned char c, size_t at) const;
    // The document table the scanner reads after "{\" and the word, when it is still unread.
    bool readDocumentTableOf(KnownWord word);
    void appendPlain(unsigned char c, const Peek& peek, std::string& raw, int& count);

    TemplateReader& m_reader;
    TMgRecordStream& m_records;
    TMgDocumentTables& m_tables;
    uint8_t m_charset = 1;

    int m_lastBreakPos = -1;
    int m_tagStartPos = -1;
    bool m_inTable = false;
    bool m_rowStarted = false;
    int m_quoteKind = 0;
    std::string m_raw;
    std::string_view m_rawText; // the tag just answered: a view of the template or of m_raw
    bool m_rawPlain = false;
    bool m_rawClean = false; // quoted literals allowed
    TMgCleanTag m_clean;
    std::string m_token;
};

} // namespace mg
