#include "letters/LetterForms.h"

#include "core/FormRegistry.h"
#include "core/PageLetterQueue.h"
#include "core/StoredLetterPreview.h"
#include "core/uData.h"
#include "core/uDocViewer.h"
#include "letters/uBrwsLetter.h"
#include "letters/uBrwsUserPrintHist.h"
#include "letters/uEdtLetter.h"
#include "letters/uPrintMerge.h"
#include "letters/uPrintQue.h"
#include "letters/uPrintQueItem.h"
#include "letters/uRichEdit.h"

#include <QPointer>

namespace
{
// A document's body is shown as it is: not merged, and with no item type, so printing it
// writes no print history.
void PreviewDocument(const QByteArray& Rtf, const QString& Title)
{
    TPrintQueItem item;
    item.Merged = Rtf;
    item.Title = Title;
    item.ShowPreview();
}

// The template editor's test: the edited body merged with the whole data set and previewed; a
// test item is never recorded in the print history.
void MergeTestTemplate(QWidget*, int LetterId, const QByteArray& Body, const QString& DataSet)
{
    TPrintQueItem::CreateForMergeTest(LetterId, Body, DataSet)->Preview();
}

// A wizard's print queue: the queue owns its items and frees them on the next load or with itself.
class TWizardLetterQueue : public TPageLetterQueue
{
public:
    explicit TWizardLetterQueue(QWidget* Page)
        : m_queue(CreateForm<TfrmPrintQue>())
    {
        m_queue->OwnsItems = true;
        m_queue->PlaceOnPage(Page);
    }
    ~TWizardLetterQueue() override { delete m_queue.data(); }

    void Load(const QList<TLetterRequest>& Letters) override
    {
        std::vector<std::unique_ptr<TPrintQueItem>> built;
        for (const TLetterRequest& letter : Letters) {
            auto item = TPrintQueItem::CreateForLetter(letter.LetterId);
            item->Where = letter.Where;
            item->RcpName = letter.RcpName;
            for (const TLetterRequest::TOwner& owner : letter.Owners) {
                if (owner.ItemType == QLatin1String("POSACCT"))
                    item->AddOwner(std::make_unique<TPrintQueItemOwnerPosAcct>(owner.ItemId));
                else
                    item->AddOwner(std::make_unique<TPrintQueItemOwner>(owner.ItemId, owner.ItemType));
            }
            built.push_back(std::move(item));
        }
        QList<TPrintQueItem*> items;
        for (auto& item : built)
            items.append(item.release());
        m_queue->Load(items);
    }

    QWidget* Form() const override { return m_queue.data(); }

private:
    // The page owns the form once it is placed there; a page freed first takes the queue along.
    QPointer<TfrmPrintQue> m_queue;
};
} // namespace

void RegisterLetterForms()
{
    RegisterForm(FormClass<TfrmBrwsUserPrintHist>());
    RegisterForm(FormClass<TfrmPrintMerge>());
    SetDocumentPrintPreview(&PreviewDocument);
    RichEditHooks::SetMergeTest(&MergeTestTemplate);
    RegisterForm(FormClass<TfrmBrwsLetter>());
    RegisterForm(FormClass<TfrmEdtLetter>());
    SetPageLetterQueueMaker([](QWidget* Page) { return std::make_unique<TWizardLetterQueue>(Page); });
    SetStoredLetterPreview(&PreviewPrintedLetter);
}
