/*
 * Gives version strings only for this program: an empty name, or a path that resolves to the
 * running executable, gets the compiled-in strings, and any other file gets one not-found line.
 */
#include "core/data/uVersionInfo.h"

#include "platform/sys/VersionStrings.h"

#include <QCoreApplication>
#include <QFileInfo>

QStringList GetVersionStrings(const QString& FileName)
{
    const auto isThisProgram = [](const QString& file) {
        // applicationFilePath needs a QCoreApplication; without one, no named file counts as this
        // program.
        return QCoreApplication::instance()
            && QFileInfo(file).canonicalFilePath()
            == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    };
    const bool thisProgram = FileName.isEmpty() || isThisProgram(FileName);
    if (!thisProgram)
        return { QStringLiteral("No FileVersionInfo found") };
    return tsln::sys::programVersionStrings();
}
