/*
 * Enables and triggers four navigation actions against whatever data set a data source shows at
 * the moment. Each action's trigger looks the data set up at trigger time and calls the matching
 * Query move on it, so a replaced data set is followed. updateActions recomputes the enabled
 * states from Active, IsEmpty, Bof and Eof. It runs on the source's state, data and data-set
 * changes and on AfterOpen and AfterScroll, which are relayed through DataSetEvents.
 */
#include "platform/ui/DataSetActions.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataSetEvents.h"

#include <QAction>

namespace tsln::ui
{

DataSetNavigationActions::DataSetNavigationActions(QObject* parent)
    : QObject(parent)
    , m_first(new QAction(QStringLiteral("&First"), this))
    , m_prior(new QAction(QStringLiteral("&Prior"), this))
    , m_next(new QAction(QStringLiteral("&Next"), this))
    , m_last(new QAction(QStringLiteral("&Last"), this))
    , m_events(new DataSetEvents(this))
{
    init();
}

DataSetNavigationActions::DataSetNavigationActions(
    QAction* first, QAction* prior, QAction* next, QAction* last, QObject* parent)
    : QObject(parent)
    , m_first(first)
    , m_prior(prior)
    , m_next(next)
    , m_last(last)
    , m_events(new DataSetEvents(this))
{
    init();
}

void DataSetNavigationActions::init()
{
    // A move that stays on the end row raises Bof or Eof without changing the record.
    connect(m_events, &DataSetEvents::afterScroll, this, &DataSetNavigationActions::updateActions);
    connect(m_events, &DataSetEvents::afterOpen, this, &DataSetNavigationActions::updateActions);

    // A pointer to a member function lets one helper bind all four actions; each slot captures its
    // move by value.
    const auto bind = [this](QAction* action, void (db::Query::*move)()) {
        connect(action, &QAction::triggered, this, [this, move] {
            guarded([this, move] {
                if (db::Query* query = m_source ? m_source->DataSet() : nullptr)
                    (query->*move)();
            });
        });
    };
    bind(m_first, &db::Query::First);
    bind(m_prior, &db::Query::Prior);
    bind(m_next, &db::Query::Next);
    bind(m_last, &db::Query::Last);
    updateActions();
}

void DataSetNavigationActions::setDataSource(db::DataSource* source)
{
    // Removes the previous source's connections so that updates come from one source only.
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    m_events->setDataSource(source);
    if (source) {
        const auto update = [this] { updateActions(); };
        m_connections << connect(source, &db::DataSource::StateChange, this, update);
        m_connections << connect(source, &db::DataSource::DataChange, this, update);
        m_connections << connect(source, &db::DataSource::DataSetChanged, this, update);
    }
    updateActions();
}

void DataSetNavigationActions::updateActions()
{
    const db::Query* query = m_source ? m_source->DataSet() : nullptr;
    const bool usable = query && query->Active() && !query->IsEmpty();
    // Example: with Bof true and Eof false, First and Prior are disabled while Next and Last stay
    // enabled.
    const bool backward = usable && !query->Bof();
    const bool forward = usable && !query->Eof();
    m_first->setEnabled(backward);
    m_prior->setEnabled(backward);
    m_next->setEnabled(forward);
    m_last->setEnabled(forward);
}

} // namespace tsln::ui
