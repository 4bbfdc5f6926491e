/*
 * Tests the about box and the demonstration-mode switch against the program's version lines and
 * the main window's caption. Each test runs on the shared core fixture, which supplies the version
 * lines, the images folder, the recorded messages and a helper that adds users. The box is built
 * directly or reached through the main window's help menu. The mode is a global flag that tests
 * read and set, and the tests that turn it on leave it off when they end.
 */
#include "tests/core/CoreFixture.h"

#include "core/views/uAbout.h"
#include "core/main/uMain.h"
#include "tests/support/GuiHelpers.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace tsln;
using tsln::test::CoreFixture;

namespace
{

// Adds a lookup of one entry in the program's version lines, each held as name=value.
class About : public CoreFixture
{
protected:
    static QString versionString(const QString& name)
    {
        // Matching the name plus '=' keeps a longer name with the same start from matching: for a
        // line "CompanyName=X", asking for "CompanyName" returns "X".
        for (const QString& line : My->VersionInfo) {
            if (line.startsWith(name + QLatin1Char('=')))
                return line.mid(name.size() + 1);
        }
        // An empty result means no such line, so the first test asserts the file version is
        // present before comparing labels with it.
        return QString();
    }
};

TEST_F(About, ShowsTheProgramsVersionStrings)
{
    TfrmAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    ASSERT_FALSE(versionString(QStringLiteral("FileVersion")).isEmpty());
    EXPECT_EQ(
        about.lblVersion->text(), QStringLiteral("Version ") + versionString(QStringLiteral("FileVersion")));
    EXPECT_EQ(about.lblProdname->text(), QStringLiteral("Tessaline"));
    EXPECT_EQ(about.lblCompanyName->text(), versionString(QStringLiteral("CompanyName")));
    EXPECT_EQ(about.lblCopyRight->text(), versionString(QStringLiteral("LegalCopyright")));
    EXPECT_TRUE(about.OKButton->isDefault());
}

TEST_F(About, OnlyCtrlShiftDTogglesTheDemonstrationModeAndItsMarks)
{
    // The main window exists first so that its caption can be checked for the mode mark after each
    // key.
    TfrmMain window;
    window.setWindowTitle(QStringLiteral("Tessaline - Ann Lee"));
    // Each row is one D press and whether the mode is on after it: plain, Ctrl-only and Shift-only
    // presses leave it unchanged, and the second Ctrl+Shift press turns it off again.
    const struct {
        Qt::KeyboardModifiers modifiers;
        bool on; // after the key
    } keys[] = {
        { Qt::NoModifier, false },
        { Qt::ControlModifier, false },
        { Qt::ShiftModifier, false },
        { Qt::ControlModifier | Qt::ShiftModifier, true },
        { Qt::ShiftModifier, true },
        { Qt::ControlModifier | Qt::ShiftModifier, false },
    };
    TfrmAbout about;
    about.show();
    EXPECT_FALSE(about.lblDemo->isVisibleTo(&about));
    int step = 0;
    for (const auto& k : keys) {
        // The step number labels a failure with the row that caused it.
        SCOPED_TRACE(step++);
        // Released over the focused button, as the user does it.
        QTest::keyClick(about.OKButton, Qt::Key_D, k.modifiers);
        EXPECT_EQ(DemonstrationMode, k.on);
        EXPECT_EQ(about.lblDemo->isVisibleTo(&about), k.on);
        EXPECT_EQ(window.windowTitle(),
            k.on ? QStringLiteral("Tessaline - Ann Lee [DEMO MODE]") : QStringLiteral("Tessaline - Ann Lee"));
    }
}

TEST_F(About, WhileTheModeIsOnTheBoxAndTheCaptionShowItsMark)
{
    // Set before the box is built, so the box shows its mark from construction; it is cleared
    // below, so later tests start with the mode off.
    DemonstrationMode = true;
    TfrmAbout about;
    EXPECT_TRUE(about.lblDemo->isVisibleTo(&about));
    EXPECT_EQ(about.lblDemo->text(), QStringLiteral("[DEMO MODE]"));

    const int userId = addUser(QStringLiteral("Ann"), QStringLiteral("Lee"));
    TfrmMain window;
    // The caption is checked after ShowCurrentUser, which rebuilds it from the flag as it stands
    // at that call.
    window.ShowCurrentUser(userId);
    EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral(" [DEMO MODE]")));
    DemonstrationMode = false;
    window.ShowCurrentUser(userId);
    EXPECT_FALSE(window.windowTitle().contains(QStringLiteral("DEMO")));
}

TEST_F(About, LogoComesFromTheImagesFolderAndAMissingOneIsNoError)
{
    {
        // This box is destroyed before the logo is written, so only the second box can load it.
        TfrmAbout about;
        EXPECT_TRUE(about.LogoImage->pixmap().isNull());
    }
    // Odd sizes make the size check show that this file was the one loaded.
    QImage logo(171, 291, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(My->ImagesPath() + QStringLiteral("bFull_Shield_Info.jpg"), "JPG"));
    TfrmAbout about;
    EXPECT_EQ(about.LogoImage->pixmap().size(), QSize(171, 291));
    EXPECT_TRUE(messages.empty());
}

TEST_F(About, TheMainWindowsAboutEntryRunsTheBoxModally)
{
    TfrmMain window;
    QString shown;
    // The hook runs when the box is shown modally; clicking OK ends the modal loop so that
    // ClickMenuItem returns.
    test::onNextModal([&shown](QWidget* modal) {
        if (auto* about = qobject_cast<TfrmAbout*>(modal)) {
            shown = about->lblProdname->text();
            about->OKButton->click();
        }
    });
    window.ClickMenuItem(QStringLiteral("MainHelpAbout"));
    EXPECT_EQ(shown, QStringLiteral("Tessaline"));
}

} // namespace
