#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace tsln::sys
{
class SettingsStore;
}

// The program's own settings object: program folder, the per-user settings store that stands in
// for the registry key, version strings and the welcome flag.
class TMy
{
public:
    TMy();
    ~TMy();

    QString AppPath; // program folder with a trailing '/'
    bool ShowWelcome = false; // the stored "ShowWelcome"; true when the value is missing
    QString RegistryKey; // "SOFTWARE\Torvane\Tessaline": names the settings store
    QStringList VersionInfo;

    // The settings store, opened on first use.
    tsln::sys::SettingsStore& GetRegistry();
    bool OpenAppKey();
    void CloseRegistry();
    void LoadSettings();
    // Stores the welcome flag; a value that cannot be written is not an error.
    void SaveShowWelcome(bool show);

    void GetImagesPath(QString& Path) const;
    QString ImagesPath() const;
    void GetFileVersion(QString& Version) const;
    // The Params argument of the web-service calls: client identifier, "|", file version.
    QString ClientParams() const;

private:
    std::unique_ptr<tsln::sys::SettingsStore> m_registry;
};

extern TMy* My;

// Creates My (once) as the unit's start-up does.
void InitializeMy();
