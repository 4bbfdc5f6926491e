#include "DocProbe.h"

#include "platform/rtf/PageLayout.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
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

// Pixels of the layout (600 dpi) in one pixel of a drawn page.
constexpr int kDrawnScale = 4;

// Rows of the page, drawn at a quarter of the layout's resolution, where a rule runs across at
// least half the letter box; in pixels of the layout from the letter box's top.
QList<qreal> rulesOn(const PageLayout& pages, int page)
{
    const QSize box = pages.letterBoxPixels().size() / kDrawnScale;
    QImage image(box, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(1.0 / kDrawnScale, 1.0 / kDrawnScale);
    pages.drawPage(&painter, page);
    painter.end();
    QList<qreal> rules;
    for (int y = 0; y < image.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 224; // a rule at the page's edge is drawn half
        if (dark > image.width() / 2)
            rules.append(qreal(y * kDrawnScale));
    }
    return rules;
}

// The first laid-out line on the page that starts with the text.
PageLayout::Line lineStarting(const PageLayout& pages, const QString& start)
{
    for (int i = 0; i < pages.pageCount(); ++i)
        for (const PageLayout::Line& line : pages.pageLines(i))
            if (line.text.startsWith(start))
                return line;
    ADD_FAILURE() << "no line starts with " << start.toStdString();
    return {};
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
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

// A paragraph that asks for space before it keeps that space after a table: the gap between the
// table's bottom border and the paragraph's first line is the space asked for.
TEST(PageLayout, SpaceBeforeAParagraphAfterATableIsKept)
{
    const struct {
        const char* letter;
        const char* after; // the paragraph after the table, which asks for 240 twips before it
    } cases[] = {
        { "resources/letters/01-hardship-settlement-offer.rtf", "I offer to pay" },
        { "resources/letters/02-debt-validation-request.rtf", "Please send me the amount" },
        { "resources/letters/03-billing-error-dispute.rtf", "Please correct the error" },
        { "resources/letters/04-account-closure-request.rtf", "I understand that I remain" },
        { "resources/letters/05-installment-payment-plan-offer.rtf", "I offer to pay" },
        { "resources/letters/06-lump-sum-payoff-offer.rtf", "If you accept" },
        { "tests/fixtures/rtf/layout/follow_up_19_items.rtf", "The Fair Credit Reporting Act" },
    };
    const qreal asked = 240 / 1440.0 * 600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        QTextDocument letter;
        readRtf(readFile(QStringLiteral(TSLN_SOURCE_DIR "/") + QLatin1String(c.letter)), &letter, false);
        const PageLayout pages = layOut(letter);
        const PageLayout::Line paragraph = lineStarting(pages, QLatin1String(c.after));
        const QList<qreal> rules = rulesOn(pages, paragraph.page);
        const auto below
            = std::find_if(rules.crbegin(), rules.crend(), [&](qreal y) { return y < paragraph.box.top(); });
        ASSERT_NE(below, rules.crend()) << "no table border above the paragraph";
        EXPECT_NEAR(asked, paragraph.box.top() - (*below + kDrawnScale), kDrawnScale + 2);
    }
}

// \trgaph is the space between a cell's text and its left and right sides, as other word
// processors read it: a row is no taller for it (a long table would gain a page otherwise).
TEST(PageLayout, CellGapSpacesTheTextFromTheSidesOnly)
{
    QTextDocument table;
    readRtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
            "\\trowd\\trgaph360\\clbrdrt\\brdrs\\brdrw20\\cellx9000 \\intbl Cell text\\cell\\row"
            "\\pard After\\par}",
        &table);
    const PageLayout pages = layOut(table);
    const PageLayout::Line cell = lineStarting(pages, QStringLiteral("Cell text"));
    const qreal gap = 360 / 1440.0 * 600;
    EXPECT_NEAR(cell.box.left(), gap, 2);
    const QList<qreal> rules = rulesOn(pages, 0);
    ASSERT_FALSE(rules.isEmpty()) << "no border above the row";
    EXPECT_LT(cell.box.top() - rules.first(), gap / 4) << "the text sits the gap below the border";
}

