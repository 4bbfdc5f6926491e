#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tsln::test
{

// A temporary folder owned by a test fixture; it also becomes XDG_CONFIG_HOME and XDG_DATA_HOME
// for the test's lifetime, so settings and the database written by the code under test land
// inside it and vanish with it.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    struct SavedVariable {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    SavedVariable pointInside(const char* variable, const QString& folder);

    QTemporaryDir m_dir;
    SavedVariable m_configHome;
    SavedVariable m_dataHome;
};

} // namespace tsln::test
