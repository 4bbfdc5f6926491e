/*
 * Tests the main window against a test database: how DOCUMENT rows become section buttons, a tree
 * and menus, how the section buttons are laid out, the status bar panels and their clicks, the
 * calendar, the date text, the advertisement timer, start-up actions, the user menu, help pages,
 * the updater and the window's size. The probe forms registered in SetUp append to probeLog, so
 * the tests read which documents ran and which addresses opened from executedDocs and openedUrls.
 * The user dialog and picker doubles take their answers from namespace globals, which a test must
 * set before it triggers the menu entry that opens them.
 */
#include "tests/core/MainWindowFixture.h"
#include "tests/core/MainWindowProbes.h"

#include "core/data/Clock.h"
#include "core/main/MainNavigator.h"
#include "core/main/MainStatusBar.h"
#include "core/forms/uBaseDialogDBEdit.h"
#include "core/views/uCalendar.h"
#include "core/data/uThreadUpdate.h"
#include "platform/ui/Mnemonics.h"

#include <QCalendarWidget>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

using namespace tsln;
using tsln::test::MainWindowFixture;
using tsln::test::registerFormAs;

namespace
{
// These alias the global probeLog lists that the probe forms append to, so clearing them here also
// clears what the probes recorded; each check clears them right before the action it watches.
QList<int>& executedDocs = tsln::test::probeLog.docs;
QStringList& openedUrls = tsln::test::probeLog.urls;
// Read only when the picker double prepares, so it has to be set before the menu entry runs; as a
// namespace global it keeps its value from one test to the next.
int pickedUserId = 0; // the user the picker answers with
// Written into the user row by the dialog double; like pickedUserId they are never reset between
// tests, so each test that opens the dialog sets them first.
QString nextFirst, nextLast; // the names the user dialog enters
} // namespace

// The user dialog: enters the names and saves as if OK had been pressed.
class TfrmUserDialogDouble : public TfrmBaseDialogDBEdit
{
    Q_OBJECT
public:
    // The query selects at most one USER row, chosen by the :ID parameter, and ExecuteWindow edits
    // and posts that row.
    explicit TfrmUserDialogDouble(QObject* owner = nullptr)
        : TfrmBaseDialogDBEdit(owner)
    {
        Query->SetSQL({ "SELECT * FROM [USER] WHERE USERID = :ID" });
    }
    // EnsureEditMode comes first so the two field writes go into an edit buffer that Post can
    // save; returning true reports the dialog as accepted.
    bool ExecuteWindow() override
    {
        EnsureEditMode();
        Query->FieldByName("FIRSTNAME")->SetAsString(nextFirst);
        Query->FieldByName("LASTNAME")->SetAsString(nextLast);
        Query->Post();
        return true;
    }

protected:
    // A user row is no row of a user: its key is its own.
    void QueryNewRecord() override { }
};

// The user picker: answers with pickedUserId as if it had been chosen with OK.
class TfrmUserPickerDouble : public TfrmBase
{
    Q_OBJECT
public:
    // The query is built on the data module's connection, so Data must already exist when this
    // form is created; passing this as parent ties the query's lifetime to the form.
    explicit TfrmUserPickerDouble(QObject* owner = nullptr)
        : TfrmBase(owner)
        , m_query(&Data->DatabaseConnection(), this)
    {
    }
    // The chosen id is put straight into the SQL text, so the open result holds one row with that
    // USERID, or no row if no such user exists.
    bool PrepareWindow() override
    {
        m_query.SetSQL({ QString("SELECT USERID FROM [USER] WHERE USERID = %1").arg(pickedUserId) });
        m_query.Open();
        return true;
    }
    // Nothing is shown: returning true at once stands for the user pressing OK.
    bool ExecuteWindow() override { return true; }

private:
    db::Query m_query;
};

class MainWindow : public MainWindowFixture
{
protected:
    // The registrations come after the base SetUp because that SetUp clears the form registry. The
    // URL probe is registered under the web-browser class name, so any action that opens that
    // class reaches the probe instead.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        executedDocs.clear();
        openedUrls.clear();
        RegisterForm(FormClass<TfrmNavProbe>());
        registerFormAs<TfrmUrlProbe>("TfrmWebBrowser");
    }

    void TearDown() override
    {
        // A calendar can outlive the window that opened it, so one left open is deleted here
        // before the base teardown runs.
        if (CurrentCalendar())
            delete CurrentCalendar();
        MainWindowFixture::TearDown();
    }

    // Sections of the given number of buttons, each with one root node.
    void addSections(int count)
    {
        // Section i uses ids 200 + 100·i. For example, i = 1 gives button 300 ("Section 2") in
        // subsection 300 and root 301 ("Page 2") in subsection 310. The form type is empty.
        for (int i = 0; i < count; ++i) {
            const int section = 200 + 100 * i;
            addDoc(section, section, section, 0, QString("Section %1").arg(i + 1), "", "BUTTON");
            addDoc(section + 1, section, section + 10, 0, QString("Page %1").arg(i + 1), "", "ROOTNODE");
        }
    }
};

// ---- navigator ----

