#pragma once

#include "core/forms/uBaseEmbeddedClosable.h"

#include <memory>

namespace Ui
{
class UserWorksheet;
}
namespace tsln::db
{
class DataSource;
class Query;
} // namespace tsln::db

// The current user's monthly income sources and expenses (USERWSITEM), each in an editable
// grid with its navigator, with the two totals and the balance. Embedded in the main window.
class TfrmUserWorksheet : public TfrmBaseEmbeddedClosable
{
    Q_OBJECT
public:
    explicit TfrmUserWorksheet(QObject* AOwner = nullptr);
    ~TfrmUserWorksheet() override;

    void FormCreate() override;
    bool PrepareWindow() override;
    // The totals of both grids and the balance, over all rows, in hundredths.
    void RecalcTotals();

    std::unique_ptr<Ui::UserWorksheet> ui;
    tsln::db::Query* Income = nullptr;
    tsln::db::Query* Expenses = nullptr;
    tsln::db::DataSource* IncomeSource = nullptr;
    tsln::db::DataSource* ExpensesSource = nullptr;

protected:
    // A row typed but not yet saved is saved before the worksheet closes; when it cannot be, the
    // worksheet stays open with the message.
    bool FormCloseQuery() override;

private:
    void PostPendingRows();
};
