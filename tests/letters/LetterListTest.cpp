// The letter list and the letter dialog on the shipped database: the list's order, the dialog's
// lists, "Edit Letter" on saved and unsaved rows with the database written only by OK, the
// guarded deletes, and the whole road in the running program from the navigator to a merged
// letter.
#include "tests/letters/LettersFixture.h"
#include "tests/support/MainWindowDrive.h"

#include "core/views/CoreForms.h"
#include "core/views/ZephlinMsg.h"
#include "core/main/uMain.h"
#include "core/main/uZEPHLINMSGS.h"
#include "letters/LetterForms.h"
#include "letters/uBrwsLetter.h"
#include "letters/uEdtLetter.h"
#include "letters/uPrintPreview.h"
#include "letters/uPrintQueItem.h"
#include "letters/uRichEdit.h"
#include "platform/db/DataSource.h"
#include "platform/rtf/RichTextEdit.h"
#include "platform/rtf/RtfReader.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "ui_EdtLetter.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

using namespace tsln;
using tsln::test::onNextModalForm;

namespace
{

// Only the start of each warning is compared, through startsWith.
const char* const kSystemLetterText = "This letter comes with the program";
const char* const kInUseText = "This letter is still in use";

// Registers the core and letter forms over the letters fixture and gives forms a sized panel as
// MainPanel; TearDown closes every form before that pointer is cleared.
class LetterList : public test::LettersFixture
{
protected:
    void SetUp() override
    {
        LettersFixture::SetUp();
        // Cleared before registering so each test starts from the same set of forms.
        ClearFormRegistry();
        RegisterCoreForms();
        RegisterLetterForms();
        panel.resize(700, 500);
        Data->MainPanel = &panel;
    }

    void TearDown() override
    {
        CloseAllOpenForms();
        // Forms closed with deferred deletion are destroyed now, while Data and the panel still
        // exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Data->MainPanel = nullptr;
        // Undoes any merge-test hook set during the test.
        RichEditHooks::SetMergeTest(nullptr);
        ClearFormRegistry();
        LettersFixture::TearDown();
    }

    // The list as the navigator's "Letter Templates" opens it.
    TfrmBrwsLetter* openList()
    {
        // The action list is rebuilt from this test's database before the navigator entry is
        // looked up.
        ActionDocList->Clear();
        Data->LoadActions();
        TActionDoc* action = FindActionByTitle(QStringLiteral("Letter Templates"));
        // EXPECT rather than ASSERT because this helper returns a value; callers ASSERT on the
        // null it returns.
        EXPECT_NE(action, nullptr);
        if (!action)
            return nullptr;
        Data->actNodeActionExecute(action);
        // Looked up by class name after the action ran; qobject_cast gives null if no such form is
        // open.
        return qobject_cast<TfrmBrwsLetter*>(FindOpenForm(QStringLiteral("TfrmBrwsLetter")));
    }

    static QList<int> listedIds(TfrmBrwsLetter& list)
    {
        QList<int> ids;
        // Walks the list's own cursor and leaves it at Eof, so callers Locate a row again before
        // acting on it.
        for (list.Query->First(); !list.Query->Eof(); list.Query->Next())
            ids << int(list.Query->FieldByName(QStringLiteral("LETTERID"))->AsInteger());
        return ids;
    }

    static QStringList comboItems(const QComboBox& combo)
    {
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        return items;
    }

    QByteArray body(int letterId)
    {
        db::Query query(&Data->DatabaseConnection());
        query.SetSQL({ QStringLiteral("SELECT BODY FROM LETTER WHERE LETTERID = :ID") });
        query.ParamByName(QStringLiteral("ID"))->SetAsInteger(letterId);
        query.Open();
        // An empty array when no letter has that id.
        return query.IsEmpty() ? QByteArray() : query.Fields(0)->AsBytes();
    }

    // Runs the dialog of the letter (0: a new one) through the list's own source, with steps
    // acting on it while it is shown.
    bool runDialog(int letterId, std::function<void(TfrmEdtLetter*)> steps)
    {
        bool reached = false;
        // Registered before the dialog opens, since the modal call does not return until the
        // dialog closes; if the steps leave it open, Cancel closes it.
        onNextModalForm<TfrmEdtLetter>([&](TfrmEdtLetter* d) {
            reached = true;
            steps(d);
            if (d->isVisible())
                d->btnCancel->click();
        });
        // Id 0 adds a row through the fixture's source; any other id edits that letter. The
        // result, whether the dialog was accepted, is what the tests compare with the OK they
        // clicked.
        const bool result = letterId == 0 ? AddRecord(&source, FormClass<TfrmEdtLetter>())
                                          : EditRecord(nullptr, FormClass<TfrmEdtLetter>(), letterId);
        // Fails when the dialog never opened, so steps that never ran cannot pass unnoticed.
        EXPECT_TRUE(reached);
        return result;
    }

