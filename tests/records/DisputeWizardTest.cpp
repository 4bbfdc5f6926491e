/*
 * Tests the dispute wizard, either started from its navigator action or created directly, page by
 * page. It covers the checks that keep a page, filing one dispute and one history line per checked
 * bureau, and all-or-nothing saving. It also covers the reason and statement pickers, adding
 * bureaus, the finishing choices, accessibility, focus and the calculator. The fixture gives the
 * current user three bureaus, inserted out of alphabetical order, plus one bureau of another user,
 * and it registers the forms and loads the navigator actions. enterItem walks from the welcome
 * page to the "what next" page. PageChecks, Pickers and Finishing take a case struct whose name
 * becomes the test name and its PrintTo output.
 */
#include "platform/ui/IdCombo.h"
#include "tests/records/RecordsFixture.h"

#include "records/LibraryTexts.h"
#include "records/RecordForms.h"
#include "records/uEdtUserBureau.h"
#include "records/uSelBureau.h"
#include "records/uWizDispute.h"
#include "core/views/uCalculator.h"
#include "ui_WizardDispute.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QWindow>

using namespace tsln;

namespace
{

class DisputeWizard : public test::RecordsFixture
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        // The other user's bureau added below must never appear in this user's list.
        CurrentUserId = addUser("Ann", "Lee");
        // The list shows the name the disputes are written to, in that order.
        for (const char* name : { "Gamma Credit", "Alpha Credit", "Beta Credit" })
            bureaus[name] = addBureau(CurrentUserId, name);
        addBureau(addUser("Bob", "Ray"), "Not Hers");
        // The forms are registered and the actions loaded, so the wizard can be found by its
        // action title and can open its pickers.
        ClearFormRegistry();
        RegisterRecordForms();
        Data->LoadActions();
    }

    int addBureau(int user, const QString& dspName)
    {
        exec(QString(
            "INSERT INTO USERBUREAU (USERID, DSPBUREAUNAME, RPTBUREAUNAME) VALUES (%1, '%2', 'Reports')")
                 .arg(user)
                 .arg(dspName));
        // The id of the row just inserted, returned so tests can match bureaus by id.
        return int(Data->DatabaseConnection().lastInsertRowId());
    }

    // Returns the body of the wizard's message stored in DOCUMENT under the given key; refusals
    // must show exactly this text.
    QString shipped(const QString& key)
    {
        return text(
            "SELECT BODY FROM DOCUMENT WHERE TYPE = 'frmWizardDispute' AND NAVTYPE = 'MSG' AND TITLE = '"
            + key + "'");
    }

    // Runs the wizard from its navigator action; steps drive it while it is shown.
    void runFromNavigator(std::function<void(TfrmWizardDispute*)> steps)
    {
        TActionDoc* action = FindActionByTitle("Dispute Wizard");
        // A failed ASSERT returns only from this helper, so callers that need to know the steps
        // ran set a flag inside them.
        ASSERT_NE(action, nullptr);
        // The handler is queued before the action runs, because the wizard is shown and driven
        // inside actNodeActionExecute.
        onNext<TfrmWizardDispute>(steps);
        Data->actNodeActionExecute(action);
    }

    static QStringList listed(TfrmWizardDispute* w)
    {
        QStringList names;
        // Names are taken in the list's display order, which the tests expect to be alphabetical.
        for (int i = 0; i < w->ui->BureauList->count(); ++i)
            names << w->ui->BureauList->item(i)->text();
        return names;
    }

    // Only checks the named items; items already checked stay checked.
    static void check(TfrmWizardDispute* w, const QStringList& names)
    {
        for (int i = 0; i < w->ui->BureauList->count(); ++i) {
            QListWidgetItem* item = w->ui->BureauList->item(i);
            if (names.contains(item->text()))
                item->setCheckState(Qt::Checked);
        }
    }

    // From the welcome page to the page "Add Another Dispute?" with one item entered.
    void enterItem(TfrmWizardDispute* w, const QStringList& names)
    {
        // Next leaves the welcome page.
        w->btnNext->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardDispute::pgBureau);
        check(w, names);
        w->btnNext->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardDispute::pgSectionAccount);
        w->ui->cmbxReportSection->setCurrentIndex(1); // "Credit Accounts"
        QTest::keyClicks(w->ui->edtAcctName, "First Bank Visa");
        QTest::keyClicks(w->ui->edtAcctNumber, "4000-1234");
        w->btnNext->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardDispute::pgReason);
        w->ui->mReason->setPlainText("This account is not mine.");
        // The first Next leaves the reason page; the second passes the optional statement page
        // with nothing entered.
        w->btnNext->click();
        w->btnNext->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardDispute::pgWhatNext);
    }

    // Row counts across all users, used to see whether a save filed anything.
    qint64 disputes() { return scalar("SELECT COUNT(*) FROM USERDISPUTEITEM"); }
    qint64 historyLines() { return scalar("SELECT COUNT(*) FROM USERHISTORY"); }

    // Each bureau name mapped to its USERBUREAU id, filled in SetUp.
    std::map<QString, int> bureaus;
};

