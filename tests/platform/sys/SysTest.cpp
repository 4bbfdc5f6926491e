/*
 * Tests small system helpers: the version-info lines, the program folder and its override, and the
 * per-user settings file with a system-wide fallback found through XDG_CONFIG_DIRS. It also tests
 * splitting comma text into items and looking up name=value items, with each settings test working
 * inside a TempFolder.
 */
#include "platform/sys/CommaText.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/sys/SettingsStore.h"
#include "platform/sys/VersionStrings.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tsln;

namespace {
QString configHome()
{
    // Read at each call rather than cached, so it gives the config folder in effect for the
    // running test.
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}
} // namespace

TEST(VersionStrings, SizeFirstFileVersionAmongThemErrorLastNoEmptyKeys)
{
    // Order matters: VersionInfoSize= comes first and Error=0 last. A FileVersion with at least
    // major.minor must appear among the lines, and no Comments= line may appear.
    const QStringList lines = sys::programVersionStrings();
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.first().startsWith("VersionInfoSize="));
    EXPECT_EQ(lines.last(), "Error=0");
    EXPECT_FALSE(lines.filter(QRegularExpression("^FileVersion=\\d+\\.\\d+")).isEmpty());
    EXPECT_TRUE(lines.filter(QRegularExpression("^Comments=")).isEmpty());
}

TEST(ProgramFolder, EndsWithSlashAndHonoursOverride)
{
    EXPECT_TRUE(sys::programFolder().endsWith('/'));
    // The override is given without a trailing slash, and programFolder adds one. Setting an empty
    // override afterwards brings the default back.
    sys::setProgramFolderOverride("/tmp/somewhere");
    EXPECT_EQ(sys::programFolder(), "/tmp/somewhere/");
    sys::setProgramFolderOverride(QString());
    EXPECT_NE(sys::programFolder(), "/tmp/somewhere/");
}

TEST(SettingsStore, WritesPerUserFileAndReadsBack)
{
    test::TempFolder temp;
    {
        sys::SettingsStore store("Torvane", "Tessaline");
        EXPECT_FALSE(store.contains("ShowWelcome"));
        EXPECT_TRUE(store.setValue("ShowWelcome", false));
        // The file the scripts read "DBPath" from.
        EXPECT_EQ(store.fileName().toStdString(), (configHome() + "/Torvane/Tessaline.conf").toStdString());
    }
    sys::SettingsStore again("Torvane", "Tessaline");
    EXPECT_TRUE(again.contains("ShowWelcome"));
    EXPECT_FALSE(again.value("ShowWelcome").toBool());
}

TEST(SettingsStore, SystemWideFileAnswersForKeysTheUserHasNotSet)
{
    test::TempFolder user;
    QTemporaryDir system;
    // The system-wide folders for this test only, whatever becomes of it.
    const struct Restore {
        QByteArray old = qgetenv("XDG_CONFIG_DIRS");
        ~Restore() { qputenv("XDG_CONFIG_DIRS", old); }
    } restore;
    qputenv("XDG_CONFIG_DIRS", system.path().toUtf8());
    QDir(system.path()).mkpath("Torvane");
    QFile file(system.filePath("Torvane/Tessaline.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nDBPath=/srv/tessaline/\nShowWelcome=false\n");
    file.close();
    {
        sys::SettingsStore store("Torvane", "Tessaline");
        EXPECT_EQ(store.value("DBPath").toString(), "/srv/tessaline/");
        EXPECT_FALSE(store.contains("Missing"));
        // An absent key returns the caller's default, and contains still reports it missing.
        EXPECT_EQ(store.value("Missing", 7).toInt(), 7);
        // The write goes to the user's file, which then overrides the system value for the same
        // key; fileName stays the user's path.
        ASSERT_TRUE(store.setValue("ShowWelcome", true));
        EXPECT_TRUE(store.value("ShowWelcome").toBool()) << "the user's own value wins";
        EXPECT_EQ(store.fileName().toStdString(), (configHome() + "/Torvane/Tessaline.conf").toStdString());
    }
}

TEST(CommaText, ItemsSeparatedByCommasOrBlanksWithQuotes)
{
    struct Case {
        const char* text;
        QStringList items;
    };
    // Worked cases: blanks separate items as commas do. Quotes keep spaces and commas inside one
    // item, and a doubled quote inside quotes yields one quote. Two adjacent commas give an empty
    // item. Blanks around items are trimmed, and empty text gives no items.
    const Case cases[] = {
        {"UserRequired=1,Show=Modal", {"UserRequired=1", "Show=Modal"}},
        {"UserRequired=1 Show=Modal", {"UserRequired=1", "Show=Modal"}},
        {"\"URL=http://x.org/a b\",Show=", {"URL=http://x.org/a b", "Show="}},
        {"\"Title=He said \"\"hi\"\"\"", {"Title=He said \"hi\""}},
        {"a,,b", {"a", "", "b"}},
        {"  a  ,  b  ", {"a", "b"}},
        {"", {}},
        {"\"a,b\"", {"a,b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sys::parseCommaText(c.text), c.items);
    }
}

TEST(CommaText, ValueNeedsNameEqualsValue)
{
    // UserRequired has no '=', so looking it up finds nothing and sets found to false. TVImage
    // matches tvimage, so the name comparison ignores case, and the found pointer may be left out.
    const QStringList items = sys::parseCommaText("UserRequired Show=Modal tvimage=tree.bmp");
    bool found = true;
    EXPECT_EQ(sys::commaTextValue(items, "UserRequired", &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(sys::commaTextValue(items, "Show", &found), "Modal");
    EXPECT_TRUE(found);
    EXPECT_EQ(sys::commaTextValue(items, "TVImage"), "tree.bmp");
}
