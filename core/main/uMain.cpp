#include "core/main/uMain.h"

#include "core/data/Clock.h"
#include "core/forms/FormRegistry.h"
#include "core/service/uSubmitSupportMsg.h"
#include "core/views/uAbout.h"
#include "core/views/uWebPager.h"
#include "core/main/MainStatusBar.h"
#include "core/forms/UserForms.h"
#include "core/views/WebAddress.h"
#include "core/views/uCalendar.h"
#include "core/data/uConsts.h"
#include "core/data/uData.h"
#include "core/data/uDataStatus.h"
#include "core/data/uMy.h"
#include "core/data/uTSLNActionDoc.h"
#include "core/data/uThreadUpdate.h"
#include "core/main/uZEPHLINMSGS.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/MessageBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

TfrmMain* frmMain = nullptr;

namespace
{
const int StatusPanel = 1; // the dispute status text
// The main window's size, place and maximised state, kept between runs.
const QString WindowPlaceSetting = QStringLiteral("MainWindowPlace");
const int StatusDocumentId = 58; // the page the dispute status panel opens

QFrame* newPanel(const QString& name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    return panel;
}
} // namespace

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tessaline"));
    frmMain = this;
    createPanels();
    createMenus();

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(15000);
    connect(Timer, &QTimer::timeout, this, [this] { tsln::ui::guarded([this] { TimerTimer(); }); });
    StartStatus = [this](int UserId) {
        StartStatusThread(UserId, this, [this, UserId](const QString& text) {
            // Another user chosen while the sweep ran has counts of their own.
            if (UserId == CurrentUserId)
                StatusBar->SetPanelText(StatusPanel, text);
            else
                RecountStatus();
        });
    };
}

TfrmMain::~TfrmMain()
{
    if (Data && Data->MainPanel == pnlMain)
        Data->MainPanel = nullptr;
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::createPanels()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PageControlMain = new QTabWidget(central);
    PageControlMain->setObjectName(QStringLiteral("PageControlMain"));
    PageControlMain->setDocumentMode(true);
    auto* tab = new QWidget;
    auto* tabLayout = new QHBoxLayout(tab);
    tabLayout->setContentsMargins(2, 2, 2, 2);
    PageControlMain->addTab(tab, QStringLiteral("Tessaline"));

    Splitter1 = new QSplitter(Qt::Horizontal, tab);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    tabLayout->addWidget(Splitter1);

    // The navigator places its buttons and trees itself, as its own resize handling says.
    pnlAppNav = newPanel(QStringLiteral("pnlAppNav"), Splitter1);
    pnlAppNav->setMinimumWidth(120);
    pnlAppNav->setAccessibleName(QStringLiteral("Error Loading App Navigator"));
    pnlAppNav->installEventFilter(this);
    lbl1 = new QLabel(
        QStringLiteral("Welcome!\nYou Can View the Quick Start Guide in the\nHelp Menu"), pnlAppNav);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setAlignment(Qt::AlignCenter);
    lbl1->setWordWrap(true);
    QFont labelFont(QStringLiteral("Tahoma"));
    labelFont.setPointSize(10);
    lbl1->setFont(labelFont);
    lbl1->setGeometry(0, 0, 185, 116);

    pnlMain = newPanel(QStringLiteral("pnlMain"), Splitter1);
    pnlMain->installEventFilter(this);
    Splitter1->addWidget(pnlAppNav);
    Splitter1->addWidget(pnlMain);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({ 185, 600 });

    layout->addWidget(PageControlMain, 1);
    StatusBar = new TStatusPanels({ 225, 175, 50 }, central);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    connect(StatusBar, &TStatusPanels::PanelClicked, this,
        [this](int panel) { tsln::ui::guarded([this, panel] { StatusBarPanelClick(panel); }); });
    layout->addWidget(StatusBar);
    setCentralWidget(central);

    if (Data)
        Data->MainPanel = pnlMain;
}

QAction* TfrmMain::addMenuItem(
    QMenu* menu, const QString& name, const QString& caption, std::function<void()> handler)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    m_menuHandlers.insert(name, handler);
    connect(action, &QAction::triggered, this, [handler] { tsln::ui::guarded(handler); });
    return action;
}

