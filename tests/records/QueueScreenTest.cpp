// The dispute queue screen: loading, the bureau filter, the enable rules and the moves.
#include "tests/records/QueueFixture.h"

#include "core/forms/uBaseDialogDBEdit.h"
#include "core/data/uConsts.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using namespace tsln;
using tsln::test::QueueDispute;
using tsln::test::QueueFixture;
using tsln::test::StoredQueue;
using ui::Answer;

// Stands in for the dispute item dialog: moves the edited dispute to the bureau the test names
// and saves it with OK, or cancels.
class TfrmEdtDisputeStub : public TfrmBaseDialogDBEdit
{
    Q_OBJECT
public:
    // The query selects the one dispute whose id is bound to :ID; the Open test checks that the
    // row it loads is the dispute the screen opened.
    explicit TfrmEdtDisputeStub(QObject* owner = nullptr)
        : TfrmBaseDialogDBEdit(owner)
    {
        SetCaption(QStringLiteral("Dispute Item"));
        Query->SetSQL({ QStringLiteral("SELECT * FROM USERDISPUTEITEM WHERE USERDISPUTEITEMID = :ID") });
    }
    static inline int NewBureau = 0;
    static inline bool Accept = true;
};

namespace
{

// Registers the stub under the class name the screen's Open looks up. Without this call, Open
// throws "Form Class Doesn't Exist!!" (see OpenWithoutTheDialogSaysSo).
void registerDisputeDialog()
{
    RegisterForm(TFormClass { QStringLiteral("TFrmEdtUserDisputeItem"),
        [](QObject* owner) -> TfrmBase* { return CreateForm<TfrmEdtDisputeStub>(owner); } });
}

class QueueScreen : public QueueFixture
{
protected:
    void SetUp() override
    {
        QueueFixture::SetUp();
        // The registry is cleared before and after each test, so a dialog registered in one test
        // never reaches another. OpenWithoutTheDialogSaysSo relies on the registry holding no
        // dispute dialog.
        ClearFormRegistry();
    }
    void TearDown() override
    {
        ClearFormRegistry();
        QueueFixture::TearDown();
    }

    // One dispute in every queue, on both kinds of bureau; due dates and entry dates mixed so the
    // load order shows.
    void addEveryQueue()
    {
        // Fields run in QueueDispute's order: account, bureau, queue, status, due, entered,
        // resolved. Both queue 1 rows have a null due date, so only their entry dates (11-01
        // before 11-05) order them.
        addDispute({ "Q1 late entry", mailA, 1, 1, "", "2025-11-05 09:00:00" });
        addDispute({ "Q1 early entry", hand, 1, 1, "", "2025-11-01 09:00:00" });
        addDispute({ "Q2 due later", mailA, 2, 1, "2026-02-20 08:00:00" });
        addDispute({ "Q2 due sooner", hand, 2, 2, "2026-01-20 08:00:00" });
        // Ties with "Q2 due later" on 2026-02-20. Its entry date of 2025-10-01 is earlier than the
        // 2025-11-03 default, so it is listed first.
        addDispute(
            { "Q2 same due, entered first", mailA, 2, 1, "2026-02-20 08:00:00", "2025-10-01 09:00:00" });
        addDispute({ "Q3 demand", hand, 3, 3, "2026-01-01 08:00:00" });
        addDispute({ "Q4 ftc", mailA, 4, 1, "2026-03-01 08:00:00" });
        addDispute({ "Q5 statement", hand, 5, 4, "2026-03-02 08:00:00" });
        // Resolved id 2 is shown in queue 6's third column as "Favorably".
        addDispute({ "Q6 resolved", mailA, 6, 5, "", "2025-09-01 09:00:00", 2 });
    }

    // findData matches the bureau id stored with each entry. Passing 0 brings back every bureau,
    // as the filter test does at its end.
    void chooseBureau(int bureau)
    {
        QComboBox* combo = screen->cmbxBureauId;
        combo->setCurrentIndex(combo->findData(bureau));
    }
};

} // namespace