namespace
{
// The shape of a section as text: caption(children...).
QString shapeOf(const QList<TNavNode>& nodes)
{
    // Recursive: children follow their parent in parentheses, and leaves get none. For example, a
    // root with children T3(X4) and T5 is written R2(T3(X4) T5).
    QStringList parts;
    for (const TNavNode& node : nodes)
        parts << node.Action->Caption()
                + (node.Children.isEmpty() ? QString() : "(" + shapeOf(node.Children) + ")");
    return parts.join(' ');
}

// Only the children of the given item are written, so passing the tree's invisible root gives the
// top-level items and their descendants.
QString shapeOf(const QTreeWidgetItem* item)
{
    QStringList parts;
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem* child = item->child(i);
        parts << child->text(0) + (child->childCount() ? "(" + shapeOf(child) + ")" : QString());
    }
    return parts.join(' ');
}

// A menu entry's text as shown, without its access key mark.
QString shownText(const QAction* action)
{
    // "&&" is first swapped for a QChar(1) placeholder so that removing the single access-key
    // marks keeps literal ampersands. For example, "&File" becomes File and "Root && Co" becomes
    // Root & Co. This relies on no caption holding QChar(1).
    QString text = action->text();
    text.replace("&&", QString(QChar(1)));
    text.remove('&');
    return text.replace(QChar(1), '&');
}

// Separators are skipped, so the result matches the shape of the tree.
QString shapeOf(const QMenu* menu)
{
    QStringList parts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        parts << shownText(action) + (action->menu() ? "(" + shapeOf(action->menu()) + ")" : QString());
    }
    return parts.join(' ');
}

// Depth-first in menu order, and only entries without a submenu match. If a submenu and a leaf
// share a caption, the leaf is returned, because only a leaf can run an action.
QAction* findMenuEntry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (shownText(action) == text && !action->menu())
            return action;
        if (action->menu())
            if (QAction* found = findMenuEntry(action->menu(), text))
                return found;
    }
    return nullptr;
}

QTreeWidgetItem* findTreeItem(QTreeWidget* tree, const QString& text)
{
    // Exact and recursive, so nodes at any depth are found; on duplicate captions the first match
    // is returned.
    const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}
} // namespace

TEST(NavigatorShape, NodesFollowTheirParentLevelOrEndTheSection)
{
    struct Case {
        const char* navTypes;
        const char* shape; // sections separated by " | "
    };
    // Each case lists navigation types; the cases expect a TREENODE with no root before it, a
    // BRANCH directly under a root, anything after a STARTUP row, and anything before the first
    // BUTTON to be dropped.
    const Case cases[] = {
        { "BUTTON ROOTNODE TREENODE BRANCH TREENODE ROOTNODE", "B1: R2(T3(X4) T5) R6" },
        { "BUTTON ROOTNODE TREENODE BRANCH BRANCH ROOTNODE TREENODE", "B1: R2(T3(X4 X5)) R6(T7)" },
        { "BUTTON TREENODE ROOTNODE", "B1: " },
        { "BUTTON ROOTNODE BRANCH ROOTNODE", "B1: R2" },
        { "BUTTON ROOTNODE STARTUP ROOTNODE", "B1: R2" },
        { "ROOTNODE BUTTON ROOTNODE", "B2: R3" },
        { "BUTTON ROOTNODE BUTTON ROOTNODE TREENODE", "B1: R2 | B3: R4(T5)" },
        { "STARTUP TREENODE", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.navTypes);
        // A fresh owner each iteration parents that case's actions, so they are freed at the end
        // of the case.
        QObject owner;
        QList<TActionDoc*> actions;
        const QStringList types = QString(c.navTypes).split(' ');
        for (int i = 0; i < types.size(); ++i) {
            auto* action = new TActionDoc(&owner);
            action->NavType = types[i];
            action->NavKind = TActionDoc::NavKindOf(types[i]);
            // BRANCH uses X because B is taken by BUTTON. Captions are the letter plus the 1-based
            // position, so the third entry of "BUTTON ROOTNODE TREENODE" is T3.
            const char letter = types[i] == "BRANCH" ? 'X' : types[i].at(0).toLatin1();
            action->setText(QString("%1%2").arg(letter).arg(i + 1));
            actions << action;
        }
        QStringList sections;
        // ReadNavigator gets the flat list in row order, and each section's roots are written
        // after its button's caption.
        for (const TNavSection& section : ReadNavigator(actions))
            sections << section.Button->Caption() + ": " + shapeOf(section.Roots);
        EXPECT_EQ(sections.join(" | "), c.shape);
    }
}

