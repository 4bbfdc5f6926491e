// The queue screen in the running program: the main window on the shipped navigator, Manage
// Disputes opened from the tree, a dispute moved on with Next, and its letter printed to a PDF
// file through Print Pending.
#include "tests/records/QueueFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/MainWindowDrive.h"

#include "core/views/CoreForms.h"
#include "core/views/ZephlinMsg.h"
#include "core/data/uConsts.h"
#include "core/main/uMain.h"
#include "core/main/uZEPHLINMSGS.h"
#include "letters/LetterForms.h"
#include "platform/db/Query.h"
#include "records/RecordForms.h"
#include "records/uBrwsUser.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using namespace tsln;
using tsln::test::QueueFixture;
using tsln::test::StoredQueue;

namespace
{

class QueueDrive : public QueueFixture
{
protected:
    void SetUp() override
    {
        QueueFixture::SetUp();
        // The registry is emptied and filled with the core, record and letter forms, giving the
        // window the forms it opens from the navigator; TearDown empties it again for later tests.
        ClearFormRegistry();
        RegisterCoreForms();
        RegisterRecordForms();
        RegisterLetterForms();
        // The message channel is placed in the test folder, so this test uses a channel of its
        // own.
        SetZephlinChannelNameOverride(temp.file(QStringLiteral("zephlin")));
        // The window reads this setting as its current user, as the first check after createWindow
        // confirms.
        Data->SetSetting(QStringLiteral("CurrentUserId"), QString::number(consumer));
    }

    void TearDown() override
    {
        // The window goes first, then the messaging global and the channel override, the reverse
        // of setup.
        window.reset();
        delete ZEPHLINMSGS;
        SetZephlinChannelNameOverride(QString());
        ClearFormRegistry();
        QueueFixture::TearDown();
    }

    TfrmMain& createWindow()
    {
        // The action list is emptied and reloaded so the window starts from the database's
        // actions.
        ActionDocList->Clear();
        Data->LoadActions();
        window = test::startOfflineMainWindow();
        window->resize(1000, 760);
        window->show();
        return *window;
    }

    std::unique_ptr<TfrmMain> window;
};

// Rows of the list that show whole in its viewport.
int wholeRows(const QTreeWidget& list)
{
    // Counts only rows whose whole rectangle lies inside the viewport; partly shown or
    // scrolled-away rows don't count.
    int rows = 0;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.viewport()->rect().contains(list.visualItemRect(list.topLevelItem(i))))
            ++rows;
    return rows;
}

} // namespace

TEST_F(QueueDrive, NextAndPrintPendingMoveTheDisputeAndRecordItsLetter)
{
    const int id = addDispute({ "Alpha Bank", mailA, 1 });
    addDispute({ "Beta Card", hand, 2, 1, "2026-02-01 08:00:00" });
    TfrmMain& frm = createWindow();
    ASSERT_EQ(CurrentUserId, consumer);
    // Messages raised while the window loaded are dropped so later checks see only the test's own.
    messages.clear(); // the test folder has no navigator pictures

    test::clickNavigatorEntry(frm, QStringLiteral("Manage Disputes"));
    auto* queues = frm.findChild<TfrmBrwsUserQueue*>();
    ASSERT_NE(queues, nullptr) << "the screen is embedded in the main window";
    ASSERT_TRUE(queues->isVisible());
    screen.reset(queues); // the tests' helpers work on it; the fixture frees it
    EXPECT_EQ(accounts(1), QStringList({ "Alpha Bank" }));
    EXPECT_EQ(accounts(2), QStringList({ "Beta Card" }));

    // The user clicks the row, then the Next button beside the list.
    QTreeWidget* first = screen->QueueList(1);
    QTreeWidgetItem* row = rowOf(1, "Alpha Bank");
    ASSERT_NE(row, nullptr);
    // A real click at the row's centre makes the first list the current queue, as the next check
    // confirms.
    QTest::mouseClick(first->viewport(), Qt::LeftButton, {}, first->visualItemRect(row).center());
    ASSERT_EQ(screen->CurrentQueue, first);
    auto* next = screen->findChild<QToolButton*>(QStringLiteral("tbNext"));
    ASSERT_NE(next, nullptr);
    QTest::mouseClick(next, Qt::LeftButton);
    // Alpha Bank joins queue 2 after Beta Card as a waiting move while it stays stored in queue 1.
    EXPECT_EQ(accounts(2), QStringList({ "Beta Card", "Alpha Bank" }));
    EXPECT_EQ(stored(id), (StoredQueue { 1, 1, 1 }));
    ASSERT_TRUE(screen->btnPrintPending->isEnabled());

    test::onNextModalForm<TfrmPrintQue>([](TfrmPrintQue* queue) {
        QTest::mouseClick(queue->btnPrintAll, Qt::LeftButton);
        QTest::mouseClick(queue->btnClose, Qt::LeftButton);
    });
    QTest::mouseClick(screen->btnPrintPending, Qt::LeftButton);

    EXPECT_EQ(stored(id), (StoredQueue { 2, StatusOnTrack, 1 }));
    EXPECT_FALSE(screen->btnPrintPending->isEnabled());
    EXPECT_FALSE(waitingImage(rowOf(2, "Alpha Bank")));
    EXPECT_GT(QFileInfo(pdfPath).size(), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT TITLE || ' to ' || RCPNAME FROM USERPRINTHIST WHERE USERID = %1")
                       .arg(consumer)),
        "First Dispute Letter to Mailhouse Credit");
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM USERPRINTITEMHISTORY WHERE ITEMTYPE = 'DISPUTE' AND ITEMID = %1")
                         .arg(id)),
        1);
    EXPECT_EQ(errors(), std::vector<QString>());

    // Closing the screen asks nothing now: no move waits.
    messages.clear();
    // Released first so the fixture no longer holds the screen that the Close button acts on.
    screen.release();
    QTest::mouseClick(queues->btnClose, Qt::LeftButton);
    // No question comes because no move waits after printing.
    EXPECT_TRUE(messages.empty());
}

