/*
 * Tests the user worksheet form, which lists one user's income and expense rows from USERWSITEM,
 * checks typed amounts, and shows formatted totals. SetUp adds two users and makes the first the
 * current one. Each test inserts rows with SQL before calling open(), because the form reads its
 * rows and totals when it is prepared. Edits go through the grid models as a cell editor would
 * write them, and buttons are clicked to insert, post, delete and close. TearDown deletes any form
 * still open; the QPointer turns null once a form has destroyed itself.
 */
#include "tests/records/RecordsFixture.h"

#include "records/uUserWorksheet.h"
#include "ui_UserWorksheet.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace tsln;

namespace
{

class Worksheet : public test::RecordsFixture
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        // The first user becomes the current user; the second owns rows that must never show.
        CurrentUserId = addUser("Ann", "Lee");
        otherUser = addUser("Bob", "Ray");
    }

    void addItem(int user, const char* type, const QString& name, const QString& amount)
    {
        // The amount goes into the SQL unquoted, so it is stored as a number; for example
        // addItem(id, "E", "Gym", "30") stores ITEMTYPE 'E', NAME 'Gym' and AMOUNT 30.
        exec(QString("INSERT INTO USERWSITEM (USERID, ITEMTYPE, NAME, AMOUNT) VALUES (%1, '%2', '%3', %4)")
                 .arg(user)
                 .arg(type, name, amount));
    }

    TfrmUserWorksheet* open()
    {
        form = CreateForm<TfrmUserWorksheet>();
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_TRUE(form->PrepareWindow());
        return form;
    }

    void TearDown() override
    {
        // If the form has already closed itself, the QPointer is null and deleting null does
        // nothing, so this works either way.
        delete form.data();
        RecordsFixture::TearDown();
    }

    // Types into a cell of a grid as the cell editor does when it is left.
    static bool type(QTableView* grid, int row, int column, const QString& text)
    {
        // setData returns false when the model refuses the text, and the tests use that to see a
        // refused amount.
        return grid->model()->setData(grid->model()->index(row, column), text, Qt::EditRole);
    }

    QStringList totals() const
    {
        // The order matches TotalsCase::totals: income, expenses, balance.
        return { form->ui->lblIncome->text(), form->ui->lblExpend->text(), form->ui->lblBalance->text() };
    }

    int otherUser = 0;
    // A QPointer, so a form that deletes itself on close leaves this null rather than dangling.
    QPointer<TfrmUserWorksheet> form;
};

struct TotalsCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> items; // type, amount
    QStringList totals; // income, expenses, balance
};

// Makes gtest print a case by its name instead of by its bytes.
void PrintTo(const TotalsCase& c, std::ostream* os)
{
    *os << c.name;
}

class Totals : public Worksheet, public ::testing::WithParamInterface<TotalsCase>
{
};

// Totals add the stored amounts to the ten-thousandth and round once, halves away from zero.
TEST_P(Totals, AreSummedOverAllRowsAndRoundedOnce)
{
    // Numbers the rows "Item 1", "Item 2" and so on, so no two rows share a name.
    int n = 0;
    for (const auto& [type, amount] : GetParam().items)
        addItem(CurrentUserId, type, QString("Item %1").arg(++n), amount);
    open();
    EXPECT_EQ(totals(), GetParam().totals);
}

INSTANTIATE_TEST_SUITE_P(Worksheet, Totals,
    ::testing::Values(TotalsCase { "NoRows", {}, { "0.00", "0.00", "0.00" } },
        TotalsCase { "NegativeBalance", { { "I", "1234.50" }, { "E", "1300.00" } },
            { "1,234.50", "1,300.00", "-65.50" } },
        TotalsCase { "SeveralRows", { { "I", "2000" }, { "I", "450.25" }, { "E", "800" }, { "E", "99.99" } },
            { "2,450.25", "899.99", "1,550.26" } },
        // Each total rounds on its own; the balance comes from the unrounded totals.
        TotalsCase { "FourDecimals", { { "I", "0.0050" }, { "E", "0.0049" } }, { "0.01", "0.00", "0.00" } },
        TotalsCase {
            "FourDecimalsAddUp", { { "I", "10.0049" }, { "I", "10.0049" } }, { "20.01", "0.00", "20.01" } }),
    [](const auto& info) { return std::string(info.param.name); });

