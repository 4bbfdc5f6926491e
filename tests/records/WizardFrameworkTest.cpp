/*
 * Tests the base wizard through a stub whose pages are empty widgets in a stacked widget named
 * Notebook. The stub can force the next page once: ValidatePage moves the test's forceOnce into
 * ForcedPage. It also counts Finish calls. A test creates the wizard, runs FormCreate, adds page
 * directors, clicks btnNext or btnBack, then reads Notebook's current index and the buttons,
 * picture and help pane. Routes and Closing are parameter tables, and CheckLists fills a list
 * widget from a query and reads back its checked ids.
 */
#include "tests/records/RecordsFixture.h"

#include "records/uBaseWizard.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>

#include <optional>
#include <vector>

using namespace tsln;

// A wizard of plain pages whose routing the tests set up.
class TStubWizard : public TfrmBaseWizard
{
    Q_OBJECT
public:
    // The stacked widget is built inside PagesArea and assigned to Notebook before FormCreate,
    // which create calls only after construction.
    explicit TStubWizard(int Pages = 5, QObject* AOwner = nullptr)
        : TfrmBaseWizard(AOwner)
    {
        auto* notebook = new QStackedWidget(PagesArea());
        notebook->setObjectName(QStringLiteral("Notebook"));
        for (int i = 0; i < Pages; ++i)
            notebook->addWidget(new QWidget(notebook));
        Notebook = notebook;
    }

    // forceOnce counts for one call only: its value goes to ForcedPage and is reset, so the
    // following move uses the directors again. Answering true means no page ever holds a move
    // back.
    bool ValidatePage() override
    {
        if (forceOnce) {
            ForcedPage = *forceOnce;
            forceOnce.reset();
        }
        return true;
    }
    // Closing checks that this runs once when the wizard finishes and never when it is cancelled.
    void Finish() override { ++finished; }

    std::optional<int> forceOnce;
    int finished = 0;
};

namespace
{

class WizardFramework : public test::RecordsFixture
{
protected:
    // FormCreate runs after the constructor so the Notebook it works on already exists.
    static std::unique_ptr<TStubWizard> create(int pages = 5)
    {
        auto wizard = std::make_unique<TStubWizard>(pages);
        wizard->FormCreate();
        return wizard;
    }

