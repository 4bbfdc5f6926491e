/*
 * Implements TfrmBaseBrowse, a list window showing Query in a grid with a navigation toolbar and
 * Add, Open, Delete and Refresh actions, and TfrmBaseBrowseSelect, its modal picker. The
 * constructor wires grid clicks and keys to those actions. QuerySourceStateChange keeps Add, Open
 * and Delete enabled in step with the data source and the current row. Each successful add, edit
 * or delete triggers Refresh, which reopens the query and moves back to a row by its key.
 * SelectRecord makes a form from a form class, prepares and runs it, and reads one field of the
 * chosen row.
 */
#include "core/uBaseDBBrowse.h"

#include "core/uBaseDialogDBEdit.h"
#include "core/uBrowseSupport.h"
#include "core/uData.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSetActions.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace {
// Separators are used only in the grid's context menu; the toolbar has none.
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
    // Makes the browse form a top-level window of its own.
    setWindowFlags(Qt::Window);
    resize(640, 420);
    Query = MakeFormQuery(this, QuerySource, false);
    // SetCurrentUserParam runs before every open, including the reopen done by Refresh, so the
    // user parameter is always set.
    Query->SetHandler(tsln::db::DataSetEvent::BeforeOpen, [](tsln::db::Query& q) { SetCurrentUserParam(q); });

    DBGrid = new tsln::ui::DBGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setDataSource(QuerySource);
    Navigator = new QToolBar(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // The four navigation actions are created bound to QuerySource and returned through the
    // out-parameters.
    m_navigation
        = MakeNavigationActions(this, QuerySource, DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1);
    DataSetAdd = MakeListAction(this, "DataSetAdd", QStringLiteral("&Add"));
    DataSetEdit = MakeListAction(this, "DataSetEdit", QStringLiteral("&Open"));
    DataSetDelete = MakeListAction(this, "DataSetDelete", QStringLiteral("&Delete"));
    DataSetRefresh = MakeListAction(this, "DataSetRefresh", QStringLiteral("&Refresh"));

    const QList<QAction*> toolbarOrder = {DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1,
                                          DataSetAdd,    DataSetEdit,   DataSetDelete, DataSetRefresh};
    Navigator->addActions(toolbarOrder);
    DBGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The context menu offers the same actions as the toolbar, grouped by separators.
    DBGrid->addActions({DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1, separator(this), DataSetAdd,
                        DataSetEdit, DataSetDelete, separator(this), DataSetRefresh});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(DBGrid, 1);
    layout->addWidget(Navigator);

    connect(DataSetAdd, &QAction::triggered, this, [this] { DataSetAddExecute(); });
    connect(DataSetEdit, &QAction::triggered, this, [this] { DataSetEditExecute(); });
    connect(DataSetDelete, &QAction::triggered, this, [this] { DataSetDeleteExecute(); });
    connect(DataSetRefresh, &QAction::triggered, this, [this] { DataSetRefreshExecute(); });
    connect(DBGrid, &tsln::ui::DBGrid::dblClick, DataSetEdit, &QAction::trigger);
    connect(DBGrid, &tsln::ui::DBGrid::enterPressed, DataSetEdit, &QAction::trigger);
    connect(DBGrid, &tsln::ui::DBGrid::insertPressed, DataSetAdd, &QAction::trigger);
    // A delete from the grid is the list's Delete, with its rule and its question.
    connect(DBGrid, &tsln::ui::DBGrid::deletePressed, this, [this] {
        if (DataSetDelete->isEnabled())
            DataSetDelete->trigger();
    });
    // The callback runs on every state or row change. The direct call sets the actions before the
    // query has ever opened, when only the dataset test applies.
    OnStateOrRowChange(this, QuerySource, [this] { QuerySourceStateChange(); });
    QuerySourceStateChange();
}

TfrmBaseBrowse::~TfrmBaseBrowse() = default;

void TfrmBaseBrowse::FormCreate()
{
    TfrmBase::FormCreate();
    // KeyField is derived here, so BaseTable must be set before FormCreate runs; a BaseTable of
    // "Client" gives "ClientID".
    KeyField = BaseTable + QStringLiteral("ID");
}

bool TfrmBaseBrowse::PrepareWindow()
{
    // The query is opened only after the base preparation succeeds, and a failure of either step
    // fails the whole call.
    return TfrmBase::PrepareWindow() && OpenQuery();
}

bool TfrmBaseBrowse::ExecuteWindow()
{
    // Not modal: the list stays open, and the call returns true at once.
    show();
    return true;
}

