// The creditor communication wizard driven from its navigator entry: the page route of each
// letter, the offer and instalment pages with their arithmetic, the refusals, and the letter
// printed to the chosen creditor from the scratch row.
#include "tests/records/LetterWizardFixture.h"

#include "letters/uPrintQue.h"
#include "letters/uPrintQueItem.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DBLookupComboBox.h"
#include "records/uEdtUserCreditor.h"
#include "records/uWizCreditorComm.h"
#include "ui_EdtUserCreditor.h"
#include "ui_WizardCreditorComm.h"

#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

using namespace tsln;

namespace
{

// Both the navigator entry and the window caption name the wizard with this.
const QString WizardTitle = QStringLiteral("Creditor Communication Wizard");
// The form name under which shippedMessage looks up the wizard's message texts by code.
const QString Form = QStringLiteral("frmWizardCreditorComm");

// SetUp makes two creditors of the current user and one of another user, which the creditor list
// must leave out.
class CreditorWizard : public test::LetterWizardFixture
{
protected:
    void SetUp() override
    {
        LetterWizardFixture::SetUp();
        acme = addCreditor("Acme Bank", CurrentUserId);
        zenith = addCreditor("Zenith Card", CurrentUserId);
        // Only the current user's creditors are listed; after one more is added, the list holds
        // three.
        addCreditor("Not Hers", addUser("Bob", "Ray"));
    }

    int addCreditor(const QString& name, int user)
    {
        // ACCNODESCR is built from the user id, so both of the current user's creditors carry the
        // same account text.
        exec(QString("INSERT INTO USERCREDITOR (USERID, NAME, ADDRESS, CITY, STATEID, ZIP, ACCNODESCR) "
                     "VALUES (%1, '%2', '5 Bank Rd', 'Dover', %3, '19901', 'ACC-%1')")
                 .arg(user)
                 .arg(name)
                 .arg(stateId("DE")));
        // The new row id, which is also the key the creditor combo carries as item data.
        return int(Data->DatabaseConnection().lastInsertRowId());
    }

    // Picks the item of the text as the user does.
    static void chooseText(QComboBox* combo, const QString& text)
    {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        // activated is emitted because setCurrentIndex alone does not emit it.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Picks the item of the key as the user does.
    static void choose(ui::DBLookupComboBox* combo, int key)
    {
        // Scans for the item whose data equals the key; a missing key is reported and leaves the
        // selection as it was.
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemData(i).toInt() == key) {
                combo->setCurrentIndex(i);
                emit combo->activated(i);
                return;
            }
        }
        ADD_FAILURE() << "no item of key " << key;
    }

    static db::Field* field(TfrmWizardCreditorComm* w, const char* name)
    {
        // Fields of the wizard's scratch dataset, which the pages edit and whose saved row
        // scratchRows reads back.
        return w->CreditorComm->FieldByName(name);
    }

    // Next to the creditor page and the creditor and letter chosen there.
    static void choosePage1(TfrmWizardCreditorComm* w, int creditor, int letter)
    {
        // Next from the first page must reach the creditor page; the ASSERT returns only from this
        // helper.
        w->btnNext->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgCreditor);
        choose(w->ui->SelCreditor, creditor);
        choose(w->ui->SelLetter, letter);
    }

    // Answers for every page that agree with each other, so no page holds the wizard back.
    static void answerEverything(TfrmWizardCreditorComm* w)
    {
        // The figures agree: 500 is 50% of 1000, and 2 payments of 250 make 500, so neither page
        // check changes or refuses them.
        field(w, "RqstReason1")->SetAsString("I lost my job.");
        field(w, "DebtTotal")->SetAsFloat(1000);
        field(w, "OfferAmount")->SetAsFloat(500);
        field(w, "OfferPct")->SetAsFloat(50);
        field(w, "LastBillDate")->SetAsDateTime(QDateTime(QDate(2026, 11, 2), QTime(0, 0)));
        field(w, "ChargeAmt")->SetAsFloat(20);
        field(w, "PaymentAmt")->SetAsFloat(250);
        field(w, "Installments")->SetAsInteger(2);
    }

    // The saved scratch rows: "creditor letter debt pct amount payment count".
    QStringList scratchRows()
    {
        db::Query rows(&Data->DatabaseConnection());
        rows.SetSQL(
            { "SELECT USERID, USERCREDITORID, LETTERID, DEBTTOTAL, OFFERPCT, OFFERAMOUNT, PAYMENTAMT, "
              "INSTALLMENTS FROM USERCREDITORCOMM" });
        rows.Open();
        QStringList lines;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            QStringList values;
            for (int i = 0; i < rows.FieldCount(); ++i)
                values << rows.Fields(i)->AsString();
            lines << values.join(' ');
        }
        return lines;
    }

    // Keys of the current user's creditors, set in SetUp.
    int acme = 0;
    int zenith = 0;
};