    // Clicks "Edit Letter" and runs steps on the template editor it opens.
    static void editLetter(TfrmEdtLetter* d, std::function<void(TfrmRichEdit*)> steps)
    {
        bool reached = false;
        // Same pattern for the template editor: if the steps leave it open, it is rejected.
        onNextModalForm<TfrmRichEdit>([&](TfrmRichEdit* editor) {
            reached = true;
            steps(editor);
            if (editor->isVisible())
                editor->done(QDialog::Rejected);
        });
        d->ui->btnEdit->click();
        EXPECT_TRUE(reached);
    }

    // Picks the entry as the user does: the combo writes its field when an entry is activated.
    static void choose(QComboBox* combo, const QString& entry)
    {
        const int at = combo->findText(entry);
        ASSERT_GE(at, 0) << entry.toStdString();
        combo->setCurrentIndex(at);
        // setCurrentIndex alone does not emit activated, which Qt emits only for a user's choice,
        // so it is emitted here to make the combo write its field.
        emit combo->activated(at);
    }

    static void typeAtEnd(TfrmRichEdit* editor, const QString& text)
    {
        // Text goes after the existing body, leaving the letter's start intact.
        editor->Editor->moveCursor(QTextCursor::End);
        editor->Editor->insertPlainText(text);
    }

    static QString plainText(const QByteArray& rtf)
    {
        // The RTF is read into a document so comparisons ignore formatting.
        QTextDocument document;
        rtf::RtfReader().read(rtf, &document);
        return document.toPlainText();
    }

    // Declared before source, so the source is destroyed first; source is the data source new
    // letters are added through, and its Tag later holds the new key.
    QWidget panel;
    db::DataSource source;
};

// ---------------------------------------------------------------------------------------------
// The list

TEST_F(LetterList, ListsTheLettersBySectionThenByTheirPlaceNotByTitle)
{
    // Added to the dispute letters' section: after the shipped ones, in the order they came.
    addLetter(QStringLiteral("Zebra Letter"), QByteArray(), QStringLiteral("PRINTUSERDISPUTE"));
    // Ids 16 and 17 because the shipped letters end at 15; both are moved into section 310 with
    // the dispute letters.
    exec(QStringLiteral("UPDATE LETTER SET SECTIONID = 310 WHERE LETTERID = 16"));
    addLetter(QStringLiteral("Aardvark Letter"), QByteArray(), QStringLiteral("PRINTUSERDISPUTE"));
    exec(QStringLiteral("UPDATE LETTER SET SECTIONID = 310 WHERE LETTERID = 17"));

    TfrmBrwsLetter* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Caption(), QStringLiteral("Letters"));
    EXPECT_EQ(list->KeyField, QStringLiteral("LETTERID"));
    // Sections in order 310, 320, 330, 340; inside 310 the shipped letters 7 to 11, then 16
    // ("Zebra") before 17 ("Aardvark"): by id, not by title.
    EXPECT_EQ(listedIds(*list), QList<int>({ 7, 8, 9, 10, 11, 16, 17, 1, 2, 3, 4, 5, 6, 12, 13, 14, 15 }));

    const auto* model = list->DBGrid->dataSetModel();
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Section"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Title"));
    // Row 0 is letter 7 of section 310; row 6 is letter 17; row 7 is letter 1, the first of
    // section 320.
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Bureau Disputes"));
    EXPECT_EQ(model->index(6, 1).data().toString(), QStringLiteral("Aardvark Letter"));
    EXPECT_EQ(model->index(7, 0).data().toString(), QStringLiteral("Creditors"));
}

