#include "DocProbe.h"

#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "tests/support/OversizedPictures.h"

#include <QBuffer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace tsln::rtf;
using namespace tsln::rtf::test;

namespace
{

QByteArray pngHex()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 10));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toHex();
}

} // namespace

// A picture's declared sizes are numbers in a file anyone can write: none of them may make the
// reader allocate without bound, overflow, or read past the picture's data.
TEST(RtfHostileInput, DeclaredPictureSizesAreBounded)
{
    const QByteArray png = pngHex();
    const struct {
        const char* name;
        QByteArray rtf;
        QSizeF maxPoints; // the shown size stays within
    } cases[] = {
        { "metafile frame of a huge goal size",
            "{\\rtf1{\\pict\\wmetafile8\\picwgoal2147483647\\pichgoal2147483647 0100}}",
            { 65535 / 20.0 + 1, 65535 / 20.0 + 1 } },
        { "metafile frame scaled a million times",
            "{\\rtf1{\\pict\\wmetafile8\\picw2000\\pich2000\\picscalex99999999\\picscaley99999999 0100}}",
            { 1134 / 20.0 * 10 + 1, 1134 / 20.0 * 10 + 1 } },
        { "bitmap width whose twips overflow an int",
            "{\\rtf1{\\pict\\pngblip\\picw2147483647\\pich2147483647 " + png + "}}",
            { 65535 * 15 / 20.0 + 1, 65535 * 15 / 20.0 + 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        readRtf(c.rtf, &document);
        const QList<PictureProbe> pictures = picturesOf(document);
        ASSERT_EQ(1, pictures.size());
        EXPECT_LE(pictures[0].image.width(), 2048);
        EXPECT_LE(pictures[0].image.height(), 2048);
        EXPECT_GT(pictures[0].sizePoints.width(), 0);
        EXPECT_LE(pictures[0].sizePoints.width(), c.maxPoints.width());
        EXPECT_LE(pictures[0].sizePoints.height(), c.maxPoints.height());
    }
}

// Pixels declared in a picture's own header are bounded too: a picture that would need more than
// any letter's picture is not read, and the document stays without it.
TEST(RtfHostileInput, PicturesDeclaringHugeSizesAreRefused)
{
    for (const tsln::test::OversizedPicture& picture : tsln::test::oversizedPictures()) {
        const QByteArray format(picture.format);
        if (format == "GIF")
            continue; // RTF carries no GIF
        SCOPED_TRACE(picture.format);
        const QByteArray kind = format == "PNG" ? "pngblip" : format == "JPEG" ? "jpegblip" : "dibitmap0";
        // A DIB is a bitmap file without its 14-byte file header.
        const QByteArray data = format == "BMP" ? picture.file.sliced(14) : picture.file;
        QTextDocument document;
        RtfReader reader;
        reader.read("{\\rtf1 a{\\pict\\" + kind + " " + data.toHex() + "}b}", &document);
        EXPECT_TRUE(reader.errorString().contains(QLatin1String("picture cannot be read"))) << reader.errorString().toStdString();
        EXPECT_TRUE(picturesOf(document).isEmpty());
        EXPECT_EQ(document.toPlainText(), "ab");
    }
}

TEST(RtfHostileInput, DeviceBitmapRowsMustHoldTheirPixels)
{
    // 100000 pixels of 24 bits declared in rows of one byte: the data cannot be a picture.
    QTextDocument document;
    RtfReader reader;
    reader.setStrict(true);
    EXPECT_FALSE(reader.read(
        "{\\rtf1{\\pict\\wbitmap0\\picw100000\\pich2\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes1 0000}}",
        &document));
    EXPECT_TRUE(reader.errorString().contains(QLatin1String("picture cannot be read")))
        << reader.errorString().toStdString();
}

// Lengths and sizes at the ends of the integer range read as the largest a page holds; the
// sums made of them (cell widths, shape sizes, indents) must not overflow.
TEST(RtfHostileInput, LengthsAtTheEndsOfTheIntegerRange)
{
    const struct {
        const char* name;
        QByteArray rtf;
    } cases[] = {
        { "row left edge", "{\\rtf1\\trowd\\trleft-2147483648\\cellx2237\\intbl a\\cell\\row}" },
        { "cell edges", "{\\rtf1\\trowd\\cellx2147483647\\cellx-2147483648\\intbl a\\cell b\\cell\\row}" },
        { "shape",
            "{\\rtf1{\\shp{\\*\\shpinst\\shpleft-2147483648\\shpright-"
            "2147483648\\shptop2147483647\\shpbottom-2147483648"
            "{\\sp{\\sn pib}{\\sv {\\pict\\wmetafile8 0100}}}}}a}" },
        { "indents and font size",
            "{\\rtf1\\li2147483647\\fi2147483647\\ri-2147483648\\fs2147483647 a\\par}" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        readRtf(c.rtf, &document);
        EXPECT_TRUE(document.toPlainText().contains(QLatin1Char('a')));
    }
}

// Rows without \trowd repeat the cells defined before them: a few bytes of definitions must not
// make every row of a long table thousands of cells wide. Cells with text are all kept.
TEST(RtfHostileInput, RowsDefineAtMost63Cells)
{
    QByteArray defined
        = "{\\rtf1\\ansi\\trowd" + QByteArray("\\cellx100").repeated(1000) + "\\intbl\\row\\row}";
    QTextDocument bare;
    readRtf(defined, &bare, false);
    ASSERT_EQ(1, tablesOf(bare).size());
    EXPECT_EQ(63, tablesOf(bare).first()->columns());
    EXPECT_EQ(2, tablesOf(bare).first()->rows());

    QByteArray filled = "{\\rtf1\\ansi\\trowd" + QByteArray("\\cellx100").repeated(100) + "\\intbl";
    for (int i = 0; i < 100; ++i)
        filled += "c" + QByteArray::number(i) + "\\cell ";
    QTextDocument full;
    readRtf(filled + "\\row}", &full, false);
    ASSERT_EQ(1, tablesOf(full).size());
    EXPECT_EQ(100, tablesOf(full).first()->columns());
    EXPECT_EQ("c99", cellText(tablesOf(full).first(), 0, 99).toStdString());
}

// Merging cells removes the paragraph a bulleted list lived in, and Qt deletes the list with
// it; the next bulleted paragraph must start a list of its own, not use the deleted one.
TEST(RtfHostileInput, BulletsAfterTheirListWasMergedAway)
{
    QTextDocument document;
    readRtf(
        "{\\rtf1\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\intbl a\\cell{\\pntext *}\\intbl b\\cell\\row"
        "\\trowd\\cellx1000\\cellx2000\\intbl{\\pntext *}c\\cell d\\cell\\row}",
        &document);
    const QList<QTextTable*> tables = tablesOf(document);
    ASSERT_EQ(1, tables.size());
    EXPECT_EQ("c", cellText(tables[0], 1, 0).toStdString());
    EXPECT_NE(nullptr, QTextCursor(tables[0]->cellAt(1, 0).firstCursorPosition()).currentList());
}

// Hidden pictures stay in the letter, as hidden text does, and a visible picture after hidden
// text stays visible, through writing and reading back.
TEST(RtfHostileInput, HiddenPicturesSurviveARoundTrip)
{
    const QByteArray png = pngHex();
    const struct {
        const char* name;
        QByteArray rtf;
        QList<bool> hidden; // per picture
    } cases[] = {
        { "hidden picture", "{\\rtf1\\ansi A{\\v B{\\pict\\pngblip " + png + "}}C}", { true } },
        { "visible picture after hidden text",
            "{\\rtf1\\ansi A{\\v B}{\\pict\\pngblip " + png + "}C{\\v{\\pict\\pngblip " + png + "}}}",
            { false, true } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument first;
        readRtf(c.rtf, &first);
        QTextDocument second;
        readRtf(RtfWriter().write(first), &second);
        for (const QTextDocument* document : { &first, &second }) {
            const QList<PictureProbe> pictures = picturesOf(*document);
            ASSERT_EQ(c.hidden.size(), pictures.size());
            for (int i = 0; i < pictures.size(); ++i)
                EXPECT_EQ(c.hidden[i], pictures[i].hidden) << i;
        }
        EXPECT_EQ(first.toPlainText(), second.toPlainText());
    }
}

// Whatever the lenient reader makes of a document, the writer's bytes read back strictly with
// the same text and pictures. Each case is a document that once broke this.
TEST(RtfHostileInput, WhatWasReadWritesAndReadsBackTheSame)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "plain text with control characters", QByteArray("a\x08 b\x01\tc\r\nd\x1f", 12) },
        { "control characters as Unicode escapes", "{\\rtf1\\ansi a\\u8?b\\u1?\\u9?c\\u-65535?d}" },
        { "Latin letters in a symbol font given as Unicode",
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\f1 a\\u104?b}" },
        { "a symbol font's character as private Unicode",
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\f1 a\\u-3913?b}" },
        { "a page break between two tables",
            "{\\rtf1\\ansi\\trowd\\cellx1000\\pard\\intbl A\\cell\\row\\page"
            "\\trowd\\cellx1000\\pard\\intbl B\\cell\\row}" },
        { "a cell after a document without its header has ended", "{\\rtfl\\row}\\cell" },
        { "bytes the font's code page cannot read",
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset128 Mincho;}}\\f1 \\'82%x}" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument first;
        RtfReader().read(c.bytes, &first);
        QTextDocument second;
        readRtf(RtfWriter().write(first), &second);
        EXPECT_EQ(first.toPlainText().toStdString(), second.toPlainText().toStdString());
        EXPECT_EQ(picturesOf(first).size(), picturesOf(second).size());
    }
}