TEST_F(DisputeWizard, ThreeCheckedBureausGiveThreeDisputesWithTheirHistory)
{
    bool finished = false;
    runFromNavigator([&](TfrmWizardDispute* w) {
        EXPECT_EQ(w->Caption(), "Bureau Dispute Wizard");
        EXPECT_FALSE(w->ui->reIntro->toPlainText().isEmpty()) << "the action's text introduces the wizard";
        // The bureaus are checked in a different order from the list, and the list shows them
        // sorted by name.
        enterItem(w, { "Alpha Credit", "Beta Credit", "Gamma Credit" });
        EXPECT_EQ(listed(w), QStringList({ "Alpha Credit", "Beta Credit", "Gamma Credit" }));
        // Next on the "what next" page files the disputes and moves to the last page.
        w->btnNext->click();
        EXPECT_EQ(w->Notebook->currentIndex(), TfrmWizardDispute::pgLastPage);
        EXPECT_FALSE(w->btnBack->isEnabled()) << "saved disputes are not edited again here";
        // On the last page Cancel is relabelled Finish and closes the wizard.
        EXPECT_EQ(w->btnCancel->text(), "&Finish");
        w->btnCancel->click();
        finished = true;
    });
    ASSERT_TRUE(finished);
    EXPECT_TRUE(ReportErrors) << "the wizard is gone";

    db::Query rows(&Data->DatabaseConnection());
    // Ordered by bureau id, which matches the order in which SetUp inserted the bureaus.
    rows.SetSQL({ "SELECT * FROM USERDISPUTEITEM ORDER BY USERBUREAUID" });
    rows.Open();
    ASSERT_EQ(rows.RecordCount(), 3);
    QList<int> bureauIds;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const int key = int(rows.FieldByName("USERDISPUTEITEMID")->AsInteger());
        SCOPED_TRACE(key);
        bureauIds << int(rows.FieldByName("USERBUREAUID")->AsInteger());
        EXPECT_EQ(rows.FieldByName("USERID")->AsInteger(), CurrentUserId);
        EXPECT_EQ(rows.FieldByName("REPORTSECTIONID")->AsInteger(), 2);
        EXPECT_EQ(rows.FieldByName("ACCTNAME")->AsString(), "First Bank Visa");
        EXPECT_EQ(rows.FieldByName("ACCTNO")->AsString(), "4000-1234");
        EXPECT_EQ(rows.FieldByName("REASONLONG")->AsString(), "This account is not mine.");
        for (const char* defaulted : { "STATUSID", "QUEUEID", "RESOLVEDID" })
            EXPECT_EQ(rows.FieldByName(defaulted)->AsInteger(), 1) << defaulted;
        // No clock is pinned in this fixture, so only the date part is compared with today.
        EXPECT_EQ(rows.FieldByName("DATEENTERED")->AsDateTime().date(), QDate::currentDate());
        EXPECT_TRUE(rows.FieldByName("DATEDUE")->IsNull());
        EXPECT_EQ(
            scalar(QString("SELECT COUNT(*) FROM USERHISTORY WHERE TYPE = 'DISPUTE' AND TITLE = 'Dispute "
                           "Added' AND ITEMID = %1 AND USERID = %2")
                       .arg(key)
                       .arg(CurrentUserId)),
            1);
    }
    EXPECT_EQ(
        bureauIds, QList<int>({ bureaus["Gamma Credit"], bureaus["Alpha Credit"], bureaus["Beta Credit"] }));
    EXPECT_EQ(historyLines(), 3);
    // Filing showed no message boxes.
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join("|").toStdString();
}

