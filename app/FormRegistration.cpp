#include "app/FormRegistration.h"

#include "core/uData.h"
#include "records/RecordForms.h"

void RegisterProgramForms()
{
    RegisterRecordForms();
}
