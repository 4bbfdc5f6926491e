// The main window with the shipped navigation, as a user meets it: two embedded lists opened one
// after the other from the menus, at 640x480 and maximised. Screenshots go to the test's folder.
#include "tests/records/RecordsFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/MainWindowDrive.h"

#include "core/views/ZephlinMsg.h"
#include "core/forms/uBaseEmbeddedClosableDBBrowse.h"
#include "core/main/uMain.h"
#include "core/main/uZEPHLINMSGS.h"
#include "platform/ui/DBGrid.h"
#include "records/RecordForms.h"
#include "records/uBrwsBureau.h"
#include "records/uBrwsUserBureau.h"

#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

using namespace tsln;

namespace
{

QAction* findEntry(const QList<QAction*>& actions, const QString& shown)
{
    for (QAction* action : actions) {
        QString text = action->text();
        text.remove('&');
        if (text == shown && !action->menu())
            return action;
        if (action->menu())
            if (QAction* found = findEntry(action->menu()->actions(), shown))
                return found;
    }
    return nullptr;
}

class EmbeddedLists : public test::RecordsFixture
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        // Pointing the message channel name at a file in the test's temporary folder keeps it per
        // test; TearDown sets it back to an empty name.
        SetZephlinChannelNameOverride(temp.file("zephlin"));
        // The registry is emptied before the record forms are registered, so only they can be
        // opened here; TearDown empties it again for the next test.
        ClearFormRegistry();
        RegisterRecordForms();
        // The user-bureau row for this user gives "My Credit Bureaus" one row, which the Enter
        // test opens.
        CurrentUserId = addUser("Ann", "Lee");
        exec(QString("INSERT INTO USERBUREAU (USERID, DSPBUREAUNAME) VALUES (%1, 'Experian')")
                 .arg(CurrentUserId));
        // Clearing first leaves the action list holding only what LoadActions reads from this
        // test's database.
        ActionDocList->Clear();
        Data->LoadActions();
        // The window is started last, once the forms, user and actions it shows are in place.
        window = test::startOfflineMainWindow();
    }

    void TearDown() override
    {
        // The window goes first, while ZEPHLINMSGS and the form registry it used still exist.
        window.reset();
        delete ZEPHLINMSGS;
        SetZephlinChannelNameOverride(QString());
        ClearFormRegistry();
        RecordsFixture::TearDown();
    }

    void open(const QString& entry)
    {
        // Searches every menu of the menu bar. A failed ASSERT returns only from open, so the
        // calling test carries on and fails at its own null checks.
        QAction* action = findEntry(window->menuBar()->actions(), entry);
        ASSERT_NE(action, nullptr) << entry.toStdString();
        action->trigger();
    }

    void screenshot(const QString& name)
    {
        // grab renders the window as it stands; a failed save is reported but does not stop the
        // test.
        EXPECT_TRUE(window->grab().save(temp.file(name + ".png"))) << name.toStdString();
    }

    // The form in front shows its whole box, title, grid, tool bar and Close button.
    void expectWhole(TfrmBaseEmbeddedClosableDBBrowse* front)
    {
        ASSERT_TRUE(front->isVisible());
        // The front form fills the main window's pnlMain exactly, starting at its top-left corner.
        EXPECT_EQ(front->geometry(), QRect(QPoint(0, 0), window->pnlMain->size()));
        // The form's own pnlMain is the box that holds the title, grid, tool bar and button.
        const QRect box = front->pnlMain->geometry();
        EXPECT_TRUE(front->rect().contains(box)) << "box " << box.width() << "x" << box.height();
        for (QWidget* part : std::initializer_list<QWidget*> {
                 front->DBGrid, front->Navigator, static_cast<QWidget*>(front->btnClose) }) {
            SCOPED_TRACE(part->objectName().toStdString());
            EXPECT_TRUE(part->isVisible());
            // Each part must lie inside the box, so nothing is cut off at its edge.
            EXPECT_TRUE(box.contains(test::rectIn(*part, *front)));
            // A part shown smaller than its minimum size hint would be squeezed even though it
            // lies inside the box.
            EXPECT_GE(part->width(), part->minimumSizeHint().width());
            EXPECT_GE(part->height(), part->minimumSizeHint().height());
        }
        EXPECT_GE(front->btnClose->width(), front->btnClose->sizeHint().width()) << "\"Close\" whole";
    }

    // Owned by the fixture and destroyed first in TearDown.
    std::unique_ptr<TfrmMain> window;
};