// A bureau that refuses its dispute must not leave the others filed: the user sees the error,
// stays on the page and can try again.
TEST_F(DisputeWizard, SaveFailingOnTheSecondBureauFilesNone)
{
    // Only Beta's insert is aborted; Alpha and Gamma would be accepted on their own.
    exec(QString("CREATE TRIGGER REFUSE_BETA BEFORE INSERT ON USERDISPUTEITEM WHEN NEW.USERBUREAUID = %1 "
                 "BEGIN SELECT RAISE(ABORT, 'Beta refuses disputes'); END")
             .arg(bureaus["Beta Credit"]));
    runFromNavigator([&](TfrmWizardDispute* w) {
        enterItem(w, { "Alpha Credit", "Beta Credit", "Gamma Credit" });
        // The save fails on Beta, and none of the three rows or their history lines are kept.
        w->btnNext->click();
        EXPECT_EQ(w->Notebook->currentIndex(), TfrmWizardDispute::pgWhatNext);
        EXPECT_EQ(disputes(), 0);
        EXPECT_EQ(historyLines(), 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, ui::MessageKind::Error);
        EXPECT_TRUE(messages[0].text.contains("Beta refuses disputes")) << messages[0].text.toStdString();

        // With the trigger gone, Next on the same page files all three.
        exec("DROP TRIGGER REFUSE_BETA");
        w->btnNext->click();
        EXPECT_EQ(w->Notebook->currentIndex(), TfrmWizardDispute::pgLastPage);
        EXPECT_EQ(disputes(), 3);
        EXPECT_EQ(historyLines(), 3);
        w->btnCancel->click();
    });
    // The retry and Finish added no message after the first error.
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(DisputeWizard, AnotherDisputeKeepsTheBureausAndClearsTheEntries)
{
    runFromNavigator([&](TfrmWizardDispute* w) {
        enterItem(w, { "Alpha Credit", "Gamma Credit" });
        // Another dispute is chosen, together with a next step other than the default, to see
        // which of them is reset.
        w->ui->rbAddAnotherYes->setChecked(true);
        w->ui->rbCreditCenter->setChecked(true);
        w->btnNext->click();
        EXPECT_EQ(disputes(), 2);
        EXPECT_EQ(w->Notebook->currentIndex(), TfrmWizardDispute::pgBureau);
        // CheckedIds gives the checked ids comma-joined in list order, Alpha before Gamma, so the
        // bureau checks survive.
        EXPECT_EQ(CheckedIds(w->ui->BureauList),
            QString("%1,%2").arg(bureaus["Alpha Credit"]).arg(bureaus["Gamma Credit"]));
        // The section combo is left with no selection.
        EXPECT_EQ(w->ui->cmbxReportSection->currentIndex(), -1);
        EXPECT_TRUE(w->ui->edtAcctName->text().isEmpty());
        EXPECT_TRUE(w->ui->edtAcctNumber->text().isEmpty());
        EXPECT_TRUE(w->ui->mReason->toPlainText().isEmpty());
        EXPECT_TRUE(w->ui->mConsumer->toPlainText().isEmpty());
        // The next-step choice is back on its default, rbNothing.
        EXPECT_TRUE(w->ui->rbNothing->isChecked());
        w->btnCancel->click();
    });
    EXPECT_EQ(disputes(), 2) << "what was saved stays saved after Cancel";
}

// One page-check case: the page index to test, the inputs to enter, and the DOCUMENT key of the
// expected refusal.
struct CheckCase {
    const char* name;
    int page;
    const char* section; // chosen report section, "" for none
    const char* acctName;
    const char* acctNumber;
    const char* reason;
    const char* message; // the key of the refusal, "" when the page passes
};

// gtest prints a case through this, so a failure names the case.
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class PageChecks : public DisputeWizard, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(PageChecks, RefusedInputKeepsThePage)
{
    const CheckCase c = GetParam();
    std::unique_ptr<TfrmWizardDispute> w(CreateForm<TfrmWizardDispute>());
    // The page is entered through PageChanging, and the index it returns is the one shown.
    w->Notebook->setCurrentIndex(w->PageChanging(c.page));
    if (c.page == TfrmWizardDispute::pgBureau)
        check(w.get(), { c.section });
    // An empty section leaves the combo as it is.
    if (*c.section)
        w->ui->cmbxReportSection->setCurrentText(c.section);
    w->ui->edtAcctName->setText(c.acctName);
    w->ui->edtAcctNumber->setText(c.acctNumber);
    w->ui->mReason->setPlainText(c.reason);
    w->btnNext->click();
    // A refused page stays put and shows exactly the shipped text; a passing page moves to the
    // next index.
    if (*c.message) {
        EXPECT_EQ(w->Notebook->currentIndex(), c.page);
        EXPECT_EQ(shownTexts(), QStringList({ shipped(c.message) }));
        // Guards the check above: a key missing from DOCUMENT would make both sides empty.
        EXPECT_FALSE(shipped(c.message).isEmpty());
    } else {
        EXPECT_EQ(w->Notebook->currentIndex(), c.page + 1);
        EXPECT_TRUE(shownTexts().isEmpty());
    }
    // Page checks alone never file a dispute.
    EXPECT_EQ(disputes(), 0);
}

// The pages are 1 for bureaus, 2 for section and account, 3 for reason and 4 for the optional
// statement; blanks, tabs and blank lines count as missing.
INSTANTIATE_TEST_SUITE_P(Pages, PageChecks,
    ::testing::Values(CheckCase { "NoBureauChecked", 1, "", "", "", "", "SELECTBUREAU" },
        CheckCase { "OneBureauChecked", 1, "Beta Credit", "", "", "", "" },
        CheckCase { "NoSection", 2, "", "Visa", "12", "", "RPTSECTMISSING" },
        CheckCase { "AccountNameOfBlanks", 2, "Inquiries", "   ", "12", "", "ACCTNAMEMISSING" },
        CheckCase { "AccountNumberEmpty", 2, "Inquiries", "Visa", "", "", "ACCTNOMISSING" },
        CheckCase { "AccountNumberOfBlanks", 2, "Inquiries", "Visa", "  \t ", "", "ACCTNOMISSING" },
        CheckCase { "SectionAndAccount", 2, "Inquiries", "Visa", "12", "", "" },
        CheckCase { "ReasonOfBlankLines", 3, "", "", "", " \n  \n", "REASONMISSING" },
        CheckCase { "Reason", 3, "", "", "", "Not mine.", "" },
        CheckCase { "StatementIsOptional", 4, "", "", "", "", "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisputeWizard, AddedSystemBureauIsListedHighlightedAndUnchecked)
{
    std::unique_ptr<TfrmWizardDispute> w(CreateForm<TfrmWizardDispute>());
    // Next moves to the bureau page, where Add opens the system bureau picker.
    w->btnNext->click();
    check(w.get(), { "Beta Credit" });
    const auto addExperian = [&] {
        onNext<TfrmSelBureau>([](TfrmSelBureau* picker) {
            // The picker's query is positioned on the row named Experian, and OK picks it.
            EXPECT_TRUE(picker->Query->Locate("NAME", "Experian"));
            picker->btnOK->click();
        });
        w->ui->btnAdd->click();
    };
    addExperian();
    const int added = int(scalar("SELECT MAX(USERBUREAUID) FROM USERBUREAU"));
    ASSERT_NE(w->ui->BureauList->currentItem(), nullptr);
    // The bureau just added becomes the current item but is left unchecked.
    EXPECT_EQ(CheckListId(w->ui->BureauList->currentItem()), added);
    EXPECT_EQ(w->ui->BureauList->currentItem()->checkState(), Qt::Unchecked);
    EXPECT_TRUE(messages.empty());

    // The same system bureau a second time is refused with a word, and nothing is added.
    addExperian();
    // The second pick is refused by name; the list, the checks, the history and the table are the
    // same as after the first add.
    EXPECT_EQ(shownTexts(), QStringList { "Experian is one of your bureaus already." });
    // Experian sits in name order among the three others.
    EXPECT_EQ(listed(w.get()), QStringList({ "Alpha Credit", "Beta Credit", "Experian", "Gamma Credit" }));
    EXPECT_EQ(CheckedIds(w->ui->BureauList), QString::number(bureaus["Beta Credit"]));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERHISTORY WHERE TYPE = 'BUREAU' AND TITLE = 'Bureau Added'"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERBUREAU WHERE DSPBUREAUNAME = 'Experian' AND USERID = "
                  + QString::number(CurrentUserId)),
        1);
}

TEST_F(DisputeWizard, BureauTypedInIsListedOnlyWhenTheDialogIsConfirmed)
{
    std::unique_ptr<TfrmWizardDispute> w(CreateForm<TfrmWizardDispute>());
    w->btnNext->click();
    for (const bool confirm : { false, true }) {
        SCOPED_TRACE(confirm);
        // New in the picker opens the bureau edit dialog as a modal window.
        onNext<TfrmSelBureau>([](TfrmSelBureau* picker) { picker->btnNew->click(); });
        test::onNextModal([confirm](QWidget*) {
            // Waits until the edit dialog itself is the active modal widget before filling it.
            QTRY_VERIFY(qobject_cast<TFrmEdtUserBureau*>(QApplication::activeModalWidget()));
            auto* d = qobject_cast<TFrmEdtUserBureau*>(QApplication::activeModalWidget());
            d->Query->FieldByName("DSPBUREAUNAME")->SetAsString("Local Bureau");
            (confirm ? d->btnOK : d->btnCancel)->click();
        });
        w->ui->btnAdd->click();
        // A cancelled dialog adds nothing; a confirmed one lists the typed bureau.
        EXPECT_EQ(listed(w.get()).contains("Local Bureau"), confirm);
    }
    // Exactly one row exists, from the confirmed pass, so Cancel wrote nothing.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERBUREAU WHERE DSPBUREAUNAME = 'Local Bureau'"), 1);
}

// One picker case: statement or reason picker, the section to choose, the row to pick (-1
// cancels), and whether the library is emptied first.
struct PickCase {
    const char* name;
    bool statement;
    const char* section;
    int row; // -1: cancel
    bool emptyLibrary = false;
};

void PrintTo(const PickCase& c, std::ostream* os)
{
    *os << c.name;
}

class Pickers : public DisputeWizard, public ::testing::WithParamInterface<PickCase>
{
};

TEST_P(Pickers, ChosenTextReplacesTheMemoAndNothingChosenKeepsIt)
{
    const PickCase c = GetParam();
    const QString table = c.statement ? "CONSUMERSTATEMENT" : "DISPUTEREASONLONG";
    // An empty library lets the test press OK on a picker that lists nothing.
    if (c.emptyLibrary)
        exec("DELETE FROM " + table);
    std::unique_ptr<TfrmWizardDispute> w(CreateForm<TfrmWizardDispute>());
    // The section and account page is entered before the combo is set.
    w->PageChanging(TfrmWizardDispute::pgSectionAccount);
    w->ui->cmbxReportSection->setCurrentText(c.section);
    const int section = tsln::ui::selectedId(w->ui->cmbxReportSection);
    QPlainTextEdit* memo = c.statement ? w->ui->mConsumer : w->ui->mReason;
    memo->setPlainText("typed by hand");

    QStringList titles;
    QString chosen;
    test::onNextModal([&](QWidget* modal) {
        auto* picker = qobject_cast<TfrmSelLibraryText*>(modal);
        // Any other modal is closed, so the test fails instead of waiting on it.
        if (!picker) {
            ADD_FAILURE() << "no picker";
            modal->close();
            return;
        }
        for (int i = 0; i < picker->Query->RecordCount(); ++i)
            titles << picker->Query->FieldByName("TITLE")->TextAt(i);
        if (c.row < 0) {
            picker->btnCancel->click();
            return;
        }
        // SetRecNo counts from 1, so row 0 is record 1; a row past the end leaves nothing chosen.
        if (c.row < picker->Query->RecordCount()) {
            picker->Query->SetRecNo(c.row + 1);
            chosen = picker->Query->FieldByName("DESCR")->AsString();
        }
        picker->btnOK->click();
    });
    (c.statement ? w->ui->btnSelConsumer : w->ui->btnSelReasonLong)->click();

    // The picker must list every row of the chosen section, or of the whole table when no section
    // is chosen, sorted by title.
    const QString where = section > 0 ? QString(" WHERE REPORTSECTIONID = %1").arg(section) : QString();
    EXPECT_EQ(titles.size(), scalar("SELECT COUNT(*) FROM " + table + where));
    if (!titles.isEmpty()) {
        EXPECT_EQ(titles.first(), text("SELECT TITLE FROM " + table + where + " ORDER BY TITLE"));
    }
    // The memo changes only when a text was chosen; a cancel or an empty pick keeps what was
    // typed.
    EXPECT_EQ(memo->toPlainText(), chosen.isEmpty() ? QString("typed by hand") : chosen);
    // An OK on a non-empty library must pick some text.
    if (c.row >= 0 && !c.emptyLibrary) {
        EXPECT_FALSE(chosen.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, Pickers,
    ::testing::Values(PickCase { "ReasonOfTheChosenSection", false, "Collection Accounts", 1 },
        PickCase { "StatementOfTheChosenSection", true, "Public Records", 0 },
        PickCase { "NoSectionListsEveryReason", false, "", 2 },
        PickCase { "CancelKeepsTheText", false, "Inquiries", -1 },
        PickCase { "OkOnAnEmptyListKeepsTheText", true, "Inquiries", 0, true }),
    [](const auto& info) { return std::string(info.param.name); });

// One finishing case: the radio button to choose, the start of the expected message, and the
// object name of the window the step opens.
struct FinishCase {
    const char* name;
    const char* choice;
    const char* message; // the start of the box shown, "" for none
    const char* opens = ""; // the object name of the window the step opens, "" for none
};

void PrintTo(const FinishCase& c, std::ostream* os)
{
    *os << c.name;
}

class Finishing : public DisputeWizard, public ::testing::WithParamInterface<FinishCase>
{
};

TEST_P(Finishing, NextStepRunsItsAction)
{
    const FinishCase c = GetParam();
    std::unique_ptr<TfrmWizardDispute> w(CreateForm<TfrmWizardDispute>());
    w->Notebook->setCurrentIndex(TfrmWizardDispute::pgLastPage);
    // UpdatePage is called after jumping straight to the last page, so its buttons are set up as
    // they would be on arrival.
    w->UpdatePage();
    w->findChild<QRadioButton*>(c.choice)->setChecked(true);
    // On the last page this button finishes the wizard, and the dialog result is Accepted.
    w->btnCancel->click();
    EXPECT_EQ(w->ModalResult(), QDialog::Accepted);
    if (*c.message) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.startsWith(c.message)) << messages[0].text.toStdString();
    } else {
        EXPECT_TRUE(messages.empty());
    }
    QWidget* opened = nullptr;
    // A window opened by the step is found among the top-level widgets by object name and must be
    // visible.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (*c.opens && window->objectName() == c.opens && window->isVisible())
            opened = window;
    EXPECT_EQ(opened != nullptr, *c.opens != 0) << c.opens;
    // The opened window is deleted, so it does not leak into later tests.
    delete opened;
}

// Without a main window the queue screen opens as a window of its own.
INSTANTIATE_TEST_SUITE_P(Steps, Finishing,
    ::testing::Values(FinishCase { "NothingMore", "rbNothing", "" },
        FinishCase { "ManageMyDisputes", "rbManageDisputes", "", "frmBrwsUserQueue" }),
    [](const auto& info) { return std::string(info.param.name); });

// A screen reader hears each bureau as a check box with its name and whether it is checked.
TEST_F(DisputeWizard, TheBureausAreAnnouncedAsCheckBoxes)
{
    std::unique_ptr<TfrmWizardDispute> w(CreateForm<TfrmWizardDispute>());
    // The wizard is shown before the list is queried for its accessibility interface.
    w->show();
    w->btnNext->click();
    check(w.get(), { "Beta Credit" });
    QListWidget* list = w->ui->BureauList;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(face, nullptr);
    // One accessible child per list item.
    ASSERT_EQ(face->childCount(), list->count());
    for (int i = 0; i < list->count(); ++i) {
        QAccessibleInterface* bureau = face->child(i);
        ASSERT_NE(bureau, nullptr);
        const QString name = list->item(i)->text();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(bureau->role(), QAccessible::CheckBox);
        EXPECT_EQ(bureau->text(QAccessible::Name), name);
        EXPECT_TRUE(bureau->state().checkable);
        // Only the bureau checked above reports as checked.
        EXPECT_EQ(bool(bureau->state().checked), name == "Beta Credit");
    }
    // The screen reader's toggle checks the bureau as Space does.
    QAccessibleActionInterface* toggle = face->child(0)->actionInterface();
    ASSERT_NE(toggle, nullptr);
    toggle->doAction(QAccessibleActionInterface::toggleAction());
    // The list's first item is the one the toggle acted on.
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
}

TEST_F(DisputeWizard, ClickOnABureausNameTogglesItsCheck)
{
    std::unique_ptr<TfrmWizardDispute> w(CreateForm<TfrmWizardDispute>());
    w->show();
    w->btnNext->click();
    QListWidget* list = w->ui->BureauList;
    QListWidgetItem* item = list->item(0);
    const QRect rect = list->visualItemRect(item);
    // The point is 60 pixels into the item, in the row's vertical middle; two clicks there toggle
    // the check on and then off.
    const QPoint onName(rect.left() + 60, rect.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onName);
    EXPECT_EQ(item->checkState(), Qt::Checked);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onName);
    EXPECT_EQ(item->checkState(), Qt::Unchecked);
    // A click on the box itself is the list's own: one toggle, not two.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = rect;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    // After the two clicks on the name the item is unchecked, so one toggle here leaves it
    // checked.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(item->checkState(), Qt::Checked);
}

} // namespace