void TfrmMain::createMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MainFile"));
    addMenuItem(
        file, QStringLiteral("MainFileExit"), QStringLiteral("E&xit"), [this] { MainFileExitClick(); });

    QMenu* user = menuBar()->addMenu(QStringLiteral("User"));
    user->setObjectName(QStringLiteral("User1"));
    addMenuItem(user, QStringLiteral("UserSelectUser"), QStringLiteral("Select User..."),
        [this] { UserSelectUserClick(); });
    user->addSeparator();
    addMenuItem(user, QStringLiteral("UserEditCurrentUser"), QStringLiteral("Edit Current User"),
        [this] { UserEditCurrentUserClick(); });
    user->addSeparator();
    addMenuItem(user, QStringLiteral("UserAddNewUser"), QStringLiteral("Add New User..."),
        [this] { UserAddNewUserClick(); });

    HelpMenu = menuBar()->addMenu(QStringLiteral("Help"));
    HelpMenu->setObjectName(QStringLiteral("Help1"));
    addMenuItem(HelpMenu, QStringLiteral("Welcome1"), QStringLiteral("Welcome"), [this] { Welcome1Click(); });
    addMenuItem(HelpMenu, QStringLiteral("QuickStart1"), QStringLiteral("Quick Start Guide"),
        [this] { QuickStart1Click(1); });
    addMenuItem(
        HelpMenu, QStringLiteral("Overview1"), QStringLiteral("Overview"), [this] { QuickStart1Click(2); });
    HelpMenu->addSeparator();
    addMenuItem(HelpMenu, QStringLiteral("SubmitTechnicalSupportQuestion1"),
        QStringLiteral("Submit Technical Support Question"),
        [this] { SubmitTechnicalSupportQuestion1Click(); });
    addMenuItem(HelpMenu, QStringLiteral("CheckforUpdates1"), QStringLiteral("Check for Updates"),
        [this] { CheckforUpdates1Click(); });
    HelpMenu->addSeparator();
    addMenuItem(
        HelpMenu, QStringLiteral("MainHelpAbout"), QStringLiteral("About"), [this] { MainHelpAboutClick(); });
}

void TfrmMain::FormCreate()
{
    PageControlMain->setCurrentIndex(0);
    TicksPerMinute = 60000 / Timer->interval();
    TicksLeft = TicksPerMinute;
    RestoreWindowPlace();
    ShowDate();
    if (!Data || !Data->Opening()) {
        FillFromDatabase();
        return;
    }
    // The window shows at once; what it reads from the database comes when the database is open.
    StatusBar->SetPanelText(StatusPanel, OpeningDatabaseText);
    setDatabaseMenusEnabled(false);
    connect(
        Data, &TData::DatabaseOpened, this,
        [this] {
            StatusBar->SetPanelText(StatusPanel, QString());
            setDatabaseMenusEnabled(true);
            tsln::ui::guarded([this] { FillFromDatabase(); });
            update(); // the first question waits for a paint after this (see paintEvent)
        },
        Qt::SingleShotConnection);
}

void TfrmMain::FillFromDatabase()
{
    // The command channel's commands run actions and menu entries: it opens with them.
    CreateZEPHLINMSGS(qApp);
    BuildNavigator();
    RunStartupActions();
    // A database that cannot be read is reported; the window still gets its status and timer.
    tsln::ui::guarded([this] { ShowCurrentUser(CurrentUserId); });
    // Once per run: another user chosen later keeps the first one's counts until the next start.
    StartStatus(CurrentUserId);
    Timer->start();
}

void TfrmMain::setDatabaseMenusEnabled(bool enabled)
{
    for (const QString& name : DatabaseMenuEntries)
        findChild<QAction*>(name)->setEnabled(enabled);
}

void TfrmMain::FormShow()
{
    if (Data->UserCount() == 0
        && tsln::ui::confirm(
            QStringLiteral(
                "There are currently no Users setup in Tessaline. Would you like to add a User now?"),
            this))
        UserAddNewUserClick();
    if (My && My->ShowWelcome)
        Welcome1Click();
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_formShowPending = true;
}

void TfrmMain::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (!m_formShowPending || (Data && Data->Opening()))
        return;
    m_formShowPending = false;
    // After the window is painted, so that the first question has a window behind it (and the
    // welcome page's work does not hold up the first paint).
    QTimer::singleShot(0, this, [this] { tsln::ui::guarded([this] { FormShow(); }); });
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // The main window's end is the program's end, whatever other windows are open.
    if (event->isAccepted()) {
        SaveWindowPlace();
        QCoreApplication::quit();
    }
}

void TfrmMain::RestoreWindowPlace()
{
    const QByteArray saved
        = My ? My->GetRegistry().value(WindowPlaceSetting).toByteArray() : QByteArray();
    if (!saved.isEmpty() && restoreGeometry(saved))
        return;
    // The first time: most of the screen, so the queue lists show more than a few rows.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(800, 520);
        return;
    }
    const QRect room = screen->availableGeometry();
    resize(QSize(room.width() * 9 / 10, room.height() * 9 / 10).expandedTo(QSize(800, 520)).boundedTo(room.size()));
    QRect frame = frameGeometry();
    frame.moveCenter(room.center());
    move(frame.topLeft());
}