// The letters the program prints by id cannot go; a letter of the user's own goes after the
// question, unless a table still refers to it.
TEST_F(LetterList, DeletesOnlyLettersTheProgramDoesNotRelyOn)
{
    const int own = addLetter(QStringLiteral("My Letter"), QByteArray());
    const int queued = addLetter(QStringLiteral("Queued Letter"), QByteArray());
    // Only these two are marked as the user's own, so their refusal must come from the references,
    // not from the system mark.
    exec(
        QStringLiteral("UPDATE LETTER SET SYSTEMLETTER = 0 WHERE LETTERID IN (%1, %2)").arg(own).arg(queued));
    // A queue naming the letter keeps it in use.
    exec(QStringLiteral("INSERT INTO QUEUELETTERS (QUEUEID, LETTERID) VALUES (3, %1)").arg(queued));
    const int pending = addLetter(QStringLiteral("Pending Letter"), QByteArray());
    // A waiting dispute print naming the letter keeps it in use too.
    exec(QStringLiteral("INSERT INTO PRINTDISPS VALUES (%1, 1, 1, 2, 0)").arg(pending));

    const struct {
        const char* name;
        int letterId;
        const char* refusal; // start of the warning; nullptr: asked and deleted
    } cases[] = {
        { "queue letter", 7, kSystemLetterText },
        { "creditor letter", 1, kSystemLetterText },
        { "positive-account letter", 12, kSystemLetterText },
        { "report request", 15, kSystemLetterText },
        { "user's letter a queue prints", queued, kInUseText },
        { "user's letter waiting to be printed", pending, kInUseText },
        { "user's own letter", own, nullptr },
    };
    TfrmBrwsLetter* list = openList();
    ASSERT_NE(list, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // Yes is ready for the question, so a letter that is kept is kept by the refusal, not by
        // the answer.
        nextAnswer = ui::Answer::Yes;
        ASSERT_TRUE(list->Query->Locate(QStringLiteral("LETTERID"), c.letterId));
        list->DataSetDelete->trigger();
        // One message either way: the warning alone when refused, the question alone when deleted.
        ASSERT_EQ(messages.size(), 1u);
        if (c.refusal) {
            EXPECT_EQ(messages[0].kind, ui::MessageKind::Warning);
            EXPECT_TRUE(messages[0].text.startsWith(QString::fromLatin1(c.refusal)))
                << messages[0].text.toStdString();
            // After a refusal the row is still in the table.
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT COUNT(*) FROM LETTER WHERE LETTERID = %1").arg(c.letterId)), 1);
        } else {
            EXPECT_EQ(messages[0].text, QStringLiteral("Are you sure you want to delete this record?"));
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT COUNT(*) FROM LETTER WHERE LETTERID = %1").arg(c.letterId)), 0);
            // The deleted letter is gone from the list's query as well as from the table.
            EXPECT_FALSE(listedIds(*list).contains(c.letterId));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The dialog

TEST_F(LetterList, DialogShowsTheLetterWithEverySectionAndEveryDataSetName)
{
    // A data set only a user's letter names is offered too, once.
    addLetter(QStringLiteral("Test Letter"), QByteArray());
    // The combo must list the data set the two added letters name only once.
    addLetter(QStringLiteral("Second Test Letter"), QByteArray());
    // Read before the dialog opens, to compare with what the Body tab shows.
    const QByteArray stored = body(8);

    runDialog(8, [&](TfrmEdtLetter* d) {
        EXPECT_EQ(d->Caption(), QStringLiteral("Edit Letter"));
        EXPECT_EQ(d->ui->pag1->currentWidget(), d->ui->tsRequiredFields);
        EXPECT_EQ(d->ui->DBEdit2->text(), QStringLiteral("Follow-Up Dispute Letter"));
        EXPECT_EQ(comboItems(*d->ui->DBLookupComboBox1),
            QStringList({ "Bureau Disputes", "Creditors", "Positive Accounts", "Credit Reports" }));
        EXPECT_EQ(d->ui->DBLookupComboBox1->currentText(), QStringLiteral("Bureau Disputes"));
        // The data set names are offered sorted and distinct, shipped and added alike.
        EXPECT_EQ(comboItems(*d->ui->DBLookupComboBox2),
            QStringList({ "PRINTCREDITORCOMM", "PRINTPOSITIVEACCT", "PRINTREPORTREQUEST", "PRINTUSERDISPUTE",
                "TESTDISPUTELETTER" }));
        EXPECT_EQ(d->ui->DBLookupComboBox2->currentText(), QStringLiteral("PRINTUSERDISPUTE"));
        // The required-fields memo shows REQUIREDFIELDS, which starts with the current address
        // line.
        EXPECT_TRUE(
            d->ui->DBMemo1->toPlainText().startsWith(QStringLiteral("ADDRESS=Your current address\n")));
        EXPECT_EQ(d->ui->DBRichEdit1->toPlainText(), plainText(stored));
        EXPECT_FALSE(d->ui->DBRichEdit1->toPlainText().isEmpty());

        // The system mark is the database's: a click does not change it.
        EXPECT_TRUE(d->ui->DBCheckBox1->isChecked());
        // The click leaves both the box and the row's SYSTEMLETTER field unchanged.
        d->ui->DBCheckBox1->click();
        EXPECT_TRUE(d->ui->DBCheckBox1->isChecked());
        EXPECT_TRUE(d->Query->FieldByName(QStringLiteral("SYSTEMLETTER"))->AsBoolean());
    });
}

struct EditCase {
    const char* name;
    // Each case ends by closing the editor with or without saving.
    std::function<void(TfrmRichEdit*)> editor; // what the user does in the template editor
    bool dialogOk;
    bool rowEdited; // the dialog's row went into edit mode
    bool stored; // the database holds the edited body afterwards
};

// The body changes only through the editor's saving close, and reaches the database only with
// the dialog's OK.
TEST_F(LetterList, EditLetterChangesTheBodyOnlyWhenSavedAndTheDialogOnlyWritesItOnOk)
{
    const auto edit = [](TfrmRichEdit* e) { typeAtEnd(e, QStringLiteral(" Extra words.")); };
    // Only a saving close puts the row into edit mode, and only OK then writes it.
    const EditCase cases[] = {
        { "editor closed without saving, dialog OK",
            [&](TfrmRichEdit* e) {
                edit(e);
                e->CloseLooseItem->trigger(); // "Save changes before closing?" answered No
            },
            true, false, false },
        { "editor closed unchanged, dialog OK", [](TfrmRichEdit* e) { e->CloseLooseItem->trigger(); }, true,
            false, false },
        { "editor saved, dialog cancelled",
            [&](TfrmRichEdit* e) {
                edit(e);
                e->CloseSaveItem->trigger();
            },
            false, true, false },
        { "editor saved, dialog OK",
            [&](TfrmRichEdit* e) {
                edit(e);
                e->CloseSaveItem->trigger();
            },
            true, true, true },
    };
    const QByteArray original = body(9);
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The body is put back before each case, so a case that stored its edit does not change
        // what the next one starts from.
        db::Statement restore(
            Data->DatabaseConnection(), QStringLiteral("UPDATE LETTER SET BODY = ?1 WHERE LETTERID = 9"));
        restore.bind(1, original);
        restore.step();
        // Answers No to the editor's "Save changes before closing?" in the case that closes
        // without saving.
        nextAnswer = ui::Answer::No;
        const bool ok = runDialog(9, [&](TfrmEdtLetter* d) {
            editLetter(d, c.editor);
            // The row enters edit mode only when the editor saved into it.
            EXPECT_EQ(d->Query->State() == db::DataSetState::Edit, c.rowEdited);
            EXPECT_EQ(d->ui->DBRichEdit1->toPlainText().contains(QStringLiteral("Extra words.")), c.rowEdited)
                << "the Body tab shows what the row holds";
            if (c.dialogOk)
                d->btnOK->click();
        });
        EXPECT_EQ(ok, c.dialogOk);
        const QByteArray after = body(9);
        // The stored body differs from the original only when the edit was saved and the dialog
        // accepted.
        EXPECT_EQ(after != original, c.stored);
        EXPECT_EQ(plainText(after).contains(QStringLiteral("Extra words.")), c.stored);
        // Editing a letter writes no print history.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHIST")), 0);
    }
}

// A new letter: OK is refused while a required field is empty; "Edit Letter" works on the unsaved
// row with the data set chosen a moment ago; OK gives the row its key and its body.
TEST_F(LetterList, NewLetterIsEditedBeforeItsFirstSaveAndGetsItsKeyAndBodyOnOk)
{
    // Counted first, to show later that nothing reaches the table before OK.
    const qint64 lettersBefore = scalar(QStringLiteral("SELECT COUNT(*) FROM LETTER"));
    QStringList offeredFields;
    const bool ok = runDialog(0, [&](TfrmEdtLetter* d) {
        EXPECT_EQ(d->Caption(), QStringLiteral("Add Letter"));
        QTest::keyClicks(d->ui->DBEdit2, QStringLiteral("Goodwill Letter"));
        // Creditors is the section with id 320, checked after the save.
        choose(d->ui->DBLookupComboBox1, QStringLiteral("Creditors"));

        // Without a data set: no save, and the editor has no columns to offer.
        messages.clear();
        d->btnOK->click();
        // The refused OK leaves the dialog open with the single warning.
        ASSERT_TRUE(d->isVisible());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.startsWith(
            QStringLiteral("Unable to save, there is required information missing.")));
        messages.clear();
        // Without a data set the editor is not opened, since it would have no columns to offer.
        d->ui->btnEdit->click();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text,
            QStringLiteral("This letter has no data set. Choose its data set before editing the letter."));
        EXPECT_EQ(QApplication::activeModalWidget(), d) << "the dialog stays open, the editor never came";
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM LETTER")), lettersBefore);

        // Now the editor can offer the columns of PRINTCREDITORCOMM, such as OFFERAMOUNT.
        choose(d->ui->DBLookupComboBox2, QStringLiteral("PRINTCREDITORCOMM"));
        editLetter(d, [&](TfrmRichEdit* e) {
            EXPECT_EQ(
                e->windowTitle(), QStringLiteral("Goodwill Letter - ") + QApplication::applicationName());
            EXPECT_TRUE(e->Editor->document()->isEmpty());
            offeredFields = e->MergeFields();
            e->Editor->insertPlainText(QStringLiteral("Dear "));
            // Inserts the field as a tag; the stored body later reads "Dear \a.CONTACTNAME\".
            e->InsertFieldTag(QStringLiteral("CONTACTNAME"));
            e->CloseSaveItem->trigger();
        });
        // Saving in the editor only changes the unsaved row; the table still has its old count.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM LETTER")), lettersBefore)
            << "nothing before OK";
        d->btnOK->click();
    });
    ASSERT_TRUE(ok);
    EXPECT_TRUE(offeredFields.contains(QStringLiteral("OFFERAMOUNT")))
        << offeredFields.join(',').toStdString();

    const qint64 key = scalar(QStringLiteral("SELECT LETTERID FROM LETTER WHERE TITLE = 'Goodwill Letter'"));
    // The new key comes after the 15 shipped ids, and the source's Tag holds it after the save.
    EXPECT_GT(key, 15);
    EXPECT_EQ(source.Tag(), key);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SECTIONID FROM LETTER WHERE LETTERID = %1").arg(key)), 320);
    EXPECT_EQ(text(QStringLiteral("SELECT DATASET FROM LETTER WHERE LETTERID = %1").arg(key)),
        QStringLiteral("PRINTCREDITORCOMM"));
    EXPECT_EQ(plainText(body(int(key))), QStringLiteral("Dear \\a.CONTACTNAME\\"));
    // A letter added through the dialog is never a system letter.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SYSTEMLETTER FROM LETTER WHERE LETTERID = %1").arg(key)), 0);
}