namespace
{

// The calculator opened from a modal wizard takes clicks and keys through its window, as the
// window system delivers them (a window a modal dialog blocks gets none of them).
TEST_F(DisputeWizard, F11InTheWizardGivesACalculatorThatWorks)
{
    bool checked = false;
    runFromNavigator([&](TfrmWizardDispute* w) {
        // F11 pressed while the wizard has focus opens the calculator.
        QTest::keyClick(w->btnNext, Qt::Key_F11);
        QPointer<TfrmCalculator> calc = CalculatorWindow();
        ASSERT_NE(calc.data(), nullptr);
        // Waits until the calculator's window is exposed, so the events sent to it are delivered.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(calc));
        QWindow* window = calc->windowHandle();
        ASSERT_NE(window, nullptr);

        TCalcKey* seven = calc->Key(7);
        ASSERT_NE(seven, nullptr);
        // Events go to the QWindow, not to the widgets; 7, +, 2 and Return give 9.
        QTest::mouseClick(window, Qt::LeftButton, {}, seven->geometry().center());
        QTest::keyClick(window, Qt::Key_Plus);
        QTest::keyClick(window, Qt::Key_2);
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_EQ(calc->Label1->text(), "9");

        w->btnCancel->click();
        QTRY_VERIFY(!w->isVisible());
        // The calculator has no parent, so closing the wizard leaves it open; the test closes it
        // itself.
        ASSERT_FALSE(calc.isNull()) << "the calculator outlives the wizard";
        EXPECT_EQ(calc->parentWidget(), nullptr);
        calc->close();
        checked = true;
    });
    EXPECT_TRUE(checked);
}

// Return on the intro page goes on, and each new page takes the focus at its first input, so
// the user types on without reaching for the mouse or Tab.
TEST_F(DisputeWizard, ReturnGoesOnAndTheNewPageHasTheFocus)
{
    runFromNavigator([&](TfrmWizardDispute* w) {
        EXPECT_EQ(w->btnNext->text(), "&Next");
        EXPECT_EQ(w->btnBack->text(), "&Back");
        QWidget* focus = w->focusWidget();
        // Return goes to the focused widget, or to the wizard when nothing has focus.
        QTest::keyClick(focus ? focus : w, Qt::Key_Return);
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardDispute::pgBureau);
        // The bureau page puts the focus on the bureau list.
        EXPECT_EQ(w->focusWidget(), w->ui->BureauList);

        check(w, { "Alpha Credit" });
        w->btnNext->setFocus();
        // Space on the focused Next button also moves on, and the new page focuses the section
        // combo.
        QTest::keyClick(w->btnNext, Qt::Key_Space);
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardDispute::pgSectionAccount);
        EXPECT_EQ(w->focusWidget(), w->ui->cmbxReportSection);
        w->btnCancel->click();
    });
}

} // namespace
