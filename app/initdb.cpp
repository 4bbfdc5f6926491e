// Creates the program's database file from the schema scripts beside the program. It never
// touches an existing file.
#include "platform/db/DatabaseLoader.h"
#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: tsln-initdb DATABASE-FILE [SCHEMA-FOLDER]\n");
        return 2;
    }
    const QString schema = args.size() == 3 ? args.at(2) : QCoreApplication::applicationDirPath() + QStringLiteral("/db");
    try {
        tsln::db::createDatabase(args.at(1), schema);
    } catch (const tsln::db::DbError& e) {
        std::fprintf(stderr, "tsln-initdb: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("Created %s\n", qPrintable(QFileInfo(args.at(1)).absoluteFilePath()));
    return 0;
}
