/*
 * Edits one positive account, loaded by its USERPACCOUNTID through the :ID parameter. The status
 * and account type lists come from two queries owned by the dialog, a new account starts at the
 * not-printed status, and it gets a history line when first posted. Switching tabs moves the focus
 * to the first input of the new tab.
 */
#include "records/uEdtUserPositiveAcct.h"

#include "core/data/uData.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "records/RecordFormHelpers.h"
#include "records/uBrwsUserHistory.h"
#include "ui_EdtUserPositiveAcct.h"

namespace
{
// Status 1: no letter printed yet; every new account starts there.
const int kNotPrinted = 1;
} // namespace

TfrmEdtUserPositiveAcct::TfrmEdtUserPositiveAcct(QObject* AOwner)
    : TfrmBaseDialogDBEdit(AOwner)
    , ui(std::make_unique<Ui::EdtUserPositiveAcct>())
{
    ui->setupUi(ClientArea());
    Query->SetSQL(
        { QStringLiteral("select * from USERPOSITIVEACCT"), QStringLiteral("WHERE USERPACCOUNTID = :ID") });
    Query->SetHandler(tsln::db::DataSetEvent::AfterPost, [this](tsln::db::Query&) { QueryAfterPost(); });

    // Both lists are the dialog's own detail queries, opened with it.
    PosAcctStatus = NewOwnedQuery(this, QStringLiteral("PosAcctStatus"),
        { QStringLiteral("SELECT * FROM POSACCTSTATUS"), QStringLiteral("ORDER BY SEQ") });
    ui->dblcStatus->setListSource(
        NewReadOnlySource(this, QStringLiteral("PosAcctStatusSource"), PosAcctStatus));
    AcctType = NewOwnedQuery(this, QStringLiteral("AcctType"),
        { QStringLiteral("SELECT * FROM POSITIVEACCOUNTTYPE"), QStringLiteral("ORDER BY TITLE") });
    ui->dblcAcctType->setListSource(NewReadOnlySource(this, QStringLiteral("AcctTypeSource"), AcctType));

    // Each tab change moves the focus; FormCreate calls the same method once for the starting tab.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
}

TfrmEdtUserPositiveAcct::~TfrmEdtUserPositiveAcct() = default;

void TfrmEdtUserPositiveAcct::FormCreate()
{
    TfrmBaseDialogDBEdit::FormCreate();
    ui->PageControl1->setCurrentWidget(ui->shDetails);
    // Called directly because setCurrentWidget emits currentChanged only when the tab actually
    // changes, and the details tab may already be current.
    PageControlChange();
}

bool TfrmEdtUserPositiveAcct::PrepareWindow()
{
    const bool result = TfrmBaseDialogDBEdit::PrepareWindow();
    // The history browser is embedded only after a successful base preparation.
    if (result)
        HistoryForm = EmbedItemHistory(ui->shHistory, QStringLiteral("POSACCT"), *Query);
    return result;
}

void TfrmEdtUserPositiveAcct::PageControlChange()
{
    QWidget* shown = ui->PageControl1->currentWidget();
    if (shown == ui->shDetails)
        ui->dbeName->setFocus();
    else if (shown == ui->shAccount)
        ui->dblcAcctType->setFocus();
    else if (shown == ui->tsNotes)
        ui->dbmNotes->setFocus();
}

void TfrmEdtUserPositiveAcct::QueryNewRecord()
{
    // The base runs first, so the status set after it is the one a new account starts with.
    TfrmBaseDialogDBEdit::QueryNewRecord();
    Query->FieldByName(QStringLiteral("StatusId"))->SetAsInteger(kNotPrinted);
}

void TfrmEdtUserPositiveAcct::QueryAfterPost()
{
    // Only a new account gets a line: edits of an existing one are not history.
    if (IsNewRecord == 1)
        Data->AddUserHistory(QStringLiteral("POSACCT"), int(Query->Fields(0)->AsInteger()),
            QStringLiteral("Positive Account Added"), QString());
}