// ---------------------------------------------------------------------------------------------
// The running program

class LetterListInTheProgram : public LetterList
{
protected:
    void SetUp() override
    {
        LetterList::SetUp();
        // Forms open through the program's main window here rather than through the test panel.
        Data->MainPanel = nullptr;
        // The message channel is pointed at a file in the test's own temporary folder.
        SetZephlinChannelNameOverride(temp.file(QStringLiteral("zephlin")));

        // The consumer, the bureau and the dispute the first dispute letter is printed for.
        exec(QStringLiteral("UPDATE [USER] SET SSN = '123-45-6789' WHERE USERID = %1").arg(userId));
        exec(QStringLiteral("INSERT INTO USERADDRESS (USERID, ISCURRENT, ADDRESS, CITY, STATEID, ZIP) "
                            "VALUES (%1, 1, '1 Main St', 'Springfield', 15, '62701')")
                 .arg(userId));
        exec(QStringLiteral("UPDATE USERBUREAU SET DSPADDRESS = 'P.O. Box 1', DSPCITY = 'Allen', "
                            "DSPSTATEID = 44, DSPZIP = '75013' WHERE USERBUREAUID = %1")
                 .arg(userBureauId));
        // The smallest dispute id, joined to letter 7 and the user's bureau in PRINTDISPS, gives
        // the first dispute letter a row to merge.
        disputeId = int(scalar(QStringLiteral("SELECT MIN(USERDISPUTEITEMID) FROM USERDISPUTEITEM")));
        exec(QStringLiteral("INSERT INTO PRINTDISPS VALUES (7, %1, %2, 2, 0)")
                 .arg(userBureauId)
                 .arg(disputeId));
    }

