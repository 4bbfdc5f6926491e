#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QProcess;

#include <functional>

namespace tsln::test
{

// Some tests need a second program: a test starts its own test executable as a child process that
// runs one named entry instead of the tests. Entries are registered at static initialisation and
// are not tests, so they never show up in a test run.
using ChildEntry = std::function<int()>;

struct ChildEntryRegistration {
    ChildEntryRegistration(const char* name, ChildEntry entry);
};

// The arguments that start the test executable as the entry Name.
QStringList childArguments(const QString& name);

// Starts the test executable as the entry Name, with the variables added to its environment and
// its output and errors in one channel.
void startChild(QProcess& process, const QString& name, const QHash<QString, QString>& variables);

// Called by the test main: the exit code of the entry the arguments name, or -1 when they name
// none (the tests run then).
int runChildEntry(int argc, char* argv[]);

} // namespace tsln::test

// Registers a child entry: TSLN_CHILD_ENTRY(Name) { ...; return exitCode; }
#define TSLN_CHILD_ENTRY(Name)                                                                               \
    static int tslnChildEntry_##Name();                                                                      \
    static const ::tsln::test::ChildEntryRegistration tslnChildEntryRegistration_##Name(                     \
        #Name, &tslnChildEntry_##Name);                                                                      \
    static int tslnChildEntry_##Name()
