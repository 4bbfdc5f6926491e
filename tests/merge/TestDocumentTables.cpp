// Document tables: read from the template, written back into the letter.

#include "merge/mgrtfstream.h"

#include <gtest/gtest.h>

using namespace mg;

namespace
{

// Reads a table whose group starts the text with the reader standing after its "{".
template <typename Read> TMgDocumentTables readTable(const std::string& text, Read read)
{
    TemplateReader reader;
    reader.load(text);
    reader.readChar();
    TMgDocumentTables tables;
    read(reader, tables);
    return tables;
}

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

struct TableCase {
    const char* name;
    const char* table;
    const char* written;
};

} // namespace

TEST(DocumentTables, fontTablesAreWrittenBackWithTheComponentCharset)
{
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

TEST(DocumentTables, fontReaderStopsAtTheTableEnd)
{
    TemplateReader reader;
    reader.load("{\\fonttbl{\\f0 Arial;}}rest");
    reader.readChar();
    TMgDocumentTables tables;
    readFontTable(reader, tables, 0);
    EXPECT_EQ(reader.text().substr(static_cast<size_t>(reader.ReadPos - 1)), "rest");
}

TEST(DocumentTables, fontCharsetWithoutNumberIsRefused)
{
    TemplateReader reader;
    reader.load("{\\fonttbl{\\f0\\fcharset Arial;}}");
    reader.readChar();
    TMgDocumentTables tables;
    try {
        readFontTable(reader, tables, 1);
        FAIL() << "no error";
    } catch (const EBadRtfFormat& e) {
        EXPECT_STREQ(e.what(), "Can't define font charset in input file");
    }
}

TEST(DocumentTables, colourTablesAreReadEntryByEntry)
{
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
        const TMgDocumentTables tables = readTable(c.table, readColorTable);
        EXPECT_EQ(writtenColours(tables), c.written);
    }
}

TEST(DocumentTables, colourArrayHoldsTheValues)
{
    const TMgDocumentTables tables = readTable("{\\colortbl;\\red10\\blue30;}", readColorTable);
    ASSERT_EQ(tables.Colors.size(), 1u);
    EXPECT_EQ(tables.Colors[0].value(), 10u + 30u * 65536u);
}

TEST(DocumentTables, brokenColourTablesAreRefused)
{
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
    const TMgDocumentTables tables = readTable(
        "{\\stylesheet{\\s0 Normal;}\r\n{\\*\\cs10 Default Paragraph Font;}{\\s1\\b{\\*\\x y} Heading;}}",
        [](TemplateReader& r, TMgDocumentTables& t) { readGroupList(r, t.StyleList, 11); });
    MemoryStream out;
    writeStyleSheet(out, tables);
    EXPECT_EQ(out.data(),
        "{\\stylesheet{\\s0 Normal;}{\\*\\cs10 Default Paragraph Font;}{\\s1\\b{\\*\\x y} Heading;}}");
}

TEST(DocumentTables, colourIndexAddsAfterTheAutomaticColour)
{
    TMgDocumentTables tables;
    EXPECT_EQ(colorIndex(tables, "\\red1\\green2\\blue3;"), 1);
    EXPECT_EQ(colorIndex(tables, "\\RED1\\green2\\blue3;"), 1);
    EXPECT_EQ(colorIndex(tables, "\\red0\\green0\\blue0;"), 2);
    // Without a colour table of its own the document gets one right after its fonts.
    EXPECT_EQ(writtenFonts(tables), "{\\fonttbl}{\\colortbl;\\red1\\green2\\blue3;\\red0\\green0\\blue0;}");
    tables.ColorTableRead = true;
    EXPECT_EQ(writtenFonts(tables), "{\\fonttbl}");
}

TEST(DocumentTables, textValuesAreEscaped)
{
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