TEST_F(MainWindow, NavigatorTreeAndMenuHaveTheShapeOfTheRowsAndRunTheirActions)
{
    // One button section, 200, holds two roots: A in subsection 210 with a node, a branch and a
    // second node in seq order, and B in subsection 220.
    addDoc(10, 200, 200, 0, "Section", "frmNavProbe", "BUTTON");
    addDoc(11, 200, 210, 0, "Root A", "frmNavProbe", "ROOTNODE");
    addDoc(12, 200, 210, 1, "Node A1", "frmNavProbe", "TREENODE");
    addDoc(13, 200, 210, 2, "Branch A1a", "frmNavProbe", "BRANCH");
    addDoc(14, 200, 210, 3, "Node A2", "frmNavProbe", "TREENODE");
    addDoc(15, 200, 220, 0, "Root B", "frmNavProbe", "ROOTNODE");
    TfrmMain& frm = createWindow();

    ASSERT_EQ(frm.SectionButtons.size(), 1);
    QTreeWidget* tree = frm.SectionButtons.first()->Tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(shapeOf(tree->invisibleRootItem()), "Root A(Node A1(Branch A1a) Node A2) Root B");

    QStringList menus;
    for (QAction* action : frm.menuBar()->actions())
        menus << action->text();
    // The section's menu is inserted between User and Help, so index 2 below is that menu.
    EXPECT_EQ(menus, QStringList({ "&File", "&User", "&Section", "&Help" }))
        << "the section's menu goes before Help";
    QMenu* sectionMenu = frm.menuBar()->actions().at(2)->menu();
    ASSERT_NE(sectionMenu, nullptr);
    EXPECT_EQ(shapeOf(sectionMenu), "Root A(Node A1(Branch A1a) Node A2) Root B")
        << "entries with children are submenus";

    // Only leaves are run, because entries with children are submenus and have no action to
    // trigger.
    const struct {
        const char* caption;
        int docId;
    } leaves[] = { { "Branch A1a", 13 }, { "Node A2", 14 }, { "Root B", 15 } };
    // Each leaf is run three ways: by the menu entry, by a mouse click on the tree node and by
    // Enter on it. Each way must run exactly that document once, so running it twice or running
    // none both fail.
    for (const auto& leaf : leaves) {
        SCOPED_TRACE(leaf.caption);
        executedDocs.clear();
        QAction* entry = findMenuEntry(sectionMenu, leaf.caption);
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        EXPECT_EQ(executedDocs, QList<int> { leaf.docId }) << "menu entry";

        executedDocs.clear();
        QTreeWidgetItem* item = findTreeItem(tree, leaf.caption);
        ASSERT_NE(item, nullptr);
        // The item is made current before the click, so the click does not change the current
        // item; a run then comes from the click rather than from a selection change.
        tree->setCurrentItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        EXPECT_EQ(executedDocs, QList<int> { leaf.docId }) << "tree node";

        executedDocs.clear();
        tree->setCurrentItem(item);
        QTest::keyClick(tree, Qt::Key_Return);
        EXPECT_EQ(executedDocs, QList<int> { leaf.docId }) << "Enter on the node";
    }
}

// Every menu and entry can be reached with Alt and a letter, and no two entries of one menu share it.
TEST_F(MainWindow, EveryMenuEntryHasItsOwnAccessKey)
{
    addDoc(10, 200, 200, 0, "Section", "frmNavProbe", "BUTTON");
    addDoc(11, 200, 210, 0, "Root A", "frmNavProbe", "ROOTNODE");
    // This caption holds a literal ampersand, which the window must keep as a character rather
    // than turn into an access-key mark.
    addDoc(12, 200, 210, 1, "Root & Co", "frmNavProbe", "TREENODE");
    addDoc(13, 200, 220, 0, "Root B", "frmNavProbe", "ROOTNODE");
    addDoc(20, 300, 200, 0, "Sums", "frmNavProbe", "BUTTON");
    TfrmMain& frm = createWindow();

    // std::function is needed because the lambda calls itself for submenus. Each call keeps its
    // own key set, so keys only have to be unique within one menu level.
    std::function<void(const QList<QAction*>&, const QString&)> check = [&](const QList<QAction*>& actions,
                                                                            const QString& where) {
        QSet<QChar> keys;
        for (QAction* action : actions) {
            if (action->isSeparator())
                continue;
            // A null key means the text carries no access-key mark at all.
            const QChar key = ui::mnemonicOf(action->text());
            EXPECT_FALSE(key.isNull()) << where.toStdString() << ": " << action->text().toStdString();
            EXPECT_FALSE(keys.contains(key)) << where.toStdString() << ": " << action->text().toStdString();
            keys.insert(key);
            if (action->menu())
                check(action->menu()->actions(), where + " > " + shownText(action));
        }
    };
    check(frm.menuBar()->actions(), "menu bar");
    QMenu* section = frm.menuBar()->actions().at(2)->menu();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(shapeOf(section), "Root A(Root & Co) Root B") << "a caption's own & stays a character";
}

TEST_F(MainWindow, ChoosingASectionPlacesButtonsAndTreeAsTheFiguresSay)
{
    addSections(3);
    TfrmMain& frm = createWindow();
    // With a 185 by 600 navigator and three buttons, the figures below are the positions this
    // layout is expected to produce.
    frm.pnlAppNav->resize(185, 600);
    ASSERT_EQ(frm.SectionButtons.size(), 3);
    TNavButton* first = frm.SectionButtons[0];
    TNavButton* second = frm.SectionButtons[1];
    TNavButton* third = frm.SectionButtons[2];

    // Passing no section leaves every button in the bottom stack, 45 pixels apart, with the last
    // ending at 600.
    frm.SelectSection(nullptr);
    EXPECT_EQ(QList<int>({ first->y(), second->y(), third->y() }), QList<int>({ 464, 509, 554 }))
        << "stacked at the bottom";
    EXPECT_TRUE(first->Tree()->isHidden() && second->Tree()->isHidden() && third->Tree()->isHidden());

    // The chosen button moves to the top with its tree under it. The two others stay stacked at
    // the bottom in their order, so first drops from 464 to 509 and third keeps 554.
    second->click();
    EXPECT_EQ(second->y(), 0);
    EXPECT_EQ(second->Tree()->y(), 46);
    EXPECT_EQ(second->Tree()->height(), 464);
    EXPECT_FALSE(second->Tree()->isHidden());
    EXPECT_TRUE(first->Tree()->isHidden() && third->Tree()->isHidden());
    EXPECT_EQ(third->y(), 554);
    EXPECT_EQ(first->y(), 509);

    // A taller navigator: the other buttons follow the bottom, the chosen one stays on top.
    frm.pnlAppNav->resize(185, 700);
    // The resize handler is called directly so the new layout is in place before the checks. Every
    // bottom-stacked position moves down by 100, from 509 and 554 to 609 and 654.
    frm.pnlAppNavResize();
    EXPECT_EQ(second->y(), 0);
    EXPECT_EQ(third->y(), 654);
    EXPECT_EQ(first->y(), 609);
    EXPECT_EQ(second->Tree()->height(), 563);
    EXPECT_EQ(first->width(), 185);
}

