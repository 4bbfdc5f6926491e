/*
 * Relays AfterOpen and AfterScroll from whichever Query a data source holds now, moving the
 * connections whenever the source reports DataSetChanged.
 */
#include "platform/ui/DataSetEvents.h"

namespace tsln::ui
{

DataSetEvents::DataSetEvents(QObject* parent)
    : QObject(parent)
{
}

void DataSetEvents::setDataSource(db::DataSource* source)
{
    disconnect(m_sourceConnection);
    m_source = source;
    if (source)
        m_sourceConnection = connect(source, &db::DataSource::DataSetChanged, this, &DataSetEvents::watch);
    // Called directly so the current data set is watched without waiting for a DataSetChanged.
    watch();
}

void DataSetEvents::watch()
{
    db::Query* query = m_source ? m_source->DataSet() : nullptr;
    // An unchanged data set keeps its connections as they are.
    if (query == m_watched)
        return;
    for (const QMetaObject::Connection& c : std::as_const(m_dataSetConnections))
        disconnect(c);
    m_dataSetConnections.clear();
    m_watched = query;
    if (!query)
        return;
    m_dataSetConnections << connect(query, &db::Query::AfterOpen, this, &DataSetEvents::afterOpen);
    m_dataSetConnections << connect(query, &db::Query::AfterScroll, this, &DataSetEvents::afterScroll);
}

} // namespace tsln::ui