    // One help row, keyed by its title. Page 1 looks up PAGE1 and page 2 looks up PAGE2, as the
    // help test shows.
    void addHelp(const QString& key, const QString& body)
    {
        db::Query q(&Data->DatabaseConnection());
        q.SetSQL({ "INSERT INTO DOCUMENT (SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, ENABLED, BODY)",
            "VALUES (2, 99, 0, :TITLE, 'StubWizard', 'HELP', 1, :BODY)" });
        q.ParamByName("TITLE")->SetAsString(key);
        q.ParamByName("BODY")->SetAsString(body);
        q.ExecSQL();
    }
};

// How a director's callback answers.
enum class Answer { None, Keep, ClearUse, ClearUseGoingBack };

// One AddDirector call: the page it acts on, its Back and Next targets, and how its callback
// answers. None passes an empty callback.
struct DirectorSpec {
    int page, back, next;
    Answer callback = Answer::None;
};

// Starting page, direction and expected landing page of one move; forced, when set, goes to
// forceOnce.
struct RouteCase {
    const char* name;
    std::vector<DirectorSpec> directors;
    int from;
    int direction; // +1 Next, -1 Back
    int expected;
    std::optional<int> forced = {};
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const RouteCase& c, std::ostream* os)
{
    *os << c.name;
}

class Routes : public WizardFramework, public ::testing::WithParamInterface<RouteCase>
{
};

TEST_P(Routes, MoveLandsOnTheDirectedPage)
{
    const RouteCase c = GetParam();
    auto wizard = create(8);
    std::vector<int> seenDirections;
    for (const DirectorSpec& d : c.directors) {
        TPageDirector::TCallback callback;
        if (d.callback != Answer::None) {
            // The answer is captured by value because d is a reference into the loop.
            callback = [&seenDirections, answer = d.callback](TPageDirector* director) {
                EXPECT_TRUE(director->Use) << "every use starts out allowed";
                seenDirections.push_back(director->Direction);
                if (answer == Answer::ClearUse
                    || (answer == Answer::ClearUseGoingBack && director->Direction < 0))
                    director->Use = false;
            };
        }
        wizard->AddDirector(d.page, d.back, d.next, callback);
    }
    wizard->Notebook->setCurrentIndex(c.from);
    // Set before the click so ValidatePage, run during this move, puts it into ForcedPage.
    wizard->forceOnce = c.forced;
    (c.direction > 0 ? wizard->btnNext : wizard->btnBack)->click();
    EXPECT_EQ(wizard->Notebook->currentIndex(), c.expected);
    // Every callback that ran saw the move's own direction.
    for (int direction : seenDirections)
        EXPECT_EQ(direction, c.direction);
}

// For example, LastUsedOfTwoDecides has two directors on page 2 (Next to 4 and to 6) that both
// keep Use, and the later one wins with 6. If the later one clears Use, the earlier one sends to
// 4. A forced page 1 wins even on a move forward.
INSTANTIATE_TEST_SUITE_P(Directors, Routes,
    ::testing::Values(RouteCase { "NoDirectorGoesToTheNextPage", {}, 2, +1, 3 },
        RouteCase { "NoDirectorGoesToThePreviousPage", {}, 2, -1, 1 },
        RouteCase { "DirectorOfThePageSendsForward", { { 2, 0, 5 } }, 2, +1, 5 },
        RouteCase { "DirectorOfThePageSendsBack", { { 2, 0, 5 } }, 2, -1, 0 },
        RouteCase { "DirectorOfAnotherPageIsIgnored", { { 3, 0, 7 } }, 2, +1, 3 },
        RouteCase {
            "LastUsedOfTwoDecides", { { 2, 1, 4, Answer::Keep }, { 2, 0, 6, Answer::Keep } }, 2, +1, 6 },
        RouteCase { "EarlierDecidesWhenTheLaterIsNotUsed",
            { { 2, 1, 4, Answer::Keep }, { 2, 0, 6, Answer::ClearUse } }, 2, +1, 4 },
        RouteCase {
            "UnusedOnlyDirectorFallsBackToTheNeighbour", { { 2, 0, 6, Answer::ClearUse } }, 2, +1, 3 },
        RouteCase {
            "CallbackDecidingByDirectionGoingForward", { { 4, 0, 7, Answer::ClearUseGoingBack } }, 4, +1, 7 },
        RouteCase {
            "CallbackDecidingByDirectionGoingBack", { { 4, 0, 7, Answer::ClearUseGoingBack } }, 4, -1, 3 },
        RouteCase { "ForcedPageWinsOverEveryDirector", { { 2, 0, 6 }, { 2, 0, 5 } }, 2, +1, 1, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WizardFramework, ForcedPageHoldsForOneMoveOnly)
{
    auto wizard = create(8);
    // From page 1 the forced 4 beats the director to 6. From 4 the director sends to 2. Page 2 has
    // no director, so Back goes to its neighbour, 1.
    wizard->AddDirector(1, 0, 6);
    wizard->AddDirector(4, 0, 2);
    wizard->Notebook->setCurrentIndex(1);
    wizard->forceOnce = 4;
    wizard->btnNext->click();
    EXPECT_EQ(wizard->Notebook->currentIndex(), 4);
    wizard->btnNext->click();
    EXPECT_EQ(wizard->Notebook->currentIndex(), 2) << "the next move follows the director again";
    wizard->btnBack->click();
    EXPECT_EQ(wizard->Notebook->currentIndex(), 1);
}

TEST_F(WizardFramework, ClearedDirectorsRouteNoMore)
{
    auto wizard = create(8);
    wizard->AddDirector(0, 0, 5);
    // Once the 0 to 5 director is cleared, Next goes to the neighbour, 1.
    wizard->ClearDirectors();
    wizard->btnNext->click();
    EXPECT_EQ(wizard->Notebook->currentIndex(), 1);
}

// What one page must show: the picture, the help pane, Back and Next enabled, and Cancel's text.
struct PageLook {
    int page;
    bool image, help, back, next;
    const char* cancel;
};

TEST_F(WizardFramework, ButtonsPictureAndHelpFollowThePage)
{
    addHelp("PAGE1", "Help of the first step");
    // Walks 0 to 3 and back to 2. The last page disables Next and turns Cancel into Finish, and
    // going back restores Cancel.
    const PageLook looks[] = {
        { 0, true, false, false, true, "Cancel" }, { 1, false, true, true, true, "Cancel" },
        { 2, false, true, true, true, "Cancel" }, { 3, false, true, true, false, "&Finish" },
        { 2, false, true, true, true, "Cancel" }, // back from the last page
    };
    auto wizard = create(4);
    wizard->show();
    for (const PageLook& look : looks) {
        SCOPED_TRACE(look.page);
        // Neighbouring rows differ by one page, so each row takes one click.
        while (wizard->Notebook->currentIndex() != look.page)
            (wizard->Notebook->currentIndex() < look.page ? wizard->btnNext : wizard->btnBack)->click();
        EXPECT_EQ(wizard->Image->isVisible(), look.image);
        EXPECT_EQ(wizard->reHelp->isVisible(), look.help);
        EXPECT_EQ(wizard->btnBack->isEnabled(), look.back);
        EXPECT_EQ(wizard->btnNext->isEnabled(), look.next);
        EXPECT_EQ(wizard->btnCancel->text(), look.cancel);
    }
    wizard->btnBack->click();
    EXPECT_EQ(wizard->reHelp->toPlainText(), "Help of the first step");
    wizard->btnNext->click();
    // No DOCUMENT row has the key PAGE2, so the pane names the form type and the key instead.
    EXPECT_EQ(wizard->reHelp->toPlainText(),
        "The HELP for Form StubWizard Item \"PAGE2\" Doesn't Exist in the Document table.");
}

// The only page is both first and last, so neither Back nor Next is enabled.
TEST_F(WizardFramework, OnePageWizardShowsFinishAtOnce)
{
    auto wizard = create(1);
    wizard->show();
    EXPECT_FALSE(wizard->btnBack->isEnabled());
    EXPECT_FALSE(wizard->btnNext->isEnabled());
    EXPECT_EQ(wizard->btnCancel->text(), "&Finish");
}

struct CloseCase {
    const char* name;
    int page;
    bool escape; // else the window's close box
    bool finished;
};

void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << c.name;
}

class Closing : public WizardFramework, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(Closing, OnlyTheLastPageFinishes)
{
    const CloseCase c = GetParam();
    auto wizard = create(3);
    // The step runs once ExecuteWindow shows the wizard modally. It walks to c.page, then presses
    // Escape on the focus widget (the wizard when nothing has the focus) or closes the window.
    test::onNextModal([&](QWidget*) {
        while (wizard->Notebook->currentIndex() < c.page)
            wizard->btnNext->click();
        if (c.escape)
            QTest::keyClick(
                QApplication::focusWidget() ? QApplication::focusWidget() : wizard.get(), Qt::Key_Escape);
        else
            wizard->close();
    });
    // ExecuteWindow answers true only when Finish ran.
    EXPECT_EQ(wizard->ExecuteWindow(), c.finished);
    EXPECT_EQ(wizard->finished, c.finished ? 1 : 0);
    EXPECT_FALSE(wizard->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, Closing,
    ::testing::Values(CloseCase { "EscOnTheLastPageFinishes", 2, true, true },
        CloseCase { "EscBeforeTheLastPageCancels", 1, true, false },
        CloseCase { "CloseBoxOnTheLastPageCancels", 2, false, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WizardFramework, ErrorsAreNotOfferedAsReportsWhileAWizardExists)
{
    // ReportErrors is off while a wizard exists and back on once it is destroyed at the end of the
    // block.
    ASSERT_TRUE(ReportErrors);
    {
        auto wizard = create();
        EXPECT_FALSE(ReportErrors);
    }
    EXPECT_TRUE(ReportErrors);
}

// The wizard's own set-up must not depend on files of the program folder.
TEST_F(WizardFramework, MissingPictureAndHintFileLeaveAWorkingWizard)
{
    QFile::remove(temp.file("ToolTips.xml"));
    ASSERT_FALSE(QFile::exists(My->ImagesPath() + "WizardImage.jpg"));
    auto wizard = std::make_unique<TStubWizard>(4);
    // Page 2 and ForcedPage 3 are set before FormCreate, which returns to page 0 and sets
    // ForcedPage to -2. A director added afterwards still routes, 0 to 3.
    wizard->Notebook->setCurrentIndex(2);
    wizard->ForcedPage = 3;
    wizard->FormCreate();
    wizard->AddDirector(0, 0, 3);
    EXPECT_EQ(wizard->Notebook->currentIndex(), 0);
    EXPECT_EQ(wizard->ForcedPage, -2);
    EXPECT_FALSE(ReportErrors);
    EXPECT_TRUE(wizard->Image->pixmap().isNull());
    wizard->btnNext->click();
    EXPECT_EQ(wizard->Notebook->currentIndex(), 3);
}

TEST_F(WizardFramework, ShippedPictureShowsOnTheFirstPage)
{
    // Copied from the source tree into the images folder so FormCreate finds a picture to load.
    ASSERT_TRUE(QFile::copy(
        TSLN_SOURCE_DIR "/resources/images/WizardImage.jpg", My->ImagesPath() + "WizardImage.jpg"));
    auto wizard = create();
    EXPECT_FALSE(wizard->Image->pixmap().isNull());
}

// ---- check lists ----

class CheckLists : public WizardFramework
{
protected:
    void fill(const QString& sql)
    {
        db::Query q(&Data->DatabaseConnection());
        q.SetSQL({ sql });
        // The query's first column is read as the id and the second as the text; the query is
        // expected to be closed afterwards.
        FillCheckList(&list, q);
        EXPECT_FALSE(q.Active());
    }

    QStringList texts() const
    {
        QStringList result;
        for (int i = 0; i < list.count(); ++i)
            result << list.item(i)->text();
        return result;
    }

    void check(int row) { list.item(row)->setCheckState(Qt::Checked); }

    QListWidget list;
};

TEST_F(CheckLists, EntriesOfOneTextAreKeptApartByTheirId)
{
    // The two Experian items stay apart because their ids 7 and 9 differ; checked ids come in list
    // order, "9,4".
    fill("SELECT 7, 'Experian' UNION ALL SELECT 9, 'Experian' UNION ALL SELECT 4, ''");
    EXPECT_EQ(texts(), QStringList({ "Experian", "Experian", "" }));
    check(1);
    check(2);
    EXPECT_EQ(CheckedIds(&list), "9,4");
    EXPECT_EQ(CountChecked(&list), 2);
}

TEST_F(CheckLists, FillingAgainAddsOnlyNewIdsAndKeepsChecks)
{
    fill("SELECT 1, 'Equifax' UNION ALL SELECT 2, 'TransUnion'");
    check(1);
    // Refilling with known ids adds nothing and keeps the check on TransUnion. New id 3 is
    // appended last and unchecked, though the query returns it second.
    fill("SELECT 1, 'Equifax' UNION ALL SELECT 2, 'TransUnion'");
    EXPECT_EQ(texts(), QStringList({ "Equifax", "TransUnion" }));
    fill("SELECT 1, 'Equifax' UNION ALL SELECT 3, 'Innovis' UNION ALL SELECT 2, 'TransUnion'");
    EXPECT_EQ(texts(), QStringList({ "Equifax", "TransUnion", "Innovis" }));
    EXPECT_EQ(list.item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(CheckedIds(&list), "2");
}

TEST_F(CheckLists, IdsSkipPlaceholdersAndAreEmptyWhenNothingIsChecked)
{
    // Ids 0 and -1 count as checked but are left out of CheckedIds, which is an empty string until
    // a row with id 12 is checked.
    fill("SELECT 0, 'None' UNION ALL SELECT -1, 'Placeholder' UNION ALL SELECT 12, 'Equifax'");
    EXPECT_EQ(CheckedIds(&list), "");
    check(0);
    check(1);
    EXPECT_EQ(CheckedIds(&list), "");
    EXPECT_EQ(CountChecked(&list), 2);
    check(2);
    EXPECT_EQ(CheckedIds(&list), "12");
}

} // namespace

#include "WizardFrameworkTest.moc"