TEST_F(QueueDrive, ChoosingAnotherUserKeepsTheWaitingMoves)
{
    addDispute({ "Alpha Bank", mailA, 1 });
    TfrmMain& frm = createWindow();
    test::clickNavigatorEntry(frm, QStringLiteral("Manage Disputes"));
    // A guarded pointer reveals whether the screen is destroyed when another user is chosen.
    QPointer<TfrmBrwsUserQueue> queues = frm.findChild<TfrmBrwsUserQueue*>();
    ASSERT_FALSE(queues.isNull());
    QTreeWidget* first = queues->QueueList(1);
    first->setCurrentItem(first->topLevelItem(0), 0, QItemSelectionModel::ClearAndSelect);
    queues->actNext->trigger();
    ASSERT_EQ(queues->CountNeedsPrinting(), 1);

    test::onNextModalForm<TfrmBrwsUser>([](TfrmBrwsUser* picker) {
        picker->Query->Locate("LASTNAME", "Lee");
        picker->btnOK->click();
    });
    frm.UserSelectUserClick();
    EXPECT_EQ(CurrentUserId, userId);
    EXPECT_TRUE(queues.isNull()) << "the screen of the previous user is gone";
    // The screen is gone, yet its waiting move stays in the database.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WAITINGMOVE")), 1);
}

// The window grows from 1366x768 to 1920x1080: every queue, and a queue expanded alone, shows
// more rows; the moves and the buttons stay whole.
TEST_F(QueueDrive, TheQueuesShowMoreRowsInALargerWindow)
{
    // 80 and 30 disputes are more rows than the lists can show at 1366x768, so larger windows can
    // show more of them.
    for (int i = 1; i <= 80; ++i)
        addDispute({ QStringLiteral("First %1").arg(i), mailA, 1 });
    for (int i = 1; i <= 30; ++i)
        addDispute({ QStringLiteral("Follow %1").arg(i), mailA, 2, 1, "2026-02-01 08:00:00" });
    TfrmMain& frm = createWindow();
    test::clickNavigatorEntry(frm, QStringLiteral("Manage Disputes"));
    auto* queues = frm.findChild<TfrmBrwsUserQueue*>();
    ASSERT_NE(queues, nullptr);
    QTreeWidget* first = queues->QueueList(1);
    QTreeWidget* second = queues->QueueList(2);

    struct Shown {
        int first = 0;
        int second = 0;
    };
    const auto showAt = [&](const QSize& size, const QString& shot) {
        frm.resize(size);
        // Waits until the resize has taken effect and the screen fills pnlMain, then lets pending
        // layout run before anything is measured.
        QTRY_COMPARE(frm.size(), size);
        QTRY_COMPARE(queues->size(), frm.pnlMain->size());
        QCoreApplication::processEvents();
        // Screenshots are saved only when TSLN_SHOTS names a folder.
        if (qEnvironmentVariableIsSet("TSLN_SHOTS"))
            frm.grab().save(qEnvironmentVariable("TSLN_SHOTS") + "/" + shot + ".png");
        const QRect box = queues->pnlMain->geometry();
        // The Close button, Print Pending and the scroll box must each lie wholly inside pnlMain,
        // mapped into the screen's coordinates.
        for (const QWidget* part : { static_cast<const QWidget*>(queues->btnClose),
                 static_cast<const QWidget*>(queues->btnPrintPending),
                 static_cast<const QWidget*>(queues->ScrollBox1) })
            EXPECT_TRUE(box.contains(test::rectIn(*part, *queues))) << part->objectName().toStdString();
        const QWidget* content = queues->ScrollBox1->widget();
        EXPECT_TRUE(content->rect().contains(test::rectIn(*queues->pnlControls, *content)))
            << "the moves are whole";
    };

    showAt(QSize(1366, 768), QStringLiteral("queue-1366x768"));
    const Shown small { wholeRows(*first), wholeRows(*second) };
    showAt(QSize(1920, 1080), QStringLiteral("queue-1920x1080"));
    const Shown large { wholeRows(*first), wholeRows(*second) };
    EXPECT_GE(small.first, 3);
    EXPECT_GT(large.first, small.first);
    EXPECT_GT(large.second, small.second);

    // Expanding the first queue alone must show more rows than the large unexpanded view, and more
    // again at the larger size.
    queues->QueueButtons[0]->click();
    showAt(QSize(1366, 768), QStringLiteral("queue-expanded-1366x768"));
    const int expandedSmall = wholeRows(*first);
    showAt(QSize(1920, 1080), QStringLiteral("queue-expanded-1920x1080"));
    EXPECT_GT(expandedSmall, large.first);
    EXPECT_GT(wholeRows(*first), expandedSmall);
}
