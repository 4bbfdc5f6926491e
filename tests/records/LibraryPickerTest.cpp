// The pickers of the dispute reasons and consumer statements: the section they start at, the
// filter, adding and editing texts from them, what OK returns, and the statements edited in place.
#include "tests/records/RecordsFixture.h"

#include "platform/db/Field.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/IdCombo.h"
#include "records/uEdtConsumerStatement.h"
#include "records/uEdtDisputeReasonLong.h"
#include "records/uSelConsumerStatement.h"
#include "records/uSelDisputeReasonLong.h"
#include "ui_EdtDisputeReasonLong.h"

#include <QAction>
#include <QComboBox>
#include <QTest>

using namespace tsln;

namespace
{

class LibraryPicker : public test::RecordsFixture
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        exec("DELETE FROM DISPUTEREASONLONG");
        exec("DELETE FROM CONSUMERSTATEMENT");
        // Keys 1 to 4: key 3 belongs to section 2, so a section number taken for a key lands on
        // another row than the one edited in section 3.
        exec("INSERT INTO DISPUTEREASONLONG (REASONLONGID, REPORTSECTIONID, TITLE, DESCR) VALUES "
             "(1, 3, 'Paid', 'This collection was paid.'), (2, 3, 'Not mine', 'This collection is not "
             "mine.'), "
             "(3, 2, 'Late', 'I was never late.'), (4, 2, 'Closed', 'I closed this account.')");
        exec("INSERT INTO CONSUMERSTATEMENT (CONSUMERSTATEMENTID, REPORTSECTIONID, TITLE, DESCR) VALUES "
             "(1, 3, 'Disputed', 'I dispute this debt.'), (2, 3, 'Settled', 'I settled this debt.')");
        dispute.SetConnection(&Data->DatabaseConnection());
        dispute.SetSQL({ "SELECT 0 AS USERDISPUTEITEMID, :SECTION AS REPORTSECTIONID" });
        withRow.SetDataSet(&dispute);
    }

    // A caller's source: the dispute being edited (its section), or the wizard's (a Tag).
    db::DataSource* disputeIn(int section)
    {
        dispute.Close();
        dispute.ParamByName("SECTION")->SetAsInteger(section);
        dispute.Open();
        return &withRow;
    }
    db::DataSource* wizardWith(int section)
    {
        withoutRow.SetTag(section);
        return &withoutRow;
    }

    static QStringList titles(TfrmSelLibraryText* picker)
    {
        QStringList shown;
        for (int row = 0; row < picker->Query->RecordCount(); ++row)
            shown << picker->Query->FieldByName("TITLE")->TextAt(row);
        return shown;
    }

    // Runs the reasons picker from source; step acts in it and closes it.
    bool pickReason(db::DataSource* source, QString& text, std::function<void(TfrmSelLibraryText*)> step)
    {
        onNext<TFrmSelDisputeReasonLong>([step](TFrmSelDisputeReasonLong* p) { step(p); });
        return SelectRecord(source, FormClass<TFrmSelDisputeReasonLong>(), text, "Descr");
    }

    db::Query dispute { nullptr };
    db::DataSource withRow;
    db::DataSource withoutRow;
};

} // namespace