TEST_F(EmbeddedLists, TheListInFrontHidesTheOthersAndStaysWholeAtEverySize)
{
    window->show();
    // Resizing after show, then waiting with QTRY_COMPARE, allows for the window system applying
    // the size later.
    window->resize(640, 480);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTRY_COMPARE(window->size(), QSize(640, 480));

    // The second list opened becomes the front one; the first stays open behind it.
    open("Credit Bureau Directory");
    open("My Credit Bureaus");
    // qobject_cast yields null if no open form has that class, which the ASSERTs below catch.
    auto* directory = qobject_cast<TfrmBrwsBureau*>(FindOpenForm("TfrmBrwsBureau"));
    auto* mine = qobject_cast<TFrmBrwsUserBureau*>(FindOpenForm("TFrmBrwsUserBureau"));
    ASSERT_NE(directory, nullptr);
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(directory->isVisible()) << "the list behind is hidden, its title does not show through";
    {
        SCOPED_TRACE("640x480");
        // Waits for the layout to settle after opening, until the box fits inside the main panel.
        QTRY_VERIFY(mine->pnlMain->width() <= window->pnlMain->width());
        expectWhole(mine);
        screenshot("embedded-640x480");
    }
    {
        SCOPED_TRACE("maximised");
        window->showMaximized();
        // Maximising takes effect asynchronously, so both the window and the form's new size are
        // waited for.
        QTRY_VERIFY(window->width() > 640);
        QTRY_COMPARE(mine->size(), window->pnlMain->size());
        expectWhole(mine);
        const QSize design = mine->DesignSize();
        // Expected box: three quarters of the form, rounded, at least the design size, at most the
        // form. For a 1600 px form with an 800 px design, lround(1200) = 1200 and min(1600,
        // max(1200, 800)) = 1200; for 1000 px, 750 rises to 800. It is checked only when the form
        // is at least as wide as its design.
        if (mine->width() >= design.width()) {
            EXPECT_EQ(mine->pnlMain->width(),
                std::min(mine->width(), std::max(int(std::lround(mine->width() * 0.75)), design.width())))
                << "the box grows with the window";
            EXPECT_EQ(mine->pnlMain->height(),
                std::min(mine->height(), std::max(int(std::lround(mine->height() * 0.75)), design.height())));
        }
        // One pixel of slack allows for rounding when the spare width is odd.
        EXPECT_NEAR(mine->pnlMain->geometry().center().x(), mine->rect().center().x(), 1) << "centred";
        screenshot("embedded-maximised");
    }
    {
        SCOPED_TRACE("closing the front one brings back the one behind");
        // The QPointer becomes null once the form is deleted, which may happen only after the
        // click returns; hence the QTRY wait.
        QPointer<TFrmBrwsUserBureau> closed(mine);
        mine->btnClose->click();
        QTRY_VERIFY(closed.isNull());
        EXPECT_TRUE(directory->isVisible());
        expectWhole(directory);
        screenshot("embedded-after-close");
    }
    {
        SCOPED_TRACE("opening the one behind again brings it to the front");
        // The earlier form was destroyed, so this opens a new one, which FindOpenForm then finds.
        open("My Credit Bureaus");
        auto* again = qobject_cast<TFrmBrwsUserBureau*>(FindOpenForm("TFrmBrwsUserBureau"));
        ASSERT_NE(again, nullptr);
        // Opening a list that is already open brings that same instance to the front and hides the
        // other one.
        open("Credit Bureau Directory");
        EXPECT_TRUE(directory->isVisible());
        EXPECT_FALSE(again->isVisible());
    }
}

// Keyboard in the running program: Enter on a list row opens it, and the tool bar is reachable.
TEST_F(EmbeddedLists, EnterOnARowOpensItAndTheToolBarTakesTheFocus)
{
    window->show();
    // Key clicks go to the focus widget, so the window must be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    open("My Credit Bureaus");
    auto* mine = qobject_cast<TFrmBrwsUserBureau*>(FindOpenForm("TFrmBrwsUserBureau"));
    ASSERT_NE(mine, nullptr);
    QString opened;
    // The handler is installed before the key press because the edit dialog runs modally and would
    // otherwise block the test.
    test::onNextModal([&](QWidget* modal) {
        opened = modal->windowTitle();
        modal->close();
    });
    mine->DBGrid->setFocus();
    // Return on the grid's row, the user-bureau row from SetUp, should open its edit dialog.
    QTest::keyClick(mine->DBGrid, Qt::Key_Return);
    EXPECT_EQ(opened, "Edit Credit Bureau");

    // The modal dialog took the activation, so the window is made active again before focus is
    // moved.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    mine->DBGrid->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), mine->DBGrid);
    QStringList reached;
    // At most 12 Tabs, stopping early if focus leaves the application; any widget inside the
    // Navigator that gets the focus counts as reached.
    for (int i = 0; i < 12 && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() && mine->Navigator->isAncestorOf(QApplication::focusWidget()))
            reached << QApplication::focusWidget()->objectName();
    }
    EXPECT_FALSE(reached.isEmpty()) << "no tool bar button takes the focus";
}

} // namespace
