#include "platform/rtf/PageLayout.h"

#include "platform/rtf/PageLayoutRules.h"
#include "platform/rtf/RtfFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>

namespace tsln::rtf
{

namespace
{

// The text layout scales most document lengths to the paint device, but not the left and right
// margins and first-line indent of paragraphs: scale those here for the printer.
void scaleParagraphIndents(QTextDocument* document, qreal factor)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (format.leftMargin() == 0 && format.rightMargin() == 0 && format.textIndent() == 0)
            continue;
        format.setLeftMargin(format.leftMargin() * factor);
        format.setRightMargin(format.rightMargin() * factor);
        format.setTextIndent(format.textIndent() * factor);
        QTextCursor(block).setBlockFormat(format);
    }
}

// Hidden text is kept in the letter for writing back, but it is neither shown nor printed.
void removeHiddenText(QTextDocument* document)
{
    QTextCursor cursor(document);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QList<QPair<int, int>> hidden;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (isHidden(it.fragment().charFormat()))
                hidden.append({ it.fragment().position(), it.fragment().length() });
        for (auto run = hidden.crbegin(); run != hidden.crend(); ++run) {
            cursor.setPosition(run->first);
            cursor.setPosition(run->first + run->second, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
}

int pageOf(qreal y, qreal pageHeight, int pages)
{
    return std::clamp(int(std::floor(y / pageHeight)), 0, std::max(pages, 1) - 1);
}

// Every laid-out line with the page it falls on, in the order of the document.
QList<PageLayout::Line> linesOf(QTextDocument* document, qreal pageHeight, int pages)
{
    QList<PageLayout::Line> lines;
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        const QTextLayout* text = block.layout();
        const bool inTable = qobject_cast<QTextTable*>(document->frameAt(block.position())) != nullptr;
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            const QRectF lineBox = line.rect().translated(box.topLeft());
            const int page = pageOf(lineBox.center().y(), pageHeight, pages);
            QString part = block.text().mid(line.textStart(), line.textLength());
            part.replace(QChar::LineSeparator, QLatin1Char(' '));
            part.remove(QChar::ObjectReplacementCharacter);
            lines.append({ page, lineBox.translated(0, -page * pageHeight), withoutBreakMarks(part).trimmed(),
                inTable });
        }
    }
    return lines;
}

// Each page's lines from top to bottom and left to right, one text line each.
QStringList textsByPage(const QList<PageLayout::Line>& lines, int pages)
{
    std::vector<std::multimap<qreal, QString>> byPage(std::max(pages, 1));
    for (const PageLayout::Line& line : lines)
        byPage[line.page].emplace(line.box.top() + line.box.left() / 1e6, line.text);
    QStringList texts;
    for (const auto& page : byPage) {
        QStringList parts;
        for (const auto& [y, text] : page)
            if (!text.isEmpty())
                parts.append(text);
        texts.append(parts.join(QLatin1Char('\n')));
    }
    return texts;
}

// Changes the copy of a letter (or of its header or footer) to lay it out as a word processor
// would at the given resolution.
void prepareForPages(QTextDocument* document, int dpi)
{
    // One edit block: the copy is laid out once after all the changes, not after each.
    QTextCursor edits(document);
    edits.beginEditBlock();
    removeHiddenText(document);
    scaleParagraphIndents(document, dpi / 72.0 / pointsToDoc(1));
    allowBreaksAfterHyphens(document);
    keepSpaceBeforeParagraphsAfterTables(document);
    edits.endEditBlock();
}

// Headers and footers stand this far from the paper's top and bottom edges, in thousandths of
// an inch: the place word processors give them when a letter does not say (720 twips).
constexpr int kPagePartEdge = 500;

} // namespace

