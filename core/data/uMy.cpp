/*
 * Keeps the program-wide TMy object: program folder, version strings and the welcome flag. The
 * flag lives in a settings store that GetRegistry builds on first use from the last two
 * backslash-separated parts of RegistryKey. InitializeMy therefore sets RegistryKey before
 * LoadSettings. LoadSettings and SaveShowWelcome each close the store when done, so the next
 * access builds it again.
 */
#include "core/data/uMy.h"

#include "core/data/Config.h"
#include "core/data/uVersionInfo.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/sys/SettingsStore.h"

TMy* My = nullptr;

TMy::TMy()
    : AppPath(tsln::sys::programFolder())
    , VersionInfo(GetVersionStrings())
{
}

TMy::~TMy() = default;

tsln::sys::SettingsStore& TMy::GetRegistry()
{
    // The store is built once and kept until CloseRegistry, so a later change to RegistryKey takes
    // effect only after that.
    if (!m_registry) {
        // "SOFTWARE\Torvane\Tessaline": the last two parts name the per-user settings file.
        const QStringList parts = RegistryKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        // With fewer than two parts the fixed names are used; "A\B\C" gives organization B and
        // application C.
        const QString organization
            = parts.size() >= 2 ? parts.at(parts.size() - 2) : QStringLiteral("Torvane");
        const QString application = parts.isEmpty() ? QStringLiteral("Tessaline") : parts.last();
        m_registry = std::make_unique<tsln::sys::SettingsStore>(organization, application);
    }
    return *m_registry;
}

bool TMy::OpenAppKey()
{
    GetRegistry();
    return true;
}

void TMy::CloseRegistry()
{
    m_registry.reset();
}

void TMy::LoadSettings()
{
    OpenAppKey();
    const auto& store = GetRegistry();
    // A missing value reads as true, not false.
    ShowWelcome = store.contains(QStringLiteral("ShowWelcome"))
        ? store.value(QStringLiteral("ShowWelcome")).toBool()
        : true;
    CloseRegistry();
}

void TMy::SaveShowWelcome(bool show)
{
    OpenAppKey();
    GetRegistry().setValue(QStringLiteral("ShowWelcome"), show);
    CloseRegistry();
    // The member changes only after the store call returns.
    ShowWelcome = show;
}

void TMy::GetImagesPath(QString& Path) const
{
    Path = ImagesPath();
}

QString TMy::ImagesPath() const
{
    return AppPath + QStringLiteral("images/");
}

void TMy::GetFileVersion(QString& Version) const
{
    Version.clear();
    for (const QString& line : VersionInfo) {
        if (line.startsWith(QLatin1String("FileVersion="))) {
            // sizeof counts the terminating null, hence the minus one: "FileVersion=1.2" yields
            // "1.2".
            Version = line.mid(int(sizeof("FileVersion=")) - 1);
            return;
        }
    }
}

QString TMy::ClientParams() const
{
    QString version;
    GetFileVersion(version);
    return QString::fromLatin1(config::ClientIdentifier) + QLatin1Char('|') + version;
}

void InitializeMy()
{
    if (My)
        return;
    // RegistryKey must be set before LoadSettings, because the store takes its names from it when
    // first opened.
    My = new TMy;
    My->RegistryKey = QStringLiteral("SOFTWARE\\Torvane\\Tessaline");
    My->LoadSettings();
}
