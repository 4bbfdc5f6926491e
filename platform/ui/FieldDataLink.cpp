/*
 * Keeps one control in step with one named field of a data source through the loader, writer and
 * state functions the control sets. Source signals arrive through connectSource and mostly end in
 * reload, which drops pending input and runs the loader with field(). The user's edits go through
 * userChanged, which puts the data set into Edit, and the source's update-data handler calls
 * updateRecord, which hands the field to the writer and then reloads. m_loading and m_quiet mute
 * the control's own change signals and the source's notices while the link itself is working.
 */
#include "platform/ui/FieldDataLink.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DataSetEvents.h"

#include <QScopedValueRollback>

namespace tsln::ui
{

// The control is the QObject parent, so Qt deletes the link with the control.
FieldDataLink::FieldDataLink(QObject* control)
    : QObject(control)
    , m_events(new DataSetEvents(this))
{
    // Forms set edit masks in their AfterOpen handlers: show the field again once they ran.
    connect(m_events, &DataSetEvents::afterOpen, this, [this] { reload(); });
}

FieldDataLink::~FieldDataLink() = default;

void FieldDataLink::setDataSource(db::DataSource* source)
{
    if (m_source == source)
        return;
    m_source = source;
    // The old source's connections are dropped first; reload then shows the new field, or passes
    // nullptr to the loader when the source is null.
    connectSource();
    reload();
}

void FieldDataLink::setDataField(const QString& name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    reload();
}

void FieldDataLink::connectSource()
{
    // Dropping the old connections before making new ones keeps a previous source's signals from
    // reaching this link after a rebind.
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_events->setDataSource(m_source);
    if (!m_source)
        return;
    // The handler captures this local copy, so it compares against the source it was added to even
    // after m_source changes.
    db::DataSource* source = m_source;
    m_connections << connect(source, &db::DataSource::DataChange, this,
        [this](db::DataSource*, db::Field* changed) { onDataChange(changed); });
    m_connections << connect(source, &db::DataSource::StateChange, this, [this] { onStateChange(); });
    m_connections << connect(source, &db::DataSource::DataSetChanged, this, [this] { reload(); });
    // The source keeps the handler until this link goes; it must act only while still bound there.
    source->AddUpdateDataHandler(this, [this, source] {
        if (m_source == source)
            updateRecord();
    });
}

db::Query* FieldDataLink::dataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

db::Field* FieldDataLink::field() const
{
    db::Query* query = dataSet();
    if (!query || !query->Active() || m_fieldName.isEmpty())
        return nullptr;
    return query->FindField(m_fieldName);
}

bool FieldDataLink::editing() const
{
    db::Query* query = dataSet();
    if (!query)
        return false;
    const db::DataSetState state = query->State();
    return state == db::DataSetState::Edit || state == db::DataSetState::Insert;
}

bool FieldDataLink::canModify() const
{
    const db::Field* f = field();
    return f && !f->ReadOnly();
}

bool FieldDataLink::userChanged()
{
    // Change signals that the control emits while the loader fills it are not user input.
    if (m_loading)
        return false;
    if (!canModify()) {
        reload();
        return false;
    }
    if (!editing()) {
        bool nowEditing = false;
        try {
            // m_quiet keeps the notices of the switch to Edit from reloading and wiping the input
            // just typed; the rollback restores the flag even when EnsureEditing throws.
            QScopedValueRollback quiet(m_quiet, true);
            nowEditing = m_source->EnsureEditing();
        } catch (...) {
            reload();
            throw;
        }
        if (!nowEditing) {
            reload();
            return false;
        }
    }
    m_modified = true;
    notifyState();
    return true;
}

void FieldDataLink::updateRecord()
{
    if (!m_modified)
        return;
    db::Field* f = field();
    if (!f || !m_writer) {
        m_modified = false;
        return;
    }
    {
        // The field's own change notice would show the value while the writer is still storing.
        QScopedValueRollback quiet(m_quiet, true);
        m_writer(*f);
    }
    // reload clears m_modified and shows the value as stored; when the writer throws, this is
    // skipped and m_modified stays true.
    reload();
}

void FieldDataLink::reload()
{
    m_modified = false;
    if (m_loader) {
        QScopedValueRollback loading(m_loading, true);
        m_loader(field());
    }
    notifyState();
}

void FieldDataLink::onDataChange(db::Field* changed)
{
    if (m_quiet)
        return;
    // A null field is taken as a change to the whole record, so the control is always shown the
    // field again.
    if (changed == nullptr || changed == field())
        reload();
}

void FieldDataLink::onStateChange()
{
    if (m_quiet)
        return;
    // Leaving Edit or Insert (Post, Cancel, Close) ends whatever input was pending.
    if (!editing())
        reload();
    else
        notifyState();
}

void FieldDataLink::notifyState()
{
    if (m_stateHandler)
        m_stateHandler();
}

} // namespace tsln::ui
