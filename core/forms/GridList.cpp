/*
 * Builds one grid list's actions on its form and wires them: each action runs its step through
 * guarded, the grid's double-click and Enter map to Open, its Insert and Delete keys map to Add
 * and Delete, and each state or row change of the source re-runs updateActions. Add and Open go
 * through the record dialog of editFormClass and then refreshRows; Delete applies the hook or the
 * form's rule, asks, removes the row and refreshes. Hooks, when set, replace or precede the
 * default step. settings runs first in addRow, editRow and deleteRow, so the fields it sets, such
 * as baseTable, are in place before they are read.
 */
#include "core/forms/GridList.h"

#include "core/forms/BrowseSupport.h"
#include "core/forms/uBaseDialogDBEdit.h"
#include "core/data/uData.h"
#include "core/data/ErrorReporting.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSetActions.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QToolBar>

#include <stdexcept>

namespace
{
// Unlike MakeListAction, it takes the name as a QString so prefixed names can be built, and it
// sets no hint.
QAction* listAction(QObject* owner, const QString& name, const QString& text)
{
    auto* action = new QAction(text, owner);
    action->setObjectName(name);
    return action;
}
} // namespace

GridList::GridList(QWidget* form, tsln::ui::DBGrid* grid, tsln::db::Query* query,
    tsln::db::DataSource* source, const QString& prefix)
    : QObject(form)
    , m_form(form)
    , m_grid(grid)
    , m_query(query)
    , m_source(source)
{
    first = listAction(form, prefix + QStringLiteral("First1"), QStringLiteral("&First"));
    prior = listAction(form, prefix + QStringLiteral("Prior1"), QStringLiteral("&Prior"));
    next = listAction(form, prefix + QStringLiteral("Next1"), QStringLiteral("&Next"));
    last = listAction(form, prefix + QStringLiteral("Last1"), QStringLiteral("&Last"));
    // The navigation object belongs to the list, while the actions belong to the form.
    m_navigation = new tsln::ui::DataSetNavigationActions(first, prior, next, last, this);
    m_navigation->setDataSource(source);
    add = listAction(form, prefix + QStringLiteral("Add"), QStringLiteral("&Add"));
    edit = listAction(form, prefix + QStringLiteral("Edit"), QStringLiteral("&Open"));
    remove = listAction(form, prefix + QStringLiteral("Delete"), QStringLiteral("&Delete"));
    refresh = listAction(form, prefix + QStringLiteral("Refresh"), QStringLiteral("&Refresh"));

    // What the user starts goes to the program's exception hook when it fails.
    connect(add, &QAction::triggered, this, [this] { tsln::ui::guarded([this] { addRow(); }); });
    connect(edit, &QAction::triggered, this, [this] {
        tsln::ui::guarded([this] {
            // The bool that hooks.open returns is not used here.
            if (hooks.open)
                hooks.open();
            else
                editRow();
        });
    });
    connect(remove, &QAction::triggered, this, [this] { tsln::ui::guarded([this] { deleteRow(); }); });
    connect(refresh, &QAction::triggered, this, [this] { tsln::ui::guarded([this] { refreshRows(); }); });

    if (grid) {
        grid->setDataSource(source);
        connect(grid, &tsln::ui::DBGrid::dblClick, this, [this] {
            if (hooks.doubleClick)
                hooks.doubleClick();
            else
                edit->trigger();
        });
        // Insert and Delete keys fire their action only while it is enabled.
        const auto whenEnabled = [](QAction* action) {
            return [action] {
                if (action->isEnabled())
                    action->trigger();
            };
        };
        // Enter opens the current row, as a double-click does.
        connect(grid, &tsln::ui::DBGrid::enterPressed, this, [this] {
            if (hooks.enter)
                hooks.enter();
            else
                edit->trigger();
        });
        connect(grid, &tsln::ui::DBGrid::insertPressed, this, whenEnabled(add));
        // A delete from the grid is the list's Delete, with its rule and its question.
        connect(grid, &tsln::ui::DBGrid::deletePressed, this, whenEnabled(remove));
    }
    // The list is the context, so these connections end with it.
    OnStateOrRowChange(this, source, [this] { updateActions(); });
    updateActions();
}

qint64 GridList::currentRowKey() const
{
    // A list that names no key of its own goes by its first field.
    if (m_query->Active() && !m_query->FindField(key()))
        return CurrentKey(*m_query);
    return CurrentFieldKey(*m_query, key());
}

