/*
 * An item merges its letter into Merged once, and previewing and printing both go through a
 * TfrmPrintPreview built by previewFor, so a letter prints with the same page layout it is
 * previewed with. Merge, preview and print failures are caught here, shown with the operation's
 * name, and turned into false; a refused merge leaves Merged empty and that item is skipped.
 * PrintAll merges every item first and then prints the merged ones as one job. Recording in the
 * print history is done by the preview form, which reads the item's type, Where and owners.
 */
#include "letters/uPrintQueItem.h"

#include "core/data/uData.h"
#include "platform/rtf/LoadRichText.h"
#include "core/data/ErrorReporting.h"
#include "letters/uPrintMerge.h"
#include "letters/uPrintPreview.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"

#include <stdexcept>

namespace
{

const QString kClassName = QStringLiteral("TPrintQueItem");
// Used as Where, this marks a merge test, which WritesHistory checks.
const QLatin1String kTestData("TESTDATA");

// The preview window set up for an item, as both the preview and the hidden print use it.
std::unique_ptr<TfrmPrintPreview> previewFor(TPrintQueItem& Item)
{
    // The form is owned here and deleted when the preview or print that asked for it ends.
    std::unique_ptr<TfrmPrintPreview> form(CreateForm<TfrmPrintPreview>());
    form->Item = &Item;
    form->PrintJobTitle = Item.Title;
    form->SetCaption(form->Caption() + QStringLiteral(" - ") + Item.Title);
    // The pages are laid out on the printer's paper at this point; PrintLetters lays them out
    // again if the paper changed after this.
    tsln::rtf::loadRichText(form->RichEdit, Item.Merged);
    form->BuildPages();
    return form;
}

} // namespace

TPrintQueItemOwner::TPrintQueItemOwner(int ItemId, const QString& ItemType)
    : ItemType(ItemType)
    , ItemId(ItemId)
{
}

TPrintQueItemOwnerPosAcct::TPrintQueItemOwnerPosAcct(int ItemId, const QString& ItemType)
    : TPrintQueItemOwner(ItemId, ItemType)
{
}

void TPrintQueItemOwnerPosAcct::Printed()
{
    // Runs after the history is committed, outside its transaction; recordPrinted swallows a
    // failure here.
    tsln::db::Statement mark(Data->DatabaseConnection(),
        QStringLiteral("UPDATE USERPOSITIVEACCT SET STATUSID = 2 WHERE USERPACCOUNTID = ?1"));
    mark.bind(1, ItemId);
    mark.step();
}

TPrintQueItem::TPrintQueItem() = default;
TPrintQueItem::~TPrintQueItem() = default;

std::unique_ptr<TPrintQueItem> TPrintQueItem::CreateForLetter(int LetterId)
{
    auto item = std::make_unique<TPrintQueItem>();
    item->LetterId = LetterId;
    // An id of 0 runs no query and leaves the item's fields empty.
    if (LetterId != 0) {
        tsln::db::Query letter(&Data->DatabaseConnection());
        letter.SetSQL(
            { QStringLiteral("SELECT TITLE, PRINTITEMTYPE, DATASET FROM LETTER WHERE LETTERID = :ID") });
        letter.ParamByName(QStringLiteral("ID"))->SetAsInteger(LetterId);
        letter.Open();
        // With no LETTER row, PrintItemType stays empty, so printing writes no history.
        if (!letter.IsEmpty()) {
            item->Title = letter.FieldByName(QStringLiteral("TITLE"))->AsString();
            item->PrintItemType = letter.FieldByName(QStringLiteral("PRINTITEMTYPE"))->AsString();
            item->DataSet = letter.FieldByName(QStringLiteral("DATASET"))->AsString();
        }
    }
    return item;
}

