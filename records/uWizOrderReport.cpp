/*
 * Orders credit reports from the checked bureaus. Leaving the welcome page fills the bureau list.
 * On the order-method page, the online choice closes the wizard and runs the online-order action.
 * The mail choice unchecks bureaus that take no mail orders and fills the identification combos
 * once. Leaving the details page writes the fee and the chosen forms into each checked USERBUREAU
 * row. It then builds one request letter per checked bureau, selected by UserBureauId, and loads
 * those letters into a print-queue form embedded on pnl1. The fees must be stored before the
 * letters are built, because each letter merges with its bureau row.
 */
#include "records/uWizOrderReport.h"

#include "core/forms/uDBMessages.h"
#include "core/data/uData.h"
#include "core/data/uTSLNActionDoc.h"
#include "letters/uPrintQue.h"
#include "letters/uPrintQueItem.h"
#include "platform/db/Query.h"
#include "platform/rtf/LoadRichText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormComponents.h"
#include "platform/ui/IdCombo.h"
#include "platform/ui/MessageBox.h"
#include "records/WizardHelpers.h"
#include "ui_WizardOrderReport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace
{
// Report requests go to the report-request address, so the list shows the name written there.
const QString BureauListSql = QStringLiteral("SELECT USERBUREAUID, RPTBUREAUNAME FROM USERBUREAU WHERE "
                                             "USERID = :CurrentUserId ORDER BY RPTBUREAUNAME");
const QString FormsOfIdSql = QStringLiteral("SELECT FORMSOFIDID, TITLE FROM FORMSOFID ORDER BY SEQ");
// Indexes of the choices in gbxMethod.
const int OnlineMethod = 0;
const int MailMethod = 1;
} // namespace

TfrmWizardOrderReport::TfrmWizardOrderReport(QObject* AOwner)
    : TfrmBaseWizard(AOwner)
    , ui(std::make_unique<Ui::WizardOrderReport>())
{
    ui->setupUi(PagesArea());
    Notebook = ui->Notebook;
    SetCaption(QStringLiteral("Order Credit Report Wizard"));
    tsln::ui::setHelpContext(this, 600);
    CheckOnTextClick(ui->BureauList);
    connect(
        ui->btnAdd, &QPushButton::clicked, this, [this] { tsln::ui::guarded([this] { btnAddClick(); }); });
}

// QPointer makes this a no-op when the queue form was never created or is already gone.
TfrmWizardOrderReport::~TfrmWizardOrderReport()
{
    delete PrintQueForm;
}

void TfrmWizardOrderReport::FormCreate()
{
    TfrmBaseWizard::FormCreate();
    ui->BureauList->clear();
    if (ActionDoc())
        tsln::rtf::loadRichText(ui->reIntro, ActionDoc()->GetBody().toUtf8());
}

void TfrmWizardOrderReport::PageShown(int Index)
{
    TfrmBaseWizard::PageShown(Index);
    switch (Index) {
    case pgBureau:
        ui->BureauList->setFocus();
        break;
    case pgOrderMethod:
        ui->gbxMethod->setFocus();
        break;
    case pgDetails:
        ui->rgpRequest->setFocus();
        break;
    default:
        break;
    }
}

void TfrmWizardOrderReport::FillBureauList()
{
    const auto bureaus = NewTempQuery();
    bureaus->AddSQL(BureauListSql);
    FillCheckList(ui->BureauList, *bureaus);
}

QString TfrmWizardOrderReport::CheckedBureauIds() const
{
    return CheckedIds(ui->BureauList);
}

// Always returns false, so callers can `return Refuse(...)`; the focus widget is optional.
bool TfrmWizardOrderReport::Refuse(const QString& Key, QWidget* Focus)
{
    tsln::ui::showWarning(DBMessages()->GetMessage(QStringLiteral("MSG"), Key, QString())->Body, this);
    if (Focus)
        Focus->setFocus();
    return false;
}

bool TfrmWizardOrderReport::ValidatePage()
{
    switch (Notebook->currentIndex()) {
    case pgWelcome:
        // The list is rebuilt on every pass from the welcome page, so going back and forward fills
        // it anew.
        FillBureauList();
        return true;
    case pgBureau:
        if (CheckedBureauIds().isEmpty())
            return Refuse(QStringLiteral("SELECTBUREAU"));
        return true;
    case pgOrderMethod: {
        const int method = RadioIndex(ui->gbxMethod);
        // A negative index means no method is chosen yet.
        if (method < 0)
            return Refuse(QStringLiteral("SELECTRPTREQMTH"), ui->gbxMethod);
        if (method == OnlineMethod) {
            const QString title
                = Data->GetSetting(QStringLiteral("3IN1REPORT"), QStringLiteral("3-IN-1 Report"));
            // The wizard is done either way; what opens next is the online order, if there is one.
            done(QDialog::Accepted);
            if (TActionDoc* action = FindActionByTitle(title))
                Data->actNodeActionExecute(action);
            return false;
        }
        // If every checked bureau was removed, the page stays and the user must choose again.
        if (!CheckMailBureaus())
            return false;
        // The combos are filled only once; the second one receives "None" as its extra choice.
        if (ui->cmbxFirstForm->count() == 0) {
            const auto forms = NewTempQuery();
            forms->AddSQL(FormsOfIdSql);
            tsln::ui::fillIdCombo(ui->cmbxFirstForm, *forms, QString());
            tsln::ui::fillIdCombo(ui->cmbxSecondForm, *forms, QStringLiteral("None"));
            ui->cmbxFirstForm->setCurrentIndex(0);
            ui->cmbxSecondForm->setCurrentIndex(0);
        }
        return true;
    }
    case pgDetails: {
        if (RadioIndex(ui->rgpRequest) < 0)
            return Refuse(QStringLiteral("SELECTRPTREQ"), ui->rgpRequest);
        // The fee and the forms must reach the USERBUREAU rows before the letters are built,
        // because each letter selects its row by UserBureauId.
        UpdateReportFees();
        const QList<TPrintQueItem*> items = BuildLetterItems();
        // One queue form is created and then reused on later visits, and it gets a freshly built
        // letter list each time.
        if (!PrintQueForm)
            CreatePrintQue();
        PrintQueForm->Load(items);
        PrintQueForm->PrintQue->setFocus();
        return true;
    }
    default:
        return true;
    }
}

