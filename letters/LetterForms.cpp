#include "letters/LetterForms.h"

#include "core/uData.h"
#include "letters/uBrwsUserPrintHist.h"
#include "letters/uPrintMerge.h"

void RegisterLetterForms()
{
    RegisterForm(FormClass<TfrmBrwsUserPrintHist>());
    RegisterForm(FormClass<TfrmPrintMerge>());
}
