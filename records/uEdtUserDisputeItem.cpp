/*
 * Edits one disputed item. Three lookup queries owned by the dialog feed the bureau and
 * report-section lists and the read-only titles of the item's status, queue and resolution; the
 * titles query takes its ids from the edited record each time it opens. A new row starts with ids
 * of 1 and its entry time, the reason and consumer statement can be replaced by text picked from a
 * library, and every post, new or edited, writes a history line.
 */
#include "records/uEdtUserDisputeItem.h"

#include "core/data/Clock.h"
#include "core/forms/uBaseBrowseSelect.h"
#include "core/data/uData.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBText.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/FormComponents.h"
#include "records/RecordFormHelpers.h"
#include "records/uBrwsUserHistory.h"
#include "records/uSelConsumerStatement.h"
#include "records/uSelDisputeReasonLong.h"
#include "ui_EdtUserDisputeItem.h"

#include <QPushButton>

TFrmEdtUserDisputeItem::TFrmEdtUserDisputeItem(QObject* AOwner)
    : TfrmBaseDialogDBEdit(AOwner)
    , ui(std::make_unique<Ui::EdtUserDisputeItem>())
{
    ui->setupUi(ClientArea());

    // Lists only the current user's bureaus; the combo stores USERBUREAUID and shows the dispute
    // name.
    UserBureau = NewOwnedQuery(this, QStringLiteral("UserBureau"),
        { QStringLiteral("SELECT USERBUREAUID, DSPBUREAUNAME FROM USERBUREAU"),
            QStringLiteral("WHERE USERID = :CurrentUserId"), QStringLiteral("ORDER BY RPTBUREAUNAME") });
    ui->dblcUserBureau->setListSource(
        NewReadOnlySource(this, QStringLiteral("UserBureauSource"), UserBureau));
    ui->dblcUserBureau->setKeyField(QStringLiteral("USERBUREAUID"));
    ui->dblcUserBureau->setListField(QStringLiteral("DSPBUREAUNAME"));

    // Every report section in SEQ order, stored by CREDITREPORTSECTIONID and shown by TITLE.
    ReportSection = NewOwnedQuery(this, QStringLiteral("ReportSection"),
        { QStringLiteral("SELECT * FROM CREDITREPORTSECTION"), QStringLiteral("ORDER BY SEQ") });
    ui->dblcReportSection->setListSource(
        NewReadOnlySource(this, QStringLiteral("ReportSectionSource"), ReportSection));
    ui->dblcReportSection->setKeyField(QStringLiteral("CREDITREPORTSECTIONID"));
    ui->dblcReportSection->setListField(QStringLiteral("TITLE"));

    // The titles of the row's status, queue and resolution. The columns are named apart: three
    // columns called TITLE could not be told from each other.
    Statuses = NewOwnedQuery(this, QStringLiteral("Statuses"),
        { QStringLiteral("select"), QStringLiteral("s.title AS STATUSTITLE,"),
            QStringLiteral("q.title AS QUEUETITLE,"), QStringLiteral("r.title AS RESOLVEDTITLE"),
            QStringLiteral("from"), QStringLiteral("DisputeStatus as s,"), QStringLiteral("Resolved as r,"),
            QStringLiteral("Queue as q"), QStringLiteral("where"),
            QStringLiteral("s.statusid = :statusid and"), QStringLiteral("q.queueid = :queueid and"),
            QStringLiteral("r.resolvedid = :resolvedid") });
    // Each time the titles query opens, its three ids come from the edited row when the main query
    // is open and either editing or on a row, otherwise all are 0; a fresh insert after
    // QueryNewRecord gives 1, 1 and 1.
    Statuses->SetHandler(tsln::db::DataSetEvent::BeforeOpen, [this](tsln::db::Query& q) {
        // A new row is being inserted: its fields hold the starting ids.
        const bool row = Query->Active() && (IsEditing(*Query) || !Query->IsEmpty());
        for (const char* name : { "statusid", "queueid", "resolvedid" }) {
            const QString field = QString::fromLatin1(name);
            q.ParamByName(field)->SetAsInteger(row ? Query->FieldByName(field)->AsInteger() : 0);
        }
    });
    auto* statusSource = NewReadOnlySource(this, QStringLiteral("StatusesSource"), Statuses);
    // Each title label takes its column from its own DataField property, so the three labels share
    // one source.
    for (tsln::ui::DBText* title : { ui->dbtStatus, ui->dbtQueue, ui->dbtResolved }) {
        title->setDataSource(statusSource);
        title->setDataField(title->property(tsln::ui::DataFieldProperty).toString());
    }

    Query->SetHandler(tsln::db::DataSetEvent::AfterPost, [this](tsln::db::Query&) { QueryAfterPost(); });
    connect(ui->btnSelReasonLong, &QPushButton::clicked, this, [this] { btnSelReasonLongClick(); });
    connect(
        ui->btnSelConsumerStatement, &QPushButton::clicked, this, [this] { btnSelConsumerStatementClick(); });
    tsln::ui::setHelpContext(this, 1200);
    ui->PageControl->setCurrentWidget(ui->shDetails);
    ui->dblcUserBureau->setFocus();
}