    void TearDown() override
    {
        // The window is destroyed first, then the global ZEPHLINMSGS, then the override is cleared
        // before the base teardown runs.
        window.reset();
        delete ZEPHLINMSGS;
        SetZephlinChannelNameOverride(QString());
        LetterList::TearDown();
    }

    TfrmMain& startProgram()
    {
        ActionDocList->Clear();
        // Actions are reloaded before the window starts, so its navigator shows this database's
        // entries.
        Data->LoadActions();
        window = test::startOfflineMainWindow();
        window->show();
        return *window;
    }

    std::unique_ptr<TfrmMain> window;
    int disputeId = 0;
};

// From the navigator to the letter list, the first dispute letter opened, a word made bold and a
// field inserted in the editor, tried with Merge Test (which records nothing), saved with OK: the
// letter the program then merges has the field filled and the word still bold.
TEST_F(LetterListInTheProgram, AShippedLetterEditedFromTheNavigatorMergesWithTheInsertedField)
{
    startProgram();
    test::clickNavigatorEntry(*window, QStringLiteral("Letter Templates"), QStringLiteral("Library"));
    auto* list = qobject_cast<TfrmBrwsLetter*>(FindOpenForm(QStringLiteral("TfrmBrwsLetter")));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    ASSERT_TRUE(list->Query->Locate(QStringLiteral("TITLE"), QStringLiteral("First Dispute Letter")));

    QString tried;
    bool saved = false;
    // Registered before the toolbar click that opens the dialog, since that click does not return
    // until the dialog closes.
    onNextModalForm<TfrmEdtLetter>([&](TfrmEdtLetter* d) {
        editLetter(d, [&](TfrmRichEdit* e) {
            // find returns a cursor selecting "Madam", so only that word is made bold.
            e->Editor->setTextCursor(e->Editor->document()->find(QStringLiteral("Madam")));
            e->BoldButton->trigger();
            QTextCursor at = e->Editor->document()->find(QStringLiteral("I am writing"));
            at.setPosition(at.selectionStart());
            e->Editor->setTextCursor(at);
            e->Editor->insertPlainText(QStringLiteral("As "));
            e->cmbxMergeFields->setCurrentText(QStringLiteral("FULLNAME"));
            e->btnInsertField->click();
            e->Editor->insertPlainText(QStringLiteral(", "));

            // Registered before Merge Test opens the preview; tried keeps the preview's plain
            // text.
            onNextModalForm<TfrmPrintPreview>([&](TfrmPrintPreview* preview) {
                tried = preview->RichEdit->toPlainText();
                preview->btn2->click();
            });
            e->MergeTestItem->trigger();
            e->CloseSaveItem->trigger();
        });
        saved = d->ui->DBRichEdit1->toPlainText().contains(QStringLiteral("As \\a.FULLNAME\\, I am writing"));
        d->btnOK->click();
    });
    QTest::mouseClick(list->ToolButton6, Qt::LeftButton);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(tried.contains(QStringLiteral("As Ann Lee, I am writing"))) << tried.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHIST")), 0)
        << "a test merge records nothing";

    auto item = TPrintQueItem::CreateForLetter(7);
    // The same form of condition the queue builds for dispute letters.
    item->Where = QStringLiteral("USERBUREAUID=%1 AND LETTERID=7").arg(userBureauId);
    ASSERT_TRUE(item->Merge());
    QTextDocument merged;
    rtf::RtfReader().read(item->Merged, &merged);
    const QString plain = merged.toPlainText();
    EXPECT_TRUE(plain.contains(QStringLiteral("As Ann Lee, I am writing"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("First Bank"))) << plain.toStdString();
    // No backslash left means every tag in the merged letter was replaced.
    EXPECT_FALSE(plain.contains(QLatin1Char('\\'))) << plain.toStdString();
    const QTextCursor madam = merged.find(QStringLiteral("Madam"));
    ASSERT_FALSE(madam.isNull());
    // The bold survived saving and merging, and only on the selected word: "Sir" is not bold.
    EXPECT_GE(madam.charFormat().fontWeight(), QFont::DemiBold);
    EXPECT_LT(merged.find(QStringLiteral("Sir")).charFormat().fontWeight(), QFont::DemiBold);
}

} // namespace
