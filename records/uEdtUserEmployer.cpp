/*
 * Edits one employer of a user; a new one belongs to the user of the source's current row and
 * starts as not current.
 */
#include "records/uEdtUserEmployer.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/FormComponents.h"
#include "records/RecordFormHelpers.h"
#include "ui_EdtUserEmployer.h"

TfrmEdtUserEmployer::TfrmEdtUserEmployer(QObject* AOwner)
    : TfrmBaseDialogDBEdit(AOwner)
    , ui(std::make_unique<Ui::EdtUserEmployer>())
{
    ui->setupUi(ClientArea());
    ui->PageControl1->setCurrentIndex(0);
    ui->DBCheckBox1->setFocus();
}

TfrmEdtUserEmployer::~TfrmEdtUserEmployer() = default;

bool TfrmEdtUserEmployer::NewRecord(tsln::db::DataSource* Source)
{
    TfrmBaseDialogDBEdit::NewRecord(Source);
    TakeUserOfSource(*Query, Source);
    // Set explicitly, so a new employer is not current until changed.
    Query->FieldByName(QStringLiteral("IsCurrent"))->SetAsBoolean(false);
    return true;
}
