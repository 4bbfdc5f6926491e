#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tsln::test
{

// A temporary folder owned by a test fixture; it also becomes XDG_CONFIG_HOME for the test's
// lifetime, so settings written by the code under test land inside it and vanish with it.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldConfigHome;
    bool m_hadConfigHome;
};

} // namespace tsln::test
