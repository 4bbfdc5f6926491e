/*
 * Shows a page in a free-standing pager window and carries out the application links its pages
 * hold. The view refuses to load application links; they close the pager and go to RunAppLink
 * instead. RunAppLink gets the command through AppLinkCommand and URLDecode, then either turns the
 * welcome page off in the settings or passes the command to SendZephlinMsg.
 */
#include "core/views/uWebPager.h"

#include "core/views/PageView.h"
#include "core/data/uMy.h"
#include "core/views/ZephlinMsg.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/MessageBox.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>
#include <stdexcept>

namespace
{
const QLatin1String StopWelcome("STOPWELCOME");
const int PrefixLength = 9; // "APPMSG://"

void centreOnScreen(QWidget* window)
{
    // Centres the window frame on the free area of the primary screen; with no primary screen the
    // window stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

// The welcome page stays off at later starts. A value that cannot be written is said plainly:
// the user asked for something that did not happen.
void switchWelcomeOff()
{
    if (!My)
        return;
    My->OpenAppKey();
    // The file name is read before CloseRegistry, and the in-memory flag changes only once the
    // stored value is written, so the two stay in step.
    const bool written = My->GetRegistry().setValue(QStringLiteral("ShowWelcome"), false);
    const QString file = My->GetRegistry().fileName();
    My->CloseRegistry();
    if (!written) {
        tsln::ui::showError(QStringLiteral("The welcome page could not be switched off: the settings file %1 "
                                           "cannot be written.")
                                .arg(file));
        return;
    }
    My->ShowWelcome = false;
}
} // namespace

TfrmWebPager::TfrmWebPager(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmWebPager"));
    // Each pager is deleted when closed, so ShowWebPager can create one without an owner.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tessaline"));
    resize(473, 385);

    WebBrowser = new PageView(this);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    WebBrowser->setAccessibleName(QStringLiteral("Page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser);
    // An application link is never a page to load.
    WebBrowser->BeforeNavigate = [](const QString& address) { return !IsAppMessageLink(address); };
    WebBrowser->AppLink = [this](const QString& link) { WebBrowserAppLink(link); };
    connect(WebBrowser, &PageView::TitleChanged, this, &TfrmWebPager::WebBrowserTitleChange);

    // Once, after the window has settled: the page must not open behind the main window.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TfrmWebPager::Timer1Timer);
    Timer1->start();
    centreOnScreen(this);
    // Escape closes the pager, as it closes any dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void TfrmWebPager::Timer1Timer()
{
    // This brings the pager to the front and gives it focus.
    Timer1->stop();
    raise();
    activateWindow();
}

void TfrmWebPager::WebBrowserTitleChange(const QString& Title)
{
    // A page without a title shows the program's name instead.
    setWindowTitle(Title.isEmpty() ? QStringLiteral("Tessaline") : Title);
}

void TfrmWebPager::WebBrowserAppLink(const QString& Link)
{
    // The pager is done with: it goes before the command runs, so a command that opens a window
    // or fails finds no pager in its way.
    close();
    RunAppLink(Link);
}

void ShowWebPager(const QString& Address, int Height, int Width)
{
    auto* pager = new TfrmWebPager;
    pager->WebBrowser->Navigate(Address);
    // Each size is applied alone: ShowWebPager(address, 600, 0) gives a pager 473 wide and 600
    // high.
    if (Height > 0)
        pager->resize(pager->width(), Height);
    if (Width > 0)
        pager->resize(Width, pager->height());
    pager->show();
}

QString AppLinkCommand(const QString& Link)
{
    QString rest = Link;
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    return URLDecode(rest.mid(PrefixLength));
}

void RunAppLink(const QString& Link)
{
    const QString command = AppLinkCommand(Link);
    // The comparison is exact and case-sensitive; every other command, an empty one included, goes
    // to SendZephlinMsg.
    if (command == StopWelcome)
        switchWelcomeOff();
    else
        SendZephlinMsg(command);
}

QString URLDecode(const QString& Text)
{
    QByteArray bytes;
    qsizetype runStart = 0;
    // Plain characters are held as a run and added as UTF-8 at once, while escapes add single raw
    // bytes, so "%C3%A9" gives two bytes that read back as one character.
    const auto flushRun = [&](qsizetype end) { bytes += Text.mid(runStart, end - runStart).toUtf8(); };
    qsizetype i = 0;
    while (i < Text.size()) {
        const QChar c = Text.at(i);
        // A percent sign needs two characters after it to count as an escape; "50%" stays as it
        // is.
        if (c == QLatin1Char('%') && i + 2 < Text.size()) {
            flushRun(i);
            // A non-hexadecimal pair such as "%ZZ" reads as 0, and that NUL byte is removed at the
            // end.
            bytes += char(HexToInt64(Text.mid(i + 1, 2)) & 0xFF);
            i += 3;
            runStart = i;
        } else if (c == QLatin1Char('+')) {
            flushRun(i);
            bytes += ' ';
            ++i;
            runStart = i;
        } else {
            ++i;
        }
    }
    flushRun(Text.size());
    return QString::fromUtf8(bytes).remove(QChar(0));
}

qint64 HexToInt64(const QString& Text)
{
    if (Text.size() > 255)
        throw std::out_of_range("The hexadecimal text is longer than 255 characters");
    QString digits = Text.toUpper();
    if (digits.endsWith(QLatin1Char('H')))
        digits.chop(1);
    qint64 value = 0;
    for (const QChar c : digits) {
        int digit = 0;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        else
            return 0;
        // Checked before multiplying: value * 16 + digit exceeds the qint64 maximum exactly when
        // value is above (max - digit) / 16. For "1FH" the H is dropped and the loop gives 1 * 16
        // + 15 = 31.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 16)
            throw std::out_of_range(("'" + Text.toStdString() + "' is beyond a 64-bit value").c_str());
        value = value * 16 + digit;
    }
    return value;
}