TFrmEdtUserDisputeItem::~TFrmEdtUserDisputeItem() = default;

bool TFrmEdtUserDisputeItem::PrepareWindow()
{
    // A failed base preparation returns false before the history browser is embedded.
    if (!TfrmBaseDialogDBEdit::PrepareWindow())
        return false;
    History = EmbedItemHistory(ui->shHistory, QStringLiteral("DISPUTE"), *Query);
    return true;
}

void TFrmEdtUserDisputeItem::QueryNewRecord()
{
    TfrmBaseDialogDBEdit::QueryNewRecord();
    // On track, in the first letter queue, not resolved; no due date until a letter is printed.
    Query->FieldByName(QStringLiteral("StatusId"))->SetAsInteger(1);
    Query->FieldByName(QStringLiteral("QueueId"))->SetAsInteger(1);
    Query->FieldByName(QStringLiteral("ResolvedId"))->SetAsInteger(1);
    // Set only here, when the row is created, so later edits keep the original entry time.
    Query->FieldByName(QStringLiteral("DateEntered"))->SetAsDateTime(Clock::now());
}

// Inserts and edits both get a line; IsNewRecord of 1 picks "Dispute Added".
void TFrmEdtUserDisputeItem::QueryAfterPost()
{
    // Runs inside the save's transaction: the row and its history line are stored together.
    Data->AddUserHistory(QStringLiteral("DISPUTE"), int(Query->Fields(0)->AsInteger()),
        IsNewRecord == 1 ? QStringLiteral("Dispute Added") : QStringLiteral("Dispute Edited"), QString());
}

void TFrmEdtUserDisputeItem::PickInto(const TFormClass& Picker, const QString& Field)
{
    // The picker starts at the section chosen on screen, also before it is saved.
    if (IsEditing(*Query))
        Query->UpdateRecord();
    QString text;
    // The picker opens from QuerySource and hands back its Descr field; Cancel returns with the
    // record untouched.
    if (!SelectRecord(QuerySource, Picker, text, QStringLiteral("Descr")))
        return;
    // Edit mode is entered only after a pick, so a cancelled picker leaves a browsed record
    // unchanged.
    EnsureEditMode();
    Query->FieldByName(Field)->SetAsString(text);
}

// Fills ReasonLong from the dispute reasons library.
void TFrmEdtUserDisputeItem::btnSelReasonLongClick()
{
    PickInto(FormClass<TFrmSelDisputeReasonLong>(), QStringLiteral("ReasonLong"));
}

// Fills ConsumerStatement from the consumer statements library, whose statements can also be
// edited in place.
void TFrmEdtUserDisputeItem::btnSelConsumerStatementClick()
{
    PickInto(FormClass<TfrmSelConsumerStatement>(), QStringLiteral("ConsumerStatement"));
}
