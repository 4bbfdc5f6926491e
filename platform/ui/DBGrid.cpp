/*
 * Shows a data source's rows in a read-only table and keeps the selected row and the query's
 * current record in step both ways. A DataChange with no field, or a model reload, calls
 * selectCurrentRow, which moves the selection while m_following is set, so onSelectedRowChanged
 * does not move the query back. A selection made by the user calls SetRecNo. Column widths come
 * from each GridColumn's unit, and the last column is stretched to the viewport on reload and
 * resize.
 */
#include "platform/ui/DBGrid.h"

#include "platform/db/DataSource.h"
#include "platform/db/FieldValues.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <numeric>

namespace tsln::ui
{
namespace
{
constexpr int kCellPadding = 4;

// The longest texts a date-time cell shows: two-digit month, day and hour, morning and afternoon.
QStringList longestDateTimes()
{
    // One time before noon and one after are formatted, so that both period markers are measured.
    QStringList texts;
    for (const QTime time : { QTime(10, 58, 58), QTime(22, 58, 58) })
        texts << db::textOfValue(db::FieldType::DateTime, QDateTime(QDate(2028, 12, 28), time));
    return texts;
}
} // namespace

int fittedLastColumnWidth(int clientWidth, const QList<int>& otherWidths)
{
    // Example: a client width of 500 with other columns of 100 and 150 gives 500 - 101 - 151 =
    // 248. The result can be negative; fitLastColumn raises it to the minimum section size.
    return std::accumulate(otherWidths.begin(), otherWidths.end(), clientWidth,
        [](int rest, int width) { return rest - (width + 1); });
}

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new DataSetModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    // The selected row stays visible when the grid has no focus.
    QPalette p = palette();
    for (QPalette::ColorRole role : { QPalette::Highlight, QPalette::HighlightedText })
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);

    connect(m_model, &DataSetModel::reloaded, this, &DBGrid::onReloaded);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) { guarded([&] { onSelectedRowChanged(current); }); });
}

void DBGrid::setDataSource(db::DataSource* source)
{
    // All connections to the previous source are dropped first, so that the old source no longer
    // moves the selection.
    for (const QMetaObject::Connection& c : std::as_const(m_sourceConnections))
        disconnect(c);
    m_sourceConnections.clear();
    if (source) {
        m_sourceConnections << connect(
            source, &db::DataSource::DataChange, this, [this](db::DataSource*, db::Field* field) {
                // A DataChange naming a field is one field's edit and leaves the selection alone;
                // one with no field re-selects the query's current row.
                if (!field)
                    selectCurrentRow();
            });
    }
    m_model->setDataSource(source);
}

void DBGrid::setColumns(const QList<GridColumn>& columns)
{
    m_model->setColumns(columns);
}

void DBGrid::setNoColumnFit(bool noFit)
{
    m_noColumnFit = noFit;
    // Turning fitting off leaves the widths as they are, while turning it on fits the last column
    // at once.
    if (!noFit)
        fitLastColumn();
}

int DBGrid::pixelWidth(const GridColumn& column) const
{
    if (column.unit == GridColumn::Unit::Pixels)
        return column.width;
    if (column.unit == GridColumn::Unit::DateTime) {
        int widest = 0;
        for (const QString& text : longestDateTimes())
            widest = std::max(widest, oneLineWidth(text));
        return widest;
    }
    // For character units, a width of 0 or less counts as 10 characters. For example, 8 characters
    // at 7 pixels per "0" give 8*7+4 = 60 pixels.
    const int chars = column.width > 0 ? column.width : 10;
    return chars * fontMetrics().horizontalAdvance(QLatin1Char('0')) + kCellPadding;
}

int DBGrid::oneLineWidth(const QString& text) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Measured unwrapped: a wrapping cell would answer the width of its longest line.
    option.features &= ~QStyleOptionViewItem::WrapText;
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = text;
    const int cell = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
    // The extra pixel is the grid line, matching the +1 per column in fittedLastColumnWidth.
    return cell + (showGrid() ? 1 : 0);
}

void DBGrid::fitLastColumn()
{
    const int count = m_model->columnCount();
    if (count == 0)
        return;
    QList<int> others;
    for (int i = 0; i < count - 1; ++i)
        others.append(columnWidth(i));
    const int width = fittedLastColumnWidth(viewport()->width(), others);
    setColumnWidth(count - 1, std::max(width, horizontalHeader()->minimumSectionSize()));
}

void DBGrid::onReloaded()
{
    applyColumnWidths();
    selectCurrentRow();
}

void DBGrid::applyColumnWidths()
{
    const QList<GridColumn>& columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, pixelWidth(columns.at(i)));
    if (!m_noColumnFit)
        fitLastColumn();
}

void DBGrid::selectCurrentRow()
{
    db::Query* query = m_model->dataSet();
    // RecNo counts from 1 and the model's rows from 0. An inactive or missing query gives -1,
    // which clears the selection.
    const int row = query && query->Active() ? query->RecNo() - 1 : -1;
    // The flag stays set to the end of this call, so the currentRowChanged this causes does not
    // move the query again.
    QScopedValueRollback following(m_following, true);
    if (row >= m_model->rowCount())
        m_model->showRowsRead(); // the data set moved to a row the grid has not shown yet
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
        return;
    }
    // The current column is kept, so moving to another row does not jump to the first column; with
    // no current index, column 0 is used.
    const int column = std::max(currentIndex().column(), 0);
    selectionModel()->setCurrentIndex(
        m_model->index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(m_model->index(row, column));
}

void DBGrid::onSelectedRowChanged(const QModelIndex& current)
{
    db::Query* query = m_model->dataSet();
    if (m_following || !current.isValid() || !query || !query->Active())
        return;
    // When the selection already matches the current record, as after selectCurrentRow, no
    // SetRecNo is needed.
    if (current.row() + 1 == query->RecNo())
        return;
    try {
        query->SetRecNo(current.row() + 1);
    } catch (...) {
        // The data set did not move (a pending edit failed to post): the selection goes back to
        // its row once the view has finished the selection it is making now.
        QMetaObject::invokeMethod(this, &DBGrid::selectCurrentRow, Qt::QueuedConnection);
        // The error is rethrown to the guarded call in the constructor's connection.
        throw;
    }
}

bool DBGrid::consumeKey(void (DBGrid::*signal)())
{
    // With no receiver, the key is not consumed and QTableView handles it as usual.
    if (!isSignalConnected(QMetaMethod::fromSignal(signal)))
        return false;
    (this->*signal)(); // emits it
    return true;
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Only Ctrl alone with Delete counts; with other modifiers added, the key goes to the table
    // view.
    const bool ctrlDelete = key == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier;
    const bool consumed = (key == Qt::Key_Return || key == Qt::Key_Enter) ? consumeKey(&DBGrid::enterPressed)
        : key == Qt::Key_Insert                                           ? consumeKey(&DBGrid::insertPressed)
        : ctrlDelete                                                      ? consumeKey(&DBGrid::deletePressed)
                                                                          : false;
    if (consumed)
        event->accept();
    else
        QTableView::keyPressEvent(event);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // Emitted after QTableView's own handling, so the view has finished its selection before the
    // form's handler runs.
    emit dblClick();
}

bool DBGrid::viewportEvent(QEvent* event)
{
    const bool result = QTableView::viewportEvent(event);
    // The viewport's resize, rather than the widget's, is what changes the client width that the
    // fit uses.
    if (event->type() == QEvent::Resize && !m_noColumnFit)
        fitLastColumn();
    return result;
}

} // namespace tsln::ui
