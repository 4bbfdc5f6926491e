// The program as `cmake --install` lays it out: installed into a temporary prefix, then checked as a
// desktop and a user meet it. The desktop reads the entry, the icon theme and the metainfo; the user
// starts bin/tessaline with no settings and no database, and the program must find its content in
// share/tessaline and keep the database in the user's own data folder.
#include "core/views/ZephlinMsg.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace
{

const QString AppId = QStringLiteral("com.torvane.Tessaline");

// Group and others may do nothing with it.
bool ownerOnly(const QString& path)
{
    return (QFile::permissions(path) & 0x00FF) == QFileDevice::Permissions();
}

QString run(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) {
        *exitCode = -1;
        return program + QStringLiteral(" did not finish: ") + QString::fromLocal8Bit(process.readAll());
    }
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

// One installation per test process, shared by its tests: they only read it.
class Installed : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_root = std::make_unique<QTemporaryDir>();
        int exitCode = 0;
        s_installLog = run(QStringLiteral(TSLN_CMAKE_COMMAND),
            { QStringLiteral("--install"), QStringLiteral(TSLN_BUILD_DIR), QStringLiteral("--prefix"),
                prefix() },
            &exitCode);
        s_installed = exitCode == 0;
    }
    static void TearDownTestSuite() { s_root.reset(); }

    void SetUp() override { ASSERT_TRUE(s_installed) << s_installLog.toStdString(); }

    static QString prefix() { return s_root->filePath(QStringLiteral("prefix")); }
    static QString installed(const QString& relative) { return prefix() + QLatin1Char('/') + relative; }

    static QString desktopEntry()
    {
        return installed(QStringLiteral("share/applications/") + AppId + ".desktop");
    }
    static QString metainfo()
    {
        return installed(QStringLiteral("share/metainfo/") + AppId + ".metainfo.xml");
    }

    // The icon name the installed desktop entry gives.
    static QString entryIcon()
    {
        const QSettings entry(desktopEntry(), QSettings::IniFormat);
        return entry.value(QStringLiteral("Desktop Entry/Icon")).toString();
    }

    static std::unique_ptr<QTemporaryDir> s_root;
    static QString s_installLog;
    static bool s_installed;
};

std::unique_ptr<QTemporaryDir> Installed::s_root;
QString Installed::s_installLog;
bool Installed::s_installed = false;

// What the program reads through its program folder, and where in that folder each part lies.
const struct {
    const char* source;
    const char* inProgramFolder;
} ProgramContent[] = {
    { "resources/db", "db" },
    { "resources/letters", "letters" },
    { "resources/images", "images" },
    { "resources/pages", "" },
    { "resources/ToolTips.xml", "ToolTips.xml" },
};

bool sameBytes(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    return first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly)
        && first.readAll() == second.readAll();
}

// The installed program folder is share/tessaline (bin/ holds no db/): every file of its content
// is there, byte for byte.
TEST_F(Installed, TheProgramContentIsInShareTessaline)
{
    const QString programFolder = installed(QStringLiteral("share/tessaline/"));
    for (const auto& part : ProgramContent) {
        const QString source = QStringLiteral(TSLN_SOURCE_DIR "/") + part.source;
        if (QFileInfo(source).isFile()) {
            EXPECT_TRUE(sameBytes(source, programFolder + part.inProgramFolder)) << part.source;
            continue;
        }
        int files = 0;
        for (QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); ++files) {
            const QString relative = QDir(source).relativeFilePath(it.next());
            const QString copy = QDir::cleanPath(programFolder + part.inProgramFolder + '/' + relative);
            EXPECT_TRUE(sameBytes(it.filePath(), copy)) << copy.toStdString();
        }
        EXPECT_GT(files, 0) << part.source;
    }
    for (const QString& binary : { QStringLiteral("bin/tessaline"), QStringLiteral("bin/tsln-initdb") })
        EXPECT_TRUE(QFileInfo(installed(binary)).isExecutable()) << binary.toStdString();
}

