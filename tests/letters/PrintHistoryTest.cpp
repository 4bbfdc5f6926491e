// The print history list: reached from the navigator, the current user's letters newest first,
// Open shows the stored letter (no merge, no new row when printed again), Delete removes the
// letter with its owner rows in one go.
#include "tests/letters/LettersFixture.h"

#include "core/data/uTSLNActionDoc.h"
#include "letters/LetterForms.h"
#include "letters/uBrwsUserPrintHist.h"
#include "letters/uPrintPreview.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "tests/support/GuiHelpers.h"

#include <QAction>
#include <QTextEdit>
#include <QToolButton>

using namespace tsln;
using tsln::test::LettersFixture;
using tsln::test::rtfLetter;

namespace
{

// Fixture for the print-history list. Each test starts with an emptied form registry holding only
// the letter forms. It also gets a sized panel set as Data->MainPanel, so a form opened from the
// navigator has a parent widget.
class PrintHistory : public LettersFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before anything here touches Data. The registry is
        // then cleared before RegisterLetterForms, so registration starts from an empty registry.
        LettersFixture::SetUp();
        ClearFormRegistry();
        RegisterLetterForms();
        // The fixture owns the panel and hands only the raw pointer to Data->MainPanel. The
        // navigator test checks that the opened list's parentWidget() is exactly this panel.
        panel = std::make_unique<QWidget>();
        panel->resize(800, 600);
        Data->MainPanel = panel.get();
    }

    void TearDown() override
    {
        // Open forms are closed while the panel they may sit in still exists. The registry is
        // cleared after that, and the base teardown runs last, mirroring SetUp in reverse.
        CloseAllOpenForms();
        panel.reset();
        ClearFormRegistry();
        LettersFixture::TearDown();
    }

    // Inserts one USERPRINTHIST row whose body is the RTF of "Stored " plus the title. It then
    // inserts `owners` USERPRINTHISTITEM rows pointing at it, with item ids 100, 101, and so on,
    // and returns the new history id. For example, owners = 3 adds items 100, 101 and 102 under
    // that id.
    int addPrinted(const QString& title, const QString& type, const QString& date, int owners, int user = 0)
    {
        // A user of 0 selects the fixture's current userId, so 0 cannot name a real user through
        // this helper.
        const int id
            = insert(QStringLiteral("INSERT INTO USERPRINTHIST (USERID, BODY, TITLE, ITEMTYPE, RCPNAME, "
                                    "PRINTDATE) VALUES (?1, ?2, ?3, ?4, 'Equifax', ?5)"),
                { user ? user : userId, rtfLetter("Stored " + title.toUtf8()), title, type, date });
        for (int i = 0; i < owners; ++i)
            insert(QStringLiteral("INSERT INTO USERPRINTHISTITEM (USERPRINTHISTID, ITEMID, ITEMTYPE) "
                                  "VALUES (?1, ?2, 'DISPUTE')"),
                { id, 100 + i });
        return id;
    }

    // Opens the list as the navigator's "Print History" does.
    TfrmBrwsUserPrintHist* openFromNavigator()
    {
        // The action list is emptied and reloaded so the lookup sees the actions now in the
        // database. Document 71 must exist and carry the caption "Print History" before it is
        // executed.
        ActionDocList->Clear();
        Data->LoadActions();
        TActionDoc* doc = FindActionByDocId(71);
        EXPECT_NE(doc, nullptr);
        // EXPECT_NE does not stop the test, so the null case returns here instead of
        // dereferencing.
        if (!doc)
            return nullptr;
        EXPECT_EQ(doc->Caption(), QStringLiteral("Print History"));
        Data->actNodeActionExecute(doc);
        // The executed action is expected to leave the list first in OpenForms. If nothing opened,
        // or the first form is of another type, qobject_cast gives null and the caller's ASSERT
        // fails.
        return OpenForms.isEmpty() ? nullptr : qobject_cast<TfrmBrwsUserPrintHist*>(OpenForms.first().data());
    }

    // Reads TITLE row by row from the list's own query. The result follows the order the list
    // holds, which the tests compare with the expected newest-first order.
    QStringList titles(TfrmBrwsUserPrintHist* list)
    {
        QStringList shown;
        for (int row = 0; row < list->Query->RecordCount(); ++row)
            shown << list->Query->FieldByName(QStringLiteral("TITLE"))->TextAt(row);
        return shown;
    }

    std::unique_ptr<QWidget> panel;
};

} // namespace

