#include "platform/sys/SettingsStore.h"

#include <QSettings>

namespace tsln::sys {

SettingsStore::SettingsStore(const QString& organization, const QString& application)
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, organization,
                                             application))
{
    // Falls back to the system-wide file for keys the user's file lacks.
    m_settings->setFallbacksEnabled(true);
}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::contains(const QString& name) const
{
    return m_settings->contains(name);
}

QVariant SettingsStore::value(const QString& name, const QVariant& fallback) const
{
    return m_settings->value(name, fallback);
}

bool SettingsStore::setValue(const QString& name, const QVariant& value)
{
    if (!m_settings->isWritable())
        return false;
    m_settings->setValue(name, value);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QString SettingsStore::fileName() const
{
    return m_settings->fileName();
}

} // namespace tsln::sys