// The icon the desktop entry names is in the theme's standard sizes, each a picture of that size.
TEST_F(Installed, TheIconTheEntryNamesIsInEveryStandardSize)
{
    EXPECT_EQ(entryIcon(), AppId);
    for (const int size : { 16, 24, 32, 48, 64, 128, 256 }) {
        const QString icon
            = QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(QString::number(size), entryIcon());
        SCOPED_TRACE(icon.toStdString());
        const QImage picture(installed(icon));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(size, size));
        EXPECT_TRUE(picture.hasAlphaChannel()) << "the shield stands on a transparent background";
    }
}

// What desktops and software centres read passes their own validators (scripts/deps.sh installs them).
TEST_F(Installed, TheDesktopEntryAndTheMetainfoValidate)
{
    const struct {
        const char* tool;
        QStringList arguments;
    } validators[] = {
        { "desktop-file-validate", { desktopEntry() } },
        { "appstreamcli", { QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo() } },
    };
    for (const auto& validator : validators) {
        SCOPED_TRACE(validator.tool);
        const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(validator.tool));
        if (tool.isEmpty())
            GTEST_SKIP() << validator.tool << " is not installed (scripts/deps.sh installs it)";
        int exitCode = 0;
        const QString output = run(tool, validator.arguments, &exitCode);
        EXPECT_EQ(exitCode, 0) << output.toStdString();
    }
}

// A user with no settings and no database starts the installed program: it finds its content,
// creates the database in the user's data folder for the user alone, leaves nothing beside itself,
// and ends when another program of the user's asks it to.
TEST_F(Installed, TheProgramStartsForANewUserWithTheDatabaseInTheUsersDataFolder)
{
    tsln::test::TempFolder temp;
    const QString home = temp.file(QStringLiteral("home"));
    const QString runtime = temp.file(QStringLiteral("runtime"));
    for (const QString& folder : { home, runtime, temp.file(QStringLiteral("etc-xdg")) })
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    // No machine-wide settings: a DBPath there would send the database elsewhere.
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), temp.file(QStringLiteral("etc-xdg")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A sanitizer build instruments the program too: the caches Qt keeps until exit are no leaks
    // of ours, as for the test programs (cmake/sanitize/NoLeakCheck.cpp).
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(temp.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(installed(QStringLiteral("bin/tessaline")), {});
    ASSERT_TRUE(program.waitForStarted()) << program.errorString().toStdString();
    QByteArray said;
    const auto output = [&] { return (said += program.readAll()).toStdString(); };

    // The channel opens with the main window; its greeting says the program is up and serving.
    const QString channel = runtime + QStringLiteral("/ZEPHLINMSGS-") + QString::number(::geteuid());
    int greeting = 0;
    for (int attempt = 0; attempt < 300 && greeting == 0 && program.state() == QProcess::Running; ++attempt) {
        greeting = SendZephlinMsgToChannel(channel, QStringLiteral("HELLO"), 10000);
        if (greeting == 0)
            program.waitForFinished(100);
    }
    ASSERT_EQ(greeting, 2) << output();
    EXPECT_EQ(SendZephlinMsgToChannel(channel, QStringLiteral("SHUTDOWN"), 10000), 1);
    ASSERT_TRUE(program.waitForFinished(30000)) << output();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << output();

    const QString folder = home + QStringLiteral("/.local/share/Torvane/Tessaline");
    const QString database = folder + QStringLiteral("/TSLN.MDB");
    ASSERT_TRUE(QFileInfo::exists(database)) << output();
    for (const QString& path : { folder, database })
        EXPECT_TRUE(ownerOnly(path)) << path.toStdString();
    EXPECT_EQ(QDir(installed(QStringLiteral("bin"))).entryList(QDir::Files),
        QStringList({ QStringLiteral("tessaline"), QStringLiteral("tsln-initdb") }));

    // The database was built from the installed scripts, with every shipped letter.
    const auto connection = tsln::db::Connection::openExisting(database);
    tsln::db::Query letters(connection.get());
    letters.SetSQL({ QStringLiteral("SELECT COUNT(*) FROM LETTER") });
    letters.Open();
    const QDir shipped(installed(QStringLiteral("share/tessaline/letters")), QStringLiteral("*.rtf"));
    EXPECT_EQ(letters.Fields(0)->AsInteger(), qint64(shipped.count()));
}

} // namespace
