#pragma once

// A text that is no number, date or time where one was required. The texts follow the old class
// library's ("'x' is not a valid integer value"), since the templates' users saw those.

#include "merge/mgconsts.h"

namespace mg
{

class EConvertError : public EMgError
{
public:
    using EMgError::EMgError;
};

} // namespace mg
