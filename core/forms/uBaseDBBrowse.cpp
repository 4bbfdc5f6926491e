/*
 * Builds a browse form around one query. The constructor creates the query and its source, a grid
 * and a GridList that owns the navigation and edit actions. It lays the grid above the list's
 * toolbar and copies the actions into the grid's context menu. FormCreate derives KeyField,
 * PrepareWindow opens the query and ExecuteWindow shows the form without waiting. The action
 * handlers and the delete check hand their work to GridList and the browse-support routines.
 */
#include "core/forms/uBaseDBBrowse.h"

#include "core/forms/BrowseSupport.h"
#include "core/forms/GridList.h"
#include "core/forms/uBaseDialogDBEdit.h"
#include "core/data/uData.h"
#include "core/data/ErrorReporting.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

#include <QAction>
#include <QCloseEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{
QAction* separator(QObject* owner)
{
    auto* action = new QAction(owner);
    action->setSeparator(true);
    return action;
}
} // namespace

TfrmBaseBrowse::TfrmBaseBrowse(QObject* AOwner)
    : TfrmBase(AOwner)
{
    setWindowFlags(Qt::Window);
    resize(640, 420);
    Query = MakeFormQuery(this, QuerySource, false);
    // The handler runs before every open, so each reopen also gets the current-user parameter.
    Query->SetHandler(tsln::db::DataSetEvent::BeforeOpen, [](tsln::db::Query& q) { SetCurrentUserParam(q); });

    DBGrid = new tsln::ui::DBGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    List = new GridList(this, DBGrid, Query, QuerySource);
    List->refreshToAdded = true;
    // The list reads BaseTable, KeyField and EditFormClass through this hook when it needs them,
    // so values set after construction, such as KeyField in FormCreate, still reach it.
    List->hooks.settings = [this] {
        List->baseTable = BaseTable;
        List->keyField = KeyField;
        List->editFormClass = EditFormClass;
    };
    List->hooks.afterDelete = [this] { AfterDeleteRecord(); };
    DataSetFirst1 = List->first;
    DataSetPrior1 = List->prior;
    DataSetNext1 = List->next;
    DataSetLast1 = List->last;
    DataSetAdd = List->add;
    DataSetEdit = List->edit;
    DataSetDelete = List->remove;
    DataSetRefresh = List->refresh;
    Navigator = List->toolBar(this);

    DBGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrid->addActions({ DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1, separator(this),
        DataSetAdd, DataSetEdit, DataSetDelete, separator(this), DataSetRefresh });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(DBGrid, 1);
    layout->addWidget(Navigator);
}

TfrmBaseBrowse::~TfrmBaseBrowse() = default;

void TfrmBaseBrowse::FormCreate()
{
    TfrmBase::FormCreate();
    // With BaseTable "CLIENT" the key becomes "CLIENTID"; an empty BaseTable gives just "ID".
    KeyField = BaseTable + QStringLiteral("ID");
}

bool TfrmBaseBrowse::PrepareWindow()
{
    return TfrmBase::PrepareWindow() && OpenQuery();
}

bool TfrmBaseBrowse::ExecuteWindow()
{
    show();
    return true;
}

bool TfrmBaseBrowse::OpenQuery()
{
    // A form that declines to open only reports whether its query is already open.
    return CanOpenQuery() ? OpenFormQuery(this, *Query) : Query->Active();
}

bool TfrmBaseBrowse::RefreshQuery()
{
    try {
        // Reopens at the current key so the cursor returns to the same record; any failure is
        // shown and answers false.
        ReopenAtKey(*Query, CurrentKey(*Query));
    } catch (...) {
        ShowError(this, QStringLiteral("DataSetRefresh"), true);
        return false;
    }
    return true;
}

bool TfrmBaseBrowse::CanDelete()
{
    return CanDeleteRecord(FormClassName(this), KeyField, CurrentFieldKey(*Query, KeyField));
}

void TfrmBaseBrowse::resizeEvent(QResizeEvent* event)
{
    TfrmBase::resizeEvent(event);
    DBGrid->setNoColumnFit(NoColumnFit);
    if (!NoColumnFit)
        DBGrid->fitLastColumn();
}

void TfrmBaseBrowse::closeEvent(QCloseEvent* event)
{
    TfrmBase::closeEvent(event);
    // The query is closed only when the close went through.
    if (event->isAccepted() && Query->Active())
        Query->Close();
}

void TfrmBaseBrowse::QuerySourceStateChange()
{
    List->updateActions();
}

void TfrmBaseBrowse::DataSetAddExecute()
{
    List->addRow();
}

void TfrmBaseBrowse::DataSetEditExecute()
{
    List->editRow();
}

void TfrmBaseBrowse::DataSetDeleteExecute()
{
    List->deleteRow();
}

void TfrmBaseBrowse::DataSetRefreshExecute()
{
    List->refreshRows();
}
