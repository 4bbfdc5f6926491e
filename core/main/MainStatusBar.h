#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

// The main window's status bar: panels of fixed widths side by side, the last one taking the rest
// of the bar. Texts are drawn as plain text (some come from a server). A click anywhere on the bar
// reports the panel under the pointer.
class TStatusPanels : public QWidget
{
    Q_OBJECT
public:
    explicit TStatusPanels(const QList<int>& widths, QWidget* parent = nullptr);

    int PanelCount() const { return int(m_widths.size()); }
    QString PanelText(int index) const { return m_texts.value(index); }
    void SetPanelText(int index, const QString& text);

    // The panel a click at x belongs to: the first panel, among all but the last, whose right edge
    // lies beyond x; else the last one.
    static int PanelAt(const QList<int>& widths, int x);
    int PanelAt(int x) const { return PanelAt(m_widths, x); }

    QSize sizeHint() const override;

signals:
    void PanelClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect panelRect(int index) const;

    QList<int> m_widths;
    QStringList m_texts;
};