QRect PageLayout::letterBox(const QSizeF& paperInches)
{
    const int width = int(std::lround(paperInches.width() * 1000));
    const int height = int(std::lround(paperInches.height() * 1000));
    const int right = std::min(kBoxRight, width - kMinimumEdge);
    const int bottom = std::min(kBoxBottom, height - kMinimumEdge);
    const int left = std::min(kBoxLeft, std::max(0, right - kMinimumEdge));
    const int top = std::min(kBoxTop, std::max(0, bottom - kMinimumEdge));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

PageLayout::PageLayout()
    : m_pageSize(QPageSize::Letter)
{
}

void PageLayout::setPaper(const QPageSize& size, QPageLayout::Orientation orientation, int dpi)
{
    m_pageSize = size;
    m_orientation = orientation;
    m_dpi = dpi > 0 ? dpi : 1200;
}

void PageLayout::setPaper(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    setPaper(layout.pageSize(), layout.orientation(), printer.resolution());
}

QSizeF PageLayout::paperSizeInches() const
{
    // Millimetres are exact for metric paper and inches exact for American paper.
    QSizeF size = m_pageSize.definitionUnits() == QPageSize::Inch
        ? m_pageSize.size(QPageSize::Inch)
        : m_pageSize.size(QPageSize::Millimeter) / 25.4;
    if (m_orientation == QPageLayout::Landscape)
        size.transpose();
    return size;
}

QSize PageLayout::paperSizePixels() const
{
    const QSizeF inches = paperSizeInches();
    return QSize(int(std::lround(inches.width() * m_dpi)), int(std::lround(inches.height() * m_dpi)));
}

QRect PageLayout::letterBoxPixels() const
{
    const QRect box = letterBox(paperSizeInches());
    const auto px = [this](int thousandths) { return int(std::lround(thousandths * m_dpi / 1000.0)); };
    return QRect(
        QPoint(px(box.left()), px(box.top())), QPoint(px(box.right() + 1) - 1, px(box.bottom() + 1) - 1));
}

void PageLayout::layout(const QTextDocument& source)
{
    m_pages.clear();
    m_texts.clear();
    m_lines.clear();
    // The document's layout keeps a pointer to its paint device: both live as long as the pages.
    m_device = std::make_shared<PagePicture>(m_dpi);
    m_laidOut.reset(source.clone());
    m_laidOut->setUndoRedoEnabled(false);
    copyPictureResources(source, m_laidOut.get());
    prepareForPages(m_laidOut.get(), m_dpi);
    m_laidOut->documentLayout()->setPaintDevice(m_device.get());
    m_laidOut->setDocumentMargin(0);
    layOutPageParts(source);
    const QSizeF page(letterBoxPixels().width(), m_bodyHeight);
    m_laidOut->setPageSize(page);
    splitRowsAtPageBreaks(m_laidOut.get(), page.height());
    const int count = std::max(1, m_laidOut->pageCount());
    m_pages.resize(size_t(count));
    m_lines = linesOf(m_laidOut.get(), page.height(), count);
    for (Line& line : m_lines)
        line.box.translate(0, m_bodyTop);
    m_texts = textsByPage(m_lines, count);
}

void PageLayout::layOutPageParts(const QTextDocument& letter)
{
    m_titlePage = pageSetupOf(letter).titlePage;
    m_header = layOutPagePart(letter, QStringLiteral("header"), true);
    m_footer = layOutPagePart(letter, QStringLiteral("footer"), false);
    m_firstHeader = m_titlePage ? layOutPagePart(letter, QStringLiteral("headerf"), true) : PagePart {};
    m_firstFooter = m_titlePage ? layOutPagePart(letter, QStringLiteral("footerf"), false) : PagePart {};
    // Every page gives its text the same height: the tallest header and footer set it.
    const qreal boxHeight = letterBoxPixels().height();
    qreal bottom = boxHeight;
    m_bodyTop = 0;
    for (const PagePart* part : { &m_header, &m_firstHeader })
        if (part->text)
            m_bodyTop = std::max(m_bodyTop, part->top + part->text->size().height());
    for (const PagePart* part : { &m_footer, &m_firstFooter })
        if (part->text)
            bottom = std::min(bottom, part->top);
    // A header or footer that fills the page still leaves the text a quarter of it.
    m_bodyTop = std::min(m_bodyTop, boxHeight * 3 / 8);
    m_bodyHeight = std::max(bottom - m_bodyTop, boxHeight / 4);
}

PageLayout::PagePart PageLayout::layOutPagePart(
    const QTextDocument& letter, const QString& word, bool atTop) const
{
    auto text = std::make_shared<QTextDocument>();
    if (!readPagePart(letter, word, text.get()))
        return {};
    prepareForPages(text.get(), m_dpi);
    text->documentLayout()->setPaintDevice(m_device.get());
    text->setDocumentMargin(0);
    text->setTextWidth(letterBoxPixels().width());
    const qreal edge = kPagePartEdge * m_dpi / 1000.0;
    const QRect box = letterBoxPixels();
    const qreal top
        = atTop ? edge - box.top() : paperSizePixels().height() - edge - text->size().height() - box.top();
    return { std::move(text), top };
}

std::vector<const PageLayout::PagePart*> PageLayout::pagePartsOn(int index) const
{
    const bool first = index == 0 && m_titlePage;
    std::vector<const PagePart*> parts;
    for (const PagePart* part : { first ? &m_firstHeader : &m_header, first ? &m_firstFooter : &m_footer })
        if (part->text)
            parts.push_back(part);
    return parts;
}

const PagePicture& PageLayout::page(int index) const
{
    std::optional<PagePicture>& page = m_pages.at(size_t(index));
    if (!page) {
        PagePicture picture(m_dpi);
        QPainter painter(&picture);
        drawPage(&painter, index);
        painter.end();
        picture.setBoundingRect(QRect(QPoint(0, 0), letterBoxPixels().size()));
        page = std::move(picture);
    }
    return *page;
}

void PageLayout::drawPage(QPainter* painter, int index) const
{
    if (!m_laidOut || index < 0 || index >= std::max(1, m_laidOut->pageCount()))
        return;
    const qreal width = letterBoxPixels().width();
    // Only the page's top and bottom clip: table borders may stand out into the margins.
    drawText(painter, *m_laidOut, QRectF(-width, index * m_bodyHeight, 3 * width, m_bodyHeight), m_bodyTop);
    for (const PagePart* part : pagePartsOn(index))
        drawText(painter, *part->text,
            QRectF(QPointF(-width, 0), QSizeF(3 * width, part->text->size().height())), part->top);
}

void PageLayout::drawText(QPainter* painter, const QTextDocument& text, const QRectF& clip, qreal top)
{
    painter->save();
    // Text without a colour of its own is drawn with the pen in force; a recording must hold it.
    painter->setPen(Qt::white);
    painter->setPen(Qt::black);
    painter->translate(0, top - clip.top());
    painter->setClipRect(clip, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette.setColor(QPalette::Text, Qt::black);
    text.documentLayout()->draw(painter, context);
    painter->restore();
}

QList<PageLayout::Line> PageLayout::pageLines(int index) const
{
    QList<Line> lines;
    std::copy_if(m_lines.begin(), m_lines.end(), std::back_inserter(lines),
        [index](const Line& line) { return line.page == index; });
    return lines;
}

QList<PageLayout::Line> PageLayout::pagePartLines(int index) const
{
    QList<Line> lines;
    for (const PagePart* part : pagePartsOn(index))
        for (Line line : linesOf(part->text.get(), part->text->size().height() + 1, 1)) {
            line.page = index;
            line.box.translate(0, part->top);
            lines.append(line);
        }
    return lines;
}

} // namespace tsln::rtf
