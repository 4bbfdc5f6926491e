#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace tsln::db
{
class Field;
} // namespace tsln::db

namespace tsln::ui
{

class DataSetEvents;

// Binds one control to one field of a data source. It tells the control when to show the field
// again, puts the data set into Edit when the user changes the value (as the source's AutoEdit
// allows), and writes the control's pending input into the field before a Post.
//
// The control gives three functions: a loader that shows field() (nullptr when there is no open
// field: the control clears itself), a writer that stores its input into the field (it may throw to
// refuse the input), and a state function that updates read-only or enabled looks.
class FieldDataLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldDataLink(QObject* control);
    ~FieldDataLink() override;

    db::DataSource* dataSource() const { return m_source; }
    void setDataSource(db::DataSource* source);
    QString dataField() const { return m_fieldName; }
    void setDataField(const QString& name);

    db::Query* dataSet() const;
    // The bound field of the open data set; nullptr when unbound, closed or missing.
    db::Field* field() const;
    bool editing() const; // Edit or Insert state
    // The user may change the field: it exists, is writable and its data set is open.
    bool canModify() const;

    void setLoader(std::function<void(db::Field*)> loader) { m_loader = std::move(loader); }
    void setWriter(std::function<void(db::Field&)> writer) { m_writer = std::move(writer); }
    void setStateHandler(std::function<void()> handler) { m_stateHandler = std::move(handler); }

    // True while the loader runs: the control ignores its own change signals then.
    bool loading() const { return m_loading; }
    // The user changed the control's value. Puts the data set into Edit when it is browsing; when
    // that is not allowed the control is shown the field again and the answer is false.
    bool userChanged();
    bool modified() const { return m_modified; }
    // Writes pending input through the writer, then shows the stored value. A writer's exception
    // passes on and leaves the input pending, so a Post stops at it.
    void updateRecord();
    // Shows the field again and drops pending input.
    void reload();

private:
    void connectSource();
    void onDataChange(db::Field* changed);
    void onStateChange();
    void notifyState();

    QPointer<db::DataSource> m_source;
    QString m_fieldName;
    std::function<void(db::Field*)> m_loader;
    std::function<void(db::Field&)> m_writer;
    std::function<void()> m_stateHandler;
    QList<QMetaObject::Connection> m_connections;
    DataSetEvents* m_events;
    bool m_loading = false;
    bool m_modified = false;
    bool m_quiet = false; // our own Edit() call: its notifications must not undo the user's input
};

} // namespace tsln::ui

namespace tsln::ui
{

// The binding every data-aware control offers (the second base of the control): data source,
// field name and the link. The control sets the link's loader, writer and state function.
class DataAwareControl
{
public:
    explicit DataAwareControl(QObject* control)
        : m_link(new FieldDataLink(control))
    {
    }

    db::DataSource* dataSource() const { return m_link->dataSource(); }
    void setDataSource(db::DataSource* source) { m_link->setDataSource(source); }
    QString dataField() const { return m_link->dataField(); }
    void setDataField(const QString& name) { m_link->setDataField(name); }
    db::Field* field() const { return m_link->field(); }
    FieldDataLink* dataLink() const { return m_link; }

protected:
    FieldDataLink* m_link; // owned by the control
};

} // namespace tsln::ui
