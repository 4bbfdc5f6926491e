/*
 * Prints laid-out RTF fixtures to PDF with PagePrinter, then reads each PDF back with the external
 * pdftotext tool to check the text on each page, word positions in points, the hook calls and the
 * result codes. Each test builds a PDF QPrinter in the temporary folder and lays the fixture out
 * for that printer's paper before printing. The output is checked in one of two forms: plain text
 * split at form feeds, or the -bbox output, whose word elements carry xMin/yMin/xMax/yMax
 * coordinates in points from the page's top-left corner. pdftotext must be found when QProcess
 * starts it by name.
 */
#include "DocProbe.h"
#include "tests/support/TempFolder.h"

#include "platform/rtf/PageLayout.h"
#include "platform/rtf/PagePrinter.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace tsln::rtf;
using namespace tsln::rtf::test;

namespace
{

class PagePrinterTest : public ::testing::Test
{
protected:
    // The paper comes from the same printer that will print, so the layout's page breaks match the
    // printed pages. setPaper has to be called before layout for that to hold.
    PageLayout layOutFixture(const QString& fixture, QPrinter* printer)
    {
        QTextDocument document;
        readRtf(readFixture(fixture), &document);
        PageLayout pages;
        pages.setPaper(*printer);
        pages.layout(document);
        return pages;
    }

    // Builds a high-resolution printer that writes a PDF to the given file, on Letter paper unless
    // told otherwise. The printer stays owned by the test, and PagePrinter and PageLayout only get
    // the raw pointer.
    std::unique_ptr<QPrinter> pdfPrinter(const QString& file, QPageSize::PageSizeId paper = QPageSize::Letter)
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        printer->setPageSize(QPageSize(paper));
        return printer;
    }

    // Starts the program and waits up to 30 seconds for it. Its failures are non-fatal EXPECTs, so
    // the test goes on with whatever standard output there was, and a non-zero exit code is
    // reported with the program's standard error. Standard output comes back decoded as UTF-8.
    static QString run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
        EXPECT_EQ(0, process.exitCode()) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Every PDF in these tests is written inside this folder; file() gives a path within it.
    tsln::test::TempFolder m_folder;
};

} // namespace

