/*
 * Drives the add and edit record dialogs through a probe form that reads one creditor row by its
 * :ID parameter. Each test queues a step with onNextModal before calling AddRecord or EditRecord,
 * because those calls block in the dialog's modal loop; the step fills fields and presses OK or
 * Cancel. The fixture marks NAME and ACCNODESCR required. It also gives a data source over a
 * creditor list: its Tag carries a new key out, and its current row supplies the key to edit.
 */
#include "tests/core/CoreFixture.h"

#include "core/forms/uBaseDialogDBEdit.h"
#include "platform/db/DataSource.h"
#include "tests/support/GuiHelpers.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace tsln;
using tsln::test::CoreFixture;

class TfrmEdtProbe : public TfrmBaseDialogDBEdit
{
    Q_OBJECT
public:
    explicit TfrmEdtProbe(QObject* owner = nullptr)
        : TfrmBaseDialogDBEdit(owner)
    {
        // The caption is stored bare; the dialog adds an Add or Edit prefix depending on how it
        // was opened.
        SetCaption("Creditor");
        Query->SetSQL({ "SELECT * FROM USERCREDITOR WHERE USERCREDITORID = :ID" });
    }
};

namespace
{
// Runs the step on the modal dialog once it is shown.
void onNextModal(std::function<void(TfrmEdtProbe*)> step)
{
    // A zero-delay timer fires once the modal loop starts processing events; tying it to the test
    // scope drops it if the test ends first.
    QTimer::singleShot(0, test::testScope(), [step] {
        auto* dialog = qobject_cast<TfrmEdtProbe*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog";
            // Closing whatever other dialog is modal ends its loop, so the test fails instead of
            // hanging.
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        step(dialog);
    });
}
} // namespace

class RecordDialog : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        CurrentUserId = addUser("Ann", "Lee");
        // This row lists NAME and ACCNODESCR as the probe form's required fields.
        exec("INSERT INTO DOCUMENT (SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, ENABLED, SUMMARY) "
             "VALUES (2, 99, 0, 'REQUIREDFIELDS', 'frmEdtProbe', 'MSG', 1, 'NAME, ACCNODESCR')");
        list.SetSQL({ "SELECT USERCREDITORID, NAME FROM USERCREDITOR" });
        source.SetDataSet(&list);
    }

    // Counts every creditor row, so tests can check that nothing was saved.
    int creditors() { return int(scalar("SELECT COUNT(*) FROM USERCREDITOR")); }

    db::Query list { nullptr };
    db::DataSource source;
};

TEST_F(RecordDialog, AddWithOkLeavesTheNewKeyInTheSourceTag)
{
    list.SetConnection(&Data->DatabaseConnection());
    QString caption;
    onNextModal([&](TfrmEdtProbe* d) {
        caption = d->Caption();
        // The dialog has already filled USERID of the new row when the step runs.
        EXPECT_EQ(d->Query->FieldByName("USERID")->AsInteger(), CurrentUserId)
            << "a new row gets the current user";
        d->Query->FieldByName("NAME")->SetAsString("Acme Bank");
        d->Query->FieldByName("ACCNODESCR")->SetAsString("4111-xx");
        d->btnOK->click();
    });
    EXPECT_TRUE(AddRecord(&source, FormClass<TfrmEdtProbe>()));
    EXPECT_EQ(caption, "Add Creditor");
    EXPECT_EQ(creditors(), 1);
    // After OK the source's Tag holds the key of the row just added.
    EXPECT_EQ(source.Tag(), scalar("SELECT USERCREDITORID FROM USERCREDITOR"));
    EXPECT_EQ(scalar("SELECT USERID FROM USERCREDITOR"), CurrentUserId);
}

TEST_F(RecordDialog, CancelAddsNothingAndLeavesZero)
{
    // A nonzero Tag beforehand shows that Cancel resets it to zero rather than leaving it
    // untouched.
    source.SetTag(42);
    onNextModal([](TfrmEdtProbe* d) {
        d->Query->FieldByName("NAME")->SetAsString("Acme Bank");
        d->btnCancel->click();
    });
    EXPECT_FALSE(AddRecord(&source, FormClass<TfrmEdtProbe>()));
    EXPECT_EQ(creditors(), 0);
    EXPECT_EQ(source.Tag(), 0);
}

