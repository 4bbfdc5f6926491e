/*
 * Sends positive account information to bureaus. After the bureaus are checked, the user either
 * enters a new account over two pages or goes straight to the list of accounts not yet printed
 * (STATUSID 1). Page directors registered in FormCreate choose those routes from the radio groups.
 * New accounts are entered into one appended row of PosAcct, and the AcctType lookup is opened and
 * closed together with it. Leaving the second entry page saves the account and history line in one
 * transaction. The print page builds one letter per checked bureau covering every checked account.
 */
#include "records/uWizPositiveAcct.h"

#include "core/forms/LookupLists.h"
#include "core/forms/uDBMessages.h"
#include "core/data/uData.h"
#include "core/data/ErrorReporting.h"
#include "core/data/uTSLNActionDoc.h"
#include "letters/uPrintQue.h"
#include "letters/uPrintQueItem.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtf/LoadRichText.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/FormComponents.h"
#include "platform/ui/MessageBox.h"
#include "records/RecordFormHelpers.h"
#include "records/WizardHelpers.h"
#include "ui_WizardPositiveAcct.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

namespace
{
// The positive-account letter, merged per bureau with the accounts chosen.
const int PositiveAcctLetterId = 12;
// Positive information goes to the bureau's positive-information address, so the list shows the
// name written there.
const QString BureauListSql = QStringLiteral("SELECT USERBUREAUID, PSTBUREAUNAME FROM USERBUREAU WHERE "
                                             "USERID = :CurrentUserId ORDER BY RPTBUREAUNAME");
// Only accounts no letter was printed for are offered again.
const QString AccountListSql
    = QStringLiteral("SELECT USERPACCOUNTID,NAME FROM USERPOSITIVEACCT WHERE USERID = :CurrentUserId AND "
                     "STATUSID = 1 ORDER BY NAME");

// A masked value holding only its literals counts as empty, as in the record dialogs.
bool isBlank(const tsln::db::Field& Field)
{
    // Without a mask, a field is blank when it holds only whitespace; for example, "  " counts as
    // blank.
    const QString text = Field.AsString().trimmed();
    if (text.isEmpty() || Field.EditMask().isEmpty())
        return text.isEmpty();
    return tsln::ui::EditMask(Field.EditMask()).valueOf(Field.AsString()).trimmed().isEmpty();
}
} // namespace

TfrmWizardPositiveAcct::TfrmWizardPositiveAcct(QObject* AOwner)
    : TfrmBaseWizard(AOwner)
    , ui(std::make_unique<Ui::WizardPositiveAcct>())
{
    ui->setupUi(PagesArea());
    Notebook = ui->Notebook;
    SetCaption(QStringLiteral("Submit Positive Accounts Wizard"));
    tsln::ui::setHelpContext(this, 2100);

    // Opened empty: it only takes the new accounts.
    PosAcct = NewOwnedQuery(this, QStringLiteral("PosAcct"),
        { QStringLiteral("SELECT * FROM USERPOSITIVEACCT"), QStringLiteral("WHERE USERPACCOUNTID = :ID") });
    // With the id -1 bound, opening the query selects no stored account, so the query only
    // receives new rows.
    PosAcct->ParamByName(QStringLiteral("ID"))->SetAsInteger(-1);
    PosAcctSource = new tsln::db::DataSource(this);
    PosAcctSource->setObjectName(QStringLiteral("PosAcctSource"));
    PosAcctSource->SetDataSet(PosAcct);
    AcctType = NewOwnedQuery(this, QStringLiteral("AcctType"),
        { QStringLiteral("SELECT * FROM POSITIVEACCOUNTTYPE"), QStringLiteral("ORDER BY SEQ") });
    ui->dblcAcctType->setListSource(NewReadOnlySource(this, QStringLiteral("AcctTypeSource"), AcctType));
    // The type lookup opens after PosAcct does and closes after it closes, so it lives only as
    // long as the account row. The field edit masks are set on every open.
    PosAcct->SetHandler(tsln::db::DataSetEvent::AfterOpen, [this](tsln::db::Query& q) {
        AcctType->Open();
        SetEditMasks(q);
    });
    PosAcct->SetHandler(tsln::db::DataSetEvent::AfterClose, [this](tsln::db::Query&) { AcctType->Close(); });
    // Every posted account gets the current user's id just before it is written.
    PosAcct->SetHandler(tsln::db::DataSetEvent::BeforePost, [](tsln::db::Query& q) { SetUserIdField(q); });
    // Both entry pages edit the same PosAcct row through PosAcctSource.
    tsln::ui::bindDataAwareChildren(ui->pgAddAccount1, PosAcctSource);
    tsln::ui::bindDataAwareChildren(ui->pgAddAccount2, PosAcctSource);
    bindLookupLists(ui->pgAddAccount1);

    CheckOnTextClick(ui->BureauList);
    CheckOnTextClick(ui->AccountList);
    connect(
        ui->btnAdd, &QPushButton::clicked, this, [this] { tsln::ui::guarded([this] { btnAddClick(); }); });
}