TEST_F(PrintHistory, TheNavigatorOpensTheCurrentUsersLettersNewestFirst)
{
    // The other consumer's row is the newest of all, yet it must not appear, because the list
    // shows only the current user's letters.
    const int other = addConsumer(QStringLiteral("Bob"), QStringLiteral("Roe"));
    addPrinted(QStringLiteral("Oldest"), QStringLiteral("DISPUTE"), QStringLiteral("2026-01-02 10:00:00"), 0);
    // These two rows share one print time. The expected order puts "alpha" before "bureau", and
    // the oldest row comes last.
    addPrinted(QStringLiteral("Same time, bureau"), QStringLiteral("BUREAU"),
        QStringLiteral("2026-01-03 09:00:00"), 0);
    addPrinted(QStringLiteral("Same time, alpha"), QStringLiteral("ALPHA"),
        QStringLiteral("2026-01-03 09:00:00"), 0);
    addPrinted(QStringLiteral("Someone else's"), QStringLiteral("DISPUTE"),
        QStringLiteral("2026-02-01 09:00:00"), 0, other);

    TfrmBrwsUserPrintHist* list = openFromNavigator();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Caption(), QStringLiteral("Print History"));
    EXPECT_EQ(list->parentWidget(), panel.get());
    EXPECT_EQ(titles(list), QStringList({ "Same time, alpha", "Same time, bureau", "Oldest" }));
    // Exactly three columns are expected: Date, Title, Type. The add action stays hidden, while
    // the edit action, which is the Open used by later tests, is enabled.
    QAbstractItemModel* model = list->DBGrid->model();
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Date"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Title"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Type"));
    EXPECT_FALSE(list->DataSetAdd->isVisible());
    EXPECT_TRUE(list->DataSetEdit->isEnabled());
}

// An afternoon's date keeps its "PM" on the line of its date.
TEST_F(PrintHistory, TheDateColumnShowsEachDateOnOneLine)
{
    // The evening row is the newer one, so it becomes row 0, whose date text is checked below.
    addPrinted(
        QStringLiteral("Evening"), QStringLiteral("DISPUTE"), QStringLiteral("2026-12-28 22:58:58"), 0);
    addPrinted(
        QStringLiteral("Morning"), QStringLiteral("DISPUTE"), QStringLiteral("2026-11-30 10:07:00"), 0);
    panel->setFont(QFont(QStringLiteral("DejaVu Sans"), 9)); // a proportional font, as on a desktop
    TfrmBrwsUserPrintHist* list = openFromNavigator();
    ASSERT_NE(list, nullptr);
    // Showing the panel lays out the grid, so whether a text fits its cell can be measured.
    panel->show();
    // A stored time of 22:58:58 is expected to appear in 12-hour form as 10:58:58 PM.
    ASSERT_EQ(list->DBGrid->model()->index(0, 0).data().toString(), QStringLiteral("12/28/2026 10:58:58 PM"));
    // The helper is expected to find no column-0 text that the grid cannot show whole.
    EXPECT_EQ(test::textsCutOff(*list->DBGrid, 0), QStringList());
}

TEST_F(PrintHistory, OpenShowsTheStoredLetterAndPrintingItAgainWritesNoRow)
{
    // Two owner rows are added so the test can check that reopening and printing leaves the owner
    // count at 2.
    const int id = addPrinted(QStringLiteral("Dispute Letter"), QStringLiteral("DISPUTE"),
        QStringLiteral("2026-01-02 10:00:00"), 2);
    exec(QStringLiteral("DELETE FROM LETTER")); // nothing to merge from: the stored letter is shown
    TfrmBrwsUserPrintHist* list = openFromNavigator();
    ASSERT_NE(list, nullptr);
    QString shown;
    QString caption;
    // The handler runs once the preview opens modally. It captures the text and caption, then
    // prints with btn1 and checks that the item already carries this history id. Because of that
    // id, printing again is expected to add no row.
    test::onNextModalForm<TfrmPrintPreview>([&](TfrmPrintPreview* form) {
        shown = form->RichEdit->toPlainText();
        caption = form->windowTitle();
        form->btn1->click();
        EXPECT_EQ(form->Item->PrintHistId, id);
        form->close();
    });
    // The preview is modal, so the handler has finished by the time trigger() returns.
    list->DataSetEdit->trigger();
    EXPECT_EQ(shown, QStringLiteral("Stored Dispute Letter"));
    EXPECT_EQ(caption, QStringLiteral("Print Preview - Dispute Letter"));
    // The printer is asked once, yet both table counts stay at their seeded values of 1 and 2.
    EXPECT_EQ(printerAsked, 1);
    EXPECT_TRUE(QFile::exists(pdfPath));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHIST")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHISTITEM")), 2);
    EXPECT_TRUE(errorTexts().empty());
}

