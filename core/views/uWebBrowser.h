#pragma once

#include "core/forms/uBaseEmbedded.h"

#include <QStringList>

class PageView;
class QAction;
class QFrame;
class QToolBar;

// A page given by the action's "URL" in the main window, with Back, Forward, Stop, Refresh and
// Close. Pages of this computer show in the view; web pages open in the user's web browser.
class TfrmWebBrowser : public TfrmBaseEmbedded
{
    Q_OBJECT
public:
    explicit TfrmWebBrowser(QObject* AOwner = nullptr);

    bool PrepareWindow() override;

    // Keeps the history of addresses: one already in it becomes the current one again; a new one
    // replaces those after the current one. The navigation always goes on.
    bool WebBrowserBeforeNavigate2(const QString& Address);
    // Back and Forward as the history allows.
    void UpdateActions();

    QToolBar* ToolBar = nullptr;
    QFrame* Shape1 = nullptr;
    PageView* WebBrowser = nullptr;
    QAction* BrowserBack = nullptr;
    QAction* BrowserForward = nullptr;
    QAction* BrowserStop = nullptr;
    QAction* BrowserRefresh = nullptr;
    QAction* BowserClose = nullptr;

    QStringList History;
    int HistoryIndex = -1;

protected:
    void FormResize() override;

private:
    // Shows a page of the history without asking the web browser again.
    void showHistoryPage(int index);
};