TEST_F(CreditorWizard, EachLetterTakesItsRouteAndBackGoesItInReverse)
{
    // A letter of the user's own in the creditor section, with no built-in route; it visits every
    // page.
    const int ownLetter = int([this] {
        exec("INSERT INTO LETTER (SECTIONID, TITLE, DATASET, PRINTITEMTYPE) "
             "VALUES (320, 'My Own Letter', 'PRINTCREDITORCOMM', 'CREDITOR')");
        return Data->DatabaseConnection().lastInsertRowId();
    }());
    // Page indices: the creditor page is 1 and the print page 7.
    struct Case {
        int letter;
        QList<int> next; // the pages Next shows after the creditor page
        QList<int> back; // the pages Back shows from the print page
    };
    // Letter 3, for one, asks page 4 before page 2, and Back replays exactly 2 then 4 before the
    // creditor page.
    const Case cases[] = {
        { 1, { 2, 3, 7 }, { 3, 2, 1, 0 } },
        { 2, { 7 }, { 1, 0 } },
        { 3, { 4, 2, 7 }, { 2, 4, 1, 0 } },
        { 4, { 7 }, { 1, 0 } },
        { 5, { 2, 3, 5, 7 }, { 5, 3, 2, 1, 0 } },
        { 6, { 6, 7 }, { 6, 1, 0 } },
        { ownLetter, { 2, 3, 4, 5, 6, 7 }, { 6, 5, 4, 3, 2, 1, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        QList<int> next;
        QList<int> back;
        runFromNavigator<TfrmWizardCreditorComm>(WizardTitle, [&](TfrmWizardCreditorComm* w) {
            choosePage1(w, acme, c.letter);
            answerEverything(w);
            // At most 8 steps, so a page that refused would end the loop instead of hanging; it
            // stops on the print page.
            for (int step = 0; step < 8 && w->Notebook->currentIndex() != TfrmWizardCreditorComm::pgPrint;
                 ++step) {
                w->btnNext->click();
                next << w->Notebook->currentIndex();
            }
            // Back until the first page, index 0.
            for (int step = 0; step < 8 && w->Notebook->currentIndex() != 0; ++step) {
                w->btnBack->click();
                back << w->Notebook->currentIndex();
            }
            w->btnCancel->click();
        });
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(back, c.back);
    }
    // With agreeing answers, no page raised a warning on any route.
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join('\n').toStdString();
}

TEST_F(CreditorWizard, RefusalsNameWhatIsMissingAndASecondReasonAloneBecomesTheFirst)
{
    // Each refusal keeps the page and adds one warning, checked in order at the end.
    runFromNavigator<TfrmWizardCreditorComm>(WizardTitle, [&](TfrmWizardCreditorComm* w) {
        EXPECT_EQ(w->Caption(), "Creditor Communication Wizard");
        w->btnNext->click();
        // Next on the creditor page with nothing chosen is refused for the creditor.
        w->btnNext->click();
        choose(w->ui->SelCreditor, zenith);
        // A creditor but no letter is refused for the letter.
        w->btnNext->click();
        EXPECT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgCreditor);
        choose(w->ui->SelLetter, 1);
        w->btnNext->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgReasons);
        // Blanks alone count as no reason.
        field(w, "RqstReason1")->SetAsString("   ");
        w->btnNext->click();
        EXPECT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgReasons);
        field(w, "RqstReason2")->SetAsString("Medical bills.");
        // The second reason alone moves into the first slot, and the second is emptied.
        w->btnNext->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgOffer);
        EXPECT_EQ(field(w, "RqstReason1")->AsString(), "Medical bills.");
        EXPECT_EQ(field(w, "RqstReason2")->AsString(), "");
        // Next on the offer page with no debt is refused for the debt, then, with a debt but no
        // offer, for the offer.
        w->btnNext->click();
        field(w, "DebtTotal")->SetAsFloat(1000);
        w->btnNext->click();
        EXPECT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgOffer);
        w->btnCancel->click();
    });
    EXPECT_EQ(warnings(),
        QStringList({ shippedMessage(Form, "SELECTCREDITOR"), shippedMessage(Form, "SELECTLETTER"),
            shippedMessage(Form, "REASONMISSING"), shippedMessage(Form, "DEBTTOTALMISSING"),
            shippedMessage(Form, "OFFERAMTORPCTMISSING") }));
    EXPECT_TRUE(scratchRows().isEmpty()) << "a cancelled run leaves no row";
}

