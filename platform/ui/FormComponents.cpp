#include "platform/ui/FormComponents.h"

#include <QAction>
#include <QMenu>
#include <QVariant>
#include <QWidget>

namespace tsln::ui {
namespace {
const char* const kTag = "Tag";
const char* const kHelpContext = "HelpContext";

int intProperty(const QObject* component, const char* name)
{
    return component ? component->property(name).toInt() : 0;
}

bool isOwnWindow(const QObject* child)
{
    const auto* widget = qobject_cast<const QWidget*>(child);
    return widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget);
}

bool isComponent(const QObject* child)
{
    if (!qobject_cast<const QWidget*>(child) && !qobject_cast<const QAction*>(child))
        return false;
    const QString name = child->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

void collect(const QObject* parent, QList<QObject*>& out)
{
    for (QObject* child : parent->children()) {
        if (isOwnWindow(child))
            continue;
        if (isComponent(child))
            out.append(child);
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
