// Print Pending: one letter per letter and bureau with its owners, the earlier letters attached
// once, and the disputes saved in their new queues only for what was printed.
#include "tests/records/QueueFixture.h"

#include "core/data/uConsts.h"
#include "tests/support/WrittenFiles.h"

#include <QFileInfo>

using namespace tsln;
using tsln::test::QueueDispute;
using tsln::test::QueueFixture;
using tsln::test::QueueRow;
using tsln::test::StoredQueue;
using ui::Answer;

namespace
{

class PrintPending : public QueueFixture
{
protected:
    // Moves the disputes on with Next, each from the queue it is shown in.
    void next(const QList<std::pair<int, QString>>& rows)
    {
        // Each pair gives the queue the dispute is shown in and its account; Next then makes it
        // wait in the following queue for its letter.
        for (const auto& [queue, acct] : rows) {
            select(queue, acct);
            screen->actNext->trigger();
        }
    }

    // Formats an owner the way printPending lists a letter's owners, for example owner("DISPUTE",
    // 7) gives "DISPUTE 7".
    QString owner(const char* type, int id) const { return QStringLiteral("%1 %2").arg(type).arg(id); }

    // One USERPRINTHIST row is kept per printed letter; the letter's owners go to
    // USERPRINTHISTITEM.
    int printedLetters() { return int(scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHIST"))); }
};

} // namespace

TEST_F(PrintPending, ThreeDisputesOfOneBureauGetOneLetterAndAllMove)
{
    const int a = addDispute({ "Alpha Bank", mailA, 2, 1, "2026-01-10 08:00:00" });
    const int b = addDispute({ "Beta Card", mailA, 2, 1, "2026-01-11 08:00:00" });
    const int c = addDispute({ "Gamma Loans", mailA, 2, 1, "2026-01-12 08:00:00" });
    openScreen();
    // All three now wait to enter queue 3 at the same bureau, so they share one letter.
    next({ { 2, "Alpha Bank" }, { 2, "Beta Card" }, { 2, "Gamma Loans" } });
    EXPECT_EQ(screen->CountNeedsPrinting(), 3);

    const QList<QueueRow> rows = printPending();
    // The single letter is owned by the bureau and all three disputes, four owners in all, which
    // matches the four USERPRINTHISTITEM rows checked below.
    EXPECT_EQ(rows,
        QList<QueueRow>({ { "Mailhouse Credit", "Follow-Up Dispute Letter",
            { owner("BUREAU", mailA), owner("DISPUTE", a), owner("DISPUTE", b), owner("DISPUTE", c) } } }));
    for (int id : { a, b, c }) {
        SCOPED_TRACE(id);
        EXPECT_EQ(stored(id), (StoredQueue { 3, StatusOnTrack, 1 }));
        EXPECT_FALSE(screen->FindDispute(id)->NeedsPrinting());
    }
    EXPECT_FALSE(waitingImage(rowOf(3, "Alpha Bank")));
    // With nothing left waiting, Print Pending is disabled.
    EXPECT_FALSE(screen->btnPrintPending->isEnabled());
    EXPECT_EQ(printedLetters(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHISTITEM")), 4);
    EXPECT_TRUE(QFileInfo(pdfPath).size() > 0);
    // The letter lists the three accounts.
    const QString body = text(QStringLiteral("SELECT CAST(BODY AS TEXT) FROM USERPRINTHIST"));
    for (const char* acct : { "Alpha Bank", "Beta Card", "Gamma Loans" })
        EXPECT_TRUE(body.contains(QString::fromLatin1(acct))) << acct;
}

TEST_F(PrintPending, TwoBureausGetTwoLettersInLetterThenBureauOrder)
{
    // Loaded (due date order) as: B to queue 3, A to queue 2, A to queue 3.
    const int toDemandB = addDispute({ "Delta B", mailB, 2, 1, "2026-01-01 08:00:00" });
    const int toFollowUpA = addDispute({ "Echo A", mailA, 1, 1, "2026-01-02 08:00:00" });
    const int toDemandA = addDispute({ "Foxtrot A", mailA, 2, 1, "2026-01-03 08:00:00" });
    openScreen();
    next({ { 2, "Delta B" }, { 1, "Echo A" }, { 2, "Foxtrot A" } });

    const QList<QueueRow> rows = printPending();
    // Delta B was loaded first, yet the rows run by letter, First Dispute Letter before Follow-Up,
    // and then by bureau, Mailhouse Credit before Northern Reporting.
    EXPECT_EQ(rows,
        QList<QueueRow>({ { "Mailhouse Credit", "First Dispute Letter",
                              { owner("BUREAU", mailA), owner("DISPUTE", toFollowUpA) } },
            { "Mailhouse Credit", "Follow-Up Dispute Letter",
                { owner("BUREAU", mailA), owner("DISPUTE", toDemandA) } },
            { "Northern Reporting", "Follow-Up Dispute Letter",
                { owner("BUREAU", mailB), owner("DISPUTE", toDemandB) } } }));
    EXPECT_EQ(stored(toFollowUpA).queue, 2);
    EXPECT_EQ(stored(toDemandA).queue, 3);
    EXPECT_EQ(stored(toDemandB).queue, 3);
}

TEST_F(PrintPending, EarlierLettersAreAttachedOncePerRunForDisputesEnteringTheDemandQueue)
{
    const int a = addDispute({ "Alpha Bank", mailA, 2, 1, "2026-01-10 08:00:00" });
    const int b = addDispute({ "Beta Card", mailA, 2, 1, "2026-01-11 08:00:00" });
    const int c = addDispute({ "Gamma Loans", mailA, 1, 1, "2026-01-12 08:00:00" });
    const int shared = addPrintedLetter("First Dispute Letter", { a, b });
    const int own = addPrintedLetter("Extra Letter", { b });
    // Only disputes entering queue 3 carry their earlier letters along, so c, going to queue 2,
    // adds no attachment.
    addPrintedLetter("Letter of the first queue", { c }); // c enters queue 2: nothing attached
    openScreen();
    next({ { 2, "Alpha Bank" }, { 2, "Beta Card" }, { 1, "Gamma Loans" } });

    QList<int> sources;
    const QList<QueueRow> rows = printPending([&sources](TfrmPrintQue* queue) {
        for (TPrintQueItem* item : *queue->Items)
            sources << item->SourceHistId;
        queue->btnPrintAll->click();
    });
    // The shared letter of a and b is attached only once, after the new letters, and attachments
    // have no owners.
    EXPECT_EQ(rows,
        QList<QueueRow>(
            { { "Mailhouse Credit", "First Dispute Letter", { owner("BUREAU", mailA), owner("DISPUTE", c) } },
                { "Mailhouse Credit", "Follow-Up Dispute Letter",
                    { owner("BUREAU", mailA), owner("DISPUTE", a), owner("DISPUTE", b) } },
                { "Mailhouse Credit", "Attachment-First Dispute Letter", {} },
                { "Mailhouse Credit", "Attachment-Extra Letter", {} } }));
    // New letters have source 0; each attachment carries the id of the earlier letter it repeats,
    // in row order.
    EXPECT_EQ(sources, QList<int>({ 0, 0, shared, own }));
    for (int id : { a, b })
        EXPECT_EQ(stored(id).queue, 3);
    EXPECT_EQ(stored(c).queue, 2);
}

TEST_F(PrintPending, PrintingOnlyAnAttachmentMovesNoDispute)
{
    const int a = addDispute({ "Alpha Bank", mailA, 2, 1, "2026-01-10 08:00:00" });
    addPrintedLetter("First Dispute Letter", { a });
    openScreen();
    next({ { 2, "Alpha Bank" } });
    printPending([](TfrmPrintQue* queue) {
        // Row 1 is the attachment, as the previous test's order shows, so only it prints and the
        // dispute's own letter does not.
        queue->PrintQue->setCurrentItem(queue->PrintQue->topLevelItem(1));
        queue->btnPrint->click();
    });
    // With its letter unprinted the dispute stays stored in queue 2 and still waits.
    EXPECT_EQ(stored(a), (StoredQueue { 2, 1, 1 }));
    EXPECT_TRUE(screen->FindDispute(a)->NeedsPrinting());
}

TEST_F(PrintPending, ACancelledPrintSavesNothingAndOffersTheDisputesAgain)
{
    const int a = addDispute({ "Alpha Bank", mailA, 1 });
    openScreen();
    next({ { 1, "Alpha Bank" } });
    // The printer chooser refuses once, which cancels the run; later runs take the default answer.
    printerAnswers = { false };
    printPending();
    EXPECT_EQ(stored(a), (StoredQueue { 1, 1, 1 }));
    EXPECT_EQ(printedLetters(), 0);
    EXPECT_TRUE(waitingImage(rowOf(2, "Alpha Bank")));
    EXPECT_TRUE(screen->btnPrintPending->isEnabled());

    // The next run prints it.
    const QList<QueueRow> rows = printPending();
    EXPECT_EQ(rows.size(), 1);
    EXPECT_EQ(stored(a), (StoredQueue { 2, StatusOnTrack, 1 }));
    EXPECT_FALSE(screen->btnPrintPending->isEnabled());
}

// A letter and the moves it covers are one change: a move that cannot be saved leaves its letter
// unrecorded (the next run prints it again), while the other bureau's letter goes through.
TEST_F(PrintPending, AMoveThatCannotBeSavedLeavesItsLetterUnrecordedAndReports)
{
    const int a = addDispute({ "Alpha Bank", mailA, 1 });
    const int b = addDispute({ "Beta Card", mailA, 1 });
    const int c = addDispute({ "Gamma Loans", mailB, 1 });
    openScreen();
    next({ { 1, "Alpha Bank" }, { 1, "Beta Card" }, { 1, "Gamma Loans" } });
    // The trigger aborts any update of a's row with the given message, so saving a's move fails as
    // a full disk would.
    exec(QStringLiteral(
        "CREATE TRIGGER NOWRITE BEFORE UPDATE ON USERDISPUTEITEM WHEN OLD.USERDISPUTEITEMID = %1 "
        "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
             .arg(a));
    printPending();
    // b shares a's letter to mailA, so b stays back as well even though its own update would
    // succeed.
    for (int id : { a, b }) {
        SCOPED_TRACE(id);
        EXPECT_EQ(stored(id), (StoredQueue { 1, 1, 1 }));
        EXPECT_TRUE(screen->FindDispute(id)->NeedsPrinting());
    }
    EXPECT_EQ(stored(c), (StoredQueue { 2, StatusOnTrack, 1 }));
    EXPECT_FALSE(screen->FindDispute(c)->NeedsPrinting());
    // Only c's letter to mailB was recorded.
    EXPECT_EQ(printedLetters(), 1);
    EXPECT_TRUE(waitingImage(rowOf(2, "Alpha Bank")));
    EXPECT_TRUE(screen->btnPrintPending->isEnabled());
    const auto shown = errors();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("disk is full"))) << shown[0].toStdString();

    // Once the file takes writes again, the next run prints and saves it, once.
    exec(QStringLiteral("DROP TRIGGER NOWRITE"));
    printPending();
    EXPECT_EQ(stored(a), (StoredQueue { 2, StatusOnTrack, 1 }));
    // The second run records only the mailA letter, 2 in all, so c's letter is not printed again.
    EXPECT_EQ(printedLetters(), 2);
}

// With no printer set up the letters go to a PDF file: one job, so the file keeps the letter of
// every bureau, in the queue's order, and the disputes move on only with their letters on disk.
TEST_F(PrintPending, LettersToThreeBureausPrintedToAFileAreAllInIt)
{
    const int mailC = addBureau(QStringLiteral("Western Files"), 3);
    const int a = addDispute({ "Alpha Bank", mailA, 1 });
    const int b = addDispute({ "Beta Card", mailB, 1 });
    const int c = addDispute({ "Gamma Loans", mailC, 1 });
    openScreen();
    next({ { 1, "Alpha Bank" }, { 1, "Beta Card" }, { 1, "Gamma Loans" } });
    ASSERT_EQ(printPending().size(), 3);

    // Pages are joined with form feeds, so the positions of the three bureau names show their
    // letters' order within the single file.
    const QString text = test::pdfPageTexts(pdfPath).join(QLatin1Char('\f'));
    const auto first = text.indexOf(QStringLiteral("Mailhouse Credit"));
    const auto second = text.indexOf(QStringLiteral("Northern Reporting"));
    const auto third = text.indexOf(QStringLiteral("Western Files"));
    EXPECT_TRUE(first >= 0 && first < second && second < third) << text.toStdString();
    EXPECT_EQ(printedLetters(), 3);
    for (int id : { a, b, c })
        EXPECT_EQ(stored(id).queue, 2) << id;
    EXPECT_EQ(test::fileMode(pdfPath), 0600);
}

// A move waiting for its letter is kept in the database: a screen loaded afresh (as after a quit)
// shows it waiting, and Print Pending prints and saves it.
TEST_F(PrintPending, AWaitingMoveOutlivesTheScreenThatMadeIt)
{
    const int a = addDispute({ "Alpha Bank", mailA, 1 });
    openScreen();
    next({ { 1, "Alpha Bank" } });
    // Closing the screen saves nothing for the move: the dispute stays stored in queue 1.
    screen.reset();
    EXPECT_EQ(stored(a), (StoredQueue { 1, 1, 1 }));

    openScreen();
    // A fresh screen rebuilds the waiting move from the database and shows the dispute in queue 2.
    EXPECT_EQ(accounts(2), QStringList({ "Alpha Bank" }));
    EXPECT_TRUE(screen->FindDispute(a)->NeedsPrinting());
    EXPECT_TRUE(waitingImage(rowOf(2, "Alpha Bank")));
    EXPECT_TRUE(screen->btnPrintPending->isEnabled());
    ASSERT_EQ(printPending().size(), 1);
    EXPECT_EQ(stored(a), (StoredQueue { 2, StatusOnTrack, 1 }));
    // The saved move removes its WAITINGMOVE row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WAITINGMOVE")), 0);

    // Moved back before printing, nothing waits any longer.
    select(2, "Alpha Bank");
    screen->actNext->trigger();
    select(3, "Alpha Bank");
    screen->actBack->trigger();
    screen.reset();
    openScreen();
    EXPECT_FALSE(screen->FindDispute(a)->NeedsPrinting());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WAITINGMOVE")), 0);
}

TEST_F(PrintPending, AConsumerStatementSavesTheResolutionWithItsHistory)
{
    const int a = addDispute({ "Alpha Bank", mailA, 4, 1, "2026-01-10 08:00:00" });
    exec(QStringLiteral("UPDATE USERDISPUTEITEM SET CONSUMERSTATEMENT = 'The balance was paid.'"));
    openScreen();
    select(4, "Alpha Bank");
    // The two questions of Resolve are answered in this order, which leads to the unfavorable
    // resolution checked below.
    answers = { Answer::No, Answer::Yes };
    screen->actResolve->trigger();
    ASSERT_TRUE(screen->FindDispute(a)->NeedsPrinting());

    const QList<QueueRow> rows = printPending();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].title, "Consumer Statement Request");
    // The dispute is saved as resolved in queue 6 only once its statement letter is printed.
    EXPECT_EQ(stored(a), (StoredQueue { 6, StatusResolved, ResolvedNo }));
    EXPECT_EQ(historyTitles(a), QStringList({ "Dispute Resolved Unfavorably" }));
    EXPECT_EQ(
        text(QStringLiteral("SELECT DATECOMPLETE || '' FROM USERDISPUTEITEM WHERE USERDISPUTEITEMID = %1")
                 .arg(a)),
        "2026-01-31 14:30:00");
}

TEST_F(PrintPending, AQueueWithoutALetterPrintsNothing)
{
    const int a = addDispute({ "Alpha Bank", mailA, 1 });
    openScreen();
    next({ { 1, "Alpha Bank" } });
    // Removing queue 2's letter leaves the run no letter for the waiting move.
    exec(QStringLiteral("DELETE FROM QUEUELETTERS WHERE QUEUEID = 2"));
    try {
        screen->btnPrintPendingClick();
        // The click must throw; getting here means a letter was printed anyway.
        ADD_FAILURE() << "printed without a letter";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to determine Letter to Print for QId 2");
    }
    // The failed run records nothing and leaves the move waiting.
    EXPECT_EQ(printedLetters(), 0);
    EXPECT_EQ(stored(a), (StoredQueue { 1, 1, 1 }));
    EXPECT_TRUE(screen->FindDispute(a)->NeedsPrinting());
}