bool TfrmBaseBrowse::OpenQuery()
{
    // When the query may not be opened, the result only tells whether it is already active.
    return CanOpenQuery() ? OpenFormQuery(this, *Query) : Query->Active();
}

bool TfrmBaseBrowse::RefreshQuery()
{
    try {
        // Reopens the query and returns to the current row, found by its first-field key; any
        // error is shown and gives false.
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
    // The grid gets the flag on every resize and fits its last column to the width unless
    // NoColumnFit is set.
    DBGrid->setNoColumnFit(NoColumnFit);
    if (!NoColumnFit)
        DBGrid->fitLastColumn();
}

void TfrmBaseBrowse::closeEvent(QCloseEvent* event)
{
    TfrmBase::closeEvent(event);
    // The query is closed only when the close was actually accepted.
    if (event->isAccepted() && Query->Active())
        Query->Close();
}

// Add needs only a dataset on the source, while Open and Delete also need a current row with a
// nonzero first-field key. An empty result gives CurrentKey 0, so both are disabled.
void TfrmBaseBrowse::QuerySourceStateChange()
{
    const bool enabled = QuerySource->DataSet() != nullptr;
    DataSetAdd->setEnabled(enabled);
    const bool onRow = enabled && CurrentKey(*Query) != 0;
    DataSetEdit->setEnabled(onRow);
    DataSetDelete->setEnabled(onRow);
}

void TfrmBaseBrowse::DataSetAddExecute()
{
    if (AddRecord(QuerySource, EditFormClass, QString()))
        DataSetRefresh->trigger();
}

void TfrmBaseBrowse::DataSetEditExecute()
{
    if (CurrentKey(*Query) != 0 && EditRecord(QuerySource, EditFormClass, 0, QString()))
        DataSetRefresh->trigger();
}

void TfrmBaseBrowse::DataSetDeleteExecute()
{
    DeleteCurrentRow(this, BaseTable, KeyField, *Query, [this] {
        AfterDeleteRecord();
        DataSetRefresh->trigger();
    });
}

void TfrmBaseBrowse::DataSetRefreshExecute()
{
    // The key an Add left behind is used once, so later refreshes keep the row the user is on.
    const qint64 key = QuerySource->Tag() >= 1 ? QuerySource->Tag() : CurrentKey(*Query);
    QuerySource->SetTag(0);
    try {
        ReopenAtKey(*Query, key);
    } catch (...) {
        ShowError(this, QStringLiteral("DataSetRefresh"), true);
    }
}

TfrmBaseBrowseSelect::TfrmBaseBrowseSelect(QObject* AOwner)
    : TfrmBaseBrowse(AOwner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // A picker's toolbar has no Prior and Next buttons.
    Navigator->removeAction(DataSetPrior1);
    Navigator->removeAction(DataSetNext1);

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto* buttons = new QDialogButtonBox(pnlButtons);
    btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* row = new QVBoxLayout(pnlButtons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(buttons);
    layout()->addWidget(pnlButtons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click picks the row; Enter still opens it, as in any list.
    disconnect(DBGrid, &tsln::ui::DBGrid::dblClick, DataSetEdit, &QAction::trigger);
    connect(DBGrid, &tsln::ui::DBGrid::dblClick, this, &QDialog::accept);
}

bool TfrmBaseBrowseSelect::ExecuteWindow()
{
    // Modal: true only when OK, Enter on the default button, or a double-click accepted the
    // dialog.
    return exec() == QDialog::Accepted;
}

bool SelectRecord(tsln::db::DataSource* SelectSource, const TFormClass& FormClass, QString& Value,
                  const QString& FieldName)
{
    // The form is created without a parent and owned by the unique_ptr. A class whose form is not
    // a TfrmBaseBrowse makes the call return false without running anything.
    std::unique_ptr<TfrmBaseBrowse> form(qobject_cast<TfrmBaseBrowse*>(FormClass.Create(nullptr)));
    if (!form)
        return false;
    // Set before PrepareWindow, which opens the query.
    form->SelectSource = SelectSource;
    // ExecuteWindow is virtual: a TfrmBaseBrowseSelect waits for the user's choice, while a plain
    // TfrmBaseBrowse only shows itself and returns true.
    const bool picked = form->PrepareWindow() && form->ExecuteWindow();
    if (picked)
        Value = form->Query->FieldByName(FieldName)->AsString();
    return picked;
}
