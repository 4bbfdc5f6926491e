#include "core/uVersionInfo.h"

#include "platform/sys/VersionStrings.h"

QStringList GetVersionStrings(const QString& FileName)
{
    if (!FileName.isEmpty())
        return {QStringLiteral("No FileVersionInfo found")};
    return tsln::sys::programVersionStrings();
}
