#pragma once

#include <QObject>
#include <QPointer>

class QAction;

namespace tsln::db
{
class DataSource;
}

namespace tsln::ui
{

class DataSetEvents;

// The navigation actions of a data source: "&First", "&Prior", "&Next" and "&Last". First and
// Prior are disabled at the beginning of the data set, Next and Last at its end, all four while
// it is closed or empty; they follow the source's notifications.
class DataSetNavigationActions : public QObject
{
    Q_OBJECT
public:
    // Makes the four actions as children of this object.
    explicit DataSetNavigationActions(QObject* parent = nullptr);
    // Drives actions made elsewhere (a form's .ui file); their texts stay as they are.
    DataSetNavigationActions(
        QAction* first, QAction* prior, QAction* next, QAction* last, QObject* parent = nullptr);

    db::DataSource* dataSource() const { return m_source; }
    void setDataSource(db::DataSource* source);

    QAction* first() const { return m_first; }
    QAction* prior() const { return m_prior; }
    QAction* next() const { return m_next; }
    QAction* last() const { return m_last; }

    void updateActions();

private:
    void init();

    QAction* m_first;
    QAction* m_prior;
    QAction* m_next;
    QAction* m_last;
    DataSetEvents* m_events;
    QPointer<db::DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tsln::ui
