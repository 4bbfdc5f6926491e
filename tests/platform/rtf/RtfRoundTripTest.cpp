/*
 * Runs documents through RtfWriter and back through the reader. The documents are read from every
 * fixture, typed with QTextCursor, or built from images and tables. Tests check that summaries,
 * pictures and a second write match. They also check the header, font and colour tables and brace
 * balance, the escaping of merge tags and characters beyond the code page, font names and link
 * addresses, page breaks between tables, and the widths and borders given to editor-made tables.
 */
#include "DocProbe.h"

#include "platform/rtf/FontMap.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

#include <QDir>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace tsln::rtf;
using namespace tsln::rtf::test;

namespace
{

// Collects each .rtf in the constructs and corpus folders as "folder/name", the form readFixture
// takes; .txt fixtures are left out.
QStringList allFixtures()
{
    QStringList files;
    for (const char* folder : { "constructs", "corpus" }) {
        const QDir dir(QStringLiteral(TSLN_FIXTURES_DIR "/rtf/") + QLatin1String(folder));
        for (const QString& name : dir.entryList({ QStringLiteral("*.rtf") }))
            files.append(QLatin1String(folder) + QLatin1Char('/') + name);
    }
    return files;
}

QByteArray writeDocument(const QTextDocument& document)
{
    return RtfWriter().write(document);
}

// A document typed in the editor: text with the awkward characters letters hold.
void typeLetter(QTextDocument* document, const QString& text)
{
    // A cursor on an empty document inserts the text as a single run in Liberation Serif at 12
    // points.
    QTextCursor cursor(document);
    QTextCharFormat format;
    format.setFontFamilies({ QStringLiteral("Liberation Serif") });
    format.setFontPointSize(12);
    cursor.insertText(text, format);
}

} // namespace

TEST(RtfRoundTrip, EveryFixtureReadsBackAsTheSameDocument)
{
    const QStringList files = allFixtures();
    // More than ten fixtures are required, so a wrong fixture folder fails here instead of passing
    // with nothing checked.
    ASSERT_GT(files.size(), 10);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QTextDocument first;
        readRtf(readFixture(name), &first);
        const QByteArray written = writeDocument(first);
        QTextDocument second;
        readRtf(written, &second);
        // The summaries must match before any picture check; pictures must keep their kind, their
        // exact original bytes and their decoded size.
        EXPECT_EQ(summarize(first).toStdString(), summarize(second).toStdString());
        const QList<PictureProbe> before = picturesOf(first), after = picturesOf(second);
        ASSERT_EQ(before.size(), after.size());
        for (int i = 0; i < before.size(); ++i) {
            EXPECT_EQ(before[i].kind, after[i].kind);
            EXPECT_EQ(before[i].original, after[i].original);
            EXPECT_EQ(before[i].image.size(), after[i].image.size());
        }
        // The document read back must write the very same bytes, so one round trip reaches a fixed
        // point.
        EXPECT_EQ(written, writeDocument(second)) << "a second write differs from the first";
    }
}

TEST(RtfRoundTrip, HeaderAndTablesAreWhatTheMergeEngineReads)
{
    QTextDocument document;
    readRtf(readFixture(QStringLiteral("corpus/letter.rtf")), &document);
    const QByteArray rtf = writeDocument(document);
    // The output must open with the RTF header and the 1252 code page.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252")) << rtf.left(60).toStdString();
    // Matches a fonttbl group made only of entries like {\f0\froman\fcharset0 Name;}: a number, a
    // lowercase family word, a charset number and a name without ; { or }. The backslashes are
    // escaped once for C++ and once for the regex.
    const QRegularExpression fontTable(
        QStringLiteral("\\{\\\\fonttbl(\\{\\\\f\\d+\\\\f[a-z]+\\\\fcharset\\d+ [^;{}]+;\\})+\\}"));
    EXPECT_TRUE(fontTable.match(QString::fromLatin1(rtf)).hasMatch()) << rtf.left(400).toStdString();
    // Colour index 0 is the empty entry before the first ";", so the letter's red comes first as
    // index 1.
    EXPECT_TRUE(rtf.contains("{\\colortbl ;\\red192\\green0\\blue0;"));
    EXPECT_TRUE(rtf.trimmed().endsWith('}'));
    int depth = 0;
    QByteArray unescaped = rtf;
    // Escaped backslashes are removed before escaped braces. Otherwise a "\\" followed by a real
    // brace would be mistaken for an escaped brace and the count would go wrong.
    unescaped.replace("\\\\", "").replace("\\{", "").replace("\\}", "");
    for (char c : unescaped)
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    EXPECT_EQ(0, depth);
}

