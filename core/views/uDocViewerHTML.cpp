/*
 * Shows a DOCUMENT row as a web page. The body's rich text, read as plain text, is taken as a page
 * name, appended to My->ImagesPath() and loaded into the PageView. The summary box works as in
 * TfrmDocViewer, through the same helpers, and links to the program's own features go to
 * RunAppLink.
 */
#include "core/views/uDocViewerHTML.h"

#include "core/views/PageView.h"
#include "core/data/uData.h"
#include "platform/rtf/LoadRichText.h"
#include "core/data/ErrorReporting.h"
#include "core/views/uDocViewer.h"
#include "core/data/uMy.h"
#include "core/data/uTSLNActionDoc.h"
#include "core/views/uWebPager.h"

#include <QGroupBox>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmDocViewerHTML::TfrmDocViewerHTML(QObject* AOwner)
    : TfrmBaseEmbeddedClosable(AOwner)
{
    setObjectName(QStringLiteral("frmDocViewerHTML"));
    auto* layout = new QVBoxLayout(pnlClient);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlSummary = NewSummaryBox(pnlClient, rtfSummary);
    layout->addWidget(pnlSummary);
    WebBrowser = new PageView(pnlClient);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    WebBrowser->setAccessibleName(QStringLiteral("Page"));
    // The program's own pages link to its features as they do in the pager.
    WebBrowser->AppLink = [](const QString& link) { RunAppLink(link); };
    layout->addWidget(WebBrowser, 1);
}

void TfrmDocViewerHTML::FormResize()
{
    pnlMain->setGeometry(rect());
}

bool TfrmDocViewerHTML::PrepareWindow()
{
    TActionDoc* action = ActionDoc();
    // Without an action nothing is read, and the page and summary stay as they were.
    if (!action)
        return true;
    const TDocumentRow row = ReadDocumentRow(action->DocumentId);
    if (row.Found) {
        pnlMain->setTitle(row.Title);
        // The body names the page; stored as rich text, its plain text is the name.
        rtfSummary->clear();
        tsln::rtf::loadRichText(rtfSummary, row.Body);
        const QString page = rtfSummary->toPlainText().trimmed();
        // The path is formed by plain concatenation, with no separator added between ImagesPath()
        // and the page name.
        WebBrowser->Navigate(My->ImagesPath() + page);
        ShowDocumentSummary(pnlSummary, rtfSummary, row.Summary);
    }
    return true;
}
