/*
 * Starts with no user, demonstration off, built-in service address.
 */
#include "core/data/uConsts.h"

#include "core/data/Config.h"

int CurrentUserId = 0;
bool DemonstrationMode = false;
QString WebServiceURL = QString::fromLatin1(config::DefaultWebServiceURL);