// DBGrid1 holds incomes and DBGrid2 expenses; the other user's rows are in the table, but neither
// grid may show them.
TEST_F(Worksheet, OnlyTheCurrentUsersRowsShow)
{
    addItem(CurrentUserId, "I", "Salary", "2000");
    addItem(otherUser, "I", "Pension", "900");
    addItem(otherUser, "E", "Rent", "700");
    open();
    EXPECT_EQ(form->ui->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(form->ui->DBGrid1->model()->index(0, 0).data().toString(), "Salary");
    EXPECT_EQ(form->ui->DBGrid1->model()->index(0, 1).data().toString(), "2,000.00");
    EXPECT_EQ(form->ui->DBGrid2->model()->rowCount(), 0);
    EXPECT_EQ(totals(), (QStringList { "2,000.00", "0.00", "2,000.00" }));
}

TEST_F(Worksheet, ANewExpenseIsTheCurrentUsersAndCountsAtOnce)
{
    addItem(CurrentUserId, "I", "Salary", "2000");
    open();
    // Inserting makes one pending row, and Post is enabled while it is unsaved.
    form->ui->btnInsert2->click();
    QTableView* grid = form->ui->DBGrid2;
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_TRUE(form->ui->btnPost2->isEnabled());
    ASSERT_TRUE(type(grid, 0, 0, "Car loan"));
    ASSERT_TRUE(type(grid, 0, 1, "1,300.00"));
    form->ui->btnPost2->click();

    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERWSITEM WHERE ITEMTYPE = 'E'"), 1);
    EXPECT_EQ(text("SELECT NAME FROM USERWSITEM WHERE ITEMTYPE = 'E'"), "Car loan");
    EXPECT_EQ(scalar("SELECT USERID FROM USERWSITEM WHERE ITEMTYPE = 'E'"), CurrentUserId);
    // The typed "1,300.00" is stored as the number 1300, which SQLite reads back as the text
    // "1300".
    EXPECT_EQ(text("SELECT AMOUNT FROM USERWSITEM WHERE ITEMTYPE = 'E'"), "1300");
    EXPECT_EQ(totals(), (QStringList { "2,000.00", "1,300.00", "700.00" }));
    // Once posted there is nothing pending, so Post is disabled again.
    EXPECT_FALSE(form->ui->btnPost2->isEnabled());
    EXPECT_TRUE(messages.empty());
}

TEST_F(Worksheet, AnAmountThatIsNoNumberIsRefused)
{
    open();
    form->ui->btnInsert1->click();
    // The amount is refused with one warning, and since the row was never posted the table stays
    // empty.
    EXPECT_FALSE(type(form->ui->DBGrid1, 0, 1, "lots"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERWSITEM"), 0);
}

// An amount is read as typed for money, or refused with a message naming the column and quoting
// the text; the refused text comes back into the cell's editor.
TEST_F(Worksheet, TypedAmountsAreStoredAsMeantOrRefusedAsTyped)
{
    // Stored values are shown as SQLite returns them as text, with trailing zeros gone: 1234.50
    // comes back as "1234.5".
    const struct {
        const char* typed;
        const char* stored; // empty when refused
    } cases[] = {
        { "1,234.50", "1234.5" },
        { "$2,000", "2000" },
        { "-65.50", "-65.5" }, // a refund lowers the total
        { "999,999,999.99", "999999999.99" },
        { "1,45o", "" },
        { "12.345", "" },
        { "99999999999999999", "" },
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        // Each pass starts from an empty table and reopens Income, so the inserted row is always
        // row 0.
        exec("DELETE FROM USERWSITEM");
        form->Income->Close();
        form->Income->Open();
        form->ui->btnInsert1->click();
        ASSERT_TRUE(type(form->ui->DBGrid1, 0, 0, "Salary"));
        const bool taken = type(form->ui->DBGrid1, 0, 1, c.typed);
        if (*c.stored) {
            EXPECT_TRUE(taken);
            form->ui->btnPost1->click();
            EXPECT_EQ(text("SELECT AMOUNT FROM USERWSITEM"), c.stored);
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_FALSE(taken);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].text.startsWith(QString("'%1' is not an amount for Amount.").arg(c.typed)))
                << messages[0].text.toStdString();
            // Polls until the editor is back on the amount cell, since it may reopen only after
            // the refusal is handled.
            QTRY_VERIFY(form->ui->DBGrid1->indexWidget(form->ui->DBGrid1->model()->index(0, 1)));
            auto* editor = qobject_cast<QLineEdit*>(
                form->ui->DBGrid1->indexWidget(form->ui->DBGrid1->model()->index(0, 1)));
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->text(), c.typed);
            // Cancel drops the pending row, so nothing of this pass is left for the next one.
            form->ui->btnCancel1->click();
        }
    }
}