TEST_F(LibraryPicker, StartsAtTheCallersSectionAndAllSectionsShowsEveryText)
{
    const struct {
        const char* name;
        std::function<db::DataSource*()> source;
        QString combo;
        QStringList shown;
    } cases[] = {
        { "dispute in section 3", [this] { return disputeIn(3); }, "Collection Accounts",
            { "Not mine", "Paid" } },
        { "dispute without a section", [this] { return disputeIn(0); }, "All Sections",
            { "Closed", "Late", "Not mine", "Paid" } },
        { "wizard with section 2", [this] { return wizardWith(2); }, "Credit Accounts",
            { "Closed", "Late" } },
        { "wizard with section 0", [this] { return wizardWith(0); }, "All Sections",
            { "Closed", "Late", "Not mine", "Paid" } },
        { "no source", [] { return nullptr; }, "All Sections", { "Closed", "Late", "Not mine", "Paid" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString combo;
        QStringList shown;
        QStringList all;
        QString text = "kept";
        EXPECT_FALSE(pickReason(c.source(), text, [&](TfrmSelLibraryText* p) {
            combo = p->cmbxReportSection->currentText();
            shown = titles(p);
            p->cmbxReportSection->setCurrentIndex(0);
            all = titles(p);
            p->btnCancel->click();
        }));
        EXPECT_EQ(combo, c.combo);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(all, QStringList({ "Closed", "Late", "Not mine", "Paid" }));
        EXPECT_EQ(text, "kept");
    }
}

// A new text goes under the section of the selected text; on an empty list, under the section
// shown. The list then stands on the new text, and OK returns it.
TEST_F(LibraryPicker, AddFilesTheTextUnderTheSelectedOrShownSection)
{
    const struct {
        const char* name;
        int startSection;
        bool showAll;
        int expected;
    } cases[] = {
        { "a section-2 text selected under All Sections", 2, true, 2 },
        { "an empty list of section 5", 5, false, 5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM DISPUTEREASONLONG WHERE TITLE = 'New'");
        QString text;
        const bool picked = pickReason(wizardWith(c.startSection), text, [&](TfrmSelLibraryText* p) {
            if (c.showAll) {
                p->Query->Locate("TITLE", "Late");
                p->cmbxReportSection->setCurrentIndex(0);
                ASSERT_TRUE(p->Query->Locate("TITLE", "Late"));
            }
            onNext<TfrmEdtDisputeReasonLong>([](TfrmEdtDisputeReasonLong* d) {
                d->Query->FieldByName("Title")->SetAsString("New");
                d->Query->FieldByName("Descr")->SetAsString("A new reason.");
                d->btnOK->click();
            });
            p->DataSetAdd->trigger();
            p->btnOK->click();
        });
        EXPECT_TRUE(picked);
        EXPECT_EQ(text, "A new reason.");
        EXPECT_EQ(scalar("SELECT REPORTSECTIONID FROM DISPUTEREASONLONG WHERE TITLE = 'New'"), c.expected);
    }
}

// After an edit the list stays on the edited text, so OK returns the text as edited.
TEST_F(LibraryPicker, EditThenOkReturnsTheEditedText)
{
    QString text;
    const bool picked = pickReason(disputeIn(3), text, [&](TfrmSelLibraryText* p) {
        ASSERT_TRUE(p->Query->Locate("TITLE", "Paid"));
        onNext<TfrmEdtDisputeReasonLong>([](TfrmEdtDisputeReasonLong* d) {
            d->EnsureEditMode();
            d->Query->FieldByName("Descr")->SetAsString("This collection was paid in full.");
            d->btnOK->click();
        });
        p->DataSetEdit->trigger();
        p->btnOK->click();
    });
    EXPECT_TRUE(picked);
    EXPECT_EQ(text, "This collection was paid in full.");
    EXPECT_EQ(this->text("SELECT DESCR FROM DISPUTEREASONLONG WHERE REASONLONGID = 1"), text);
}

TEST_F(LibraryPicker, OkOnAnEmptyListPicksNothing)
{
    QString text = "the caller's reason";
    EXPECT_FALSE(pickReason(disputeIn(5), text, [](TfrmSelLibraryText* p) {
        EXPECT_TRUE(p->Query->IsEmpty());
        p->btnOK->click();
    }));
    EXPECT_EQ(text, "the caller's reason");
}

// The reasons' text is read-only in the picker; a statement's is edited in place: saved when the
// list moves on or on OK, dropped on Cancel.
TEST_F(LibraryPicker, StatementsAreEditedInPlaceReasonsAreNot)
{
    QString text;
    pickReason(nullptr, text, [](TfrmSelLibraryText* p) {
        EXPECT_TRUE(p->dbmDescr->isReadOnly());
        p->btnCancel->click();
    });

    const struct {
        const char* name;
        bool ok;
        QString first; // the text of 'Disputed' afterwards
        QString second; // of 'Settled'
    } cases[] = {
        { "OK", true, "Moved on.", "Edited, then OK." },
        { "Cancel", false, "Moved on.", "I settled this debt." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("UPDATE CONSUMERSTATEMENT SET DESCR = CASE CONSUMERSTATEMENTID WHEN 1 THEN 'I dispute this "
             "debt.' "
             "ELSE 'I settled this debt.' END");
        QString picked;
        onNext<TfrmSelConsumerStatement>([&](TfrmSelConsumerStatement* p) {
            EXPECT_FALSE(p->dbmDescr->isReadOnly());
            p->Query->First(); // Disputed
            p->dbmDescr->setFocus();
            p->dbmDescr->setPlainText("Moved on.");
            p->Query->UpdateRecord();
            p->Query->Next(); // Settled: the first text is saved
            p->dbmDescr->setPlainText("Edited, then OK.");
            (c.ok ? p->btnOK : p->btnCancel)->click();
        });
        EXPECT_EQ(SelectRecord(wizardWith(3), FormClass<TfrmSelConsumerStatement>(), picked, "Descr"), c.ok);
        EXPECT_EQ(this->text("SELECT DESCR FROM CONSUMERSTATEMENT WHERE CONSUMERSTATEMENTID = 1"), c.first);
        EXPECT_EQ(this->text("SELECT DESCR FROM CONSUMERSTATEMENT WHERE CONSUMERSTATEMENTID = 2"), c.second);
        if (c.ok) {
            EXPECT_EQ(picked, "Edited, then OK.");
        }
    }
}

// Return on a row of either picker chooses it, as OK does; no text dialog opens.
TEST_F(LibraryPicker, ReturnOnARowPicksIt)
{
    const struct {
        const char* name;
        TFormClass picker;
        const char* title;
        const char* text;
    } cases[] = {
        { "reasons", FormClass<TFrmSelDisputeReasonLong>(), "Not mine", "This collection is not mine." },
        { "statements", FormClass<TfrmSelConsumerStatement>(), "Settled", "I settled this debt." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::onNextModal([&](QWidget* modal) {
            auto* p = qobject_cast<TfrmSelLibraryText*>(modal);
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(p->Query->Locate("TITLE", c.title));
            p->DBGrid->setFocus();
            QTest::keyClick(p->DBGrid, Qt::Key_Return);
            if (p->isVisible()) {
                ADD_FAILURE() << "Return did not pick the row";
                if (QWidget* other = QApplication::activeModalWidget(); other && other != p)
                    other->close();
                p->reject();
            }
        });
        QString text;
        EXPECT_TRUE(SelectRecord(disputeIn(3), c.picker, text, "Descr"));
        EXPECT_EQ(text, c.text);
    }
}
