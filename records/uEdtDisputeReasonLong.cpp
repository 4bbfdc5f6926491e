/*
 * Places the dispute reason form in the library-text dialog's client area, binds its sections and
 * help context, and focuses the report section lookup.
 */
#include "records/uEdtDisputeReasonLong.h"

#include "platform/ui/FormComponents.h"
#include "ui_EdtDisputeReasonLong.h"

TfrmEdtDisputeReasonLong::TfrmEdtDisputeReasonLong(QObject* AOwner)
    : TfrmEdtLibraryText(AOwner)
    , ui(std::make_unique<Ui::EdtDisputeReasonLong>())
{
    ui->setupUi(ClientArea());
    BindSections();
    tsln::ui::setHelpContext(this, 1400);
    ui->dblcReportSection->setFocus();
}

TfrmEdtDisputeReasonLong::~TfrmEdtDisputeReasonLong() = default;
