// The order credit report wizard driven from its navigator entry: bureaus and the ones that take
// no mail, the request kinds with their letters and fees, the forms of identification, the
// letters printed per bureau, the online order, and a bureau added on the way.
#include "tests/records/LetterWizardFixture.h"

#include "letters/uPrintQue.h"
#include "letters/uPrintQueItem.h"
#include "platform/ui/IdCombo.h"
#include "records/uSelBureau.h"
#include "records/uWizOrderReport.h"
#include "ui_WizardOrderReport.h"

#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>

using namespace tsln;

namespace
{

const QString WizardTitle = QStringLiteral("Order Credit Report");

// Fixture: SetUp gives the current user three bureau copies and gives another user one. The
// helpers walk the wizard to its details page and read or set the bureau checklist by item text.
class OrderReportWizard : public test::LetterWizardFixture
{
protected:
    void SetUp() override
    {
        // The base setup runs first because the inserts below use CurrentUserId and the database
        // that setup prepares.
        LetterWizardFixture::SetUp();
        // A copy of a system bureau that takes mail, one of a system bureau that does not, and
        // one typed in (no system bureau: it is always written to).
        exec("UPDATE BUREAU SET RPTMAIL = 0 WHERE BUREAUID = 3");
        // The ids are kept so the tests can compare each queued letter's Where clause, its owners
        // and the stored FEE against these rows.
        mailing = addBureau("Alpha Reports", 1);
        noMail = addBureau("Gamma Reports", 3);
        typedIn = addBureau("Beta Reports", 0);
        // This row belongs to another user. The tests expect the bureau list to hold exactly three
        // items, so it must not be offered.
        addBureau("Not Hers", 1, addUser("Bob", "Ray"));
    }

    // Inserts a USERBUREAU row with only the report address block filled and returns its row id. A
    // bureauId of 0 stores NULL, for example addBureau("Beta Reports", 0) gives a bureau with no
    // system row. A user of 0 means CurrentUserId.
    int addBureau(const QString& rptName, int bureauId, int user = 0)
    {
        exec(QString("INSERT INTO USERBUREAU (USERID, BUREAUID, RPTBUREAUNAME, RPTADDRESS, RPTCITY, "
                     "RPTSTATEID, RPTZIP) VALUES (%1, %2, '%3', '1 Main St', 'Atlanta', %4, '30301')")
                 .arg(user ? user : CurrentUserId)
                 .arg(bureauId ? QString::number(bureauId) : QStringLiteral("NULL"))
                 .arg(rptName)
                 .arg(stateId("GA")));
        // The id is read right after the insert, before any other statement, so it is the id of
        // this row.
        return int(Data->DatabaseConnection().lastInsertRowId());
    }

    // The warning for a bureau that takes no mail starts with the system bureau's NAME, not the
    // copy's RPTBUREAUNAME, so expectations are built from this.
    QString systemName(int bureauId)
    {
        return text(QString("SELECT NAME FROM BUREAU WHERE BUREAUID = %1").arg(bureauId));
    }

    // Only checks items whose text is in names. Items not named keep whatever state they already
    // have; nothing is unchecked here.
    static void check(TfrmWizardOrderReport* w, const QStringList& names)
    {
        for (int i = 0; i < w->ui->BureauList->count(); ++i) {
            QListWidgetItem* item = w->ui->BureauList->item(i);
            if (names.contains(item->text()))
                item->setCheckState(Qt::Checked);
        }
    }

    // Returns texts in list order, so comparisons with an expected list also test the list's sort
    // order.
    static QStringList checked(TfrmWizardOrderReport* w)
    {
        QStringList names;
        for (int i = 0; i < w->ui->BureauList->count(); ++i)
            if (w->ui->BureauList->item(i)->checkState() == Qt::Checked)
                names << w->ui->BureauList->item(i)->text();
        return names;
    }