TEST_F(PagePrinterTest, PdfHoldsTheLettersTextPageByPage)
{
    const QString pdf = m_folder.file(QStringLiteral("letter.pdf"));
    auto printer = pdfPrinter(pdf);
    const PageLayout pages = layOutFixture(QStringLiteral("corpus/three_pages.rtf"), printer.get());
    PagePrinter pagePrinter;
    ASSERT_EQ(PagePrinter::Result::Printed, pagePrinter.print(pages, printer.get(), QStringLiteral("Letter")))
        << pagePrinter.errorString().toStdString();
    // With "-" as the output file, pdftotext writes to standard output and ends each page with a
    // form feed. Three pages therefore split into four pieces, the last of them empty.
    const QStringList pdfPages
        = run(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") }).split(QLatin1Char('\f'));
    ASSERT_GE(pdfPages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QString text = pdfPages[i];
        // pdftotext breaks and spaces lines on its own, so every run of whitespace becomes one
        // space. The layout's text has only its newlines turned into spaces.
        text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        QString expected = pages.pageText(i);
        expected.replace(QLatin1Char('\n'), QLatin1Char(' '));
        EXPECT_EQ(expected.trimmed().toStdString(), text.trimmed().toStdString());
    }
    // Either there is no fourth piece, or it holds no text, which means no fourth page was
    // printed.
    EXPECT_TRUE(pdfPages.size() == 3 || pdfPages[3].trimmed().isEmpty());
}

// The letterhead prints on every page half an inch from the paper's top, and the footer ends
// half an inch from its bottom (792 points high); the first page has its own.
TEST_F(PagePrinterTest, EveryPrintedPageHoldsItsHeaderAndFooter)
{
    const QString pdf = m_folder.file(QStringLiteral("letterhead.pdf"));
    auto printer = pdfPrinter(pdf);
    const PageLayout pages = layOutFixture(QStringLiteral("layout/letterhead.rtf"), printer.get());
    ASSERT_GE(pages.pageCount(), 2);
    PagePrinter pagePrinter;
    ASSERT_EQ(PagePrinter::Result::Printed, pagePrinter.print(pages, printer.get(), QStringLiteral("Letter")))
        << pagePrinter.errorString().toStdString();
    for (int i = 0; i < pages.pageCount(); ++i) {
        SCOPED_TRACE(i);
        const QString number = QString::number(i + 1);
        // -f and -l pick a single page, and they count from 1, hence i + 1.
        const QString boxes = run(QStringLiteral("pdftotext"),
            { QStringLiteral("-bbox"), QStringLiteral("-f"), number, QStringLiteral("-l"), number, pdf,
                QStringLiteral("-") });
        // The footer's words are looked for alone: a paragraph running over the page's end is
        // written whole and clipped, so its hidden words mingle with the footer's in the file.
        const QString header = i == 0 ? QStringLiteral("First") : QStringLiteral("Letterhead");
        // The header word is matched by its exact element text; its yMin is the word's top edge in
        // points from the paper's top. The expected 36 points allows 4 points of slack.
        const auto top
            = QRegularExpression(QStringLiteral("yMin=\"([\\d.]+)\"[^>]*>%1<").arg(header)).match(boxes);
        ASSERT_TRUE(top.hasMatch()) << boxes.toStdString();
        EXPECT_NEAR(36.0, top.captured(1).toDouble(), 4);
        const auto bottom = QRegularExpression(QStringLiteral("yMax=\"([\\d.]+)\">footer<")).match(boxes);
        ASSERT_TRUE(bottom.hasMatch()) << boxes.toStdString();
        // 756 is 792 - 36, the footer's bottom edge half an inch above the paper's bottom.
        EXPECT_NEAR(756.0, bottom.captured(1).toDouble(), 4);
    }
}

TEST_F(PagePrinterTest, TextStartsAtTheLetterBoxOnLetterAndA4)
{
    // Paper sizes in points: Letter is 8.5 × 11 inches, giving 612 × 792, and A4 is 210 × 297 mm,
    // giving about 595.276 × 841.89.
    const struct {
        const char* name;
        QPageSize::PageSizeId paper;
        QSizeF points;
    } cases[]
        = { { "letter", QPageSize::Letter, { 612, 792 } }, { "a4", QPageSize::A4, { 595.276, 841.89 } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = m_folder.file(QStringLiteral("%1.pdf").arg(QLatin1String(c.name)));
        auto printer = pdfPrinter(pdf, c.paper);
        const PageLayout pages = layOutFixture(QStringLiteral("constructs/paragraph.rtf"), printer.get());
        ASSERT_EQ(
            PagePrinter::Result::Printed, PagePrinter().print(pages, printer.get(), QStringLiteral("Box")));
        const QString boxes = run(QStringLiteral("pdftotext"),
            { QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                QStringLiteral("1"), pdf, QStringLiteral("-") });
        // The <page> element gives the PDF's paper size, which must match the requested paper
        // within 1 point.
        const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\""));
        const auto size = page.match(boxes);
        ASSERT_TRUE(size.hasMatch()) << boxes.toStdString();
        EXPECT_NEAR(c.points.width(), size.captured(1).toDouble(), 1);
        EXPECT_NEAR(c.points.height(), size.captured(2).toDouble(), 1);
        // "Left" is the first word: one inch (72 points) in from the left and the top.
        const QRegularExpression left(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>Left<"));
        const auto word = left.match(boxes);
        ASSERT_TRUE(word.hasMatch()) << boxes.toStdString();
        EXPECT_NEAR(72.0, word.captured(1).toDouble(), 1.5);
        EXPECT_NEAR(72.0, word.captured(2).toDouble(), 4);
        // "Right" ends at the box's right edge, 7.5 inches from the paper's left edge.
        const QRegularExpression right(QStringLiteral("xMax=\"([\\d.]+)\"[^>]*>Right<"));
        const auto rightWord = right.match(boxes);
        ASSERT_TRUE(rightWord.hasMatch());
        // The same 540 is expected on A4 as on Letter, so on both papers the text box runs from 72
        // to 540 points (6.5 inches wide).
        EXPECT_NEAR(540.0, rightWord.captured(1).toDouble(), 1.5);
    }
}

// With three pages the hooks run in this order: begin once, progress once per page with a 1-based
// page number and the page count, then end once. The lambdas capture calls by reference and record
// the order.
TEST_F(PagePrinterTest, HooksReportBeginProgressAndEnd)
{
    auto printer = pdfPrinter(m_folder.file(QStringLiteral("hooks.pdf")));
    const PageLayout pages = layOutFixture(QStringLiteral("corpus/three_pages.rtf"), printer.get());
    QStringList calls;
    PagePrinter::Hooks hooks;
    hooks.begin = [&] { calls << QStringLiteral("begin"); };
    hooks.end = [&] { calls << QStringLiteral("end"); };
    hooks.progress = [&](int page, int count) { calls << QStringLiteral("%1/%2").arg(page).arg(count); };
    EXPECT_EQ(PagePrinter::Result::Printed,
        PagePrinter().print(pages, printer.get(), QStringLiteral("Hooks"), hooks));
    EXPECT_EQ((QStringList { "begin", "1/3", "2/3", "3/3", "end" }), calls);
}

// cancelled turns true once one progress call has arrived. A result of Cancelled with only one
// progress call shows that cancellation is checked after a page is reported and before the next
// one starts. end still runs on this path.
TEST_F(PagePrinterTest, CancelStopsBeforeTheNextPage)
{
    auto printer = pdfPrinter(m_folder.file(QStringLiteral("cancel.pdf")));
    const PageLayout pages = layOutFixture(QStringLiteral("corpus/three_pages.rtf"), printer.get());
    int printed = 0;
    bool ended = false;
    PagePrinter::Hooks hooks;
    hooks.progress = [&](int, int) { ++printed; };
    hooks.cancelled = [&] { return printed == 1; };
    hooks.end = [&] { ended = true; };
    EXPECT_EQ(PagePrinter::Result::Cancelled,
        PagePrinter().print(pages, printer.get(), QStringLiteral("Cancel"), hooks));
    EXPECT_EQ(1, printed);
    EXPECT_TRUE(ended);
}

// The output file's folder does not exist, so the printer cannot open. print returns Failed, the
// message quotes the output file name, and the end hook still runs.
TEST_F(PagePrinterTest, APrinterThatCannotOpenIsAClearFailure)
{
    const QString pdf = m_folder.file(QStringLiteral("no-such-folder/letter.pdf"));
    auto printer = pdfPrinter(pdf);
    const PageLayout pages = layOutFixture(QStringLiteral("constructs/breaks.rtf"), printer.get());
    bool ended = false;
    PagePrinter::Hooks hooks;
    hooks.end = [&] { ended = true; };
    PagePrinter pagePrinter;
    EXPECT_EQ(
        PagePrinter::Result::Failed, pagePrinter.print(pages, printer.get(), QStringLiteral("Fail"), hooks));
    EXPECT_EQ(QStringLiteral("The printer \"%1\" could not be opened.").arg(pdf).toStdString(),
        pagePrinter.errorString().toStdString());
    EXPECT_TRUE(ended);
    // A null printer is its own failure, and errorString reports the latest call's message.
    EXPECT_EQ(PagePrinter::Result::Failed, pagePrinter.print(pages, nullptr, QStringLiteral("None")));
    EXPECT_EQ("No printer was given.", pagePrinter.errorString().toStdString());
}

// Printed to a file, the merged letter shows what the layout gave: its pages, account numbers
// broken after a hyphen and never inside a group of digits, and no break marks in the text.
TEST_F(PagePrinterTest, PrintedLetterBreaksAccountNumbersAfterHyphens)
{
    const QString pdf = m_folder.file(QStringLiteral("follow-up.pdf"));
    auto printer = pdfPrinter(pdf);
    const PageLayout pages = layOutFixture(QStringLiteral("layout/follow_up_19_items.rtf"), printer.get());
    ASSERT_EQ(
        PagePrinter::Result::Printed, PagePrinter().print(pages, printer.get(), QStringLiteral("Letter")));
    // -layout keeps each printed line on one text line, so a number broken across lines shows up
    // as two lines. SkipEmptyParts drops the empty piece after the last form feed, which lets the
    // piece count equal the page count.
    const QStringList pdfPages
        = run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") })
              .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.pageCount(), pdfPages.size());
    const QString text = pdfPages.join(QLatin1Char('\n'));
    // U+200B is the zero-width space; none may reach the printed text.
    EXPECT_FALSE(text.contains(QChar(0x200B)));
    // No "3333-444" means the last group never stays on the same line as "3333-".
    EXPECT_FALSE(text.contains(QStringLiteral("3333-444"))) << text.toStdString();
    // Each of the 19 numbers ends its first line with "3333-" and has its last group below.
    const QRegularExpression number(QStringLiteral("4111-2222-3333-\\s.*\\n\\s*(44\\d\\d)\\s"));
    int found = 0;
    for (auto match = number.globalMatch(text); match.hasNext(); match.next())
        ++found;
    EXPECT_EQ(19, found) << text.toStdString();
    EXPECT_TRUE(pdfPages.last().contains(QStringLiteral("Enclosures: Copy of my earlier letter")));
}
