#pragma once

#include <QString>
#include <QWidget>

class PageView;
class QTimer;

// A small window on one page of the program folder, the welcome page above all. Several may be
// open at once; each frees itself when closed. Its application links run the program's commands.
class TfrmWebPager : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmWebPager(QWidget* parent = nullptr);

    PageView* WebBrowser = nullptr;
    QTimer* Timer1 = nullptr;

    void Timer1Timer();
    void WebBrowserTitleChange(const QString& Title);
    // An application link of the page: nothing loads, the pager closes, then the link runs.
    void WebBrowserAppLink(const QString& Link);
};

// Opens a pager on Address; a Height or Width of 0 keeps the pager's own size.
void ShowWebPager(const QString& Address, int Height, int Width);

// The command of an application link: the text after "APPMSG://" (any letter case) less one
// trailing "/", URL-decoded.
QString AppLinkCommand(const QString& Link);
// Runs an application link: "STOPWELCOME" switches the welcome page off for good; any other
// command goes to the program's command window, which ignores what it does not know.
void RunAppLink(const QString& Link);

// "%XY" is the byte with the hexadecimal code XY, "+" a blank; the bytes are read as UTF-8 and
// NULs are dropped (they would cut a command short).
QString URLDecode(const QString& Text);
// A hexadecimal number, with or without a trailing "H"; 0 when a character is no hexadecimal
// digit. Raises std::out_of_range for texts over 255 characters and values beyond 64 bits.
qint64 HexToInt64(const QString& Text);
