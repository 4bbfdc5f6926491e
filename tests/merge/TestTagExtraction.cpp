// Tag extraction: finding tags among RTF codes, cleaning and classifying them, and the
// paragraph look-ahead of block commands.

#include "merge/scan/mgtags.h"

#include <gtest/gtest.h>

using namespace mg;

namespace
{

// Runs the scanner over a text and answers the raw tags it finds.
struct Scan {
    TemplateReader reader;
    TMgRecordStream records { reader };
    TMgDocumentTables tables;
    TMgTagScanner scanner { reader, records, tables };

    explicit Scan(const std::string& text)
    {
        reader.load(text);
        records.create();
        scanner.reset();
    }
    std::vector<std::string> tags()
    {
        std::vector<std::string> found;
        while (!reader.atEnd()) {
            std::string raw = scanner.ReadUpToTag();
            if (!raw.empty())
                found.push_back(raw);
        }
        return found;
    }
    std::string rest() const { return reader.text().substr(static_cast<size_t>(reader.ReadPos - 1)); }
};

using Tags = std::vector<std::string>;

} // namespace

TEST(TagExtraction, tagsAreFoundBetweenDocumentBackslashes)
{
    const struct {
        const char* name;
        const char* text;
        Tags tags;
    } cases[] = {
        { "escaped pairs", "Dear \\\\a.NAME\\\\,", { "a.NAME" } },
        { "hexadecimal escapes", "Dear \\'5ca.NAME\\'5C,", { "a.NAME" } },
        { "opened by a pair, closed by an escape", "\\\\a.NAME\\'5c", { "a.NAME" } },
        { "two tags", "\\\\a.FIRST\\\\ \\\\a.LAST\\\\", { "a.FIRST", "a.LAST" } },
        { "split by formatting", "\\\\a.{\\b NA}ME\\\\", { "a.{\\b NA}ME" } },
        { "a backslash followed by a star opens none", "x \\\\*y z", {} },
        { "no closing backslash before the paragraph end", "\\\\a.NAME\\par \\\\", {} },
        { "a paragraph mark at a line end cancels", "\\\\a.NA\\par\r\nME\\\\", {} },
        { "a soft line break cancels", "\\\\a.NA\\line ME\\\\", {} },
        { "a page break cancels", "\\\\a.NA\\page ME\\\\", {} },
        { "a cell end cancels", "\\\\a.NA\\cell ME\\\\", {} },
        { "a field group cancels", "\\\\a.NA{\\field x}ME\\\\", {} },
        { "\\pard does not cancel", "\\\\a.NA\\pard ME\\\\", { "a.NA\\pard ME" } },
        { "a backslash inside quotes", "\\\\'a\\\\b'\\\\", { "'a\\\\b'" } },
        { "a paragraph inside quotes", "\\\\\"x\\par y\"\\\\", { "\"x\\par y\"" } },
        { "typographic quotes as words", "\\\\\\lquote a\\\\b\\rquote \\\\", { "\\lquote a\\\\b\\rquote " } },
        { "double quote words", "\\\\\\ldblquote x\\\\\\rdblquote\\\\", { "\\ldblquote x\\\\\\rdblquote" } },
        { "guillemets as escapes", "\\\\\\'abx\\\\y\\'BB\\\\", { "\\'abx\\\\y\\'BB" } },
        { "typographic quote bytes", "\\\\\x93x\\\\y\x94\\\\", { "\x93x\\\\y\x94" } },
        { "an apostrophe closes a \\lquote", "\\\\\\lquote x\\\\y'\\\\", { "\\lquote x\\\\y'" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scan scan(c.text);
        EXPECT_EQ(scan.tags(), c.tags);
    }
}

TEST(TagExtraction, aTagEndsWithinTenThousandCharacters)
{
    const struct {
        size_t length;
        size_t tags;
    } cases[] = { { 9999, 1 }, { 10000, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        Scan scan("\\\\" + std::string(c.length, 'x') + "\\\\ \\\\a.NAME\\\\");
        const Tags tags = scan.tags();
        // Past the limit the opening backslash is text, and the closing one opens the next tag.
        ASSERT_EQ(tags.size(), c.tags + 1);
        EXPECT_EQ(tags.back(), c.tags ? "a.NAME" : " ");
    }
}

TEST(TagExtraction, groupsThatAreCopiedWholeHideTheirTags)
{
    const struct {
        const char* name;
        const char* text;
        Tags tags;
    } cases[] = {
        { "field result", "{\\field{\\*\\fldinst x}{\\fldrslt \\\\a.X\\\\}}\\\\a.Y\\\\", { "a.Y" } },
        { "escaped opening brace in a field", "{\\field{\\*\\fldinst x\\{y}}\\\\a.NAME\\\\", { "a.NAME" } },
        { "escaped closing brace in a field",
            "{\\field{\\*\\fldinst x\\}y}{\\fldrslt \\\\a.X\\\\}}\\\\a.NAME\\\\", { "a.NAME" } },
        { "escaped backslash before a brace",
            "{\\field{\\*\\fldinst x\\\\}{\\fldrslt \\\\a.X\\\\}}\\\\a.NAME\\\\", { "a.NAME" } },
        { "binary picture data", "{\\pict\\bin3 }}{}\\\\a.NAME\\\\", { "a.NAME" } },
        { "object", "{\\object{\\objdata \\\\a.X\\\\}}\\\\a.NAME\\\\", { "a.NAME" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scan scan(c.text);
        EXPECT_EQ(scan.tags(), c.tags);
    }
}

TEST(TagExtraction, cleaningSeparatesTextFromCodes)
{
    const struct {
        const char* raw;
        const char* tag;
        const char* codes;
    } cases[] = {
        { "a.{\\b NA}ME", "a.NAME", "{\\b }" },
        { "a\\b0.NAME", "a.NAME", "\\b0" },
        { "\\fs24a.NAME", "a.NAME", "\\fs24" },
        { "\\b a.NAME\\b0 ", "a.NAME", "\\b \\b0 " },
        { "\\lquote Hello\\rquote ", "'Hello'", "" },
        { "\\ldblquote x\\rdblquote ", "\x93x\x94", "" },
        { "a.[FIRST NAME]", "a.FIRST NAME", "" },
        { "a . NAME", "a.NAME", "" },
        { "'a b'+[x y]", "'a b'+x y", "" },
        { "{\\*\\pnseclvl1\\pndec{\\pntxta .}}a.X", "a.X", "{\\*\\pnseclvl1\\pndec{\\pntxta .}}" },
        { "{\\*\\bkmkstart nm}a.X", "nma.X", "{\\*\\bkmkstart }" },
        { "a\\'2eNAME", "a.NAME", "" },
        { "\\{x\\}\\\\", "{x}\\", "" },
        { "a\\~b", "ab", "" },
        { "\xE9", "", "\xE9" },
        { "  ", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        const TMgCleanTag clean = CleanTag(c.raw);
        EXPECT_EQ(clean.Tag, c.tag);
        EXPECT_EQ(clean.Codes, c.codes);
    }
}

TEST(TagExtraction, blockCommandsAreClassifiedByPrefix)
{
    const struct {
        const char* tag;
        std::optional<TMgTagCode> code;
    } cases[] = {
        { "SCAN(a)", TMgTagCode::Scan },
        { "scan(a,while(x))", TMgTagCode::Scan },
        { "SCAN(a", std::nullopt },
        { "SCAN()", TMgTagCode::Scan },
        { "SCANENTRY", TMgTagCode::ScanEntry },
        { "SCANFOOTER", TMgTagCode::ScanFooter },
        { "ENDSCAN", TMgTagCode::EndScan },
        { "IF(a.X>1)", TMgTagCode::If },
        { "IF()", std::nullopt },
        { "ENDIF", TMgTagCode::EndIf },
        { "ENDIF2", TMgTagCode::EndIf },
        { "ELSE", TMgTagCode::Else },
        { "ELSEIF(x)", TMgTagCode::Else },
        { "ELSIF(x)", TMgTagCode::ElsIf },
        { "a.NAME", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(classifyCommand(c.tag), c.code);
    }
}

// The command words are compared several bytes at once: only ASCII letters may differ in case,
// and a word cut short, or a byte that differs from a command's only in its case bit, is none.
TEST(TagExtraction, blockCommandWordsInAnyCaseAndCutShort)
{
    const struct {
        std::string_view tag;
        std::optional<TMgTagCode> code;
    } cases[] = {
        { "sCaN(b)", TMgTagCode::Scan },
        { "sCaNeNtRy", TMgTagCode::ScanEntry },
        { "scanfooterX", TMgTagCode::ScanFooter },
        { "Endscan", TMgTagCode::EndScan },
        { "iF(x)", TMgTagCode::If },
        { "Elsif(a)", TMgTagCode::ElsIf },
        { "elseX", TMgTagCode::Else },
        { "SCANENTR", std::nullopt },
        { "SCANENTRX", std::nullopt },
        { "SCANFOOTE", std::nullopt },
        { "SCANFOOTEX", std::nullopt },
        { "ENDSCA", std::nullopt },
        { "ENDI", std::nullopt },
        { "ELS", std::nullopt },
        { "ELSIF()", std::nullopt },
        { "If(x", std::nullopt },
        { "S", std::nullopt },
        { "E", std::nullopt },
        { "I", std::nullopt },
        { "IF\x08x)", std::nullopt }, // "(" with its case bit cleared
        { "\xC5NDIF", std::nullopt }, // "E" with the high bit set
        { "\x13"
          "CAN(a)",
            std::nullopt },
        { "E\x0E"
          "DIF",
            std::nullopt },
        { "ENDIF\xFF", TMgTagCode::EndIf },
        { std::string_view("IF(\0)", 5), TMgTagCode::If },
        { std::string_view("END\0IF", 6), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag));
        EXPECT_EQ(classifyCommand(c.tag), c.code);
        EXPECT_TRUE(!c.code || mayBeCommand(c.tag));
    }
}

// A tag of clean text is tested sixteen bytes at a time up to its first byte that is not: every
// byte value at every place around the edges of those blocks must be taken as the byte loop takes
// it. A tag the scanner answers as its own clean tag cleans to itself with no codes; one of plain
// characters only is marked plain.
TEST(TagExtraction, everyByteAtTheEdgesOfATagsBlocksIsTakenAsCleaningTakesIt)
{
    for (int b = 1; b < 256; ++b) {
        for (const size_t at : { size_t { 0 }, size_t { 1 }, size_t { 14 }, size_t { 15 }, size_t { 16 },
                 size_t { 17 }, size_t { 31 }, size_t { 32 } }) {
            std::string tag = "a." + std::string(34, 'N');
            tag[at + 1] = static_cast<char>(b);
            SCOPED_TRACE(std::to_string(b) + " at " + std::to_string(at + 1));
            Scan scan("x \\\\" + tag + "\\\\ after");
            const TMgRawTag raw = scan.scanner.ReadUpToTag();
            const std::string_view view = raw.view();
            if (scan.scanner.isOwnCleanTag(view)) {
                const TMgCleanTag clean = CleanTag(std::string(view));
                EXPECT_EQ(clean.Tag, view);
                EXPECT_EQ(clean.Codes, "");
            }
            const bool plainByte = b > 32 && b < 127
                && std::string_view("\"'[\\]^`{}~").find(static_cast<char>(b)) == std::string_view::npos;
            EXPECT_EQ(scan.scanner.isPlainTag(view), plainByte);
            if (plainByte) {
                EXPECT_EQ(view, tag);
                EXPECT_TRUE(scan.scanner.isOwnCleanTag(view));
            }
        }
    }
}

// A quoted literal of clean text is passed over sixteen bytes at a time up to its closing byte:
// literals of every length, opened and closed by every quote form of one byte, and every byte value
// at every place around the edges of its blocks, must be taken as the byte loop takes them.
TEST(TagExtraction, everyByteOfAQuotedLiteralAtTheEdgesOfItsBlocksIsTakenAsCleaningTakesIt)
{
    const std::string tail = "\\\\" + std::string(40, ' ') + "after";
    const std::pair<char, char> quotes[] = { { '\'', '\'' }, { '"', '"' }, { '`', '`' }, { '~', '~' },
        { '\x93', '\x94' }, { '\x94', '\x94' }, { '\xAB', '\xBB' }, { '\xBB', '\xBB' } };
    for (const auto& [open, close] : quotes) {
        for (size_t length = 0; length <= 40; ++length) {
            const std::string tag = std::string("F(a,") + open + std::string(length, 'm') + close + "),x";
            SCOPED_TRACE(tag);
            Scan scan("x \\\\" + tag + tail);
            const TMgRawTag raw = scan.scanner.ReadUpToTag();
            EXPECT_EQ(raw.view(), tag);
            EXPECT_TRUE(scan.scanner.isOwnCleanTag(raw.view()));
            EXPECT_FALSE(scan.scanner.isPlainTag(raw.view()));
        }
    }
    for (int b = 1; b < 256; ++b) {
        for (const size_t at : { size_t { 0 }, size_t { 1 }, size_t { 14 }, size_t { 15 }, size_t { 16 },
                 size_t { 17 }, size_t { 31 }, size_t { 32 } }) {
            std::string body(36, 'm');
            body[at] = static_cast<char>(b);
            const std::string tag = "F(a,'" + body + "')";
            SCOPED_TRACE(std::to_string(b) + " at " + std::to_string(at));
            Scan scan("x \\\\" + tag + tail);
            const TMgRawTag raw = scan.scanner.ReadUpToTag();
            const std::string_view view = raw.view();
            EXPECT_FALSE(scan.scanner.isPlainTag(view));
            if (scan.scanner.isOwnCleanTag(view)) {
                const TMgCleanTag clean = CleanTag(std::string(view));
                EXPECT_EQ(clean.Tag, view);
                EXPECT_EQ(clean.Codes, "");
            }
            // Any byte that neither closes the literal nor is a code or a byte passed over stays in it.
            const bool inLiteral = b != '\'' && b != '\\' && b != '{' && (b >= 32 || b == 9 || b == 10);
            if (inLiteral) {
                EXPECT_EQ(view, tag);
                const bool kept = (b >= 32 && b < 127 && b != '^' && b != '}') || b == 0x93 || b == 0x94
                    || b == 0xAB || b == 0xBB;
                EXPECT_EQ(scan.scanner.isOwnCleanTag(view), kept);
            }
        }
    }
}

// Quoted literals leave a tag its own clean tag where cleaning would keep it whole: blanks and
// brackets inside the quotes, none outside, and no code or control byte anywhere.
TEST(TagExtraction, tagsWithQuotedLiteralsAreTheirOwnCleanTagsWhereCleaningKeepsThem)
{
    const struct {
        const char* text;
        bool own;
    } cases[] = {
        { "\\\\IF(a.X<>'')\\\\", true },
        { "\\\\FDTM(a.D,'mm d, [y]')\\\\", true },
        { "\\\\UPPER(a.X+' '+b.Y)\\\\", true },
        { "\\\\'a\x93"
          "b'\\\\",
            true },
        { "\\\\\x93 a \x94\\\\", true },
        { "\\\\\xAB [b] \xBB\\\\", true },
        { "\\\\'x' \\\\", false },
        { "\\\\ 'x'\\\\", false },
        { "\\\\['x']\\\\", false },
        { "\\\\'x'^\\\\", false },
        { "\\\\'a\xE9"
          "b'\\\\",
            false },
        { "\\\\'a}b'\\\\", false },
        { "\\\\'a\tb'\\\\", false },
        { "\\\\'a\\{b'\\\\", false },
        { "\\\\'open\\\\", false },
        { "\\\\\x93 open\x93\\\\", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Scan scan(std::string(c.text) + " after");
        const TMgRawTag raw = scan.scanner.ReadUpToTag();
        const std::string_view view = raw.view();
        EXPECT_EQ(scan.scanner.isOwnCleanTag(view), c.own);
        EXPECT_FALSE(scan.scanner.isOwnCleanTag(std::string_view(std::string(view))));
        if (c.own) {
            const TMgCleanTag clean = CleanTag(std::string(view));
            EXPECT_EQ(clean.Tag, view);
            EXPECT_EQ(clean.Codes, "");
        }
    }
}

TEST(TagExtraction, quotingRules)
{
    EXPECT_TRUE(IsQuotedLiteral("'abc'"));
    EXPECT_TRUE(IsQuotedLiteral("\x93x\x94"));
    EXPECT_TRUE(IsQuotedLiteral("\x94x\x94"));
    EXPECT_FALSE(IsQuotedLiteral("''"));
    EXPECT_FALSE(IsQuotedLiteral("'a'b'"));
    EXPECT_FALSE(IsQuotedLiteral("'abc\""));
    EXPECT_FALSE(IsQuotedLiteral("\xBBx\xAB"));
    EXPECT_TRUE(IsQuotedLiteral("\xABx\xBB"));
}

TEST(TagExtraction, commandAloneInItsParagraphTakesTheParagraphMark)
{
    const struct {
        const char* name;
        const char* text;
        bool taken;
        const char* codes;
        const char* rest;
    } cases[] = {
        { "alone", "{\\rtf1 A\\par \\\\IF(x)\\\\\\par B\\par}", true, "", "B\\par}" },
        { "alone with codes", "A\\par \\\\IF(x)\\\\{\\b}\\plain\\par\r\nB", true, "{\\b}\\plain", "\r\nB" },
        { "text before it", "A\\par Hello \\\\IF(x)\\\\\\par B", false, "", "\\par B" },
        { "text after it", "A\\par \\\\IF(x)\\\\ Hello\\par B", false, "", " Hello\\par B" },
        { "no paragraph mark follows", "A\\par \\\\IF(x)\\\\ ", false, "", " " },
        { "\\pard is no paragraph mark", "A\\par \\\\IF(x)\\\\\\pard\\par B", true, "\\pard", "B" },
        { "first in the document", "\\\\IF(x)\\\\\\par B", true, "", "B" },
        { "in a table cell after another cell",
            "\\trowd\\cellx1\\cellx2\\intbl A\\cell\\intbl \\\\IF(x)\\\\\\cell\\row\\pard\\par B", true,
            "\\cell\\row\\pard", "B" },
        { "in a table cell before another cell's text",
            "\\trowd\\cellx1\\intbl \\\\IF(x)\\\\\\cell C\\cell\\row\\pard\\par B", false, "",
            "\\cell C\\cell\\row\\pard\\par B" },
        { "blanks and brackets around it", "A\\par {\\b } [\\\\IF(x)\\\\ ]\\plain \\par B", true, "\\plain ",
            "B" },
        { "a quote word after it", "A\\par \\\\IF(x)\\\\\\lquote\\par B", false, "", "\\lquote\\par B" },
        { "an escaped brace after it", "A\\par \\\\IF(x)\\\\\\{\\par B", false, "", "\\{\\par B" },
        { "a hex escape after it", "A\\par \\\\IF(x)\\\\\\'41\\par B", false, "", "\\'41\\par B" },
        { "a tab after it", "A\\par \\\\IF(x)\\\\\t\\tab{\\i}\\par B", true, "\t\\tab{\\i}", "B" },
        { "a word before it", "A\\par Hello\\b \\\\IF(x)\\\\\\par B", false, "", "\\par B" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scan scan(c.text);
        ASSERT_EQ(scan.scanner.ReadUpToTag(), "IF(x)");
        const std::string codes = scan.scanner.TakeCommandParagraph();
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(scan.rest(), c.rest);
        if (c.taken) {
            EXPECT_EQ(scan.reader.byteAt(scan.scanner.lastBreakPos()), '\\');
        }
    }
}

// The scanner jumps from one backslash or brace to the next sixteen bytes at a time: wherever one
// stands in a block, and whatever bytes lie before it, it finds the first as a byte-by-byte reading
// would, and the text before it ends after its last readable character.
TEST(TagExtraction, theNextBackslashOrBraceIsFoundAtEveryOffset)
{
    const std::string fillers[] = { "x", "\xDC", "\xFB", "\r", "\n", "\t", std::string(1, '\0') };
    for (const char stop : { '\\', '{' }) {
        for (const std::string& filler : fillers) {
            for (size_t length = 0; length <= 40; ++length) {
                for (size_t at = 0; at <= length; ++at) {
                    std::string text;
                    for (size_t k = 0; k < length; ++k)
                        text += k == at ? std::string(1, stop) : filler;
                    TemplateReader reader;
                    reader.load(text);
                    for (size_t from = 0; from <= length; ++from) {
                        SCOPED_TRACE(std::to_string(length) + " " + std::to_string(at) + " "
                            + std::to_string(from) + " "
                            + std::to_string(static_cast<unsigned char>(filler[0])));
                        const size_t expected = at >= from && at < length ? at : length;
                        EXPECT_EQ(from < length ? reader.nextStop(from) : length, expected);
                        size_t last = expected;
                        while (last > from && static_cast<unsigned char>(text[last - 1]) < 32
                            && text[last - 1] != '\t' && text[last - 1] != '\n')
                            --last;
                        EXPECT_EQ(reader.endOfReadable(from, expected),
                            last > from ? static_cast<int>(last) + 1 : 0);
                    }
                }
            }
        }
    }
}

// The text before a stop that ends the run (a tag, a copied group, a table, the text's end) is
// written up to its last readable character: control bytes before the stop stay out of it, and a
// paragraph mark's line break counts as read.
TEST(TagExtraction, theTextBeforeARunsEndStopsAfterItsLastReadableCharacter)
{
    const struct {
        const char* name;
        std::string text;
        int end; // 1-based position after the first text run; 0 when none is written
    } cases[] = {
        { "a tag", "ab\\\\x\\\\", 3 },
        { "control bytes before a tag", "ab\r\x01\\\\x\\\\", 3 },
        { "a line feed before a tag", "ab\n\\\\x\\\\", 4 },
        { "a paragraph mark and its line break", "ab\\par\r\n\\\\x\\\\", 9 },
        { "a paragraph mark and a control byte", "ab\\par\r\x01\\\\x\\\\", 7 },
        { "a word and control bytes before a field", "ab\\b c\x01\r{\\field x}", 7 },
        { "control bytes before a font table", "ab\x02{\\fonttbl{\\f0 A;}}", 3 },
        { "only control bytes before a tag", std::string("\x01\r\\\\x\\\\"), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scan s(c.text);
        s.scanner.ReadUpToTag();
        s.records.rewind();
        const TMgRecordKind first = s.records.readHeader();
        if (c.end == 0) {
            EXPECT_NE(first, TMgRecordKind::TextRun);
            continue;
        }
        ASSERT_EQ(first, TMgRecordKind::TextRun);
        EXPECT_EQ(s.reader.ReadPos, c.end);
    }
}

// Long stretches of plain text are searched sixty-four bytes a step after a first block of
// sixteen: a stop at every place of those blocks, and none, is found as a byte-by-byte reading would.
TEST(TagExtraction, theNextStopInLongStretchesIsFoundAtEveryOffset)
{
    for (const char stop : { '\\', '{' }) {
        for (const size_t length : { 79, 80, 81, 143, 144, 145, 200 }) {
            for (size_t at = 0; at <= length; ++at) {
                std::string text(length, 'x');
                if (at < length)
                    text[at] = stop;
                TemplateReader reader;
                reader.load(text);
                for (const size_t from :
                    { size_t { 0 }, size_t { 1 }, size_t { 15 }, size_t { 16 }, size_t { 17 } }) {
                    SCOPED_TRACE(
                        std::to_string(length) + " " + std::to_string(at) + " " + std::to_string(from));
                    EXPECT_EQ(reader.nextStop(from), at >= from && at < length ? at : length);
                }
            }
        }
    }
}

// A tag the scanner reads in one run is marked plain only when cleaning would keep it as it is;
// the compiler then takes it as its own clean tag without the cleaner.
TEST(TagExtraction, tagsMarkedPlainAreTheirOwnCleanTags)
{
    const struct {
        const char* text;
        bool plain;
    } cases[] = {
        { "\\\\a.NAME\\\\", true },
        { "\\\\b.BALANCE*2+x\\\\", true },
        { "\\\\FCUR(b.BALANCE)\\\\", true },
        { "\\\\\xE9t\xE9.N\xC3\xA9\\\\", false },
        { "\\\\a.NAME \\\\", false },
        { "\\\\ a.NAME\\\\", false },
        { "\\\\[a.NAME]\\\\", false },
        { "\\\\IF(a.X<>'')\\\\", false },
        { "\\\\FDTM(a.D,\"mm\")\\\\", false },
        { "\\\\a.X=`y`\\\\", false },
        { "\\\\a.X=~y~\\\\", false },
        { "\\\\a.\tNAME\\\\", false },
        { "\\\\a.{\\b NA}ME\\\\", false },
        { "\\\\a.NA\\'41ME\\\\", false },
        { "\\\\a.NA\r\nME\\\\", false },
        { "\\\\a.X=\x93y\x94\\\\", false },
        { "\\\\\\\\", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Scan scan(std::string(c.text) + " after");
        const std::string& raw = scan.scanner.ReadUpToTag();
        EXPECT_EQ(scan.scanner.isPlainTag(raw), c.plain);
        const std::string copy = raw;
        EXPECT_FALSE(scan.scanner.isPlainTag(copy)); // only the scanner's own answer
        if (c.plain) {
            const TMgCleanTag clean = CleanTag(raw);
            EXPECT_EQ(clean.Tag, raw);
            EXPECT_EQ(clean.Codes, "");
        }
    }
}

// The compiler takes a tag read in one run where it stands in the template; the same tag taken as
// a string, and whether it is plain, must agree with that view for every form of tag.
TEST(TagExtraction, tagsAnsweredInPlaceAgreeWithTheirStrings)
{
    const struct {
        const char* text;
        const char* tag;
        bool plain;
    } cases[] = {
        { "\\\\a.NAME\\\\", "a.NAME", true },
        { "x\\par \\\\FCUR(b.BALANCE)\\\\y", "FCUR(b.BALANCE)", true },
        { "\\\\a.NAME \\\\", "a.NAME ", false },
        { "\\\\IF(a.X<>'')\\\\", "IF(a.X<>'')", false },
        { "\\\\a.{\\b NA}ME\\\\", "a.{\\b NA}ME", false },
        { "\\\\a.NA\r\nME\\\\", "a.NA\nME", false }, // carriage returns are passed over
        { "\\'5ca.NAME\\'5c", "a.NAME", false },
        { "\\\\\\\\", "", true },
        { "\\\\a.NAME", "", false },
        { "no tag at all", "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Scan scan(std::string(c.text) + " after");
        const TMgRawTag tag = scan.scanner.ReadUpToTag();
        EXPECT_EQ(tag.view(), c.tag);
        EXPECT_EQ(scan.scanner.isPlainTag(tag.view()), c.plain);
        EXPECT_FALSE(scan.scanner.isPlainTag(std::string_view(std::string(tag.view()))));
        // Taken as a string it is the scanner's room, still plain, and the view moves there.
        const std::string& room = tag;
        EXPECT_EQ(room, c.tag);
        EXPECT_EQ(scan.scanner.isPlainTag(room), c.plain);
        const std::string copy = room;
        EXPECT_FALSE(scan.scanner.isPlainTag(copy));
    }
}

// The paragraph mark right after a block command, and a paragraph mark with only line breaks and
// blanks before it, are recognised where they stand; every other form is tested the long way. Both
// must answer alike.
TEST(TagExtraction, paragraphMarksRightBesideACommandAreTakenAsAnyOther)
{
    const struct {
        const char* text;
        bool taken;
        const char* rest;
    } cases[] = {
        { "A\\par \\\\IF(x)\\\\\\par", true, "" },
        { "A\\par \\\\IF(x)\\\\\\PAR B", true, "B" },
        { "A\\par \\\\IF(x)\\\\\\Par\r\n B", true, "B" },
        { "A\\par \\\\IF(x)\\\\\\par\r\nB", true, "\r\nB" },
        { "A\\par \\\\IF(x)\\\\\\par\tB", true, "\tB" },
        { "A\\par \\\\IF(x)\\\\\\par  B", true, " B" },
        { "A\\par \\\\IF(x)\\\\\\par1 B", false, "\\par1 B" },
        { "A\\par \\\\IF(x)\\\\\\parx B", false, "\\parx B" },
        { "A\\par \\\\IF(x)\\\\\\pa\r\nr B", true, "B" },
        { "A\\par\r\n\r\n \\\\IF(x)\\\\\\par B", true, "B" },
        { "A\\PAR \\\\IF(x)\\\\\\par B", true, "B" },
        { "A\\par\x01 \\\\IF(x)\\\\\\par B", true, "B" },
        { "A\\par \\~\\\\IF(x)\\\\\\par B", true, "B" },
        { "A\\par \\'41\\\\IF(x)\\\\\\par B", false, "\\par B" },
        { "A\\par x\\\\IF(x)\\\\\\par B", false, "\\par B" },
        { "A\\par \\\\IF(x)\\\\Hello\\par B", false, "Hello\\par B" },
        { "A\\par \\\\IF(x)\\\\\\\\a.N\\\\\\par B", false, "\\\\a.N\\\\\\par B" },
        { "A\\par \\\\IF(x)\\\\\\}\\par B", false, "\\}\\par B" },
        { "A\\par \\\\IF(x)\\\\[\\par B", true, "B" },
        { "A\\par \\\\IF(x)\\\\ ]\\par B", true, "B" },
        { "A\\par \\\\IF(x)\\\\x", false, "x" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Scan scan(c.text);
        ASSERT_EQ(scan.scanner.ReadUpToTag(), "IF(x)");
        const int afterTag = scan.reader.ReadPos;
        EXPECT_EQ(scan.scanner.TakeCommandParagraph(), "");
        EXPECT_EQ(scan.rest(), c.rest);
        if (c.taken) {
            // The paragraph mark taken is the command's new last break.
            EXPECT_GE(scan.scanner.lastBreakPos(), afterTag);
            EXPECT_EQ(scan.reader.byteAt(scan.scanner.lastBreakPos()), '\\');
        }
    }
}
