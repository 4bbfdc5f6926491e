#include "records/RecordForms.h"

#include "core/FormRegistry.h"
#include "core/uData.h"
#include "records/uBrwsBureau.h"
#include "records/uBrwsUser.h"
#include "records/uBrwsUserBureau.h"
#include "records/uBrwsUserQueue.h"
#include "records/uCalcDTI.h"
#include "records/uCalcInterest.h"
#include "records/uEdtUser.h"
#include "records/uToolExemptions.h"
#include "records/uUserWorksheet.h"
#include "records/uWizDispute.h"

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
    RegisterForm(FormClass<TfrmBrwsUserQueue>());
}
