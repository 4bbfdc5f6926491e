/*
 * Works out a keyboard order for a widget tree from its layouts and positions, and moves the focus
 * along it. childOrder ranks a widget's direct children by tab widget, splitter, scroll area or
 * layout order, then appends the unplaced ones by position. visit walks that order depth-first and
 * collects controls, readingOrder removes repeats, and tabStops keeps the visible, enabled ones
 * that take tab focus, with one stop per radio group. focusNextInReadingOrder moves one stop along
 * tabStops, and prepareKeyboardNavigation changes focus settings so that more controls join the
 * order.
 */
#include "platform/ui/TabOrder.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace tsln::ui
{
namespace
{
bool isQtPart(const QWidget* w)
{
    return w->objectName().startsWith(QLatin1String("qt_"));
}

// A control takes the focus itself; a container only holds controls.
bool isControl(const QWidget* w)
{
    // A widget with a focus proxy hands the focus on, and scroll areas and tab widgets only hold
    // what they show, so none of these counts as a control even when it accepts tab focus.
    if (w->focusProxy() || qobject_cast<const QScrollArea*>(w) || qobject_cast<const QTabWidget*>(w))
        return false;
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

void layoutOrder(QLayout* layout, QList<QWidget*>& out)
{
    struct Item {
        QLayoutItem* item;
        int row;
        int column;
    };
    QList<Item> items;
    for (int i = 0; i < layout->count(); ++i) {
        // A plain box layout uses the item index as its row, so its items keep their insertion
        // order.
        int row = i;
        int column = 0;
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int rowSpan = 0, columnSpan = 0;
            // Grid items are ranked by their top-left cell; spans do not change the order.
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
            QFormLayout::ItemRole role {};
            form->getItemPosition(i, &row, &role);
            // Field and spanning items both count as column 1, after the row's label.
            column = role == QFormLayout::LabelRole ? 0 : 1;
        }
        items.append({ layout->itemAt(i), row, column });
    }
    // The stable sort keeps index order among items that share a row and column.
    std::stable_sort(items.begin(), items.end(),
        [](const Item& a, const Item& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    // Reversed directions are read from the last item: a RightToLeft row of A, B, C, which shows C
    // on the left, gives C, B, A.
    if (auto* box = qobject_cast<QBoxLayout*>(layout);
        box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop))
        std::reverse(items.begin(), items.end());
    for (const Item& item : std::as_const(items)) {
        if (QWidget* w = item.item->widget())
            out.append(w);
        else if (QLayout* inner = item.item->layout())
            layoutOrder(inner, out);
    }
}

// The direct child widgets of w in reading order.
QList<QWidget*> childOrder(QWidget* w)
{
    QList<QWidget*> ordered;
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        // The tab bar comes first, then every page in tab order, hidden pages included.
        ordered.append(tabs->tabBar());
        for (int i = 0; i < tabs->count(); ++i)
            ordered.append(tabs->widget(i));
    } else if (auto* splitter = qobject_cast<QSplitter*>(w)) {
        for (int i = 0; i < splitter->count(); ++i)
            ordered.append(splitter->widget(i));
    } else if (auto* area = qobject_cast<QScrollArea*>(w)) {
        if (area->widget())
            ordered.append(area->widget());
    } else if (w->layout()) {
        layoutOrder(w->layout(), ordered);
    }
    // What no layout places: top to bottom, then left to right.
    QList<QWidget*> placed;
    for (QObject* child : w->children()) {
        auto* cw = qobject_cast<QWidget*>(child);
        // Child windows are left out, and so are widgets that a layout or container already
        // placed.
        if (cw && !cw->isWindow() && !ordered.contains(cw))
            placed.append(cw);
    }
    std::stable_sort(placed.begin(), placed.end(), [](const QWidget* a, const QWidget* b) {
        // Unplaced widgets sort by y, then by x on the same y: (500,20) comes first, then (10,40),
        // then (200,40).
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    ordered.append(placed);
    // Only widgets under w are kept, which drops any widget that a layout or container lists from
    // elsewhere in the tree.
    ordered.removeIf([w](const QWidget* c) { return c->parentWidget() != w && !w->isAncestorOf(c); });
    return ordered;
}

void visit(QWidget* w, QList<QWidget*>& out)
{
    // Qt's own parts are not entered, except a tab widget's tabs.
    if (w->isWindow() || (isQtPart(w) && isControl(w) && !qobject_cast<QTabBar*>(w)))
        return;
    // A control that is not a group box ends the descent, so the widgets inside it are never
    // visited.
    if (isControl(w)) {
        out.append(w);
        // A checkable group box takes the focus and holds controls too.
        if (!qobject_cast<QGroupBox*>(w))
            return;
    }
    // Containers, and group boxes after themselves, recurse into their children in childOrder's
    // ranking.
    for (QWidget* child : childOrder(w))
        visit(child, out);
}
} // namespace

QList<QWidget*> readingOrder(QWidget* root)
{
    QList<QWidget*> out;
    for (QWidget* child : childOrder(root))
        visit(child, out);
    QList<QWidget*> unique;
    for (QWidget* w : std::as_const(out)) {
        // The first occurrence wins, so a widget reached twice keeps its earlier place.
        if (!unique.contains(w))
            unique.append(w);
    }
    return unique;
}

void prepareKeyboardNavigation(QWidget* root)
{
    for (QToolBar* bar : root->findChildren<QToolBar*>()) {
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
            // Toolbar buttons get tab focus so that they become tab stops; Qt's own "qt_" buttons
            // are left as they are.
            if (!isQtPart(button))
                button->setFocusPolicy(Qt::TabFocus);
        }
    }
    for (QPlainTextEdit* memo : root->findChildren<QPlainTextEdit*>()) {
        // In an editable text box, Tab then moves the focus on instead of typing a tab character;
        // read-only boxes are left unchanged.
        if (!memo->isReadOnly())
            memo->setTabChangesFocus(true);
    }
    for (QTextEdit* memo : root->findChildren<QTextEdit*>()) {
        if (!memo->isReadOnly())
            memo->setTabChangesFocus(true);
    }
}

QList<QWidget*> tabStops(QWidget* root)
{
    QList<QWidget*> stops;
    for (QWidget* w : readingOrder(root)) {
        // Hidden and disabled widgets, and widgets that cannot take the focus by Tab, are not
        // stops.
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->autoExclusive()) {
            // One stop per group: the arrow keys move inside it.
            const QList<QRadioButton*> group
                = radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
            const auto checked = std::find_if(
                group.begin(), group.end(), [](QRadioButton* r) { return r->isChecked() && r->isVisible(); });
            const auto first = std::find_if(
                group.begin(), group.end(), [](QRadioButton* r) { return r->isVisible() && r->isEnabled(); });
            // A radio in an auto-exclusive group is a stop only when it is the group's visible
            // checked button or, with none checked, its first visible enabled button; when neither
            // exists, every radio in the group stays a stop.
            if (radio != (checked != group.end() ? *checked : (first != group.end() ? *first : radio)))
                continue;
        }
        stops.append(w);
    }
    return stops;
}

bool focusNextInReadingOrder(QWidget* root, bool next, bool wrap)
{
    QWidget* focused = QApplication::focusWidget();
    // Nothing moves when no widget has the focus or the focused widget lies outside root.
    if (!focused || !root->isAncestorOf(focused))
        return false;
    const QList<QWidget*> stops = tabStops(root);
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size() && at < 0; ++i) {
        // A focused inner part of a stop, such as the line edit of an editable combo, counts as
        // that stop.
        if (stops[i] == focused || stops[i]->isAncestorOf(focused))
            at = i;
    }
    if (at < 0)
        return false;
    qsizetype to = next ? at + 1 : at - 1;
    if (to < 0 || to >= stops.size()) {
        if (!wrap)
            return false;
        // Adding the count before the modulo makes both ends wrap: with 5 stops, -1 goes to 4 and
        // 5 goes to 0.
        to = (to + stops.size()) % stops.size();
    }
    // The reason passed tells the widget whether the focus came by a forward or a backward tab.
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace tsln::ui