    // From the welcome page through the order-method page by mail with the bureaus checked.
    static void toDetails(TfrmWizardOrderReport* w, const QStringList& names)
    {
        w->btnNext->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardOrderReport::pgBureau);
        check(w, names);
        w->btnNext->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardOrderReport::pgOrderMethod);
        w->ui->rbMail->setChecked(true);
        // When mail is accepted this lands on pgDetails. A refused Next leaves the wizard on
        // pgOrderMethod.
        w->btnNext->click();
    }

    // Row ids of the current user's three bureau copies, set in SetUp.
    int mailing = 0;
    int noMail = 0;
    int typedIn = 0;
};

TEST_F(OrderReportWizard, EachRequestKindPrintsItsLetterPerBureauWithItsFeeAndForms)
{
    // Each case names the request-kind radio button as a pointer to a member of the Ui struct, the
    // letter id the queue must hold, and the FEE expected in each printed bureau's row.
    struct Case {
        QRadioButton* Ui::WizardOrderReport::*kind;
        int letter;
        double fee; // only a paid copy costs one
    };
    const Case cases[] = {
        { &Ui::WizardOrderReport::rbDeclined, 13, 0 },
        { &Ui::WizardOrderReport::rbAnnual, 14, 0 },
        { &Ui::WizardOrderReport::rbPaid, 15, 10 },
    };
    // Each case resets the print history, the fees and the form ids. Without this, rows written by
    // an earlier case could satisfy this case's checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        exec("DELETE FROM USERPRINTHIST");
        exec("UPDATE USERBUREAU SET FEE = NULL, FIRSTFORMID = NULL, SECONDFORMID = NULL");
        // Cleared so that warnings() reports only this run's messages.
        messages.clear();
        bool finished = false;
        runFromNavigator<TfrmWizardOrderReport>(WizardTitle, [&](TfrmWizardOrderReport* w) {
            EXPECT_EQ(w->Caption(), "Order Credit Report Wizard");
            toDetails(w, { "Alpha Reports", "Beta Reports", "Gamma Reports" });
            ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardOrderReport::pgDetails);
            // The bureau that takes no mail is named once and unchecked; the others go on.
            EXPECT_EQ(warnings(),
                QStringList({ systemName(3) + shippedMessage("frmWizardOrderReport", "DOESNOTACCEPT") }));
            EXPECT_EQ(checked(w), QStringList({ "Alpha Reports", "Beta Reports" }));
            // Item 0 of the second-form combo is "None", which selectById(..., 0) below picks.
            ASSERT_EQ(w->ui->cmbxSecondForm->itemText(0), "None");
            ui::selectById(w->ui->cmbxFirstForm, 4); // passport
            ui::selectById(w->ui->cmbxSecondForm, 0);
            ((*w->ui).*c.kind)->setChecked(true);
            w->btnNext->click();
            ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardOrderReport::pgPrint);
            ASSERT_TRUE(w->PrintQueForm);
            ASSERT_TRUE(w->PrintQueForm->Items);
            const QList<TPrintQueItem*>& items = *w->PrintQueForm->Items;
            // Gamma was unchecked on the details page, so only Alpha and Beta are queued, in list
            // order, which matches ids[] below.
            ASSERT_EQ(items.size(), 2);
            const int ids[] = { mailing, typedIn };
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(items[i]->LetterId, c.letter);
                // The Where clause limits the letter's data to one USERBUREAU row, and the single
                // owner ties the print to that bureau.
                EXPECT_EQ(items[i]->Where, QString("UserBureauId=%1").arg(ids[i]));
                ASSERT_EQ(items[i]->OwnerCount(), 1);
                EXPECT_EQ(items[i]->GetOwners(0)->ItemId, ids[i]);
                EXPECT_EQ(items[i]->GetOwners(0)->ItemType, "BUREAU");
            }
            w->PrintQueForm->btnPrintAll->click();
            // After printing, the Cancel button reads "&Finish"; clicking it closes the wizard.
            EXPECT_EQ(w->btnCancel->text(), "&Finish");
            w->btnCancel->click();
            finished = true;
        });
        // Stays false if the callback never ran or an ASSERT inside the lambda returned early.
        ASSERT_TRUE(finished);
        const QString title = text(QString("SELECT TITLE FROM LETTER WHERE LETTERID = %1").arg(c.letter));
        EXPECT_EQ(printHistory(),
            QStringList({ QString("%1 to Alpha Reports for BUREAU:%2").arg(title).arg(mailing),
                QString("%1 to Beta Reports for BUREAU:%2").arg(title).arg(typedIn) }));
        // Each printed bureau stores the fee and both form ids. For example, the declined case
        // stores FEE 0 rather than NULL, FIRSTFORMID 4 and SECONDFORMID 0.
        for (int id : { mailing, typedIn }) {
            db::Query row(&Data->DatabaseConnection());
            row.SetSQL(
                { QString("SELECT FEE, FIRSTFORMID, SECONDFORMID FROM USERBUREAU WHERE USERBUREAUID = %1")
                        .arg(id) });
            row.Open();
            EXPECT_DOUBLE_EQ(row.Fields(0)->AsFloat(), c.fee);
            EXPECT_FALSE(row.Fields(0)->IsNull());
            EXPECT_EQ(row.Fields(1)->AsInteger(), 4);
            EXPECT_EQ(row.Fields(2)->AsInteger(), 0);
            EXPECT_FALSE(row.Fields(2)->IsNull()) << "None is stored as 0";
        }
        // FEE was reset to NULL at the start of the case, and text() yields an empty string for
        // it, so any write to Gamma's row would show here.
        EXPECT_TRUE(text(QString("SELECT FEE FROM USERBUREAU WHERE USERBUREAUID = %1").arg(noMail)).isEmpty())
            << "an unchecked bureau is not touched";
    }
}

