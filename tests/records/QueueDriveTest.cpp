// The queue screen in the running program: the main window on the shipped navigator, Manage
// Disputes opened from the tree, a dispute moved on with Next, and its letter printed to a PDF
// file through Print Pending.
#include "tests/records/QueueFixture.h"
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
        ClearFormRegistry();
        RegisterCoreForms();
        RegisterRecordForms();
        RegisterLetterForms();
        SetZephlinChannelNameOverride(temp.file(QStringLiteral("zephlin")));
        Data->SetSetting(QStringLiteral("CurrentUserId"), QString::number(consumer));
    }

    void TearDown() override
    {
        window.reset();
        delete ZEPHLINMSGS;
        SetZephlinChannelNameOverride(QString());
        ClearFormRegistry();
        QueueFixture::TearDown();
    }

    TfrmMain& createWindow()
    {
        ActionDocList->Clear();
        Data->LoadActions();
        window = test::startOfflineMainWindow();
        window->resize(1000, 760);
        window->show();
        return *window;
    }

    std::unique_ptr<TfrmMain> window;
};

} // namespace

TEST_F(QueueDrive, NextAndPrintPendingMoveTheDisputeAndRecordItsLetter)
{
    const int id = addDispute({ "Alpha Bank", mailA, 1 });
    addDispute({ "Beta Card", hand, 2, 1, "2026-02-01 08:00:00" });
    TfrmMain& frm = createWindow();
    ASSERT_EQ(CurrentUserId, consumer);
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
    QTest::mouseClick(first->viewport(), Qt::LeftButton, {}, first->visualItemRect(row).center());
    ASSERT_EQ(screen->CurrentQueue, first);
    auto* next = screen->findChild<QToolButton*>(QStringLiteral("tbNext"));
    ASSERT_NE(next, nullptr);
    QTest::mouseClick(next, Qt::LeftButton);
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
    screen.release();
    QTest::mouseClick(queues->btnClose, Qt::LeftButton);
    EXPECT_TRUE(messages.empty());
}

TEST_F(QueueDrive, ChoosingAnotherUserAsksBeforeDroppingWaitingMoves)
{
    addDispute({ "Alpha Bank", mailA, 1 });
    TfrmMain& frm = createWindow();
    test::clickNavigatorEntry(frm, QStringLiteral("Manage Disputes"));
    QPointer<TfrmBrwsUserQueue> queues = frm.findChild<TfrmBrwsUserQueue*>();
    ASSERT_FALSE(queues.isNull());
    QTreeWidget* first = queues->QueueList(1);
    first->setCurrentItem(first->topLevelItem(0), 0, QItemSelectionModel::ClearAndSelect);
    queues->actNext->trigger();
    ASSERT_EQ(queues->CountNeedsPrinting(), 1);

    const auto pickAnn = [](TfrmBrwsUser* picker) {
        picker->Query->Locate("LASTNAME", "Lee");
        picker->btnOK->click();
    };
    messages.clear();
    answers = { ui::Answer::No };
    test::onNextModalForm<TfrmBrwsUser>(pickAnn);
    frm.UserSelectUserClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QueueText::DropWaitingMoves);
    EXPECT_EQ(CurrentUserId, consumer) << "the user stays";
    ASSERT_FALSE(queues.isNull());
    EXPECT_EQ(queues->CountNeedsPrinting(), 1);

    answers = { ui::Answer::Yes };
    test::onNextModalForm<TfrmBrwsUser>(pickAnn);
    frm.UserSelectUserClick();
    EXPECT_EQ(CurrentUserId, userId);
    EXPECT_TRUE(queues.isNull()) << "the screen of the previous user is gone";
}
