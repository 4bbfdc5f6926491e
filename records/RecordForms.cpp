/*
 * Registers each record form class with the form registry, so that after RegisterRecordForms has
 * run these classes can be looked up and created. The function is a flat list of RegisterForm
 * calls, one per class, 19 in all, grouped by the comments into the lists, the credit tools, the
 * user menu and the dispute forms.
 */
#include "records/RecordForms.h"

#include "core/forms/FormRegistry.h"
#include "core/data/uData.h"
#include "records/uBrwsBureau.h"
#include "records/uBrwsUser.h"
#include "records/uBrwsUserBureau.h"
#include "records/uBrwsUserCreditor.h"
#include "records/uBrwsUserDisputeItem.h"
#include "records/uBrwsUserPositiveAcct.h"
#include "records/uBrwsUserQueue.h"
#include "records/uCalcDTI.h"
#include "records/uCalcInterest.h"
#include "records/uEdtUser.h"
#include "records/uEdtUserDisputeItem.h"
#include "records/uSelConsumerStatement.h"
#include "records/uSelDisputeReasonLong.h"
#include "records/uToolExemptions.h"
#include "records/uUserWorksheet.h"
#include "records/uWizCreditorComm.h"
#include "records/uWizDispute.h"
#include "records/uWizOrderReport.h"
#include "records/uWizPositiveAcct.h"

// TFrmBrwsUserHistory is not among these classes: ShowItemHistory creates it with CreateForm
// directly.
void RegisterRecordForms()
{
    RegisterForm(FormClass<TfrmBrwsBureau>());
    RegisterForm(FormClass<TFrmBrwsUserBureau>());
    RegisterForm(FormClass<TfrmWizardDispute>());
    // The credit tools.
    RegisterForm(FormClass<TfrmCalcDTI>());
    RegisterForm(FormClass<TfrmCalcInterest>());
    RegisterForm(FormClass<TfrmUserWorksheet>());
    RegisterForm(FormClass<TfrmToolExemptions>());
    // The main window's user menu.
    RegisterForm(FormClass<TfrmBrwsUser>());
    RegisterForm(FormClass<TfrmEdtuser>());
    // The disputed items and the libraries of reasons and statements.
    RegisterForm(FormClass<TFrmBrwsUserDisputeItem>());
    RegisterForm(FormClass<TFrmEdtUserDisputeItem>());
    RegisterForm(FormClass<TFrmSelDisputeReasonLong>());
    RegisterForm(FormClass<TfrmSelConsumerStatement>());
    RegisterForm(FormClass<TFrmBrwsUserCreditor>());
    RegisterForm(FormClass<TFrmBrwsUserPositiveAcct>());
    RegisterForm(FormClass<TfrmWizardPositiveAcct>());
    RegisterForm(FormClass<TfrmWizardOrderReport>());
    RegisterForm(FormClass<TfrmWizardCreditorComm>());
    RegisterForm(FormClass<TfrmBrwsUserQueue>());
}
