#pragma once

#include <QColor>
#include <QImage>
#include <QScrollArea>

#include <memory>

namespace tsln::rtf
{

class PageLayout;
class PreviewCanvas;

// Shows laid-out pages one at a time on paper with a border and a shadow, zoomed by a
// percentage or to fit the page's width, its height or the whole page.
class PrintPreviewWidget : public QScrollArea
{
    Q_OBJECT
public:
    enum class ZoomMode { Percent, PageWidth, PageHeight, WholePage };
    Q_ENUM(ZoomMode)

    explicit PrintPreviewWidget(QWidget* parent = nullptr);
    ~PrintPreviewWidget() override;

    // The pages to show; the widget keeps its own copy. Shows the first page.
    void setPages(const PageLayout& pages);
    const PageLayout& pages() const;
    int pageCount() const;

    // Pages count from 1; with no pages the current page is 0.
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();

    ZoomMode zoomMode() const { return m_zoomMode; }
    void setZoomMode(ZoomMode mode);
    // The zoom in percent of the paper's real size; in a fit mode, what the fit came to.
    int zoom() const { return m_zoom; }
    void setZoom(int percent);

    QColor paperBorderColor() const { return m_borderColor; }
    void setPaperBorderColor(const QColor& colour);
    int shadowWidth() const { return m_shadowWidth; }
    void setShadowWidth(int pixels);
    // Room around the paper inside the scroll area.
    int paperMargin() const { return m_margin; }

    // The page as shown, for tests and for looking at it.
    QImage renderCurrentPage() const;

signals:
    void zoomChanged();
    void currentPageChanged(int page);
    void pagesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PreviewCanvas;
    void applyZoom(int percent, ZoomMode mode);
    int fitZoom(ZoomMode mode) const;
    QSize paperSizeOnScreen() const;
    void paintPage(QPainter* painter, const QRect& paper) const;
    // The current page drawn at the given size, kept until the page or the size changes.
    const QImage& sheet(const QSize& size) const;
    void updateCanvas();

    std::unique_ptr<PageLayout> m_pages;
    PreviewCanvas* m_canvas;
    int m_currentPage = 0;
    ZoomMode m_zoomMode = ZoomMode::WholePage;
    int m_zoom = 100;
    QColor m_borderColor = QColor(0, 0, 128);
    int m_shadowWidth = 4;
    int m_margin = 10;
    mutable QImage m_sheet;
    mutable int m_sheetPage = 0;
};

} // namespace tsln::rtf