TEST_F(MainWindow, ChoosingASectionRunsItsActionAndItsFormFillsTheMainPanel)
{
    addDoc(10, 200, 200, 0, "Section", "frmNavProbe", "BUTTON");
    TfrmMain& frm = createWindow();
    // The window is shown and exposed so the embedded form gets a real geometry to compare with
    // pnlMain.
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    ASSERT_EQ(frm.SectionButtons.size(), 1);
    frm.SectionButtons.first()->click();
    EXPECT_EQ(executedDocs, QList<int> { 10 });

    ASSERT_EQ(OpenForms.size(), 1);
    QWidget* form = OpenForms.first();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->parentWidget(), frm.pnlMain);
    EXPECT_EQ(form->geometry(), QRect(QPoint(0, 0), frm.pnlMain->size()));
    frm.resize(900, 600);
    // QTRY because the embedded form follows the panel's new size through events rather than at
    // once.
    QTRY_COMPARE(form->geometry(), QRect(QPoint(0, 0), frm.pnlMain->size()));
}

// ---- status bar ----

TEST(StatusPanels, AClickBelongsToThePanelWhoseRightEdgeLiesBeyondIt)
{
    // Right edges lie at 225, 400 and 450. A click belongs to the first panel whose edge is beyond
    // it, so 224 goes to panel 0 and 225 to panel 1, and any x past 450 goes to the last panel.
    const QList<int> widths { 225, 175, 50 };
    const struct {
        int x, panel;
    } cases[]
        = { { 0, 0 }, { 224, 0 }, { 225, 1 }, { 399, 1 }, { 400, 2 }, { 449, 2 }, { 450, 2 }, { 5000, 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(TStatusPanels::PanelAt(widths, c.x), c.panel);
    }
}

TEST_F(MainWindow, StatusBarClicksOpenCalendarStatusPageAndAdvertisement)
{
    // The middle panel runs the document carrying this caption, so doc 58 stands for the status
    // page.
    addDoc(58, 300, 300, 0, "Credit Improvement Center", "frmNavProbe", "BUTTON");
    const struct {
        int x;
        bool calendar;
        QList<int> docs;
        QStringList urls;
    } cases[] = {
        { 224, true, {}, {} },
        { 225, false, { 58 }, {} },
        { 399, false, { 58 }, {} },
        { 400, false, {}, { "https://ads.example.com/offer" } },
        { 790, false, {}, { "https://ads.example.com/offer" } },
    };
    // Each case gets a fresh window, and any calendar is deleted at the end of the case, so a
    // calendar seen in one case cannot come from the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        TfrmMain& frm = createWindow();
        // The advertisement panel needs a current ad to have an address to open.
        frm.CurrentAd = TOneLineAd { "Offer", "https://ads.example.com/offer", "", 3 };
        executedDocs.clear();
        openedUrls.clear();
        frm.StatusBarMouseUp(c.x);
        EXPECT_EQ(CurrentCalendar() != nullptr, c.calendar);
        EXPECT_EQ(executedDocs, c.docs);
        EXPECT_EQ(openedUrls, c.urls);
        delete CurrentCalendar();
        window.reset();
    }
}

TEST_F(MainWindow, StatusBarReportsTheClickedPanelUnderTheMouse)
{
    TfrmMain& frm = createWindow();
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    // The same boundary as above, 224, reached through a real mouse event on the widget rather
    // than a direct call.
    QTest::mouseClick(frm.StatusBar, Qt::LeftButton, {}, QPoint(224, frm.StatusBar->height() / 2));
    EXPECT_NE(CurrentCalendar(), nullptr);
}