std::unique_ptr<TPrintQueItem> TPrintQueItem::CreateForMergeTest(
    int LetterId, const QByteArray& Body, const QString& DataSet)
{
    // The LETTER row gives the title; the body and data set given here replace the row's template
    // and DATASET.
    auto item = CreateForLetter(LetterId);
    item->Body = Body;
    item->DataSet = DataSet;
    item->Where = kTestData;
    // A test runs on any row of the data set, maybe another consumer's: it is no printed letter.
    item->PrintItemType.clear();
    return item;
}

void TPrintQueItem::AddOwner(std::unique_ptr<TPrintQueItemOwner> Owner)
{
    m_owners.push_back(std::move(Owner));
}

TPrintQueItemOwner* TPrintQueItem::GetOwners(int Index) const
{
    // at raises std::out_of_range for an index outside 0 to OwnerCount() - 1.
    return m_owners.at(static_cast<size_t>(Index)).get();
}

bool TPrintQueItem::WritesHistory() const
{
    // E.g. an item type of "BUREAU" with Where "USERBUREAUID=5" writes history; the same type with
    // "TESTDATA" does not.
    return !PrintItemType.isEmpty() && Where != kTestData;
}

bool TPrintQueItem::Merge()
{
    try {
        // Merging into a local keeps Merged unchanged when the merge raises.
        QByteArray merged;
        if (!Body.isEmpty())
            MergeDocument(Body, DataSet, Where, merged, RcpName);
        else
            MergeLetter(LetterId, Where, RcpName, merged);
        Merged = merged;
        return true;
    } catch (...) {
        ShowError(kClassName, QStringLiteral("Merge"));
        return false;
    }
}

void TPrintQueItem::Preview()
{
    // A merged item is not merged again; a refused merge leaves Merged empty, so the next call
    // merges again.
    if (Merged.isEmpty() && !Merge())
        return;
    // After a refused merge nothing is shown; the merge has already told the user what data is
    // missing.
    if (!Merged.isEmpty())
        ShowPreview();
}

bool TPrintQueItem::Print(bool ShowDialog)
{
    if (Merged.isEmpty() && !Merge())
        return false;
    // A merge refused for missing data is no cancel: a batch goes on with the next letter.
    if (Merged.isEmpty())
        return true;
    return PrintMerged(ShowDialog);
}

bool TPrintQueItem::ShowPreview()
{
    try {
        const auto form = previewFor(*this);
        // The page box follows the preview's page only from this call on.
        form->ConnectPageChange();
        form->ExecuteWindow();
        return true;
    } catch (...) {
        ShowError(kClassName, QStringLiteral("ShowPreview"));
        return false;
    }
}

bool TPrintQueItem::PrintMerged(bool ShowDialog)
{
    try {
        // The form is never shown; it serves only for its page layout and its print action.
        const auto form = previewFor(*this);
        form->ShowPrintDialog = ShowDialog;
        form->actPrintExecute();
        // Cancelled is true when the dialog or the print job was cancelled.
        return !form->Cancelled;
    } catch (...) {
        ShowError(kClassName, QStringLiteral("PrintMerged"));
        return false;
    }
}

bool TPrintQueItem::PrintAll(const std::vector<TPrintQueItem*>& Items, bool ShowDialog)
{
    // The first failed merge stops the batch before anything is printed, even items already
    // merged.
    for (TPrintQueItem* item : Items)
        if (item->Merged.isEmpty() && !item->Merge())
            return false;
    try {
        // The forms are kept alive until PrintLetters returns, because it receives only raw
        // pointers to them.
        std::vector<std::unique_ptr<TfrmPrintPreview>> forms;
        for (TPrintQueItem* item : Items)
            if (!item->Merged.isEmpty()) // a merge refused for missing data prints nothing
                forms.push_back(previewFor(*item));
        std::vector<TfrmPrintPreview*> letters;
        for (const auto& form : forms)
            letters.push_back(form.get());
        return TfrmPrintPreview::PrintLetters(letters, ShowDialog, nullptr);
    } catch (...) {
        ShowError(kClassName, QStringLiteral("PrintAll"));
        return false;
    }
}
