/*
 * Tests how web-pager links are handled and the helpers involved: URLDecode, HexToInt64 and
 * ClassifyLink as plain functions, then TfrmWebPager windows opened by ShowWebPager. The Pager
 * fixture adds two documents whose titles the APPMSG commands open. It writes Home.html, with one
 * such link, and Second.html into the images folder, and puts Saved.html in a separate temporary
 * folder as a local page from outside the program. Each pager test follows a link, delivers
 * deferred deletes so that a pager that closed itself is gone, then checks which document opened,
 * whether the pager survived and what reached the browser seam.
 */
#include "tests/core/ViewerFixture.h"

#include "core/views/uDocViewer.h"
#include "platform/sys/SettingsStore.h"

#include <QDir>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <limits>
#include <map>
#include <stdexcept>

using namespace tsln;
using tsln::test::ViewerFixture;

namespace
{

// %XX escapes are decoded as bytes and the result is read as UTF-8, in either letter case, and '+'
// becomes a space: %28 and %29 give the brackets. Text already in UTF-8 passes unchanged. A
// decoded NUL, from %00 or from invalid hex such as %zz, is dropped. A '%' without two characters
// after it stays literal, as in "50%" and "%4".
TEST(URLDecode, DecodesPercentBytesAsUtf8AndDropsNuls)
{
    const struct {
        const char* text;
        const char* decoded;
    } cases[] = {
        { "ACTIONBYDOCID%2858%29", "ACTIONBYDOCID(58)" },
        { "WEB(a+b)", "WEB(a b)" },
        { "Caf%C3%A9", "Caf\xc3\xa9" },
        { "%e2%82%ac 5", "\xe2\x82\xac 5" },
        { "Caf\xc3\xa9 stays", "Caf\xc3\xa9 stays" },
        // A NUL would cut the command short; two non-hexadecimal characters give a NUL.
        { "ACTION%00BYDOCID(1)", "ACTIONBYDOCID(1)" },
        { "AB%zzCD", "ABCD" },
        { "50%", "50%" },
        { "%4", "%4" },
        { "a%4", "a%4" },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(URLDecode(QString::fromUtf8(c.text)), QString::fromUtf8(c.decoded));
    }
}

// An optional trailing 'h' is accepted and letter case does not matter: "1fh" = 1*16 + 15 = 31.
// Empty input, a lone "H" or any non-hex character gives 0 rather than a partial value.
// "7FFFFFFFFFFFFFFF" is the largest qint64.
TEST(HexToInt64, ReadsHexadecimalWithOptionalTrailingH)
{
    const struct {
        const char* text;
        qint64 value;
    } cases[] = {
        { "1fh", 31 },
        { "1F", 31 },
        { "zz", 0 },
        { "", 0 },
        { "H", 0 },
        { "12G4", 0 },
        { "7FFFFFFFFFFFFFFF", std::numeric_limits<qint64>::max() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexToInt64(QString::fromLatin1(c.text)), c.value);
    }
    // 8000000000000000 is 2^63, one above the largest qint64, so it throws std::out_of_range.
    EXPECT_THROW(HexToInt64(QStringLiteral("8000000000000000")), std::out_of_range);
    // 256 zeros throw even though their value is zero, while 255 zeros give 0: the input length is
    // limited to 255 characters.
    EXPECT_THROW(HexToInt64(QString(256, QLatin1Char('0'))), std::out_of_range);
    EXPECT_EQ(HexToInt64(QString(255, QLatin1Char('0'))), 0);
}

class Pager : public ViewerFixture
{
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        // The command the links run opens this page by its title, whose letter case counts.
        addDocument(150, QStringLiteral("Rights Page"), QStringLiteral("frmDocViewer"), QString(),
            QStringLiteral("Your rights"));
        // The percent-encoded link in the link test must decode to exactly this title.
        addDocument(151, QStringLiteral("Caf\u00e9 Page"), QStringLiteral("frmDocViewer"), QString(),
            QStringLiteral("Accented"));
        // home keeps the path for openPager. The page's single link runs ACTIONBYDOCTITLE on
        // "Rights Page", and the "end" paragraph is the target of the anchor case.
        home = writePage(QStringLiteral("Home.html"),
            QStringLiteral("<html><head><title>Home</title></head><body>"
                           "<p><a href=\"APPMSG://ACTIONBYDOCTITLE%28Rights%20Page%29\">Rights</a></p>"
                           "<p id=\"end\">end</p></body></html>"));
        writePage(QStringLiteral("Second.html"),
            QStringLiteral("<html><head><title>Second page</title></head><body>two</body></html>"));
        // A page of this computer that is not the program's own.
        foreign = elsewhere.filePath(QStringLiteral("Saved.html"));
        // elsewhere is a QTemporaryDir separate from the fixture's temp folder.
        QFile file(foreign);
        if (file.open(QIODevice::WriteOnly))
            file.write("<html><head><title>Saved</title></head><body>saved</body></html>");
    }

