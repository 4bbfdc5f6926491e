/*
 * Edits one user bureau, whose three addresses are each five columns named prefix plus field, with
 * one name column per prefix. NewRecord runs the bureau picker, refuses a system bureau the user
 * has already and copies the chosen one into the record; "New" leaves it to be typed in. Before
 * each post the name on the shown tab must be filled, and a typed-in bureau inserted from a wizard
 * spreads that address to the other two.
 */
#include "records/uEdtUserBureau.h"

#include "core/data/uConsts.h"
#include "core/data/uData.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/FormComponents.h"
#include "platform/ui/MessageBox.h"
#include "records/RecordFormHelpers.h"
#include "records/uBrwsUserHistory.h"
#include "records/uSelBureau.h"
#include "ui_EdtUserBureau.h"

using tsln::db::DataSetState;

// Crossed with BureauAddressFields these name every address column, e.g. "RPT" and "ZIP" give
// RPTZIP.
const QStringList BureauAddressPrefixes
    = { QStringLiteral("DSP"), QStringLiteral("RPT"), QStringLiteral("PST") };
const QStringList BureauAddressFields = { QStringLiteral("ADDRESS"), QStringLiteral("CITY"),
    QStringLiteral("STATEID"), QStringLiteral("ZIP"), QStringLiteral("PHONE") };

TFrmEdtUserBureau::TFrmEdtUserBureau(QObject* AOwner)
    : TfrmBaseDialogDBEdit(AOwner)
    , ui(std::make_unique<Ui::EdtUserBureau>())
{
    ui->setupUi(ClientArea());
    // Set on the dialog's Query, so each post of the record passes the name check before it and
    // the history step after it.
    Query->SetHandler(tsln::db::DataSetEvent::BeforePost, [this](tsln::db::Query&) { QueryBeforePost(); });
    Query->SetHandler(tsln::db::DataSetEvent::AfterPost, [this](tsln::db::Query&) { QueryAfterPost(); });
    ui->PageControl1->setCurrentWidget(ui->tsDetails);
    ui->AddressPages->setCurrentWidget(ui->shDispute);
}

TFrmEdtUserBureau::~TFrmEdtUserBureau() = default;

bool TFrmEdtUserBureau::PrepareWindow()
{
    const bool result = TfrmBaseDialogDBEdit::PrepareWindow();
    // An empty form parameter keeps all three address tabs; otherwise a tab stays visible only
    // when the parameter contains its object name.
    if (!FormParam.isEmpty()) {
        // A wizard shows only the address it needs.
        for (int i = 0; i < ui->AddressPages->count(); ++i)
            ui->AddressPages->setTabVisible(i, FormParam.contains(ui->AddressPages->widget(i)->objectName()));
    }
    FocusShownName();
    if (result)
        History = EmbedItemHistory(ui->shHistory, QStringLiteral("BUREAU"), *Query);
    return result;
}

bool TFrmEdtUserBureau::NewRecord(tsln::db::DataSource* Source)
{
    TfrmBaseDialogDBEdit::NewRecord(Source);
    int bureauId = 0;
    // Cancelling the picker ends with false; "New" returns true with id 0, so nothing is checked
    // or copied and the bureau is typed in.
    if (!SelectBureau(bureauId))
        return false;
    if (bureauId != 0) {
        if (RefuseBureauTwice(bureauId))
            return false;
        CopyFromSystemBureau(bureauId);
    }
    return true;
}

bool TFrmEdtUserBureau::RefuseBureauTwice(int BureauId)
{
    // Looks for a row of the current user with this bureau id; an empty result means it is not a
    // duplicate.
    tsln::db::Query have(Query->GetConnection());
    have.SetSQL({ QStringLiteral("SELECT DSPBUREAUNAME FROM USERBUREAU WHERE USERID = :USERID AND BUREAUID = :ID") });
    have.ParamByName(QStringLiteral("USERID"))->SetAsInteger(CurrentUserId);
    have.ParamByName(QStringLiteral("ID"))->SetAsInteger(BureauId);
    have.Open();
    if (have.IsEmpty())
        return false;
    tsln::ui::showWarning(QStringLiteral("%1 is one of your bureaus already.")
                              .arg(have.FieldByName(QStringLiteral("DSPBUREAUNAME"))->AsString()),
        this);
    return true;
}

