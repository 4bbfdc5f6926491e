/*
 * Files a bureau dispute. The user checks one or more bureaus, picks a report section, names the
 * account, and gives a reason and an optional consumer statement. The bureau list and the section
 * list are each filled the first time their page is reached, because FormCreate empties both and
 * PageChanging refills a list only while it is empty. On the "what next" page, Next saves one
 * dispute per checked bureau. It then either clears the entry pages and returns to the bureau
 * page, or moves on to the last page. Finish may open a further action, chosen by the WhatNext
 * radio group.
 */
#include "records/uWizDispute.h"

#include "core/forms/uDBMessages.h"
#include "core/data/uData.h"
#include "core/data/ErrorReporting.h"
#include "core/data/uTSLNActionDoc.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtf/LoadRichText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormComponents.h"
#include "platform/ui/IdCombo.h"
#include "platform/ui/MessageBox.h"
#include "records/RecordFormHelpers.h"
#include "records/WizardHelpers.h"
#include "records/uSelConsumerStatement.h"
#include "records/uSelDisputeReasonLong.h"
#include "ui_WizardDispute.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace
{
// Disputes go to the dispute address, so the list shows the name written there.
const QString BureauListSql = QStringLiteral("SELECT USERBUREAUID, DSPBUREAUNAME FROM USERBUREAU WHERE "
                                             "USERID = :CurrentUserId ORDER BY DSPBUREAUNAME");
const QString ReportSectionSql
    = QStringLiteral("SELECT CREDITREPORTSECTIONID,TITLE FROM CREDITREPORTSECTION ORDER BY SEQ");
// The "Credit Improvement Center" page.
const int CreditCenterDocId = 58;

// Checks the Index-th radio button found among the group's children, so Index must lie within the
// number of radio buttons in that group.
void setRadioIndex(QGroupBox* Group, int Index)
{
    Group->findChildren<QRadioButton*>().at(Index)->setChecked(true);
}

// Does nothing when the lookup found no action or no Data module exists, so Finish can pass a
// failed lookup straight in.
void executeAction(TActionDoc* Action)
{
    if (Action && Data)
        Data->actNodeActionExecute(Action);
}

} // namespace

TfrmWizardDispute::TfrmWizardDispute(QObject* AOwner)
    : TfrmBaseWizard(AOwner)
    , ui(std::make_unique<Ui::WizardDispute>())
{
    ui->setupUi(PagesArea());
    Notebook = ui->Notebook;
    SetCaption(QStringLiteral("Bureau Dispute Wizard"));
    tsln::ui::setHelpContext(this, 1000);

    // Data may be null here, so the query can start without a connection; SaveDisputes attaches
    // the live connection before it opens the query.
    Dispute = new tsln::db::Query(Data ? Data->ConnectionOrNull() : nullptr, this);
    Dispute->SetName(QStringLiteral("Dispute"));
    Dispute->SetSQL(
        { QStringLiteral("SELECT * FROM USERDISPUTEITEM"), QStringLiteral("WHERE USERDISPUTEITEMID = :ID") });
    // The id -1 is bound so that Open selects no stored dispute and the query only appends new
    // rows.
    Dispute->ParamByName(QStringLiteral("ID"))->SetAsInteger(-1);
    // Hands the chosen report section to the pickers (its Tag); it has no data set.
    DontUse = new tsln::db::DataSource(this);
    DontUse->setObjectName(QStringLiteral("DontUse"));

    CheckOnTextClick(ui->BureauList);
    // Every button handler runs inside tsln::ui::guarded, not through a direct call from the
    // clicked signal.
    const auto guardedClick = [this](QPushButton* button, void (TfrmWizardDispute::*handler)()) {
        connect(button, &QPushButton::clicked, this,
            [this, handler] { tsln::ui::guarded([this, handler] { (this->*handler)(); }); });
    };
    guardedClick(ui->btnAdd, &TfrmWizardDispute::btnAddClick);
    guardedClick(ui->btnSelReasonLong, &TfrmWizardDispute::btnSelReasonLongClick);
    guardedClick(ui->btnSelConsumer, &TfrmWizardDispute::btnSelConsumerClick);
}

TfrmWizardDispute::~TfrmWizardDispute() = default;