TEST_F(OrderReportWizard, RefusalsKeepThePageWithTheirMessage)
{
    bool done = false;
    runFromNavigator<TfrmWizardOrderReport>(WizardTitle, [&](TfrmWizardOrderReport* w) {
        // The first Next reaches the bureau page. The second, with nothing checked, is refused
        // with SELECTBUREAU.
        w->btnNext->click();
        w->btnNext->click();
        EXPECT_EQ(w->Notebook->currentIndex(), TfrmWizardOrderReport::pgBureau);
        check(w, { "Gamma Reports" });
        // Back to the welcome page and on again: no bureau twice, the check kept.
        w->btnBack->click();
        w->btnNext->click();
        // After Back and Next the list still has three items, so the page is not filled twice. The
        // check on Gamma survives.
        EXPECT_EQ(w->ui->BureauList->count(), 3);
        EXPECT_EQ(checked(w), QStringList({ "Gamma Reports" }));
        // One Next reaches pgOrderMethod. The second has no method chosen and is refused with
        // SELECTRPTREQMTH.
        w->btnNext->click();
        w->btnNext->click();
        EXPECT_EQ(w->Notebook->currentIndex(), TfrmWizardOrderReport::pgOrderMethod);
        w->ui->rbMail->setChecked(true);
        // With only Gamma checked and mail chosen, Gamma is unchecked with DOESNOTACCEPT. No
        // bureau is left, so the page stays.
        w->btnNext->click();
        EXPECT_EQ(w->Notebook->currentIndex(), TfrmWizardOrderReport::pgOrderMethod)
            << "no bureau left that takes mail";
        EXPECT_TRUE(checked(w).isEmpty());
        check(w, { "Alpha Reports" });
        w->btnNext->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardOrderReport::pgDetails);
        // No request kind is chosen on the details page, so Next is refused with SELECTRPTREQ.
        w->btnNext->click();
        EXPECT_EQ(w->Notebook->currentIndex(), TfrmWizardOrderReport::pgDetails);
        w->btnCancel->click();
        done = true;
    });
    ASSERT_TRUE(done);
    const QString form = "frmWizardOrderReport";
    // The four warnings are expected in the order the refusals happened.
    EXPECT_EQ(warnings(),
        QStringList({ shippedMessage(form, "SELECTBUREAU"), shippedMessage(form, "SELECTRPTREQMTH"),
            systemName(3) + shippedMessage(form, "DOESNOTACCEPT"), shippedMessage(form, "SELECTRPTREQ") }));
    // Every shipped message must have text. Otherwise the comparison above could pass with empty
    // strings.
    for (const QString& shown : warnings())
        EXPECT_FALSE(shown.trimmed().isEmpty());
    // Cancelling from the details page leaves every FEE NULL.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERBUREAU WHERE FEE IS NOT NULL"), 0);
}

