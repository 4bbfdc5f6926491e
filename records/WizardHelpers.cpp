/*
 * Holds the helpers that wizard pages share for radio groups, bureau check lists and adding a user
 * bureau. The radio-group helpers find buttons with findChildren, so a button's index is its place
 * in that search. CheckOnTextClick puts a filter on the list's viewport that toggles an item's
 * check when its text is clicked and leaves clicks on the box to Qt. AddUserBureau runs the bureau
 * dialog and closes the dialog's queries on every exit, normal or thrown.
 */
#include "records/WizardHelpers.h"

#include "core/data/uData.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/CheckListAccessible.h"
#include "records/RecordFormHelpers.h"
#include "records/uBaseWizard.h"
#include "records/uEdtUserBureau.h"

#include <QGroupBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <memory>

namespace
{
class CheckOnTextClickFilter : public QObject
{
public:
    // Parenting the filter to List makes the list delete it; m_list is read on every press, so the
    // filter must watch only that list's viewport.
    explicit CheckOnTextClickFilter(QListWidget* List)
        : QObject(List)
        , m_list(List)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only presses are looked at. The press is never consumed (false is returned), so the list
        // still selects the item as usual.
        if (event->type() != QEvent::MouseButtonPress)
            return QObject::eventFilter(watched, event);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The filter sits on the viewport, so this point is in viewport coordinates, which is what
        // itemAt and visualItemRect expect.
        const QPoint at = mouse->position().toPoint();
        QListWidgetItem* item = m_list->itemAt(at);
        // A right click, a click below the last item or a click at x below 15 passes untouched;
        // for example a click at x 10 toggles nothing here.
        if (mouse->button() != Qt::LeftButton || !item || at.x() < 15)
            return false;
        // A click on the box itself is the list's own: toggling here too would undo it.
        QStyleOptionViewItem option;
        // The style works out where the check box is drawn for this item; HasCheckIndicator tells
        // it that the item has one.
        option.initFrom(m_list->viewport());
        option.rect = m_list->visualItemRect(item);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box
            = m_list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, m_list);
        if (!box.contains(at))
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return false;
    }

private:
    QListWidget* m_list;
};
} // namespace

// findChildren searches recursively, so buttons in nested widgets count too; the first checked
// button found gives the index.
int RadioIndex(const QGroupBox* Group)
{
    const QList<QRadioButton*> buttons = Group->findChildren<QRadioButton*>();
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked())
            return int(i);
    }
    return -1;
}

void FocusRadioGroup(QGroupBox* Group)
{
    const QList<QRadioButton*> buttons = Group->findChildren<QRadioButton*>();
    if (buttons.isEmpty())
        return;
    const int chosen = RadioIndex(Group);
    // With none chosen (-1) the first button is used: with three unchecked buttons, buttons[0] is
    // checked and focused.
    QRadioButton* button = buttons[chosen < 0 ? 0 : chosen];
    button->setChecked(true);
    button->setFocus(Qt::TabFocusReason);
}

void CheckOnTextClick(QListWidget* List)
{
    // Item views receive their mouse events on the viewport, so the filter goes there and not on
    // the list itself.
    List->viewport()->installEventFilter(new CheckOnTextClickFilter(List));
    tsln::ui::announceItemsAsCheckBoxes(List);
}

int AddUserBureau(const QString& TabName)
{
    // The unique_ptr deletes the dialog on return and when an exception passes through.
    std::unique_ptr<TFrmEdtUserBureau> dialog(CreateForm<TFrmEdtUserBureau>());
    dialog->Query->ParamByName(QStringLiteral("ID"))->SetAsInteger(-1);
    dialog->FormParam = TabName;
    dialog->SetCaption(QStringLiteral("Add ") + dialog->Caption());
    int newKey = 0;
    // An unsaved insert or edit is cancelled before the queries close. This runs on the normal
    // exit and on the exception path alike.
    const auto closeDialog = [&dialog] {
        if (IsEditing(*dialog->Query))
            dialog->Query->Cancel();
        dialog->CloseDetailQueries();
        if (dialog->Query->Active())
            dialog->Query->Close();
    };
    try {
        if (dialog->PrepareWindow() && dialog->NewRecord(nullptr)) {
            // A nonzero BUREAUID after NewRecord means a system bureau was picked.
            if (dialog->Query->FieldByName(QStringLiteral("BUREAUID"))->AsInteger() != 0) {
                // A copy of a system bureau needs nothing typed: it is saved as it is, with its
                // history line.
                tsln::db::Transaction transaction(Data->DatabaseConnection());
                // If Post throws, commit is skipped and the exception reaches the catch, which
                // closes the dialog and rethrows.
                dialog->Query->Post();
                transaction.commit();
                // The first field of the dialog's query is taken as the new USERBUREAUID.
                newKey = int(dialog->Query->Fields(0)->AsInteger());
            } else if (dialog->OpenDetailQueries() && dialog->ExecuteWindow()) {
                newKey = int(dialog->Query->Fields(0)->AsInteger());
            }
        }
    } catch (...) {
        closeDialog();
        throw;
    }
    closeDialog();
    // Any key that is not positive is answered as 0: a cancelled dialog leaves newKey at 0, and a
    // key of -1 also gives 0.
    return newKey > 0 ? newKey : 0;
}

void SelectCheckListItem(QListWidget* List, int Id)
{
    for (int i = 0; i < List->count(); ++i) {
        // There is no break, so with duplicate ids the last matching row ends up current.
        if (CheckListId(List->item(i)) == Id)
            List->setCurrentRow(i);
    }
}
