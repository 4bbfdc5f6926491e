#pragma once

#include "core/service/uGetAdThread.h"

#include <QAbstractButton>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TActionDoc;
class TStatusPanels;
struct TNavNode;

// A navigator section button: the section's picture and caption, left-aligned like a tool button.
// It refers to the tree of its section.
class TNavButton : public QAbstractButton
{
    Q_OBJECT
public:
    TNavButton(TActionDoc* action, QWidget* parent);

    TActionDoc* Action() const { return m_action; }
    // The section's tree, made by MakeTree the first time it is asked for: most sections are
    // never opened in a run.
    QTreeWidget* Tree();
    bool TreeShown() const;
    std::function<QTreeWidget*()> MakeTree;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TActionDoc* m_action;
    QTreeWidget* m_tree = nullptr;
};

// The main window: the navigator of the action documents on the left, embedded feature forms on
// the right, the same actions as menus, the user menu, and a status bar with the date, the dispute
// status and a one-line advertisement that a timer refreshes.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Creation after the widgets exist: the window's place and date, then (at once, or when a
    // database still opening is open) command window, navigator, start-up actions, status.
    void FormCreate();
    // Once the window is on screen: the first-user question and the welcome page.
    void FormShow();

    void BuildNavigator();
    // Chooses the section of Button; null stacks every button at the bottom and shows no tree.
    void SelectSection(TNavButton* Button);
    void RunStartupActions();
    void ShowDate();
    void ShowCurrentUser(int UserId);
    // Status panel 1 for the current user, counted again without a sweep.
    void RecountStatus();

    // Clicks the menu entry whose object name is Name; false when there is none.
    bool ClickMenuItem(const QString& Name);
    // Shows the window and brings it in front of the others.
    void BringToFront();

    // Handlers of the menus, the status bar, the timer and the panels.
    void MainFileExitClick();
    void UserSelectUserClick();
    void UserEditCurrentUserClick();
    void UserAddNewUserClick();
    void Welcome1Click();
    void QuickStart1Click(int Tag);
    void SubmitTechnicalSupportQuestion1Click();
    void CheckforUpdates1Click();
    void MainHelpAboutClick();
    void StatusBarMouseUp(int X);
    void StatusBarPanelClick(int Panel);
    void TimerTimer();
    void pnlAppNavResize();
    void pnlMainResize();

    QTabWidget* PageControlMain = nullptr;
    QFrame* pnlAppNav = nullptr;
    QLabel* lbl1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QFrame* pnlMain = nullptr;
    TStatusPanels* StatusBar = nullptr;
    QTimer* Timer = nullptr;
    QMenu* HelpMenu = nullptr;

    QList<TNavButton*> SectionButtons;
    int TicksPerMinute = 0;
    int TicksLeft = 0;
    std::optional<TOneLineAd> CurrentAd;
    std::unique_ptr<TGetAdProcess> AdThread;

    // Seams: today's date, the advertisement fetch the timer starts, and the status sweep that
    // creation starts once (its text goes to status panel 1).
    std::function<std::unique_ptr<TGetAdProcess>()> NewAdProcess;
    std::function<void(int UserId)> StartStatus;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillFromDatabase();
    void setDatabaseMenusEnabled(bool enabled);
    void createPanels();
    // The window opens where it was closed; the first time, over most of the screen.
    void RestoreWindowPlace();
    void SaveWindowPlace();
    void createMenus();
    QAction* addMenuItem(
        QMenu* menu, const QString& name, const QString& caption, std::function<void()> handler);
    void MakeUserCurrent(int UserId);
    void ExecuteGuarded(TActionDoc* action);
    QTreeWidget* newSectionTree(TNavButton* button, const QList<TNavNode>& roots);
    void TreeViewAppNavClick(QTreeWidget* tree);
    void StartAdFetch();

    QHash<QString, std::function<void()>> m_menuHandlers;
    std::optional<TOneLineAd> m_receivedAd; // handed over by the fetch, taken on a later tick
    bool m_shown = false;
    bool m_formShowPending = false; // shown, FormShow waits for the first paint
};

extern TfrmMain* frmMain;

// Status panel 1 while a database left with a long log by a killed run is opening.
inline const QString OpeningDatabaseText = QStringLiteral("Opening the database...");
// The menu entries that are off meanwhile: they read or write the database, or (the welcome page)
// run commands that do. The navigator, its menus and the command channel come only once it is open.
inline const QStringList DatabaseMenuEntries = { QStringLiteral("UserSelectUser"),
    QStringLiteral("UserEditCurrentUser"), QStringLiteral("UserAddNewUser"), QStringLiteral("Welcome1"),
    QStringLiteral("SubmitTechnicalSupportQuestion1") };

// The action a navigator tree node or menu entry stands for.
TActionDoc* NodeAction(const QTreeWidgetItem* item);
