/*
 * Edits a user row together with two detail grids, one of addresses and one of employers. Each
 * detail query follows the user query as its master, and a GridList opens the matching dialog to
 * add, edit or delete a row. Adding a detail first checks and posts the user, so a new user has
 * its key before an address or employer refers to it. That save is remembered, and ExecuteWindow
 * then reports the dialog as confirmed whatever closed it. AddressATypeGetText supplies the words
 * of the grid's status column.
 */
#include "records/uEdtUser.h"

#include "core/forms/BrowseSupport.h"
#include "core/forms/GridList.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "records/RecordFormHelpers.h"
#include "records/uEdtUserAddress.h"
#include "records/uEdtUserEmployer.h"
#include "ui_EdtUser.h"

#include <QAction>

using tsln::db::DataSetState;
using tsln::ui::GridColumn;

// Field 0 is USERADDRESSID in the address query. ISCURRENT is tested first, so a row with both
// marks reads "Current".
QString AddressATypeGetText(const tsln::db::Query& Address, int Row)
{
    if (Address.Fields(0)->ValueAt(Row).isNull())
        return QString();
    if (Address.FieldByName(QStringLiteral("ISCURRENT"))->ValueAt(Row).toBool())
        return QStringLiteral("Current");
    if (Address.FieldByName(QStringLiteral("ISPREVIOUS"))->ValueAt(Row).toBool())
        return QStringLiteral("Last");
    return QStringLiteral("Old");
}

TfrmEdtuser::TfrmEdtuser(QObject* AOwner)
    : TfrmBaseDialogDBEdit(AOwner)
    , ui(std::make_unique<Ui::EdtUser>())
{
    ui->setupUi(ClientArea());
    resize(560, 390);

    // True is stored as 1: the current address sorts first, then the last one, then the old ones.
    Address = NewOwnedQuery(this, QStringLiteral("Address"),
        { QStringLiteral("SELECT USERADDRESSID, ISCURRENT,ISPREVIOUS,  ADDRESS, CITY,STATE,ZIP"),
            QStringLiteral("FROM TITLEDUSERADDRESS"), QStringLiteral("WHERE USERID = :USERID"),
            QStringLiteral("ORDER BY ISCURRENT DESC, ISPREVIOUS DESC, USERADDRESSID") });
    AddressSource = NewReadOnlySource(this, QStringLiteral("AddressSource"), Address);
    AddressList = NewDetailList(ui->AddressGrid, Address, AddressSource, QStringLiteral("USERADDRESS"),
        FormClass<TfrmEdtUserAddress>(), QStringLiteral("Are you sure you want to Delete this Address?"));
    AddressList->useButtons(ui->btnAddAdress, ui->btnEditAddress, ui->btnDeleteAddress);
    // The status column has no field and takes its text from AddressATypeGetText.
    ui->AddressGrid->setColumns(
        { { QString(), QStringLiteral("Status"), 8, GridColumn::Unit::Characters, AddressATypeGetText },
            FieldColumn(QStringLiteral("ADDRESS"), QStringLiteral("Address"), 18),
            FieldColumn(QStringLiteral("CITY"), QStringLiteral("City"), 11),
            FieldColumn(QStringLiteral("STATE"), QStringLiteral("State"), 5),
            FieldColumn(QStringLiteral("ZIP"), QStringLiteral("Zip"), 10) });

    // There is no ORDER BY, so employers come in whatever order the database returns them.
    Employer = NewOwnedQuery(this, QStringLiteral("Employer"),
        { QStringLiteral("SELECT USEREMPLOYERID, ISCURRENT, NAME, ADDRESS"),
            QStringLiteral("FROM USEREMPLOYER"), QStringLiteral("WHERE USERID = :USERID") });
    EmployerSource = NewReadOnlySource(this, QStringLiteral("EmployerSource"), Employer);
    EmployerList = NewDetailList(ui->EmployerGrid, Employer, EmployerSource, QStringLiteral("USEREMPLOYER"),
        FormClass<TfrmEdtUserEmployer>(), QStringLiteral("Are you sure you want to Delete this Employer?"));
    EmployerList->useButtons(ui->btnAddEmp, ui->btnEditEmp, ui->btnDeleteEmp);
    ui->EmployerGrid->setColumns({ FieldColumn(QStringLiteral("NAME"), QStringLiteral("Name"), 24),
        FieldColumn(QStringLiteral("ADDRESS"), QStringLiteral("Address"), 24) });

    ui->PageControl1->setCurrentIndex(0);
    ui->dbeFirstname->setFocus();
}

