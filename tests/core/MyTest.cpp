/*
 * Checks the program-wide start values, the version strings read from an executable, and the
 * client parameter string built from them. It also checks that the welcome flag persists across
 * settings loads under one key, and the images folder path.
 */
#include "core/data/Config.h"
#include "core/data/uConsts.h"
#include "core/data/uMy.h"
#include "core/data/uVersionInfo.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(Globals, StartValues)
{
    EXPECT_EQ(CurrentUserId, 0);
    EXPECT_FALSE(DemonstrationMode);
    EXPECT_EQ(WebServiceURL, QString(config::DefaultWebServiceURL));
    EXPECT_TRUE(WebServiceURL.endsWith("/tslnsvcs/service1.asmx"));
}

TEST(VersionInfo, OtherFilesHaveNoVersionStrings)
{
    EXPECT_EQ(GetVersionStrings("/bin/sh"), QStringList { "No FileVersionInfo found" });
    // With no path the running program is read, and its list ends with an error code of zero.
    EXPECT_EQ(GetVersionStrings().last(), "Error=0");
    EXPECT_EQ(GetVersionStrings(QCoreApplication::applicationFilePath()), GetVersionStrings())
        << "the program's own path names the program";
}

TEST(My, ClientParamsAndFileVersion)
{
    TMy my;
    QString version;
    my.GetFileVersion(version);
    EXPECT_FALSE(version.isEmpty());
    EXPECT_EQ(my.ClientParams(), QString(config::ClientIdentifier) + "|" + version);

    // Replacing the version list with the not-found entry leaves nothing after the bar separator.
    my.VersionInfo = QStringList { "No FileVersionInfo found" };
    EXPECT_EQ(my.ClientParams(), QString(config::ClientIdentifier) + "|");
}

TEST(My, WelcomeFlagIsTrueUntilStoppedAndThenStaysOff)
{
    tsln::test::TempFolder temp;
    TMy first;
    first.RegistryKey = "SOFTWARE\\Torvane\\Tessaline";
    first.LoadSettings();
    EXPECT_TRUE(first.ShowWelcome);
    first.SaveShowWelcome(false);

    TMy second;
    // The same key makes the second object read what the first saved.
    second.RegistryKey = first.RegistryKey;
    second.LoadSettings();
    EXPECT_FALSE(second.ShowWelcome);
}

TEST(My, ImagesFolderIsBesideTheProgram)
{
    TMy my;
    QString path;
    my.GetImagesPath(path);
    EXPECT_EQ(path, my.AppPath + "images/");
}
