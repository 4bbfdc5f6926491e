#pragma once

#include "core/forms/uBaseDialogDBEdit.h"

#include <memory>

namespace Ui
{
class EdtUserPositiveAcct;
}
namespace tsln::db
{
class DataSource;
class Query;
} // namespace tsln::db

// One account in good standing that the user asks the bureaus to add to his report. Its status
// (letter printed or not) is shown but never changed here: printing the letter sets it.
class TfrmEdtUserPositiveAcct : public TfrmBaseDialogDBEdit
{
    Q_OBJECT
public:
    explicit TfrmEdtUserPositiveAcct(QObject* AOwner = nullptr);
    ~TfrmEdtUserPositiveAcct() override;

    void FormCreate() override;
    bool PrepareWindow() override;

    // Puts the focus on the first input of the tab shown.
    void PageControlChange();

    std::unique_ptr<Ui::EdtUserPositiveAcct> ui;
    tsln::db::Query* PosAcctStatus = nullptr;
    tsln::db::Query* AcctType = nullptr;
    // The item's history on the History page, once the dialog is prepared; goes with the dialog.
    class TFrmBrwsUserHistory* HistoryForm = nullptr;

protected:
    void QueryNewRecord() override;

private:
    void QueryAfterPost();
};
