#include "records/uEdtUserEmployer.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/FormComponents.h"
#include "records/RecordBinding.h"
#include "ui_EdtUserEmployer.h"

TfrmEdtUserEmployer::TfrmEdtUserEmployer(QObject* AOwner)
    : TfrmBaseDialogDBEdit(AOwner)
    , ui(std::make_unique<Ui::EdtUserEmployer>())
{
    ui->setupUi(ClientArea());
    SetCaption(QStringLiteral("Employer"));
    Query->SetSQL(
        { QStringLiteral("SELECT * FROM USEREMPLOYER"), QStringLiteral("WHERE USEREMPLOYERID = :ID") });
    BindFields(QuerySource,
        { { ui->DBCheckBox1, "IsCurrent" }, { ui->dbeName, "Name" }, { ui->dbeAddress, "Address" },
            { ui->dbeCity, "City" }, { ui->dbeZip, "Zip" }, { ui->dbeSupervisor, "Supervisor" },
            { ui->dbePhone, "Phone" }, { ui->dbmNotes, "Notes" } });
    State = BindStateLookup(this, QStringLiteral("State"),
        { QStringLiteral("SELECT STATEID, ABRV FROM STATE"), QStringLiteral("ORDER BY ABRV") }, ui->dblcState,
        QuerySource, "StateId");
    SetButtonHelpContexts(*this, 2410);
    ui->PageControl1->setCurrentIndex(0);
    ui->DBCheckBox1->setFocus();
}

TfrmEdtUserEmployer::~TfrmEdtUserEmployer() = default;

bool TfrmEdtUserEmployer::NewRecord(tsln::db::DataSource* Source)
{
    TfrmBaseDialogDBEdit::NewRecord(Source);
    TakeUserOfSource(*Query, Source);
    Query->FieldByName(QStringLiteral("IsCurrent"))->SetAsBoolean(false);
    return true;
}