TEST_F(MainWindow, AdvertisementOpensOnlyWebAddressesAndNothingWithoutOne)
{
    // Only the http case opens anything. Other schemes, an empty address and no advertisement at
    // all must open nothing and also show no message.
    const struct {
        std::optional<TOneLineAd> ad;
        QStringList urls;
    } cases[] = {
        { std::nullopt, {} },
        { TOneLineAd { "Offer", "http://ads.example.com/a", "", 1 }, { "http://ads.example.com/a" } },
        { TOneLineAd { "Offer", "file:///etc/passwd", "", 1 }, {} },
        { TOneLineAd { "Offer", "javascript:alert(1)", "", 1 }, {} },
        { TOneLineAd { "Offer", "", "", 1 }, {} },
    };
    // One window serves every case; only the ad and the logs change between cases.
    TfrmMain& frm = createWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ad ? c.ad->URL.toStdString() : "no advertisement");
        openedUrls.clear();
        messages.clear();
        frm.CurrentAd = c.ad;
        frm.StatusBarPanelClick(2);
        EXPECT_EQ(openedUrls, c.urls);
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(MainWindow, OneCalendarAtATimeAndANewOneShowsToday)
{
    // A second ShowCalendar must return the existing calendar instead of making another one.
    ShowCalendar();
    TfrmCalendar* first = CurrentCalendar();
    ASSERT_NE(first, nullptr);
    ShowCalendar();
    EXPECT_EQ(CurrentCalendar(), first) << "a second click brings the same calendar forward";
    EXPECT_EQ(first->windowTitle(), "Calendar");
    EXPECT_EQ(first->size(), QSize(530, 472));

    first->MonthCalendar1->setSelectedDate(QDate(2001, 1, 1));
    // The QPointer becomes null when the closed calendar is deleted, which shows that closing also
    // frees it.
    QPointer<TfrmCalendar> closed(first);
    first->close();
    QTRY_VERIFY(closed.isNull());
    EXPECT_EQ(CurrentCalendar(), nullptr);

    ShowCalendar();
    ASSERT_NE(CurrentCalendar(), nullptr);
    // The old calendar had 2001 selected, so seeing today's date proves a new calendar starts
    // fresh.
    EXPECT_EQ(CurrentCalendar()->MonthCalendar1->selectedDate(), QDate::currentDate());
}

// The calendar is a plain window: its Close button and Escape (also from inside the month grid)
// close it, the button shown whole below the month.
TEST_F(MainWindow, CalendarClosesWithItsButtonAndWithEscape)
{
    for (const char* how : { "button", "Escape" }) {
        SCOPED_TRACE(how);
        ShowCalendar();
        QPointer<TfrmCalendar> calendar(CurrentCalendar());
        ASSERT_NE(calendar, nullptr);
        // The calendar must be the active window so the Escape key goes to it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(calendar));
        ASSERT_NE(calendar->btnClose, nullptr);
        EXPECT_TRUE(calendar->btnClose->isVisible());
        // The button's rect, mapped into calendar coordinates, must lie wholly inside the
        // calendar, and its top must not be above the month grid's bottom.
        EXPECT_TRUE(calendar->rect().contains(
            QRect(calendar->btnClose->mapTo(calendar.data(), QPoint(0, 0)), calendar->btnClose->size())));
        EXPECT_LE(calendar->MonthCalendar1->geometry().bottom(),
            calendar->btnClose->mapTo(calendar.data(), QPoint(0, 0)).y());
        if (QString(how) == "button") {
            calendar->btnClose->click();
        } else {
            calendar->MonthCalendar1->setFocus();
            // The focus widget may be an inner child of the month grid, so Escape must still reach
            // the calendar from there.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        QTRY_VERIFY(calendar.isNull());
        EXPECT_EQ(CurrentCalendar(), nullptr);
    }
}

TEST_F(MainWindow, DateIsWrittenInUsEnglishWhateverTheLocale)
{
    TfrmMain& frm = createWindow();
    // The default locale is saved and then restored, and the clock is reset to nullptr at the end.
    // Because the checks are EXPECTs rather than ASSERTs, both restorations run even when a check
    // fails.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        QDate date;
        const char* text;
    } cases[] = {
        { QDate(2024, 3, 5), "Today is Tuesday, March 5, 2024" },
        { QDate(2026, 12, 31), "Today is Thursday, December 31, 2026" },
    };
    for (const auto& c : cases) {
        // The clock is fixed at 9:00 on each case's date, so the text depends only on that date.
        Clock::set([&c] { return QDateTime(c.date, QTime(9, 0)); });
        frm.ShowDate();
        EXPECT_EQ(frm.StatusBar->PanelText(0), c.text);
    }
    Clock::set(nullptr);
    QLocale::setDefault(saved);
}

TEST_F(MainWindow, StatusSweepWritesItsTextIntoTheSecondPanel)
{
    CurrentUserId = addUser("Ann", "Lee");
    // The real sweep runs on a thread. With no dispute items, the second panel ends up with the
    // text expected when there is nothing to count, so QTRY waits for it.
    realStatusSweep = true;
    TfrmMain& frm = createWindow();
    QTRY_COMPARE(frm.StatusBar->PanelText(1), QString("Credit Improvement Center"));
}

TEST_F(MainWindow, CaptionNamesTheCurrentUser)
{
    CurrentUserId = addUser("Ann", "Lee");
    TfrmMain& frm = createWindow();
    EXPECT_EQ(frm.windowTitle(), "Tessaline - Ann Lee");

    // An id with no USER row leaves the name part of the caption empty but still becomes
    // CurrentUserId.
    frm.ShowCurrentUser(9999);
    EXPECT_EQ(frm.windowTitle(), "Tessaline - ");
    EXPECT_EQ(CurrentUserId, 9999);
}

// ---- advertisement ----

class Advertisement : public MainWindow
{
protected:
    // Runs one timer tick and answers what the window shows afterwards.
    void tick() { window->TimerTimer(); }
    // Answers -1 when no ad is held, so "no ad yet" differs from a refresh of 0.
    int refresh() const { return window->CurrentAd ? window->CurrentAd->Refresh : -1; }
};

