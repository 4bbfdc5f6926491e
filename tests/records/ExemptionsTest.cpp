/*
 * Tests the state exemptions strip as it is embedded: each test creates it as a child of a plain
 * panel, runs PrepareWindow and then ExecuteWindow, and checks the state combo, the state-name
 * label and the memo text. The addresses a test inserts for the user decide which state the strip
 * opens on. One test reads the whole STATE table and checks each state's text. Another opens the
 * navigator page through the document viewer, finds the strip as the viewer's tool form and
 * measures how its memo grows with the window.
 */
#include "tests/records/RecordsFixture.h"

#include "core/views/CoreForms.h"
#include "core/forms/FormRegistry.h"
#include "core/views/uDocViewer.h"
#include "core/data/uTSLNActionDoc.h"
#include "records/RecordForms.h"
#include "records/uToolExemptions.h"
#include "ui_ToolExemptions.h"

#include <QComboBox>
#include <QPointer>
#include <QTest>

using namespace tsln;

namespace
{

class Exemptions : public test::RecordsFixture
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        CurrentUserId = addUser("Ann", "Lee");
    }

    // stateId turns the abbreviation into the STATE key; ISCURRENT is stored as 1 or 0.
    void addAddress(const QString& state, bool current)
    {
        exec(QString("INSERT INTO USERADDRESS (USERID, ISCURRENT, ADDRESS, CITY, STATEID, ZIP) "
                     "VALUES (%1, %2, '1 Main St', 'Town', %3, '00001')")
                 .arg(CurrentUserId)
                 .arg(current ? 1 : 0)
                 .arg(stateId(state)));
    }

    // The strip as the document viewer shows it: a child of a panel, prepared, then executed.
    std::unique_ptr<TfrmToolExemptions> strip()
    {
        // The unique_ptr owns the form. Qt::Widget makes it a child of the panel rather than a
        // window of its own.
        std::unique_ptr<TfrmToolExemptions> form(CreateForm<TfrmToolExemptions>());
        form->setParent(&panel, Qt::Widget);
        EXPECT_TRUE(form->PrepareWindow());
        // Sized between prepare and execute, as the viewer lays it out: the panel's width and 48
        // px high.
        form->resize(panel.width(), 48);
        EXPECT_TRUE(form->ExecuteWindow());
        return form;
    }

    static void expectState(TfrmToolExemptions* form, const QString& abrv, const QString& name)
    {
        // The combo shows the abbreviation, the label the full name, and the memo begins with the
        // name and the fixed heading.
        EXPECT_EQ(form->ui->cmbxState->currentText(), abrv);
        EXPECT_EQ(form->ui->DBText1->text(), name);
        EXPECT_TRUE(form->ui->DBMemo1->toPlainText().startsWith(name + ": what you can keep from creditors"))
            << form->ui->DBMemo1->toPlainText().left(60).toStdString();
    }

    // A fixture member, so it outlives each strip, which is a local in the test body.
    QWidget panel;
};

TEST_F(Exemptions, OpensOnTheStateOfTheCurrentAddress)
{
    // The non-current address is inserted first; the current one must still win.
    addAddress("TX", false);
    addAddress("NV", true);
    const auto form = strip();
    expectState(form.get(), "NV", "Nevada");
    // One entry per STATE row, the same 51 that EveryStateHasACompleteText counts.
    EXPECT_EQ(form->ui->cmbxState->count(), 51);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Exemptions, WithoutACurrentAddressOpensOnTheFirstState)
{
    addAddress("TX", false);
    const auto form = strip();
    // With no current address the combo stays on its first entry.
    expectState(form.get(), "AK", "Alaska");
}

TEST_F(Exemptions, ChoosingAStateShowsItsText)
{
    addAddress("NV", true);
    const auto form = strip();
    // findText gives the entry's index; changing the index is what updates the label and the memo.
    form->ui->cmbxState->setCurrentIndex(form->ui->cmbxState->findText("DC"));
    expectState(form.get(), "DC", "District of Columbia");
    form->ui->cmbxState->setCurrentIndex(form->ui->cmbxState->findText("TX"));
    expectState(form.get(), "TX", "Texas");
    // Choosing a state leaves the query browsing, not editing, and the memo cannot be typed in.
    EXPECT_TRUE(form->ui->DBMemo1->isReadOnly());
    EXPECT_EQ(form->Query->State(), db::DataSetState::Browse);
}

