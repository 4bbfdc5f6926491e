/*
 * Points both XDG home variables at subfolders of a fresh temporary directory and restores them on
 * destruction, in reverse order of setting.
 */
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>

namespace tsln::test
{

// m_dir is declared before both saved variables, so it exists when pointInside uses it.
TempFolder::TempFolder()
    : m_configHome(pointInside("XDG_CONFIG_HOME", QStringLiteral("config")))
    , m_dataHome(pointInside("XDG_DATA_HOME", QStringLiteral("data")))
{
}

TempFolder::SavedVariable TempFolder::pointInside(const char* variable, const QString& folder)
{
    const SavedVariable saved { variable, qgetenv(variable), qEnvironmentVariableIsSet(variable) };
    QDir(m_dir.path()).mkpath(folder);
    qputenv(variable, QFile::encodeName(m_dir.filePath(folder)));
    return saved;
}

TempFolder::~TempFolder()
{
    for (const SavedVariable* saved : { &m_dataHome, &m_configHome }) {
        if (saved->wasSet)
            qputenv(saved->name, saved->value);
        else
            qunsetenv(saved->name);
    }
}

} // namespace tsln::test
