#pragma once

#include "core/forms/uBaseDialogDBEdit.h"

#include <memory>

class GridList;
namespace tsln::ui
{
class DBGrid;
}
namespace Ui
{
class EdtUser;
}

// The user's profile: name, birth date, SSN and phone, with the grids of the user's addresses and
// employers, each edited in a dialog of its own.
class TfrmEdtuser : public TfrmBaseDialogDBEdit
{
    Q_OBJECT
public:
    explicit TfrmEdtuser(QObject* AOwner = nullptr);
    ~TfrmEdtuser() override;

    // A new user saved by adding an address or employer exists whatever button closes the dialog,
    // so the caller is told it was confirmed and can show and select that user.
    bool ExecuteWindow() override;

    std::unique_ptr<Ui::EdtUser> ui;
    tsln::db::Query* Address = nullptr;
    tsln::db::DataSource* AddressSource = nullptr;
    tsln::db::Query* Employer = nullptr;
    tsln::db::DataSource* EmployerSource = nullptr;
    GridList* AddressList = nullptr;
    GridList* EmployerList = nullptr;

    void btnAddAdressClick();
    void btnEditAddressClick();
    void btnDeleteAddressClick();
    void btnAddEmpClick();
    void btnEditEmpClick();
    void btnDeleteEmpClick();

protected:
    void QueryAfterOpen() override;
    // A new user leaves USERID to the database: no current-user default here.
    void QueryNewRecord() override { }

private:
    bool SaveUserForDetail();
    GridList* NewDetailList(tsln::ui::DBGrid* Grid, tsln::db::Query* Detail, tsln::db::DataSource* Source,
        const QString& Table, const TFormClass& Dialog, const QString& Question);

    bool m_newUserSaved = false;
};

// The status word of an address row: "Current", "Last" or "Old"; empty for a row without a key.
QString AddressATypeGetText(const tsln::db::Query& Address, int Row);