TfrmWizardPositiveAcct::~TfrmWizardPositiveAcct()
{
    // The queue's form goes before the page it is placed on; an account not saved is dropped.
    delete PrintQueForm;
    // Cancel is called only on an open query that is still being edited.
    if (PosAcct->Active() && IsEditing(*PosAcct))
        PosAcct->Cancel();
}

void TfrmWizardPositiveAcct::FormCreate()
{
    TfrmBaseWizard::FormCreate();
    ui->BureauList->clear();
    if (ActionDoc())
        tsln::rtf::loadRichText(ui->reIntro, ActionDoc()->GetBody().toUtf8());
    // "Select Existing Account" (or nothing) skips the entry pages.
    AddDirector(pgAddOrSelect, pgBureau, pgAccounts,
        [this](TPageDirector* d) { d->Use = RadioIndex(ui->rgpSelectAction) != 0; });
    // After an account: on to the accounts to print, or round for another one.
    AddDirector(pgWhatNext, pgAddOrSelect, pgAccounts,
        [this](TPageDirector* d) { d->Use = RadioIndex(ui->WhatNext) != 0; });
    AddDirector(pgWhatNext, pgAddOrSelect, pgAddAccount1,
        [this](TPageDirector* d) { d->Use = RadioIndex(ui->WhatNext) != 1; });
    AddDirector(pgAccounts, pgAddOrSelect, pgPrint);
}

void TfrmWizardPositiveAcct::FillBureauList()
{
    const auto bureaus = NewTempQuery();
    bureaus->AddSQL(BureauListSql);
    FillCheckList(ui->BureauList, *bureaus);
}

void TfrmWizardPositiveAcct::FillAccountList()
{
    const auto accounts = NewTempQuery();
    accounts->AddSQL(AccountListSql);
    FillCheckList(ui->AccountList, *accounts);
}

int TfrmWizardPositiveAcct::PageChanging(int NewIndex)
{
    const int page = TfrmBaseWizard::PageChanging(NewIndex);
    switch (page) {
    case pgBureau:
        // The bureau list is refilled on every visit to its page.
        FillBureauList();
        break;
    case pgAddAccount1:
        if (!PosAcct->Active())
            PosAcct->Open();
        // Back and Next keep the account being entered.
        if (PosAcct->State() != tsln::db::DataSetState::Insert)
            PosAcct->Append();
        break;
    case pgAccounts:
        // The account list is refilled on every visit to its page.
        FillAccountList();
        break;
    case pgPrint:
        if (!PrintQueForm)
            CreatePrintQue();
        // The letters are rebuilt from the current checks each time the print page is reached.
        PrintQueForm->Load(BuildLetterItems());
        break;
    default:
        break;
    }
    return page;
}

void TfrmWizardPositiveAcct::PageShown(int Index)
{
    TfrmBaseWizard::PageShown(Index);
    QWidget* focus = nullptr;
    switch (Index) {
    case pgBureau:
        focus = ui->BureauList;
        break;
    case pgAddOrSelect:
        // Radio groups get their focus through FocusRadioGroup; the other pages set a widget that
        // receives focus below.
        FocusRadioGroup(ui->rgpSelectAction);
        break;
    case pgAddAccount1:
        focus = ui->dbeName;
        break;
    case pgAddAccount2:
        focus = ui->dblcAcctType;
        break;
    case pgWhatNext:
        FocusRadioGroup(ui->WhatNext);
        break;
    case pgAccounts:
        focus = ui->AccountList;
        break;
    case pgPrint:
        focus = PrintQueForm;
        break;
    default:
        break;
    }
    if (focus)
        focus->setFocus();
}

bool TfrmWizardPositiveAcct::Refuse(const QString& Key, QWidget* Focus)
{
    tsln::ui::showWarning(DBMessages()->GetMessage(QStringLiteral("MSG"), Key, QString())->Body, this);
    if (Focus)
        Focus->setFocus();
    return false;
}

// Stops at the first blank field; an empty list counts as filled.
bool TfrmWizardPositiveAcct::FieldsFilled(const QStringList& Fields) const
{
    for (const QString& name : Fields) {
        if (isBlank(*PosAcct->FieldByName(name)))
            return false;
    }
    return true;
}

bool TfrmWizardPositiveAcct::ValidatePage()
{
    const QString required = QStringLiteral("REQUIREDMISSING");
    switch (Notebook->currentIndex()) {
    case pgBureau:
        if (CountChecked(ui->BureauList) == 0)
            return Refuse(QStringLiteral("SELECTBUREAU"));
        break;
    case pgAddOrSelect:
        if (RadioIndex(ui->rgpSelectAction) < 0)
            return Refuse(QStringLiteral("SELECTNEWEXIST"), ui->rgpSelectAction);
        break;
    case pgAddAccount1:
        // Writes the values still held in the bound editors into the row before the fields are
        // checked.
        PosAcct->UpdateRecord();
        if (!FieldsFilled({ QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("City"),
                QStringLiteral("StateId"), QStringLiteral("Zip") }))
            return Refuse(required);
        break;
    case pgAddAccount2:
        PosAcct->UpdateRecord();
        if (!FieldsFilled({ QStringLiteral("AcctTypeId"), QStringLiteral("AcctNo") }))
            return Refuse(required);
        // The account is saved when the user leaves this page; a failed save keeps the page.
        return SaveAccount();
    case pgWhatNext:
        if (RadioIndex(ui->WhatNext) < 0)
            return Refuse(QStringLiteral("SELECTWHATNEXT"), ui->WhatNext);
        break;
    case pgAccounts:
        if (CheckedIds(ui->AccountList).isEmpty())
            return Refuse(QStringLiteral("SELECTACCOUNTS"), ui->AccountList);
        break;
    default:
        break;
    }
    return true;
}