TEST_F(Advertisement, RefreshIsCountedDownAtMinuteBoundariesThenTheNextFetchStarts)
{
    TfrmMain& frm = createWindow();
    // A 15000 ms timer gives four ticks a minute, so every fourth tick counts as a minute
    // boundary.
    ASSERT_EQ(frm.TicksPerMinute, 4);
    tick(); // 1: nothing shown, the first fetch starts
    ASSERT_EQ(fetches.size(), 1);
    // The signal is emitted synchronously here, yet the window must hold the ad until its next
    // tick before showing it.
    emit fetches.last()->AdReceived(TOneLineAd { "<b>Save</b> now", "https://ads.example.com", "", 2 });
    EXPECT_FALSE(frm.CurrentAd) << "taken over on the next tick, not when it arrives";

    tick(); // 2: taken over
    EXPECT_EQ(refresh(), 2);
    // The panel shows the ad text as received, markup included, and the fetch thread is released
    // on takeover.
    EXPECT_EQ(frm.StatusBar->PanelText(2), "<b>Save</b> now");
    EXPECT_EQ(frm.AdThread, nullptr);

    // Ticks 3 to 8: minute boundaries on ticks 4 and 8.
    const struct {
        int refresh, fetches;
    } after[] = { { 2, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 0, 2 } };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 3);
        tick();
        EXPECT_EQ(refresh(), after[i].refresh);
        EXPECT_EQ(fetches.size(), after[i].fetches);
    }
}

TEST_F(Advertisement, RefreshZeroIsFollowedByAFetchOnTheNextTick)
{
    TfrmMain& frm = createWindow();
    tick();
    // The ad arrives with refresh already 0, so no minute has to pass: the fetch after takeover
    // starts on the very next tick.
    emit fetches.last()->AdReceived(TOneLineAd { "Offer", "https://ads.example.com", "", 0 });
    tick();
    EXPECT_EQ(frm.StatusBar->PanelText(2), "Offer");
    EXPECT_EQ(fetches.size(), 1);
    tick();
    EXPECT_EQ(fetches.size(), 2);
}

TEST_F(Advertisement, AFetchWithoutResultStartsNoOtherAndKeepsThePanel)
{
    TfrmMain& frm = createWindow();
    frm.StatusBar->SetPanelText(2, "earlier");
    // Twelve ticks make three minutes, yet a fetch that never answers must not be followed by
    // another, and the panel keeps its earlier text.
    for (int i = 0; i < 12; ++i)
        tick();
    EXPECT_EQ(fetches.size(), 1);
    EXPECT_EQ(frm.StatusBar->PanelText(2), "earlier");
}

// ---- start-up and users ----

TEST_F(MainWindow, FirstStartWithoutUsersStillShowsDateCaptionAndTimer)
{
    // Three start-up rows in seq order: one with UserRequired=1, a plain one, and one whose form
    // class is not registered. No current user is set.
    addDoc(2, 1, 1, 1, "Needs a user", "frmNavProbe", "STARTUP", "UserRequired=1");
    addDoc(3, 1, 1, 2, "Welcome", "frmNavProbe", "STARTUP");
    addDoc(4, 1, 1, 3, "Broken", "frmMissing", "STARTUP");
    TfrmMain& frm = createWindow();

    EXPECT_TRUE(shown("You must enter a User before using this feature."));
    // The refusal and the missing form are both reported, while doc 3 still runs.
    EXPECT_EQ(executedDocs, QList<int> { 3 }) << "the refusal stops neither the other start-up actions";
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const ui::ShownMessage& m) {
        return m.text.startsWith("Form Class Doesn't Exist!!\r\nfrmMissing");
    }));
    EXPECT_TRUE(frm.StatusBar->PanelText(0).startsWith("Today is "));
    EXPECT_EQ(frm.windowTitle(), "Tessaline - ");
    EXPECT_TRUE(frm.Timer->isActive());
    // The 15000 ms interval is the basis for TicksPerMinute being 4 in the advertisement tests.
    EXPECT_EQ(frm.Timer->interval(), 15000);
}

TEST_F(MainWindow, FirstShowAsksToAddAUser)
{
    const QString question
        = "There are currently no Users setup in Tessaline. Would you like to add a User now?";
    const struct {
        ui::Answer answer;
        bool dialogOpened;
    } cases[] = { { ui::Answer::No, false }, { ui::Answer::Yes, true } };
    // A fresh window per answer. With Yes, the window tries to open the user dialog, which this
    // fixture does not register, so the missing-form message proves the attempt.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        TfrmMain& frm = createWindow();
        messages.clear();
        nextAnswer = c.answer;
        frm.FormShow();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front().kind, ui::MessageKind::Confirmation);
        EXPECT_EQ(messages.front().text, question);
        // Without the user dialog the missing form is reported as the dispatcher reports one.
        EXPECT_EQ(shown("Form Class Doesn't Exist!!\r\nfrmEdtuser"), c.dialogOpened);
        window.reset();
    }

    // Once a user exists, showing the window must not ask the question.
    addUser("Ann", "Lee");
    messages.clear();
    createWindow().FormShow();
    EXPECT_FALSE(shown(question));
}

