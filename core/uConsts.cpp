#include "core/uConsts.h"

#include "core/Config.h"

int CurrentUserId = 0;
bool DemonstrationMode = false;
QString WebServiceURL = config::DefaultWebServiceURL;
