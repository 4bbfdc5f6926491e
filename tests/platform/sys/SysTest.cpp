#include "platform/sys/CommaText.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/sys/SettingsStore.h"
#include "platform/sys/VersionStrings.h"
#include "tests/support/TempFolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tsln;

TEST(VersionStrings, SizeFirstFileVersionAmongThemErrorLastNoEmptyKeys)
{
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
        EXPECT_TRUE(store.fileName().startsWith(temp.path()));
    }
    sys::SettingsStore again("Torvane", "Tessaline");
    EXPECT_TRUE(again.contains("ShowWelcome"));
    EXPECT_FALSE(again.value("ShowWelcome").toBool());
}

TEST(CommaText, ItemsSeparatedByCommasOrBlanksWithQuotes)
{
    struct Case {
        const char* text;
        QStringList items;
    };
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
    const QStringList items = sys::parseCommaText("UserRequired Show=Modal tvimage=tree.bmp");
    bool found = true;
    EXPECT_EQ(sys::commaTextValue(items, "UserRequired", &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(sys::commaTextValue(items, "Show", &found), "Modal");
    EXPECT_TRUE(found);
    EXPECT_EQ(sys::commaTextValue(items, "TVImage"), "tree.bmp");
}