// The first question waits until the window has been drawn, so that it has a window behind it;
// drawing the window again asks nothing more.
TEST_F(MainWindow, FirstShowAsksOnceTheWindowHasBeenDrawn)
{
    const QString question
        = "There are currently no Users setup in Tessaline. Would you like to add a User now?";
    My->ShowWelcome = false;
    TfrmMain& frm = createWindow();
    messages.clear();
    nextAnswer = ui::Answer::No;

    bool drawnBeforeAsked = false;
    int paints = 0;
    // Counts paint events reaching the main window; returning false lets each paint go on
    // normally.
    struct PaintCounter : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &paints;
    frm.installEventFilter(&counter);
    // Records, at the moment the question is shown, whether any paint had already happened.
    ui::setMessageAnswerer([&](const ui::ShownMessage& m) {
        messages.push_back(m);
        drawnBeforeAsked = paints > 0;
        return nextAnswer;
    });

    frm.show();
    // The question comes after show returns, so QTRY waits for it.
    QTRY_VERIFY(shown(question));
    EXPECT_TRUE(drawnBeforeAsked);

    // A repaint and a hide-and-show draw the window again. processEvents then flushes anything
    // queued, so a second question would already be counted.
    frm.repaint();
    frm.hide();
    frm.show();
    QTRY_VERIFY(paints > 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                  [&](const ui::ShownMessage& m) { return m.text == question; }),
        1);
    frm.removeEventFilter(&counter);
}

class UserMenu : public MainWindow
{
protected:
    // The doubles are registered under the class names the user menu opens. One start-up row
    // exists, and Ann is made the current user.
    void SetUp() override
    {
        MainWindow::SetUp();
        registerFormAs<TfrmUserDialogDouble>("TfrmEdtuser");
        registerFormAs<TfrmUserPickerDouble>("TfrmBrwsUser");
        addDoc(2, 1, 1, 1, "Start page", "frmNavProbe", "STARTUP");
        CurrentUserId = ann = addUser("Ann", "Lee");
    }

    // Kept so each case can restore Ann as the current user before the next one.
    int ann = 0;
};

TEST_F(UserMenu, AChangedUserClosesEmbeddedFormsAndRunsTheStartUpActionsAgain)
{
    const struct {
        const char* menuItem;
        const char* caption;
    } cases[] = { { "UserSelectUser", "Tessaline - Bob Roe" }, { "UserAddNewUser", "Tessaline - Cy New" } };
    const int bob = addUser("Bob", "Roe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menuItem);
        TfrmMain& frm = createWindow();
        // Creating the window ran the start-up action once and embedded its form.
        ASSERT_EQ(executedDocs, QList<int> { 2 });
        ASSERT_EQ(OpenForms.size(), 1);
        QPointer<QWidget> embedded = OpenForms.first().data();

        pickedUserId = bob;
        nextFirst = "Cy";
        nextLast = "New";
        ASSERT_TRUE(frm.ClickMenuItem(c.menuItem));

        EXPECT_EQ(frm.windowTitle(), c.caption);
        // The new user's id is also saved as the CurrentUserId setting.
        EXPECT_EQ(Data->GetSetting("CurrentUserId"), QString::number(CurrentUserId));
        EXPECT_NE(CurrentUserId, 0);
        EXPECT_TRUE(embedded.isNull()) << "the previous user's embedded form is closed";
        EXPECT_EQ(executedDocs, QList<int>({ 2, 2 })) << "the start-up actions run for the new user";
        EXPECT_EQ(statusStarts, QList<int> { ann }) << "the status sweep runs once per program run";
        // The window, embedded forms, logs and current user are all reset, so the second case
        // starts exactly like the first.
        window.reset();
        CloseAllOpenForms();
        executedDocs.clear();
        statusStarts.clear();
        CurrentUserId = ann;
    }
    // The add-new case inserted Cy New as the newest row, and the dialog double wrote the surname.
    EXPECT_EQ(text("SELECT LASTNAME FROM [USER] ORDER BY USERID DESC LIMIT 1"), "New");
}

TEST_F(UserMenu, AChangedUserGetsTheirOwnDisputeCounts)
{
    const int bob = addUser("Bob", "Roe");
    // Bob has one item with status 2 and two with status 3, read here as one due and two over due.
    // Ann has one with status 2.
    for (const char* status : { "2", "3", "3" })
        exec(QString("INSERT INTO USERDISPUTEITEM (USERID, STATUSID) VALUES (%1, %2)").arg(bob).arg(status));
    exec(QString("INSERT INTO USERDISPUTEITEM (USERID, STATUSID) VALUES (%1, 2)").arg(ann));
    const struct {
        const char* menuItem;
        const char* text;
    } cases[]
        = { { "UserSelectUser", "1 Due and 2 Over Due" }, { "UserAddNewUser", "Credit Improvement Center" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menuItem);
        TfrmMain& frm = createWindow();
        // Stands in for Ann's earlier sweep text, so the check shows it is replaced for the new
        // user.
        frm.StatusBar->SetPanelText(1, "1 Due"); // what the sweep showed for the first user
        pickedUserId = bob;
        nextFirst = "Cy";
        nextLast = "New";
        ASSERT_TRUE(frm.ClickMenuItem(c.menuItem));
        EXPECT_EQ(frm.StatusBar->PanelText(1), QString(c.text));
        window.reset();
        CurrentUserId = ann;
    }
}

