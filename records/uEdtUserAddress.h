#pragma once

#include "core/forms/uBaseDialogDBEdit.h"

#include <memory>

namespace Ui
{
class EdtUserAddress;
}

// One address of a user. A user has at most one current and one last address: saving a second
// one asks which should stay, and saving without any current address offers to make this one it.
class TfrmEdtUserAddress : public TfrmBaseDialogDBEdit
{
    Q_OBJECT
public:
    explicit TfrmEdtUserAddress(QObject* AOwner = nullptr);
    ~TfrmEdtUserAddress() override;

    // Takes the user of Source's current row, not the current user.
    bool NewRecord(tsln::db::DataSource* Source) override;

    std::unique_ptr<Ui::EdtUserAddress> ui;

    void DBCheckBox1Click();
    void DBCheckBox2Click();

protected:
    bool FormCloseQuery() override;
    void QueryNewRecord() override { }

private:
    void ApplyAddressRules();
};