// Checks the load as a whole: rows sorted into queues, the row texts, the filter entries and the
// column headers.
TEST_F(QueueScreen, RowsLandInTheirQueuesInDueDateThenEntryDateOrder)
{
    addEveryQueue();
    openScreen();
    EXPECT_EQ(screen->Caption(), "Maintenance Queue");
    // A null due date sorts first, so the first letter queue follows the entry dates.
    EXPECT_EQ(allAccounts(),
        QList<QStringList>({ { "Q1 early entry", "Q1 late entry" },
            { "Q2 due sooner", "Q2 same due, entered first", "Q2 due later" }, { "Q3 demand" }, { "Q4 ftc" },
            { "Q5 statement" }, { "Q6 resolved" } }));
    const QTreeWidgetItem* first = rowOf(1, "Q1 early entry");
    ASSERT_NE(first, nullptr);
    // The hand-typed bureau has a null BUREAUID, yet its dispute still loads under its display
    // name.
    EXPECT_EQ(first->text(0), "Hometown Data") << "a bureau typed in by hand keeps its disputes";
    // The entry date 2025-11-01 09:00 is shown as month/day/two-digit year.
    EXPECT_EQ(first->text(1), "11/01/25");
    const QTreeWidgetItem* resolved = rowOf(6, "Q6 resolved");
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(resolved->text(2), "Favorably");

    QStringList filters;
    for (int i = 0; i < screen->cmbxBureauId->count(); ++i)
        filters << screen->cmbxBureauId->itemText(i);
    // "All Bureaus" comes first, then the consumer's three bureaus sorted by name.
    EXPECT_EQ(
        filters, QStringList({ "All Bureaus", "Hometown Data", "Mailhouse Credit", "Northern Reporting" }));

    QStringList headers;
    // Queues 1, 2 and 6 show the three layouts. Queue 6 puts the account name in column 1, which
    // is why the fixture reads column 1 there and column 2 elsewhere.
    for (int queue : { 1, 2, 6 })
        for (int c = 0; c < 3; ++c)
            headers << screen->QueueList(queue)->headerItem()->text(c);
    EXPECT_EQ(headers,
        QStringList({ "Bureau Name", "Date Entered", "Account Name", "Bureau Name", "Date Due",
            "Account Name", "Date Complete", "Account Name", "Resolved" }));
}

TEST_F(QueueScreen, TheBureauFilterNarrowsEveryListAndAMovedRowKeepsItsNewList)
{
    addEveryQueue();
    openScreen();
    // Only the hand bureau's disputes stay, so queues 4 and 6, which hold only Mailhouse rows, are
    // empty.
    chooseBureau(hand);
    EXPECT_EQ(allAccounts(),
        QList<QStringList>(
            { { "Q1 early entry" }, { "Q2 due sooner" }, { "Q3 demand" }, {}, { "Q5 statement" }, {} }));

    // Next on a bureau typed in by hand is saved at once.
    select(1, "Q1 early entry");
    // The hand bureau has no mail address to print to, so Next is stored at once and the row moves
    // lists.
    screen->actNext->trigger();
    EXPECT_EQ(accounts(1), QStringList());
    EXPECT_EQ(accounts(2), QStringList({ "Q2 due sooner", "Q1 early entry" })) << "appended at the end";

    // Next gave the row a due date of 2026-02-28, later than every queue 2 date. It still comes
    // first, because its null due date placed it ahead of every dated row in load order.
    chooseBureau(0);
    // The move set a due date a month ahead: in load order it stands where it was loaded.
    EXPECT_EQ(accounts(1), QStringList({ "Q1 late entry" }));
    EXPECT_EQ(accounts(2),
        QStringList({ "Q1 early entry", "Q2 due sooner", "Q2 same due, entered first", "Q2 due later" }));
}

TEST_F(QueueScreen, AUserWithoutDisputesHasSixEmptyListsAndMovesAskForARow)
{
    openScreen();
    // QList<QStringList>(6) is six empty lists, one per queue.
    EXPECT_EQ(allAccounts(), QList<QStringList>(6));
    EXPECT_FALSE(screen->btnPrintPending->isEnabled());
    using Handler = void (TfrmBrwsUserQueue::*)();
    // Each handler is called directly rather than through its action. A disabled action would not
    // run it, so this reaches the handler's own check for a selected row.
    for (Handler move : { &TfrmBrwsUserQueue::actBackExecute, &TfrmBrwsUserQueue::actOpenExecute,
             &TfrmBrwsUserQueue::actHoldExecute, &TfrmBrwsUserQueue::actNextExecute,
             &TfrmBrwsUserQueue::actResolveExecute, &TfrmBrwsUserQueue::actSkipNextExecute }) {
        try {
            (screen.get()->*move)();
            ADD_FAILURE() << "the move ran without a row";
        } catch (const TNonReportableException& e) {
            EXPECT_STREQ(e.what(), "Please select an Item.");
        }
    }
    // FindDispute throws for an id no loaded dispute has; the second call checks the message text.
    EXPECT_THROW(screen->FindDispute(4711), std::runtime_error);
    try {
        screen->FindDispute(4711);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to Locate Dispute # 4711");
    }
}

