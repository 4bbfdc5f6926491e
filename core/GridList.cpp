/*
 * Ties a grid, its query and its data source to named list actions on a form. The constructor
 * creates the actions and connects them, the grid's double-click and its insert and delete keys
 * through guarded calls. It also keeps the actions enabled in step with the source. Hooks can
 * replace opening, double-click, enabling and the delete permission, and Settings runs before each
 * add, edit and delete. A successful add, edit or delete ends in RefreshRows, which reopens the
 * query at a key.
 */
#include "core/GridList.h"

#include "core/BrowseSupport.h"
#include "core/uBaseDialogDBEdit.h"
#include "core/uData.h"
#include "core/uError.h"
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
// Each action belongs to the given owner (the form, not the GridList) and is named by the caller.
QAction* listAction(QObject* owner, const QString& name, const QString& text)
{
    auto* action = new QAction(text, owner);
    action->setObjectName(name);
    return action;
}
} // namespace

GridList::GridList(QWidget* Form, tsln::ui::DBGrid* Grid, tsln::db::Query* Query,
    tsln::db::DataSource* Source, const QString& Prefix)
    : QObject(Form)
    , m_form(Form)
    , m_grid(Grid)
    , m_query(Query)
    , m_source(Source)
{
    // The names join Prefix and a fixed suffix, so Prefix "Item" gives "ItemFirst1", "ItemAdd" and
    // so on.
    First = listAction(Form, Prefix + QStringLiteral("First1"), QStringLiteral("&First"));
    Prior = listAction(Form, Prefix + QStringLiteral("Prior1"), QStringLiteral("&Prior"));
    Next = listAction(Form, Prefix + QStringLiteral("Next1"), QStringLiteral("&Next"));
    Last = listAction(Form, Prefix + QStringLiteral("Last1"), QStringLiteral("&Last"));
    m_navigation = new tsln::ui::DataSetNavigationActions(First, Prior, Next, Last, this);
    m_navigation->setDataSource(Source);
    Add = listAction(Form, Prefix + QStringLiteral("Add"), QStringLiteral("&Add"));
    Edit = listAction(Form, Prefix + QStringLiteral("Edit"), QStringLiteral("&Open"));
    Delete = listAction(Form, Prefix + QStringLiteral("Delete"), QStringLiteral("&Delete"));
    Refresh = listAction(Form, Prefix + QStringLiteral("Refresh"), QStringLiteral("&Refresh"));

    // What the user starts goes to the program's exception hook when it fails.
    connect(Add, &QAction::triggered, this, [this] { tsln::ui::guarded([this] { AddRow(); }); });
    // When the Open hook is set, it runs instead of EditRow.
    connect(Edit, &QAction::triggered, this, [this] {
        tsln::ui::guarded([this] {
            if (Hooks.Open)
                Hooks.Open();
            else
                EditRow();
        });
    });
    connect(Delete, &QAction::triggered, this, [this] { tsln::ui::guarded([this] { DeleteRow(); }); });
    connect(Refresh, &QAction::triggered, this, [this] { tsln::ui::guarded([this] { RefreshRows(); }); });

    if (Grid) {
        Grid->setDataSource(Source);
        // Without a hook, a double-click triggers Edit, so it takes the same guarded path and Open
        // hook as the action.
        connect(Grid, &tsln::ui::DBGrid::dblClick, this, [this] {
            if (Hooks.DoubleClick)
                Hooks.DoubleClick();
            else
                Edit->trigger();
        });
        // The keys reach an action only when it is enabled, so Insert or Delete on a list with no
        // row does nothing.
        const auto whenEnabled = [](QAction* action) {
            return [action] {
                if (action->isEnabled())
                    action->trigger();
            };
        };
        connect(Grid, &tsln::ui::DBGrid::insertPressed, this, whenEnabled(Add));
        // A delete from the grid is the list's Delete, with its rule and its question.
        connect(Grid, &tsln::ui::DBGrid::deletePressed, this, whenEnabled(Delete));
    }
    // Each state or row change of the source sets the enabled state again; the direct call sets it
    // before the first change.
    OnStateOrRowChange(this, Source, [this] { UpdateActions(); });
    UpdateActions();
}

qint64 GridList::CurrentRowKey() const
{
    // A list that names no key of its own goes by its first field.
    if (m_query->Active() && !m_query->FindField(Key()))
        return CurrentKey(*m_query);
    return CurrentFieldKey(*m_query, Key());
}