// Two incomes at the largest amount add up without overflow.
TEST_F(Worksheet, TotalsAtTheLargestAmounts)
{
    // The incomes add to 1,999,999,999.98, and the balance is that minus 999,999,999.99.
    addItem(CurrentUserId, "I", "Salary", "999999999.99");
    addItem(CurrentUserId, "I", "Bonus", "999999999.99");
    addItem(CurrentUserId, "E", "Rent", "999999999.99");
    open();
    EXPECT_EQ(totals(), (QStringList { "1,999,999,999.98", "999,999,999.99", "999,999,999.99" }));
}

// Identical rows are told apart by their key: a delete or an edit touches only the chosen one.
TEST_F(Worksheet, IdenticalRowsAreDeletedAndEditedOneByOne)
{
    addItem(CurrentUserId, "E", "Gym", "30");
    addItem(CurrentUserId, "E", "Gym", "30");
    addItem(CurrentUserId, "E", "Phone", "45");
    open();
    QTableView* grid = form->ui->DBGrid2;
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(totals()[1], "105.00");

    // Grid row index 1 is the dataset's second record, since RecNo counts from 1.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    ASSERT_EQ(form->Expenses->RecNo(), 2);
    form->ui->btnDelete2->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERWSITEM WHERE NAME = 'Gym'"), 1);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(totals()[1], "75.00");
    // After the delete, the current record moves to the row that followed the deleted one.
    EXPECT_EQ(form->Expenses->FieldByName("NAME")->AsString(), "Phone") << "the grid keeps its place";

    addItem(CurrentUserId, "E", "Gym", "30");
    // Reopens the form so the newly added third Gym row is loaded.
    delete form.data();
    open();
    grid = form->ui->DBGrid2;
    ASSERT_TRUE(type(grid, 0, 1, "35"));
    form->ui->btnPost2->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERWSITEM WHERE NAME = 'Gym' AND AMOUNT = 35"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERWSITEM WHERE NAME = 'Gym' AND AMOUNT = 30"), 1);
    // One Gym row now holds 35, so the expenses come to 35 + 30 + 45 = 110.
    EXPECT_EQ(totals()[1], "110.00");
}

TEST_F(Worksheet, ARowTypedButNotSavedIsSavedOnClose)
{
    open();
    form->ui->btnInsert1->click();
    ASSERT_TRUE(type(form->ui->DBGrid1, 0, 0, "Side job"));
    ASSERT_TRUE(type(form->ui->DBGrid1, 0, 1, "250"));
    // Closing posts the pending row; the form then destroys itself, and QTRY_VERIFY waits until
    // the QPointer is null.
    form->btnClose->click();
    QTRY_VERIFY(form.isNull());
    EXPECT_EQ(text("SELECT NAME FROM USERWSITEM WHERE ITEMTYPE = 'I' AND USERID = "
                  + QString::number(CurrentUserId)),
        "Side job");
}

TEST_F(Worksheet, ARowAddedAndLeftEmptyIsNotStored)
{
    open();
    form->ui->btnInsert1->click();
    form->btnClose->click();
    QTRY_VERIFY(form.isNull());
    // An inserted row with nothing typed in it leaves no row behind when the form closes.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERWSITEM"), 0);
}

} // namespace