void TfrmMain::SaveWindowPlace()
{
    // A place that cannot be stored is not worth a message at the program's end.
    if (My)
        My->GetRegistry().setValue(WindowPlaceSetting, saveGeometry());
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pnlAppNav && event->type() == QEvent::Resize)
        pnlAppNavResize();
    else if (watched == pnlMain && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        pnlMainResize();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::pnlMainResize()
{
    for (QWidget* child : pnlMain->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setGeometry(0, 0, pnlMain->width(), pnlMain->height());
}

void TfrmMain::RunStartupActions()
{
    const QList<TActionDoc*> actions = ActionDocList->Actions();
    for (TActionDoc* action : actions) {
        // Each on its own: one that refuses (no user yet) or fails must not stop the others,
        // nor the rest of the start.
        if (action->NavType == QLatin1String("STARTUP"))
            ExecuteGuarded(action);
    }
}

void TfrmMain::ExecuteGuarded(TActionDoc* action)
{
    tsln::ui::guarded([action] { Data->actNodeActionExecute(action); });
}

void TfrmMain::ShowDate()
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    StatusBar->SetPanelText(
        0, QStringLiteral("Today is ") + us.toString(Clock::today(), QStringLiteral("dddd, MMMM d, yyyy")));
}

void TfrmMain::ShowCurrentUser(int UserId)
{
    tsln::db::Query query(&Data->DatabaseConnection());
    query.SetSQL({ QStringLiteral("SELECT * FROM USERBRIEF WHERE USERID = :ID") });
    query.ParamByName(QStringLiteral("ID"))->SetAsInteger(UserId);
    query.Open();
    const QString name
        = query.IsEmpty() ? QString() : query.FieldByName(QStringLiteral("Full Name"))->AsString();
    setWindowTitle(WithDemoModeMark(QStringLiteral("Tessaline - ") + name));
    CurrentUserId = UserId;
}

void TfrmMain::BringToFront()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

bool TfrmMain::ClickMenuItem(const QString& Name)
{
    if (const auto handler = m_menuHandlers.find(Name); handler != m_menuHandlers.end()) {
        handler.value()();
        return true;
    }
    return false;
}

// ---- menus ----

void TfrmMain::MainFileExitClick()
{
    close();
}

void TfrmMain::MakeUserCurrent(int UserId)
{
    // A form may hold work that is lost with it (moves waiting for their letters): it asks first,
    // and when it stays open the current user stays too.
    if (!QueryCloseOpenForms())
        return;
    ShowCurrentUser(UserId);
    Data->SetSetting(QStringLiteral("CurrentUserId"), QString::number(CurrentUserId), 0);
    // Embedded lists show the previous user's rows: they go, and the start-up pages come back
    // for the new user.
    CloseAllOpenForms();
    RunStartupActions();
    RecountStatus();
}

void TfrmMain::RecountStatus()
{
    // The sweep runs once per run; the new user's counts are read without it.
    try {
        StatusBar->SetPanelText(StatusPanel, RecountStatusText(Data->DatabaseConnection(), CurrentUserId));
    } catch (const std::exception& e) {
        // As when the sweep fails: the panel keeps its text.
        qWarning("Status recount failed: %s", e.what());
    }
}

void TfrmMain::UserSelectUserClick()
{
    int userId = 0;
    if (SelectUserForm(userId))
        MakeUserCurrent(userId);
}

void TfrmMain::UserEditCurrentUserClick()
{
    if (CurrentUserId > 0 && EditUserForm(CurrentUserId))
        ShowCurrentUser(CurrentUserId);
}

void TfrmMain::UserAddNewUserClick()
{
    int userId = 0;
    if (AddUserForm(userId))
        MakeUserCurrent(userId);
}

void TfrmMain::Welcome1Click()
{
    const QString page = My->ImagesPath() + QStringLiteral("Welcome.html");
    if (QFileInfo::exists(page))
        ShowWebPager(page, 0, 0);
}

void TfrmMain::QuickStart1Click(int Tag)
{
    const QString page = Tag == 1 ? QStringLiteral("QuickStart.html")
        : Tag == 2                ? QStringLiteral("Overview.html")
                                  : QString();
    if (!page.isEmpty() && !QDesktopServices::openUrl(QUrl::fromLocalFile(My->AppPath + page)))
        tsln::ui::showWarning(
            QStringLiteral("No web browser could open %1.").arg(QDir::toNativeSeparators(My->AppPath + page)), this);
}

void TfrmMain::SubmitTechnicalSupportQuestion1Click()
{
    ShowSupportQuestion();
}

void TfrmMain::CheckforUpdates1Click()
{
    const QFileInfo updater(My->AppPath + QStringLiteral("Rumbrel"));
    if (updater.isFile() && updater.isExecutable()
        && QProcess::startDetached(updater.filePath(), {}, My->AppPath))
        return;
    // Without an updater beside the program, the distribution's packages bring the new versions.
    tsln::ui::showInformation(QStringLiteral("Updates of Tessaline come with your system's software "
                                             "updates: install them with your distribution's package manager."),
        this);
}

void TfrmMain::MainHelpAboutClick()
{
    ShowAbout();
}

// ---- status bar ----

void TfrmMain::StatusBarMouseUp(int X)
{
    StatusBarPanelClick(StatusBar->PanelAt(X));
}

void TfrmMain::StatusBarPanelClick(int Panel)
{
    switch (Panel) {
    case 0:
        ShowCalendar();
        break;
    case 1:
        if (TActionDoc* action = FindActionByDocId(StatusDocumentId))
            Data->actNodeActionExecute(action);
        break;
    default:
        if (CurrentAd)
            OpenWebAddress(CurrentAd->URL);
        break;
    }
}
