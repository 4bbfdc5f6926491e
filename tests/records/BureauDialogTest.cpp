/*
 * Tests adding a credit bureau to the current user. A picker first chooses a system bureau or New.
 * The bureau dialog then opens, copies the picked bureau's columns for each prefix in
 * BureauAddressPrefixes, and on OK saves the bureau together with one history line. The fixture's
 * pick and thenDialog queue handlers for the two modal windows in that order, because the dialog
 * appears only after the picker has closed. Other tests cover duplicates, a history write that
 * fails, a tab passed as the form parameter, the name check on edit, the system-bureau form, the
 * id the picker returns and the filtering of the user's bureau list.
 */
#include "tests/records/RecordsFixture.h"

#include "platform/ui/DBGrid.h"
#include "records/RecordForms.h"
#include "records/uBrwsUserBureau.h"
#include "records/uEdtBureau.h"
#include "records/uEdtUserBureau.h"
#include "records/uSelBureau.h"
#include "ui_EdtUserBureau.h"

#include <QAction>
#include <QTest>

using namespace tsln;

namespace
{

const char* const kNameMissing = "Please enter a Credit Bureau Name";

class BureauDialog : public test::RecordsFixture
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        CurrentUserId = addUser("Ann", "Lee");
        list.SetConnection(&Data->DatabaseConnection());
        // AddRecord leaves the new bureau's key in the source's Tag, which the first test checks
        // against the stored row.
        list.SetSQL({ "SELECT USERBUREAUID FROM USERBUREAU" });
        source.SetDataSet(&list);
    }

    // The picker picks the system bureau by name, or "New" when name is empty.
    void pick(const QString& name)
    {
        // Queued before AddRecord runs, so the handler is ready when the picker opens.
        onNext<TfrmSelBureau>([name](TfrmSelBureau* picker) {
            EXPECT_EQ(picker->Caption(), "Select Credit Bureau");
            if (name.isEmpty()) {
                picker->btnNew->click();
                return;
            }
            // Locate moves the picker's query to the named row. If the name is not found, the test
            // records a failure but still presses OK.
            EXPECT_TRUE(picker->Query->Locate("NAME", name));
            picker->btnOK->click();
        });
    }

    // Runs the steps on the bureau dialog once the picker has closed.
    void thenDialog(std::function<void(TFrmEdtUserBureau*)> step)
    {
        // The dialog opens after the picker: wait for the picker to be gone first.
        test::onNextModal([step](QWidget*) {
            // QTRY_VERIFY keeps running the event loop until the active modal widget is the bureau
            // dialog, up to its timeout. The step then gets that same widget.
            QTRY_VERIFY(qobject_cast<TFrmEdtUserBureau*>(QApplication::activeModalWidget()));
            step(qobject_cast<TFrmEdtUserBureau*>(QApplication::activeModalWidget()));
        });
    }

    // Used only where USERBUREAU holds a single row, so no key is needed.
    QString userBureau(const QString& column) { return text("SELECT " + column + " FROM USERBUREAU"); }

    QString systemBureau(const QString& name, const QString& column)
    {
        // The name is pasted into the SQL between quotes, so it must contain no quote itself.
        return text("SELECT " + column + " FROM BUREAU WHERE NAME = '" + name + "'");
    }

    // Fills the address block chosen by the column prefix. City, state id 28, zip and phone are
    // fixed, and the wizard test expects these values in every block.
    static void typeBlock(
        TFrmEdtUserBureau* d, const QString& prefix, const QString& name, const QString& address)
    {
        d->Query->FieldByName(prefix + "BUREAUNAME")->SetAsString(name);
        d->Query->FieldByName(prefix + "ADDRESS")->SetAsString(address);
        d->Query->FieldByName(prefix + "CITY")->SetAsString("Reno");
        d->Query->FieldByName(prefix + "STATEID")->SetAsInteger(28);
        d->Query->FieldByName(prefix + "ZIP")->SetAsString("89501");
        d->Query->FieldByName(prefix + "PHONE")->SetAsString("775-555-0100");
    }

    db::Query list { nullptr };
    db::DataSource source;
};

