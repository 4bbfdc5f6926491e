// The letter wizards reached as the user reaches them: the main window's navigator tree.
#include "tests/records/LetterWizardFixture.h"

#include "core/ZephlinMsg.h"
#include "core/uMain.h"
#include "core/uZEPHLINMSGS.h"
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
        SetZephlinChannelNameOverride(temp.file("zephlin"));
        exec(QString("INSERT INTO USERCREDITOR (USERID, NAME) VALUES (%1, 'Acme Bank')").arg(CurrentUserId));
        exec(QString("INSERT INTO USERBUREAU (USERID, RPTBUREAUNAME) VALUES (%1, 'Alpha Reports')")
                 .arg(CurrentUserId));
        window = std::make_unique<TfrmMain>();
        // Nothing leaves the process: no advertisement fetch, no status sweep.
        window->NewAdProcess
            = [] { return std::make_unique<TGetAdProcess>(ServiceAccess { QString() }, QString()); };
        window->StartStatus = [](int) {};
        window->FormCreate();
    }

    void TearDown() override
    {
        window.reset();
        delete ZEPHLINMSGS;
        SetZephlinChannelNameOverride(QString());
        LetterWizardFixture::TearDown();
    }

    // Clicks the navigator entry of the text in whichever section holds it.
    void clickEntry(const QString& text)
    {
        for (TNavButton* section : window->SectionButtons) {
            const auto items = section->Tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
            if (items.isEmpty())
                continue;
            section->click();
            QTreeWidget* tree = section->Tree;
            tree->setCurrentItem(items.first());
            QTest::mouseClick(
                tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(items.first()).center());
            return;
        }
        ADD_FAILURE() << "no navigator entry " << text.toStdString();
    }

    std::unique_ptr<TfrmMain> window;
};

TEST_F(LetterWizardsInTheMainWindow, EachWizardOpensFromItsEntryWithTheUsersOwnRecords)
{
    QStringList listed;
    onNext<TfrmWizardCreditorComm>([&](TfrmWizardCreditorComm* w) {
        w->btnNext->click();
        for (int i = 0; i < w->ui->SelCreditor->count(); ++i)
            listed << w->ui->SelCreditor->itemText(i);
        w->btnCancel->click();
    });
    clickEntry("Creditor Communication Wizard");
    onNext<TfrmWizardOrderReport>([&](TfrmWizardOrderReport* w) {
        w->btnNext->click();
        for (int i = 0; i < w->ui->BureauList->count(); ++i)
            listed << w->ui->BureauList->item(i)->text();
        w->btnCancel->click();
    });
    clickEntry("Order Credit Report");
    EXPECT_EQ(listed, QStringList({ "Acme Bank", "Alpha Reports" }));
    EXPECT_TRUE(ReportErrors) << "both wizards are gone";
}

} // namespace
