/*
 * Presents a QListWidget's items to assistive tools as check boxes. announceItemsAsCheckBoxes
 * marks the list with a property and installs a factory once. The factory answers marked lists
 * with CheckListAccessible, which hands out one CheckItemAccessible per row. Item interfaces are
 * registered with QAccessible and their ids cached in m_items. Row insertions, removals, moves,
 * layout changes and resets drop the cache, and check-state changes are announced as state events
 * for each row.
 */
#include "platform/ui/CheckListAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPointer>

#include <vector>

namespace tsln::ui
{
namespace
{

// The dynamic property that tells the factory which lists to take over.
const char* const CheckListMark = "tslnCheckList";

// One item of the list, heard as a check box.
class CheckItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    CheckItemAccessible(QListWidget* list, const QModelIndex& index)
        : m_list(list)
        , m_index(index)
    {
    }

    bool isValid() const override { return m_list && m_index.isValid(); }
    // An item has no QObject of its own; parent() gives the list's interface instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_list); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    void setText(QAccessible::Text, const QString&) override { }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_index.data(Qt::DisplayRole).toString() : QString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect box = m_list->visualRect(m_index);
        // visualRect is in viewport coordinates, so its corner is mapped to global ones while the
        // size stays.
        return QRect(m_list->viewport()->mapToGlobal(box.topLeft()), box.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.checkable = true;
        s.checked = m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        s.focusable = true;
        s.selectable = true;
        s.selected = m_list->selectionModel()->isSelected(m_index);
        s.focused = m_list->hasFocus() && m_list->currentIndex() == m_index;
        // An item scrolled out of the viewport counts as invisible, as does every item of a hidden
        // list.
        s.invisible
            = !m_list->isVisible() || !m_list->viewport()->rect().intersects(m_list->visualRect(m_index));
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return { toggleAction() }; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    void doAction(const QString& name) override
    {
        if (name != toggleAction() || !isValid())
            return;
        const bool checked = m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // Toggling goes through the model with CheckStateRole, which emits dataChanged and so the
        // state event sent by the list.
        m_list->model()->setData(m_index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

private:
    QPointer<QListWidget> m_list;
    QPersistentModelIndex m_index;
};

// The list, whose children are its items: read again whenever its rows change.
class CheckListAccessible : public QAccessibleWidget
{
public:
    explicit CheckListAccessible(QListWidget* list)
        : QAccessibleWidget(list, QAccessible::List)
    {
        QAbstractItemModel* model = list->model();
        // Only structural changes discard the items; plain edits keep the cached interfaces.
        const auto forget = [this] { forgetItems(); };
        m_watch << QObject::connect(model, &QAbstractItemModel::rowsInserted, list, forget)
                << QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, forget)
                << QObject::connect(model, &QAbstractItemModel::rowsMoved, list, forget)
                << QObject::connect(model, &QAbstractItemModel::layoutChanged, list, forget)
                << QObject::connect(model, &QAbstractItemModel::modelReset, list, forget);
        m_watch << QObject::connect(model, &QAbstractItemModel::dataChanged, list,
            [list](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                // An empty roles list means any role may have changed, so it is announced too.
                if (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole))
                    return;
                QAccessible::State changed;
                // Only the checked flag is set, telling listeners which part of the state changed.
                changed.checked = true;
                // One event per row from first to last: a change to rows 2 to 4 sends three
                // events, each naming its row as the list's child.
                for (int row = first.row(); row <= last.row(); ++row) {
                    QAccessibleStateChangeEvent event(list, changed);
                    event.setChild(row);
                    QAccessible::updateAccessibility(&event);
                }
            });
    }

    ~CheckListAccessible() override
    {
        // Disconnecting first keeps forget from running on an object that is being destroyed.
        for (const QMetaObject::Connection& connection : m_watch)
            QObject::disconnect(connection);
        forgetItems();
    }

    int childCount() const override { return list()->count(); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // A count that differs from the cache means rows changed without notice. The cache is then
        // dropped and refilled with zero ids, and interfaces are made only when asked for.
        if (m_items.size() != size_t(childCount())) {
            forgetItems();
            m_items.resize(size_t(childCount()), 0);
        }
        QAccessible::Id& id = m_items[size_t(index)];
        // Id 0 marks a row with no interface made yet.
        if (!id)
            id = QAccessible::registerAccessibleInterface(
                new CheckItemAccessible(list(), list()->model()->index(index, 0)));
        return QAccessible::accessibleInterface(id);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only rows whose interface has already been made can match; any other child gives -1.
        for (int i = 0; i < childCount(); ++i)
            if (i < int(m_items.size()) && m_items[size_t(i)]
                && QAccessible::accessibleInterface(m_items[size_t(i)]) == child)
                return i;
        return -1;
    }

    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = list()->currentIndex();
        // Without focus the list reports no focused child, even when it has a current row.
        return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The screen coordinates given by the tool are mapped into the viewport before the hit
        // test.
        const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    QListWidget* list() const { return static_cast<QListWidget*>(widget()); }

    void forgetItems() const
    {
        // const because child() refreshes the cache from a const method; m_items is mutable for
        // that.
        for (QAccessible::Id id : m_items)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        m_items.clear();
    }

    mutable std::vector<QAccessible::Id> m_items;
    QList<QMetaObject::Connection> m_watch;
};

QAccessibleInterface* checkListFactory(const QString&, QObject* object)
{
    auto* list = qobject_cast<QListWidget*>(object);
    // Unmarked lists get nullptr, leaving them to other factories or Qt's default interface.
    if (list && list->property(CheckListMark).toBool())
        return new CheckListAccessible(list);
    return nullptr;
}

} // namespace

void announceItemsAsCheckBoxes(QListWidget* List)
{
    // The lambda runs once per process, so the factory is installed a single time however many
    // lists are marked.
    static const bool installed = [] {
        QAccessible::installFactory(checkListFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The property must be set before the list's interface is next requested, since the factory
    // reads it then.
    List->setProperty(CheckListMark, true);
    // Setting up the list (its accessible name) may have made its plain interface already.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(List);
        made && !dynamic_cast<CheckListAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace tsln::ui