// The selected row is drawn in the selection's colours, not white on white: the row's pixels
// differ from an unselected row's, and its text stands out from its own background.
TEST_F(QueueScreen, TheSelectedRowCanBeSeen)
{
    // Alpha Bank has a null due date and Beta Card has one, so both rows share queue 1 and the
    // unselected row can be compared.
    addDispute({ "Alpha Bank", mailA, 1 });
    addDispute({ "Beta Card", mailA, 1, 1, "2026-02-01 08:00:00" });
    openScreen();
    screen->show();
    QTreeWidget* list = screen->QueueList(1);
    QTreeWidgetItem* clicked = rowOf(1, "Alpha Bank");
    ASSERT_NE(clicked, nullptr);
    // Clicks the row's centre on the viewport, so selection goes through Qt's mouse handling as it
    // would for a user.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(clicked).center());
    ASSERT_TRUE(clicked->isSelected());
    const QImage shot = list->viewport()->grab().toImage();
    // Saving the shot is optional and happens only when TSLN_SHOTS names a folder.
    if (qEnvironmentVariableIsSet("TSLN_SHOTS"))
        shot.save(qEnvironmentVariable("TSLN_SHOTS") + "/queue-selected.png");
    // Counts each pixel colour in the row's rectangle, inset 2 pixels per side so frame edges are
    // left out. A missing row gives an empty QRect whose bottom is above its top, so the loops
    // never run and the map stays empty.
    const auto coloursOf = [&](const QString& acct) {
        QTreeWidgetItem* row = rowOf(1, acct);
        EXPECT_NE(row, nullptr);
        const QRect box = row ? list->visualItemRect(row).adjusted(2, 2, -2, -2) : QRect();
        std::map<QRgb, int> counts;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                ++counts[shot.pixel(x, y)];
        return counts;
    };
    // The most frequent colour is taken as the background. max_element returns end() on an empty
    // map, so the maps are asserted non-empty before this is used.
    const auto mostOf = [](const std::map<QRgb, int>& counts) {
        return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })
            ->first;
    };
    const std::map<QRgb, int> selected = coloursOf("Alpha Bank");
    const std::map<QRgb, int> plain = coloursOf("Beta Card");
    ASSERT_FALSE(selected.empty());
    ASSERT_FALSE(plain.empty());
    const QColor background = QColor::fromRgb(mostOf(selected));
    EXPECT_NE(background.rgb(), QColor::fromRgb(mostOf(plain)).rgb()) << "the selection has a colour of its own";
    // Text: some pixel of the selected row far from its background.
    int farthest = 0;
    // The largest lightness gap between any pixel and the background stands for the text. On
    // QColor's 0–255 scale, black text on a background of lightness 120 gives 120 and passes the
    // 100 threshold.
    for (const auto& [rgb, count] : selected) {
        const QColor c = QColor::fromRgb(rgb);
        farthest = std::max(farthest, std::abs(c.lightness() - background.lightness()));
    }
    EXPECT_GT(farthest, 100) << "the selected row's text stands out from its background";
}

namespace
{

// One row of the enable table: which queue and whether a row is selected, waiting for its letter,
// and in demonstration mode.
struct EnableCase {
    const char* name;
    int queue;
    bool selected;
    bool waiting;
    bool demonstration;
    // Back, Open, Hold, Next, Resolve, Skip Next
    const char* enabled;
};

// Printing only the name keeps gtest from dumping the struct's bytes in failure messages.
void PrintTo(const EnableCase& c, std::ostream* os)
{
    *os << c.name;
}

class EnableRules : public QueueScreen, public ::testing::WithParamInterface<EnableCase>
{
};

} // namespace

