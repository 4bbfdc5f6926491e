#include "DocProbe.h"

#include "platform/rtf/PageLayout.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace tsln::rtf;
using namespace tsln::rtf::test;

namespace
{

PageLayout layOut(const QTextDocument& document, QPageSize::PageSizeId paper = QPageSize::Letter)
{
    PageLayout pages;
    pages.setPaper(QPageSize(paper), QPageLayout::Portrait, 600);
    pages.layout(document);
    return pages;
}

QStringList allLines(const PageLayout& pages)
{
    QStringList lines;
    for (int i = 0; i < pages.pageCount(); ++i)
        lines += pages.pageText(i).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines;
}

} // namespace

TEST(PageLayout, LetterBoxIsMeasuredFromThePapersEdge)
{
    const struct {
        const char* name;
        QSizeF inches;
        QRect box; // thousandths of an inch
    } cases[] = {
        { "letter", { 8.5, 11 }, QRect(QPoint(1000, 1000), QPoint(7499, 10499)) },
        { "a4", { 8.27, 11.69 }, QRect(QPoint(1000, 1000), QPoint(7499, 10499)) },
        { "legal", { 8.5, 14 }, QRect(QPoint(1000, 1000), QPoint(7499, 10499)) },
        // The box would run off a landscape sheet: it stops half an inch before the bottom edge.
        { "letter landscape", { 11, 8.5 }, QRect(QPoint(1000, 1000), QPoint(7499, 7999)) },
        { "a6", { 4.13, 5.83 }, QRect(QPoint(1000, 1000), QPoint(3629, 5329)) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.box, PageLayout::letterBox(c.inches));
    }
    PageLayout pages;
    pages.setPaper(QPageSize(QPageSize::A4), QPageLayout::Portrait, 600);
    EXPECT_EQ(QRect(600, 600, 3900, 5700), pages.letterBoxPixels());
    EXPECT_EQ(QSize(4961, 7016), pages.paperSizePixels()); // 210 x 297 mm
}

TEST(PageLayout, ForcedBreaksStartNewPages)
{
    QTextDocument letter;
    readRtf(readFixture(QStringLiteral("corpus/three_pages.rtf")), &letter);
    const PageLayout pages = layOut(letter);
    ASSERT_EQ(3, pages.pageCount());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(pages.pageText(i).startsWith(QStringLiteral("Page %1 of the letter.").arg(i + 1)));
        EXPECT_TRUE(pages.pageText(i).endsWith(
            QStringLiteral("Paragraph %1.5: the bureau must verify every item it reports.").arg(i + 1)));
        EXPECT_EQ(QRect(QPoint(0, 0), pages.letterBoxPixels().size()), pages.page(i).boundingRect());
    }

    QTextDocument breaks;
    readRtf(readFixture(QStringLiteral("constructs/breaks.rtf")), &breaks);
    const PageLayout broken = layOut(breaks);
    // \page, \pagebb and a section break start pages; a section that says \sbknone does not,
    // and a section break ends a table.
    ASSERT_EQ(5, broken.pageCount());
    EXPECT_EQ("First", broken.pageText(0).toStdString());
    EXPECT_EQ("Second\nThird", broken.pageText(1).toStdString());
    EXPECT_EQ("Fourth", broken.pageText(2).toStdString());
    EXPECT_EQ("Fifth\nSixth\nIn a table", broken.pageText(3).toStdString());
    EXPECT_EQ("Seventh", broken.pageText(4).toStdString());
}

TEST(PageLayout, LinesThatDoNotFitMoveToTheNextPageWhole)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat format;
    format.setFontFamilies({ QStringLiteral("Liberation Serif") });
    format.setFontPointSize(12);
    QStringList expected;
    for (int i = 1; i <= 120; ++i) {
        expected.append(QStringLiteral("Line %1 of a long letter").arg(i));
        if (i > 1)
            cursor.insertBlock();
        cursor.insertText(expected.last(), format);
    }
    for (QPageSize::PageSizeId paper : { QPageSize::Letter, QPageSize::A4 }) {
        SCOPED_TRACE(int(paper));
        const PageLayout pages = layOut(document, paper);
        // 9.5 inches of 12-point lines hold about 49 of them.
        EXPECT_EQ(3, pages.pageCount());
        EXPECT_EQ(expected, allLines(pages));
    }
}

TEST(PageLayout, TableRowsContinueOnTheNextPage)
{
    QTextDocument document;
    readRtf(readFixture(QStringLiteral("corpus/long_table.rtf")), &document);
    const PageLayout pages = layOut(document);
    ASSERT_EQ(2, pages.pageCount());
    const QStringList first = pages.pageText(0).split(QLatin1Char('\n'));
    const QStringList second = pages.pageText(1).split(QLatin1Char('\n'));
    EXPECT_EQ("Accounts in dispute:", first.first().toStdString());
    EXPECT_EQ("End of list.", second.last().toStdString());
    // Each row stays whole: its two cells are on one page, one after the other.
    ASSERT_GE(second.size(), 3);
    EXPECT_TRUE(second[0].startsWith(QLatin1String("Row "))) << second[0].toStdString();
    const int firstRowOnPage2 = second[0].mid(4).toInt();
    EXPECT_GT(firstRowOnPage2, 20);
    EXPECT_EQ(QStringLiteral("Account %1").arg(1000 + firstRowOnPage2), second[1]);
    EXPECT_EQ(QStringLiteral("Account %1").arg(1000 + firstRowOnPage2 - 1), first.last());
    EXPECT_EQ(1 + 2 * 60 + 1, allLines(pages).size());
}

TEST(PageLayout, AnEmptyDocumentStillHasOnePage)
{
    QTextDocument empty;
    EXPECT_EQ(1, layOut(empty).pageCount());
}

TEST(PageLayout, HiddenTextIsKeptButNotLaidOut)
{
    QTextDocument document;
    readRtf(readFixture(QStringLiteral("constructs/destinations.rtf")), &document);
    EXPECT_TRUE(document.toPlainText().contains(QLatin1String("hidden")));
    EXPECT_EQ("Visible text and more end", layOut(document).pageText(0).toStdString());
    EXPECT_TRUE(document.toPlainText().contains(QLatin1String("hidden"))); // the source is untouched
}
