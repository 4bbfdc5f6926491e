/*
 * Keeps one XML hint document for the whole process and applies its entries as tooltips. OpenHints
 * replaces the document, dropping the old one even when the new file fails. GetHint looks a
 * context number up among the root's child elements. ApplyHints walks a form's components,
 * swapping each positive help context for its hint and then clearing the context. CloseHints drops
 * the document, after which GetHint throws until a file is opened again.
 */
#include "core/forms/uQuickHelp.h"

#include "platform/ui/FormComponents.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QDomDocument>
#include <QFile>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace
{
std::unique_ptr<QDomDocument>& document()
{
    static std::unique_ptr<QDomDocument> instance;
    return instance;
}

void tellOnce(const QString& message)
{
    // The flag is shared by both kinds of failure, so a missing file after an unreadable one is
    // not reported either.
    static bool told = false;
    if (told)
        return;
    told = true;
    tsln::ui::showError(message);
}

void setHint(QObject* component, const QString& hint)
{
    if (auto* action = qobject_cast<QAction*>(component)) {
        // Actions keep the hint in a "Hint" property as well, which ApplyHints later copies to the
        // tool buttons that show them.
        action->setProperty("Hint", hint);
        action->setToolTip(hint);
    } else if (auto* widget = qobject_cast<QWidget*>(component)) {
        widget->setToolTip(hint);
    }
}

QString hintOf(QObject* component)
{
    if (auto* action = qobject_cast<QAction*>(component))
        return action->property("Hint").toString();
    if (auto* widget = qobject_cast<QWidget*>(component))
        return widget->toolTip();
    return QString();
}
} // namespace

bool OpenHints(const QString& FileName)
{
    document().reset();
    QFile file(FileName);
    if (!file.exists()) {
        tellOnce(QStringLiteral("File : ") + FileName + QStringLiteral(" Doesn't Exist"));
        return false;
    }
    auto doc = std::make_unique<QDomDocument>();
    QString error;
    if (!file.open(QIODevice::ReadOnly) || !doc->setContent(&file, &error)) {
        tellOnce(QStringLiteral("File : ") + FileName + QStringLiteral(" could not be read: ")
            + (error.isEmpty() ? file.errorString() : error));
        return false;
    }
    document() = std::move(doc);
    return true;
}

void GetHint(int ContextId, const QString& Hint, QString& NewHint)
{
    NewHint = Hint;
    if (!document())
        throw std::runtime_error("XMLHelp Not Loaded. Use OpenHints to load hint file.");
    const QString wanted = QString::number(ContextId);
    for (QDomElement child = document()->documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        // The first child whose ContextId attribute matches wins; an entry without a Hint element
        // gives an empty hint.
        if (child.attribute(QStringLiteral("ContextId")) == wanted) {
            NewHint = child.firstChildElement(QStringLiteral("Hint")).text().trimmed();
            break;
        }
    }
    // A bar in the stored text marks a line break, so "Save|Ctrl+S" shows on two lines.
    NewHint.replace(QLatin1Char('|'), QStringLiteral("\r\n"));
}

void ApplyHints(QWidget* Form)
{
    const QList<QObject*> components = tsln::ui::componentsInCreationOrder(Form);
    for (QObject* component : components) {
        const int context = tsln::ui::helpContextOf(component);
        if (context <= 0)
            continue;
        QString hint;
        GetHint(context, hintOf(component), hint);
        setHint(component, hint);
        // Clearing the context means a second ApplyHints on the same form leaves these components
        // alone.
        tsln::ui::setHelpContext(component, 0);
    }
    for (QObject* component : components) {
        auto* button = qobject_cast<QToolButton*>(component);
        if (button && button->defaultAction())
            button->setToolTip(button->defaultAction()->property("Hint").toString());
    }
}

bool HasHintPlaces(QWidget* Form)
{
    const QList<QObject*> components = tsln::ui::componentsInCreationOrder(Form);
    return std::any_of(components.begin(), components.end(),
        [](const QObject* component) { return tsln::ui::helpContextOf(component) > 0; });
}

void CloseHints()
{
    document().reset();
}
