/*
 * Names keyboard-reachable widgets for screen readers. nameUnnamedInputs first gathers the inputs
 * in root's window that sit outside composite controls. For each unnamed one it then tries a buddy
 * label anywhere in the window, then the title of a tab page it has to itself, then the window
 * title when it is the sole view. The first non-empty result becomes its name.
 */
#include "platform/ui/AccessibleNames.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>

namespace tsln::ui
{
namespace
{

bool takesFocus(const QWidget* w)
{
    // Widgets with a focus proxy pass focus on, so they are skipped, as are Qt's internal qt_
    // children.
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !w->objectName().startsWith(QLatin1String("qt_"));
}

// Parts of a control (a combo's editor, a view's cell editor) are named by the control.
bool insideControl(const QWidget* w, const QWidget* root)
{
    // The walk stops at root, so root itself being a combo or a view does not hide its children.
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)
            || qobject_cast<const QAbstractItemView*>(p))
            return true;
    }
    return false;
}

QString plainLabel(QString text)
{
    text.remove(QLatin1Char('&'));
    text.remove(QLatin1Char('*'));
    // "&Name *:" becomes "Name": mnemonic and marker characters go first, then a trailing colon.
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

QString buddyText(const QWidget* w, const QList<QLabel*>& labels)
{
    for (const QLabel* label : labels) {
        if (label->buddy() == w)
            return plainLabel(label->text());
    }
    return {};
}

// The title of the tab page that holds w as its only input.
QString tabPageTitle(const QWidget* w, const QList<QWidget*>& inputs)
{
    for (const QWidget* page = w->parentWidget(); page; page = page->parentWidget()) {
        // A tab page is a child of the tab widget's stacked widget, so the page is the ancestor
        // whose grandparent is a QTabWidget.
        auto* stack = qobject_cast<const QStackedWidget*>(page->parentWidget());
        auto* tabs = stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
        if (!tabs)
            continue;
        for (const QWidget* other : inputs) {
            // Another input on the same page would make the title ambiguous, so no name comes from
            // it.
            if (other != w && page->isAncestorOf(other))
                return {};
        }
        return plainLabel(tabs->tabText(tabs->indexOf(const_cast<QWidget*>(page))));
    }
    return {};
}

bool isView(const QWidget* w)
{
    return qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w);
}

} // namespace

void nameUnnamedInputs(QWidget* root)
{
    QList<QWidget*> inputs;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (takesFocus(w) && w->window() == root->window() && !insideControl(w, root))
            inputs.append(w);
    }
    const QList<QLabel*> labels = root->window()->findChildren<QLabel*>();
    // The count covers all inputs, named or not, so two views keep either from taking the title.
    const qsizetype views = std::count_if(inputs.begin(), inputs.end(), isView);
    for (QWidget* w : inputs) {
        if (!w->accessibleName().isEmpty())
            continue;
        QString name = buddyText(w, labels);
        if (name.isEmpty())
            name = tabPageTitle(w, inputs);
        if (name.isEmpty() && views == 1 && isView(w))
            name = plainLabel(root->windowTitle());
        if (!name.isEmpty())
            w->setAccessibleName(name);
    }
}

} // namespace tsln::ui
