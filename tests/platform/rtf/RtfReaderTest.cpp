/*
 * Tests RtfReader against hand-written construct fixtures. Each file's document summary is
 * compared with its .expected file. Further tests cover picture decoding and kept bytes,
 * properties kept for the writer, input that is not RTF, replacement of earlier content, font
 * substitution and exact table row counts across batches. Documents are read with readRtf or a
 * local RtfReader and inspected with the DocProbe helpers.
 */
#include "DocProbe.h"

#include "platform/rtf/RtfFormat.h"
#include "platform/rtf/RtfReader.h"

#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace tsln::rtf;
using namespace tsln::rtf::test;

namespace
{

// The construct fixture folder, made by joining the TSLN_FIXTURES_DIR literal with a suffix at
// compile time.
QString constructsDir()
{
    return QStringLiteral(TSLN_FIXTURES_DIR "/rtf/constructs");
}

// Returns the first block whose text contains the given text, or an invalid QTextBlock when none
// does.
QTextBlock blockContaining(const QTextDocument& document, const QString& text)
{
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        if (b.text().contains(text))
            return b;
    return {};
}

} // namespace

// Each hand-written file shows one family of RTF words; its .expected file is the summary of the
// document it must give (paragraph formats, runs with their fonts, tables, pictures).
TEST(RtfReader, ConstructFixturesGiveTheirExpectedDocuments)
{
    // Both .rtf and .txt fixtures go through the same read. The .txt files exercise the path for
    // input that is not RTF.
    const QStringList files
        = QDir(constructsDir()).entryList({ QStringLiteral("*.rtf"), QStringLiteral("*.txt") });
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QTextDocument document;
        readRtf(readFixture(QStringLiteral("constructs/") + name), &document);
        // completeBaseName drops only the last suffix, so "table.rtf" pairs with "table.expected".
        QFile expected(constructsDir() + QLatin1Char('/') + QFileInfo(name).completeBaseName()
            + QStringLiteral(".expected"));
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        // Only the expected file is trimmed, so a trailing newline there does no harm, but the
        // summary itself must have no whitespace at its ends.
        EXPECT_EQ(
            QString::fromUtf8(expected.readAll()).trimmed().toStdString(), summarize(document).toStdString());
    }
}

TEST(RtfReader, PicturesKeepTheirOriginalBytesAndDecode)
{
    QTextDocument document;
    const QByteArray rtf = readFixture(QStringLiteral("constructs/pictures.rtf"));
    readRtf(rtf, &document);
    const QList<PictureProbe> pictures = picturesOf(document);
    // The first four pictures are checked by kind and corner pixel, and the fifth and sixth
    // separately below. The seventh is only counted.
    ASSERT_EQ(7, pictures.size());
    struct Case {
        const char* kind;
        QRgb pixel; // at (0, 0) of the shown image
    };
    // A tolerance of 6 per channel allows for JPEG's lossy colours. The device bitmap's corner is
    // expected white.
    const Case cases[] = { { "pngblip", qRgb(10, 200, 10) }, { "jpegblip", qRgb(10, 200, 10) },
        { "dibitmap", qRgb(10, 200, 10) }, { "wbitmap", qRgb(255, 255, 255) } };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].kind);
        EXPECT_EQ(cases[i].kind, pictures[i].kind.toStdString());
        ASSERT_FALSE(pictures[i].image.isNull());
        const QColor pixel = pictures[i].image.pixelColor(0, 0);
        EXPECT_NEAR(qRed(cases[i].pixel), pixel.red(), 6);
        EXPECT_NEAR(qGreen(cases[i].pixel), pixel.green(), 6);
        EXPECT_NEAR(qBlue(cases[i].pixel), pixel.blue(), 6);
    }
    // The PNG's bytes as written in hex, the JPEG's as \bin data.
    EXPECT_TRUE(pictures[0].original.startsWith("\x89PNG"));
    // The JPEG's original bytes appear as they are in the RTF because \bin data are raw bytes. The
    // PNG, written in hex, would not match this way.
    EXPECT_TRUE(rtf.contains(pictures[1].original));
    EXPECT_TRUE(pictures[1].original.startsWith("\xff\xd8"));
    // The monochrome device bitmap: 1 bits are white, 0 bits black.
    EXPECT_EQ(QSize(3, 2), pictures[3].image.size());
    EXPECT_EQ(qRgb(0, 0, 0), pictures[3].image.pixel(1, 0));
    EXPECT_EQ(qRgb(255, 255, 255), pictures[3].image.pixel(1, 1));
    // A metafile is an empty frame of its size; its bytes are kept for writing back.
    EXPECT_EQ("wmetafile", pictures[4].kind.toStdString());
    // The metafile is not drawn: its original bytes are kept, and the middle pixel of its frame
    // has alpha 0, fully transparent.
    EXPECT_EQ(QByteArray::fromHex("010009000003"), pictures[4].original);
    EXPECT_EQ(
        0, qAlpha(pictures[4].image.pixel(pictures[4].image.width() / 2, pictures[4].image.height() / 2)));
    // Cropping half an inch off a one-inch-wide picture leaves half its pixels.
    EXPECT_EQ(2, pictures[5].image.width());
}