TfrmEdtuser::~TfrmEdtuser() = default;

// An address or employer belongs to the user being edited, who is saved before one is added.
GridList* TfrmEdtuser::NewDetailList(tsln::ui::DBGrid* Grid, tsln::db::Query* Detail,
    tsln::db::DataSource* Source, const QString& Table, const TFormClass& Dialog, const QString& Question)
{
    // The detail rows are those of the user row that QuerySource currently shows.
    Detail->SetMasterSource(QuerySource);
    auto* list = new GridList(this, Grid, Detail, Source, Detail->Name());
    list->baseTable = Table;
    list->editFormClass = Dialog;
    list->addSource = QuerySource;
    list->deleteQuestion = Question;
    list->deleteQuestionIsWarning = true;
    // Adding runs SaveUserForDetail first, and a false result stops the add.
    list->hooks.mayAdd = [this] { return SaveUserForDetail(); };
    list->hooks.mayDelete = [] { return true; };
    // The buttons stay enabled: each checks for a row itself.
    list->hooks.updateActions = [] {};
    for (QAction* action : { list->add, list->edit, list->remove })
        action->setEnabled(true);
    return list;
}

// The base dialog runs first. For example, a new user posted while adding an address still gets
// true here when the dialog is then cancelled.
bool TfrmEdtuser::ExecuteWindow()
{
    const bool confirmed = TfrmBaseDialogDBEdit::ExecuteWindow();
    return confirmed || m_newUserSaved;
}

void TfrmEdtuser::QueryAfterOpen()
{
    TfrmBaseDialogDBEdit::QueryAfterOpen();
    // The SSN is typed as three, two and four digits between dashes; the mask is set again on each
    // open.
    Query->FieldByName(QStringLiteral("SSN"))->SetEditMask(QStringLiteral("!000-00-0000;1;_"));
}

// An address or employer needs the user's key: the user row is checked and saved first.
bool TfrmEdtuser::SaveUserForDetail()
{
    // Fields that fail the check stop the add before anything is posted.
    if (!RecordFieldsOK())
        return false;
    if (IsEditing(*Query)) {
        // Read before PostRecord, which ends the insert state.
        const bool inserting = Query->State() == DataSetState::Insert;
        PostRecord();
        // The user query's first parameter takes the posted row's key, so the query goes on naming
        // the row just saved.
        Query->Params().Items(0)->SetAsInteger(Query->Fields(0)->AsInteger());
        // Once set, it stays set through later saves of the same user.
        m_newUserSaved = m_newUserSaved || inserting;
    }
    return true;
}

// Each button forwards to its GridList, which opens the detail dialog or asks its delete question.
void TfrmEdtuser::btnAddAdressClick()
{
    AddressList->addRow();
}

void TfrmEdtuser::btnEditAddressClick()
{
    AddressList->editRow();
}

void TfrmEdtuser::btnDeleteAddressClick()
{
    AddressList->deleteRow();
}

void TfrmEdtuser::btnAddEmpClick()
{
    EmployerList->addRow();
}

void TfrmEdtuser::btnEditEmpClick()
{
    EmployerList->editRow();
}

void TfrmEdtuser::btnDeleteEmpClick()
{
    EmployerList->deleteRow();
}
