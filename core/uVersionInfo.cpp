/*
 * Answers the running program's version strings when the name is empty or resolves to its own
 * executable; any other file gets a one-line not-found list.
 */
#include "core/uVersionInfo.h"

#include "platform/sys/VersionStrings.h"

#include <QCoreApplication>
#include <QFileInfo>

QStringList GetVersionStrings(const QString& FileName)
{
    const bool thisProgram = FileName.isEmpty()
        || (QCoreApplication::instance()
            && QFileInfo(FileName).canonicalFilePath() == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    if (!thisProgram)
        return {QStringLiteral("No FileVersionInfo found")};
    return tsln::sys::programVersionStrings();
}
