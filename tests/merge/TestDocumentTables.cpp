// Document tables: read from the template, written back into the letter.

#include "merge/output/mgrtfstream.h"

#include <gtest/gtest.h>

using namespace mg;

namespace
{

// Reads a table whose group starts the text with the reader standing after its "{".
template <typename Read> TMgDocumentTables readTable(const std::string& text, Read read)
{
    // The read step is any callable taking the reader and the tables, so readColorTable can be
    // passed as it is and the font and style readers through a lambda that supplies their extra
    // number; each call gets tables of its own.
    TemplateReader reader;
    reader.load(text);
    reader.readChar();
    TMgDocumentTables tables;
    read(reader, tables);
    return tables;
}

// Writes only what writeFontTable writes; as colourIndexAddsAfterTheAutomaticColour shows, that
// can include a colour table after the fonts when the document read none of its own.
std::string writtenFonts(const TMgDocumentTables& tables)
{
    MemoryStream out;
    writeFontTable(out, tables);
    return out.data();
}

std::string writtenColours(const TMgDocumentTables& tables)
{
    MemoryStream out;
    writeColorTable(out, tables);
    return out.data();
}

// Every entry is followed by a bar, so an empty entry shows as two bars in a row, a trailing empty
// entry is still visible, and an empty list gives an empty string.
std::string joined(const TMgTableLines& list)
{
    std::string out;
    for (const std::string_view entry : list)
        out.append(entry).append("|");
    return out;
}

// One read-and-write case: a name for the trace, the table text as the template holds it, and the
// text expected when it is written back.
struct TableCase {
    const char* name;
    const char* table;
    const char* written;
};

} // namespace

TEST(DocumentTables, fontTablesAreWrittenBackWithTheComponentCharset)
{
    // Read with character set 1: every \fcharset number becomes 1 and entries with none gain none;
    // bare entries come back wrapped in braces, and line breaks between entries are dropped.
    const TableCase cases[] = {
        { "grouped", "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman Times;}}",
            "{\\fonttbl{\\f0\\fswiss\\fcharset1 Arial;}{\\f1\\froman Times;}}" },
        { "grouped with line breaks between entries",
            "{\\fonttbl\r\n{\\f0 Arial;}\r\n{\\f1\\fcharset238 Courier;}\r\n}",
            "{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset1 Courier;}}" },
        { "one bare entry", "{\\fonttbl\\f0\\fswiss\\fcharset0 Arial;}",
            "{\\fonttbl{\\f0\\fswiss\\fcharset1 Arial;}}" },
        { "bare entries", "{\\fonttbl\\f0\\fswiss Arial;\\f1\\froman Times New Roman;}",
            "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}" },
        { "bare entry with a nested group", "{\\fonttbl\\f0\\fnil{\\*\\panose 020b}Arial;}",
            "{\\fonttbl{\\f0\\fnil{\\*\\panose 020b}Arial;}}" },
        { "empty", "{\\fonttbl}", "{\\fonttbl}" },
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TMgDocumentTables tables
            = readTable(c.table, [](TemplateReader& r, TMgDocumentTables& t) { readFontTable(r, t, 1); });
        EXPECT_EQ(writtenFonts(tables), c.written);
    }
}

// Each font line ends where its own text ends, its character set replaced in place, however many
// lines the table has and whatever the length of the number replaced.
TEST(DocumentTables, fontLinesEndAfterTheirOwnCharset)
{
    // The replaced numbers have three, one, two and one digits and all become 186; entries without
    // \fcharset are left alone, and the bare \f2 entry gains its braces.
    const TMgDocumentTables tables = readTable(
        "{\\fonttbl{\\f0\\fcharset238 A;}{\\f1 B;}\\f2\\fcharset0 C;{\\f3 D;}{\\f4\\fcharset77 E;}{\\f5\\fcharset2 F;}}",
        [](TemplateReader& r, TMgDocumentTables& t) { readFontTable(r, t, 186); });
    EXPECT_EQ(tables.lists().FontList,
        (TMgTableLines { "{\\f0\\fcharset186 A;}", "{\\f1 B;}", "{\\f2\\fcharset186 C;}", "{\\f3 D;}",
            "{\\f4\\fcharset186 E;}", "{\\f5\\fcharset186 F;}" }));
}

