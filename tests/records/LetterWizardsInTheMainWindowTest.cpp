// The letter wizards reached as the user reaches them: the main window's navigator tree.
#include "tests/records/LetterWizardFixture.h"
#include "tests/support/MainWindowDrive.h"

#include "core/views/ZephlinMsg.h"
#include "core/main/uMain.h"
#include "core/main/uZEPHLINMSGS.h"
#include "records/uWizCreditorComm.h"
#include "records/uWizOrderReport.h"
#include "ui_WizardCreditorComm.h"
#include "ui_WizardOrderReport.h"

#include <QListWidget>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

using namespace tsln;

namespace
{

class LetterWizardsInTheMainWindow : public test::LetterWizardFixture
{
protected:
    void SetUp() override
    {
        LetterWizardFixture::SetUp();
        // Points the channel name to a file in the test folder. TearDown clears it again.
        SetZephlinChannelNameOverride(temp.file("zephlin"));
        // One creditor and one bureau for the current user. The wizards must list exactly these
        // records.
        exec(QString("INSERT INTO USERCREDITOR (USERID, NAME) VALUES (%1, 'Acme Bank')").arg(CurrentUserId));
        exec(QString("INSERT INTO USERBUREAU (USERID, RPTBUREAUNAME) VALUES (%1, 'Alpha Reports')")
                 .arg(CurrentUserId));
        // The main window, started offline, whose navigator tree the test clicks.
        window = test::startOfflineMainWindow();
    }

    void TearDown() override
    {
        // The window is destroyed first, then ZEPHLINMSGS, and the channel override is cleared
        // last.
        window.reset();
        delete ZEPHLINMSGS;
        SetZephlinChannelNameOverride(QString());
        LetterWizardFixture::TearDown();
    }

    std::unique_ptr<TfrmMain> window;
};

TEST_F(LetterWizardsInTheMainWindow, EachWizardOpensFromItsEntryWithTheUsersOwnRecords)
{
    QStringList listed;
    onNext<TfrmWizardCreditorComm>([&](TfrmWizardCreditorComm* w) {
        // The first Next reaches the page that lists the user's creditors. Cancel then closes the
        // wizard so the click returns.
        w->btnNext->click();
        for (int i = 0; i < w->ui->SelCreditor->count(); ++i)
            listed << w->ui->SelCreditor->itemText(i);
        w->btnCancel->click();
    });
    // Clicks the entry the way a user would; the handler above runs while that wizard is shown.
    test::clickNavigatorEntry(*window, "Creditor Communication Wizard");
    onNext<TfrmWizardOrderReport>([&](TfrmWizardOrderReport* w) {
        w->btnNext->click();
        for (int i = 0; i < w->ui->BureauList->count(); ++i)
            listed << w->ui->BureauList->item(i)->text();
        w->btnCancel->click();
    });
    test::clickNavigatorEntry(*window, "Order Credit Report");
    // Each wizard listed only the current user's record.
    EXPECT_EQ(listed, QStringList({ "Acme Bank", "Alpha Reports" }));
    EXPECT_TRUE(ReportErrors) << "both wizards are gone";
}

} // namespace