TEST_F(PrintHistory, DeleteRemovesTheLetterWithItsOwnerRowsTogether)
{
    // "Kept" is older, so "Gone" sorts first and is the current row when delete is triggered.
    const int kept = addPrinted(
        QStringLiteral("Kept"), QStringLiteral("DISPUTE"), QStringLiteral("2026-01-01 10:00:00"), 1);
    const int gone = addPrinted(
        QStringLiteral("Gone"), QStringLiteral("DISPUTE"), QStringLiteral("2026-01-05 10:00:00"), 3);
    TfrmBrwsUserPrintHist* list = openFromNavigator();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(titles(list).first(), QStringLiteral("Gone"));

    // Answering No to the confirmation must leave all four owner rows, one from "Kept" plus three
    // from "Gone".
    nextAnswer = ui::Answer::No;
    list->DataSetDelete->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHISTITEM")), 4);

    // With Yes, the current row goes together with its three owner rows. "Kept" keeps its single
    // owner row, and the refreshed list shows only "Kept".
    nextAnswer = ui::Answer::Yes;
    list->DataSetDelete->trigger();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHIST WHERE USERPRINTHISTID = %1").arg(gone)), 0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHISTITEM WHERE USERPRINTHISTID = %1").arg(gone)),
        0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHISTITEM WHERE USERPRINTHISTID = %1").arg(kept)),
        1);
    EXPECT_EQ(titles(list), QStringList({ "Kept" }));
    EXPECT_TRUE(errorTexts().empty());
}

TEST_F(PrintHistory, ADeleteThatFailsHalfwayKeepsTheOwnerRows)
{
    const int id = addPrinted(
        QStringLiteral("Locked"), QStringLiteral("DISPUTE"), QStringLiteral("2026-01-05 10:00:00"), 2);
    // The trigger aborts only the deletion of this history row. The test expects both the history
    // row and its two owner rows to survive, so the owner-row delete does not stand on its own.
    exec(QStringLiteral("CREATE TRIGGER KEEP_LOCKED BEFORE DELETE ON USERPRINTHIST WHEN OLD.TITLE = 'Locked' "
                        "BEGIN SELECT RAISE(ABORT, 'letter locked'); END"));
    TfrmBrwsUserPrintHist* list = openFromNavigator();
    ASSERT_NE(list, nullptr);
    nextAnswer = ui::Answer::Yes;
    list->DataSetDelete->trigger();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHIST WHERE USERPRINTHISTID = %1").arg(id)), 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHISTITEM WHERE USERPRINTHISTID = %1").arg(id)),
        2);
    // Exactly one error is expected, carrying the trigger's text and ending with the context
    // TfrmBrwsUserPrintHist.Delete.
    const auto errors = errorTexts();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("letter locked")));
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("TfrmBrwsUserPrintHist.Delete")));
}

TEST_F(PrintHistory, ALetterThatCannotBeReadIsReportedAndNotShown)
{
    addPrinted(QStringLiteral("Dispute Letter"), QStringLiteral("DISPUTE"),
        QStringLiteral("2026-01-02 10:00:00"), 0);
    TfrmBrwsUserPrintHist* list = openFromNavigator();
    ASSERT_NE(list, nullptr);
    // The list's query was read before this delete, so its current row now points at a letter that
    // no longer exists.
    exec(QStringLiteral("DELETE FROM USERPRINTHIST")); // gone since the list was read
    // Opening that stale row is expected to report one error, ending with
    // TfrmBrwsUserPrintHist.PRINTHIST.OPEN, instead of showing a preview.
    list->DataSetEdit->trigger();
    const auto errors = errorTexts();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("TfrmBrwsUserPrintHist.PRINTHIST.OPEN")));
}
