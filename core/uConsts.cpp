/*
 * Process-wide state: the current user id, the demonstration switch and the web service address,
 * which starts from the configured default.
 */
#include "core/uConsts.h"

#include "core/Config.h"

int CurrentUserId = 0;
bool DemonstrationMode = false;
QString WebServiceURL = QString::fromLatin1(config::DefaultWebServiceURL);