    // Sizes of 0, 0 give the default size, 473x385 in the tests. The newest visible pager is
    // returned, or null if none is shown.
    TfrmWebPager* openPager(const QString& address)
    {
        ShowWebPager(address, 0, 0);
        return pagers().isEmpty() ? nullptr : pagers().last();
    }

    QString openedTitle()
    {
        // The open viewer's title shows which document a command opened; the result is empty when
        // no viewer is open.
        auto* viewer = openForm<TfrmDocViewer>();
        return viewer ? viewer->pnlMain->title() : QString();
    }

    QTemporaryDir elsewhere;
    QString home;
    QString foreign;
};

// The APPMSG prefix is matched in any case, a trailing slash is ignored and percent encoding is
// decoded. From a page outside the program the command is not run and the pager stays. A web link
// goes to the browser while the pager stays on Home. A local link moves the pager to Second page,
// and an anchor keeps Home.
TEST_F(Pager, LinksRunCommandsOnlyFromTheProgramsOwnPagesAndSendWebPagesToTheBrowser)
{
    const struct {
        const char* name;
        bool programPage;
        const char* link;
        const char* opened; // the title of the page the command opened; "" for none
        bool pagerCloses;
        const char* browser; // the address handed to the web browser; "" for none
        const char* pagerTitle; // the page the pager shows afterwards
    } cases[] = {
        { "application link, exact case", true, "APPMSG://ACTIONBYDOCTITLE%28Rights%20Page%29", "Rights Page",
            true, "", "" },
        { "lower-case prefix, trailing slash", true, "appmsg://ACTIONBYDOCTITLE(Rights Page)/", "Rights Page",
            true, "", "" },
        { "percent-encoded UTF-8", true, "APPMSG://ACTIONBYDOCTITLE%28Caf%C3%A9%20Page%29",
            "Caf\xc3\xa9 Page", true, "", "" },
        { "application link of a page from elsewhere", false, "APPMSG://ACTIONBYDOCTITLE%28Rights%20Page%29",
            "", false, "", "Saved" },
        { "web link", true, "https://www.consumerfinance.gov/complaint/", "", false,
            "https://www.consumerfinance.gov/complaint/", "Home" },
        { "local link", true, "Second.html", "", false, "", "Second page" },
        { "anchor", true, "#end", "", false, "", "Home" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        browserOpened.clear();
        TfrmWebPager* pager = openPager(c.programPage ? home : foreign);
        ASSERT_NE(pager, nullptr);
        // guard becomes null when the pager is deleted; that is how pagerCloses is checked.
        QPointer<TfrmWebPager> guard(pager);
        pager->WebBrowser->FollowLink(QString::fromUtf8(c.link));
        // Delivering deferred deletes completes a pager's self-close before guard is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(openedTitle(), QString::fromUtf8(c.opened));
        EXPECT_EQ(guard.isNull(), c.pagerCloses);
        // Joining with '|' turns the list into one string, so "" means nothing was handed over and
        // several addresses would show up.
        EXPECT_EQ(browserOpened.join(QLatin1Char('|')), QString::fromUtf8(c.browser));
        if (guard) {
            EXPECT_EQ(guard->windowTitle(), QString::fromUtf8(c.pagerTitle));
        }
        EXPECT_TRUE(messages.empty());
        // Forms and the pager are closed between cases, so openForm and pagers().last() see only
        // this case's windows.
        CloseAllOpenForms();
        if (guard)
            guard->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A real mouse click inside the link runs its raw href, still percent-encoded, and the pager
// closes. Before the click, the pager takes its window title from the page's title and opens at
// 473x385.
TEST_F(Pager, AClickedLinkRunsItsRawTextAndThePagerTakesThePagesTitle)
{
    TfrmWebPager* pager = openPager(home);
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->windowTitle(), QStringLiteral("Home"));
    EXPECT_EQ(pager->size(), QSize(473, 385));
    QPointer<TfrmWebPager> guard(pager);

    QTextCursor link = pager->WebBrowser->document()->find(QStringLiteral("Rights"));
    ASSERT_FALSE(link.isNull());
    // Moving the cursor two characters into the word puts the click point on the link text rather
    // than on its edge.
    link.setPosition(link.selectionStart() + 2);
    const QPoint at = pager->WebBrowser->cursorRect(link).center();
    QTest::mouseClick(pager->WebBrowser->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(openedTitle(), QStringLiteral("Rights Page"));
    EXPECT_TRUE(guard.isNull());
}

// Each call opens its own pager. The size arguments come height first: 300, 400 gives QSize(400,
// 300), width 400 and height 300. Zeros keep the default 473x385.
TEST_F(Pager, SeveralPagersAtOnceAndAGivenSizeIsKept)
{
    ShowWebPager(home, 300, 400);
    ShowWebPager(temp.file(QStringLiteral("images/Second.html")), 0, 0);
    ASSERT_EQ(pagers().size(), 2);
    std::map<QString, QSize> sizes;
    for (TfrmWebPager* pager : pagers())
        sizes[pager->windowTitle()] = pager->size();
    EXPECT_EQ(sizes[QStringLiteral("Home")], QSize(400, 300));
    EXPECT_EQ(sizes[QStringLiteral("Second page")], QSize(473, 385));
}

// STOPWELCOME closes the pager, clears My->ShowWelcome and saves false to the settings store.
TEST_F(Pager, StopWelcomeSwitchesTheWelcomePageOffForGood)
{
    My->ShowWelcome = true;
    TfrmWebPager* pager = openPager(home);
    ASSERT_NE(pager, nullptr);
    QPointer<TfrmWebPager> guard(pager);
    pager->WebBrowser->FollowLink(QStringLiteral("appmsg://STOPWELCOME/"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(My->ShowWelcome);
    // A new store object reads the saved value back, so the check covers what was written and not
    // only My.
    sys::SettingsStore store(QStringLiteral("Torvane"), QStringLiteral("Tessaline"));
    EXPECT_EQ(store.value(QStringLiteral("ShowWelcome")).toBool(), false);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Pager, AWelcomeSettingThatCannotBeWrittenIsSaidPlainlyAndThePagerStillCloses)
{
    // When the setting cannot be saved, My->ShowWelcome stays true, one error names the settings
    // file, and the pager still closes.
    My->ShowWelcome = true;
    // A folder where the settings file belongs: nothing can be written there.
    const QString settingsFile
        = sys::SettingsStore(QStringLiteral("Torvane"), QStringLiteral("Tessaline")).fileName();
    // A directory created at the settings file's path means the file itself cannot be created.
    ASSERT_TRUE(QDir().mkpath(settingsFile));

    TfrmWebPager* pager = openPager(home);
    ASSERT_NE(pager, nullptr);
    QPointer<TfrmWebPager> guard(pager);
    pager->WebBrowser->FollowLink(QStringLiteral("APPMSG://STOPWELCOME"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(My->ShowWelcome);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(messages[0].text,
        QStringLiteral("The welcome page could not be switched off: the settings file %1 cannot be written.")
            .arg(settingsFile));
}

// A command that is not recognised closes the pager without any message.
TEST_F(Pager, AnUnknownCommandClosesThePagerQuietly)
{
    TfrmWebPager* pager = openPager(home);
    ASSERT_NE(pager, nullptr);
    QPointer<TfrmWebPager> guard(pager);
    pager->WebBrowser->FollowLink(QStringLiteral("APPMSG://NOSUCHCOMMAND%28x%29"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(messages.empty());
}

// On a web page, APPMSG links are ignored and relative links resolve to external web addresses. On
// a local page, relative and file: links resolve to local paths, with ../ applied and %20 decoded.
// mailto: is external. "#top" gives an anchor holding only "top". javascript: is ignored. With an
// empty page address, links are ignored.
TEST(ClassifyLink, WhatALinkLeadsToDependsOnThePageThatHoldsIt)
{
    const struct {
        const char* page;
        const char* href;
        LinkKind kind;
        const char* address;
    } cases[] = {
        { "https://example.com/a/page.html", "APPMSG://SHUTDOWN", LinkKind::Ignored, "APPMSG://SHUTDOWN" },
        { "https://example.com/a/page.html", "b.html", LinkKind::External, "https://example.com/a/b.html" },
        { "https://example.com/a/page.html", "https://example.org/", LinkKind::External,
            "https://example.org/" },
        { "/tmp/x/page.html", "mailto:help@example.com", LinkKind::External, "mailto:help@example.com" },
        { "/tmp/x/page.html", "Other.html#part", LinkKind::LocalPage, "/tmp/x/Other.html#part" },
        { "/tmp/x/page.html", "../y/My%20Page.html", LinkKind::LocalPage, "/tmp/y/My Page.html" },
        { "/tmp/x/page.html", "file:///tmp/z.html", LinkKind::LocalPage, "/tmp/z.html" },
        { "/tmp/x/page.html", "#top", LinkKind::Anchor, "top" },
        { "/tmp/x/page.html", "javascript:alert(1)", LinkKind::Ignored, "javascript:alert(1)" },
        { "", "page.html", LinkKind::Ignored, "page.html" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.href);
        const LinkTarget target = ClassifyLink(QString::fromUtf8(c.page), QString::fromUtf8(c.href));
        EXPECT_EQ(target.Kind, c.kind);
        EXPECT_EQ(target.Address, QString::fromUtf8(c.address));
    }
}

} // namespace
