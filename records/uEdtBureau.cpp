/*
 * Places the bureau form in the dialog's client area, first page shown and name focused, and gives
 * a new bureau's RPTMail field true.
 */
#include "records/uEdtBureau.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/FormComponents.h"
#include "records/RecordFormHelpers.h"
#include "ui_EdtBureau.h"

TfrmEdtBureau::TfrmEdtBureau(QObject* AOwner)
    : TfrmBaseDialogDBEdit(AOwner)
    , ui(std::make_unique<Ui::EdtBureau>())
{
    ui->setupUi(ClientArea());
    ui->PageControl1->setCurrentIndex(0);
    ui->dbeName->setFocus();
}

TfrmEdtBureau::~TfrmEdtBureau() = default;

void TfrmEdtBureau::QueryNewRecord()
{
    // The base prepares the new row before the default is set.
    TfrmBaseDialogDBEdit::QueryNewRecord();
    Query->FieldByName(QStringLiteral("RPTMail"))->SetAsBoolean(true);
}