TEST_F(CreditorWizard, TheOfferPageFillsInAndPutsRightTheDerivedFigure)
{
    runFromNavigator<TfrmWizardCreditorComm>(WizardTitle, [&](TfrmWizardCreditorComm* w) {
        choosePage1(w, acme, 1);
        field(w, "RqstReason1")->SetAsString("I lost my job.");
        w->btnNext->click();
        w->btnNext->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgOffer);

        // Leaving the amount without a debt names the debt.
        field(w, "OfferAmount")->SetAsFloat(500);
        // Called directly, as if the user left the amount field.
        w->DBEdit3Exit();
        EXPECT_EQ(warnings().value(0), shippedMessage(Form, "DEBTTOTALMISSING"));
        EXPECT_EQ(field(w, "OfferPct")->AsFloat(), 0) << "nothing computed";

        // Percentage mode: the amount goes, the percentage is the figure.
        field(w, "DebtTotal")->SetAsFloat(1000);
        // DBEdit2 holds the percentage and DBEdit3 the amount; only the mode's figure is editable.
        w->ui->rdoPerct->setChecked(true);
        EXPECT_EQ(field(w, "OfferAmount")->AsFloat(), 0);
        EXPECT_TRUE(w->ui->DBEdit2->isEnabled());
        EXPECT_FALSE(w->ui->DBEdit3->isEnabled());
        EXPECT_EQ(w->ui->lblrdoPerct->text(), "Offered &Percentage *");
        field(w, "OfferPct")->SetAsFloat(35);
        // The first Next computes 350 and stays, so the user sees it; the second Next passes.
        w->btnNext->click();
        EXPECT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgOffer)
            << "the amount is shown first";
        EXPECT_DOUBLE_EQ(field(w, "OfferAmount")->AsFloat(), 350);
        w->btnNext->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgPrint);

        // Back again, the debt changed: the amount follows the percentage before the letter does.
        w->btnBack->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgOffer);
        field(w, "DebtTotal")->SetAsFloat(2000);
        // Debt 2000 at 35% gives 700; the check stays once more to show it.
        w->btnNext->click();
        EXPECT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgOffer);
        EXPECT_DOUBLE_EQ(field(w, "OfferAmount")->AsFloat(), 700);
        w->btnNext->click();
        EXPECT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgPrint);
        w->btnCancel->click();
    });
    // The row written on reaching the print page stays after Cancel; payment and count are null,
    // hence the two trailing spaces.
    EXPECT_EQ(scratchRows(), QStringList({ QString("%1 %2 1 2000 35 700  ").arg(CurrentUserId).arg(acme) }));
}

TEST_F(CreditorWizard, TheInstallmentPageKeepsCountAndPaymentInStep)
{
    runFromNavigator<TfrmWizardCreditorComm>(WizardTitle, [&](TfrmWizardCreditorComm* w) {
        // Letter 5 routes through reasons, offer and instalments before printing.
        choosePage1(w, acme, 5);
        field(w, "RqstReason1")->SetAsString("I lost my job.");
        w->btnNext->click();
        w->btnNext->click();
        field(w, "DebtTotal")->SetAsFloat(999999999);
        field(w, "OfferAmount")->SetAsFloat(999999999);
        w->btnNext->click(); // the percentage is filled in
        w->btnNext->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgInstallment);

        // A huge offer over a tiny payment: a message, and the count as it was.
        field(w, "PaymentAmt")->SetAsFloat(0.01);
        // 999999999 over 0.01 is far too many payments, so the rule refuses and leaves the count
        // null.
        w->DBEdit6Exit();
        EXPECT_EQ(warnings().value(0), shippedMessage(Form, "INSTALLMENTSTOOMANY"));
        EXPECT_TRUE(field(w, "Installments")->IsNull());

        w->btnBack->click();
        field(w, "DebtTotal")->SetAsFloat(1000);
        field(w, "OfferAmount")->SetAsFloat(1000);
        // 1000 of 1000 is 100%, the same percentage as before, so one Next moves on.
        w->btnNext->click(); // the percentage agrees already
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgInstallment);
        field(w, "PaymentAmt")->SetAsFloat(300);
        // 1000 over 300 gives 3, while the payment stays as typed.
        w->DBEdit6Exit();
        EXPECT_EQ(field(w, "Installments")->AsInteger(), 3);
        EXPECT_DOUBLE_EQ(field(w, "PaymentAmt")->AsFloat(), 300) << "the typed payment stays";
        field(w, "Installments")->SetAsInteger(4);
        // Leaving the count field recomputes the payment: 1000 in 4 is 250.
        w->DBEdit7Exit();
        EXPECT_DOUBLE_EQ(field(w, "PaymentAmt")->AsFloat(), 250);
        w->btnNext->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgPrint);

        // The offer raised afterwards: the count stands and the payment follows it.
        w->btnBack->click();
        w->btnBack->click();
        field(w, "OfferAmount")->SetAsFloat(1200);
        // The first Next makes the percentage 120 from 1200 of 1000 and keeps the offer page. The
        // second reaches the instalment page. The third keeps the count of 4, makes the payment
        // 1200 over 4, which is 300, and stays to show it.
        w->btnNext->click();
        w->btnNext->click();
        w->btnNext->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgInstallment);
        EXPECT_DOUBLE_EQ(field(w, "PaymentAmt")->AsFloat(), 300);
        w->btnNext->click();
        EXPECT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgPrint);
        w->btnCancel->click();
    });
    // The stored row: letter 5, percentage 120, amount 1200, payment 300, count 4.
    EXPECT_EQ(
        scratchRows(), QStringList({ QString("%1 %2 5 1000 120 1200 300 4").arg(CurrentUserId).arg(acme) }));
}

