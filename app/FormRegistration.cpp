#include "app/FormRegistration.h"

#include "core/uData.h"

void RegisterProgramForms()
{
    // Forms are added here as their features land.
}
