#include "records/uEdtUser.h"

#include "core/uBrowseSupport.h"
#include "core/uData.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FormComponents.h"
#include "platform/ui/MessageBox.h"
#include "records/RecordBinding.h"
#include "records/uEdtUserAddress.h"
#include "records/uEdtUserEmployer.h"
#include "ui_EdtUser.h"

#include <QPushButton>

using tsln::db::DataSetState;
using tsln::ui::GridColumn;

namespace
{
const QString kSsnMask = QStringLiteral("!000-00-0000;1;_");

// Runs a handler of a button; what it raises goes to the program's exception hook.
template <typename Handler> void onClick(QPushButton* button, TfrmEdtuser* form, Handler handler)
{
    QObject::connect(button, &QPushButton::clicked, form,
        [form, handler] { tsln::ui::guarded([&] { (form->*handler)(); }); });
}
} // namespace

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
    SetCaption(QStringLiteral("User Profile"));
    resize(560, 390);
    Query->SetSQL({ QStringLiteral("SELECT * FROM [USER]"), QStringLiteral("WHERE USERID = :ID") });

    // True is stored as 1: the current address sorts first, then the last one, then the old ones.
    Address = NewOwnedQuery(this, QStringLiteral("Address"),
        { QStringLiteral("SELECT USERADDRESSID, ISCURRENT,ISPREVIOUS,  ADDRESS, CITY,STATE,ZIP"),
            QStringLiteral("FROM TITLEDUSERADDRESS"), QStringLiteral("WHERE USERID = :USERID"),
            QStringLiteral("ORDER BY ISCURRENT DESC, ISPREVIOUS DESC, USERADDRESSID") });
    Address->SetMasterSource(QuerySource);
    AddressSource = NewReadOnlySource(this, QStringLiteral("AddressSource"), Address);
    Employer = NewOwnedQuery(this, QStringLiteral("Employer"),
        { QStringLiteral("SELECT USEREMPLOYERID, ISCURRENT, NAME, ADDRESS"),
            QStringLiteral("FROM USEREMPLOYER"), QStringLiteral("WHERE USERID = :USERID") });
    Employer->SetMasterSource(QuerySource);
    EmployerSource = NewReadOnlySource(this, QStringLiteral("EmployerSource"), Employer);

    BindFields(QuerySource,
        { { ui->dbeFirstname, "FirstName" }, { ui->dbeMiddleName, "MiddleName" },
            { ui->dbeLastname, "LastName" }, { ui->dbeBDate, "BDate" }, { ui->dbeSSN, "SSN" },
            { ui->dbePhone, "Phone" }, { ui->dbmNotes, "Notes" } });

    ui->AddressGrid->setDataSource(AddressSource);
    ui->AddressGrid->setColumns(
        { { QString(), QStringLiteral("Status"), 8, GridColumn::Unit::Characters, AddressATypeGetText },
            FieldColumn(QStringLiteral("ADDRESS"), QStringLiteral("Address"), 18),
            FieldColumn(QStringLiteral("CITY"), QStringLiteral("City"), 11),
            FieldColumn(QStringLiteral("STATE"), QStringLiteral("State"), 5),
            FieldColumn(QStringLiteral("ZIP"), QStringLiteral("Zip"), 10) });
    ui->EmployerGrid->setDataSource(EmployerSource);
    ui->EmployerGrid->setColumns({ FieldColumn(QStringLiteral("NAME"), QStringLiteral("Name"), 24),
        FieldColumn(QStringLiteral("ADDRESS"), QStringLiteral("Address"), 24) });

    onClick(ui->btnAddAdress, this, &TfrmEdtuser::btnAddAdressClick);
    onClick(ui->btnEditAddress, this, &TfrmEdtuser::btnEditAddressClick);
    onClick(ui->btnDeleteAddress, this, &TfrmEdtuser::btnDeleteAddressClick);
    onClick(ui->btnAddEmp, this, &TfrmEdtuser::btnAddEmpClick);
    onClick(ui->btnEditEmp, this, &TfrmEdtuser::btnEditEmpClick);
    onClick(ui->btnDeleteEmp, this, &TfrmEdtuser::btnDeleteEmpClick);
    connect(ui->AddressGrid, &tsln::ui::DBGrid::dblClick, ui->btnEditAddress, &QPushButton::click);
    connect(ui->EmployerGrid, &tsln::ui::DBGrid::dblClick, ui->btnEditEmp, &QPushButton::click);

    SetButtonHelpContexts(*this, 2216);
    ui->PageControl1->setCurrentIndex(0);
    ui->dbeFirstname->setFocus();
}

