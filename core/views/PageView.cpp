/*
 * Classifies and follows the links of the program's page view. ClassifyLink turns a raw link and
 * the address of the page holding it into a LinkTarget: it resolves relative links against that
 * page and allows application links only on pages inside the program folder. PageView sends left
 * clicks, and Enter on a selected link, through FollowLink, which acts on the kind: application
 * links go to AppLink, anchors scroll, local pages go back through Navigate, and web and mail
 * addresses go to the system browser. Navigate asks BeforeNavigate first, records the requested
 * address, and shows a generated message page for web addresses and missing files. Tests can
 * replace the browser opener through a process-wide seam.
 */
#include "core/views/PageView.h"

#include "core/data/uMy.h"
#include "core/views/WebAddress.h"
#include "platform/ui/MessageBox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextCursor>
#include <QUrl>

namespace
{
// A function-local static, so the seam exists on first use; while it is empty the desktop's
// default opener is used.
SystemBrowserSeam& systemBrowserSeam()
{
    static SystemBrowserSeam seam;
    return seam;
}

const QLatin1String AppMessagePrefix("APPMSG://");

// A page address without its "#name", as a path of this computer; empty for web addresses.
QString localPath(const QString& address)
{
    QString path = address;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(path).toLocalFile();
    else if (const qsizetype hash = path.indexOf(QLatin1Char('#')); hash >= 0)
        path.truncate(hash);
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

QString fragmentOf(const QString& address)
{
    const qsizetype hash = address.indexOf(QLatin1Char('#'));
    return hash < 0 ? QString() : address.mid(hash + 1);
}
} // namespace

bool IsAppMessageLink(const QString& Href)
{
    return Href.startsWith(AppMessagePrefix, Qt::CaseInsensitive);
}

bool IsProgramPage(const QString& PageAddress)
{
    if (!My)
        return false;
    // Both sides are canonicalised so links and ".." resolve before the prefix test; a file that
    // does not exist canonicalises to empty and counts as not the program's.
    const QString page = QFileInfo(localPath(PageAddress)).canonicalFilePath();
    const QString folder = QFileInfo(My->AppPath).canonicalFilePath();
    // The added "/" keeps a sibling folder whose name merely begins with the program folder's name
    // from matching: folder "/opt/app" does not contain "/opt/app2/x.html".
    return !page.isEmpty() && !folder.isEmpty() && page.startsWith(folder + QLatin1Char('/'));
}

LinkTarget ClassifyLink(const QString& PageAddress, const QString& Href)
{
    const QString href = Href.trimmed();
    // Application links are tested before the empty check and the URL parse, so the raw text keeps
    // the command's letter case.
    if (IsAppMessageLink(href))
        return { IsProgramPage(PageAddress) ? LinkKind::AppMessage : LinkKind::Ignored, href };
    if (href.isEmpty())
        return { LinkKind::Ignored, href };
    if (href.startsWith(QLatin1Char('#')))
        return { LinkKind::Anchor, href.mid(1) };

    const QUrl url(href);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto"))
        return { LinkKind::External, href };
    // File links become a local path, with any fragment put back so Navigate can scroll to it.
    if (scheme == QLatin1String("file"))
        return { LinkKind::LocalPage,
            url.toLocalFile() + (url.hasFragment() ? QLatin1Char('#') + url.fragment() : QString()) };
    // Any other non-empty scheme is dropped.
    if (!scheme.isEmpty())
        return { LinkKind::Ignored, href };

    // A relative link: relative to the page that holds it.
    if (IsWebAddress(PageAddress))
        return { LinkKind::External, QUrl(PageAddress).resolved(url).toString() };
    // Example: page "/docs/a/index.html" and link "../b.html#x" give "/docs/a/../b.html", cleaned
    // to "/docs/b.html", plus "#x". A relative link on a page with no local path has nothing to
    // resolve against and is ignored.
    const QString page = localPath(PageAddress);
    if (page.isEmpty() && !QDir::isAbsolutePath(url.path()))
        return { LinkKind::Ignored, href };
    const QString path
        = QDir::isAbsolutePath(url.path()) ? url.path() : QFileInfo(page).dir().filePath(url.path());
    return { LinkKind::LocalPage,
        QDir::cleanPath(path) + (url.hasFragment() ? QLatin1Char('#') + url.fragment() : QString()) };
}

namespace
{
QString notOpenedText()
{
    return QStringLiteral("No web browser could open this page. Copy the address into a web browser:");
}
} // namespace

bool OpenInSystemBrowser(const QString& Address)
{
    // A set seam replaces the desktop opener entirely, and its answer is returned unchanged.
    if (systemBrowserSeam())
        return systemBrowserSeam()(Address);
    return QDesktopServices::openUrl(QUrl(Address, QUrl::TolerantMode));
}

void SetSystemBrowserSeam(SystemBrowserSeam Seam)
{
    systemBrowserSeam() = std::move(Seam);
}

PageView::PageView(QWidget* parent)
    : QTextBrowser(parent)
{
    // Links are followed here, from their raw text.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

void PageView::Navigate(const QString& Address, bool OpenWebPages)
{
    // A refused navigation leaves both the shown page and m_address untouched.
    if (BeforeNavigate && !BeforeNavigate(Address))
        return;
    // Recorded before any branch, so relative links on whatever page results, message pages
    // included, resolve against the requested address.
    m_address = Address;
    if (IsWebAddress(Address)) {
        // With OpenWebPages false nothing is launched; the view only shows the address as a link.
        if (OpenWebPages && !OpenInSystemBrowser(Address)) {
            showMessagePage(Address, notOpenedText(), Address);
            return;
        }
        showMessagePage(Address, QStringLiteral("This page opens in your web browser:"), Address);
        return;
    }
    const QString path = localPath(Address);
    // An address that gives no local path, or a path that is not a regular file (a folder, say),
    // gets the not-found page.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        showMessagePage(QStringLiteral("Page not found"),
            QStringLiteral("The page %1 cannot be found.").arg(path.isEmpty() ? Address : path));
        return;
    }
    setSource(QUrl::fromLocalFile(path));
    if (const QString name = fragmentOf(Address); !name.isEmpty())
        scrollToAnchor(name);
    // The title is read from the loaded document.
    emit TitleChanged(documentTitle());
}

