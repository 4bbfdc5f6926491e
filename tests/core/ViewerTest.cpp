/*
 * Tests the core document forms TfrmDocViewer, TfrmDocViewerHTML, TfrmWebBrowser and TfrmWelcome.
 * Each test adds DOCUMENT rows with ViewerFixture::addDocument, runs the returned action through
 * Data->actNodeActionExecute and finds the open form by class name. The row's form column picks
 * the form, its info column carries Key=value options (Tool, URL, Image), and its body and summary
 * supply the texts. TfrmToolProbe counts its own creation and destruction, so the tool test can
 * see when a document's tool form is made and freed. The print test installs a hook with
 * SetDocumentPrintPreview, and TearDown removes it.
 */
#include "tests/core/ViewerFixture.h"

#include "core/views/uDocViewer.h"
#include "core/views/uDocViewerHTML.h"
#include "core/views/uWebBrowser.h"
#include "core/views/uWelcome.h"

#include <QAction>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

using namespace tsln;
using tsln::test::ViewerFixture;

namespace
{

// toolsAlive counts probes constructed minus probes destroyed, and toolsMade counts every
// construction; both live at file scope and are reset in SetUp.
int toolsAlive = 0;
int toolsMade = 0;

// A tool form shown under a document: it counts itself, and can close itself as any embedded form.
class TfrmToolProbe : public TfrmBaseEmbedded
{
    Q_OBJECT
public:
    // owner goes to TfrmBaseEmbedded; the counters rise here, and toolsAlive falls in the
    // destructor.
    explicit TfrmToolProbe(QObject* owner = nullptr)
        : TfrmBaseEmbedded(owner)
    {
        ++toolsAlive;
        ++toolsMade;
    }
    ~TfrmToolProbe() override { --toolsAlive; }
};

class Viewers : public ViewerFixture
{
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        toolsAlive = toolsMade = 0;
        // A document whose info reads Tool=frmToolProbe resolves to this registration, as the tool
        // test expects.
        RegisterForm(TFormClass { QStringLiteral("TfrmToolProbe"),
            [](QObject* owner) -> TfrmBase* { return CreateForm<TfrmToolProbe>(owner); } });
    }

    void TearDown() override
    {
        // The print hook captures test locals, so it is removed before the fixture tears down.
        SetDocumentPrintPreview(nullptr);
        ViewerFixture::TearDown();
    }

    // ASSERT_NE in this void helper returns only from run, not from the test; a null action means
    // FindActionByDocId found no row.
    void run(TActionDoc* action)
    {
        ASSERT_NE(action, nullptr);
        Data->actNodeActionExecute(action);
    }
};

