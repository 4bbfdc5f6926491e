#include "records/uEdtBureau.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/FormComponents.h"
#include "records/RecordBinding.h"
#include "ui_EdtBureau.h"

TfrmEdtBureau::TfrmEdtBureau(QObject* AOwner)
    : TfrmBaseDialogDBEdit(AOwner)
    , ui(std::make_unique<Ui::EdtBureau>())
{
    ui->setupUi(ClientArea());
    SetCaption(QStringLiteral("Bureau"));
    Query->SetSQL({ QStringLiteral("SELECT * FROM BUREAU"), QStringLiteral("WHERE BUREAUID = :ID") });
    BindFields(QuerySource,
        { { ui->dbeName, "Name" }, { ui->dbeURL, "URL" }, { ui->dbeRptAddress, "RptAddress" },
            { ui->dbeRptCity, "RptCity" }, { ui->dbeRptZip, "RptZip" }, { ui->dbeRptPhone, "RptPhone" },
            { ui->dbeDspAddress, "DspAddress" }, { ui->dbeDspCity, "DspCity" }, { ui->dbeDspZip, "DspZip" },
            { ui->dbeDspPhone, "DspPhone" }, { ui->dbePstAddress, "pstAddress" },
            { ui->dbePstCity, "pstCity" }, { ui->dbePstZip, "pstZip" } });
    const QStringList states
        = { QStringLiteral("SELECT STATEID,ABRV FROM STATE"), QStringLiteral("ORDER BY ABRV") };
    BindStateLookup(this, QStringLiteral("RptState"), states, ui->dblcRptState, QuerySource, "RptStateId");
    BindStateLookup(this, QStringLiteral("DspState"), states, ui->dblcDspState, QuerySource, "DspStateId");
    BindStateLookup(this, QStringLiteral("PstState"), states, ui->dblcPstState, QuerySource, "PstStateId");
    SetButtonHelpContexts(*this, 2540);
    ui->PageControl1->setCurrentIndex(0);
    ui->dbeName->setFocus();
}

TfrmEdtBureau::~TfrmEdtBureau() = default;

void TfrmEdtBureau::QueryNewRecord()
{
    TfrmBaseDialogDBEdit::QueryNewRecord();
    Query->FieldByName(QStringLiteral("RPTMail"))->SetAsBoolean(true);
}
