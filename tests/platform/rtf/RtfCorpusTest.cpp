/*
 * Reads two corpus letters, the same letter with inline pictures and with shapes, through a
 * parameterised fixture. It checks their text, character formats, alignment, bullet list, page
 * break and table. Separate tests read the pictures of each letter, a 60-row table and a
 * three-page letter. Documents are loaded with the readFixture and readRtf helpers, and inspected
 * with formatOf, tablesOf, cellText and picturesOf.
 */
#include "DocProbe.h"

#include "platform/rtf/RtfFormat.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace tsln::rtf::test;

namespace
{

// The same letter written twice by another word processor: once with its pictures inline, once
// with them as shapes. Both must read as the letter.
const char* const kLetters[] = { "corpus/letter.rtf", "corpus/letter_shapes.rtf" };

class CorpusLetter : public ::testing::TestWithParam<const char*>
{
protected:
    // SetUp runs before each TEST_P body, so every test starts from its own freshly read copy of
    // the letter named by the parameter.
    void SetUp() override { readRtf(readFixture(QString::fromLatin1(GetParam())), &m_document); }
    QTextDocument m_document;
};

} // namespace

TEST_P(CorpusLetter, TextIncludingNonAsciiAndTheMergeTag)
{
    const QString text = m_document.toPlainText();
    // The expected strings are UTF-8 in the source, hence fromUtf8. The merge tag's backslashes
    // are literal characters that must come through as text.
    for (const char* expected :
        { "March 3, 2026", "Dear \\a.FIRSTNAME\\,", "Café “quoted” – déjà vu € 5 Ελλάδα Москва",
            "First disputed item", "Second page starts here.", "Sincerely," }) {
        SCOPED_TRACE(expected);
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << text.toStdString();
    }
}