QToolBar* GridList::toolBar(QWidget* parent)
{
    // Made once; later calls return the same tool bar and ignore parent.
    if (!m_toolBar) {
        m_toolBar = new QToolBar(parent);
        m_toolBar->setObjectName(QStringLiteral("Navigator"));
        m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        setButtons({ first, prior, next, last, add, edit, remove, refresh });
    }
    return m_toolBar;
}

void GridList::setButtons(const QList<QAction*>& buttons)
{
    if (!m_toolBar)
        return;
    // Clearing first makes setButtons replace the set; before toolBar has made the bar it does
    // nothing.
    m_toolBar->clear();
    m_toolBar->addActions(buttons);
    // A tool bar's buttons take no focus of their own: a keyboard user must reach them with Tab.
    for (QAction* action : buttons) {
        if (QWidget* button = m_toolBar->widgetForAction(action))
            button->setFocusPolicy(Qt::TabFocus);
    }
}

void GridList::useButtons(
    QAbstractButton* addButton, QAbstractButton* editButton, QAbstractButton* deleteButton)
{
    connect(addButton, &QAbstractButton::clicked, add, &QAction::trigger);
    connect(editButton, &QAbstractButton::clicked, edit, &QAction::trigger);
    connect(deleteButton, &QAbstractButton::clicked, remove, &QAction::trigger);
}

void GridList::updateActions()
{
    if (hooks.updateActions) {
        hooks.updateActions();
        return;
    }
    // Add needs only a data set behind the source; Open and Delete need a nonzero first-field key,
    // which is not currentRowKey when keyField names another field.
    add->setEnabled(m_source->DataSet() != nullptr);
    const bool onRow = m_query->Active() && CurrentKey(*m_query) != 0;
    edit->setEnabled(onRow);
    remove->setEnabled(onRow);
}

bool GridList::addRow()
{
    if (hooks.settings)
        hooks.settings();
    if (hooks.mayAdd && !hooks.mayAdd())
        return false;
    // A false answer from AddRecord skips the refresh and is passed on.
    if (!AddRecord(addSource ? addSource : m_source, editFormClass, QString()))
        return false;
    refreshRows();
    return true;
}

bool GridList::editRow()
{
    if (hooks.settings)
        hooks.settings();
    // A key at or below 0 stops before any dialog; EditRecord works on the source's current row.
    if (currentRowKey() <= 0 || !EditRecord(m_source, editFormClass, 0, QString()))
        return false;
    refreshRows();
    return true;
}

void GridList::deleteRow()
{
    if (hooks.settings)
        hooks.settings();
    // Checked after settings, which may be what sets baseTable.
    if (baseTable.isEmpty() || key().isEmpty())
        throw std::runtime_error("BASETABLE PROPERTIES NOT SET..UNABLE TO DELETE");
    const qint64 rowKey = currentRowKey();
    if (rowKey <= 0)
        return;
    // A mayDelete hook replaces the delete rule entirely.
    const bool allowed
        = hooks.mayDelete ? hooks.mayDelete() : CanDeleteRecord(FormClassName(m_form), key(), rowKey);
    if (!allowed)
        return;
    const bool yes = deleteQuestionIsWarning ? tsln::ui::confirmWarning(deleteQuestion, m_form)
                                             : tsln::ui::confirm(deleteQuestion, m_form);
    if (!yes)
        return;
    // If the removal throws, afterDelete and the refresh are skipped; any throw here reaches the
    // dialog under "Delete".
    try {
        if (hooks.removeRow)
            hooks.removeRow(rowKey);
        else
            DeleteRecordByKey(baseTable, key(), rowKey);
        if (hooks.afterDelete)
            hooks.afterDelete();
        refreshRows();
    } catch (...) {
        ShowError(m_form, QStringLiteral("Delete"), true);
    }
}

void GridList::refreshRows()
{
    // The key an add left behind is used once, so later refreshes keep the row the user is on.
    const qint64 added = m_source->Tag();
    m_source->SetTag(0);
    // For example, with refreshToAdded set and a tag of 42 left by an add, the list reopens at row
    // 42 and the tag becomes 0, so the next refresh keeps the current row; without refreshToAdded
    // the tag is cleared unused.
    const qint64 rowKey = refreshToAdded && added >= 1 ? added : CurrentKey(*m_query);
    try {
        // The user parameter is set again before reopening, as OpenFormQuery does; ReopenAtKey
        // locates by the first field, matching CurrentKey.
        SetCurrentUserParam(*m_query);
        ReopenAtKey(*m_query, rowKey);
    } catch (...) {
        ShowError(m_form, QStringLiteral("DataSetRefresh"), true);
    }
}
