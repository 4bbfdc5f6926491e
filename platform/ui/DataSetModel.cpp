/*
 * Presents a data source's current data set as a read-only Qt table model that grows as rows are
 * read. reload resets the model: it records whether the data set is active, counts the rows read
 * so far, and takes the columns from the given list or the visible fields, filling in zero widths
 * from the fields. canFetchMore and fetchMore let a view pull further rows in batches, and
 * showRowsRead announces rows the data set read by itself. DataSetChanged, open and close, and the
 * relayed AfterOpen trigger reload; DataChange only refreshes the current row.
 */
#include "platform/ui/DataSetModel.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DataSetEvents.h"

namespace tsln::ui
{
namespace
{
bool isNumeric(db::FieldType type)
{
    return type == db::FieldType::Integer || type == db::FieldType::Float || type == db::FieldType::Currency;
}
} // namespace

DataSetModel::DataSetModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_events(new DataSetEvents(this))
{
    // Forms hide fields and set their labels in AfterOpen handlers: take the columns again then.
    connect(m_events, &DataSetEvents::afterOpen, this, &DataSetModel::reload);
}

DataSetModel::~DataSetModel() = default;

void DataSetModel::setDataSource(db::DataSource* source)
{
    m_source = source;
    connectSource();
    reload();
}

void DataSetModel::connectSource()
{
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_events->setDataSource(m_source);
    if (!m_source)
        return;
    m_connections << connect(m_source, &db::DataSource::DataSetChanged, this, [this] { reload(); });
    // Opening and closing change the rows; Edit and Insert do not.
    m_connections << connect(m_source, &db::DataSource::StateChange, this, [this] {
        // Example: going from Browse to Edit leaves Active true, equal to m_active, so nothing
        // resets; closing turns Active false and resets to zero rows.
        if (dataSetActive() != m_active)
            reload();
    });
    m_connections << connect(m_source, &db::DataSource::DataChange, this,
        [this](db::DataSource*, db::Field* field) { currentRowChanged(field); });
}

db::Query* DataSetModel::dataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

bool DataSetModel::dataSetActive() const
{
    db::Query* query = dataSet();
    return query && query->Active();
}

void DataSetModel::setColumns(const QList<GridColumn>& columns)
{
    m_given = columns;
    reload();
}

db::Field* DataSetModel::fieldOf(int column) const
{
    db::Query* query = dataSet();
    // Null while the data set is closed or the column is out of range, so callers check the
    // result.
    if (!query || !query->Active() || column < 0 || column >= m_shown.size())
        return nullptr;
    return query->FindField(m_shown.at(column).fieldName);
}

void DataSetModel::reload()
{
    beginResetModel();
    m_active = dataSetActive();
    // Only rows already read are counted; further rows come through fetchMore.
    m_rows = m_active ? dataSet()->RowsRead() : 0;
    m_shown = m_given.isEmpty() ? visibleFieldColumns() : m_given;
    for (int i = 0; i < m_shown.size(); ++i) {
        const db::Field* field = fieldOf(i);
        // Example: a column given with width 0 takes its field's DisplayWidth; a column with no
        // matching field keeps 0.
        if (m_shown[i].width == 0 && field)
            m_shown[i].width = field->DisplayWidth();
    }
    endResetModel();
    emit reloaded();
}

GridColumn pixelColumn(const QString& fieldName, const QString& title, int pixels)
{
    return { fieldName, title, pixels, GridColumn::Unit::Pixels, nullptr };
}

GridColumn dateTimeColumn(const QString& fieldName, const QString& title)
{
    return { fieldName, title, 0, GridColumn::Unit::DateTime, nullptr };
}

QList<GridColumn> DataSetModel::visibleFieldColumns() const
{
    QList<GridColumn> columns;
    db::Query* query = dataSet();
    if (!query || !query->Active())
        return columns;
    for (int i = 0; i < query->FieldCount(); ++i) {
        const db::Field* field = query->Fields(i);
        if (field->Visible())
            columns.append({ field->FieldName(), field->DisplayLabel(), field->DisplayWidth(),
                GridColumn::Unit::Characters, {} });
    }
    return columns;
}

void DataSetModel::currentRowChanged(db::Field*)
{
    db::Query* query = dataSet();
    if (!query || !query->Active() || m_shown.isEmpty())
        return;
    // RecNo counts from 1 and model rows from 0, so record 1 is row 0.
    const int row = query->RecNo() - 1;
    // Moving to a record past the rows shown means the data set has read more rows; those are
    // announced first so that the row exists in the model.
    if (row >= m_rows)
        showRowsRead();
    if (row >= 0 && row < m_rows)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const
{
    const db::Query* query = dataSet();
    // Example: 300 rows read and 256 shown gives true; 300 read and shown, with AllRowsRead true,
    // gives false.
    return !parent.isValid() && m_active && query && query->Active()
        && (m_rows < query->RowsRead() || !query->AllRowsRead());
}

void DataSetModel::fetchMore(const QModelIndex& parent)
{
    // A few screens at a time: reading is cheap, telling the view of new rows is not.
    constexpr int RowsPerFetch = 256;
    db::Query* query = dataSet();
    if (!canFetchMore(parent))
        return;
    // Reads only when every row read is already shown; otherwise the rows read meanwhile are shown
    // without reading more.
    if (m_rows >= query->RowsRead())
        query->ReadMoreRows(RowsPerFetch);
    showRowsRead();
}

void DataSetModel::showRowsRead()
{
    const db::Query* query = dataSet();
    if (!m_active || !query || !query->Active() || query->RowsRead() <= m_rows)
        return;
    // Example: with 256 rows shown and 512 read, rows 256 to 511 are inserted.
    beginInsertRows({}, m_rows, query->RowsRead() - 1);
    m_rows = query->RowsRead();
    endInsertRows();
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QString DataSetModel::cellText(int row, int column) const
{
    const GridColumn& c = m_shown.at(column);
    if (c.text)
        return c.text(*dataSet(), row);
    const db::Field* field = fieldOf(column);
    return field ? field->TextAt(row) : QString();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_shown.size())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const db::Field* field = fieldOf(index.column());
        // Computed columns keep the default alignment even over numeric fields, since their text
        // need not be a number.
        if (field && isNumeric(field->DataType()) && !m_shown.at(index.column()).text)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_shown.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& c = m_shown.at(section);
    // An empty title falls back to the field's display label, or to the field name when no such
    // field is found.
    if (!c.title.isEmpty())
        return c.title;
    const db::Field* field = fieldOf(section);
    return field ? field->DisplayLabel() : c.fieldName;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace tsln::ui
