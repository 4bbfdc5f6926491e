/*
 * Checks PrintPreviewWidget's zoom modes, zoom signals, paging and page rendering against a
 * three-page Letter layout. The fixture shows the widget at 700 × 600 and waits for it to be
 * exposed, so the viewport size and logical DPI are real before pages are set. paperAt turns the
 * paper's inches into screen pixels at a zoom percentage. room is the space the widget keeps
 * around the paper, so the fit checks measure against the viewport minus that space.
 */
#include "DocProbe.h"

#include "platform/rtf/PageLayout.h"
#include "platform/rtf/PrintPreviewWidget.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace tsln::rtf;
using namespace tsln::rtf::test;
using Zoom = PrintPreviewWidget::ZoomMode;

namespace
{

// Lays the fixture out on Letter portrait at 600 dpi with no printer, so the preview tests need no
// QPrinter.
PageLayout pagesOf(const QString& fixture)
{
    QTextDocument document;
    readRtf(readFixture(fixture), &document);
    PageLayout pages;
    pages.setPaper(QPageSize(QPageSize::Letter), QPageLayout::Portrait, 600);
    pages.layout(document);
    return pages;
}

class PreviewTest : public ::testing::Test
{
protected:
    // If the window is never exposed, the ASSERT only ends SetUp, and the test body still runs.
    void SetUp() override
    {
        m_preview.resize(700, 600);
        m_preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_preview));
        m_preview.setPages(pagesOf(QStringLiteral("corpus/three_pages.rtf")));
    }

    // The paper at the given zoom, in screen pixels.
    QSize paperAt(int zoom) const
    {
        // Example: at a logical DPI of 96 and 100 percent, the paper is 816 × 1056 pixels; at 50
        // percent it is 408 × 528.
        return QSize(qRound(8.5 * m_preview.logicalDpiX() * zoom / 100.0),
            qRound(11.0 * m_preview.logicalDpiY() * zoom / 100.0));
    }

    // Both margins count, plus one shadow width.
    int room() const { return 2 * m_preview.paperMargin() + m_preview.shadowWidth(); }

    PrintPreviewWidget m_preview;
};

} // namespace

TEST_F(PreviewTest, FitModesMakeThePaperFitTheView)
{
    const struct {
        Zoom mode;
        bool width, height; // which side must fit
    } cases[] = { { Zoom::PageWidth, true, false }, { Zoom::PageHeight, false, true },
        { Zoom::WholePage, true, true } };
    // In each fit mode the zoom must be the largest whole percentage at which the fitted side or
    // sides still fit.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        m_preview.setZoomMode(c.mode);
        EXPECT_EQ(c.mode, m_preview.zoomMode());
        // The usable view is the viewport with the margins and shadow taken off each side.
        const QSize view = m_preview.viewport()->size() - QSize(room(), room());
        const QSize paper = paperAt(m_preview.zoom());
        const QSize bigger = paperAt(m_preview.zoom() + 1);
        if (c.width) {
            EXPECT_LE(paper.width(), view.width());
        }
        if (c.height) {
            EXPECT_LE(paper.height(), view.height());
        }
        // One percent more would no longer fit the side the mode fits.
        EXPECT_TRUE(
            (c.width && bigger.width() > view.width()) || (c.height && bigger.height() > view.height()));
    }
}

// A repeated value sends no signal, while a change of mode or of the computed fit zoom sends one
// each.
TEST_F(PreviewTest, ZoomChangesAreSignalledOnce)
{
    QSignalSpy spy(&m_preview, &PrintPreviewWidget::zoomChanged);
    m_preview.setZoom(75);
    EXPECT_EQ(1, spy.count());
    EXPECT_EQ(Zoom::Percent, m_preview.zoomMode());
    EXPECT_EQ(75, m_preview.zoom());
    m_preview.setZoom(75);
    EXPECT_EQ(1, spy.count());
    m_preview.setZoomMode(Zoom::WholePage);
    EXPECT_EQ(2, spy.count());
    const int whole = m_preview.zoom();
    // In a fit mode, a smaller view means a smaller zoom, and the change is signalled.
    m_preview.resize(400, 300);
    // The resize reaches the widget through the event loop, so the test waits up to 5 seconds for
    // the third signal instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() == 3; }, 5000)) << spy.count();
    EXPECT_LT(m_preview.zoom(), whole);
    // A fixed percentage stays when the view changes.
    m_preview.setZoom(150);
    m_preview.resize(700, 600);
    EXPECT_EQ(150, m_preview.zoom());
    EXPECT_EQ(Zoom::Percent, m_preview.zoomMode());
    // Zoom is clamped from below: 0 becomes 5 percent.
    m_preview.setZoom(0);
    EXPECT_EQ(5, m_preview.zoom());
}