TEST(RtfRoundTrip, TypedMergeTagReachesTheEngineAsTag)
{
    QTextDocument document;
    typeLetter(&document, QStringLiteral("Dear \\a.FIRSTNAME\\, “as agreed” {ok}"));
    const QByteArray rtf = writeDocument(document);
    // The engine finds a tag between document backslashes written as \\ (or \'5c).
    EXPECT_TRUE(rtf.contains("Dear \\\\a.FIRSTNAME\\\\, \\'93as agreed\\'94 \\{ok\\}")) << rtf.toStdString();
    QTextDocument back;
    readRtf(rtf, &back);
    EXPECT_EQ("Dear \\a.FIRSTNAME\\, “as agreed” {ok}", back.toPlainText().toStdString());
}

TEST(RtfRoundTrip, CharactersBeyondTheCodePage)
{
    // Each case wraps one character in x…y and names the exact bytes the writer must put between
    // them.
    const struct {
        const char* name;
        QString text;
        const char* written;
    } cases[] = {
        { "latin-1", QStringLiteral("é"), "\\'e9" },
        { "1252 beyond latin-1", QStringLiteral("€…"), "\\'80\\'85" },
        { "greek", QStringLiteral("Ω"), "\\u937?" },
        { "above 32767 is negative", QStringLiteral("Ａ"), "\\u-223?" },
        { "outside the basic plane", QString::fromUtf8("\xF0\x9F\x98\x80"), "\\u-10179?\\u-8704?" },
        { "line separator", QString(QChar(0x2028)), "\\line " },
        { "tab", QStringLiteral("\t"), "\\tab " },
        { "no-break space", QString(QChar(0x00A0)), "\\~" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        typeLetter(&document, QStringLiteral("x") + c.text + QStringLiteral("y"));
        const QByteArray rtf = writeDocument(document);
        EXPECT_TRUE(rtf.contains(QByteArray("x") + c.written + "y")) << rtf.toStdString();
        QTextDocument back;
        readRtf(rtf, &back);
        // toRawText is used because toPlainText turns U+2028 into a newline and the no-break space
        // into a plain space, which would hide a wrong read.
        EXPECT_EQ((QStringLiteral("x") + c.text + QStringLiteral("y")).toStdString(),
            back.toRawText().toStdString());
    }
}

TEST(RtfRoundTrip, PicturesWithoutRtfBytesAreWrittenAsPng)
{
    QTextDocument document;
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(QColor(200, 10, 10));
    // The image lives only as a document resource, so it has no original RTF bytes and the writer
    // has to encode it itself.
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:pic")), image);
    QTextCursor cursor(&document);
    QTextImageFormat format;
    format.setName(QStringLiteral("mem:pic"));
    cursor.insertImage(format);
    const QByteArray rtf = writeDocument(document);
    // picw and pich are pixels. At 15 twips per pixel the goal sizes are 5 × 15 = 75 and 4 × 15 =
    // 60, and the hex data starts on its own line.
    EXPECT_TRUE(rtf.contains("{\\pict\\pngblip\\picw5\\pich4\\picwgoal75\\pichgoal60\n89504e47"))
        << rtf.toStdString();
    QTextDocument back;
    readRtf(rtf, &back);
    const QList<PictureProbe> pictures = picturesOf(back);
    ASSERT_EQ(1, pictures.size());
    // PNG is lossless, so the fill colour must come back exactly.
    EXPECT_EQ(qRgb(200, 10, 10), pictures[0].image.pixel(2, 2));
}

TEST(RtfRoundTrip, SymbolFontTextGoesBackToItsFontBytes)
{
    QTextDocument document;
    readRtf(readFixture(QStringLiteral("constructs/symbol.rtf")), &document);
    const QByteArray rtf = writeDocument(document);
    // Symbol-font text must go back to the font's own bytes, as escapes, rather than to Unicode.
    EXPECT_TRUE(rtf.contains("abg\\'b3")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\'fc\\'a7l")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\fcharset2 Symbol;")) << rtf.toStdString();
}

