#pragma once

#include "core/forms/uBaseDialogDBEdit.h"

#include <memory>

namespace Ui
{
class EdtUserCreditor;
}

// One creditor the user writes to: the address his letters go to and the account they are about.
// The creditor list and the creditor communication wizard add creditors through it.
class TFrmEdtUserCreditor : public TfrmBaseDialogDBEdit
{
    Q_OBJECT
public:
    explicit TFrmEdtUserCreditor(QObject* AOwner = nullptr);
    ~TFrmEdtUserCreditor() override;

    void FormCreate() override;
    bool PrepareWindow() override;

    std::unique_ptr<Ui::EdtUserCreditor> ui;
    // The item's history on the History page, once the dialog is prepared; goes with the dialog.
    class TFrmBrwsUserHistory* HistoryForm = nullptr;

private:
    void QueryAfterPost();
};
