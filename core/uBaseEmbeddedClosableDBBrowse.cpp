/*
 * An embedded, closable list: a grid and a navigation toolbar inside pnlClient, with Add, Open and
 * Delete on the toolbar and a Refresh action that is not on it. Row state enables Open and Delete,
 * and each successful add, edit or delete triggers DataSetRefresh1. That refresh sets the
 * current-user parameter itself and reopens the query at the current row's key. RefreshWindow also
 * triggers it.
 */
#include "core/uBaseEmbeddedClosableDBBrowse.h"

#include "core/uBaseDialogDBEdit.h"
#include "core/uBrowseSupport.h"
#include "core/uData.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSetActions.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmBaseEmbeddedClosableDBBrowse::TfrmBaseEmbeddedClosableDBBrowse(QObject* AOwner)
    : TfrmBaseEmbeddedClosable(AOwner)
{
    // No BeforeOpen handler is set on this query. DataSetRefresh1Execute sets the user parameter
    // itself before each reopen.
    Query = MakeFormQuery(this, QuerySource, false);

    DBGrid = new tsln::ui::DBGrid(pnlClient);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setDataSource(QuerySource);
    Navigator = new QToolBar(pnlClient);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_navigation
        = MakeNavigationActions(this, QuerySource, DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1);
    // The fourth argument becomes the action's tooltip and its "Hint" property.
    DataSetAdd = MakeListAction(this, "DataSetAdd", QStringLiteral("&Add"), QStringLiteral("Add New"));
    DataSetEdit = MakeListAction(this, "DataSetEdit", QStringLiteral("&Open"), QStringLiteral("Open"));
    DataSetDelete = MakeListAction(this, "DataSetDelete", QStringLiteral("&Delete"), QStringLiteral("Delete"));
    // Not on the toolbar, so it runs only through the trigger calls in this file.
    DataSetRefresh1 = MakeListAction(this, "DataSetRefresh1", QStringLiteral("REfresh"));
    Navigator->addActions({DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1, DataSetAdd, DataSetEdit, DataSetDelete});
    // The toolbar's buttons for Open and Delete, renamed after the actions have been added and
    // their buttons exist.
    ToolButton6 = qobject_cast<QToolButton*>(Navigator->widgetForAction(DataSetEdit));
    ToolButton6->setObjectName(QStringLiteral("ToolButton6"));
    ToolButton7 = qobject_cast<QToolButton*>(Navigator->widgetForAction(DataSetDelete));
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));

    auto* layout = new QVBoxLayout(pnlClient);
    layout->setContentsMargins(8, 5, 8, 5);
    layout->addWidget(DBGrid, 1);
    layout->addWidget(Navigator);

    connect(DataSetAdd, &QAction::triggered, this, [this] { DataSetAddExecute(); });
    connect(DataSetEdit, &QAction::triggered, this, [this] { EditCurrentRecord(); });
    connect(DataSetDelete, &QAction::triggered, this, [this] { DataSetDeleteExecute(); });
    connect(DataSetRefresh1, &QAction::triggered, this, [this] { DataSetRefresh1Execute(); });
    // A double-click opens the row; unlike TfrmBaseBrowse, Enter is not wired here.
    connect(DBGrid, &tsln::ui::DBGrid::dblClick, DataSetEdit, &QAction::trigger);
    connect(DBGrid, &tsln::ui::DBGrid::insertPressed, this, [this] {
        // QuerySourceStateChange never touches Add, so this check passes unless some other code
        // disables Add.
        if (DataSetAdd->isEnabled())
            DataSetAdd->trigger();
    });
    // A delete from the grid is the list's Delete, with its rule and its question.
    connect(DBGrid, &tsln::ui::DBGrid::deletePressed, this, [this] {
        if (DataSetDelete->isEnabled())
            DataSetDelete->trigger();
    });
    OnStateOrRowChange(this, QuerySource, [this] { QuerySourceStateChange(); });
    QuerySourceStateChange();
}

void TfrmBaseEmbeddedClosableDBBrowse::FormCreate()
{
    TfrmBaseEmbeddedClosable::FormCreate();
    KeyField = BaseTable + QStringLiteral("ID");
}

bool TfrmBaseEmbeddedClosableDBBrowse::PrepareWindow()
{
    const bool result = TfrmBaseEmbeddedClosable::PrepareWindow();
    // The open's result is ignored: the window is prepared even when the query did not open.
    OpenQuery();
    return result;
}

void TfrmBaseEmbeddedClosableDBBrowse::RefreshWindow()
{
    TfrmBaseEmbeddedClosable::RefreshWindow();
    // Refreshing the window reloads the list through the same action.
    DataSetRefresh1->trigger();
}

bool TfrmBaseEmbeddedClosableDBBrowse::OpenQuery()
{
    // Every open takes the current user, so a list never shows another user's rows.
    return CanOpenQuery() ? OpenFormQuery(this, *Query) : Query->Active();
}

bool TfrmBaseEmbeddedClosableDBBrowse::EditCurrentRecord()
{
    // Keys on KeyField rather than the first field. Only a positive key is opened, and the call
    // returns true in every case.
    if (CurrentFieldKey(*Query, KeyField) > 0 && EditRecord(QuerySource, EditFormClass, 0, QString()))
        DataSetRefresh1->trigger();
    return true;
}

bool TfrmBaseEmbeddedClosableDBBrowse::CanDelete()
{
    return CanDeleteRecord(FormClassName(this), KeyField, CurrentFieldKey(*Query, KeyField));
}

void TfrmBaseEmbeddedClosableDBBrowse::FormResize()
{
    TfrmBaseEmbeddedClosable::FormResize();
    DBGrid->setNoColumnFit(NoColumnFit);
    if (!NoColumnFit)
        DBGrid->fitLastColumn();
}

void TfrmBaseEmbeddedClosableDBBrowse::QuerySourceStateChange()
{
    // Open and Delete need an active query and a nonzero first-field key; Add stays enabled.
    const bool onRow = Query->Active() && CurrentKey(*Query) != 0;
    DataSetEdit->setEnabled(onRow);
    DataSetDelete->setEnabled(onRow);
}

void TfrmBaseEmbeddedClosableDBBrowse::DataSetAddExecute()
{
    if (AddRecord(QuerySource, EditFormClass, QString()))
        DataSetRefresh1->trigger();
}

void TfrmBaseEmbeddedClosableDBBrowse::DataSetDeleteExecute()
{
    DeleteCurrentRow(this, BaseTable, KeyField, *Query, [this] {
        AfterDeleteRecord();
        DataSetRefresh1->trigger();
    });
}

void TfrmBaseEmbeddedClosableDBBrowse::DataSetRefresh1Execute()
{
    // The key is taken before the reopen, so the same row is located again afterwards.
    const qint64 key = CurrentKey(*Query);
    try {
        SetCurrentUserParam(*Query);
        ReopenAtKey(*Query, key);
    } catch (...) {
        ShowError(this, QStringLiteral("DataSetRefresh"), true);
    }
}
