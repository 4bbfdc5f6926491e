#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QSettings;

namespace tsln::sys {

// The per-user store of the program's few machine settings ("DBPath", "ShowWelcome"). It stands
// in for a registry key: an INI file ~/.config/<Organization>/<Application>.conf, with the
// system-wide file of the same name as fallback for values the user has not set.
class SettingsStore {
public:
    SettingsStore(const QString& organization, const QString& application);
    ~SettingsStore();

    bool contains(const QString& name) const;
    QVariant value(const QString& name, const QVariant& fallback = {}) const;
    // False when the value could not be written (a read-only file or folder).
    bool setValue(const QString& name, const QVariant& value);

    QString fileName() const;

private:
    // The file that holds the name: the user's, else the first system-wide one; null for none.
    const QSettings* holderOf(const QString& name) const;

    std::unique_ptr<QSettings> m_settings;
    std::vector<std::unique_ptr<QSettings>> m_fallbacks;
};

} // namespace tsln::sys
