/*
 * Helps report input that the user has to correct: fieldCaption finds the name the user sees for
 * an input, focusField brings the input to the front and focuses it, and showFieldError shows the
 * warning and then focuses the input. checkBoundInputs lets each DBEdit under a form that is bound
 * to the given source check its own input, in tab order, so a thrown FieldInputError stops at the
 * first wrong one.
 */
#include "platform/ui/FieldCheck.h"

#include "platform/ui/DBEdit.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/MessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>

namespace tsln::ui
{

FieldInputError::FieldInputError(QWidget* input, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_input(input)
{
}

QString fieldCaption(const QWidget* input)
{
    if (!input)
        return {};
    // Searches the whole window, since the label may sit in a different container than its buddy.
    for (const QLabel* label : input->window()->findChildren<QLabel*>()) {
        if (label->buddy() != input)
            continue;
        QString text = label->text();
        text.remove(QLatin1Char('&'));
        text.remove(QLatin1Char('*'));
        text = text.trimmed();
        if (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        if (!text.isEmpty())
            return text.trimmed();
    }
    if (!input->accessibleName().isEmpty())
        return input->accessibleName();
    // Data-aware controls give their field name through dataField; other widgets may carry it in a
    // property.
    if (const auto* control = dynamic_cast<const DataAwareControl*>(input))
        return control->dataField();
    return input->property(DataFieldProperty).toString();
}

void focusField(QWidget* input)
{
    if (!input)
        return;
    // Outer pages first, so each inner page is shown inside a visible one.
    QList<QPair<QTabWidget*, QWidget*>> pages;
    for (QWidget *child = input, *parent = input->parentWidget(); parent;
         child = parent, parent = parent->parentWidget()) {
        // A QTabWidget keeps its pages in a QStackedWidget, so a stack whose parent is a tab
        // widget marks child as a tab page.
        if (auto* stack = qobject_cast<QStackedWidget*>(parent)) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                pages.prepend({ tabs, child });
        }
    }
    for (const auto& [tabs, page] : pages)
        tabs->setCurrentWidget(page);
    input->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(input))
        edit->selectAll();
}

void showFieldError(const FieldInputError& error, QWidget* parent)
{
    QWidget* input = error.input();
    showWarning(error.message(), parent ? parent : (input ? input->window() : nullptr));
    focusField(input);
}

void checkBoundInputs(QWidget* root, const db::DataSource* source)
{
    if (!root || !source)
        return;
    // In the order the user meets the fields, so the first message is about the first wrong one.
    QList<DBEdit*> edits;
    // The focus chain is a ring, so the walk stops once it comes back to root; edits outside root
    // are skipped.
    for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (auto* edit = qobject_cast<DBEdit*>(w); edit && root->isAncestorOf(edit) && !edits.contains(edit))
            edits.append(edit);
    }
    // Edits that are not in the focus chain are still checked, after all the others.
    for (DBEdit* edit : root->findChildren<DBEdit*>()) {
        if (!edits.contains(edit))
            edits.append(edit);
    }
    for (DBEdit* edit : std::as_const(edits)) {
        if (edit->dataSource() == source && edit->field())
            edit->checkInput();
    }
}

} // namespace tsln::ui
