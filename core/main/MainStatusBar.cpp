/*
 * Keeps one text per panel width and draws each panel as a sunken frame holding one elided line,
 * with the last panel stretched to whatever width the bar has left. Setting a text repaints only
 * when it changes. A mouse release maps its x to a panel through the static PanelAt and emits
 * PanelClicked with that index.
 */
#include "core/main/MainStatusBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace
{
const int PanelGap = 2; // room between panel frames, inside each panel's width
}

TStatusPanels::TStatusPanels(const QList<int>& widths, QWidget* parent)
    : QWidget(parent)
    , m_widths(widths)
{
    // One empty text per width, so the texts and the widths share one index range.
    for (int i = 0; i < m_widths.size(); ++i)
        m_texts.append(QString());
    setCursor(Qt::PointingHandCursor);
    // The panels' widths were made for a narrow 8-point face.
    QFont narrow = font();
    narrow.setFamilies(
        { QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial") });
    narrow.setPointSize(8);
    setFont(narrow);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TStatusPanels::SetPanelText(int index, const QString& text)
{
    // An index outside the panels is ignored, and an unchanged text causes no repaint.
    if (index < 0 || index >= m_texts.size() || m_texts.at(index) == text)
        return;
    m_texts[index] = text;
    update();
}

int TStatusPanels::PanelAt(const QList<int>& widths, int x)
{
    int right = 0;
    // The last panel is never tested, so it takes every x beyond the others. With widths
    // {225,175,50}: x=300 gives 1, x=500 gives 2, and a negative x gives 0.
    for (int i = 0; i + 1 < widths.size(); ++i) {
        right += widths.at(i);
        if (right > x)
            return i;
    }
    return int(widths.size()) - 1;
}

QSize TStatusPanels::sizeHint() const
{
    int width = 0;
    for (int w : m_widths)
        width += w;
    return { width, fontMetrics().height() + 8 };
}

QRect TStatusPanels::panelRect(int index) const
{
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += m_widths.at(i);
    const bool last = index == m_widths.size() - 1;
    // With widths {225,175,50} on a 600-wide bar, the last panel starts at 400 and gets max(50,
    // 200) = 200.
    const int width = last ? qMax(m_widths.at(index), this->width() - left) : m_widths.at(index);
    return QRect(left, 0, width, height()).adjusted(0, 2, -PanelGap, -1);
}

void TStatusPanels::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int i = 0; i < m_widths.size(); ++i) {
        const QRect frame = panelRect(i);
        QStyleOptionFrame option;
        option.initFrom(this);
        option.rect = frame;
        option.lineWidth = 1;
        option.state |= QStyle::State_Sunken;
        option.frameShape = QFrame::StyledPanel;
        style()->drawPrimitive(QStyle::PE_Frame, &option, &painter, this);
        const QRect textRect = frame.adjusted(4, 0, -4, 0);
        // One line, as the server or the database may send line breaks.
        const QString text
            = fontMetrics().elidedText(m_texts.at(i).simplified(), Qt::ElideRight, textRect.width());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    }
}

void TStatusPanels::mouseReleaseEvent(QMouseEvent* event)
{
    // The x position is truncated to whole pixels before the lookup.
    emit PanelClicked(PanelAt(int(event->position().x())));
    event->accept();
}
