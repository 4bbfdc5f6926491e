#include "records/uEdtUserCreditor.h"

#include "core/data/uData.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "records/uBrwsUserHistory.h"
#include "ui_EdtUserCreditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFrmEdtUserCreditor::TFrmEdtUserCreditor(QObject* AOwner)
    : TfrmBaseDialogDBEdit(AOwner)
    , ui(std::make_unique<Ui::EdtUserCreditor>())
{
    ui->setupUi(ClientArea());
    // What is typed in whole (names, addresses) gets room at least as wide as the longest label.
    const int least = ui->lblAccNoDescr->sizeHint().width();
    for (QLineEdit* field :
        { ui->dbeName, ui->dbeAddress, ui->dbeCity, ui->dbeAccNoDescr, ui->dbeContactName })
        field->setMinimumWidth(least);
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
    const bool result = TfrmBaseDialogDBEdit::PrepareWindow();
    if (result) {
        // The creditor's history takes the upper half of its page.
        HistoryForm = EmbedItemHistory(ui->shHistory, QStringLiteral("CREDITOR"), *Query);
        auto* layout = static_cast<QVBoxLayout*>(ui->shHistory->layout());
        layout->setStretchFactor(HistoryForm, 1);
        layout->addStretch(1);
    }
    return result;
}

void TFrmEdtUserCreditor::QueryAfterPost()
{
    // Only a new creditor gets a line: edits of an existing one are not history.
    if (IsNewRecord == 1)
        Data->AddUserHistory(QStringLiteral("CREDITOR"), int(Query->Fields(0)->AsInteger()),
            QStringLiteral("Creditor Added"), QString());
}