// Lines are views of one text: cutting a table back or adding to it after a cut keeps every line
// whole, with more lines than are kept in place and fewer.
TEST(DocumentTables, tableLinesAreCutBackAndAddedToWhole)
{
    // Each case cuts six lines back to kept lines, adds one, then checks both the lines and their
    // joined text. For example, kept 3 with an empty added line leaves "a", "bb", "" and "",
    // joined as "a|bb|||".
    const struct {
        const char* name;
        size_t kept;
        const char* added;
        const char* joinedAfter;
    } cases[] = {
        { "all kept", 6, "g", "a|bb||ddd|e|ffff|g|" },
        { "cut among the lines kept aside", 5, "g", "a|bb||ddd|e|g|" },
        { "cut to the lines kept in place", 4, "g", "a|bb||ddd|g|" },
        { "cut after an empty line", 3, "", "a|bb|||" },
        { "cut to nothing", 0, "g", "g|" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMgTableLines lines { "a", "bb", "", "ddd", "e", "ffff" };
        lines.resize(c.kept);
        lines.push_back(c.added);
        EXPECT_EQ(joined(lines), c.joinedAfter);
        std::string text;
        for (const std::string_view line : lines)
            text.append(line);
        // text() must be exactly the lines laid end to end with nothing between them, after both
        // the cut and the addition.
        EXPECT_EQ(lines.text(), text);
    }
}

TEST(DocumentTables, fontReaderStopsAtTheTableEnd)
{
    TemplateReader reader;
    reader.load("{\\fonttbl{\\f0 Arial;}}rest");
    reader.readChar();
    TMgDocumentTables tables;
    readFontTable(reader, tables, 0);
    // ReadPos - 1 is the zero-based index of the first character not yet taken, so this checks
    // that the table's closing brace was consumed and nothing after it.
    EXPECT_EQ(reader.text().substr(static_cast<size_t>(reader.ReadPos - 1)), "rest");
}

// A \fcharset word with no number after it is an error; the message is compared so a different
// failure inside the reader does not pass.
TEST(DocumentTables, fontCharsetWithoutNumberIsRefused)
{
    TemplateReader reader;
    reader.load("{\\fonttbl{\\f0\\fcharset Arial;}}");
    reader.readChar();
    TMgDocumentTables tables;
    try {
        readFontTable(reader, tables, 1);
        // FAIL() ends the test here if readFontTable returned instead of throwing.
        FAIL() << "no error";
    } catch (const EBadRtfFormat& e) {
        EXPECT_STREQ(e.what(), "Can't define font charset in input file");
    }
}

TEST(DocumentTables, colourTablesAreReadEntryByEntry)
{
    // Written back, every entry has all three components in red, green, blue order, a missing one
    // as 0; the leading automatic entry is kept only when the table had it and other entries
    // follow it.
    const TableCase cases[] = {
        { "automatic and red", "{\\colortbl;\\red255\\green0\\blue0;}",
            "{\\colortbl;\\red255\\green0\\blue0;}" },
        { "a component left out is 0, not the next entry's",
            "{\\colortbl;\\red10\\blue30;\\red1\\green2\\blue3;}",
            "{\\colortbl;\\red10\\green0\\blue30;\\red1\\green2\\blue3;}" },
        { "components in another order", "{\\colortbl\\blue3\\red1\\green2;}",
            "{\\colortbl\\red1\\green2\\blue3;}" },
        { "no automatic colour first", "{\\colortbl\\red0\\green0\\blue255;}",
            "{\\colortbl\\red0\\green0\\blue255;}" },
        { "only the automatic colour", "{\\colortbl;}", "{\\colortbl}" },
        { "theme words are dropped", "{\\colortbl;\\ctint255\\cshade128\\red1\\green2\\blue3;}",
            "{\\colortbl;\\red1\\green2\\blue3;}" },
        { "an empty entry keeps its place", "{\\colortbl;\\red1\\green1\\blue1;;\\red2\\green2\\blue2;}",
            "{\\colortbl;\\red1\\green1\\blue1;;\\red2\\green2\\blue2;}" },
        { "line breaks", "{\\colortbl;\r\n\\red1\\green2\\blue3;\r\n}",
            "{\\colortbl;\\red1\\green2\\blue3;}" },
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // readColorTable already takes the reader and the tables, so it is the read step itself.
        const TMgDocumentTables tables = readTable(c.table, readColorTable);
        EXPECT_EQ(writtenColours(tables), c.written);
    }
}

TEST(DocumentTables, colourArrayHoldsTheValues)
{
    const TMgDocumentTables tables = readTable("{\\colortbl;\\red10\\blue30;}", readColorTable);
    ASSERT_EQ(tables.lists().Colors.size(), 1u);
    // The automatic entry has no value in Colors; the one entry packs red + green * 256 + blue *
    // 65536, here 10 + 0 + 30 * 65536 = 1966090.
    EXPECT_EQ(tables.lists().Colors[0].value(), 10u + 30u * 65536u);
}

TEST(DocumentTables, brokenColourTablesAreRefused)
{
    // The first table stops before its entry's semicolon and the group's brace; the second has
    // \red with no number.
    const char* cases[] = { "{\\colortbl;\\red255\\green0", "{\\colortbl;\\red\\green0\\blue0;}" };
    for (const char* table : cases) {
        SCOPED_TRACE(table);
        try {
            readTable(table, readColorTable);
            FAIL() << "no error";
        } catch (const EBadRtfFormat& e) {
            EXPECT_STREQ(e.what(), "Can't read color table from input file");
        }
    }
}

TEST(DocumentTables, styleSheetKeepsItsGroups)
{
    // A line break between the style groups is dropped, and the nested group inside the heading
    // entry is kept as part of its line.
    const TMgDocumentTables tables = readTable(
        "{\\stylesheet{\\s0 Normal;}\r\n{\\*\\cs10 Default Paragraph Font;}{\\s1\\b{\\*\\x y} Heading;}}",
        [](TemplateReader& r, TMgDocumentTables& t) { readGroupList(r, t.edit().StyleList, 11); });
    MemoryStream out;
    writeStyleSheet(out, tables);
    EXPECT_EQ(out.data(),
        "{\\stylesheet{\\s0 Normal;}{\\*\\cs10 Default Paragraph Font;}{\\s1\\b{\\*\\x y} Heading;}}");
}

TEST(DocumentTables, colourIndexAddsAfterTheAutomaticColour)
{
    TMgDocumentTables tables;
    // A new colour is added after the automatic colour, so the first gets index 1.
    EXPECT_EQ(colorIndex(tables, "\\red1\\green2\\blue3;"), 1);
    // The same colour spelled with an upper-case control word finds entry 1 instead of adding one.
    EXPECT_EQ(colorIndex(tables, "\\RED1\\green2\\blue3;"), 1);
    EXPECT_EQ(colorIndex(tables, "\\red0\\green0\\blue0;"), 2);
    // Without a colour table of its own the document gets one right after its fonts.
    EXPECT_EQ(writtenFonts(tables), "{\\fonttbl}{\\colortbl;\\red1\\green2\\blue3;\\red0\\green0\\blue0;}");
    // Once the document is marked as having read its own colour table, the font writer stops
    // writing one after the fonts.
    tables.ColorTableRead = true;
    EXPECT_EQ(writtenFonts(tables), "{\\fonttbl}");
}

// Copies share their lines until one adds to them: the other keeps what it had.
TEST(DocumentTables, aCopyAddsToItsOwnLines)
{
    const TMgDocumentTables read = readTable("{\\colortbl;\\red1\\green2\\blue3;}", readColorTable);
    TMgDocumentTables run = read;
    // The copy finds the colour it shares with the table it was copied from, and a new colour
    // added to it takes index 2.
    EXPECT_EQ(colorIndex(run, "\\red1\\green2\\blue3;"), 1);
    EXPECT_EQ(colorIndex(run, "\\red9\\green9\\blue9;"), 2);
    EXPECT_EQ(writtenColours(run), "{\\colortbl;\\red1\\green2\\blue3;\\red9\\green9\\blue9;}");
    EXPECT_EQ(writtenColours(read), "{\\colortbl;\\red1\\green2\\blue3;}");
    TMgDocumentTables other = run;
    // Clearing through edit() changes only this copy: run, which it was copied from, still writes
    // both colours below.
    other.edit().ColorList.clear();
    EXPECT_EQ(writtenColours(other), "{\\colortbl}");
    EXPECT_EQ(writtenColours(run), "{\\colortbl;\\red1\\green2\\blue3;\\red9\\green9\\blue9;}");
}

TEST(DocumentTables, textValuesAreEscaped)
{
    // A carriage return followed by a line feed gives one \par and a newline, a lone one gives
    // \par with no newline, and bytes from 0x80 up become \' with two upper-case hex digits.
    const struct {
        std::string text;
        std::string rtf;
    } cases[] = {
        { "a\tb", "a\\tab b" },
        { "line\r\nnext", "line\\par \nnext" },
        { "line\nnext\n", "line\\par \nnext\\par \n" },
        { "\nfirst\r\rlast", "\\par \nfirst\\par \\par last" },
        { "{x}", "\\{x\\}" },
        { "C:\\dir", "C:\\\\dir" },
        { "caf\xE9", "caf\\'E9" },
        { "\x0B\x0C", "\\line \\page " },
        { "\x93quoted\x94", "\\'93quoted\\'94" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EscapeRtfText(c.text), c.rtf);
    }
}

TEST(DocumentTables, controlWordsEndAsRtfEndsThem)
{
    // The length counts the backslash, the letters and any signed number, plus one space if that
    // is what ends the word; a control symbol or a hex escape has a fixed length, as "\\{" at 2
    // and "\\'e9x" at 4 show.
    const struct {
        const char* text;
        size_t length;
    } cases[] = {
        { "\\b0.", 3 },
        { "\\b ", 3 },
        { "\\fs24a", 5 },
        { "\\li-120x", 7 },
        { "\\par\\", 4 },
        { "\\{", 2 },
        { "\\'e9x", 4 },
        { "\\~", 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rtfControlLength(c.text, 0), c.length);
    }
}

namespace
{

// The text with a carriage return after every byte: the reader passes over them, so the tables
// read from it, and the character read after them, must be those of the text itself.
std::string withReturns(const std::string& text)
{
    // A return also follows a backslash, so escapes are split by one; the tables still have to
    // read as if it were not there.
    std::string out;
    for (const char c : text) {
        out.push_back(c);
        out.push_back('\r');
    }
    return out;
}

} // namespace

TEST(DocumentTables, tablesReadTheSameWithBytesTheReaderPassesOver)
{
    // Cases include escaped braces and semicolons inside names, bare entries mixed with grouped
    // ones, blanks between entries, tables cut short, one cut right after a backslash, and an
    // empty table.
    const char* fonts[] = {
        "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}rest",
        "{\\fonttbl{\\f0\\fnil{\\*\\panose 020b}\\fcharset2 Sym\\{bol\\};}{\\f1 A\\}b;}}",
        "{\\fonttbl\\f0\\fswiss Arial;{\\f1\\fcharset0 Times;}\\f2 Courier\\;x;}tail",
        "{\\fonttbl{\\f0\\fcharset0 Arial;}\t \n{\\f1\\fcharset77 C;}}",
        "{\\fonttbl{\\f0\\fcharset0 Cut short",
        "{\\fonttbl{\\f0 Cut at an escape\\",
        "{\\fonttbl}",
    };
    for (const char* text : fonts) {
        SCOPED_TRACE(text);
        auto read = [](const std::string& t) {
            TemplateReader reader;
            reader.load(t);
            reader.readChar();
            TMgDocumentTables tables;
            readFontTable(reader, tables, 1);
            // The next character read is part of the result, so the check covers where the reader
            // stands after the table as well as the lines it kept.
            return joined(tables.lists().FontList) + "@" + std::to_string(reader.readChar());
        };
        EXPECT_EQ(read(text), read(withReturns(text)));
    }
    // Escaped braces inside an entry, text and an escaped brace between groups, and a list whose
    // last group never closes.
    const char* lists[] = {
        "{\\stylesheet{\\s0 Normal;}{\\*\\cs10 Default \\{Font\\};}{\\s1\\b{\\*\\x y} Heading;}}after",
        "{\\stylesheet\\x{\\s0 Normal;}\\}{\\s1 H;}}",
        "{\\stylesheet{\\s0 Normal;}{\\s1 never closed",
    };
    for (const char* text : lists) {
        SCOPED_TRACE(text);
        auto read = [](const std::string& t) {
            TemplateReader reader;
            reader.load(t);
            reader.readChar();
            TMgTableLines list;
            readGroupList(reader, list, 11);
            return joined(list) + "@" + std::to_string(reader.readChar());
        };
        EXPECT_EQ(read(text), read(withReturns(text)));
    }
    // An entry with a nested group between its components, and an entry holding a hex escape.
    const char* colours[] = {
        "{\\colortbl;\\red0\\green0\\blue128;}after",
        "{\\colortbl;\\red1{\\*\\x 2}\\green2\\blue3;\\'3b\\red4;}",
    };
    for (const char* text : colours) {
        SCOPED_TRACE(text);
        auto read = [](const std::string& t) {
            TemplateReader reader;
            reader.load(t);
            reader.readChar();
            TMgDocumentTables tables;
            readColorTable(reader, tables);
            return joined(tables.lists().ColorList) + "@" + std::to_string(reader.readChar());
        };
        EXPECT_EQ(read(text), read(withReturns(text)));
    }
}

// The information group is passed over, not kept: the reader ends where reading the group would
// have left it, with or without bytes it passes over.
TEST(DocumentTables, aGroupPassedOverEndsWhereReadingItEnds)
{
    const char* groups[] = {
        "{\\title Dispute letter}}after",
        "{\\*\\x \\{y\\}}{\\author z}}",
        "{a{b{c}}d}e",
        "{\\title never closed",
        "{\\title cut at an escape\\",
    };
    for (const char* group : groups) {
        for (const std::string& text : { std::string(group), withReturns(group) }) {
            SCOPED_TRACE(text);
            TemplateReader read;
            read.load(text);
            read.readChar();
            // collectGroup reads the group into text; skipGroup only passes it, and both must
            // leave ReadPos at the same place, including for unclosed groups and one ending in a
            // backslash.
            collectGroup(read);
            TemplateReader skipped;
            skipped.load(text);
            skipped.readChar();
            skipGroup(skipped);
            EXPECT_EQ(skipped.ReadPos, read.ReadPos);
        }
    }
}

TEST(DocumentTables, colourComponentsReadAsNumbers)
{
    // parseColorTable takes the entries without the surrounding group. A line keeps the number as
    // read while the packed value is held to 255: the first case packs 7 + 8 * 256 + 9 * 65536 =
    // 591879.
    const struct {
        const char* table;
        const char* lines;
        uint32_t first;
    } cases[] = {
        { "\\red7 \\green8\\blue9;", "\\red7\\green8\\blue9;|", 7u + 8u * 256u + 9u * 65536u },
        { "\\red300\\green0\\blue0;", "\\red300\\green0\\blue0;|", 255u },
        { "\\red99999999999999999999999\\green1;", "\\red9223372036854775807\\green1\\blue0;|", 255u + 256u },
        { "\\red-0\\green007\\blue0;", "\\red0\\green7\\blue0;|", 7u * 256u },
        { "\\RED5\\redx\\green2;", "\\red0\\green2\\blue0;|", 2u * 256u },
        { "\\red1\\red2x\\blue3;", "\\red2\\green0\\blue3;|", 2u + 3u * 65536u },
        { "\\'41\\green4;", "\\red0\\green4\\blue0;|", 4u * 256u },
        { "\\red1\\green2\\blue3", "\\red1\\green2\\blue3;|", 1u + 2u * 256u + 3u * 65536u },
        { "\\red1;\\\\;", "\\red1\\green0\\blue0;|\\red0\\green0\\blue0;|", 1u },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        TMgDocumentTables tables;
        parseColorTable(c.table, tables);
        EXPECT_EQ(joined(tables.lists().ColorList), c.lines);
        ASSERT_FALSE(tables.lists().Colors.empty());
        EXPECT_EQ(tables.lists().Colors[0].value(), c.first);
    }
    // A negative component, a component word with no number, and a number below the range are all
    // refused.
    const char* refused[] = { "\\red-1\\green0;", "\\green\\blue1;", "\\red-99999999999999999999;" };
    for (const char* table : refused) {
        SCOPED_TRACE(table);
        TMgDocumentTables tables;
        EXPECT_THROW(parseColorTable(table, tables), EBadRtfFormat);
    }
}

// The first colours are kept in place and the rest in room of their own: a long table keeps every
// colour in its order, and a table refused after it leaves the colours as they were for the next.
TEST(DocumentTables, longColourTablesKeepEveryColourInOrder)
{
    std::string table;
    for (int i = 1; i <= 12; ++i)
        table += "\\red" + std::to_string(i) + ";";
    TMgDocumentTables tables;
    parseColorTable(table, tables);
    // The refused table has two good entries before the bad one; neither is kept, as the count of
    // 13 below shows.
    EXPECT_THROW(parseColorTable("\\red20;\\red21;\\red-1;", tables), EBadRtfFormat);
    parseColorTable("\\red13;", tables);
    const TMgColors& colours = tables.lists().Colors;
    ASSERT_EQ(colours.size(), 13u);
    for (size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(colours[i].value(), i + 1);
    EXPECT_EQ(tables.lists().ColorList.size(), 13u);
}

// A group is passed sixteen plain bytes at a time to its closing brace: a brace, an escape or a
// control byte at every place around the edges of those blocks is taken as the byte loop takes
// it. The group comes back as written, less the control bytes the reader passes over, and the
// reader stands right after it.
TEST(DocumentTables, groupsReadTheSameWithMarksAtEveryPlaceOfABlock)
{
    for (const std::string mark : { "}", "{x}", "\\}", "\\{", "\\\\", "\\'e9", "\r", "\n", "\t", "\x01" }) {
        // Places 0 to 35 put the mark before, at and after the 16th and 32nd bytes, so it falls at
        // every place of a block and across block edges.
        for (size_t at = 0; at < 36; ++at) {
            std::string body = std::string(at, 'a') + mark + std::string(5, 'b');
            // With the brace as the mark, the group is the run of letters alone and ends there, so
            // there is no mark and no "b" bytes.
            if (mark == "}")
                body = std::string(at, 'a'); // the group ends at the mark itself
            const std::string text = "{" + body + "}rest";
            SCOPED_TRACE(text);
            TemplateReader reader;
            reader.load(text);
            reader.readChar();
            std::string expected = "{" + body + "}";
            // Carriage returns and the byte 0x01 are dropped from the group's text; line feeds and
            // tabs are kept.
            if (mark == "\r" || mark == "\x01")
                expected.erase(expected.find(mark), 1);
            EXPECT_EQ(collectGroup(reader), expected);
            // The reader must stand right after the closing brace, whatever block edge the mark
            // was at.
            EXPECT_EQ(reader.readChar(), 'r');
        }
    }
}
