/*
 * Locates the database folder and moves a database from its old place. databaseFolder falls back
 * to userDataFolder, which creates its folder owner-only the first time. carryOverDatabase moves
 * the database file with its -wal and -shm companions. A failed rename becomes an exception, and
 * the renames already made are undone.
 */
#include "platform/sys/UserDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace tsln::sys {

namespace {

void moveFile(const QString& from, const QString& to)
{
    QFile file(from);
    if (!file.rename(to))
        throw std::runtime_error(QStringLiteral("The database %1 could not be moved to %2: %3")
                                     .arg(from, to, file.errorString())
                                     .toStdString());
}

} // namespace

QString userDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Torvane/Tessaline/");
    // Permissions are set only when this call makes the folder; an existing folder keeps its mode,
    // and mkpath's result is not checked.
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

QString databaseFolder(const QString& dbPathSetting)
{
    if (dbPathSetting.isEmpty())
        return userDataFolder();
    return dbPathSetting.endsWith(QLatin1Char('/')) ? dbPathSetting : dbPathSetting + QLatin1Char('/');
}

QString carryOverDatabase(const QString& oldFile, const QString& newFile)
{
    // Comparing canonical paths catches one file reached by two names. canonicalFilePath is empty
    // for a missing file, so a newFile that does not exist never matches.
    if (!QFileInfo::exists(oldFile) || QFileInfo(oldFile).canonicalFilePath() == QFileInfo(newFile).canonicalFilePath())
        return {};
    if (QFileInfo::exists(newFile))
        return QStringLiteral("The database %1 is not used: the one in use is %2.").arg(oldFile, newFile);
    // The file and its logs go together or not at all: a database without its log loses writes.
    QStringList moved;
    try {
        for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") }) {
            if (!QFileInfo::exists(oldFile + suffix))
                continue;
            moveFile(oldFile + suffix, newFile + suffix);
            // moved records only renames that succeeded, so the undo below touches nothing that
            // was not moved.
            moved << suffix;
        }
    } catch (...) {
        for (const QString& suffix : moved)
            QFile::rename(newFile + suffix, oldFile + suffix);
        // The original exception is passed on after the undo; renames that fail during the undo
        // are not reported.
        throw;
    }
    return QStringLiteral("The database %1 was moved to %2.").arg(oldFile, newFile);
}

} // namespace tsln::sys