TfrmEdtuser::~TfrmEdtuser() = default;

bool TfrmEdtuser::ExecuteWindow()
{
    const bool confirmed = TfrmBaseDialogDBEdit::ExecuteWindow();
    return confirmed || m_newUserSaved;
}

void TfrmEdtuser::QueryAfterOpen()
{
    TfrmBaseDialogDBEdit::QueryAfterOpen();
    Query->FieldByName(QStringLiteral("SSN"))->SetEditMask(kSsnMask);
}

// An address or employer needs the user's key: the user row is checked and saved first.
bool TfrmEdtuser::SaveUserForDetail()
{
    if (Query->State() != DataSetState::Inactive)
        Query->UpdateRecord();
    if (!RequiredFieldsOK())
        return false;
    if (IsEditing(*Query)) {
        const bool inserting = Query->State() == DataSetState::Insert;
        Query->Post();
        Query->Params().Items(0)->SetAsInteger(Query->Fields(0)->AsInteger());
        m_newUserSaved = m_newUserSaved || inserting;
    }
    return true;
}

void TfrmEdtuser::AddDetail(tsln::db::Query& Detail, const TFormClass& FormClass)
{
    if (SaveUserForDetail() && AddRecord(QuerySource, FormClass))
        RefreshKeepPosition(Detail);
}

void TfrmEdtuser::EditDetail(
    tsln::db::Query& Detail, tsln::db::DataSource* Source, const TFormClass& FormClass)
{
    if (CurrentKey(Detail) > 0 && EditRecord(Source, FormClass, 0))
        RefreshKeepPosition(Detail);
}

void TfrmEdtuser::DeleteDetail(tsln::db::Query& Detail, const QString& Question, const QString& Table)
{
    const qint64 key = CurrentKey(Detail);
    if (key <= 0 || !tsln::ui::confirmWarning(Question, this))
        return;
    ResetTempQuery();
    Data->TempQuery->AddSQL(QStringLiteral("DELETE FROM %1 WHERE %1ID = %2").arg(Table).arg(key));
    Data->TempQuery->ExecSQL();
    Detail.Close();
    Detail.Open();
}

void TfrmEdtuser::btnAddAdressClick()
{
    AddDetail(*Address, FormClass<TfrmEdtUserAddress>());
}

void TfrmEdtuser::btnEditAddressClick()
{
    EditDetail(*Address, AddressSource, FormClass<TfrmEdtUserAddress>());
}

void TfrmEdtuser::btnDeleteAddressClick()
{
    DeleteDetail(*Address, QStringLiteral("Are you sure you want to Delete this Address?"),
        QStringLiteral("USERADDRESS"));
}

void TfrmEdtuser::btnAddEmpClick()
{
    AddDetail(*Employer, FormClass<TfrmEdtUserEmployer>());
}

void TfrmEdtuser::btnEditEmpClick()
{
    EditDetail(*Employer, EmployerSource, FormClass<TfrmEdtUserEmployer>());
}

void TfrmEdtuser::btnDeleteEmpClick()
{
    DeleteDetail(*Employer, QStringLiteral("Are you sure you want to Delete this Employer?"),
        QStringLiteral("USEREMPLOYER"));
}
