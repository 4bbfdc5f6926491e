#pragma once

#include "platform/db/Field.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace tsln::db {

class Query;

// What data-aware controls bind to: a query, a Tag (record dialogs leave a new key there) and the
// query's notifications, forwarded while the query's controls are enabled.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    Query* DataSet() const;
    void SetDataSet(Query* dataSet);

    qint64 Tag() const { return m_tag; }
    void SetTag(qint64 tag) { m_tag = tag; }
    // Controls put the data set into Edit state by themselves when the user changes a value.
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    // Edit() of the data set when AutoEdit is on and it is browsing; true when it is now editable.
    bool EnsureEditing();

    // A control's way to write pending input into its field before a Post; the function may throw
    // (an invalid date, say) and so stop the Post. Removed when the owner is destroyed.
    void AddUpdateDataHandler(QObject* owner, std::function<void()> handler);

signals:
    void StateChange(tsln::db::DataSource* source);
    void DataChange(tsln::db::DataSource* source, tsln::db::Field* field);
    void DataSetChanged(tsln::db::DataSource* source);

private:
    friend class Query;
    struct UpdateHandler {
        QPointer<QObject> owner;
        std::function<void()> handler;
    };
    void runUpdateHandlers();
    void forget(); // the data set is being destroyed
    void addDetail(Query* detail);
    void removeDetail(Query* detail);
    void masterRecordChanged(); // details whose master source this is open again

    QPointer<Query> m_dataSet;
    std::vector<UpdateHandler> m_updateHandlers;
    std::vector<QPointer<Query>> m_details;
    qint64 m_tag = 0;
    bool m_autoEdit = true;
};

} // namespace tsln::db
