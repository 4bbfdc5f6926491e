/*
 * Wires an embedded browse list. The constructor builds the query, a grid and a GridList that owns
 * the navigation, add, edit, delete and refresh actions, then exposes those actions and two
 * toolbar buttons under the form's own member names. GridList reads the table, key and edit dialog
 * through its settings hook, while open and after-delete call back into the form's virtual
 * methods, so subclasses override those. FormCreate derives the key field from BaseTable,
 * PrepareWindow opens the query after the base has prepared the window, and the action handlers
 * pass straight to the list.
 */
#include "core/forms/uBaseEmbeddedClosableDBBrowse.h"

#include "core/forms/BrowseSupport.h"
#include "core/forms/GridList.h"
#include "core/forms/uBaseDialogDBEdit.h"
#include "core/data/uData.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
void setHint(QAction* action, const QString& hint)
{
    action->setProperty("Hint", hint);
    action->setToolTip(hint);
}
} // namespace

TfrmBaseEmbeddedClosableDBBrowse::TfrmBaseEmbeddedClosableDBBrowse(QObject* AOwner)
    : TfrmBaseEmbeddedClosable(AOwner)
{
    Query = MakeFormQuery(this, QuerySource, false);
    DBGrid = new tsln::ui::DBGrid(pnlClient);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    List = new GridList(this, DBGrid, Query, QuerySource);
    // Reads the fields when the hook runs rather than now, since BaseTable and KeyField are still
    // empty while this base constructor runs.
    List->hooks.settings = [this] {
        List->baseTable = BaseTable;
        List->keyField = KeyField;
        List->editFormClass = EditFormClass;
    };
    List->hooks.open = [this] { return EditCurrentRecord(); };
    List->hooks.afterDelete = [this] { AfterDeleteRecord(); };
    DataSetFirst1 = List->first;
    DataSetPrior1 = List->prior;
    DataSetNext1 = List->next;
    DataSetLast1 = List->last;
    DataSetAdd = List->add;
    DataSetEdit = List->edit;
    DataSetDelete = List->remove;
    DataSetRefresh1 = List->refresh;
    DataSetRefresh1->setObjectName(QStringLiteral("DataSetRefresh1"));
    DataSetRefresh1->setText(QStringLiteral("REfresh"));
    setHint(DataSetAdd, QStringLiteral("Add New"));
    setHint(DataSetEdit, QStringLiteral("Open"));
    setHint(DataSetDelete, QStringLiteral("Delete"));

    // No Refresh button: an embedded list is re-read when its action runs again.
    Navigator = List->toolBar(pnlClient);
    // The toolbar gets only these seven actions; Refresh stays off it but is still triggered by
    // RefreshWindow.
    List->setButtons(
        { DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1, DataSetAdd, DataSetEdit, DataSetDelete });
    ToolButton6 = qobject_cast<QToolButton*>(Navigator->widgetForAction(DataSetEdit));
    ToolButton6->setObjectName(QStringLiteral("ToolButton6"));
    ToolButton7 = qobject_cast<QToolButton*>(Navigator->widgetForAction(DataSetDelete));
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));

    auto* layout = new QVBoxLayout(pnlClient);
    layout->setContentsMargins(8, 5, 8, 5);
    layout->addWidget(DBGrid, 1);
    layout->addWidget(Navigator);
}

void TfrmBaseEmbeddedClosableDBBrowse::FormCreate()
{
    TfrmBaseEmbeddedClosable::FormCreate();
    // For example, BaseTable "CLIENT" gives the key field "CLIENTID"; with BaseTable still empty
    // the key would be just "ID", so a subclass sets it before this runs.
    KeyField = BaseTable + QStringLiteral("ID");
}

bool TfrmBaseEmbeddedClosableDBBrowse::PrepareWindow()
{
    const bool result = TfrmBaseEmbeddedClosable::PrepareWindow();
    OpenQuery();
    return result;
}

void TfrmBaseEmbeddedClosableDBBrowse::RefreshWindow()
{
    TfrmBaseEmbeddedClosable::RefreshWindow();
    DataSetRefresh1->trigger();
}

// When the subclass refuses an open, the result is only whether the query is already active.
bool TfrmBaseEmbeddedClosableDBBrowse::OpenQuery()
{
    // Every open takes the current user, so a list never shows another user's rows.
    return CanOpenQuery() ? OpenFormQuery(this, *Query) : Query->Active();
}

bool TfrmBaseEmbeddedClosableDBBrowse::EditCurrentRecord()
{
    List->editRow();
    return true;
}

bool TfrmBaseEmbeddedClosableDBBrowse::CanDelete()
{
    // Asks the delete rule with the form's class name, the key field and the key of the grid's
    // current row.
    return CanDeleteRecord(FormClassName(this), KeyField, CurrentFieldKey(*Query, KeyField));
}

void TfrmBaseEmbeddedClosableDBBrowse::FormResize()
{
    TfrmBaseEmbeddedClosable::FormResize();
    // The grid gets the setting on every resize, so a subclass may change NoColumnFit at any time;
    // otherwise the last column is refitted to the new width.
    DBGrid->setNoColumnFit(NoColumnFit);
    if (!NoColumnFit)
        DBGrid->fitLastColumn();
}

void TfrmBaseEmbeddedClosableDBBrowse::QuerySourceStateChange()
{
    List->updateActions();
}

void TfrmBaseEmbeddedClosableDBBrowse::DataSetAddExecute()
{
    List->addRow();
}

void TfrmBaseEmbeddedClosableDBBrowse::DataSetDeleteExecute()
{
    List->deleteRow();
}

void TfrmBaseEmbeddedClosableDBBrowse::DataSetRefresh1Execute()
{
    List->refreshRows();
}
