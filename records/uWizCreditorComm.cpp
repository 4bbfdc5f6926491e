/*
 * Walks the user through pages that fill one row of USERCREDITORCOMM for a letter to a creditor,
 * then queues that letter for printing. The two pickers list the user's creditors and the letters;
 * the pages' data-aware edits are bound to that row. PageChanging clears the table and appends the
 * row on entering the creditor page, posts it in a transaction on the print page, and reopens it
 * for edit on the way back. ValidatePage checks each page on Next, and the creditor page picks the
 * letter's route. The offer rules run when figure edits lose focus.
 */
#include "records/uWizCreditorComm.h"

#include "core/forms/uBaseDialogDBEdit.h"
#include "core/forms/uDBMessages.h"
#include "core/data/uData.h"
#include "core/data/uTSLNActionDoc.h"
#include "letters/uPrintQue.h"
#include "letters/uPrintQueItem.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtf/LoadRichText.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/FormComponents.h"
#include "platform/ui/MessageBox.h"
#include "records/RecordFormHelpers.h"
#include "records/uEdtUserCreditor.h"
#include "ui_WizardCreditorComm.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTreeWidget>

using tsln::db::DataSetEvent;

namespace
{
// Passed with the key to every message lookup in Refuse.
const QString RequiredMissing = QStringLiteral("REQUIREDMISSING");

// Red marks the required figure. The other label takes its parent's text colour, so switching mode
// undoes the red.
void setLabelColor(QLabel* Label, bool Required)
{
    QPalette palette = Label->palette();
    palette.setColor(QPalette::WindowText,
        Required ? QColor(255, 0, 0) : Label->parentWidget()->palette().color(QPalette::WindowText));
    Label->setPalette(palette);
}
} // namespace

TfrmWizardCreditorComm::TfrmWizardCreditorComm(QObject* AOwner)
    : TfrmBaseWizard(AOwner)
    , ui(std::make_unique<Ui::WizardCreditorComm>())
{
    // The pages are placed inside the wizard's page area, and the notebook is kept for page
    // switching and checks.
    ui->setupUi(PagesArea());
    Notebook = ui->Notebook;
    SetCaption(QStringLiteral("Creditor Communication Wizard"));
    tsln::ui::setHelpContext(this, 2500);

    tsln::db::Connection* connection = Data ? Data->ConnectionOrNull() : nullptr;
    Letter = new tsln::db::Query(connection, this);
    Letter->SetName(QStringLiteral("Letter"));
    Letter->SetSQL({ QStringLiteral("SELECT LETTERID, TITLE FROM LETTER"),
        QStringLiteral("WHERE SECTIONID = 320"), QStringLiteral("ORDER BY TITLE") });
    UserCreditors = new tsln::db::Query(connection, this);
    UserCreditors->SetName(QStringLiteral("UserCreditors"));
    UserCreditors->SetSQL({ QStringLiteral("SELECT USERCREDITORID,NAME FROM USERCREDITOR"),
        QStringLiteral("WHERE USERID = :CurrentUserId"), QStringLiteral("ORDER BY NAME") });
    // The creditor list holds only the current user's creditors.
    UserCreditors->SetHandler(DataSetEvent::BeforeOpen, [](tsln::db::Query& q) { SetCurrentUserParam(q); });
    CreditorComm = new tsln::db::Query(connection, this);
    CreditorComm->SetName(QStringLiteral("CreditorComm"));
    // All rows are selected; PageChanging deletes them before each open, so only the appended row
    // is there.
    CreditorComm->SetSQL({ QStringLiteral("SELECT * FROM USERCREDITORCOMM") });
    CreditorComm->SetHandler(DataSetEvent::AfterOpen, [](tsln::db::Query& q) { SetEditMasks(q); });
    // A new row is stamped with the user id.
    CreditorComm->SetHandler(DataSetEvent::OnNewRecord, [](tsln::db::Query& q) { SetUserIdField(q); });

    LetterSource = new tsln::db::DataSource(this);
    LetterSource->SetDataSet(Letter);
    UserCreditorsSource = new tsln::db::DataSource(this);
    UserCreditorsSource->SetDataSet(UserCreditors);
    CreditorCommSource = new tsln::db::DataSource(this);
    CreditorCommSource->SetDataSet(CreditorComm);

    // Each picker shows the list field and stores its key into the field of the answers row it is
    // bound to.
    ui->SelCreditor->setKeyField(QStringLiteral("USERCREDITORID"));
    ui->SelCreditor->setListField(QStringLiteral("NAME"));
    ui->SelCreditor->setListSource(UserCreditorsSource);
    ui->SelLetter->setKeyField(QStringLiteral("LETTERID"));
    ui->SelLetter->setListField(QStringLiteral("TITLE"));
    ui->SelLetter->setListSource(LetterSource);
    tsln::ui::bindDataAwareChildren(ui->Notebook, CreditorCommSource);

    connect(
        ui->btnNew, &QPushButton::clicked, this, [this] { tsln::ui::guarded([this] { btnNewClick(); }); });
    for (QRadioButton* mode : { ui->rdoAmount, ui->rdoPerct }) {
        // Only the radio button being turned on acts, so one switch of mode runs UpdateOfferMode
        // once.
        connect(mode, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                tsln::ui::guarded([this] { UpdateOfferMode(); });
        });
    }
    // Focus-out on these four figure edits runs the offer rules.
    for (QWidget* edit : { ui->DBEdit2, ui->DBEdit3, ui->DBEdit6, ui->DBEdit7 })
        edit->installEventFilter(this);
}