TEST_F(UserMenu, TheSweepsTextForAUserNoLongerCurrentIsNotShown)
{
    const int bob = addUser("Bob", "Roe");
    const QString overDue
        = "INSERT INTO USERDISPUTEITEM (USERID, STATUSID, DATEDUE) VALUES (%1, 3, '2020-01-01')";
    // Bob gets one item past its due date, and Ann gets two with status 2.
    exec(overDue.arg(bob));
    for (int i = 0; i < 2; ++i)
        exec(QString("INSERT INTO USERDISPUTEITEM (USERID, STATUSID) VALUES (%1, 2)").arg(ann));
    realStatusSweep = true;
    TfrmMain& frm = createWindow();
    pickedUserId = bob;
    // The user changes right after creation, while Ann's sweep may still be running.
    ASSERT_TRUE(frm.ClickMenuItem("UserSelectUser")); // before the sweep's text has arrived
    // The sweep thread is freed only after its text was delivered.
    QTRY_VERIFY(qApp->findChildren<TThreadUpdate*>().isEmpty());
    // Bob's count is shown; the panel must not be overwritten with Ann's text when her sweep
    // finishes.
    EXPECT_EQ(frm.StatusBar->PanelText(1), QString("1 Over Due"));
}

TEST_F(UserMenu, EditingTheCurrentUserRenewsTheCaption)
{
    TfrmMain& frm = createWindow();
    nextFirst = "Anne";
    nextLast = "Lee-Smith";
    ASSERT_TRUE(frm.ClickMenuItem("UserEditCurrentUser"));
    EXPECT_EQ(frm.windowTitle(), "Tessaline - Anne Lee-Smith");
    // Only the start-up run from window creation is logged.
    EXPECT_EQ(executedDocs, QList<int> { 2 }) << "editing does not restart anything";
}

TEST_F(MainWindow, UserMenuWithoutItsFormsReportsTheMissingForm)
{
    CurrentUserId = addUser("Ann", "Lee");
    // This fixture registers neither user form, so each menu entry must report its missing form
    // and leave the caption as it was.
    TfrmMain& frm = createWindow();
    const struct {
        const char* menuItem;
        const char* message;
    } cases[] = { { "UserSelectUser", "Form Class Doesn't Exist!!\r\nfrmBrwsUser" },
        { "UserEditCurrentUser", "Form Class Doesn't Exist!!\r\nfrmEdtuser" },
        { "UserAddNewUser", "Form Class Doesn't Exist!!\r\nfrmEdtuser" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menuItem);
        messages.clear();
        ASSERT_TRUE(frm.ClickMenuItem(c.menuItem));
        EXPECT_TRUE(shown(c.message));
        EXPECT_EQ(frm.windowTitle(), "Tessaline - Ann Lee");
    }
}

// ---- help ----

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // The slot's name must match the method name passed to setUrlHandler.
    void open(const QUrl& url) { urls << url; }
};

TEST_F(MainWindow, HelpPagesOpenFromTheProgramFolder)
{
    UrlCatcher catcher;
    // File URLs go to the catcher instead of the desktop, so the expected page path can be
    // compared exactly.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    TfrmMain& frm = createWindow();
    const struct {
        const char* menuItem;
        const char* page;
    } cases[] = { { "QuickStart1", "QuickStart.html" }, { "Overview1", "Overview.html" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menuItem);
        catcher.urls.clear();
        ASSERT_TRUE(frm.ClickMenuItem(c.menuItem));
        EXPECT_EQ(catcher.urls, QList<QUrl> { QUrl::fromLocalFile(My->AppPath + c.page) });
    }
    QDesktopServices::unsetUrlHandler("file");
}

TEST_F(MainWindow, CheckForUpdatesStartsTheUpdaterWhenItIsThere)
{
    TfrmMain& frm = createWindow();
    messages.clear();
    ASSERT_TRUE(frm.ClickMenuItem("CheckforUpdates1"));
    ASSERT_EQ(messages.size(), 1u) << "without an updater the user learns where updates come from";
    EXPECT_EQ(messages[0].kind, ui::MessageKind::Information);
    EXPECT_EQ(messages[0].text,
        "Updates of Tessaline come with your system's software updates: install them with your "
        "distribution's package manager.");
    messages.clear();

    // An executable shell script that creates a file named ran; that file showing up in the temp
    // folder proves the updater was started.
    QFile updater(temp.file("Rumbrel"));
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    updater.write("#!/bin/sh\ntouch ran\n");
    updater.close();
    // Owner execute permission is needed, or the file could not be run as a program.
    updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(frm.ClickMenuItem("CheckforUpdates1"));
    QTRY_VERIFY(QFile::exists(temp.file("ran")));
    EXPECT_TRUE(messages.empty());
}

// The window opens over most of the screen the first time, and where the user left it after that.
TEST_F(MainWindow, OpensAtItsLastSizeAndOverMostOfTheScreenTheFirstTime)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    TfrmMain& first = createWindow();
    // The first window must be at least 80 percent of the available width, but no more than 800 is
    // required. For example, on a 1920-wide screen it must be at least 800 wide.
    EXPECT_GE(first.width(), std::min(room.width() * 8 / 10, 800)) << "more than a small box";
    EXPECT_LE(first.width(), room.width());
    EXPECT_LE(first.height(), room.height());

    first.show();
    first.resize(700, 500);
    QTRY_COMPARE(first.size(), QSize(700, 500));
    // Closing the shown window is what leaves its size for the next one; the second window must
    // open at 700 by 500.
    first.close();
    window.reset();

    TfrmMain& again = createWindow();
    EXPECT_EQ(again.size(), QSize(700, 500));
}

#include "MainWindowTest.moc"
