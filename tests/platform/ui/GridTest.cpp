/*
 * Tests DBGrid over a query of people sorted by name: its model shows the query's visible fields
 * and rows, optional column lists set titles, widths and computed text, and the grid selection and
 * the data set's current row follow each other. Rows track the data set as it is reopened,
 * appended to, posted, deleted and read in portions for long lists. The last column is stretched
 * to the viewport unless column fit is off. Key presses and double clicks come out as signals.
 */
#include "DataAwareFixture.h"

#include "platform/db/Field.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBGrid.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

using namespace tsln;
using tsln::ui::DBGrid;
using tsln::ui::GridColumn;

namespace
{

class Grid : public test::DataAwareFixture
{
protected:
    void SetUp() override
    {
        DataAwareFixture::SetUp();
        people.SetConnection(connection.get());
        // Ordered by name, the rows are Ann, Bob and Cy, so row 0 is person 1 and row 1 has a NULL
        // birthdate.
        people.SetSQL({ "SELECT PERSONID, NAME, BDATE FROM PERSON", "ORDER BY NAME" });
        peopleSource.SetDataSet(&people);
        grid.setDataSource(&peopleSource);
        grid.resize(400, 200);
    }

    QString cell(int row, int column) const { return grid.model()->index(row, column).data().toString(); }
    QString title(int column) const { return grid.model()->headerData(column, Qt::Horizontal).toString(); }
    int selectedRow() const
    {
        const QModelIndexList rows = grid.selectionModel()->selectedRows();
        // Returns -1 when no row, or more than one row, is selected.
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    void showGrid()
    {
        grid.show();
        // Mouse and selection checks need the grid exposed on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    db::Query people { nullptr };
    db::DataSource peopleSource;
    DBGrid grid;
};

TEST_F(Grid, ShowsVisibleFieldsWithTheirDisplayText)
{
    // Fields hidden and labelled once the query has opened, as forms do.
    people.SetHandler(db::DataSetEvent::AfterOpen, [](db::Query& q) {
        q.FieldByName("PERSONID")->SetVisible(false);
        q.FieldByName("BDATE")->SetDisplayLabel("Birthdate");
    });
    people.Open();
    // With PERSONID hidden, NAME and BDATE are left; NAME has no label set, so it is titled by its
    // field name.
    ASSERT_EQ(grid.model()->columnCount(), 2);
    ASSERT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(title(0), "NAME");
    EXPECT_EQ(title(1), "Birthdate");
    EXPECT_EQ(cell(0, 0), "Ann");
    // Cells show the field's display text, here the date as MM/DD/YYYY.
    EXPECT_EQ(cell(0, 1), "03/07/1980");
    EXPECT_EQ(cell(1, 1), ""); // NULL
    EXPECT_EQ(cell(2, 0), "Cy");
}

TEST_F(Grid, ColumnListGivesTitlesWidthsAndComputedText)
{
    // Fit is off so the last column keeps the width it was given, which can then be checked.
    grid.setNoColumnFit(true);
    // A column with an empty field name and a function computes its text per row from the query. A
    // column with no title takes its field name.
    grid.setColumns({
        { "NAME", "Name", 120, GridColumn::Unit::Pixels, {} },
        { "", "Status", 10, GridColumn::Unit::Characters,
            [](const db::Query& q, int row) {
                return q.FieldByName("BDATE")->ValueAt(row).isNull() ? QString("Unknown") : QString("Known");
            } },
        { "BDATE", {}, 0, GridColumn::Unit::Characters, {} },
    });
    people.Open();
    ASSERT_EQ(grid.model()->columnCount(), 3);
    EXPECT_EQ(title(0), "Name");
    EXPECT_EQ(title(1), "Status");
    EXPECT_EQ(title(2), "BDATE");
    EXPECT_EQ(cell(0, 1), "Known");
    EXPECT_EQ(cell(1, 1), "Unknown");
    EXPECT_EQ(grid.columnWidth(0), 120);
    const int digit = grid.fontMetrics().horizontalAdvance('0');
    // A width in characters is that many digit advances plus 4 pixels; for example, 10 characters
    // with 7-pixel digits give 74.
    EXPECT_EQ(grid.columnWidth(1), 10 * digit + 4);
    EXPECT_EQ(grid.columnWidth(2), 18 * digit + 4); // a date-time field's own display width
}

TEST_F(Grid, SelectionAndDataSetFollowEachOther)
{
    people.Open();
    showGrid();
    // Opening the query selects the first row.
    EXPECT_EQ(selectedRow(), 0);

    people.Last();
    EXPECT_EQ(selectedRow(), 2);
    people.Prior();
    EXPECT_EQ(selectedRow(), 1);

    const QRect firstRow = grid.visualRect(grid.model()->index(0, 1));
    // Clicking row 0 makes record 1 current, and Down moves the data set on to Bob.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, firstRow.center());
    EXPECT_EQ(people.RecNo(), 1);
    EXPECT_EQ(people.FieldByName("NAME")->AsString(), "Ann");

    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(people.FieldByName("NAME")->AsString(), "Bob");
}

// A pending bad date on the current row stops the move to another row. The error reaches the
// exception hook, RecNo and the selection stay on the first row, and the data set stays in Edit.
TEST_F(Grid, ARowThatCannotBePostedKeepsTheSelectionOnIt)
{
    people.Open();
    showGrid();
    ui::DBDateEdit edit;
    edit.setDataSource(&peopleSource);
    edit.setDataField("BDATE");
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, "13452020");

    const QRect lastRow = grid.visualRect(grid.model()->index(2, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, lastRow.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList({ "BDATE is not a valid date. Please enter it as MM/DD/YYYY." }));
    EXPECT_EQ(people.RecNo(), 1);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(people.State(), db::DataSetState::Edit);
}

// A row inserted behind the open query is not shown until the query is closed and opened again. A
// row appended and posted through the query shows at once.
TEST_F(Grid, ReloadsWhenTheDataSetIsReadAgain)
{
    people.Open();
    connection->exec("INSERT INTO PERSON (NAME) VALUES ('Abe')");
    EXPECT_EQ(grid.model()->rowCount(), 3);
    people.Close();
    EXPECT_EQ(grid.model()->rowCount(), 0);
    people.Open();
    ASSERT_EQ(grid.model()->rowCount(), 4);
    // Abe sorts first by name, so it is row 0.
    EXPECT_EQ(cell(0, 1), "Abe");

    people.Append();
    people.FieldByName("NAME")->SetAsString("Zed");
    people.Post();
    EXPECT_EQ(grid.model()->rowCount(), 5);
}

// A long list is shown as its rows are read: scrolling down reads on, and moving the data set to
// a row not shown yet shows it.
TEST_F(Grid, ALongListShowsEveryRowAsTheGridReachesIt)
{
    // Adds 200 people named Zed 001 to Zed 200 after the three existing ones, 203 rows in all; the
    // zero padding keeps name order equal to number order.
    connection->exec("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 200)"
                     " INSERT INTO PERSON (NAME) SELECT 'Zed ' || substr('00' || i, -3) FROM k;");
    constexpr int Rows = 203;
    people.Open();
    showGrid();
    // Each scroll to the bottom lets the model read on, and the loop stops after at most Rows
    // rounds even if the count stops growing.
    for (int i = 0; i < Rows && grid.model()->rowCount() < Rows; ++i) {
        grid.scrollToBottom();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(grid.model()->rowCount(), Rows);
    EXPECT_EQ(cell(Rows - 1, 1), "Zed 200");
    EXPECT_FALSE(grid.model()->canFetchMore({}));

    const QRect lastRow = grid.visualRect(grid.model()->index(Rows - 1, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, lastRow.center());
    EXPECT_EQ(people.RecNo(), Rows);
    EXPECT_EQ(people.FieldByName("NAME")->AsString(), "Zed 200");
    // Deleting the current last row leaves the selection on the new last row, Zed 199.
    people.Delete();
    EXPECT_EQ(grid.model()->rowCount(), Rows - 1);
    EXPECT_EQ(selectedRow(), Rows - 2);
    EXPECT_EQ(cell(Rows - 2, 1), "Zed 199");

    people.Close();
    // After reopening, Last and SetRecNo must bring the grid to rows not shown yet; the selected
    // row index is RecNo minus 1.
    people.Open();
    EXPECT_EQ(people.RecordCount(), Rows - 1);
    people.Last();
    EXPECT_EQ(selectedRow(), Rows - 2);
    EXPECT_EQ(cell(Rows - 2, 1), "Zed 199");
    people.SetRecNo(100);
    EXPECT_EQ(selectedRow(), 99);
}

TEST_F(Grid, LastColumnFillsTheClientWidth)
{
    struct Case {
        QList<GridColumn> columns;
    };
    const QList<Case> cases = {
        { { { "NAME", {}, 0, GridColumn::Unit::Characters, {} } } }, // one column takes the whole width
        { { { "PERSONID", {}, 50, GridColumn::Unit::Pixels, {} },
            { "NAME", {}, 80, GridColumn::Unit::Pixels, {} },
            { "BDATE", {}, 10, GridColumn::Unit::Pixels, {} } } },
    };
    people.Open();
    showGrid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns.size());
        grid.setColumns(c.columns);
        // Two sizes check that the fit is redone when the grid is resized.
        for (int width : { 400, 520 }) {
            grid.resize(width, 200);
            QCoreApplication::processEvents();
            const int client = grid.viewport()->width();
            int used = 0;
            // Each column before the last counts its width plus one pixel.
            for (int i = 0; i + 1 < grid.model()->columnCount(); ++i)
                used += grid.columnWidth(i) + 1;
            EXPECT_EQ(grid.columnWidth(grid.model()->columnCount() - 1), client - used);
        }
    }
}

TEST_F(Grid, NoColumnFitKeepsTheLastColumnAsGiven)
{
    grid.setNoColumnFit(true);
    grid.setColumns({ { "NAME", {}, 60, GridColumn::Unit::Pixels, {} } });
    people.Open();
    showGrid();
    grid.resize(500, 200);
    QCoreApplication::processEvents();
    // With fit off, the single column keeps 60 pixels although the grid is 500 wide.
    EXPECT_EQ(grid.columnWidth(0), 60);
}

TEST(GridFit, LastColumnWidthRule)
{
    struct Case {
        int client;
        QList<int> others;
        int expected;
    };
    // Each other column costs its width plus one: 300 - 101 = 199, and 400 - (51 + 81 + 11) = 257.
    // With no other columns the whole 300 is left, and the rule itself can go negative: 100 - 151
    // = -51.
    const Case cases[] = {
        { 300, {}, 300 }, { 300, { 100 }, 199 }, { 400, { 50, 80, 10 }, 257 },
        { 100, { 150 }, -51 }, // the rule itself; the grid keeps a minimum section size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        EXPECT_EQ(ui::fittedLastColumnWidth(c.client, c.others), c.expected);
    }
}

TEST_F(Grid, KeysAndDoubleClickAreSignalledAndConsumed)
{
    people.Open();
    showGrid();
    QSignalSpy enter(&grid, &DBGrid::enterPressed);
    QSignalSpy insert(&grid, &DBGrid::insertPressed);
    QSignalSpy erase(&grid, &DBGrid::deletePressed);
    QSignalSpy dbl(&grid, &DBGrid::dblClick);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QSignalSpy* spy;
    };
    const Case cases[] = { { Qt::Key_Return, {}, &enter }, { Qt::Key_Enter, {}, &enter },
        { Qt::Key_Insert, {}, &insert }, { Qt::Key_Delete, Qt::ControlModifier, &erase } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const qsizetype before = c.spy->count();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        // The event starts ignored, so isAccepted shows the grid accepted it. Ctrl+Delete, not
        // Delete alone, is the case for deletePressed.
        press.ignore();
        QCoreApplication::sendEvent(&grid, &press);
        EXPECT_EQ(c.spy->count(), before + 1);
        EXPECT_TRUE(press.isAccepted());
    }
    const QPoint secondRow = grid.visualRect(grid.model()->index(1, 0)).center();
    // The double click also moves the data set to the clicked row 1, which is record 2.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, secondRow);
    EXPECT_EQ(dbl.count(), 1);
    EXPECT_EQ(people.RecNo(), 2);
}

} // namespace
