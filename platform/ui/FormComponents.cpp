/*
 * Reads and writes the integer Tag and HelpContext dynamic properties, and lists a form's
 * components by walking its QObject tree. collect goes depth-first through children() in their
 * order and keeps the named widgets and actions whose names do not start with "qt_". It skips
 * child windows other than menus, together with everything under them, and does not descend into
 * Qt's composite controls.
 */
#include "platform/ui/FormComponents.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

namespace tsln::ui
{
namespace
{
const char* const kTag = "Tag";
const char* const kHelpContext = "HelpContext";

int intProperty(const QObject* component, const char* name)
{
    // A null component, or a missing or non-numeric property, reads 0, as QVariant::toInt gives.
    return component ? component->property(name).toInt() : 0;
}

bool isOwnWindow(const QObject* child)
{
    const auto* widget = qobject_cast<const QWidget*>(child);
    // QMenu is a window too, but a pop-up menu stays with the form, so it is walked like any other
    // child.
    return widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget);
}

bool isComponent(const QObject* child)
{
    if (!qobject_cast<const QWidget*>(child) && !qobject_cast<const QAction*>(child))
        return false;
    const QString name = child->objectName();
    // Unnamed objects and Qt's "qt_" parts are not listed, though collect still walks through
    // them.
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Qt's own composite controls: the widgets they make inside themselves (some of them named,
// such as a tab bar's scroll buttons) are parts of the control, not of the form.
bool hasOnlyInnerParts(const QObject* object)
{
    return qobject_cast<const QTabBar*>(object) || qobject_cast<const QComboBox*>(object)
        || qobject_cast<const QAbstractSpinBox*>(object) || qobject_cast<const QAbstractItemView*>(object)
        || qobject_cast<const QAbstractButton*>(object) || qobject_cast<const QLineEdit*>(object)
        || qobject_cast<const QTextEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object)
        || qobject_cast<const QAbstractSlider*>(object) || qobject_cast<const QCalendarWidget*>(object);
}

void collect(const QObject* parent, QList<QObject*>& out)
{
    for (QObject* child : parent->children()) {
        if (isOwnWindow(child))
            continue;
        // The object is listed before its children, which gives depth-first order in the order
        // children() keeps.
        if (isComponent(child))
            out.append(child);
        // A composite control is still listed itself when named; only its insides are skipped.
        if (!hasOnlyInnerParts(child))
            collect(child, out);
    }
}
} // namespace

int tagOf(const QObject* component)
{
    return intProperty(component, kTag);
}

void setTag(QObject* component, int tag)
{
    component->setProperty(kTag, tag);
}

int helpContextOf(const QObject* component)
{
    return intProperty(component, kHelpContext);
}

void setHelpContext(QObject* component, int helpContext)
{
    component->setProperty(kHelpContext, helpContext);
}

QList<QObject*> componentsInCreationOrder(QWidget* form)
{
    QList<QObject*> components;
    if (form)
        collect(form, components);
    return components;
}

} // namespace tsln::ui