TEST_F(RecordDialog, BlankRequiredFieldKeepsTheDialogOpenAndSavesNothing)
{
    int warnings = 0;
    onNextModal([&](TfrmEdtProbe* d) {
        d->Query->FieldByName("NAME")->SetAsString("Acme Bank");
        // A value of only spaces counts as missing.
        d->Query->FieldByName("ACCNODESCR")->SetAsString("   ");
        d->btnOK->click();
        EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
        // The warning must appear exactly once for the one OK press.
        warnings = int(std::count_if(messages.begin(), messages.end(), [](const ui::ShownMessage& m) {
            return m.kind == ui::MessageKind::Warning
                && m.text
                == "Unable to save, there is required information missing.\r\n"
                   "Required fields are noted with * and labeled in red.";
        }));
        EXPECT_EQ(creditors(), 0);
        d->btnCancel->click();
    });
    EXPECT_FALSE(AddRecord(&source, FormClass<TfrmEdtProbe>()));
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(creditors(), 0);
}

TEST_F(RecordDialog, MaskedValueOfOnlyLiteralsIsEmpty)
{
    onNextModal([&](TfrmEdtProbe* d) {
        d->Query->FieldByName("NAME")->SetAsString("Acme Bank");
        d->Query->FieldByName("ACCNODESCR")->SetEditMask("!000-000-0000;1;_");
        // The value holds only the mask's literals and blanks, which the required check treats as
        // empty.
        d->Query->FieldByName("ACCNODESCR")->SetAsString("   -   -    ");
        d->btnOK->click();
        EXPECT_TRUE(d->isVisible());
        d->btnCancel->click();
    });
    EXPECT_FALSE(AddRecord(&source, FormClass<TfrmEdtProbe>()));
    EXPECT_EQ(creditors(), 0);
}

TEST_F(RecordDialog, EditSavesTheRowAndAGoneRowIsReported)
{
    exec(QString(
        "INSERT INTO USERCREDITOR (USERCREDITORID, USERID, NAME, ACCNODESCR) VALUES (7, %1, 'Old', 'x')")
             .arg(CurrentUserId));
    onNextModal([](TfrmEdtProbe* d) {
        EXPECT_EQ(d->Caption(), "Edit Creditor");
        d->EnsureEditMode();
        d->Query->FieldByName("NAME")->SetAsString("New");
        d->btnOK->click();
    });
    EXPECT_TRUE(EditRecord(nullptr, FormClass<TfrmEdtProbe>(), 7));
    EXPECT_EQ(text("SELECT NAME FROM USERCREDITOR WHERE USERCREDITORID = 7"), "New");

    try {
        // No row has key 8, so EditRecord throws with the message checked below.
        EditRecord(nullptr, FormClass<TfrmEdtProbe>(), 8);
        FAIL() << "editing a row that is gone must raise";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Unable to locate the record to edit.");
    }
}

TEST_F(RecordDialog, EditBySourceUsesTheSourcesCurrentKey)
{
    list.SetConnection(&Data->DatabaseConnection());
    exec(QString(
        "INSERT INTO USERCREDITOR (USERCREDITORID, USERID, NAME, ACCNODESCR) VALUES (7, %1, 'Seven', 'x'), "
        "(9, %1, 'Nine', 'y')")
             .arg(CurrentUserId));
    list.Open();
    // The list's current row is key 7 while the call passes 9.
    list.Locate("USERCREDITORID", 7);
    QString shown;
    onNextModal([&](TfrmEdtProbe* d) {
        shown = d->Query->FieldByName("NAME")->AsString();
        d->btnCancel->click();
    });
    EXPECT_FALSE(EditRecord(&source, FormClass<TfrmEdtProbe>(), 9));
    // Given a source, the key comes from its current row, and Cancel makes EditRecord return
    // false.
    EXPECT_EQ(shown, "Seven");
}

#include "RecordDialogTest.moc"
