/*
 * Shows one laid-out page at a time inside a scroll area whose only child, the canvas, is sized to
 * the zoomed paper plus margin and shadow and is never smaller than the viewport. The paper is
 * therefore centred when it fits and scrolls when it does not. The canvas paints by calling back
 * into the owner's paintPage, which draws the shadow, the white paper and its border, then the
 * current page from a cached image. That image is keyed on page number and size; setPages clears
 * the page key so new content is redrawn. In a fit mode, both a resize and new pages recompute the
 * percentage from the viewport.
 */
#include "platform/rtf/PrintPreviewWidget.h"

#include "platform/rtf/PageLayout.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

namespace tsln::rtf
{

namespace
{

// Zoom bounds in percent; setZoom and fitZoom clamp to them, so a tiny viewport or huge paper
// never gives a zero or runaway scale.
constexpr int kMinimumZoom = 5;
constexpr int kMaximumZoom = 1000;

} // namespace

// The scrolled surface: as large as the zoomed paper with its margin and shadow.
class PreviewCanvas : public QWidget
{
public:
    explicit PreviewCanvas(PrintPreviewWidget* owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        // paintEvent fills the whole area with the dark colour itself, so no automatic fill is
        // needed first.
        setAutoFillBackground(false);
    }

    QRect paperRect() const
    {
        const QSize paper = m_owner->paperSizeOnScreen();
        const int m = m_owner->m_margin;
        // Centres paper and shadow, but keeps at least the margin from the top-left edge; e.g.
        // canvas 500 wide, paper 400, shadow 4: (500-400-4)/2 = 48, above the margin of 10, so x =
        // 48.
        const int x = std::max(m, (width() - paper.width() - m_owner->m_shadowWidth) / 2);
        const int y = std::max(m, (height() - paper.height() - m_owner->m_shadowWidth) / 2);
        return QRect(QPoint(x, y), paper);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        m_owner->paintPage(&painter, paperRect());
    }

private:
    PrintPreviewWidget* m_owner;
};

PrintPreviewWidget::PrintPreviewWidget(QWidget* parent)
    : QScrollArea(parent)
    , m_pages(std::make_unique<PageLayout>())
    , m_canvas(new PreviewCanvas(this))
{
    setWidget(m_canvas);
    // The scroll area keeps the canvas at the size updateCanvas gives it, which is what brings up
    // scroll bars when the zoomed paper outgrows the viewport.
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
    updateCanvas();
}

PrintPreviewWidget::~PrintPreviewWidget() = default;

void PrintPreviewWidget::setPages(const PageLayout& pages)
{
    *m_pages = pages;
    m_currentPage = 0;
    m_sheetPage = 0; // the pages changed: the cached sheet is stale
    emit pagesChanged();
    // New pages may have another paper size, so a fit mode is recomputed for them.
    if (m_zoomMode != ZoomMode::Percent)
        applyZoom(fitZoom(m_zoomMode), m_zoomMode);
    updateCanvas();
    // With pages this always differs from the reset 0 and emits currentPageChanged; with none it
    // stays 0 and emits nothing.
    setCurrentPage(1);
}

const PageLayout& PrintPreviewWidget::pages() const
{
    return *m_pages;
}

int PrintPreviewWidget::pageCount() const
{
    return m_pages->pageCount();
}

void PrintPreviewWidget::setCurrentPage(int page)
{
    // Out-of-range requests settle on the first or last page, e.g. 7 of 5 pages gives 5.
    const int clamped = pageCount() == 0 ? 0 : std::clamp(page, 1, pageCount());
    if (clamped == m_currentPage)
        return;
    m_currentPage = clamped;
    m_canvas->update();
    emit currentPageChanged(m_currentPage);
}

void PrintPreviewWidget::firstPage()
{
    setCurrentPage(1);
}

void PrintPreviewWidget::previousPage()
{
    if (m_currentPage > 1)
        setCurrentPage(m_currentPage - 1);
}

void PrintPreviewWidget::nextPage()
{
    if (m_currentPage < pageCount())
        setCurrentPage(m_currentPage + 1);
}

void PrintPreviewWidget::lastPage()
{
    setCurrentPage(pageCount());
}

void PrintPreviewWidget::setZoomMode(ZoomMode mode)
{
    // Going to Percent keeps the current value, which in a fit mode is what the fit came to, so
    // the view does not jump.
    applyZoom(mode == ZoomMode::Percent ? m_zoom : fitZoom(mode), mode);
}

void PrintPreviewWidget::setZoom(int percent)
{
    applyZoom(std::clamp(percent, kMinimumZoom, kMaximumZoom), ZoomMode::Percent);
}

void PrintPreviewWidget::applyZoom(int percent, ZoomMode mode)
{
    // Returns early on no change, so zoomChanged is emitted only for a real change.
    if (percent == m_zoom && mode == m_zoomMode)
        return;
    m_zoom = percent;
    m_zoomMode = mode;
    updateCanvas();
    emit zoomChanged();
}

void PrintPreviewWidget::setPaperBorderColor(const QColor& colour)
{
    m_borderColor = colour;
    m_canvas->update();
}

void PrintPreviewWidget::setShadowWidth(int pixels)
{
    m_shadowWidth = std::max(0, pixels);
    updateCanvas();
}

QSize PrintPreviewWidget::paperSizeOnScreen() const
{
    const QSizeF inches = m_pages->paperSizeInches();
    // Each axis is scaled by its own logical DPI; e.g. 8.27 inches at 96 dpi and 50% is 8.27 × 48
    // = 396.96, rounded to 397 pixels.
    const qreal scale = logicalDpiX() * m_zoom / 100.0;
    return QSize(int(std::lround(inches.width() * scale)),
        int(std::lround(inches.height() * logicalDpiY() * m_zoom / 100.0)));
}

int PrintPreviewWidget::fitZoom(ZoomMode mode) const
{
    const QSizeF inches = m_pages->paperSizeInches();
    // Room taken by a margin on both sides plus the shadow on one side.
    const int room = 2 * m_margin + m_shadowWidth;
    // max(1, …) keeps the fit positive when the viewport is smaller than the room; e.g. 800 wide,
    // room 24, paper 8.5 inches at 96 dpi: 776 × 100 / 816 = 95.1.
    const qreal width = std::max(1, viewport()->width() - room) * 100.0 / (inches.width() * logicalDpiX());
    const qreal height = std::max(1, viewport()->height() - room) * 100.0 / (inches.height() * logicalDpiY());
    qreal zoom = 100;
    switch (mode) {
    case ZoomMode::PageWidth:
        zoom = width;
        break;
    case ZoomMode::PageHeight:
        zoom = height;
        break;
    case ZoomMode::WholePage:
        zoom = std::min(width, height);
        break;
    case ZoomMode::Percent:
        return m_zoom;
    }
    // Rounding down makes sure the fitted paper never overflows the room, so 95.1 becomes 95.
    return std::clamp(int(std::floor(zoom)), kMinimumZoom, kMaximumZoom);
}

void PrintPreviewWidget::updateCanvas()
{
    const QSize paper = paperSizeOnScreen();
    const QSize wanted(
        paper.width() + 2 * m_margin + m_shadowWidth, paper.height() + 2 * m_margin + m_shadowWidth);
    // Expanding to the viewport makes the dark background cover it all while paperRect centres the
    // paper.
    m_canvas->resize(wanted.expandedTo(viewport()->size()));
    m_canvas->update();
}

void PrintPreviewWidget::resizeEvent(QResizeEvent* event)
{
    // The base class runs first so the viewport has its new size when fitZoom reads it.
    QScrollArea::resizeEvent(event);
    if (m_zoomMode != ZoomMode::Percent)
        applyZoom(fitZoom(m_zoomMode), m_zoomMode);
    // Called even when applyZoom returned early, since the viewport size changed regardless of the
    // zoom.
    updateCanvas();
}

void PrintPreviewWidget::paintPage(QPainter* painter, const QRect& paper) const
{
    if (m_shadowWidth > 0) {
        // The shadow is the paper shifted down and right, drawn first so the paper hides all but
        // its bottom and right strips.
        painter->fillRect(paper.translated(m_shadowWidth, m_shadowWidth), Qt::black);
    }
    painter->fillRect(paper, Qt::white);
    painter->setPen(m_borderColor);
    // Shrunk by one so the one-pixel border lies inside the paper rectangle.
    painter->drawRect(paper.adjusted(0, 0, -1, -1));
    // With no current page only blank paper is shown.
    if (m_currentPage < 1 || m_currentPage > pageCount())
        return;
    // The page goes one pixel inside the border on each side, hence two pixels less in size.
    painter->drawImage(paper.topLeft() + QPoint(1, 1), sheet(paper.size() - QSize(2, 2)));
}

const QImage& PrintPreviewWidget::sheet(const QSize& size) const
{
    if (m_sheetPage == m_currentPage && m_sheet.size() == size)
        return m_sheet;
    // The recorded page replays true to size only onto a device of default resolution.
    m_sheet = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // Transparent, so the white paper drawn beneath shows through.
    m_sheet.fill(Qt::transparent);
    QPainter painter(&m_sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(-1, -1); // the sheet lies inside the paper's border
    // The caller took the two border pixels off, so adding them back puts sheet and paper on one
    // scale; e.g. a 398-pixel sheet on a layout 800 pixels wide gives 400 / 800 = 0.5.
    const qreal scale = qreal(size.width() + 2) / m_pages->paperSizePixels().width();
    painter.scale(scale, scale);
    // The page's recording starts at the letter box's corner, so the origin is moved there.
    painter.translate(m_pages->letterBoxPixels().topLeft());
    painter.setPen(Qt::black);
    painter.drawPicture(0, 0, m_pages->page(m_currentPage - 1));
    painter.end();
    // Recorded only after drawing, so the key always matches the image held.
    m_sheetPage = m_currentPage;
    return m_sheet;
}

QImage PrintPreviewWidget::renderCurrentPage() const
{
    const QSize paper = paperSizeOnScreen();
    // Paper plus the shadow's width, so the shadow strips fit on the right and bottom.
    QImage image(paper + QSize(m_shadowWidth, m_shadowWidth), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Dark));
    QPainter painter(&image);
    paintPage(&painter, QRect(QPoint(0, 0), paper));
    return image;
}

} // namespace tsln::rtf