// Each case uses a new id, so the same viewer form shows a different document each time. A summary
// of spaces hides the box just as an empty one does, and without a Tool option the tool panel
// stays hidden.
TEST_F(Viewers, DocumentViewerShowsTitleBodyAndTheSummaryBoxOnlyWithASummary)
{
    const struct {
        const char* summary;
        bool boxShown;
    } cases[] = { { "", false }, { "   ", false }, { "In short: write to the bureau.", true } };
    int id = 150;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        run(addDocument(id, QStringLiteral("Doc %1").arg(id), QStringLiteral("frmDocViewer"), QString(),
            QStringLiteral("Body of %1").arg(id), QString::fromUtf8(c.summary)));
        auto* viewer = openForm<TfrmDocViewer>();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->pnlMain->title(), QStringLiteral("Doc %1").arg(id));
        EXPECT_EQ(viewer->rtfMain->toPlainText(), QStringLiteral("Body of %1").arg(id));
        // isVisibleTo(viewer) judges visibility relative to the viewer, so it holds even though
        // the viewer is never shown on screen.
        EXPECT_EQ(viewer->pnlSummary->isVisibleTo(viewer), c.boxShown);
        EXPECT_FALSE(viewer->pnlTool->isVisibleTo(viewer));
        ++id;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(Viewers, DocumentViewerShowsRichTextFormattedAndALongBodyWhole)
{
    run(addDocument(150, QStringLiteral("Rich"), QStringLiteral("frmDocViewer"), QString(),
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Plain {\\b bold} text\\par}")));
    auto* viewer = openForm<TfrmDocViewer>();
    ASSERT_NE(viewer, nullptr);
    // The RTF body is rendered, so its plain text carries no control words; the comparison ignores
    // surrounding whitespace.
    EXPECT_EQ(viewer->rtfMain->toPlainText().trimmed(), QStringLiteral("Plain bold text"));

    QString longBody;
    // Builds more than 70 * 1024 characters of text, then ends it with a distinct last line, so a
    // cut-off body would fail the whole comparison.
    for (int line = 0; longBody.size() < 70 * 1024; ++line)
        longBody += QStringLiteral("Line %1 of a long article about disputes.\n").arg(line);
    longBody += QStringLiteral("The last line.");
    run(addDocument(151, QStringLiteral("Long"), QStringLiteral("frmDocViewer"), QString(), longBody));
    // The viewer pointer from the first run is reused: the open viewer must show the second
    // document.
    EXPECT_EQ(viewer->rtfMain->toPlainText(), longBody);
}

// First: one probe is made. Second: a second probe is made and the first is freed (made 2, alive
// 1). The tool then closes itself. An unknown tool shows the panel with no form. First again: one
// probe is alive. A document with no tool frees that probe and hides the panel.
TEST_F(Viewers, ToolFormOfThePreviousDocumentGoesBeforeTheNextOneIsMade)
{
    addDocument(150, QStringLiteral("With tool"), QStringLiteral("frmDocViewer"),
        QStringLiteral("Tool=frmToolProbe"), QStringLiteral("one"));
    addDocument(151, QStringLiteral("Also with tool"), QStringLiteral("frmDocViewer"),
        QStringLiteral("Tool=frmToolProbe"), QStringLiteral("two"));
    addDocument(152, QStringLiteral("Unknown tool"), QStringLiteral("frmDocViewer"),
        QStringLiteral("Tool=frmNoSuchTool"), QStringLiteral("three"));
    // Adding a row loads the actions again: they are looked up once all rows are there.
    addDocument(
        153, QStringLiteral("No tool"), QStringLiteral("frmDocViewer"), QString(), QStringLiteral("four"));
    TActionDoc* first = FindActionByDocId(150);
    TActionDoc* second = FindActionByDocId(151);
    TActionDoc* unknown = FindActionByDocId(152);
    TActionDoc* none = FindActionByDocId(153);

    run(first);
    auto* viewer = openForm<TfrmDocViewer>();
    ASSERT_NE(viewer, nullptr);
    // Later checks rely on ToolForm reading null once its form has been deleted.
    ASSERT_NE(viewer->ToolForm.data(), nullptr);
    EXPECT_EQ(viewer->ToolForm->parentWidget(), viewer->pnlTool);
    EXPECT_TRUE(viewer->pnlTool->isVisibleTo(viewer));
    run(second);
    EXPECT_EQ(toolsMade, 2);
    EXPECT_EQ(toolsAlive, 1);

    // A tool that closed itself is gone already: the next document must not free it again.
    viewer->ToolForm->close();
    // Delivering deferred deletes carries out the closed tool's deletion before toolsAlive is
    // read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(toolsAlive, 0);
    run(unknown);
    // An unknown tool name leaves the panel shown but empty, and reports no message (checked at
    // the end).
    EXPECT_TRUE(viewer->pnlTool->isVisibleTo(viewer));
    EXPECT_EQ(viewer->ToolForm.data(), nullptr);

    run(first);
    EXPECT_EQ(toolsAlive, 1);
    run(none);
    EXPECT_EQ(toolsAlive, 0);
    EXPECT_FALSE(viewer->pnlTool->isVisibleTo(viewer));
    EXPECT_TRUE(messages.empty());
}

// Print is disabled while no preview hook is set. Once the hook is installed and the document is
// shown again, Print hands the hook the body as RTF bytes starting "{\rtf1" and containing the
// text, together with the document title.
TEST_F(Viewers, PrintHandsTheBodyAsRtfToThePreviewAndWaitsForOne)
{
    run(addDocument(150, QStringLiteral("Printable"), QStringLiteral("frmDocViewer"), QString(),
        QStringLiteral("Keep copies of every letter.")));
    auto* viewer = openForm<TfrmDocViewer>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->btnPrint->isEnabled());

    QByteArray printed;
    QString title;
    SetDocumentPrintPreview([&](const QByteArray& rtf, const QString& t) {
        printed = rtf;
        title = t;
    });
    // The action runs again after the hook is installed, because the button state is set when a
    // document is shown.
    run(FindActionByDocId(150));
    ASSERT_TRUE(viewer->btnPrint->isEnabled());
    viewer->btnPrint->click();
    EXPECT_TRUE(printed.startsWith("{\\rtf1"));
    EXPECT_TRUE(printed.contains("Keep copies of every letter."));
    EXPECT_EQ(title, QStringLiteral("Printable"));
}

