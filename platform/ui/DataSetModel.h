#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QList>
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

// A column of a grid. Without a field name the column shows what `text` gives (a computed column,
// such as a status word made from two flags).
struct GridColumn {
    // DateTime: as wide as the longest date with its time of day, in the grid's font (width unused).
    enum class Unit { Characters, Pixels, DateTime };

    QString fieldName;
    QString title; // empty: the field's display label
    int width = 0; // 0: the field's display width in characters
    Unit unit = Unit::Characters;
    std::function<QString(const db::Query& dataSet, int row)> text; // overrides the field's text
};

GridColumn pixelColumn(const QString& fieldName, const QString& title, int pixels);
// A column of date-times with their time of day, each on one line.
GridColumn dateTimeColumn(const QString& fieldName, const QString& title);

// A read-only table over the rows of a data source's data set: one row per data-set row read so
// far, columns from a column list or, without one, from the visible fields. Cells show the
// field's display text. The model resets whenever the data set is opened, closed or re-read.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(QObject* parent = nullptr);
    ~DataSetModel() override;

    db::DataSource* dataSource() const { return m_source; }
    void setDataSource(db::DataSource* source);
    db::Query* dataSet() const;

    // Columns as given; an empty list means the visible fields of the data set.
    void setColumns(const QList<GridColumn>& columns);
    // The columns shown now (the visible fields filled in when no list was given).
    const QList<GridColumn>& columns() const { return m_shown; }
    db::Field* fieldOf(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // A long data set is shown as its rows are read: the view asks for more as it scrolls down.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Shows the rows the data set has read meanwhile (moving to a row reads up to it).
    void showRowsRead();

    // Reads the data set again (rows and columns).
    void reload();

signals:
    void reloaded();

private:
    void connectSource();
    bool dataSetActive() const;
    void currentRowChanged(db::Field* field);
    QList<GridColumn> visibleFieldColumns() const;
    QString cellText(int row, int column) const;

    QPointer<db::DataSource> m_source;
    DataSetEvents* m_events;
    QList<QMetaObject::Connection> m_connections;
    QList<GridColumn> m_given;
    QList<GridColumn> m_shown;
    int m_rows = 0;
    bool m_active = false;
};

} // namespace tsln::ui