// Embedded in another form, the strip stays when Escape or Enter is pressed in it.
TEST_F(Exemptions, StaysShownInsideItsPanel)
{
    panel.resize(600, 48);
    // The panel is shown first; otherwise the child would never count as visible.
    panel.show();
    const auto form = strip();
    EXPECT_EQ(form->parentWidget(), &panel);
    EXPECT_TRUE(form->isVisible());
    // These keys would close a dialog; inside the panel the strip must remain.
    QTest::keyClick(form->ui->cmbxState, Qt::Key_Escape);
    QTest::keyClick(form->ui->DBMemo1, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
}

// What the strip shows for each state: every part named, the law cited, the date of the check and
// the reminder that figures change.
TEST_F(Exemptions, EveryStateHasACompleteText)
{
    db::Query states(&Data->DatabaseConnection());
    // Ordered by abbreviation, so a failing row is easy to find through SCOPED_TRACE.
    states.SetSQL({ "SELECT ABRV, NAME, EXEMPTION FROM STATE ORDER BY ABRV" });
    states.Open();
    EXPECT_EQ(states.RecordCount(), 51);
    for (; !states.Eof(); states.Next()) {
        const QString abrv = states.FieldByName("ABRV")->AsString();
        const QString name = states.FieldByName("NAME")->AsString();
        const QString body = states.FieldByName("EXEMPTION")->AsString();
        SCOPED_TRACE(abrv.toStdString());
        EXPECT_TRUE(body.startsWith(name + ": what you can keep from creditors (checked 2026)"));
        // Each part heading starts on its own line, hence the leading newline in every pattern.
        for (const char* part :
            { "\nHomestead: ", "\nVehicle: ", "\nWages: ", "\nPersonal property: ", "\nLaw: " })
            EXPECT_TRUE(body.contains(part)) << part;
        EXPECT_TRUE(body.contains("These figures change"));
        EXPECT_TRUE(body.contains("Confirm them with " + name + "'s current law"));
    }
}

} // namespace

// The navigator's "State Exemptions" page shows the strip below the article, on the consumer's state.
TEST_F(Exemptions, TheStateExemptionsPageShowsTheStripInTheDocumentViewer)
{
    addAddress("NV", true);
    QWidget mainPanel;
    mainPanel.resize(700, 500);
    // The viewer is embedded in this local panel; MainPanel is set back to null at the end, before
    // the panel goes out of scope.
    Data->MainPanel = &mainPanel;
    // Core forms provide the viewer and record forms the strip, so both are registered before the
    // actions are reloaded.
    ClearFormRegistry();
    RegisterCoreForms();
    RegisterRecordForms();
    ActionDocList->Clear();
    Data->LoadActions();
    // FindActionByDocId returns null if no loaded action has this document id.
    TActionDoc* page = FindActionByDocId(66);
    ASSERT_NE(page, nullptr);
    Data->actNodeActionExecute(page);
    auto* viewer = qobject_cast<TfrmDocViewer*>(FindOpenForm(QStringLiteral("TfrmDocViewer")));
    ASSERT_NE(viewer, nullptr);
    // ToolForm.data() gives the raw pointer, and qobject_cast gives null unless it holds the
    // exemptions strip.
    auto* tool = qobject_cast<TfrmToolExemptions*>(viewer->ToolForm.data());
    ASSERT_NE(tool, nullptr);
    expectState(tool, "NV", "Nevada");

    // The state's text takes a share of what the window gains, not two lines at any size.
    const auto memoHeightAt = [&](const QSize& size) {
        mainPanel.resize(size);
        viewer->resize(size);
        QCoreApplication::processEvents();
        return tool->ui->DBMemo1->height();
    };
    mainPanel.show();
    const int small = memoHeightAt(QSize(700, 500));
    const int large = memoHeightAt(QSize(1700, 1000));
    // Adding 500 px of height must give the memo at least 500 / 3 = 166 px of it.
    EXPECT_GE(large - small, (1000 - 500) / 3) << small << " -> " << large;
    EXPECT_GE(large, 10 * tool->ui->DBMemo1->fontMetrics().lineSpacing());

    viewer->close();
    // Delivers the deferred delete so the viewer is destroyed while mainPanel and the registry
    // still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Data->MainPanel = nullptr;
    ClearFormRegistry();
}