TEST_P(EnableRules, FollowQueueRowWaitingAndDemonstrationMode)
{
    const EnableCase c = GetParam();
    // The waiting row got there by Next from the queue before on a bureau written to by mail.
    const int from = c.waiting ? c.queue - 1 : c.queue;
    addDispute({ "Row", c.waiting ? mailA : hand, from, 1, "2026-02-01 08:00:00" });
    openScreen();
    if (c.waiting) {
        select(from, "Row");
        screen->actNext->trigger();
        ASSERT_EQ(accounts(c.queue), QStringList({ "Row" }));
    }
    // Demonstration mode is switched on only after the Next move, so the move itself ran in normal
    // mode and only the enable rules see the flag.
    DemonstrationMode = c.demonstration;
    // Selecting a row updates the actions for that row. Without one, Q1Enter is given the list
    // alone, as when the list is entered with no row.
    if (c.selected)
        select(c.queue, "Row");
    else
        screen->Q1Enter(screen->QueueList(c.queue));

    QString enabled;
    for (QAction* action : { screen->actBack, screen->actOpen, screen->actHold, screen->actNext,
             screen->actResolve, screen->actSkipNext })
        enabled += action->isEnabled() ? 'x' : '-';
    EXPECT_EQ(enabled, QString::fromLatin1(c.enabled)) << "Back, Open, Hold, Next, Resolve, Skip Next";
    // Print Pending is enabled exactly when some move waits for a letter.
    EXPECT_EQ(screen->btnPrintPending->isEnabled(), c.waiting);
}

