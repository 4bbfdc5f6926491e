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
            lines.append({ page, lineBox.translated(0, -page * pageHeight), withoutBreakMarks(part).trimmed(), inTable });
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
    {
        // One edit block: the copy is laid out once after all the changes, not after each.
        QTextCursor edits(m_laidOut.get());
        edits.beginEditBlock();
        removeHiddenText(m_laidOut.get());
        scaleParagraphIndents(m_laidOut.get(), m_dpi / 72.0 / pointsToDoc(1));
        allowBreaksAfterHyphens(m_laidOut.get());
        keepSpaceBeforeParagraphsAfterTables(m_laidOut.get());
        edits.endEditBlock();
    }
    m_laidOut->documentLayout()->setPaintDevice(m_device.get());
    m_laidOut->setDocumentMargin(0);
    const QSizeF box = letterBoxPixels().size();
    m_laidOut->setPageSize(box);
    splitRowsAtPageBreaks(m_laidOut.get(), box.height());
    const int count = std::max(1, m_laidOut->pageCount());
    m_pages.resize(size_t(count));
    m_lines = linesOf(m_laidOut.get(), box.height(), count);
    m_texts = textsByPage(m_lines, count);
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
    const QSizeF box = letterBoxPixels().size();
    // Only the page's top and bottom clip: table borders may stand out into the margins.
    const QRectF clip(-box.width(), index * box.height(), 3 * box.width(), box.height());
    painter->save();
    // Text without a colour of its own is drawn with the pen in force; a recording must hold it.
    painter->setPen(Qt::white);
    painter->setPen(Qt::black);
    painter->translate(0, -clip.top());
    painter->setClipRect(clip, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette.setColor(QPalette::Text, Qt::black);
    m_laidOut->documentLayout()->draw(painter, context);
    painter->restore();
}

QList<PageLayout::Line> PageLayout::pageLines(int index) const
{
    QList<Line> lines;
    std::copy_if(m_lines.begin(), m_lines.end(), std::back_inserter(lines),
        [index](const Line& line) { return line.page == index; });
    return lines;
}

} // namespace tsln::rtf