TEST_F(BureauDialog, SystemBureauFillsTheCopyAndAddsOneHistoryLine)
{
    pick("TransUnion LLC");
    thenDialog([](TFrmEdtUserBureau* d) {
        EXPECT_EQ(d->Caption(), "Add Credit Bureau");
        EXPECT_EQ(d->ui->PageControl1->currentWidget(), d->ui->tsDetails);
        EXPECT_EQ(d->ui->AddressPages->currentWidget(), d->ui->shDispute);
        d->btnOK->click();
    });
    ASSERT_TRUE(AddRecord(&source, FormClass<TFrmEdtUserBureau>()));

    // Each column must both equal the system bureau's value and be non-empty, so a column empty on
    // both sides still fails.
    for (const QString& prefix : BureauAddressPrefixes) {
        for (const QString& field : BureauAddressFields) {
            SCOPED_TRACE((prefix + field).toStdString());
            EXPECT_EQ(userBureau(prefix + field), systemBureau("TransUnion LLC", prefix + field));
            EXPECT_FALSE(userBureau(prefix + field).isEmpty());
        }
        // The name under every prefix is the picked bureau's own name.
        EXPECT_EQ(userBureau(prefix + "BUREAUNAME"), "TransUnion LLC");
    }
    EXPECT_EQ(userBureau("BUREAUID"), systemBureau("TransUnion LLC", "BUREAUID"));
    EXPECT_EQ(userBureau("USERID").toInt(), CurrentUserId);
    EXPECT_TRUE(userBureau("DSPCONTACTNAME").isEmpty());
    const qint64 key = scalar("SELECT USERBUREAUID FROM USERBUREAU");
    EXPECT_EQ(source.Tag(), key);
    EXPECT_EQ(
        scalar(QString("SELECT COUNT(*) FROM USERHISTORY WHERE TYPE = 'BUREAU' AND TITLE = 'Bureau Added' "
                       "AND ITEMID = %1 AND USERID = %2")
                   .arg(key)
                   .arg(CurrentUserId)),
        1);
    // Exactly one history row in the whole table shows that the add writes no other history line.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERHISTORY"), 1);
}

// A system bureau the user has already is not added a second time: the user is told.
TEST_F(BureauDialog, TheSameSystemBureauIsNotAddedTwice)
{
    pick("TransUnion LLC");
    thenDialog([](TFrmEdtUserBureau* d) { d->btnOK->click(); });
    ASSERT_TRUE(AddRecord(&source, FormClass<TFrmEdtUserBureau>()));
    // Clearing the captured messages leaves only what the second add shows.
    messages.clear();

    pick("TransUnion LLC");
    // No handler is queued for the bureau dialog: the duplicate is refused once the picker closes,
    // and AddRecord returns false.
    EXPECT_FALSE(AddRecord(&source, FormClass<TFrmEdtUserBureau>()));
    EXPECT_EQ(shownTexts(), QStringList { "TransUnion LLC is one of your bureaus already." });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERBUREAU"), 1);
}

// A bureau and its history line are saved together: when the history line cannot be written,
// neither is, and the dialog stays open with the error.
TEST_F(BureauDialog, ABureauWhoseHistoryCannotBeWrittenIsNotSaved)
{
    // The trigger makes every insert into USERHISTORY fail with the text 'disk is full', which the
    // dialog must show.
    exec("CREATE TRIGGER NOHISTORY BEFORE INSERT ON USERHISTORY BEGIN SELECT RAISE(ABORT, 'disk is full'); "
         "END");
    pick("TransUnion LLC");
    bool stayedOpen = false;
    thenDialog([&stayedOpen](TFrmEdtUserBureau* d) {
        d->btnOK->click();
        // Read right after OK and before Cancel closes the dialog.
        stayedOpen = d->isVisible();
        d->btnCancel->click();
    });
    EXPECT_FALSE(AddRecord(&source, FormClass<TFrmEdtUserBureau>()));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERBUREAU"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERHISTORY"), 0);
    ASSERT_FALSE(messages.empty());
    // The last message shown carries the database's error text.
    EXPECT_TRUE(messages.back().text.contains("disk is full")) << messages.back().text.toStdString();
}

TEST_F(BureauDialog, NewGivesAnEmptyDialogAndABureauOfNoSystemBureau)
{
    pick(QString());
    thenDialog([](TFrmEdtUserBureau* d) {
        // New starts with the names, the dispute address and BUREAUID all null.
        for (const char* column :
            { "DSPBUREAUNAME", "RPTBUREAUNAME", "PSTBUREAUNAME", "DSPADDRESS", "BUREAUID" })
            EXPECT_TRUE(d->Query->FieldByName(column)->IsNull()) << column;
        QTest::keyClicks(d->ui->dbeDspBureauName, "Local Bureau");
        d->btnOK->click();
    });
    ASSERT_TRUE(AddRecord(&source, FormClass<TFrmEdtUserBureau>()));
    EXPECT_EQ(userBureau("DSPBUREAUNAME"), "Local Bureau");
    EXPECT_TRUE(userBureau("RPTBUREAUNAME").isEmpty()) << "from the user's list nothing is copied";
    // A bureau made through New keeps BUREAUID null and is linked to no system bureau.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERBUREAU WHERE BUREAUID IS NULL"), 1);
}