// A line in a narrow cell ends after a hyphen before a digit or at a space; a word is split
// only when it fits on no line alone.
TEST(PageLayout, NarrowCellsBreakAtSpacesAndAfterHyphens)
{
    const struct {
        int cellTwips;
        const char* text;
        QStringList lines;
    } cases[] = {
        { 1350, "4111-2222-3333-4444", { "4111-2222-", "3333-4444" } },
        { 900, "4111-2222-3333-4444", { "4111-", "2222-", "3333-", "4444" } },
        { 1350, "Inquiry of 03/02/2026", { "Inquiry of", "03/02/2026" } },
        { 900, "Inquiry of 03-02-2026", { "Inquiry", "of 03-", "02-", "2026" } },
        { 2400, "SSN 123-45-6789, account -42", { "SSN 123-45-6789,", "account -42" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray rtf
            = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\pard\\f0\\fs22 Above\\par"
              "\\trowd\\trgaph108\\clbrdrb\\brdrs\\brdrw10 \\cellx"
            + QByteArray::number(c.cellTwips) + "\\pard\\intbl " + c.text + "\\cell\\row\\pard Below\\par}";
        QTextDocument document;
        readRtf(rtf, &document);
        const PageLayout pages = layOut(document);
        QStringList cell;
        qreal left = -1;
        for (const PageLayout::Line& line : pages.pageLines(0)) {
            if (!line.inTable)
                continue;
            cell.append(line.text);
            EXPECT_TRUE(left < 0 || qFuzzyCompare(left, line.box.left())) << line.text.toStdString();
            left = line.box.left();
        }
        EXPECT_EQ(c.lines, cell);
        EXPECT_EQ(QStringList({ "Above" }) + c.lines + QStringList({ "Below" }), allLines(pages));
    }
}

// A row that runs over a page break is split there as other word processors split it: the
// letter takes as many pages as theirs, and each page closes and opens the split row's borders.
TEST(PageLayout, TableRowsSplitAtThePageBreakWithTheirBorders)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    ASSERT_FALSE(office.isEmpty()) << "LibreOffice (scripts/deps.sh installs it) gives the page counts";
    const struct {
        const char* fixture;
        const char* before; // the row's last line on the first page
        const char* after; // its first line on the next (cells in order, an empty one skipped)
    } cases[] = {
        // As LibreOffice breaks it: item 15 ends the first page, item 16 starts the next.
        { "layout/follow_up_19_items.rtf", "was made on time; the statements are enclosed.", "First Card Services 16" },
        { "layout/tall_row.rtf", "Line 12 of a tall cell", "Line 13 of a tall cell" },
    };
    QTemporaryDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString source = QStringLiteral(TSLN_FIXTURES_DIR "/rtf/") + QLatin1String(c.fixture);
        QTextDocument document;
        readRtf(readFile(source), &document);
        const PageLayout pages = layOut(document);
        ASSERT_EQ(2, pages.pageCount());

        QProcess convert;
        convert.start(office,
            { QStringLiteral("-env:UserInstallation=file://") + folder.filePath(QStringLiteral("profile")),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                QStringLiteral("--outdir"), folder.path(), source });
        ASSERT_TRUE(convert.waitForFinished(120000));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"),
            { folder.filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".pdf")) });
        ASSERT_TRUE(info.waitForFinished(30000));
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                        .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));

        const PageLayout::Line last = pages.pageLines(0).last(); // the table ends the first page
        const QList<PageLayout::Line> next = pages.pageLines(1);
        const PageLayout::Line first = *std::find_if(
            next.begin(), next.end(), [](const PageLayout::Line& l) { return !l.text.isEmpty(); });
        EXPECT_TRUE(last.inTable && first.inTable);
        EXPECT_EQ(c.before, last.text.toStdString());
        EXPECT_EQ(c.after, first.text.toStdString());
        const QList<qreal> closing = rulesOn(pages, 0);
        ASSERT_FALSE(closing.isEmpty());
        EXPECT_GT(closing.last(), last.box.bottom()) << "the row is not closed at the foot of page 1";
        const QList<qreal> opening = rulesOn(pages, 1);
        ASSERT_FALSE(opening.isEmpty());
        EXPECT_LT(opening.first(), first.box.top()) << "the row is not opened at the top of page 2";
    }
}

// Every page shows its header above the text and its footer below it, the first page its own
// ones when the letter asks for them; the text never runs into either.
TEST(PageLayout, HeadersAndFootersStandClearOfTheText)
{
    QTextDocument letter;
    readRtf(readFixture(QStringLiteral("layout/letterhead.rtf")), &letter);
    const PageLayout pages = layOut(letter);
    ASSERT_GE(pages.pageCount(), 2);
    const qreal paperTop = -pages.letterBoxPixels().top();
    const qreal paperBottom = paperTop + pages.paperSizePixels().height();
    const qreal halfInch = pages.resolution() / 2.0;
    for (int i = 0; i < pages.pageCount(); ++i) {
        SCOPED_TRACE(i);
        const QList<PageLayout::Line> parts = pages.pagePartLines(i);
        ASSERT_EQ(3, parts.size());
        const PageLayout::Line& header = parts.front();
        const PageLayout::Line& footer = parts.back();
        EXPECT_EQ(i == 0 ? "First Letterhead Co." : "Letterhead Co.", header.text.toStdString());
        EXPECT_EQ("12 Main Street, Springfield", parts[1].text.toStdString());
        EXPECT_EQ(i == 0 ? "First page footer" : "Letterhead Co. footer", footer.text.toStdString());
        EXPECT_NEAR(paperTop + halfInch, header.box.top(), 1);
        EXPECT_NEAR(paperBottom - halfInch, footer.box.bottom(), 1);

        const QList<PageLayout::Line> body = pages.pageLines(i);
        ASSERT_FALSE(body.isEmpty());
        EXPECT_TRUE(pages.pageText(i).contains(QLatin1String("Paragraph")));
        EXPECT_GE(body.front().box.top(), parts[1].box.bottom());
        EXPECT_LE(body.back().box.bottom(), footer.box.top());
    }
}

TEST(PageLayout, ALetterWithoutHeadersFillsTheLetterBox)
{
    QTextDocument letter;
    readRtf(readFixture(QStringLiteral("corpus/three_pages.rtf")), &letter);
    const PageLayout pages = layOut(letter);
    EXPECT_TRUE(pages.pagePartLines(0).isEmpty());
    EXPECT_NEAR(0, pages.pageLines(0).front().box.top(), 1);
}
