#include "app/FormRegistration.h"

#include "core/CoreForms.h"
#include "core/FormRegistry.h"
#include "core/uData.h"
#include "letters/LetterForms.h"
#include "records/RecordForms.h"

void RegisterProgramForms()
{
    // Each feature folder registers the forms the navigator and the menus open by name.
    RegisterCoreForms();
    RegisterRecordForms();
    RegisterLetterForms();
}
