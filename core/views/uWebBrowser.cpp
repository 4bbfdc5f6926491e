/*
 * Builds an embedded browser view: a toolbar of Back, Forward, Stop, Refresh and Close above a
 * framed PageView, first opened on the action's URL. The view's BeforeNavigate hook runs
 * WebBrowserBeforeNavigate2, which keeps History and HistoryIndex; UpdateActions then enables the
 * toolbar from those two. Back, Forward and Refresh navigate to an entry of History by its index,
 * and application links go to RunAppLink.
 */
#include "core/views/uWebBrowser.h"

#include "core/views/PageView.h"
#include "core/data/uTSLNActionDoc.h"
#include "core/views/uWebPager.h"
#include "platform/ui/FormComponents.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

TfrmWebBrowser::TfrmWebBrowser(QObject* AOwner)
    : TfrmBaseEmbedded(AOwner)
{
    setObjectName(QStringLiteral("frmWebBrowser"));
    pnlMain->setTitle(QString());
    auto* layout = new QVBoxLayout(pnlMain);

    // Each of these toolbar actions takes its icon from the current style; Close alone is given
    // text only.
    const auto newAction = [this](const QString& name, const QString& text, QStyle::StandardPixmap icon) {
        auto* action = new QAction(style()->standardIcon(icon), text, this);
        action->setObjectName(name);
        return action;
    };
    BrowserBack = newAction(QStringLiteral("BrowserBack"), QStringLiteral("Back"), QStyle::SP_ArrowBack);
    BrowserForward
        = newAction(QStringLiteral("BrowserForward"), QStringLiteral("Forward"), QStyle::SP_ArrowForward);
    BrowserStop = newAction(QStringLiteral("BrowserStop"), QStringLiteral("Stop"), QStyle::SP_BrowserStop);
    BrowserRefresh
        = newAction(QStringLiteral("BrowserRefresh"), QStringLiteral("Refresh"), QStyle::SP_BrowserReload);
    BowserClose = new QAction(QStringLiteral("Close"), this);
    BowserClose->setObjectName(QStringLiteral("BowserClose"));
    // Pages of this computer load at once: there is never a load to stop.
    BrowserStop->setEnabled(false);

    ToolBar = new QToolBar(pnlMain);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(30, 20));
    ToolBar->addAction(BrowserBack);
    ToolBar->addAction(BrowserForward);
    ToolBar->addSeparator();
    ToolBar->addAction(BrowserStop);
    ToolBar->addSeparator();
    ToolBar->addAction(BrowserRefresh);
    ToolBar->addSeparator();
    ToolBar->addAction(BowserClose);
    layout->addWidget(ToolBar);

    Shape1 = new QFrame(pnlMain);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    WebBrowser = new PageView(Shape1);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    WebBrowser->setAccessibleName(QStringLiteral("Page"));
    auto* frameLayout = new QVBoxLayout(Shape1);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    frameLayout->addWidget(WebBrowser);
    layout->addWidget(Shape1, 1);

    // WebBrowserBeforeNavigate2 always returns true, so this hook records the address and never
    // cancels a load.
    WebBrowser->BeforeNavigate
        = [this](const QString& address) { return WebBrowserBeforeNavigate2(address); };
    WebBrowser->AppLink = [](const QString& link) { RunAppLink(link); };

    connect(BrowserBack, &QAction::triggered, this, [this] { showHistoryPage(HistoryIndex - 1); });
    connect(BrowserForward, &QAction::triggered, this, [this] { showHistoryPage(HistoryIndex + 1); });
    connect(BrowserRefresh, &QAction::triggered, this, [this] { showHistoryPage(HistoryIndex); });
    connect(BowserClose, &QAction::triggered, this, &QWidget::close);

    // Each component gets its own help context number.
    const std::pair<QObject*, int> contexts[] = { { this, 2200 }, { pnlMain, 2201 }, { Shape1, 2202 },
        { WebBrowser, 2203 }, { BrowserBack, 2213 }, { BrowserForward, 2214 }, { BrowserStop, 2215 },
        { BrowserRefresh, 2216 }, { BowserClose, 2217 } };
    for (const auto& [component, context] : contexts)
        tsln::ui::setHelpContext(component, context);
    // With History empty and HistoryIndex at -1, this leaves Back, Forward and Refresh disabled.
    UpdateActions();
}

void TfrmWebBrowser::FormResize()
{
    // The main panel fills the whole form at every resize.
    pnlMain->setGeometry(rect());
}

bool TfrmWebBrowser::PrepareWindow()
{
    // Without an action document nothing is loaded, and the window still counts as prepared.
    if (TActionDoc* action = ActionDoc())
        WebBrowser->Navigate(action->InfoValue(QStringLiteral("URL")));
    return true;
}

bool TfrmWebBrowser::WebBrowserBeforeNavigate2(const QString& Address)
{
    // A repeated address moves the index to its entry instead of adding it again: for History [a,
    // b, c] at index 2, going to a sets index 0 and keeps all three entries.
    const int known = int(History.indexOf(Address));
    if (known >= 0) {
        HistoryIndex = known;
    } else {
        // A new address cuts off the entries after the current one first: for [a, b, c] at index
        // 0, going to d leaves [a, d] with index 1.
        if (HistoryIndex >= 0 && History.size() > HistoryIndex + 1)
            History.erase(History.begin() + HistoryIndex + 1, History.end());
        History.append(Address);
        HistoryIndex = int(History.size()) - 1;
    }
    UpdateActions();
    return true;
}

void TfrmWebBrowser::UpdateActions()
{
    // Back needs an entry before the current one, Forward one after it, Refresh any current entry:
    // with [a, b] at index 1, only Back and Refresh are on.
    BrowserBack->setEnabled(History.size() >= 2 && HistoryIndex >= 1);
    BrowserForward->setEnabled(!History.isEmpty() && History.size() - 1 > HistoryIndex);
    BrowserRefresh->setEnabled(HistoryIndex >= 0);
}

void TfrmWebBrowser::showHistoryPage(int index)
{
    // Out-of-range indexes, such as Back from index 0 giving -1, are ignored; HistoryIndex itself
    // is not changed here.
    if (index < 0 || index >= History.size())
        return;
    // Moving through the history does not open the web browser again for a web page.
    WebBrowser->Navigate(History.at(index), false);
}
