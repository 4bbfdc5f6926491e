#pragma once

#include "core/forms/uBaseDialogDBEdit.h"

#include <memory>

namespace Ui
{
class EdtUserEmployer;
}

// One employer of a user; any number of them may be current.
class TfrmEdtUserEmployer : public TfrmBaseDialogDBEdit
{
    Q_OBJECT
public:
    explicit TfrmEdtUserEmployer(QObject* AOwner = nullptr);
    ~TfrmEdtUserEmployer() override;

    // Takes the user of Source's current row, not the current user.
    bool NewRecord(tsln::db::DataSource* Source) override;

    std::unique_ptr<Ui::EdtUserEmployer> ui;

protected:
    void QueryNewRecord() override { }
};