// Each string maps to Back, Open, Hold, Next, Resolve, Skip Next. FollowUpWaiting, "xx----",
// leaves only Back and Open, while its demonstration variant also allows Hold and Next. Only
// FtcRow and FtcWaitingDemonstration enable Skip Next.
INSTANTIATE_TEST_SUITE_P(Table, EnableRules,
    ::testing::Values(EnableCase { "FirstQueueNoRow", 1, false, false, false, "-x-xx-" },
        EnableCase { "FirstQueueRow", 1, true, false, false, "-x-xx-" },
        EnableCase { "FollowUpRow", 2, true, false, false, "xxxxx-" },
        EnableCase { "FollowUpWaiting", 2, true, true, false, "xx----" },
        EnableCase { "FollowUpWaitingNoRowSelected", 2, false, true, false, "xxxxx-" },
        EnableCase { "FollowUpWaitingDemonstration", 2, true, true, true, "xxxx--" },
        EnableCase { "FtcRow", 4, true, false, false, "xxxxxx" },
        EnableCase { "FtcWaiting", 4, true, true, false, "xx----" },
        EnableCase { "FtcWaitingDemonstration", 4, true, true, true, "xxxx-x" },
        EnableCase { "StatementRow", 5, true, false, false, "xxxxx-" },
        EnableCase { "ResolvedRow", 6, true, false, false, "xx----" },
        EnableCase { "ResolvedNoRow", 6, false, false, false, "xx----" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueueScreen, NextOnABureauWrittenToByMailWaitsForPrintPending)
{
    const int byHand = addDispute({ "By hand", hand, 1 });
    const int byMail = addDispute({ "By mail", mailA, 1 });
    openScreen();

    select(1, "By hand");
    screen->actNext->trigger();
    // The hand bureau's move is stored: queue 2, on track, still unresolved.
    EXPECT_EQ(stored(byHand), (StoredQueue { 2, StatusOnTrack, 1 }));
    // One month after the fixed clock's 2026-01-31 14:30 lands on February's last day.
    // Concatenating '' makes the stored value compare as text.
    EXPECT_EQ(text(QStringLiteral("SELECT DATEDUE || '' FROM USERDISPUTEITEM WHERE USERDISPUTEITEMID = %1")
                       .arg(byHand)),
        "2026-02-28 14:30:00");
    EXPECT_FALSE(screen->btnPrintPending->isEnabled());

    select(1, "By mail");
    screen->actNext->trigger();
    // A mail bureau's move is shown in queue 2 but left out of the database until Print Pending
    // prints its letter.
    EXPECT_EQ(stored(byMail), (StoredQueue { 1, 1, 1 })) << "unchanged until its letter is printed";
    // StateImages[2] marks a row waiting for its letter; the hand row, already stored, has no such
    // mark.
    EXPECT_TRUE(waitingImage(rowOf(2, "By mail")));
    EXPECT_FALSE(waitingImage(rowOf(2, "By hand")));
    EXPECT_TRUE(screen->btnPrintPending->isEnabled());

    // Skip Next on a waiting row is refused with a plain message.
    select(2, "By mail");
    EXPECT_FALSE(screen->actSkipNext->isEnabled());
    // Called directly, the handler refuses the waiting row even though the disabled action would
    // never reach it.
    EXPECT_THROW(screen->actSkipNextExecute(), TNonReportableException);
    EXPECT_EQ(accounts(2), QStringList({ "By hand", "By mail" })) << "the row stays";
}

TEST_F(QueueScreen, BackAndHoldAreSavedAndRedrawn)
{
    const int id = addDispute({ "Account", mailA, 3, 1, "2026-02-10 08:00:00" });
    openScreen();
    select(3, "Account");
    screen->actHold->trigger();
    // Hold changes only the status, draws the row with StateImages[0] and adds a history entry.
    EXPECT_EQ(stored(id).status, StatusHold);
    EXPECT_EQ(rowOf(3, "Account")->icon(0).cacheKey(), screen->StateImages[0].cacheKey());
    EXPECT_EQ(historyTitles(id), QStringList({ "Dispute Put on Hold" }));

    select(3, "Account");
    // Back from queue 3 stores queue 2 and resets the held status to on track.
    screen->actBack->trigger();
    EXPECT_EQ(stored(id), (StoredQueue { 2, StatusOnTrack, 1 }));
    EXPECT_EQ(accounts(3), QStringList());
    EXPECT_EQ(accounts(2), QStringList({ "Account" }));
}

namespace
{

// Scripted answers, the expected stored fields, whether the resolution waits for a letter, the
// expected history titles, and the row counts of queues 2 and 6.
struct ResolveCase {
    const char* name;
    std::vector<Answer> answers;
    StoredQueue stored;
    bool waiting;
    QStringList history;
    QList<int> rowsPerQueue; // rows of queue 2 and queue 6
};

void PrintTo(const ResolveCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResolveAnswers : public QueueScreen, public ::testing::WithParamInterface<ResolveCase>
{
};

} // namespace

TEST_P(ResolveAnswers, DecideWhatIsStored)
{
    const ResolveCase c = GetParam();
    const int id = addDispute({ "Account", mailA, 2, 1, "2026-02-10 08:00:00" });
    openScreen();
    select(2, "Account");
    // The fixture's answerer takes one scripted answer per message shown. Once they run out, it
    // answers Cancel to confirmations and Ok to the rest.
    answers.assign(c.answers.begin(), c.answers.end());
    screen->actResolve->trigger();
    // An answer left over means the resolve asked fewer questions than the case scripts.
    EXPECT_TRUE(answers.empty()) << "every question was asked";
    EXPECT_EQ(stored(id), c.stored);
    EXPECT_EQ(historyTitles(id), c.history);
    EXPECT_EQ(QList<int>({ int(accounts(2).size()), int(accounts(6).size()) }), c.rowsPerQueue);
    EXPECT_EQ(screen->btnPrintPending->isEnabled(), c.waiting);
    EXPECT_EQ(screen->FindDispute(id)->NeedsPrinting(), c.waiting);
}

// Yes stores resolved 2 and No then No stores 3. No then Yes moves the row to queue 6 on screen
// only, leaving the stored fields at 2, 1, 1 until the statement is printed. Cancel changes
// nothing and the row stays in queue 2.
INSTANTIATE_TEST_SUITE_P(Table, ResolveAnswers,
    ::testing::Values(ResolveCase { "Yes", { Answer::Yes }, { 6, StatusResolved, 2 }, false,
                          { "Dispute Resolved Favorably" }, { 0, 1 } },
        ResolveCase { "NoThenNo", { Answer::No, Answer::No }, { 6, StatusResolved, 3 }, false,
            { "Dispute Resolved Unfavorably" }, { 0, 1 } },
        // The consumer statement is printed first: Print Pending saves the resolution.
        ResolveCase { "NoThenYes", { Answer::No, Answer::Yes }, { 2, 1, 1 }, true, {}, { 0, 1 } },
        ResolveCase { "Cancel", { Answer::Cancel }, { 2, 1, 1 }, false, {}, { 1, 0 } }),
    [](const auto& info) { return std::string(info.param.name); });

// The tool bar's top against the list's, in the box the queues scroll in.
static int controlsOffset(const TfrmBrwsUserQueue& screen, const QTreeWidget& list)
{
    // Both tops are mapped into the scroll area's content, so 0 means the tool bar's top is level
    // with the list's top.
    const QWidget* content = screen.ScrollBox1->widget();
    return screen.pnlControls->mapTo(content, QPoint(0, 0)).y() - list.mapTo(content, QPoint(0, 0)).y();
}

TEST_F(QueueScreen, AnExpandedQueueStandsAloneAndRestoringItBringsBackEveryQueue)
{
    // Twenty rows make queue 3 longer than its collapsed height. The day is zero-padded, giving
    // dates 2026-02-01 to 2026-02-20.
    for (int i = 1; i <= 20; ++i)
        addDispute({ QStringLiteral("Demand %1").arg(i), mailA, 3, 1,
            QStringLiteral("2026-02-%1 08:00:00").arg(i, 2, 10, QLatin1Char('0')) });
    openScreen();
    screen->show();
    // The buttons are indexed from zero, so index 2 belongs to queue 3; the labels are indexed the
    // same way.
    QToolButton* button = screen->QueueButtons[2];
    QTreeWidget* list = screen->QueueList(3);
    // QTRY_VERIFY waits for the shown window's layout to give the list its collapsed height.
    QTRY_VERIFY(list->height() >= TfrmBrwsUserQueue::CollapsedHeight);
    const int restoredHeight = list->height();
    for (int queue = 1; queue <= TfrmBrwsUserQueue::QueueCount; ++queue)
        EXPECT_EQ(screen->QueueList(queue)->width(), list->width()) << "the lists line up: " << queue;

    button->click();
    QTRY_VERIFY(list->height() >= TfrmBrwsUserQueue::ExpandedHeight);
    for (int queue = 1; queue <= TfrmBrwsUserQueue::QueueCount; ++queue) {
        SCOPED_TRACE(queue);
        const bool shown = queue == 3;
        EXPECT_EQ(screen->QueueList(queue)->isVisible(), shown);
        EXPECT_EQ(screen->QueueLabels[queue - 1]->isVisible(), shown);
        EXPECT_EQ(screen->QueueButtons[queue - 1]->isVisible(), shown);
    }
    // Expanding a queue makes its list the one the moves act on.
    EXPECT_EQ(screen->CurrentQueue, list);
    EXPECT_GT(screen->ExpandedQueue, 0);
    QTRY_COMPARE(controlsOffset(*screen, *list), 0); // the moves stand beside the queue
    // "Demand 18" sits near the bottom and is in sight only while the list is tall.
    select(3, "Demand 18");
    const auto selectedInSight
        = [&] { return list->viewport()->rect().contains(list->visualItemRect(rowOf(3, "Demand 18"))); };
    ASSERT_TRUE(selectedInSight());

    button->click();
    QTRY_COMPARE(list->height(), restoredHeight);
    // After the list shrinks back, it must scroll so the selected row stays within the viewport.
    QTRY_VERIFY(selectedInSight()); // the row the moves take stays in sight
    for (int queue = 1; queue <= TfrmBrwsUserQueue::QueueCount; ++queue)
        EXPECT_TRUE(screen->QueueList(queue)->isVisible()) << queue;
    EXPECT_EQ(screen->ExpandedQueue, 0);
    QTRY_COMPARE(controlsOffset(*screen, *list), 0);
}

TEST_F(QueueScreen, OpenShowsTheDisputeDialogAndAChangedBureauReachesTheNextLetter)
{
    registerDisputeDialog();
    const int id = addDispute({ "Account", mailA, 1 });
    openScreen();
    select(1, "Account");
    // Mailhouse is a mail bureau, so this move waits, and the database still holds queue 1.
    screen->actNext->trigger(); // waits for its letter to the first bureau
    select(2, "Account");

    int shown = 0;
    // The stub checks that it loaded the opened dispute, points it at Northern Reporting and saves
    // with OK.
    test::onNextModalForm<TfrmEdtDisputeStub>([&](TfrmEdtDisputeStub* d) {
        ++shown;
        EXPECT_EQ(d->Query->FieldByName("USERDISPUTEITEMID")->AsInteger(), id);
        d->Query->Edit();
        d->Query->FieldByName("USERBUREAUID")->SetAsInteger(mailB);
        d->btnOK->click();
    });
    screen->actOpen->trigger();
    EXPECT_EQ(shown, 1);
    // The row is redrawn with the new bureau's name while keeping its waiting mark.
    EXPECT_EQ(rowOf(2, "Account")->text(0), "Northern Reporting");
    EXPECT_TRUE(waitingImage(rowOf(2, "Account"))) << "the waiting move is kept";
    EXPECT_EQ(stored(id), (StoredQueue { 1, 1, 1 })) << "the dialog changes no queue field";

    // The printed letter goes to the bureau set in the dialog, not the one the move started with.
    // Only after printing is the move stored.
    const auto rows = printPending();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].recipient, "Northern Reporting");
    EXPECT_EQ(rows[0].owners,
        QStringList({ QStringLiteral("BUREAU %1").arg(mailB), QStringLiteral("DISPUTE %1").arg(id) }));
    EXPECT_EQ(stored(id), (StoredQueue { 2, StatusOnTrack, 1 }));
}

TEST_F(QueueScreen, OpenWithoutTheDialogSaysSo)
{
    addDispute({ "Account", mailA, 1 });
    openScreen();
    select(1, "Account");
    try {
        screen->actOpenExecute();
        ADD_FAILURE() << "opened without a dialog";
    } catch (const std::runtime_error& e) {
        // No dialog is registered in this test, so the screen's lookup fails with this message.
        EXPECT_STREQ(e.what(), "Form Class Doesn't Exist!!\r\nFrmEdtUserDisputeItem");
    }
}

// The screen reads a row's dispute when the row is first shown or moved: one deleted in between
// (by the dispute list beside it) shows an empty row and cannot be moved.
TEST_F(QueueScreen, ARowWhoseDisputeWasDeletedMeanwhileShowsEmptyAndSaysSoWhenMoved)
{
    addDispute({ "Stays", hand, 2, 1, "2026-02-01 08:00:00" });
    const int gone = addDispute({ "Deleted meanwhile", hand, 2, 1, "2026-02-10 08:00:00" });
    openScreen();
    // The row is deleted after the screen has loaded, so the screen still has a row for it.
    exec(QStringLiteral("DELETE FROM USERDISPUTEITEM WHERE USERDISPUTEITEMID = %1").arg(gone));

    EXPECT_EQ(accounts(2), QStringList({ "Stays", "" }));
    QTreeWidget* list = screen->QueueList(2);
    // Setting the current item directly selects the empty row, whose account text is blank.
    list->setCurrentItem(list->topLevelItem(1));
    // The enable rules do not check that the dispute still exists; the handler finds out when it
    // runs.
    EXPECT_TRUE(screen->actNext->isEnabled());
    try {
        screen->actNextExecute();
        ADD_FAILURE() << "a dispute that is gone was moved";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QueueText::DisputeNotFound(gone));
    }
    EXPECT_EQ(accounts(2), QStringList({ "Stays", "" }));
    // The failed move leaves nothing waiting for a letter.
    EXPECT_EQ(screen->CountNeedsPrinting(), 0);
}