// A font's name is written as it was read: a name that lost a character on the way could
// become a symbol font's, and its text would come back as Greek letters or pictographs. Text in
// a symbol font keeps a link's address in letters.
TEST(RtfRoundTrip, FontNamesAndLinkAddressesComeBackUnchanged)
{
    const struct {
        const char* name;
        QByteArray fontName;
        QString family;
    } cases[] = {
        { "semicolon", "Sym\\u59?bol", QStringLiteral("Sym;bol") },
        { "backslash", "Sym\\\\bol", QStringLiteral("Sym\\bol") },
        { "brace", "Wing\\{dings", QStringLiteral("Wing{dings") },
        { "beyond the code page", "Sym\\u1234?bol", QStringLiteral("Sym\u04d2bol") },
        { "line break", "Sym\\'0abol", QStringLiteral("Sym\nbol") },
        { "code page letter", "Caf\\'e9", QStringLiteral("Caf\u00e9") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument first;
        // Font 1 gets the escaped name under test and the text "abc" is set in it. Font 0 is there
        // only so the font under test is not the first entry.
        readRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 " + c.fontName + ";}}\\f1 abc}", &first);
        QTextDocument second;
        readRtf(writeDocument(first), &second);
        for (const QTextDocument* document : { &first, &second }) {
            EXPECT_EQ(document->toPlainText().toStdString(), "abc");
            // The family is taken from the first fragment of the first block, which holds the
            // whole "abc" run.
            EXPECT_EQ(rtfFamilyOf(QTextCursor(document->begin()).block().begin().fragment().charFormat()),
                c.family);
        }
    }

    QTextDocument first;
    // The font is named Symbol but has no \fcharset2. It is still read as a symbol font: "a" and
    // the field result "b" show as α and β.
    readRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}\\f1 a{\\field{\\*\\fldinst{HYPERLINK "
            "\"http://x.example/abc\"}}{\\fldrslt{b}}}}",
        &first);
    QTextDocument second;
    readRtf(writeDocument(first), &second);
    for (const QTextDocument* document : { &first, &second }) {
        EXPECT_EQ(document->toPlainText(), QStringLiteral("\u03b1\u03b2"));
        // QTextCursor takes a non-const document; the cursor here only reads.
        QTextCursor cursor(const_cast<QTextDocument*>(document));
        // Position 2 is after β, and charFormat() gives the format of the character before the
        // cursor. So the link must sit on the field result.
        cursor.setPosition(2);
        EXPECT_EQ(cursor.charFormat().anchorHref(), QStringLiteral("http://x.example/abc"));
    }
}

// A page break between two tables keeps them two, the second on a new page, after a round trip.
TEST(RtfRoundTrip, PageBreakBetweenTablesIsKept)
{
    QTextDocument first;
    readRtf("{\\rtf1\\ansi\\trowd\\cellx1000\\pard\\intbl A\\cell\\row\\page\\trowd\\cellx1000\\pard\\intbl "
            "B\\cell"
            "\\row}",
        &first);
    QTextDocument second;
    readRtf(writeDocument(first), &second);
    for (const QTextDocument* document : { &first, &second }) {
        // The root frame's child frames are the tables, and there must be exactly two of them, not
        // one merged table.
        const QList<QTextFrame*> tables = document->rootFrame()->childFrames();
        ASSERT_EQ(tables.size(), 2);
        // The block just before the second table's first position must carry the page break.
        const QTextBlock beforeSecond = document->findBlock(tables[1]->firstPosition() - 1);
        EXPECT_TRUE(beforeSecond.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
        // For the first document this compares it with itself; the check matters only for the
        // document read back.
        EXPECT_EQ(document->toPlainText(), first.toPlainText());
    }
}

TEST(RtfRoundTrip, TablesMadeInTheEditorGetWidthsAndBorders)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Before"));
    QTextTableFormat format; // Qt's defaults: a one-pixel border, no column widths
    QTextTable* table = cursor.insertTable(2, 3, format);
    const char* cells[2][3] = { { "Creditor", "Account", "Balance" }, { "Acme", "1234", "$5" } };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(QLatin1String(cells[r][c]));
    // With no column widths set, the writer spreads 6.5 inches (9360 twips) over three columns, so
    // the first right edge is 3120. The trailing backslash in the match rules out a longer number
    // such as 31200.
    const QByteArray rtf = writeDocument(document);
    EXPECT_TRUE(rtf.contains("\\cellx3120\\")) << rtf.toStdString(); // 6.5 inches in three
    // Qt's default one-pixel table border must come out as single-line cell borders.
    EXPECT_TRUE(rtf.contains("\\clbrdrt\\brdrs")) << rtf.toStdString();
    QTextDocument back;
    readRtf(rtf, &back);
    ASSERT_EQ(1, tablesOf(back).size());
    QTextTable* read = tablesOf(back).first();
    ASSERT_EQ(2, read->rows());
    ASSERT_EQ(3, read->columns());
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(cells[r][c], cellText(read, r, c).toStdString());
    EXPECT_GT(read->cellAt(0, 0).format().toTableCellFormat().leftBorder(), 0);
    // The paragraph typed before the table must stay the document's first block, ahead of the
    // table.
    EXPECT_EQ("Before", back.begin().text().toStdString());
}
