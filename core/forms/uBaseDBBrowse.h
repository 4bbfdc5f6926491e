#pragma once

#include "core/forms/uBase.h"

class GridList;
class QAction;
class QToolBar;

namespace tsln::db
{
class DataSource;
class Query;
} // namespace tsln::db
namespace tsln::ui
{
class DBGrid;
} // namespace tsln::ui

// A grid list shown as a form of its own: a grid over one query, a toolbar and a pop-up menu with
// First/Prior/Next/Last, Add, Open, Delete and Refresh, record dialogs for Add and Open, and a
// delete guarded by the list's "DELETERECORD" rule. A list sets BaseTable and EditFormClass in its
// constructor; FormCreate derives KeyField, which the list may change afterwards.
class TfrmBaseBrowse : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmBaseBrowse(QObject* AOwner = nullptr);
    ~TfrmBaseBrowse() override;

    void FormCreate() override;
    bool PrepareWindow() override;
    bool ExecuteWindow() override;

    virtual bool CanOpenQuery() { return true; }
    virtual bool OpenQuery();
    virtual bool RefreshQuery();
    virtual void AfterDeleteRecord() { }
    bool CanDelete();

    // The grid, its actions and their handling; the members below name its parts.
    GridList* List = nullptr;
    tsln::ui::DBGrid* DBGrid = nullptr;
    QToolBar* Navigator = nullptr;
    tsln::db::DataSource* QuerySource = nullptr;
    tsln::db::Query* Query = nullptr;
    QAction* DataSetFirst1 = nullptr;
    QAction* DataSetPrior1 = nullptr;
    QAction* DataSetNext1 = nullptr;
    QAction* DataSetLast1 = nullptr;
    QAction* DataSetAdd = nullptr;
    QAction* DataSetEdit = nullptr;
    QAction* DataSetDelete = nullptr;
    QAction* DataSetRefresh = nullptr;

    TFormClass EditFormClass;
    tsln::db::DataSource* SelectSource = nullptr;
    bool NoColumnFit = false;
    QString KeyField;
    QString BaseTable;

    // Handlers of the list's actions.
    void QuerySourceStateChange();
    void DataSetAddExecute();
    void DataSetEditExecute();
    void DataSetDeleteExecute();
    void DataSetRefreshExecute();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