TfrmWizardCreditorComm::~TfrmWizardCreditorComm()
{
    // A row not saved yet is dropped with the data sets.
    for (tsln::db::Query* query : { UserCreditors, Letter, CreditorComm }) {
        // Unsaved answers are cancelled before Close, so closing does not keep a pending row.
        if (IsEditing(*query))
            query->Cancel();
        query->Close();
    }
    // The print queue form is freed here along with the wizard.
    delete PrintQueForm;
}

void TfrmWizardCreditorComm::FormCreate()
{
    TfrmBaseWizard::FormCreate();
    UpdateOfferMode(); // the labels of the mode the page starts in
    // The intro page shows the action document's body as rich text when there is a document.
    if (ActionDoc())
        tsln::rtf::loadRichText(ui->reIntro, ActionDoc()->GetBody().toUtf8());
}

bool TfrmWizardCreditorComm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // The edit's own focus-out stores the typed text; the rule must see it, so it runs after.
        QMetaObject::invokeMethod(
            this,
            [this, watched] {
                tsln::ui::guarded([this, watched] {
                    // Each edit runs the rule for the figure it holds.
                    if (watched == ui->DBEdit2)
                        DBEdit2Exit();
                    else if (watched == ui->DBEdit3)
                        DBEdit3Exit();
                    else if (watched == ui->DBEdit6)
                        DBEdit6Exit();
                    else if (watched == ui->DBEdit7)
                        DBEdit7Exit();
                });
            },
            Qt::QueuedConnection);
    }
    // The event is always passed on, so the edits still see their own focus-out.
    return TfrmBaseWizard::eventFilter(watched, event);
}

bool TfrmWizardCreditorComm::Editing() const
{
    // The answers row can be changed only while open and in edit or insert.
    return CreditorComm->Active() && IsEditing(*CreditorComm);
}

TOfferFigures TfrmWizardCreditorComm::Figures() const
{
    TOfferFigures f;
    f.DebtTotal = CreditorComm->FieldByName(QStringLiteral("DebtTotal"))->AsFloat();
    f.OfferPct = CreditorComm->FieldByName(QStringLiteral("OfferPct"))->AsFloat();
    f.OfferAmount = CreditorComm->FieldByName(QStringLiteral("OfferAmount"))->AsFloat();
    f.PaymentAmt = CreditorComm->FieldByName(QStringLiteral("PaymentAmt"))->AsFloat();
    f.Installments = CreditorComm->FieldByName(QStringLiteral("Installments"))->AsInteger();
    return f;
}

bool TfrmWizardCreditorComm::StoreFigures(const TOfferFigures& Figures)
{
    // Only fields whose values differ are written. If a rule leaves OfferPct at 50 but fills
    // OfferAmount from 0 to 500, only OfferAmount is set and the result is true. DebtTotal is
    // never written back.
    const TOfferFigures stored = this->Figures();
    bool changed = false;
    const auto store = [this, &changed](const char* name, double was, double now) {
        if (was == now)
            return;
        CreditorComm->FieldByName(QLatin1String(name))->SetAsFloat(now);
        changed = true;
    };
    store("OfferPct", stored.OfferPct, Figures.OfferPct);
    store("OfferAmount", stored.OfferAmount, Figures.OfferAmount);
    store("PaymentAmt", stored.PaymentAmt, Figures.PaymentAmt);
    if (stored.Installments != Figures.Installments) {
        CreditorComm->FieldByName(QStringLiteral("Installments"))->SetAsInteger(Figures.Installments);
        changed = true;
    }
    return changed;
}

