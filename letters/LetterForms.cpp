#include "letters/LetterForms.h"

#include "core/forms/FormRegistry.h"
#include "core/forms/StoredLetterPreview.h"
#include "core/data/uData.h"
#include "core/views/uDocViewer.h"
#include "letters/uBrwsLetter.h"
#include "letters/uBrwsUserPrintHist.h"
#include "letters/uEdtLetter.h"
#include "letters/uPrintMerge.h"
#include "letters/uPrintQueItem.h"
#include "letters/uRichEdit.h"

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
} // namespace

void RegisterLetterForms()
{
    RegisterForm(FormClass<TfrmBrwsUserPrintHist>());
    RegisterForm(FormClass<TfrmPrintMerge>());
    SetDocumentPrintPreview(&PreviewDocument);
    RichEditHooks::SetMergeTest(&MergeTestTemplate);
    RegisterForm(FormClass<TfrmBrwsLetter>());
    RegisterForm(FormClass<TfrmEdtLetter>());
    SetStoredLetterPreview(&PreviewPrintedLetter);
}
