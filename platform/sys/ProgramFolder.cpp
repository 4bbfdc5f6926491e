/*
 * Finds the program's folders. An override set by setProgramFolderOverride wins; otherwise the
 * binary's folder is used. programFolder prefers share/tessaline beside the binary's parent,
 * unless a db folder sits next to the binary.
 */
#include "platform/sys/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tsln::sys {
namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}

QString withTrailingSlash(QString folder)
{
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}
} // namespace

void setProgramFolderOverride(const QString& folder)
{
    overrideFolder() = folder.isEmpty() ? QString() : withTrailingSlash(folder);
}

QString executableFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    if (QCoreApplication::instance())
        return withTrailingSlash(QCoreApplication::applicationDirPath());
    // Without an application object the binary is found through the /proc/self/exe link; section
    // drops the file name.
    return withTrailingSlash(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2));
}

QString programFolder()
{
    const QString binary = executableFolder();
    if (!overrideFolder().isEmpty() || QFileInfo::exists(binary + QStringLiteral("db")))
        return binary;
    // For /usr/bin/ this gives /usr/share/tessaline, with cleanPath folding the "..".
    const QString installed = QDir::cleanPath(binary + QStringLiteral("../share/tessaline"));
    return QFileInfo::exists(installed) ? withTrailingSlash(installed) : binary;
}

} // namespace tsln::sys
