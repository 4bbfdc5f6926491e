#pragma once

#include "platform/ui/DataSetModel.h"

#include <QTableView>

namespace tsln::ui
{

// The width the last column gets so that the columns fill the client width: the client width
// minus the sum of (width + 1) of all the other columns (one pixel per grid line).
int fittedLastColumnWidth(int clientWidth, const QList<int>& otherWidths);

// A read-only grid over a data source: whole rows selected (shown also without focus), the
// selected row and the data set's current row following each other, the rows re-read whenever the
// data set is. The last column is stretched to the client width unless noColumnFit is set.
// Enter, Insert and double-clicks are signalled for the form's handlers; a key with a connected
// signal is consumed.
class DBGrid : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(bool noColumnFit READ noColumnFit WRITE setNoColumnFit)
public:
    explicit DBGrid(QWidget* parent = nullptr);

    db::DataSource* dataSource() const { return m_model->dataSource(); }
    void setDataSource(db::DataSource* source);
    DataSetModel* dataSetModel() const { return m_model; }

    // Columns with titles and widths; an empty list shows the visible fields.
    void setColumns(const QList<GridColumn>& columns);

    bool noColumnFit() const { return m_noColumnFit; }
    void setNoColumnFit(bool noFit);
    // Applies fittedLastColumnWidth to the last column.
    void fitLastColumn();
    // A column's width in pixels (characters are counted in the width of "0").
    int pixelWidth(const GridColumn& column) const;

signals:
    void dblClick();
    void enterPressed();
    void insertPressed();
    // Ctrl+Delete: the grid deletes nothing itself, so that a list's own delete (with its rules)
    // is the only one.
    void deletePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The width a column needs to show Text on one line: the cell's margins and its grid line too.
    int oneLineWidth(const QString& text) const;
    void onReloaded();
    void applyColumnWidths();
    void selectCurrentRow();
    void onSelectedRowChanged(const QModelIndex& current);
    bool consumeKey(void (DBGrid::*signal)());

    DataSetModel* m_model;
    QList<QMetaObject::Connection> m_sourceConnections;
    bool m_noColumnFit = false;
    bool m_following = false; // the selection is being moved to the data set's row
};

} // namespace tsln::ui