// Both lists are emptied here so that PageChanging's count() == 0 test refills them on their first
// visit.
void TfrmWizardDispute::FormCreate()
{
    TfrmBaseWizard::FormCreate();
    ui->BureauList->clear();
    ui->cmbxReportSection->clear();
    if (ActionDoc())
        tsln::rtf::loadRichText(ui->reIntro, ActionDoc()->GetBody().toUtf8());
}

int TfrmWizardDispute::PageChanging(int NewIndex)
{
    // The lists are filled for the page the base class settles on, which may differ from NewIndex.
    const int page = TfrmBaseWizard::PageChanging(NewIndex);
    if (page == pgBureau && ui->BureauList->count() == 0)
        FillBureauList();
    if (page == pgSectionAccount && ui->cmbxReportSection->count() == 0) {
        const auto sections = NewTempQuery();
        sections->AddSQL(ReportSectionSql);
        tsln::ui::fillIdCombo(ui->cmbxReportSection, *sections, QString());
        ui->cmbxReportSection->setCurrentIndex(-1); // the user chooses; nothing is preset
    }
    return page;
}

void TfrmWizardDispute::PageShown(int Index)
{
    TfrmBaseWizard::PageShown(Index);
    // What is saved cannot be changed from here any more.
    if (Index == pgLastPage)
        btnBack->setEnabled(false);
}

void TfrmWizardDispute::FillBureauList()
{
    const auto bureaus = NewTempQuery();
    bureaus->AddSQL(BureauListSql);
    FillCheckList(ui->BureauList, *bureaus);
}

// Always returns false, so a check can block the page with `return Refuse(...)`; Key and
// FallbackKey both go to the message lookup.
bool TfrmWizardDispute::Refuse(const QString& Key, const QString& FallbackKey)
{
    tsln::ui::showWarning(DBMessages()->GetMessage(QStringLiteral("MSG"), Key, FallbackKey)->Body, this);
    return false;
}

// Returning false keeps the current page; pages not listed here always pass.
bool TfrmWizardDispute::ValidatePage()
{
    const QString required = QStringLiteral("REQUIREDMISSING");
    switch (Notebook->currentIndex()) {
    case pgBureau:
        if (CountChecked(ui->BureauList) == 0)
            return Refuse(QStringLiteral("SELECTBUREAU"));
        break;
    case pgSectionAccount:
        // Below 1 means nothing is chosen, which is the state PageChanging and ClearEntryPages
        // leave the combo in (index -1).
        if (tsln::ui::selectedId(ui->cmbxReportSection) < 1)
            return Refuse(QStringLiteral("RPTSECTMISSING"), required);
        // Blanks are no account: a dispute needs something the bureau can find.
        if (ui->edtAcctName->text().trimmed().isEmpty())
            return Refuse(QStringLiteral("ACCTNAMEMISSING"), required);
        if (ui->edtAcctNumber->text().trimmed().isEmpty())
            return Refuse(QStringLiteral("ACCTNOMISSING"), required);
        break;
    case pgReason:
        if (ui->mReason->toPlainText().trimmed().isEmpty())
            return Refuse(QStringLiteral("REASONMISSING"), required);
        break;
    default:
        break;
    }
    return true;
}

// Only the "what next" page saves. Every other page advances through the base class.
void TfrmWizardDispute::btnNextClick()
{
    if (Notebook->currentIndex() != pgWhatNext) {
        TfrmBaseWizard::btnNextClick();
        return;
    }
    ForcedPage = -2;
    // A failed save keeps the page, so the user can try again or cancel.
    if (!SaveDisputes())
        return;
    // Choice 0 means "add another": the entry pages are cleared and the next page is forced back
    // to the bureau page. The bureau checks stay, so the next dispute starts with the same
    // bureaus.
    if (RadioIndex(ui->AddAnother) == 0) {
        ClearEntryPages();
        ForcedPage = pgBureau;
    }
    GoNext();
}

// Resets everything the next dispute must enter afresh but leaves BureauList alone. The section
// goes back to -1 so ValidatePage demands a new choice, and WhatNext returns to its first choice.
void TfrmWizardDispute::ClearEntryPages()
{
    ui->cmbxReportSection->setCurrentIndex(-1);
    ui->edtAcctName->clear();
    ui->edtAcctNumber->clear();
    ui->mReason->clear();
    ui->mConsumer->clear();
    setRadioIndex(ui->WhatNext, 0);
}

