// Creates the program's database file from the schema scripts beside the program. It never
// touches an existing file. With --database-folder it prints the folder the program takes its
// database from, read from the same settings as the program reads.
#include "platform/db/DatabaseLoader.h"
#include "platform/db/DbError.h"
#include "platform/sys/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace
{
// The "DBPath" setting when it is set, else the program folder; always ending with "/".
int printDatabaseFolder(const QString& programFolder)
{
    const tsln::sys::SettingsStore settings(QStringLiteral("Torvane"), QStringLiteral("Tessaline"));
    QString folder = settings.value(QStringLiteral("DBPath")).toString();
    if (folder.isEmpty())
        folder = QDir(programFolder).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    std::printf("%s\n", qPrintable(folder));
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--database-folder"))
        return printDatabaseFolder(args.at(2));
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr,
            "usage: tsln-initdb DATABASE-FILE [SCHEMA-FOLDER]\n"
            "       tsln-initdb --database-folder PROGRAM-FOLDER\n");
        return 2;
    }
    const QString schema
        = args.size() == 3 ? args.at(2) : QCoreApplication::applicationDirPath() + QStringLiteral("/db");
    try {
        tsln::db::createDatabase(args.at(1), schema);
    } catch (const tsln::db::DbError& e) {
        std::fprintf(stderr, "tsln-initdb: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("Created %s\n", qPrintable(QFileInfo(args.at(1)).absoluteFilePath()));
    return 0;
}