QToolBar* GridList::ToolBar(QWidget* Parent)
{
    // The toolbar is made on the first call only; later calls return it and ignore Parent.
    if (!m_toolBar) {
        m_toolBar = new QToolBar(Parent);
        m_toolBar->setObjectName(QStringLiteral("Navigator"));
        m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        SetButtons({ First, Prior, Next, Last, Add, Edit, Delete, Refresh });
    }
    return m_toolBar;
}

void GridList::SetButtons(const QList<QAction*>& Buttons)
{
    // Before ToolBar has made the toolbar this does nothing; after that it replaces every button.
    if (!m_toolBar)
        return;
    m_toolBar->clear();
    m_toolBar->addActions(Buttons);
}

void GridList::UseButtons(
    QAbstractButton* AddButton, QAbstractButton* EditButton, QAbstractButton* DeleteButton)
{
    connect(AddButton, &QAbstractButton::clicked, Add, &QAction::trigger);
    connect(EditButton, &QAbstractButton::clicked, Edit, &QAction::trigger);
    connect(DeleteButton, &QAbstractButton::clicked, Delete, &QAction::trigger);
}

void GridList::UpdateActions()
{
    // A set UpdateActions hook replaces the default rule entirely.
    if (Hooks.UpdateActions) {
        Hooks.UpdateActions();
        return;
    }
    Add->setEnabled(m_source->DataSet() != nullptr);
    // Edit and Delete need an open query standing on a row whose key is not 0.
    const bool onRow = m_query->Active() && CurrentKey(*m_query) != 0;
    Edit->setEnabled(onRow);
    Delete->setEnabled(onRow);
}

bool GridList::AddRow()
{
    if (Hooks.Settings)
        Hooks.Settings();
    if (Hooks.MayAdd && !Hooks.MayAdd())
        return false;
    // AddSource, when set, takes the new record in place of the list's own source; the rows are
    // refreshed only after a successful add.
    if (!AddRecord(AddSource ? AddSource : m_source, EditFormClass, QString()))
        return false;
    RefreshRows();
    return true;
}

bool GridList::EditRow()
{
    if (Hooks.Settings)
        Hooks.Settings();
    // A row whose key is 0 or below is not opened.
    if (CurrentRowKey() <= 0 || !EditRecord(m_source, EditFormClass, 0, QString()))
        return false;
    RefreshRows();
    return true;
}

void GridList::DeleteRow()
{
    if (Hooks.Settings)
        Hooks.Settings();
    // Throwing here sends the failure to the guarded caller.
    if (BaseTable.isEmpty() || Key().isEmpty())
        throw std::runtime_error("BASETABLE PROPERTIES NOT SET..UNABLE TO DELETE");
    const qint64 key = CurrentRowKey();
    if (key <= 0)
        return;
    // A set MayDelete hook decides in place of CanDeleteRecord.
    const bool allowed
        = Hooks.MayDelete ? Hooks.MayDelete() : CanDeleteRecord(FormClassName(m_form), Key(), key);
    if (!allowed)
        return;
    const bool yes = DeleteQuestionIsWarning ? tsln::ui::confirmWarning(DeleteQuestion, m_form)
                                             : tsln::ui::confirm(DeleteQuestion, m_form);
    if (!yes)
        return;
    // If the delete or the refresh fails, it is shown as a "Delete" error. AfterDelete runs only
    // once the delete has succeeded.
    try {
        DeleteRecordByKey(BaseTable, Key(), key);
        if (Hooks.AfterDelete)
            Hooks.AfterDelete();
        RefreshRows();
    } catch (...) {
        ShowError(m_form, QStringLiteral("Delete"), true);
    }
}

void GridList::RefreshRows()
{
    // The key an add left behind is used once, so later refreshes keep the row the user is on.
    const qint64 added = m_source->Tag();
    m_source->SetTag(0);
    // With RefreshToAdded set and Tag 42, the query reopens at 42. With Tag 0, it reopens at the
    // current row's key.
    const qint64 key = RefreshToAdded && added >= 1 ? added : CurrentKey(*m_query);
    // The current user parameter is set before reopening. A failure is shown as "DataSetRefresh"
    // and not thrown.
    try {
        SetCurrentUserParam(*m_query);
        ReopenAtKey(*m_query, key);
    } catch (...) {
        ShowError(m_form, QStringLiteral("DataSetRefresh"), true);
    }
}
