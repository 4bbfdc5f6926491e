#include "core/uCalculator.h"

void ShowCalculator()
{
    // The calculator window is added with the credit tools.
}
