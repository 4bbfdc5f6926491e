#pragma once

#include "core/uBase.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QAbstractButton;
class QToolBar;
class QWidget;

namespace tsln::db
{
class DataSource;
class Query;
} // namespace tsln::db
namespace tsln::ui
{
class DBGrid;
class DataSetNavigationActions;
} // namespace tsln::ui

// One grid list: a grid over a query, the navigation actions, and Add, Open, Delete and Refresh
// of its rows through a record dialog. The list forms and the detail grids beside a record share
// it; what differs between them is set through its settings and hooks, never by rewiring its
// signals or looking for its buttons by name.
class GridList : public QObject
{
    Q_OBJECT
public:
    // Form owns the list; its class name finds the list's delete rule, and errors name it. The
    // actions are components of Form named Prefix + "First1", ..., "Add", "Edit", "Delete", "Refresh".
    GridList(QWidget* Form, tsln::ui::DBGrid* Grid, tsln::db::Query* Query, tsln::db::DataSource* Source,
        const QString& Prefix = QStringLiteral("DataSet"));

    // The table whose rows Delete removes, and its key (BaseTable + "ID" unless set).
    QString BaseTable;
    QString KeyField;
    TFormClass EditFormClass;
    // The source the add dialog is given (the record a detail belongs to); the list's own if none.
    tsln::db::DataSource* AddSource = nullptr;
    QString DeleteQuestion = QStringLiteral("Are you sure you want to delete this record?");
    bool DeleteQuestionIsWarning = false;
    // After an add, the refresh goes to the row the dialog added (else it keeps the current row).
    bool RefreshToAdded = false;

    struct ListHooks {
        std::function<void()> Settings; // before each action: the form hands over its settings
        std::function<bool()> MayAdd; // before the dialog; false: no add
        std::function<bool()> Open; // what Open runs; unset: EditRow
        std::function<bool()> MayDelete; // before the question; unset: the form's delete rule
        std::function<void()> AfterDelete; // after the row went, before the refresh
        std::function<void()> UpdateActions; // unset: Open and Delete need a row
        std::function<void()> DoubleClick; // unset: Open
    } Hooks;

    QAction* First = nullptr;
    QAction* Prior = nullptr;
    QAction* Next = nullptr;
    QAction* Last = nullptr;
    QAction* Add = nullptr;
    QAction* Edit = nullptr;
    QAction* Delete = nullptr;
    QAction* Refresh = nullptr;

    tsln::ui::DBGrid* Grid() const { return m_grid; }
    tsln::db::Query* Query() const { return m_query; }
    tsln::db::DataSource* Source() const { return m_source; }
    QString Key() const { return KeyField.isEmpty() ? BaseTable + QStringLiteral("ID") : KeyField; }
    // The key of the current row; 0 without one.
    qint64 CurrentRowKey() const;

    // The toolbar of the list with these buttons in this order (made on first use).
    QToolBar* ToolBar(QWidget* Parent);
    void SetButtons(const QList<QAction*>& Buttons);
    // Buttons of the form's layout that run the list's Add, Open and Delete.
    void UseButtons(QAbstractButton* AddButton, QAbstractButton* EditButton, QAbstractButton* DeleteButton);

    bool AddRow();
    bool EditRow();
    void DeleteRow();
    void RefreshRows();
    void UpdateActions();

private:
    QWidget* m_form;
    tsln::ui::DBGrid* m_grid;
    tsln::db::Query* m_query;
    tsln::db::DataSource* m_source;
    tsln::ui::DataSetNavigationActions* m_navigation = nullptr;
    QToolBar* m_toolBar = nullptr;
};