QWidget* TfrmWizardCreditorComm::FocusOfKey(const QString& Key) const
{
    // Other keys give null, so each caller falls back to its own widget.
    if (Key == QLatin1String("DEBTTOTALMISSING"))
        return ui->dbeDebtTotal;
    if (Key == QLatin1String("OFFERPCTMISSING"))
        return ui->DBEdit2;
    if (Key == QLatin1String("NUMINSTALLMISSING") || Key == QLatin1String("INSTALLMENTSTOOMANY"))
        return ui->DBEdit7;
    if (Key == QLatin1String("PAYAMTMISSING"))
        return ui->DBEdit6;
    return nullptr;
}

bool TfrmWizardCreditorComm::Refuse(const QString& Key, QWidget* Focus)
{
    // Always returns false, so callers can return it as the page's verdict.
    tsln::ui::showWarning(DBMessages()->GetMessage(QStringLiteral("MSG"), Key, RequiredMissing)->Body, this);
    if (Focus)
        Focus->setFocus();
    return false;
}

void TfrmWizardCreditorComm::ApplyRule(QString (*Rule)(TOfferFigures&), QWidget* Focus)
{
    // The rules need an editable row; otherwise a focus-out changes nothing.
    if (!Editing())
        return;
    TOfferFigures figures = Figures();
    // The rule gets a copy of the figures it may fill in, and returns a message key when they do
    // not hold.
    const QString key = Rule(figures);
    if (!key.isEmpty()) {
        QWidget* focus = FocusOfKey(key);
        // Focus goes to the edit the key names, or else to the edit that lost focus.
        Refuse(key, focus ? focus : Focus);
        return;
    }
    StoreFigures(figures);
}

void TfrmWizardCreditorComm::DBEdit2Exit()
{
    // The percentage is checked only when it is the figure the mode requires.
    if (ui->rdoPerct->isChecked())
        ApplyRule(&offer::PercentageLeft, ui->DBEdit2);
}

void TfrmWizardCreditorComm::DBEdit3Exit()
{
    if (ui->rdoAmount->isChecked())
        ApplyRule(&offer::AmountLeft, ui->DBEdit3);
}

void TfrmWizardCreditorComm::DBEdit6Exit()
{
    // Records whether the payment or the number of installments was typed last; the installment
    // page's check is given this.
    m_paymentEnteredLast = true;
    ApplyRule(&offer::PaymentLeft, ui->DBEdit6);
}

void TfrmWizardCreditorComm::DBEdit7Exit()
{
    m_paymentEnteredLast = false;
    ApplyRule(&offer::InstallmentsLeft, ui->DBEdit7);
}

void TfrmWizardCreditorComm::UpdateOfferMode()
{
    const bool amountMode = ui->rdoAmount->isChecked();
    ui->lblrdoAmount->setText(
        amountMode ? QStringLiteral("Offered &Amount *") : QStringLiteral("Offered &Amount"));
    ui->lblrdoPerct->setText(
        amountMode ? QStringLiteral("Offered &Percentage") : QStringLiteral("Offered &Percentage *"));
    setLabelColor(ui->lblrdoAmount, amountMode);
    setLabelColor(ui->lblrdoPerct, !amountMode);
    ui->DBEdit3->setEnabled(amountMode);
    ui->DBEdit2->setEnabled(!amountMode);
    // Focus moves only while the offer page is showing.
    if (Notebook->currentIndex() == pgOffer)
        (amountMode ? ui->DBEdit3 : ui->DBEdit2)->setFocus();
    // Labels and edits change even when no row is open; the fields wait for the row.
    if (!CreditorComm->Active())
        return;
    if (!IsEditing(*CreditorComm))
        CreditorComm->Edit();
    // The figure of the mode turned off is zeroed, so switching to amount clears OfferPct. The row
    // is put into edit first so the field can be set.
    CreditorComm->FieldByName(amountMode ? QStringLiteral("OfferPct") : QStringLiteral("OfferAmount"))
        ->SetAsFloat(0);
}

