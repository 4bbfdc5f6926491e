#pragma once

#include "core/forms/uBase.h"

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
    // The form owns the list; its class name finds the list's delete rule, and errors name it. The
    // actions are components of the form named prefix + "First1", ..., "Add", "Edit", "Delete", "Refresh".
    GridList(QWidget* form, tsln::ui::DBGrid* grid, tsln::db::Query* query, tsln::db::DataSource* source,
        const QString& prefix = QStringLiteral("DataSet"));

    // The table whose rows Delete removes, and its key (baseTable + "ID" unless set).
    QString baseTable;
    QString keyField;
    TFormClass editFormClass;
    // The source the add dialog is given (the record a detail belongs to); the list's own if none.
    tsln::db::DataSource* addSource = nullptr;
    QString deleteQuestion = QStringLiteral("Are you sure you want to delete this record?");
    bool deleteQuestionIsWarning = false;
    // After an add, the refresh goes to the row the dialog added (else it keeps the current row).
    bool refreshToAdded = false;

    struct Hooks {
        std::function<void()> settings; // before each action: the form hands over its settings
        std::function<bool()> mayAdd; // before the dialog; false: no add
        std::function<bool()> open; // what Open runs; unset: editRow
        std::function<bool()> mayDelete; // before the question; unset: the form's delete rule
        std::function<void(qint64)> removeRow; // what Delete removes; unset: the base table's row
        std::function<void()> afterDelete; // after the row went, before the refresh
        std::function<void()> updateActions; // unset: Open and Delete need a row
        std::function<void()> doubleClick; // unset: Open
        std::function<void()> enter; // Enter on a row; unset: Open
    } hooks;

    QAction* first = nullptr;
    QAction* prior = nullptr;
    QAction* next = nullptr;
    QAction* last = nullptr;
    QAction* add = nullptr;
    QAction* edit = nullptr;
    QAction* remove = nullptr;
    QAction* refresh = nullptr;

    tsln::ui::DBGrid* grid() const { return m_grid; }
    tsln::db::Query* query() const { return m_query; }
    tsln::db::DataSource* source() const { return m_source; }
    QString key() const { return keyField.isEmpty() ? baseTable + QStringLiteral("ID") : keyField; }
    // The key of the current row; 0 without one.
    qint64 currentRowKey() const;

    // The toolbar of the list with these buttons in this order (made on first use).
    QToolBar* toolBar(QWidget* parent);
    void setButtons(const QList<QAction*>& buttons);
    // Buttons of the form's layout that run the list's Add, Open and Delete.
    void useButtons(QAbstractButton* addButton, QAbstractButton* editButton, QAbstractButton* deleteButton);

    bool addRow();
    bool editRow();
    void deleteRow();
    void refreshRows();
    void updateActions();

private:
    QWidget* m_form;
    tsln::ui::DBGrid* m_grid;
    tsln::db::Query* m_query;
    tsln::db::DataSource* m_source;
    tsln::ui::DataSetNavigationActions* m_navigation = nullptr;
    QToolBar* m_toolBar = nullptr;
};
