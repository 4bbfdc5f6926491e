#pragma once

#include "core/forms/uBaseEmbeddedClosable.h"

class GridList;
class QAction;
class QToolBar;
class QToolButton;

namespace tsln::db
{
class DataSource;
class Query;
} // namespace tsln::db
namespace tsln::ui
{
class DBGrid;
} // namespace tsln::ui

// A grid list embedded in the main window: Add, Open and Delete through record dialogs, the
// delete guarded by the list's "DELETERECORD" rule. The query takes the current user on every open.
class TfrmBaseEmbeddedClosableDBBrowse : public TfrmBaseEmbeddedClosable
{
    Q_OBJECT
public:
    explicit TfrmBaseEmbeddedClosableDBBrowse(QObject* AOwner = nullptr);

    void FormCreate() override;
    bool PrepareWindow() override;
    void RefreshWindow() override;

    virtual bool OpenQuery();
    virtual bool EditCurrentRecord();
    virtual bool CanOpenQuery() { return true; }
    virtual void AfterDeleteRecord() { }
    bool CanDelete();

    // The grid, its actions and their handling; the members below name its parts.
    GridList* List = nullptr;
    tsln::ui::DBGrid* DBGrid = nullptr;
    QToolBar* Navigator = nullptr;
    QToolButton* ToolButton6 = nullptr; // Open
    QToolButton* ToolButton7 = nullptr; // Delete
    tsln::db::Query* Query = nullptr;
    tsln::db::DataSource* QuerySource = nullptr;
    QAction* DataSetFirst1 = nullptr;
    QAction* DataSetPrior1 = nullptr;
    QAction* DataSetNext1 = nullptr;
    QAction* DataSetLast1 = nullptr;
    QAction* DataSetAdd = nullptr;
    QAction* DataSetEdit = nullptr;
    QAction* DataSetDelete = nullptr;
    QAction* DataSetRefresh1 = nullptr;

    QString BaseTable;
    QString KeyField;
    TFormClass EditFormClass;
    bool NoColumnFit = false;

    // Handlers of the list's actions.
    void QuerySourceStateChange();
    void DataSetAddExecute();
    void DataSetDeleteExecute();
    void DataSetRefresh1Execute();

protected:
    void FormResize() override;
};