void TfrmWizardCreditorComm::SetLetterRoute(int LetterId)
{
    // Old routes are cleared, so a letter changed on a second pass does not keep the previous
    // letter's pages.
    ClearDirectors();
    struct Route {
        // Page, the page Back goes to, and the page Next goes to; every route gives the print page
        // -1 as its next.
        int Page, Back, Next;
    };
    std::vector<Route> routes;
    switch (LetterId) {
    case 1:
        routes = { { pgReasons, pgCreditor, pgOffer }, { pgOffer, pgReasons, pgPrint },
            { pgPrint, pgOffer, -1 } };
        break;
    case 2:
    case 4:
        // Letters 2 and 4 go straight from the creditor page to printing.
        routes = { { pgCreditor, pgWelcome, pgPrint }, { pgPrint, pgCreditor, -1 } };
        break;
    case 3:
        // A billing-error notice must say why the charge is wrong: the reasons page follows.
        routes = { { pgCreditor, pgWelcome, pgCharge }, { pgCharge, pgCreditor, pgReasons },
            { pgReasons, pgCharge, pgPrint }, { pgPrint, pgReasons, -1 } };
        break;
    case 5:
        routes = { { pgCreditor, pgWelcome, pgReasons }, { pgReasons, pgCreditor, pgOffer },
            { pgOffer, pgReasons, pgInstallment }, { pgInstallment, pgOffer, pgPrint },
            { pgPrint, pgInstallment, -1 } };
        break;
    case 6:
        routes = { { pgCreditor, pgWelcome, pgPayoffType }, { pgPayoffType, pgCreditor, pgPrint },
            { pgPrint, pgPayoffType, -1 } };
        break;
    // Any other letter adds no routes.
    default:
        break;
    }
    for (const Route& route : routes)
        AddDirector(route.Page, route.Back, route.Next);
}

int TfrmWizardCreditorComm::PageChanging(int NewIndex)
{
    // The base class decides the page; the data work follows it.
    const int page = TfrmBaseWizard::PageChanging(NewIndex);
    if (page == pgCreditor && !CreditorComm->Active()) {
        // One scratch row at a time: the previous run's answers go as soon as a new run begins.
        Letter->Open();
        UserCreditors->Open();
        // The scratch query empties the table before the answers query opens.
        const auto scratch = NewTempQuery();
        scratch->AddSQL(QStringLiteral("DELETE FROM USERCREDITORCOMM"));
        scratch->ExecSQL();
        CreditorComm->Open();
        // The new row is stamped with the user id by the OnNewRecord handler.
        CreditorComm->Append();
    } else if (page == pgPrint) {
        if (Editing()) {
            // The only write of the answers: the letter is merged with the saved row.
            tsln::db::Transaction transaction(Data->DatabaseConnection());
            CreditorComm->Post();
            transaction.commit();
            // Closed and reopened after the commit, so the saved row is read back; going back puts
            // it into edit again.
            CreditorComm->Close();
            CreditorComm->Open();
        }
        // The print queue form is made once and reused on later visits.
        if (!PrintQueForm)
            CreatePrintQue();
        // The queue is loaded with a fresh letter item on each visit.
        PrintQueForm->Load(BuildLetterItems());
    } else if (CreditorComm->Active() && !IsEditing(*CreditorComm)) {
        // Back from the print page: the answers can be changed again.
        CreditorComm->Edit();
    }
    return page;
}

void TfrmWizardCreditorComm::PageShown(int Index)
{
    TfrmBaseWizard::PageShown(Index);
    QWidget* first = nullptr;
    switch (Index) {
    case pgCreditor:
        first = ui->SelCreditor;
        break;
    case pgReasons:
        first = ui->dbmReason1;
        break;
    case pgOffer:
        first = ui->dbeDebtTotal;
        break;
    case pgCharge:
        first = ui->dbeLastBillDate;
        break;
    case pgInstallment:
        first = ui->DBEdit7;
        break;
    case pgPrint:
        // The queue gets focus only once it has been created.
        first = PrintQueForm ? PrintQueForm->PrintQue : nullptr;
        break;
    default:
        break;
    }
    if (first)
        first->setFocus();
}