// Needs at least one checked bureau, which the bureau page enforces, because the ids form the IN
// list. For example, if three bureaus are checked and one has RPTMAIL false, one warning shows
// "<name>" followed by the DOESNOTACCEPT text, that bureau is unchecked, and the result is true
// with two left.
bool TfrmWizardOrderReport::CheckMailBureaus()
{
    // The ids are integers of the list, never typed text.
    const auto bureaus = NewTempQuery();
    bureaus->SetSQL(
        { QStringLiteral("SELECT B.NAME, B.RPTMAIL, UB.USERBUREAUID FROM BUREAU B, USERBUREAU UB"),
            QStringLiteral("WHERE B.BUREAUID = UB.BUREAUID AND UB.USERBUREAUID IN (") + CheckedBureauIds()
                + QStringLiteral(")") });
    bureaus->Open();
    for (bureaus->First(); !bureaus->Eof(); bureaus->Next()) {
        if (bureaus->FieldByName(QStringLiteral("RPTMAIL"))->AsBoolean())
            continue;
        tsln::ui::showWarning(bureaus->FieldByName(QStringLiteral("NAME"))->AsString()
                + DBMessages()
                      ->GetMessage(QStringLiteral("MSG"), QStringLiteral("DOESNOTACCEPT"), QString())
                      ->Body,
            this);
        const int id = int(bureaus->FieldByName(QStringLiteral("USERBUREAUID"))->AsInteger());
        // A bureau is unchecked by matching its USERBUREAUID against each list item's id.
        for (int i = 0; i < ui->BureauList->count(); ++i) {
            if (CheckListId(ui->BureauList->item(i)) == id)
                ui->BureauList->item(i)->setCheckState(Qt::Unchecked);
        }
    }
    bureaus->Close();
    return CountChecked(ui->BureauList) > 0;
}

// All checked bureaus get the same values. A paid request (index 2) stores 10.0, while choices 0
// and 1 store 0.0.
void TfrmWizardOrderReport::UpdateReportFees()
{
    const QString ids = CheckedBureauIds();
    if (ids.isEmpty())
        return;
    const auto update = NewTempQuery();
    update->SetSQL(
        { QStringLiteral("UPDATE USERBUREAU SET FEE = :FEE, FIRSTFORMID = :FF, SECONDFORMID = :SF"),
            QStringLiteral("WHERE USERBUREAUID IN (") + ids + QStringLiteral(")") });
    // The free reports cost nothing: a fee stored for them would be printed as enclosed.
    update->ParamByName(QStringLiteral("FEE"))
        ->SetAsFloat(RadioIndex(ui->rgpRequest) == PaidRequest ? PaidReportFee : 0.0);
    update->ParamByName(QStringLiteral("FF"))->SetAsInteger(tsln::ui::selectedId(ui->cmbxFirstForm));
    update->ParamByName(QStringLiteral("SF"))->SetAsInteger(tsln::ui::selectedId(ui->cmbxSecondForm));
    update->ExecSQL();
}

QList<TPrintQueItem*> TfrmWizardOrderReport::BuildLetterItems() const
{
    // The radio index picks the letter, so choice 1 uses RequestLetters[1], which is 14. The
    // details page refuses a negative index before this is reached.
    const int letter = RequestLetters[RadioIndex(ui->rgpRequest)];
    QList<TPrintQueItem*> items;
    for (int i = 0; i < ui->BureauList->count(); ++i) {
        const QListWidgetItem* bureau = ui->BureauList->item(i);
        if (bureau->checkState() != Qt::Checked)
            continue;
        const int id = CheckListId(bureau);
        // Each item is held in a unique_ptr until it is released into the list, which then passes
        // ownership to the caller.
        std::unique_ptr<TPrintQueItem> item = TPrintQueItem::CreateForLetter(letter);
        item->Where = QStringLiteral("UserBureauId=") + QString::number(id);
        item->RcpName = bureau->text();
        // The bureau owner ties the printed letter to this USERBUREAU id.
        item->AddOwner(std::make_unique<TPrintQueItemOwner>(id, QStringLiteral("BUREAU")));
        items << item.release();
    }
    return items;
}

void TfrmWizardOrderReport::CreatePrintQue()
{
    PrintQueForm = CreateForm<TfrmPrintQue>();
    // With OwnsItems set, the queue form takes over the items that Load hands it.
    PrintQueForm->OwnsItems = true;
    PrintQueForm->PlaceOnPage(ui->pnl1);
}

void TfrmWizardOrderReport::btnAddClick()
{
    // Unlike the dispute wizard, this passes a named tab ("shReport") to the add-bureau dialog. A
    // key of 0 or less means nothing was added.
    const int newKey = AddUserBureau(QStringLiteral("shReport"));
    if (newKey <= 0)
        return;
    FillBureauList();
    SelectCheckListItem(ui->BureauList, newKey);
}
