/*
 * Lets a test program act as its own child process. Entries register under a name into one map
 * during static initialisation. startChild launches the same executable with an option naming an
 * entry. runChildEntry, called from main, finds that option and runs the entry instead of the
 * tests.
 */
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>

#include <cstring>

namespace tsln::test
{
namespace
{
const char* const kOption = "--tsln-child=";

// A function-local static, so registrations run from static initialisers in any translation unit
// find the map already built.
QMap<QString, ChildEntry>& entries()
{
    static QMap<QString, ChildEntry> map;
    return map;
}
} // namespace

ChildEntryRegistration::ChildEntryRegistration(const char* name, ChildEntry entry)
{
    entries().insert(QString::fromLatin1(name), std::move(entry));
}

QStringList childArguments(const QString& name)
{
    return { QString::fromLatin1(kOption) + name };
}

void startChild(QProcess& process, const QString& name, const QHash<QString, QString>& variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(), childArguments(name));
}

int runChildEntry(int argc, char* argv[])
{
    const size_t length = std::strlen(kOption);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kOption, length) != 0)
            continue;
        const auto entry = entries().constFind(QString::fromLatin1(argv[i] + length));
        // Exit code 127 marks an option naming no registered entry; -1 is kept for no option at
        // all.
        return entry == entries().constEnd() ? 127 : (*entry)();
    }
    return -1;
}

} // namespace tsln::test