// Moves past either end are ignored and send no signal. Of the seven steps, only the five that
// change the page signal, giving 2, 3, 1, 3, 2.
TEST_F(PreviewTest, PagingStopsAtTheFirstAndLastPage)
{
    QSignalSpy spy(&m_preview, &PrintPreviewWidget::currentPageChanged);
    ASSERT_EQ(3, m_preview.pageCount());
    EXPECT_EQ(1, m_preview.currentPage());
    const struct {
        void (PrintPreviewWidget::*step)();
        int page;
    } steps[] = {
        { &PrintPreviewWidget::previousPage, 1 },
        { &PrintPreviewWidget::nextPage, 2 },
        { &PrintPreviewWidget::nextPage, 3 },
        { &PrintPreviewWidget::nextPage, 3 },
        { &PrintPreviewWidget::firstPage, 1 },
        { &PrintPreviewWidget::lastPage, 3 },
        { &PrintPreviewWidget::previousPage, 2 },
    };
    QList<int> signalled;
    for (const auto& s : steps) {
        (m_preview.*s.step)();
        EXPECT_EQ(s.page, m_preview.currentPage());
    }
    for (const QList<QVariant>& args : spy)
        signalled.append(args.at(0).toInt());
    EXPECT_EQ((QList<int> { 2, 3, 1, 3, 2 }), signalled);
    // Out-of-range pages clamp, so 99 lands on the last page, 3.
    m_preview.setCurrentPage(99);
    EXPECT_EQ(3, m_preview.currentPage());
}

// With one page, every move is a no-op, and no currentPageChanged signal is sent.
TEST_F(PreviewTest, AOnePageLetterStaysOnPageOne)
{
    m_preview.setPages(pagesOf(QStringLiteral("constructs/character.rtf")));
    QSignalSpy spy(&m_preview, &PrintPreviewWidget::currentPageChanged);
    m_preview.nextPage();
    m_preview.previousPage();
    m_preview.lastPage();
    EXPECT_EQ(1, m_preview.currentPage());
    EXPECT_EQ(0, spy.count());
}

TEST_F(PreviewTest, ThePageShowsOnPaperWithBorderAndShadow)
{
    m_preview.setZoom(50);
    // The image is the paper plus 4 pixels each way. The top row in the middle is the navy border,
    // and the pixel 2 past the paper's bottom-right corner is black shadow.
    const QImage page = m_preview.renderCurrentPage();
    const QSize paper = paperAt(50);
    ASSERT_EQ(paper + QSize(4, 4), page.size());
    EXPECT_EQ(QColor(0, 0, 128), page.pixelColor(paper.width() / 2, 0));
    EXPECT_EQ(QColor(Qt::black), page.pixelColor(paper.width() + 2, paper.height() + 2));
    // Ink only inside the letter box (one inch in), none in the margins.
    const QRect box(qRound(paper.width() / 8.5), qRound(paper.height() / 11.0),
        qRound(paper.width() * 6.5 / 8.5), qRound(paper.height() * 9.5 / 11.0));
    int inside = 0, outside = 0;
    // Only pixels darker than gray 160 count, and a 2-pixel band at the paper's edge is skipped
    // because the border is drawn there; the box gets 2 pixels of slack on each side.
    for (int y = 2; y < paper.height() - 2; ++y)
        for (int x = 2; x < paper.width() - 2; ++x)
            if (qGray(page.pixel(x, y)) < 160)
                ++(box.adjusted(-2, -2, 2, 2).contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 100);
    EXPECT_EQ(0, outside);
}
