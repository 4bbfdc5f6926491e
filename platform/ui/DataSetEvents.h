#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QObject>
#include <QPointer>

namespace tsln::ui
{

// Passes on two events of whatever data set a source shows now, for controls that need more
// than the source's notifications: AfterOpen (forms set masks, labels and visibility in its
// handler, after the controls were told that the data set opened) and AfterScroll (a move that
// stays on the end row changes Bof or Eof without a change of record).
class DataSetEvents : public QObject
{
    Q_OBJECT
public:
    explicit DataSetEvents(QObject* parent = nullptr);

    void setDataSource(db::DataSource* source);

signals:
    void afterOpen();
    void afterScroll();

private:
    void watch();

    QPointer<db::DataSource> m_source;
    QPointer<db::Query> m_watched;
    QMetaObject::Connection m_sourceConnection;
    QList<QMetaObject::Connection> m_dataSetConnections;
};

} // namespace tsln::ui