TEST(RtfReader, KeepsWhatQtDoesNotModelForTheWriter)
{
    QTextDocument document;
    readRtf(readFixture(QStringLiteral("constructs/paragraph.rtf")), &document);
    // RtfKeepNext is a custom block property that holds what the fixture's keep-with-next word
    // set.
    EXPECT_TRUE(
        blockContaining(document, QStringLiteral("Kept with next")).blockFormat().boolProperty(RtfKeepNext));
    // RtfTabLeaders holds one leader per tab stop of the block: the first two have none and the
    // third is dotted.
    const QList<int> leaders = blockContaining(document, QStringLiteral("a\tb"))
                                   .blockFormat()
                                   .property(RtfTabLeaders)
                                   .value<QList<int>>();
    EXPECT_EQ((QList<int> { LeaderNone, LeaderNone, LeaderDot }), leaders);

    // The same document is read into again; the earlier content is replaced, as
    // ReadingReplacesTheWholeDocument checks.
    readRtf(readFixture(QStringLiteral("constructs/character.rtf")), &document);
    const QTextCharFormat arial = formatOf(document, QStringLiteral("Arial14"));
    // The shown family is the substitute Liberation Sans, while RtfFamily keeps the name Arial for
    // writing back.
    EXPECT_EQ(QStringLiteral("Liberation Sans"), arial.fontFamilies().toStringList().value(0));
    EXPECT_EQ(QStringLiteral("Arial"), arial.stringProperty(RtfFamily));
}

TEST(RtfReader, TextThatIsNotRtfIsReadAsPlainParagraphs)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        { "utf-8", QByteArray("Caf\xc3\xa9\nline two"), QStringLiteral("Café\nline two") },
        { "code page 1252", QByteArray("\x93quoted\x94\r\nnext"), QStringLiteral("“quoted”\nnext") },
        { "braces but no header", QByteArray("{not rtf}"), QStringLiteral("{not rtf}") },
        { "empty", QByteArray(), QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        RtfReader reader;
        // Strict mode is set, yet every case must read with true: text without an RTF header is no
        // fault.
        reader.setStrict(true);
        EXPECT_TRUE(reader.read(c.bytes, &document));
        EXPECT_EQ(c.text.toStdString(), document.toPlainText().toStdString());
    }
}

TEST(RtfReader, ReadingReplacesTheWholeDocument)
{
    QTextDocument document;
    readRtf(readFixture(QStringLiteral("constructs/table.rtf")), &document);
    readRtf("{\\rtf1\\ansi Only this\\par}", &document);
    // Only the second read's text remains, and the first read's table is gone too.
    EXPECT_EQ("Only this", document.toPlainText().toStdString());
    EXPECT_TRUE(tablesOf(document).isEmpty());
}

TEST(RtfReader, WindowsFontsShowInTheirLinuxTwins)
{
    QTextDocument document;
    readRtf(readFixture(QStringLiteral("constructs/fonts.rtf")), &document);
    const struct {
        const char* text;
        const char* shown;
    } cases[]
        = { { "Serif", "Liberation Serif" }, { "Sans", "Liberation Sans" }, { "Mono", "Liberation Mono" },
              { "Tahoma", "DejaVu Sans" }, { "Dialog", "DejaVu Sans" }, { "Unknown", "Garamond" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.shown,
            formatOf(document, QLatin1String(c.text)).fontFamilies().toStringList().value(0).toStdString());
    }
}

// Long tables are built in batches of rows; whatever follows a table, it keeps exactly its rows.
TEST(RtfReader, TablesKeepExactlyTheirRows)
{
    // Builds count two-cell rows, numbered from `from` in their first cell ("r0", "r1"…) with "x"
    // in the second. The `from` argument lets a second table go on numbering, so rows(3, 40) ends
    // with "r42".
    const auto rows = [](int count, int from = 0) {
        QByteArray rtf;
        for (int i = from; i < from + count; ++i)
            rtf += "\\trowd\\cellx1000\\cellx2000\\pard\\intbl r" + QByteArray::number(i)
                + "\\cell x\\cell\\row\n";
        return rtf;
    };
    const struct {
        const char* name;
        QByteArray rtf;
        QList<int> tableRows;
        const char* lastCell; // of the last table
        const char* textAfter;
    } cases[] = {
        { "a long table, then a paragraph", "{\\rtf1\\ansi " + rows(300) + "\\pard after\\par}", { 300 },
            "r299", "after" },
        { "two tables", "{\\rtf1\\ansi " + rows(40) + "\\pard between\\par " + rows(3, 40) + "}", { 40, 3 },
            "r42", "" },
        { "row words the document does not end rows with",
            "{\\rtf1\\ansi{\\*\\unknown \\row\\row\\row}" + rows(5) + "\\pard after\\par}", { 5 }, "r4",
            "after" },
        { "the last row never ended",
            "{\\rtf1\\ansi " + rows(20) + "\\trowd\\cellx1000\\pard\\intbl last\\cell}", { 21 }, "last", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        readRtf(c.rtf, &document, false);
        const QList<QTextTable*> tables = tablesOf(document);
        QList<int> counted;
        for (QTextTable* table : tables)
            counted.append(table->rows());
        EXPECT_EQ(c.tableRows, counted);
        if (tables.isEmpty())
            continue;
        QTextTable* last = tables.last();
        // The first cell of the last row proves the last row is the right one and is complete.
        EXPECT_EQ(c.lastCell, cellText(last, last->rows() - 1, 0).toStdString());
        // An empty textAfter always matches, so cases that end with a table check nothing here.
        EXPECT_TRUE(document.toPlainText().endsWith(QLatin1String(c.textAfter)));
    }
}