// The body names a page in the images folder, either as plain text or as RTF whose text is that
// name. An empty or unknown name shows a page titled "Page not found", and the summary is shown in
// every case.
TEST_F(Viewers, HtmlViewerShowsThePageTheBodyNamesWithTheSummary)
{
    // The page is written into the images folder, where bare names in a body are looked up.
    writePage(QStringLiteral("Cycle.html"),
        QStringLiteral("<html><head><title>Cycle</title></head><body><p>First letter</p></body></html>"));
    const struct {
        const char* body;
        const char* pageTitle;
    } cases[] = {
        { "Cycle.html", "Cycle" },
        { "{\\rtf1\\ansi Cycle.html\\par}", "Cycle" },
        { "", "Page not found" },
        { "Missing.html", "Page not found" },
    };
    int id = 150;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        run(addDocument(id, QStringLiteral("Html %1").arg(id), QStringLiteral("frmDocViewerHTML"), QString(),
            QString::fromUtf8(c.body), QStringLiteral("About the cycle")));
        auto* viewer = openForm<TfrmDocViewerHTML>();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->pnlMain->title(), QStringLiteral("Html %1").arg(id));
        EXPECT_EQ(viewer->WebBrowser->documentTitle(), QString::fromUtf8(c.pageTitle));
        EXPECT_EQ(viewer->rtfSummary->toPlainText(), QStringLiteral("About the cycle"));
        EXPECT_TRUE(viewer->pnlSummary->isVisibleTo(viewer));
        ++id;
    }
    EXPECT_TRUE(messages.empty());
}

// Navigate appends to History, and Back moves HistoryIndex. FollowLink resolves a relative name
// against the current page and drops the forward entries. Navigating to an address already in
// History makes it current without adding it. Each page's title is its own file name.
TEST_F(Viewers, WebBrowserKeepsItsHistoryAsBackAndForwardExpect)
{
    for (const char* page : { "A.html", "B.html", "C.html", "D.html" })
        writePage(QString::fromLatin1(page),
            QStringLiteral("<html><head><title>%1</title></head><body>x</body></html>")
                .arg(QLatin1String(page)));
    // folder ends with a slash, so page() only has to append the name.
    const QString folder = temp.file(QStringLiteral("images/"));
    const auto page = [&](const char* name) { return folder + QLatin1String(name); };

    run(addDocument(150, QStringLiteral("Browser"), QStringLiteral("frmWebBrowser"),
        QStringLiteral("URL=") + page("A.html"), QString()));
    auto* browser = openForm<TfrmWebBrowser>();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->History, QStringList { page("A.html") });
    EXPECT_FALSE(browser->BrowserBack->isEnabled());
    EXPECT_FALSE(browser->BrowserForward->isEnabled());

    browser->WebBrowser->Navigate(page("B.html"));
    browser->WebBrowser->Navigate(page("C.html"));
    browser->BrowserBack->trigger();
    EXPECT_EQ(browser->HistoryIndex, 1);
    EXPECT_EQ(browser->WebBrowser->documentTitle(), QStringLiteral("B.html"));
    EXPECT_TRUE(browser->BrowserForward->isEnabled());

    // Followed from B at index 1: C, the forward entry, is dropped and D is resolved in the same
    // folder, giving A, B, D.
    browser->WebBrowser->FollowLink(QStringLiteral("D.html"));
    EXPECT_EQ(browser->History, (QStringList { page("A.html"), page("B.html"), page("D.html") }));
    EXPECT_EQ(browser->HistoryIndex, 2);
    EXPECT_TRUE(browser->BrowserBack->isEnabled());
    EXPECT_FALSE(browser->BrowserForward->isEnabled());

    browser->BrowserBack->trigger();
    EXPECT_EQ(browser->HistoryIndex, 1);
    EXPECT_TRUE(browser->BrowserForward->isEnabled());

    // An address already visited becomes current again and adds nothing.
    browser->WebBrowser->Navigate(page("A.html"));
    EXPECT_EQ(browser->History.size(), 3);
    EXPECT_EQ(browser->HistoryIndex, 0);
    // Local files are never handed to the external browser.
    EXPECT_TRUE(browserOpened.isEmpty());
}

