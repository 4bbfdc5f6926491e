/*
 * Links data-aware controls to one Query and keeps both sides in step. SetDataSet detaches from
 * the old query and attaches to the new one, and the destructor detaches, so a query never keeps a
 * pointer to a dead source. The query calls back through the private members: forget when it goes
 * away, runUpdateHandlers to let controls write pending input, and masterRecordChanged to reopen
 * detail queries.
 */
#include "platform/db/DataSource.h"

#include "platform/db/Query.h"

namespace tsln::db {

DataSource::DataSource(QObject* parent)
    : QObject(parent)
{
}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->detachSource(this);
}

Query* DataSource::DataSet() const
{
    return m_dataSet;
}

void DataSource::SetDataSet(Query* dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->detachSource(this);
    m_dataSet = dataSet;
    if (dataSet)
        dataSet->attachSource(this);
    // All three notifications fire so bound controls reload both their state and their values;
    // DataChange passes no particular field.
    emit DataSetChanged(this);
    emit StateChange(this);
    emit DataChange(this, nullptr);
}

bool DataSource::EnsureEditing()
{
    if (!m_dataSet || !m_dataSet->Active())
        return false;
    const DataSetState state = m_dataSet->State();
    if (state == DataSetState::Edit || state == DataSetState::Insert)
        return true;
    // With AutoEdit off, a browsing data set is left as it is and the caller gets false, so it
    // must not write.
    if (!m_autoEdit)
        return false;
    m_dataSet->Edit();
    return true;
}

void DataSource::AddUpdateDataHandler(QObject* owner, std::function<void()> handler)
{
    m_updateHandlers.push_back({ owner, std::move(handler) });
}

void DataSource::runUpdateHandlers()
{
    // Handlers whose owner QObject was destroyed are dropped first, because their QPointer has
    // turned null.
    std::erase_if(m_updateHandlers, [](const UpdateHandler& h) { return !h.owner; });
    const std::vector<UpdateHandler> handlers = m_updateHandlers; // a handler may add another
    for (const UpdateHandler& h : handlers)
        if (h.owner)
            h.handler();
}

void DataSource::forget()
{
    m_dataSet = nullptr;
}

void DataSource::addDetail(Query* detail)
{
    m_details.emplace_back(detail);
}

void DataSource::removeDetail(Query* detail)
{
    // This also prunes entries whose query has since been destroyed.
    std::erase_if(m_details, [detail](const QPointer<Query>& q) { return !q || q == detail; });
}

void DataSource::masterRecordChanged()
{
    // The loop runs over a copy, so a detail that attaches or detaches while it reopens does not
    // disturb it.
    const std::vector<QPointer<Query>> details = m_details;
    for (const QPointer<Query>& detail : details) {
        // Only active details reopen; a closed detail stays closed.
        if (detail && detail->Active()) {
            detail->Close();
            detail->Open();
        }
    }
}

} // namespace tsln::db