TEST_P(CorpusLetter, CharacterFormats)
{
    // A default-constructed QColor is invalid and stands for "no colour set". Such cases expect no
    // ForegroundBrush property at all.
    const struct {
        const char* text;
        const char* family;
        qreal points;
        bool bold, italic, underline;
        QColor colour;
    } cases[] = {
        { "bold", "Times New Roman", 12, true, false, false, {} },
        { "italic", "Times New Roman", 12, false, true, false, {} },
        { "underlined", "Times New Roman", 12, false, false, true, {} },
        { "red", "Times New Roman", 12, false, false, false, QColor(0xc0, 0, 0) },
        { "Arial text", "Arial", 14, false, false, false, {} },
        { "Courier text", "Courier New", 10, false, false, false, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QTextCharFormat f = formatOf(m_document, QString::fromLatin1(c.text));
        ASSERT_TRUE(f.isValid());
        // The family is taken from the RtfFamily property, the font-table name, not from
        // fontFamilies(), which can hold a substitute.
        EXPECT_EQ(c.family, f.stringProperty(tsln::rtf::RtfFamily).toStdString());
        EXPECT_DOUBLE_EQ(c.points, f.fontPointSize());
        // Bold counts only when the weight equals QFont::Bold exactly.
        EXPECT_EQ(c.bold, f.fontWeight() == QFont::Bold);
        EXPECT_EQ(c.italic, f.fontItalic());
        EXPECT_EQ(c.underline, f.fontUnderline());
        // This is checked both ways, so uncoloured text must not carry an explicit foreground
        // brush.
        EXPECT_EQ(c.colour.isValid(), f.hasProperty(QTextFormat::ForegroundBrush));
        if (c.colour.isValid()) {
            EXPECT_EQ(c.colour, f.foreground().color());
        }
    }
}

TEST_P(CorpusLetter, ParagraphsListAndPageBreak)
{
    QTextBlock date, list, secondPage;
    // Every block is scanned and each match overwrites the earlier one, so if several blocks
    // match, the last one is used.
    for (QTextBlock b = m_document.begin(); b.isValid(); b = b.next()) {
        if (b.text() == QLatin1String("March 3, 2026"))
            date = b;
        if (b.text().startsWith(QLatin1String("First disputed")))
            list = b;
        if (b.text().startsWith(QLatin1String("Second page")))
            secondPage = b;
    }
    ASSERT_TRUE(date.isValid() && list.isValid() && secondPage.isValid());
    // Alignment is a set of flags, so the right flag is tested with & rather than ==.
    EXPECT_TRUE(date.blockFormat().alignment() & Qt::AlignRight);
    ASSERT_NE(nullptr, list.textList());
    EXPECT_EQ(QTextListFormat::ListDisc, list.textList()->format().style());
    // count() is the number of items in the list: both disputed items must be in one list.
    EXPECT_EQ(2, list.textList()->count());
    EXPECT_TRUE(secondPage.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
}

TEST_P(CorpusLetter, TableCells)
{
    const QList<QTextTable*> tables = tablesOf(m_document);
    ASSERT_EQ(1, tables.size());
    QTextTable* table = tables.first();
    ASSERT_EQ(2, table->rows());
    ASSERT_EQ(3, table->columns());
    const char* cells[2][3]
        = { { "Creditor", "Account", "Balance" }, { "Acme Bank", "1234-5678", "$1,250.00" } };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(cells[r][c], cellText(table, r, c).toStdString());
    // Bordered cells, three columns of about an inch and a half.
    const QTextTableCellFormat first = table->cellAt(1, 0).format().toTableCellFormat();
    EXPECT_GT(first.leftBorder(), 0);
    for (const QTextLength& width : table->format().columnWidthConstraints())
        EXPECT_NEAR(108.0, tsln::rtf::docToPoints(width.rawValue()), 6.0);
}

// No name generator is given, so the two letters' tests are named by index, 0 and 1.
INSTANTIATE_TEST_SUITE_P(Letters, CorpusLetter, ::testing::ValuesIn(kLetters));

// Reads only the inline-picture letter. Each picture's original bytes must equal the file it was
// made from, so nothing is re-encoded.
TEST(CorpusPictures, InlinePicturesKeepTheBytesOfTheirFiles)
{
    QTextDocument document;
    readRtf(readFixture(QStringLiteral("corpus/letter.rtf")), &document);
    const QList<PictureProbe> pictures = picturesOf(document);
    ASSERT_EQ(2, pictures.size());
    EXPECT_EQ("jpegblip", pictures[0].kind.toStdString());
    EXPECT_EQ(readFixture(QStringLiteral("corpus/sources/stamp.jpg")), pictures[0].original);
    EXPECT_EQ("pngblip", pictures[1].kind.toStdString());
    EXPECT_EQ(readFixture(QStringLiteral("corpus/sources/logo.png")), pictures[1].original);
    // Shown at the size the letter gave: 64 x 40 and 48 x 32 pixels at 96 per inch.
    EXPECT_NEAR(48.0, pictures[0].sizePoints.width(), 0.5);
    EXPECT_NEAR(30.0, pictures[0].sizePoints.height(), 0.5);
    EXPECT_NEAR(36.0, pictures[1].sizePoints.width(), 0.5);
    // The decoded image keeps the picture's own pixels, 64 × 40, whatever size it is shown at.
    EXPECT_EQ(QSize(64, 40), pictures[0].image.size());
}

TEST(CorpusPictures, ShapePicturesShowOnlyTheirPictureAtTheShapeSize)
{
    QTextDocument document;
    readRtf(readFixture(QStringLiteral("corpus/letter_shapes.rtf")), &document);
    const QList<PictureProbe> pictures = picturesOf(document);
    ASSERT_EQ(2, pictures.size()); // each shape also carries a fill picture, which is not shown
    // The order is the reverse of the inline letter: here the 48 × 32 logo comes first and shows
    // 36 points wide (48 × 72 / 96).
    EXPECT_EQ(QSize(48, 32), pictures[0].image.size());
    EXPECT_EQ(QSize(64, 40), pictures[1].image.size());
    EXPECT_NEAR(36.0, pictures[0].sizePoints.width(), 0.5);
    EXPECT_NEAR(48.0, pictures[1].sizePoints.width(), 0.5);
}

TEST(CorpusStructure, LongTableAndThreePageLetter)
{
    QTextDocument table;
    readRtf(readFixture(QStringLiteral("corpus/long_table.rtf")), &table);
    ASSERT_EQ(1, tablesOf(table).size());
    // All 60 rows stay in one table. Row index 59 is the last, and its second column holds
    // "Account 1060".
    EXPECT_EQ(60, tablesOf(table).first()->rows());
    EXPECT_EQ("Account 1060", cellText(tablesOf(table).first(), 59, 1).toStdString());

    QTextDocument letter;
    readRtf(readFixture(QStringLiteral("corpus/three_pages.rtf")), &letter);
    int breaks = 0;
    for (QTextBlock b = letter.begin(); b.isValid(); b = b.next())
        if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            ++breaks;
    // Three pages need two breaks, because the first page starts without one.
    EXPECT_EQ(2, breaks);
}