bool TfrmWizardPositiveAcct::SaveAccount()
{
    // When no insert is pending there is nothing to post. Going back to this page after a save and
    // pressing Next again therefore posts nothing twice.
    if (PosAcct->State() != tsln::db::DataSetState::Insert)
        return true;
    // What was typed, so a failed save can give the user the same row back.
    QList<QPair<QString, QVariant>> typed;
    for (int i = 0; i < PosAcct->FieldCount(); ++i)
        typed.append({ PosAcct->Fields(i)->FieldName(), PosAcct->Fields(i)->AsVariant() });
    try {
        // The status is left to the table's default: no letter printed yet.
        tsln::db::Transaction transaction(Data->DatabaseConnection());
        PosAcct->Post();
        Data->AddUserHistory(QStringLiteral("POSACCT"), int(PosAcct->Fields(0)->AsInteger()),
            QStringLiteral("Positive Account Added"), QString());
        transaction.commit();
    } catch (...) {
        if (!IsEditing(*PosAcct)) {
            // The row went in and was rolled back with its history line: enter it again.
            PosAcct->Close();
            PosAcct->Open();
            PosAcct->Append();
            // Null values and the key field are skipped, so the row that is entered again gets a
            // new key when it is posted.
            for (const auto& [name, value] : typed) {
                if (!value.isNull()
                    && name.compare(QStringLiteral("USERPACCOUNTID"), Qt::CaseInsensitive) != 0)
                    PosAcct->FieldByName(name)->SetValue(value);
            }
        }
        ShowError(this, QStringLiteral("SaveAccount"));
        return false;
    }
    // A saved account is added to the account list already checked.
    auto* item = new QListWidgetItem(PosAcct->FieldByName(QStringLiteral("NAME"))->AsString());
    item->setData(Qt::UserRole, int(PosAcct->Fields(0)->AsInteger()));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    ui->AccountList->addItem(item);
    return true;
}

QString TfrmWizardPositiveAcct::CheckedBureauIds() const
{
    return CheckedIds(ui->BureauList);
}

QStringList TfrmWizardPositiveAcct::CheckedAccountIdList() const
{
    const QString ids = CheckedIds(ui->AccountList);
    // An empty id string gives an empty list, not a list holding one empty string.
    return ids.isEmpty() ? QStringList() : ids.split(QLatin1Char(','));
}

QList<TPrintQueItem*> TfrmWizardPositiveAcct::BuildLetterItems() const
{
    const QStringList accounts = CheckedAccountIdList();
    QList<TPrintQueItem*> items;
    for (int i = 0; i < ui->BureauList->count(); ++i) {
        const QListWidgetItem* bureau = ui->BureauList->item(i);
        const int bureauId = CheckListId(bureau);
        // Bureaus that are unchecked, or whose id is 0 or less, get no letter.
        if (bureau->checkState() != Qt::Checked || bureauId <= 0)
            continue;
        auto item = TPrintQueItem::CreateForLetter(PositiveAcctLetterId);
        // With accounts "3,7" and bureau 5, for example, the filter is "UserPAccountId in (3,7)
        // and UserBureauId=5".
        item->Where = QStringLiteral("UserPAccountId in (") + accounts.join(QLatin1Char(','))
            + QStringLiteral(") and UserBureauId=") + QString::number(bureauId);
        item->RcpName = bureau->text();
        item->AddOwner(std::make_unique<TPrintQueItemOwner>(bureauId, QStringLiteral("BUREAU")));
        // A positive account is marked printed once its letter is printed.
        for (const QString& account : accounts)
            item->AddOwner(std::make_unique<TPrintQueItemOwnerPosAcct>(account.toInt()));
        items << item.release();
    }
    return items;
}

void TfrmWizardPositiveAcct::CreatePrintQue()
{
    PrintQueForm = CreateForm<TfrmPrintQue>();
    // With OwnsItems set, the queue form takes over the items that Load hands it.
    PrintQueForm->OwnsItems = true;
    PrintQueForm->PlaceOnPage(ui->pnl1);
}

void TfrmWizardPositiveAcct::btnAddClick()
{
    // Opens the add-bureau dialog on the tab named "shPositive". A result of 0 or less means
    // nothing was added.
    const int added = AddUserBureau(QStringLiteral("shPositive"));
    if (added <= 0)
        return;
    FillBureauList();
    SelectCheckListItem(ui->BureauList, added);
}
