// A query's events, its notifications to data-aware controls and their pausing.

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/QueryPrivate.h"

namespace tsln::db {

void Query::DisableControls()
{
    ++d->disableCount;
}

void Query::EnableControls()
{
    // Nested calls count. Only the call that takes the count from 1 to 0 sends the full round of
    // notifications, and a call at 0 does nothing. The record notification goes out only while the
    // query is open.
    if (d->disableCount == 0 || --d->disableCount > 0)
        return;
    notifyState();
    notifyDataSet();
    if (Active())
        notifyRecord(nullptr);
}

bool Query::ControlsDisabled() const
{
    return d->disableCount > 0;
}

void Query::SetHandler(DataSetEvent event, DataSetHandler handler)
{
    d->handlers[static_cast<size_t>(event)] = std::move(handler);
}

DataSetHandler Query::Handler(DataSetEvent event) const
{
    return d->handlers[static_cast<size_t>(event)];
}

void Query::fire(DataSetEvent event)
{
    // The handler runs before the signal, so a handler that throws stops both the signal and the
    // operation that fired it.
    if (DataSetHandler handler = d->handlers[static_cast<size_t>(event)])
        handler(*this);
    switch (event) {
    case DataSetEvent::BeforeOpen:
        emit BeforeOpen(this);
        break;
    case DataSetEvent::AfterOpen:
        emit AfterOpen(this);
        break;
    case DataSetEvent::AfterClose:
        emit AfterClose(this);
        break;
    case DataSetEvent::OnNewRecord:
        emit OnNewRecord(this);
        break;
    case DataSetEvent::AfterInsert:
        emit AfterInsert(this);
        break;
    case DataSetEvent::AfterEdit:
        emit AfterEdit(this);
        break;
    case DataSetEvent::BeforePost:
        emit BeforePost(this);
        break;
    case DataSetEvent::AfterPost:
        emit AfterPost(this);
        break;
    case DataSetEvent::AfterCancel:
        emit AfterCancel(this);
        break;
    case DataSetEvent::BeforeDelete:
        emit BeforeDelete(this);
        break;
    case DataSetEvent::AfterDelete:
        emit AfterDelete(this);
        break;
    case DataSetEvent::AfterScroll:
        emit AfterScroll(this);
        break;
    }
}

std::vector<DataSource*> Query::liveSources() const
{
    std::vector<DataSource*> sources;
    // Sources are held by QPointer, so a destroyed source leaves a null entry, which is skipped
    // here and pruned by detachSource.
    for (const auto& source : d->sources)
        if (source)
            sources.push_back(source);
    return sources;
}

void Query::notifyState()
{
    if (ControlsDisabled())
        return;
    emit StateChange(this);
    for (DataSource* source : liveSources())
        emit source->StateChange(source);
}

void Query::notifyRecord(Field* field)
{
    if (ControlsDisabled())
        return;
    emit DataChange(field);
    for (DataSource* source : liveSources()) {
        emit source->DataChange(source, field);
        // A whole-row change also tells each source that its master row changed, which is how
        // detail queries follow the current row.
        if (!field)
            source->masterRecordChanged();
    }
}

void Query::notifyDataSet()
{
    if (ControlsDisabled())
        return;
    emit DataSetChanged(this);
    for (DataSource* source : liveSources())
        emit source->DataSetChanged(source);
}

void Query::attachSource(DataSource* source)
{
    d->sources.emplace_back(source);
}

void Query::detachSource(DataSource* source)
{
    // Entries whose source has been destroyed are dropped too.
    std::erase_if(d->sources, [source](const QPointer<DataSource>& s) { return !s || s == source; });
}

} // namespace tsln::db