TEST_F(OrderReportWizard, OnlineClosesTheWizardAndOpensTheNamedAction)
{
    // The setting names the navigator entry to open: here the user's bureau list.
    Data->SetSetting("3IN1REPORT", "My Credit Bureaus");
    // Data->MainPanel points at a local widget for this test and is set back to null at the end,
    // before the widget goes out of scope.
    QWidget mainPanel;
    Data->MainPanel = &mainPanel;
    int result = -1;
    runFromNavigator<TfrmWizardOrderReport>(WizardTitle, [&](TfrmWizardOrderReport* w) {
        w->btnNext->click();
        check(w, { "Alpha Reports" });
        w->btnNext->click();
        w->ui->rbOnline->setChecked(true);
        w->btnNext->click();
        // The page index does not move. ModalResult shows that the wizard closed as accepted
        // instead.
        EXPECT_EQ(w->Notebook->currentIndex(), TfrmWizardOrderReport::pgOrderMethod);
        result = w->ModalResult();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The entry named by the 3IN1REPORT setting was opened as its browse form.
    EXPECT_NE(FindOpenForm("TFrmBrwsUserBureau"), nullptr);
    // The opened forms are closed before MainPanel is cleared and the local widget is destroyed.
    CloseAllOpenForms();
    Data->MainPanel = nullptr;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERBUREAU WHERE FEE IS NOT NULL"), 0)
        << "ordering online writes nothing";
}

TEST_F(OrderReportWizard, ASystemBureauAddedOnTheWayKeepsItsThreeAddresses)
{
    const int systemId = 2;
    bool done = false;
    runFromNavigator<TfrmWizardOrderReport>(WizardTitle, [&](TfrmWizardOrderReport* w) {
        w->btnNext->click();
        const QString name = systemName(systemId);
        // onNext must be set before btnAdd is clicked so the callback handles the picker that the
        // click opens.
        onNext<TfrmSelBureau>([name](TfrmSelBureau* picker) {
            EXPECT_TRUE(picker->Query->Locate("NAME", name));
            picker->btnOK->click();
        });
        w->ui->btnAdd->click();
        // Four items: the three copies from SetUp plus the one just added.
        ASSERT_EQ(w->ui->BureauList->count(), 4);
        QListWidgetItem* added = w->ui->BureauList->currentItem();
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->text(), name);
        EXPECT_EQ(added->checkState(), Qt::Unchecked) << "highlighted, not checked";
        w->btnCancel->click();
        done = true;
    });
    ASSERT_TRUE(done);
    // Every block of the copy is the system bureau's own: disputes still reach the dispute address.
    QStringList differing;
    // For each of the 15 address columns, the count is 1 only when the copy's value IS the system
    // row's value. IS also treats NULL and NULL as equal. Any mismatch adds the column to
    // differing.
    for (const char* prefix : { "DSP", "RPT", "PST" })
        for (const char* field : { "ADDRESS", "CITY", "STATEID", "ZIP", "PHONE" }) {
            const QString column = QString(prefix) + field;
            if (scalar(QString("SELECT COUNT(*) FROM USERBUREAU UB JOIN BUREAU B ON B.BUREAUID = UB.BUREAUID "
                               "WHERE UB.BUREAUID = %1 AND UB.USERID = %2 AND UB.%3 IS B.%3")
                           .arg(systemId)
                           .arg(CurrentUserId)
                           .arg(column))
                != 1)
                differing << column;
        }
    EXPECT_TRUE(differing.isEmpty()) << differing.join(", ").toStdString();
    EXPECT_NE(text(QString("SELECT DSPADDRESS FROM BUREAU WHERE BUREAUID = %1").arg(systemId)),
        text(QString("SELECT RPTADDRESS FROM BUREAU WHERE BUREAUID = %1").arg(systemId)))
        << "the shipped bureau has distinct addresses, so a copy over the others would show";
    // The added bureau writes exactly one history line.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERHISTORY WHERE TITLE = 'Bureau Added'"), 1);
}

} // namespace