void TFrmEdtUserBureau::CopyFromSystemBureau(int BureauId)
{
    tsln::db::Query bureau(Query->GetConnection());
    bureau.SetSQL({ QStringLiteral("SELECT * FROM BUREAU WHERE BUREAUID = :ID") });
    bureau.ParamByName(QStringLiteral("ID"))->SetAsInteger(BureauId);
    bureau.Open();
    // Copies all fifteen address columns, three prefixes by five fields, from the system bureau's
    // row to the same-named columns of the new one.
    for (const QString& prefix : BureauAddressPrefixes) {
        for (const QString& field : BureauAddressFields)
            Query->FieldByName(prefix + field)->SetAsString(bureau.FieldByName(prefix + field)->AsString());
    }
    // The id is kept so QueryBeforePost treats the record as a copy and leaves its three addresses
    // apart.
    Query->FieldByName(QStringLiteral("BUREAUID"))->SetAsInteger(BureauId);
    const QString name = bureau.FieldByName(QStringLiteral("NAME"))->AsString();
    for (const QString& prefix : BureauAddressPrefixes)
        Query->FieldByName(prefix + QStringLiteral("BUREAUNAME"))->SetAsString(name);
}

QString TFrmEdtUserBureau::ShownPrefix() const
{
    const QWidget* shown = ui->AddressPages->currentWidget();
    if (shown == ui->shReport)
        return QStringLiteral("RPT");
    if (shown == ui->shPositive)
        return QStringLiteral("PST");
    return QStringLiteral("DSP");
}

void TFrmEdtUserBureau::FocusShownName()
{
    const QString prefix = ShownPrefix();
    QWidget* name = prefix == QLatin1String("RPT") ? ui->dbeRptBureauName
        : prefix == QLatin1String("PST")           ? ui->dbePstBureauName
                                                   : ui->dbeDspBureauName;
    name->setFocus();
}

void TFrmEdtUserBureau::QueryBeforePost()
{
    const QString shown = ShownPrefix();
    // Only the shown tab's name is required; throwing here stops the post before anything is
    // stored.
    if (Query->FieldByName(shown + QStringLiteral("BUREAUNAME"))->AsString().trimmed().isEmpty())
        throw TNonReportableException(QStringLiteral("Please enter a Credit Bureau Name"));
    // A bureau typed in from a wizard goes to the one address given, whatever the letter. A copy
    // of a system bureau keeps its own three addresses: disputes must reach the dispute address.
    const bool typedIn = Query->FieldByName(QStringLiteral("BUREAUID"))->AsInteger() == 0;
    // An existing row, a dialog opened without a wizard parameter, or a copy of a system bureau
    // keeps its addresses as they are.
    if (Query->State() != DataSetState::Insert || FormParam.isEmpty() || !typedIn)
        return;
    for (const QString& prefix : BureauAddressPrefixes) {
        if (prefix == shown)
            continue;
        // Each other prefix gets the shown tab's five fields and its name: with RPT shown, RPTCITY
        // is copied into DSPCITY and PSTCITY, and so on.
        for (const QString& field : BureauAddressFields + QStringList { QStringLiteral("BUREAUNAME") })
            Query->FieldByName(prefix + field)->SetAsString(Query->FieldByName(shown + field)->AsString());
    }
}

void TFrmEdtUserBureau::QueryAfterPost()
{
    // IsNewRecord of 1 marks an insert; the first field of the posted row is used as the bureau's
    // id in the history line.
    if (IsNewRecord == 1)
        Data->AddUserHistory(QStringLiteral("BUREAU"), int(Query->Fields(0)->AsInteger()),
            QStringLiteral("Bureau Added"), QString());
}
