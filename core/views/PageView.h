#pragma once

#include <QString>
#include <QTextBrowser>

#include <functional>

// Where a link of a page leads.
enum class LinkKind {
    AppMessage, // "APPMSG://...": a command for the program itself
    Anchor, // "#name" on the same page
    LocalPage, // a page of this computer, shown in the view
    External, // a web (or mail) address, handed to the user's own programs
    Ignored, // anything else, and application links of pages that are not the program's own
};

struct LinkTarget {
    LinkKind Kind = LinkKind::Ignored;
    QString Address; // the raw link for AppMessage and External, the file for LocalPage, the name for Anchor
};

// Decides what a link does, from the raw link text as written in the page and the address of the
// page that holds it. Application links count only on the program's own pages: a page from
// anywhere else must not run the program's commands.
LinkTarget ClassifyLink(const QString& PageAddress, const QString& Href);

// True for a page file inside the program folder.
bool IsProgramPage(const QString& PageAddress);

// True for an address that starts "APPMSG://" in any letter case.
bool IsAppMessageLink(const QString& Href);

// Opens an address in the user's own web browser (or mail program); false when nothing could
// open it (no browser set up). Tests replace the opener.
bool OpenInSystemBrowser(const QString& Address);
using SystemBrowserSeam = std::function<bool(const QString& Address)>;
void SetSystemBrowserSeam(SystemBrowserSeam Seam);

// The program's page view: local HTML and text pages with their pictures. It follows links
// itself, from the raw link text (a URL object would lower-case an application link's command):
// local pages load here, web addresses go to the user's web browser, application links go to
// AppLink.
class PageView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    // Asked before every page is shown, with its address; false keeps the current page.
    std::function<bool(const QString& Address)> BeforeNavigate;
    // An application link of one of the program's own pages, as written.
    std::function<void(const QString& Href)> AppLink;

    // Shows a page of this computer (a path or a file: address, "#name" allowed). A web address
    // opens in the user's web browser when OpenWebPages is set, and the view says so.
    void Navigate(const QString& Address, bool OpenWebPages = true);
    // What a click on a link with this text does.
    void FollowLink(const QString& Href);
    // The address of the page shown, as it was asked for.
    QString Address() const { return m_address; }

signals:
    void TitleChanged(const QString& Title);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showMessagePage(const QString& title, const QString& text, const QString& link = QString());

    QString m_address;
    QString m_pressedAnchor;
};