TEST_F(QueueScreen, WaitingMovesOutliveTheScreenWithoutAQuestion)
{
    addDispute({ "By mail", mailA, 1 });
    addDispute({ "By hand", hand, 1 });
    openScreen();
    select(1, "By mail");
    screen->actNext->trigger();
    ASSERT_EQ(screen->CountNeedsPrinting(), 1);

    // Prepared again (the navigator opens the open screen once more): the move is read back.
    messages.clear();
    ASSERT_TRUE(screen->PrepareWindow());
    EXPECT_EQ(screen->CountNeedsPrinting(), 1);
    EXPECT_EQ(accounts(2), QStringList({ "By mail" }));
    // Every row on screen must point to a dispute held in the reloaded DisputeList, so no row
    // keeps an object from the first preparation.
    for (int queue = 1; queue <= 6; ++queue)
        for (int i = 0; i < screen->QueueList(queue)->topLevelItemCount(); ++i) {
            const TDispute* d = TDispute::FromListItem(*screen->QueueList(queue)->topLevelItem(i));
            EXPECT_TRUE(std::any_of(screen->DisputeList().begin(), screen->DisputeList().end(),
                [d](const auto& loaded) { return loaded.get() == d; }));
        }

    // Closed and opened anew: nothing is asked and the move still waits for its letter.
    screen->show();
    // With no answers scripted, any confirmation would be answered Cancel and logged. A true
    // result and an empty log show that no question was asked.
    EXPECT_TRUE(screen->close());
    screen.reset();
    // A new screen finds the move still waiting, even though the stored queue fields were never
    // changed.
    openScreen();
    EXPECT_EQ(screen->CountNeedsPrinting(), 1);
    EXPECT_EQ(accounts(2), QStringList({ "By mail" }));
    EXPECT_TRUE(messages.empty());
    screen.reset();
}

#include "QueueScreenTest.moc"
