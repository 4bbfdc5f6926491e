/*
 * Records whether the variable was set and its old value, since the value alone cannot tell unset
 * from empty, then applies the new one; a null value clears the variable. The destructor puts back
 * whichever state was there.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tsln::test
{

// Sets or clears an environment variable for its lifetime.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QString& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace tsln::test