bool TfrmWizardCreditorComm::ValidatePage()
{
    const int page = Notebook->currentIndex();
    // Nothing is checked on the welcome page or before the answers row exists.
    if (page == pgWelcome || !CreditorComm->Active())
        return true;
    // What is typed in the edit that has the focus counts, even when Next is pressed by its key.
    CreditorComm->UpdateRecord();
    const auto field = [this](const char* name) { return CreditorComm->FieldByName(QLatin1String(name)); };
    switch (page) {
    case pgCreditor:
        // Less than 1 means nothing was picked.
        if (field("UserCreditorId")->AsInteger() < 1)
            return Refuse(QStringLiteral("SELECTCREDITOR"), ui->SelCreditor);
        if (field("LetterId")->AsInteger() < 1)
            return Refuse(QStringLiteral("SELECTLETTER"), ui->SelLetter);
        // The route is chosen here, so the next page depends on the letter just picked.
        SetLetterRoute(int(field("LetterId")->AsInteger()));
        return true;
    case pgReasons: {
        const QString first = field("RqstReason1")->AsString().trimmed();
        const QString second = field("RqstReason2")->AsString().trimmed();
        if (first.isEmpty() && second.isEmpty())
            return Refuse(QStringLiteral("REASONMISSING"), ui->dbmReason1);
        // When only the second reason was typed, it moves into the first.
        if (first.isEmpty()) {
            field("RqstReason1")->SetAsString(field("RqstReason2")->AsString());
            field("RqstReason2")->SetAsString(QString());
        }
        return true;
    }
    case pgOffer: {
        TOfferFigures figures = Figures();
        // The mode decides which offer figure is required.
        const QString key = offer::CheckOffer(
            figures, ui->rdoPerct->isChecked() ? TOfferMode::Percentage : TOfferMode::Amount);
        if (!key.isEmpty()) {
            QWidget* focus = FocusOfKey(key);
            // Without a named edit, focus goes to the amount edit.
            return Refuse(key, focus ? focus : ui->DBEdit3);
        }
        // A figure filled in or put right here is shown before the wizard moves on.
        return !StoreFigures(figures);
    }
    case pgCharge:
        if (field("LastBillDate")->AsString().isEmpty())
            return Refuse(QStringLiteral("BILLDATEMISSING"), ui->dbeLastBillDate);
        if (field("ChargeAmt")->AsFloat() == 0)
            return Refuse(QStringLiteral("CHRGAMTMISSING"), ui->dbeChargeAmt);
        return true;
    case pgInstallment: {
        TOfferFigures figures = Figures();
        // Which of payment or installments was typed last is passed along, so the check can tell
        // which figure to fill from the other.
        const QString key = offer::CheckInstallments(figures, m_paymentEnteredLast);
        if (!key.isEmpty())
            return Refuse(key, FocusOfKey(key));
        // As on the offer page, figures that were filled in keep the wizard here so they can be
        // seen.
        return !StoreFigures(figures);
    }
    case pgPayoffType:
        if (field("OfferAmount")->AsInteger() == 0)
            return Refuse(QStringLiteral("OFFERAMTMISSING"), ui->dbePayoffAmount);
        return true;
    default:
        return true;
    }
}

QList<TPrintQueItem*> TfrmWizardCreditorComm::BuildLetterItems() const
{
    const int letter = int(CreditorComm->FieldByName(QStringLiteral("LetterId"))->AsInteger());
    const int creditor = int(CreditorComm->FieldByName(QStringLiteral("UserCreditorId"))->AsInteger());
    // The letter goes to the creditor of the saved row, whatever row the creditor list is on.
    const auto name = NewTempQuery();
    name->SetSQL({ QStringLiteral("SELECT NAME FROM USERCREDITOR WHERE USERCREDITORID = :ID") });
    name->ParamByName(QStringLiteral("ID"))->SetAsInteger(creditor);
    name->Open();
    std::unique_ptr<TPrintQueItem> item = TPrintQueItem::CreateForLetter(letter);
    // If the creditor row is not found, the recipient name stays empty.
    item->RcpName = name->IsEmpty() ? QString() : name->Fields(0)->AsString();
    // The creditor is recorded as the item's owner with its id.
    item->AddOwner(std::make_unique<TPrintQueItemOwner>(creditor, QStringLiteral("CREDITOR")));
    // Released to the print queue, which owns its items (OwnsItems is set in CreatePrintQue).
    return { item.release() };
}

void TfrmWizardCreditorComm::CreatePrintQue()
{
    PrintQueForm = CreateForm<TfrmPrintQue>();
    // The queue frees the items it is given.
    PrintQueForm->OwnsItems = true;
    PrintQueForm->PlaceOnPage(ui->pnl1);
}

void TfrmWizardCreditorComm::btnNewClick()
{
    // Nothing more happens when AddRecord returns false.
    if (!AddRecord(UserCreditorsSource, FormClass<TFrmEdtUserCreditor>()))
        return;
    // Reopened so the new creditor is in the list, then located by the id held in the source's
    // Tag.
    UserCreditors->Close();
    UserCreditors->Open();
    UserCreditors->Locate(
        QStringLiteral("UserCreditorId"), UserCreditorsSource->Tag(), tsln::db::LocateOption::PartialKey);
    // The creditor just added is the one the user means to write to.
    if (CreditorComm->Active()) {
        if (!IsEditing(*CreditorComm))
            CreditorComm->Edit();
        CreditorComm->FieldByName(QStringLiteral("UserCreditorId"))->SetAsInteger(UserCreditorsSource->Tag());
    }
}
