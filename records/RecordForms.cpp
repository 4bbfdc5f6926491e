#include "records/RecordForms.h"

#include "core/FormRegistry.h"
#include "core/uData.h"
#include "records/uBrwsBureau.h"
#include "records/uBrwsUser.h"
#include "records/uBrwsUserBureau.h"
#include "records/uEdtUser.h"

void RegisterRecordForms()
{
    RegisterForm(FormClass<TfrmBrwsBureau>());
    RegisterForm(FormClass<TFrmBrwsUserBureau>());
    // The main window's user menu.
    RegisterForm(FormClass<TfrmBrwsUser>());
    RegisterForm(FormClass<TfrmEdtuser>());
}
