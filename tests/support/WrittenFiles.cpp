/*
 * Inspects written files through the operating system and the external pdftotext program.
 */
#include "tests/support/WrittenFiles.h"

#include <QFile>
#include <QProcess>

#include <sys/stat.h>

namespace tsln::test
{

mode_t fileMode(const QString& path)
{
    struct stat info {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Keeps the permission bits plus setuid, setgid and sticky, dropping the file type.
    return info.st_mode & 07777;
}

QStringList pdfPageTexts(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
    process.waitForFinished(60000);
    // Each page ends with a form feed.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The text after the last form feed is empty, so it is not a page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace tsln::test