TEST_F(BureauDialog, CancelInThePickerAddsNothing)
{
    // Cancel in the picker ends AddRecord before any bureau dialog opens, so no thenDialog is
    // queued.
    onNext<TfrmSelBureau>([](TfrmSelBureau* picker) { picker->btnCancel->click(); });
    EXPECT_FALSE(AddRecord(&source, FormClass<TFrmEdtUserBureau>()));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERBUREAU"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERHISTORY"), 0);
}

// formParam is the tab's object name passed to AddRecord as the form parameter. shownPrefix is the
// column prefix of that tab's address block.
struct WizardCase {
    const char* formParam;
    const char* shownPrefix;
};

void PrintTo(const WizardCase& c, std::ostream* os)
{
    *os << c.formParam;
}

class TypedInFromAWizard : public BureauDialog, public ::testing::WithParamInterface<WizardCase>
{
};

// A bureau typed in from a wizard shows only the wizard's tab and goes to that one address.
TEST_P(TypedInFromAWizard, ShownBlockIsCopiedToTheOthers)
{
    const WizardCase c = GetParam();
    pick(QString());
    thenDialog([&](TFrmEdtUserBureau* d) {
        QStringList visible;
        for (int i = 0; i < d->ui->AddressPages->count(); ++i) {
            if (d->ui->AddressPages->isTabVisible(i))
                visible << d->ui->AddressPages->widget(i)->objectName();
        }
        // The named tab is the only visible one and is also the current one.
        EXPECT_EQ(visible, QStringList({ c.formParam }));
        EXPECT_EQ(d->ui->AddressPages->currentWidget()->objectName(), c.formParam);
        typeBlock(d, c.shownPrefix, "Small Bureau", "9 Lake Rd");
        d->btnOK->click();
    });
    ASSERT_TRUE(AddRecord(&source, FormClass<TFrmEdtUserBureau>(), c.formParam));
    // Every prefix, not just the typed one, ends up holding the typed block.
    for (const QString& prefix : BureauAddressPrefixes) {
        SCOPED_TRACE(prefix.toStdString());
        EXPECT_EQ(userBureau(prefix + "BUREAUNAME"), "Small Bureau");
        EXPECT_EQ(userBureau(prefix + "ADDRESS"), "9 Lake Rd");
        // userBureau reads STATEID as text, hence the string "28".
        EXPECT_EQ(userBureau(prefix + "STATEID"), "28");
        EXPECT_EQ(userBureau(prefix + "PHONE"), "775-555-0100");
    }
}

// Each case's tab name becomes its test name suffix.
INSTANTIATE_TEST_SUITE_P(Tabs, TypedInFromAWizard,
    ::testing::Values(WizardCase { "shReport", "RPT" }, WizardCase { "shPositive", "PST" }),
    [](const auto& info) { return std::string(info.param.formParam); });

// A system bureau added from a wizard keeps its own dispute address, so disputes reach it there.
TEST_F(BureauDialog, SystemBureauFromAWizardKeepsItsOwnAddresses)
{
    pick("TransUnion LLC");
    thenDialog([](TFrmEdtUserBureau* d) { d->btnOK->click(); });
    ASSERT_TRUE(AddRecord(&source, FormClass<TFrmEdtUserBureau>(), "shReport"));
    // With a system bureau, the form parameter does not fold the blocks together: the dispute
    // columns keep the system bureau's values. The check that they differ from the report columns
    // relies on the seeded bureau having different addresses.
    EXPECT_EQ(userBureau("DSPADDRESS"), systemBureau("TransUnion LLC", "DSPADDRESS"));
    EXPECT_EQ(userBureau("DSPPHONE"), systemBureau("TransUnion LLC", "DSPPHONE"));
    EXPECT_NE(userBureau("DSPADDRESS"), userBureau("RPTADDRESS"));
}

