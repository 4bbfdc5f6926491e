// Creates a database file from the program's schema scripts (or the folder given). It never
// touches an existing file. With --database-folder it prints the folder the program takes its
// database from: the "DBPath" setting, read as the program reads it, else the user's data folder.
#include "platform/db/DatabaseLoader.h"
#include "platform/db/DbError.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/sys/SettingsStore.h"
#include "platform/sys/UserDataFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace
{
// The folder the program takes its database from, as the program reads its settings.
int printDatabaseFolder()
{
    const tsln::sys::SettingsStore settings(QStringLiteral("Torvane"), QStringLiteral("Tessaline"));
    std::printf("%s\n", qPrintable(tsln::sys::databaseFolder(settings.value(QStringLiteral("DBPath")).toString())));
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 2 && args.at(1) == QLatin1String("--database-folder"))
        return printDatabaseFolder();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr,
            "usage: tsln-initdb DATABASE-FILE [SCHEMA-FOLDER]\n"
            "       tsln-initdb --database-folder\n");
        return 2;
    }
    const QString schema = args.size() == 3 ? args.at(2) : tsln::sys::programFolder() + QStringLiteral("db");
    try {
        tsln::db::createDatabase(args.at(1), schema);
    } catch (const tsln::db::DbError& e) {
        std::fprintf(stderr, "tsln-initdb: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("Created %s\n", qPrintable(QFileInfo(args.at(1)).absoluteFilePath()));
    return 0;
}