TEST_F(CreditorWizard, TheLetterGoesToTheChosenCreditorEvenAfterAddNew)
{
    runFromNavigator<TfrmWizardCreditorComm>(WizardTitle, [&](TfrmWizardCreditorComm* w) {
        // On the creditor page, the New button opens the creditor dialog that the handler fills.
        w->btnNext->click();
        onNext<TFrmEdtUserCreditor>([](TFrmEdtUserCreditor* d) {
            QTest::keyClicks(d->ui->dbeName, "New Lender");
            QTest::keyClicks(d->ui->dbeAddress, "9 Oak Ave");
            QTest::keyClicks(d->ui->dbeCity, "Reno");
            chooseText(d->ui->dblcState, "NV");
            QTest::keyClicks(d->ui->dbeZip, "89501");
            QTest::keyClicks(d->ui->dbeAccNoDescr, "NL-1");
            d->btnOK->click();
        });
        // The dialog's creditor is stored, and the list reloads with three creditors, standing on
        // the new one.
        w->ui->btnNew->click();
        ASSERT_EQ(w->ui->SelCreditor->count(), 3);
        EXPECT_EQ(w->UserCreditors->FieldByName("NAME")->AsString(), "New Lender")
            << "the list stands on the new creditor";
        EXPECT_EQ(field(w, "UserCreditorId")->AsInteger(),
            scalar("SELECT USERCREDITORID FROM USERCREDITOR WHERE NAME = 'New Lender'"))
            << "and it is chosen";
        EXPECT_EQ(w->ui->SelCreditor->currentText(), "New Lender");
        // The user writes to another one all the same.
        choose(w->ui->SelCreditor, acme);
        choose(w->ui->SelLetter, 2);
        // Letter 2 goes from the creditor page straight to printing.
        w->btnNext->click();
        ASSERT_EQ(w->Notebook->currentIndex(), TfrmWizardCreditorComm::pgPrint);
        ASSERT_TRUE(w->PrintQueForm && w->PrintQueForm->Items);
        // One queued letter, addressed to the creditor chosen last.
        ASSERT_EQ(w->PrintQueForm->Items->size(), 1);
        EXPECT_EQ(w->PrintQueForm->Items->at(0)->RcpName, "Acme Bank");
        w->PrintQueForm->btnPrintAll->click();
        w->btnCancel->click();
    });
    // Printing writes one history line naming the letter, the creditor and its key.
    EXPECT_EQ(printHistory(),
        QStringList({ QString("Debt Validation Request to Acme Bank for CREDITOR:%1").arg(acme) }));
    // Letter 2 stores no figures, so all five words are empty.
    EXPECT_EQ(scratchRows(), QStringList({ QString("%1 %2 2     ").arg(CurrentUserId).arg(acme) }));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERCREDITOR WHERE NAME = 'New Lender'"), 1);
    // The creditor was added once, with its one history line.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERHISTORY WHERE TITLE = 'Creditor Added'"), 1);

    // The next run starts with an empty scratch table as soon as it reaches the creditor page.
    runFromNavigator<TfrmWizardCreditorComm>(WizardTitle, [&](TfrmWizardCreditorComm* w) {
        w->btnNext->click();
        EXPECT_TRUE(scratchRows().isEmpty());
        w->btnCancel->click();
    });
    EXPECT_TRUE(scratchRows().isEmpty());
}

} // namespace