TEST_F(BureauDialog, EmptyNameOfTheShownTabIsRefusedAndTheRowStaysEditable)
{
    // A stored bureau with a dispute name but a null report name, so the report tab fails the name
    // check.
    exec(
        QString("INSERT INTO USERBUREAU (USERID, DSPBUREAUNAME, RPTBUREAUNAME) VALUES (%1, 'Experian', NULL)")
            .arg(CurrentUserId));
    const int key = int(scalar("SELECT USERBUREAUID FROM USERBUREAU"));
    onNext<TFrmEdtUserBureau>([&](TFrmEdtUserBureau* d) {
        // The name check applies to the tab shown, so on the report tab the null report name is
        // the one refused.
        d->ui->AddressPages->setCurrentWidget(d->ui->shReport);
        QTest::keyClicks(d->ui->dbeRptCity, "Allen");
        d->btnOK->click();
        EXPECT_TRUE(d->isVisible());
        // The query stays in Edit after the refusal, so the typed city is kept and saved by the
        // second OK.
        EXPECT_EQ(d->Query->State(), db::DataSetState::Edit);
        EXPECT_EQ(shownTexts(), QStringList({ kNameMissing }));

        QTest::keyClicks(d->ui->dbeRptBureauName, "Experian Reports");
        d->btnOK->click();
    });
    // No source is given: the row is opened by its key alone, and an edit writes no history line.
    ASSERT_TRUE(EditRecord(nullptr, FormClass<TFrmEdtUserBureau>(), key));
    EXPECT_EQ(userBureau("RPTBUREAUNAME"), "Experian Reports");
    EXPECT_EQ(userBureau("RPTCITY"), "Allen");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERHISTORY"), 0) << "an edit is no added bureau";
}

TEST_F(BureauDialog, FormParameterNamingNoTabHidesAllAddressTabs)
{
    exec(
        QString("INSERT INTO USERBUREAU (USERID, DSPBUREAUNAME) VALUES (%1, 'Experian')").arg(CurrentUserId));
    int visible = -1;
    onNext<TFrmEdtUserBureau>([&](TFrmEdtUserBureau* d) {
        visible = 0;
        for (int i = 0; i < d->ui->AddressPages->count(); ++i)
            visible += d->ui->AddressPages->isTabVisible(i);
        d->btnCancel->click();
    });
    // "shNothing" names no tab, so no address tab is left visible. The result is not checked
    // because the dialog is cancelled.
    EditRecord(nullptr, FormClass<TFrmEdtUserBureau>(), int(scalar("SELECT USERBUREAUID FROM USERBUREAU")),
        "shNothing");
    EXPECT_EQ(visible, 0);
}

TEST_F(BureauDialog, NewSystemBureauTakesRequestsByMail)
{
    onNext<TfrmEdtBureau>([](TfrmEdtBureau* d) {
        EXPECT_EQ(d->Caption(), "Add Bureau");
        d->Query->FieldByName("NAME")->SetAsString("Innovis");
        d->btnOK->click();
    });
    ASSERT_TRUE(AddRecord(&source, FormClass<TfrmEdtBureau>()));
    // RPTMAIL comes out as 1 without the test setting it.
    EXPECT_EQ(scalar("SELECT RPTMAIL FROM BUREAU WHERE NAME = 'Innovis'"), 1);
}

TEST_F(BureauDialog, PickerReturnsTheChosenBureauOrZeroForNew)
{
    // One pass for a named bureau and one for New. Each pass queues its own picker handler.
    for (const QString& name : { QString("Experian"), QString() }) {
        SCOPED_TRACE(name.toStdString());
        pick(name);
        int bureauId = -1;
        EXPECT_TRUE(SelectBureau(bureauId));
        // SelectBureau sets the id to the picked bureau's key, or to 0 for New.
        EXPECT_EQ(bureauId, name.isEmpty() ? 0 : systemBureau(name, "BUREAUID").toInt());
    }
}

TEST_F(BureauDialog, UsersListShowsOnlyTheCurrentUsersBureaus)
{
    const int other = addUser("Bob", "Ray");
    exec(QString(
        "INSERT INTO USERBUREAU (USERID, DSPBUREAUNAME) VALUES (%1, 'Zeta'), (%1, 'Alpha'), (%2, 'Other')")
             .arg(CurrentUserId)
             .arg(other));
    // Registering afresh lets the browse form be found by its registered name.
    ClearFormRegistry();
    RegisterRecordForms();
    const TFormRegistration* registration = FindRegisteredForm("FrmBrwsUserBureau");
    ASSERT_NE(registration, nullptr);
    // The form is built from its registered class, not constructed directly.
    std::unique_ptr<TfrmBase> form(registration->FormClass.Create(nullptr));
    auto* bureaus = qobject_cast<TFrmBrwsUserBureau*>(form.get());
    ASSERT_NE(bureaus, nullptr);
    bureaus->PrepareWindow();
    QStringList names;
    for (int row = 0; row < bureaus->DBGrid->model()->rowCount(); ++row)
        names << bureaus->DBGrid->model()->index(row, 0).data().toString();
    // Only CurrentUserId's rows are listed, ordered by name, so Alpha comes before Zeta and the
    // other user's row is absent.
    EXPECT_EQ(names, QStringList({ "Alpha", "Zeta" }));
    EXPECT_NE(FindRegisteredForm("frmBrwsBureau"), nullptr);
}

} // namespace