void PageView::FollowLink(const QString& Href)
{
    // Links resolve against the address as it was requested, not against the file QTextBrowser
    // loaded.
    const LinkTarget target = ClassifyLink(m_address, Href);
    switch (target.Kind) {
    case LinkKind::AppMessage:
        if (AppLink)
            AppLink(target.Address);
        break;
    case LinkKind::Anchor:
        scrollToAnchor(target.Address);
        break;
    case LinkKind::LocalPage:
        Navigate(target.Address);
        break;
    case LinkKind::External:
        if (!OpenInSystemBrowser(target.Address))
            tsln::ui::showWarning(notOpenedText() + QLatin1Char(' ') + target.Address, window());
        break;
    case LinkKind::Ignored:
        break;
    }
}

void PageView::showMessagePage(const QString& title, const QString& text, const QString& link)
{
    // Every inserted text is HTML-escaped, so an address containing "<" or "&" shows literally and
    // adds no markup.
    QString html = QStringLiteral("<html><head><title>%1</title></head><body><p>%2</p>")
                       .arg(title.toHtmlEscaped(), text.toHtmlEscaped());
    if (!link.isEmpty())
        html
            += QStringLiteral("<p><a href=\"%1\">%2</a></p>").arg(link.toHtmlEscaped(), link.toHtmlEscaped());
    html += QStringLiteral("</body></html>");
    setHtml(html);
    emit TitleChanged(title);
}

void PageView::mousePressEvent(QMouseEvent* event)
{
    // Only a left press records the anchor under the mouse; any other button clears it.
    m_pressedAnchor = event->button() == Qt::LeftButton ? anchorAt(event->position().toPoint()) : QString();
    QTextBrowser::mousePressEvent(event);
}

void PageView::mouseReleaseEvent(QMouseEvent* event)
{
    const QString anchor
        = event->button() == Qt::LeftButton ? anchorAt(event->position().toPoint()) : QString();
    const QString pressed = std::exchange(m_pressedAnchor, QString());
    QTextBrowser::mouseReleaseEvent(event);
    // A link fires only when the left button is pressed and released over the same anchor, so a
    // drag that starts or ends off the link does nothing. The base handler runs first, so
    // selection handling is kept.
    if (!anchor.isEmpty() && anchor == pressed)
        FollowLink(anchor);
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QTextCursor cursor = textCursor();
        // Enter follows a link only when the keyboard selection lies on an anchor, such as a link
        // selected by Tab navigation; otherwise the key goes to the browser.
        if (cursor.hasSelection() && cursor.charFormat().isAnchor()) {
            event->accept();
            FollowLink(cursor.charFormat().anchorHref());
            return;
        }
    }
    QTextBrowser::keyPressEvent(event);
}
