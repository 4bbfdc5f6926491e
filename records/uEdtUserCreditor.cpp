#include "records/uEdtUserCreditor.h"

#include "core/uData.h"
#include "platform/db/Query.h"
#include "ui_EdtUserCreditor.h"

TFrmEdtUserCreditor::TFrmEdtUserCreditor(QObject* AOwner)
    : TfrmBaseDialogDBEdit(AOwner)
    , ui(std::make_unique<Ui::EdtUserCreditor>())
{
    ui->setupUi(ClientArea());
    Query->SetHandler(tsln::db::DataSetEvent::AfterPost, [this](tsln::db::Query&) { QueryAfterPost(); });
}

TFrmEdtUserCreditor::~TFrmEdtUserCreditor() = default;

void TFrmEdtUserCreditor::FormCreate()
{
    TfrmBaseDialogDBEdit::FormCreate();
    ui->PageControl1->setCurrentWidget(ui->tsDetails);
    ui->dbeName->setFocus();
}

bool TFrmEdtUserCreditor::PrepareWindow()
{
    return TfrmBaseDialogDBEdit::PrepareWindow();
}

void TFrmEdtUserCreditor::QueryAfterPost()
{
    // Only a new creditor gets a line: edits of an existing one are not history.
    if (IsNewRecord == 1)
        Data->AddUserHistory(QStringLiteral("CREDITOR"), int(Query->Fields(0)->AsInteger()),
            QStringLiteral("Creditor Added"), QString());
}