// A URL= web address goes to the browser seam once and is entered in History. Navigating to a
// local page, going back to the web address and refreshing do not hand it over again. Closing the
// form deletes it.
TEST_F(Viewers, WebBrowserSendsWebPagesToTheUsersBrowserOnceAndItsCloseFreesIt)
{
    run(addDocument(150, QStringLiteral("Agency"), QStringLiteral("frmWebBrowser"),
        QStringLiteral("URL=https://www.consumerfinance.gov/"), QString()));
    QPointer<TfrmWebBrowser> browser = openForm<TfrmWebBrowser>();
    ASSERT_FALSE(browser.isNull());
    EXPECT_EQ(browserOpened, QStringList { QStringLiteral("https://www.consumerfinance.gov/") });
    EXPECT_EQ(browser->History, QStringList { QStringLiteral("https://www.consumerfinance.gov/") });

    const QString local
        = writePage(QStringLiteral("Local.html"), QStringLiteral("<html><body>x</body></html>"));
    browser->WebBrowser->Navigate(local);
    browser->BrowserBack->trigger();
    browser->BrowserRefresh->trigger();
    EXPECT_EQ(browserOpened.size(), 1);

    browser->BowserClose->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(browser.isNull());
    // After deferred deletes the QPointer is null and FindOpenForm no longer finds the browser.
    EXPECT_EQ(FindOpenForm(QStringLiteral("TfrmWebBrowser")), nullptr);
}

// Without a browser the page does not claim that the page opens there.
TEST_F(Viewers, AWebPageNoBrowserOpensSaysSo)
{
    // The seam now reports that no browser opened the address.
    browserOpens = false;
    run(addDocument(150, QStringLiteral("Agency"), QStringLiteral("frmWebBrowser"),
        QStringLiteral("URL=https://www.consumerfinance.gov/"), QString()));
    QPointer<TfrmWebBrowser> browser = openForm<TfrmWebBrowser>();
    ASSERT_FALSE(browser.isNull());
    const QString shown = browser->WebBrowser->toPlainText();
    EXPECT_TRUE(shown.contains("No web browser could open this page.")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("This page opens in your web browser")) << shown.toStdString();
    // The browser is closed so that it does not stay open into TearDown.
    browser->BowserClose->trigger();
}

// With no Image option, no picture is shown and no error is reported. With an existing file the
// picture is shown. With a missing file the picture is hidden and one message is reported, which
// ends with the form's context line.
TEST_F(Viewers, WelcomePageShowsItsTextWithOrWithoutAPicture)
{
    // Any valid 40x60 image serves here; the test only needs the file to load.
    QImage picture(40, 60, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(temp.file(QStringLiteral("images/Shield.png"))));
    const struct {
        const char* info;
        bool pictureShown;
        bool errorReported;
    } cases[] = {
        { "", false, false },
        { "Image=Shield.png", true, false },
        { "Image=Missing.png", false, true },
    };
    int id = 150;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        messages.clear();
        run(addDocument(id, QStringLiteral("Welcome %1").arg(id), QStringLiteral("frmWelcome"),
            QString::fromLatin1(c.info), QStringLiteral("Start here.")));
        auto* welcome = openForm<TfrmWelcome>();
        ASSERT_NE(welcome, nullptr);
        // The welcome form is embedded in the fixture's main panel.
        EXPECT_TRUE(welcome->isVisibleTo(panel.get()));
        EXPECT_EQ(welcome->pnlMain->title(), QStringLiteral("Welcome %1").arg(id));
        EXPECT_EQ(welcome->rtfMain->toPlainText(), QStringLiteral("Start here."));
        EXPECT_EQ(welcome->Image->isVisibleTo(welcome), c.pictureShown);
        ASSERT_EQ(messages.size(), c.errorReported ? 1u : 0u);
        if (c.errorReported) {
            EXPECT_TRUE(messages[0].text.endsWith(QStringLiteral("\n\nTfrmWelcome.WELCOME.LOADPICTURE")));
        }
        ++id;
    }
}

TEST_F(Viewers, WelcomePageStaysCentredAtItsOwnSize)
{
    // The panel is shown so that the welcome form is laid out as it would be on screen.
    panel->show();
    run(addDocument(
        150, QStringLiteral("Welcome"), QStringLiteral("frmWelcome"), QString(), QStringLiteral("Hi")));
    auto* welcome = openForm<TfrmWelcome>();
    ASSERT_NE(welcome, nullptr);
    const QSize designed = welcome->pnlMain->size();
    panel->resize(1000, 800);
    welcome->resize(1000, 800);
    // Enlarging the form must not stretch pnlMain: it keeps its designed size and its centre
    // matches the form's centre.
    EXPECT_EQ(welcome->pnlMain->size(), designed);
    EXPECT_EQ(welcome->pnlMain->geometry().center(), welcome->rect().center());
}

} // namespace

#include "ViewerTest.moc"