bool TfrmWizardDispute::SaveDisputes()
{
    try {
        // The transaction covers every row and history line of this pass; only the commit at the
        // end keeps them.
        tsln::db::Transaction transaction(Data->DatabaseConnection());
        Dispute->SetConnection(&Data->DatabaseConnection());
        Dispute->Open();
        // The section is read once and written to every row of this pass. With three bureaus
        // checked, three rows and three "Dispute Added" lines are written.
        const int section = tsln::ui::selectedId(ui->cmbxReportSection);
        for (int i = 0; i < ui->BureauList->count(); ++i) {
            const QListWidgetItem* bureau = ui->BureauList->item(i);
            if (bureau->checkState() != Qt::Checked)
                continue;
            // Status, queue and resolution take the table's defaults: on track, first letter, open.
            Dispute->Append();
            SetUserIdField(*Dispute);
            Dispute->FieldByName(QStringLiteral("UserBureauId"))->SetAsInteger(CheckListId(bureau));
            Dispute->FieldByName(QStringLiteral("ReportSectionId"))->SetAsInteger(section);
            Dispute->FieldByName(QStringLiteral("AcctName"))->SetAsString(ui->edtAcctName->text());
            Dispute->FieldByName(QStringLiteral("AcctNo"))->SetAsString(ui->edtAcctNumber->text());
            Dispute->FieldByName(QStringLiteral("ReasonLong"))->SetAsString(ui->mReason->toPlainText());
            Dispute->FieldByName(QStringLiteral("ConsumerStatement"))
                ->SetAsString(ui->mConsumer->toPlainText());
            Dispute->FieldByName(QStringLiteral("DateEntered"))->SetAsDateTime(QDateTime::currentDateTime());
            Dispute->Post();
            // Fields(0) of the row just posted supplies the id for the history line.
            Data->AddUserHistory(QStringLiteral("DISPUTE"), int(Dispute->Fields(0)->AsInteger()),
                QStringLiteral("Dispute Added"), QString());
        }
        transaction.commit();
        Dispute->Close();
        return true;
    } catch (...) {
        // A row still being appended is cancelled, and the query is closed so that the next
        // attempt reopens it at the top of the try block.
        if (IsEditing(*Dispute))
            Dispute->Cancel();
        if (Dispute->Active())
            Dispute->Close();
        ShowError(this, QStringLiteral("SaveDisputes"));
        return false;
    }
}

void TfrmWizardDispute::btnAddClick()
{
    // No tab named: the dialog shows all three of the bureau's addresses.
    const int newKey = AddUserBureau(QString());
    // A key of 0 or less means no bureau was added, so the list is left as it is.
    if (newKey <= 0)
        return;
    FillBureauList();
    SelectCheckListItem(ui->BureauList, newKey);
}

void TfrmWizardDispute::btnSelReasonLongClick()
{
    QString text;
    // The pickers read the section from DontUse's tag. With no section chosen, selectedId's
    // negative value is clamped to 0.
    DontUse->SetTag(std::max(0, tsln::ui::selectedId(ui->cmbxReportSection)));
    // The reason text is replaced only when a record was actually picked, using its Descr value.
    if (SelectRecord(DontUse, FormClass<TFrmSelDisputeReasonLong>(), text, QStringLiteral("Descr")))
        ui->mReason->setPlainText(text);
}

void TfrmWizardDispute::btnSelConsumerClick()
{
    QString text;
    DontUse->SetTag(std::max(0, tsln::ui::selectedId(ui->cmbxReportSection)));
    // Works the same way as the reason picker, except that the picked Descr goes into the consumer
    // statement.
    if (SelectRecord(DontUse, FormClass<TfrmSelConsumerStatement>(), text, QStringLiteral("Descr")))
        ui->mConsumer->setPlainText(text);
}

// The base Finish runs first. Then WhatNext choice 1 opens the Credit Improvement Center page, 2
// opens "Manage Disputes", and any other choice opens nothing.
void TfrmWizardDispute::Finish()
{
    TfrmBaseWizard::Finish();
    switch (RadioIndex(ui->WhatNext)) {
    case 1:
        executeAction(FindActionByDocId(CreditCenterDocId));
        break;
    case 2:
        executeAction(FindActionByTitle(QStringLiteral("Manage Disputes")));
        break;
    default:
        break;
    }
}
