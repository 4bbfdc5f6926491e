#include "platform/sys/SettingsStore.h"

#include "platform/sys/OwnerOnly.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tsln::sys {
namespace {
// <config folder>/<Organization>/<Application>.conf: the name the scripts and the README give.
QString settingsFile(const QString& folder, const QString& organization, const QString& application)
{
    return folder + QLatin1Char('/') + organization + QLatin1Char('/') + application + QStringLiteral(".conf");
}
} // namespace

SettingsStore::SettingsStore(const QString& organization, const QString& application)
    : m_settings(std::make_unique<QSettings>(
          settingsFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), organization,
                       application),
          QSettings::IniFormat))
{
    // The file tells where the database with its social security numbers lies: owner-only,
    // however it was made.
    restrictToOwner(m_settings->fileName());
    // The system-wide files of the same name answer for keys the user's file lacks.
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        const QString file = settingsFile(folder, organization, application);
        if (file != m_settings->fileName())
            m_fallbacks.push_back(std::make_unique<QSettings>(file, QSettings::IniFormat));
    }
}

SettingsStore::~SettingsStore() = default;

const QSettings* SettingsStore::holderOf(const QString& name) const
{
    if (m_settings->contains(name))
        return m_settings.get();
    for (const auto& fallback : m_fallbacks) {
        if (fallback->contains(name))
            return fallback.get();
    }
    return nullptr;
}

bool SettingsStore::contains(const QString& name) const
{
    return holderOf(name) != nullptr;
}

QVariant SettingsStore::value(const QString& name, const QVariant& fallback) const
{
    const QSettings* holder = holderOf(name);
    return holder ? holder->value(name) : fallback;
}

bool SettingsStore::setValue(const QString& name, const QVariant& value)
{
    if (!m_settings->isWritable())
        return false;
    // Created owner-only before the first write: the settings keep the mode of the file they replace.
    const QString file = m_settings->fileName();
    if (QDir().mkpath(QFileInfo(file).path()))
        ensurePrivateFile(file);
    m_settings->setValue(name, value);
    m_settings->sync();
    restrictToOwner(file);
    return m_settings->status() == QSettings::NoError;
}

QString SettingsStore::fileName() const
{
    return m_settings->fileName();
}

} // namespace tsln::sys
