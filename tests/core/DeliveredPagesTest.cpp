/*
 * Checks the HTML pages and pictures shipped under resources against the running program. The
 * fixture copies them into a temporary program folder, reloads the navigation actions from the
 * database and builds the main window, and each test then drives that window. One test starts the
 * program and inspects the welcome form, and one shows the window with the welcome flag off and
 * then on. One executes every action whose form is a viewer and checks the form it opened, and one
 * scans every shipped page's links. An empty messages list is taken as proof that no message box
 * came up.
 */
#include "tests/core/ViewerFixture.h"

#include "core/views/uCalculator.h"
#include "core/views/uDocViewer.h"
#include "core/views/uDocViewerHTML.h"
#include "core/main/uMain.h"
#include "core/views/uWebBrowser.h"
#include "core/views/uWelcome.h"
#include "core/views/ZephlinMsg.h"

#include <QAction>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTextEdit>

#include <set>

using namespace tsln;
using tsln::test::ViewerFixture;

namespace
{

// Copies only the top-level files of from into to, creating to and any missing parents first;
// subfolders are not descended into, and QFile::copy leaves a file that already exists in to
// untouched.
void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& file : QDir(from).entryInfoList(QDir::Files))
        QFile::copy(file.filePath(), to + QLatin1Char('/') + file.fileName());
}

// The program folder as the build lays it out, on the database the loader builds from the
// delivered content, with the main window created on it.
class DeliveredPages : public ViewerFixture
{
protected:
    // The delivered files and the override are in place before the action list is cleared and
    // reloaded, and the main window is built last, so it starts on the loaded actions.
    void SetUp() override
    {
        ViewerFixture::SetUp();
        // Pictures go into an images subfolder, while pages go to the root of the temporary
        // folder.
        copyFolder(QStringLiteral(TSLN_SOURCE_DIR "/resources/images"), temp.file(QStringLiteral("images")));
        copyFolder(QStringLiteral(TSLN_SOURCE_DIR "/resources/pages"), temp.path());
        // The override points inside the temporary folder; TearDown clears it again with an empty
        // string.
        SetZephlinChannelNameOverride(temp.file(QStringLiteral("zephlin")));
        // Cleared before loading so the list holds only the actions loaded here.
        ActionDocList->Clear();
        Data->LoadActions();
        window = std::make_unique<TfrmMain>();
        // StartStatus is replaced by a callback that ignores its argument, so start-up progress
        // reports go nowhere.
        window->StartStatus = [](int) {};
    }

    void TearDown() override
    {
        // The window is destroyed first so it never outlives the override or the base fixture's
        // data.
        window.reset();
        SetZephlinChannelNameOverride(QString());
        ViewerFixture::TearDown();
    }

    // Reads the source tree rather than the temporary copy, and only top-level *.html files of the
    // two folders are listed.
    static QStringList deliveredPages()
    {
        QStringList pages;
        for (const char* folder :
            { TSLN_SOURCE_DIR "/resources/images", TSLN_SOURCE_DIR "/resources/pages" }) {
            for (const QFileInfo& page :
                QDir(QString::fromUtf8(folder)).entryInfoList({ QStringLiteral("*.html") }))
                pages << page.filePath();
        }
        return pages;
    }

    std::unique_ptr<TfrmMain> window;
};

TEST_F(DeliveredPages, StartUpShowsTheWelcomePageWithoutAnError)
{
    window->FormCreate();
    // On failure the first message's text is streamed out to show what went wrong.
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? std::string() : messages[0].text.toStdString());
    auto* welcome = openForm<TfrmWelcome>();
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->pnlMain->title(), QStringLiteral("Welcome"));
    EXPECT_FALSE(welcome->rtfMain->toPlainText().isEmpty());
    // isVisibleTo is relative to the welcome form, so this holds even while that form is not on
    // screen.
    EXPECT_TRUE(welcome->Image->isVisibleTo(welcome));
}

