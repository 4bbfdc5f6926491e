#pragma once

#include "platform/rtf/PagePicture.h"

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPrinter;
class QTextDocument;

namespace tsln::rtf
{

// A letter's pages, laid out once at the printer's resolution inside the letter box and kept as
// pictures, so that the preview shows what the printer will print.
class PageLayout
{
public:
    // The box the letter's text fills, in thousandths of an inch from the paper's top-left
    // corner: one inch from the left and top, 7.5 inches across and 10.5 inches down.
    static constexpr int kBoxLeft = 1000, kBoxTop = 1000, kBoxRight = 7500, kBoxBottom = 10500;
    // On paper too small for the box, it stops this far from the right and bottom edges.
    static constexpr int kMinimumEdge = 500;

    // The letter box on a sheet of the given size, in thousandths of an inch.
    static QRect letterBox(const QSizeF& paperInches);

    PageLayout();

    // The paper and resolution the pages are laid out for; Letter, portrait, 1200 dpi at first.
    void setPaper(const QPageSize& size, QPageLayout::Orientation orientation, int dpi);
    // Takes the paper, orientation and resolution of a printer.
    void setPaper(const QPrinter& printer);

    void layout(const QTextDocument& document);

    int pageCount() const { return int(m_pages.size()); }
    // The page as recorded, its origin at the letter box's top-left corner, in pixels of the
    // layout's resolution. Replayed onto an image of default resolution it shows true to size.
    // A page is recorded when it is first asked for: printing draws the pages itself.
    const PagePicture& page(int index) const;
    // Draws a page from the laid-out text itself, as the recording was made. Printers take
    // this: a recorded picture replays its fonts at the wrong size on high-resolution devices.
    void drawPage(QPainter* painter, int index) const;
    // The text that each page shows, line by line, as laid out.
    QString pageText(int index) const { return m_texts.value(index); }

    // A laid-out line: its box in pixels of the layout's resolution, from the top-left corner
    // of its page's letter box.
    struct Line {
        int page = 0;
        QRectF box;
        QString text;
        bool inTable = false;
    };
    // The page's lines in the order of the letter (a table's cells one after the other).
    QList<Line> pageLines(int index) const;
    // The lines of the header and footer drawn on the page, boxes as in pageLines: the header
    // lies above the letter box.
    QList<Line> pagePartLines(int index) const;

    int resolution() const { return m_dpi; }
    QSizeF paperSizeInches() const;
    QSize paperSizePixels() const;
    QRect letterBoxPixels() const;
    QPageSize pageSize() const { return m_pageSize; }
    QPageLayout::Orientation orientation() const { return m_orientation; }

private:
    QPageSize m_pageSize;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    int m_dpi = 1200;
    std::shared_ptr<PagePicture> m_device; // the resolution the text was laid out at
    std::shared_ptr<QTextDocument> m_laidOut; // the letter as laid out for the pages
    mutable std::vector<std::optional<PagePicture>> m_pages; // recorded on demand
    QStringList m_texts;
    QList<Line> m_lines;
    // A header or footer as laid out, and its top from the letter box's top.
    struct PagePart {
        std::shared_ptr<QTextDocument> text;
        qreal top = 0;
    };
    PagePart m_header, m_footer, m_firstHeader, m_firstFooter;
    bool m_titlePage = false;
    qreal m_bodyTop = 0; // how far the header pushes the text down in the letter box
    qreal m_bodyHeight = 0; // the text's height on each page, above the footer

    void layOutPageParts(const QTextDocument& letter);
    PagePart layOutPagePart(const QTextDocument& letter, const QString& word, bool atTop) const;
    std::vector<const PagePart*> pagePartsOn(int index) const;
    static void drawText(QPainter* painter, const QTextDocument& text, const QRectF& clip, qreal top);
};

} // namespace tsln::rtf
