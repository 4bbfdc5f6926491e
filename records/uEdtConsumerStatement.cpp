/*
 * Places the consumer statement form in the library-text dialog's client area, binds its sections
 * and help context, and focuses the report section lookup.
 */
#include "records/uEdtConsumerStatement.h"

#include "platform/ui/FormComponents.h"
#include "ui_EdtConsumerStatement.h"

TfrmEdtConsumerStatement::TfrmEdtConsumerStatement(QObject* AOwner)
    : TfrmEdtLibraryText(AOwner)
    , ui(std::make_unique<Ui::EdtConsumerStatement>())
{
    ui->setupUi(ClientArea());
    BindSections();
    tsln::ui::setHelpContext(this, 1600);
    ui->dblcReportSection->setFocus();
}

TfrmEdtConsumerStatement::~TfrmEdtConsumerStatement() = default;
