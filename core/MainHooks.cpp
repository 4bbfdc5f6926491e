#include "core/MainHooks.h"

// Until their windows are built these do nothing: the menu entries stay quiet rather than fail.

void ShowWebPager(const QString& /*Address*/, int /*Height*/, int /*Width*/)
{
}

void ShowAbout()
{
}
