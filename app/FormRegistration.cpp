#include "app/FormRegistration.h"

#include "core/views/CoreForms.h"
#include "core/forms/FormRegistry.h"
#include "core/data/uData.h"
#include "letters/LetterForms.h"
#include "records/RecordForms.h"

void RegisterProgramForms()
{
    // Each feature folder registers the forms the navigator and the menus open by name.
    RegisterCoreForms();
    RegisterRecordForms();
    RegisterLetterForms();
}