// FormShow runs twice on the same window, first with the flag off and then on. pagers() must count
// zero after the first call and exactly one after the second.
TEST_F(DeliveredPages, TheWelcomePagerOpensAtStartWhileTheWelcomeFlagIsSet)
{
    addUser(QStringLiteral("Ann"), QStringLiteral("Lee"));
    for (const bool flag : { false, true }) {
        SCOPED_TRACE(flag);
        My->ShowWelcome = flag;
        window->FormShow();
        ASSERT_EQ(pagers().size(), flag ? 1 : 0);
        if (flag) {
            EXPECT_EQ(pagers().at(0)->windowTitle(), QStringLiteral("Welcome to Tessaline"));
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(DeliveredPages, EveryViewerRowOpensItsPageWithoutAnError)
{
    // Only actions whose FormName is one of these five are executed; every other row is skipped.
    const std::set<QString> viewers = { QStringLiteral("frmDocViewer"), QStringLiteral("frmDocViewerHTML"),
        QStringLiteral("frmWebBrowser"), QStringLiteral("frmWelcome"), QStringLiteral("frmCalculator") };
    int opened = 0;
    for (TActionDoc* action : ActionDocList->Actions()) {
        if (!viewers.count(action->FormName))
            continue;
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(action->DocumentId).arg(action->Caption()).toStdString());
        // Cleared per action so the web browser check sees only the address this action opened.
        browserOpened.clear();
        Data->actNodeActionExecute(action);
        ++opened;
        EXPECT_TRUE(messages.empty()) << (messages.empty() ? std::string() : messages[0].text.toStdString());
        // Cleared after each row so an error is reported against the row that caused it.
        messages.clear();
        const QString form = action->FormName;
        if (form == QLatin1String("frmDocViewer")) {
            auto* viewer = openForm<TfrmDocViewer>();
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(viewer->pnlMain->title(), action->Caption());
            EXPECT_FALSE(viewer->rtfMain->toPlainText().trimmed().isEmpty());
        } else if (form == QLatin1String("frmDocViewerHTML")) {
            auto* viewer = openForm<TfrmDocViewerHTML>();
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(viewer->pnlMain->title(), action->Caption());
            EXPECT_NE(viewer->WebBrowser->documentTitle(), QStringLiteral("Page not found"));
            EXPECT_FALSE(viewer->WebBrowser->toPlainText().trimmed().isEmpty());
        } else if (form == QLatin1String("frmWebBrowser")) {
            ASSERT_NE(openForm<TfrmWebBrowser>(), nullptr);
            // The browser must have been asked for exactly one address, the action's URL info
            // value.
            EXPECT_EQ(browserOpened, QStringList { action->InfoValue(QStringLiteral("URL")) });
        } else if (form == QLatin1String("frmWelcome")) {
            auto* welcome = openForm<TfrmWelcome>();
            ASSERT_NE(welcome, nullptr);
            EXPECT_FALSE(welcome->rtfMain->toPlainText().trimmed().isEmpty());
        } else {
            // The remaining case is the calculator, which has its own window; it is closed so the
            // next row starts without it.
            ASSERT_NE(CalculatorWindow(), nullptr);
            CalculatorWindow()->close();
        }
    }
    EXPECT_GT(opened, 0);
    CloseAllOpenForms();
    // Runs pending deleteLater requests so the closed forms are destroyed before TearDown resets
    // the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every double-quoted href or src must pass one check. An application link must be STOPWELCOME or
// an ACTIONBYDOCID/MENUITEMBYNAME command whose target exists. A local page must be an existing
// file once its fragment is cut, and anything else must be classed External or Anchor.
TEST_F(DeliveredPages, PageLinksLeadToPagesPicturesAndCommandsThatExist)
{
    // Single-quoted and unquoted attributes are not matched; for src = "a.png", capture 1 is
    // a.png.
    static const QRegularExpression reference(QStringLiteral(R"re((?:href|src)\s*=\s*"([^"]*)")re"));
    // For ACTIONBYDOCID(42), capture 1 is ACTIONBYDOCID and capture 2 is 42; the argument runs
    // from the first ( to the final ).
    static const QRegularExpression command(QStringLiteral(R"(^(ACTIONBYDOCID|MENUITEMBYNAME)\((.+)\)$)"));
    int checked = 0;
    for (const QString& page : deliveredPages()) {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString html = QString::fromUtf8(file.readAll());
        auto matches = reference.globalMatch(html);
        while (matches.hasNext()) {
            const QString href = matches.next().captured(1);
            SCOPED_TRACE((page + QLatin1Char(' ') + href).toStdString());
            ++checked;
            const LinkTarget target = ClassifyLink(page, href);
            if (IsAppMessageLink(href)) {
                const QString text = AppLinkCommand(href);
                if (text == QLatin1String("STOPWELCOME"))
                    continue;
                const QRegularExpressionMatch m = command.match(text);
                ASSERT_TRUE(m.hasMatch());
                if (m.captured(1) == QLatin1String("ACTIONBYDOCID"))
                    EXPECT_NE(FindActionByDocId(m.captured(2).toInt()), nullptr);
                else
                    EXPECT_NE(window->findChild<QAction*>(m.captured(2)), nullptr);
            } else if (target.Kind == LinkKind::LocalPage) {
                // For pages/x.html#top, section keeps pages/x.html, the text before the first #.
                EXPECT_TRUE(QFileInfo(target.Address.section(QLatin1Char('#'), 0, 0)).isFile());
            } else {
                EXPECT_TRUE(target.Kind == LinkKind::External || target.Kind == LinkKind::Anchor);
            }
        }
    }
    // checked counts every attribute visited, STOPWELCOME included, so this fails only when no
    // page had any link.
    EXPECT_GT(checked, 0);
}

} // namespace
