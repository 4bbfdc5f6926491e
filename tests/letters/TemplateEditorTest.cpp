/*
 * Drives the letter template editor TfrmRichEdit through its menus, toolbar, ruler, drag and drop
 * and keyboard, and through EditLetter's modal dialog, and checks what reaches files, the letter
 * body and the merge engine. The fixture answers every message box from a queue, answering Ok once
 * the queue is empty, and records each message shown. It points the RichEditHooks file chooser at
 * test-set paths, and individual tests point the printer and merge-test hooks at lambdas; TearDown
 * clears all three. Most tests load letter 8 under a known title with a body held only in memory,
 * open the editor on it and act on its widgets. Merge cases save the editor's RTF, merge it
 * through mergeTemplate with an in-memory or view-copied data set, and read the result back
 * through RtfReader to compare plain text and character formats.
 */
#include "letters/uRichEdit.h"

#include "core/data/uTSLNObjects.h"
#include "platform/db/Param.h"
#include "platform/rtf/RichTextEdit.h"
#include "platform/rtf/RtfFormat.h"
#include "platform/rtf/RtfReader.h"
#include "tests/core/CoreFixture.h"
#include "tests/letters/LetterMergeSupport.h"
#include "merge/mgmemdataset.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/WrittenFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>

namespace tsln::test
{
namespace
{

// Data set used for the in-memory merge rows; MergeTestAndPrint also expects letter 8 to carry it,
// so the tags the editor offers and the merged rows agree.
const QString kDataSet = QStringLiteral("PRINTUSERDISPUTE");

// An editor as EditLetter builds it, on a database built by the loader, with the file dialogs,
// the printer and the merge test answered by the test and every question recorded.
class TemplateEditorTest : public CoreFixture
{
protected:
    // The base SetUp runs first so the database and Data exist before any hook can be exercised.
    void SetUp() override
    {
        CoreFixture::SetUp();
        // Each message is recorded before it is answered, so a test can count the questions even
        // when it queued no answers; an empty queue yields Ok, so extra questions do not block the
        // run.
        ui::setMessageAnswerer([this](const ui::ShownMessage& m) {
            messages.push_back(m);
            if (answers.empty())
                return ui::Answer::Ok;
            const ui::Answer a = answers.front();
            answers.pop_front();
            return a;
        });
        // The chooser logs the folder it was asked to start in and returns saveFile for save
        // dialogs and openFile for open dialogs; an empty path here is what the editor receives as
        // a cancelled choice.
        RichEditHooks::SetFileChooser([this](QWidget*, bool save, const QString& folder, const QString&) {
            chooserFolders << folder;
            return save ? saveFile : openFile;
        });
    }

    // The hooks capture this fixture's members, so they are reset to nullptr before the base
    // TearDown to keep later tests from calling into a destroyed fixture.
    void TearDown() override
    {
        RichEditHooks::SetFileChooser(nullptr);
        RichEditHooks::SetPrinter(nullptr);
        RichEditHooks::SetMergeTest(nullptr);
        CoreFixture::TearDown();
    }

    // Reads one LETTER row by id and builds a TLetter from the open query; the query must be open
    // when the constructor runs because TLetter is built from its current row.
    std::unique_ptr<TLetter> letter(int id)
    {
        db::Query query(&Data->DatabaseConnection());
        query.SetSQL({ QStringLiteral("SELECT * FROM LETTER WHERE LETTERID = :ID") });
        query.ParamByName(QStringLiteral("ID"))->SetAsInteger(id);
        query.Open();
        return std::make_unique<TLetter>(query);
    }

    // A letter with a small body, its data set the dispute letters'.
    std::unique_ptr<TLetter> smallLetter(const QByteArray& body)
    {
        // The title is forced to a known value so that window captions and the "Save changes to
        // ..." question can be compared exactly.
        exec(QStringLiteral("UPDATE LETTER SET TITLE = 'Dispute: Second Round' WHERE LETTERID = 8"));
        auto l = letter(8);
        // Only the in-memory body is replaced; the database row keeps its stored body, which the
        // close cases check afterwards.
        l->Body = body;
        return l;
    }

    // LoadLetter runs before show so the first paint already holds the letter, and the unmodified
    // state is what the tests start from.
    std::unique_ptr<TfrmRichEdit> openEditor(TLetter& l)
    {
        auto form = std::make_unique<TfrmRichEdit>();
        form->LoadLetter(l);
        form->show();
        return form;
    }

    // Writes into the fixture's temp folder and returns the full path; the QFile destructor closes
    // and flushes the file as the function returns, before the caller uses the path.
    QString writeFile(const QString& name, const QByteArray& data)
    {
        QFile file(temp.file(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    }

    // Gives an empty array for a file that cannot be opened, which the tests use as "nothing was
    // written".
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Moving to the end first makes typed text append to the body, so the expected plain text is
    // the original followed by the typed words.
    static void typeAtEnd(TfrmRichEdit& form, const QString& text)
    {
        form.Editor->moveCursor(QTextCursor::End);
        form.Editor->insertPlainText(text);
    }

    // Window title format the editor uses: the letter title or file name, " - ", then the
    // application name.
    static QString caption(const QString& name)
    {
        return name + QStringLiteral(" - ") + QApplication::applicationName();
    }

    std::deque<ui::Answer> answers;
    QString openFile, saveFile;
    QStringList chooserFolders;
};

// A one-paragraph RTF body whose plain text is "Original text"; several expectations append to
// that string.
const QByteArray kOriginal
    = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard Original text\\par}";

// ---------------------------------------------------------------------------------------------
// Load from File: the question guards only the replacement; the editor stays open.

struct LoadCase {
    // Label shown by SCOPED_TRACE when a case fails.
    const char* name;
    // Whether the user types before loading, which decides whether the save question is asked.
    bool modified;
    // The single answer queued for the save question; unused when no question is asked.
    ui::Answer answer;
    // Whether exactly one save question is expected.
    bool asks;
    const char* textAfter; // the editor's plain text afterwards
    bool editsSaved; // the edits reached the file the user chose to save them in
    // Whether the file replaced the editor's text; a loaded file leaves the editor unmodified and
    // titled with the file name.
    bool loaded;
};

// Each case builds a fresh letter and editor, so one case's edits or answers cannot leak into the
// next.
TEST_F(TemplateEditorTest, LoadFromFileKeepsTheEditorOpenWithWhatTheUserChose)
{
    // Yes saves the edits to the chooser's save path first and then loads, No loads without
    // saving, and Cancel keeps the original text plus the edits with the letter's title.
    const LoadCase cases[] = {
        { .name = "unmodified",
            .modified = false,
            .answer = ui::Answer::Ok,
            .asks = false,
            .textAfter = "Loaded text",
            .editsSaved = false,
            .loaded = true },
        { .name = "modified, Yes",
            .modified = true,
            .answer = ui::Answer::Yes,
            .asks = true,
            .textAfter = "Loaded text",
            .editsSaved = true,
            .loaded = true },
        { .name = "modified, No",
            .modified = true,
            .answer = ui::Answer::No,
            .asks = true,
            .textAfter = "Loaded text",
            .editsSaved = false,
            .loaded = true },
        { .name = "modified, Cancel",
            .modified = true,
            .answer = ui::Answer::Cancel,
            .asks = true,
            .textAfter = "Original text and my edits",
            .editsSaved = false,
            .loaded = false },
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages from the previous iteration are cleared so the size check counts only this
        // case's questions.
        messages.clear();
        answers = { c.answer };
        // The loaded file is bold RTF whose plain text is "Loaded text", distinct from kOriginal
        // so a load is visible in toPlainText.
        openFile = writeFile(QStringLiteral("loaded.rtf"),
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard\\b Loaded text\\par}");
        saveFile = temp.file(QStringLiteral("kept.rtf"));
        // The save target is removed so QFile::exists afterwards proves whether this case wrote
        // it.
        QFile::remove(saveFile);
        auto l = smallLetter(kOriginal);
        auto form = openEditor(*l);
        if (c.modified)
            typeAtEnd(*form, QStringLiteral(" and my edits"));

        // Triggers the menu action as the user would; the chooser hook supplies openFile without a
        // dialog.
        form->FileOpenItem->trigger();

        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->Editor->toPlainText(), QString::fromLatin1(c.textAfter));
        // ASSERT stops the case before messages[0] is read when no question was recorded.
        ASSERT_EQ(messages.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(messages[0].text, QStringLiteral("Save changes to Dispute: Second Round?"));
        }
        EXPECT_EQ(QFile::exists(saveFile), c.editsSaved);
        if (c.editsSaved) {
            QTextDocument saved;
            // The saved file is read back as RTF and compared as plain text, so formatting details
            // of the writer do not matter.
            rtf::RtfReader().read(readFile(saveFile), &saved);
            EXPECT_EQ(saved.toPlainText(), QStringLiteral("Original text and my edits"));
        }
        // A load leaves the editor unmodified; after Cancel the typed edits are still pending, so
        // isModified stays true.
        EXPECT_EQ(form->Editor->isModified(), !c.loaded);
        EXPECT_EQ(form->windowTitle(),
            caption(c.loaded ? QStringLiteral("loaded.rtf") : QStringLiteral("Dispute: Second Round")));
        // Clears the pending edits before the unique_ptr destroys this case's editor at the end of
        // the iteration.
        form->Editor->setModified(false);
    }
}

// Only the first of the two dropped URLs is loaded; the .txt file is taken as plain text, so its
// braces and backslash appear literally instead of being read as RTF control words.
TEST_F(TemplateEditorTest, DroppedFileLoadsTheFirstFileAsPlainTextOrRtf)
{
    const QString text = writeFile(QStringLiteral("notes.txt"), "Plain {text} with \\ backslash");
    const QString other = writeFile(QStringLiteral("other.rtf"), kOriginal);
    auto l = smallLetter(kOriginal);
    auto form = openEditor(*l);

    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(text), QUrl::fromLocalFile(other) });
    QWidget* viewport = form->Editor->viewport();
    // The drag-enter must be accepted or Qt would not deliver the drop that follows.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Both events go to the viewport because that is the widget a QTextEdit receives drag and drop
    // on.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);

    EXPECT_EQ(form->Editor->toPlainText(), QStringLiteral("Plain {text} with \\ backslash"));
    // The dropped file becomes the unmodified content, its name is the title, and no save question
    // is asked because the editor had no edits.
    EXPECT_FALSE(form->Editor->isModified());
    EXPECT_EQ(form->windowTitle(), caption(QStringLiteral("notes.txt")));
    EXPECT_TRUE(messages.empty());
}

// A merged letter holds the consumer's SSN: what the editor saves is the user's alone, also where
// it replaces a file that others could read.
TEST_F(TemplateEditorTest, SaveToFileAsksBeforeOverwritingAndStartsInTheHomeFolder)
{
    auto l = smallLetter(kOriginal);
    auto form = openEditor(*l);
    typeAtEnd(*form, QStringLiteral(" changed"));
    // A file already exists at the save path, so the editor must ask before replacing it.
    saveFile = writeFile(QStringLiteral("exists.rtf"), "old");

    // No keeps the old file and leaves the edits pending; the question names the full path.
    answers = { ui::Answer::No };
    form->FileSaveAsItem->trigger();
    EXPECT_EQ(readFile(saveFile), QByteArray("old"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("OK to overwrite ") + saveFile);
    EXPECT_TRUE(form->Editor->isModified());

    // Yes writes RTF over the file with mode 0600, owner read and write only, clears the modified
    // flag and retitles the window after the file.
    answers = { ui::Answer::Yes };
    form->FileSaveAsItem->trigger();
    EXPECT_TRUE(readFile(saveFile).startsWith("{\\rtf1"));
    EXPECT_EQ(test::fileMode(saveFile), mode_t(0600));
    EXPECT_FALSE(form->Editor->isModified());
    EXPECT_EQ(form->windowTitle(), caption(QStringLiteral("exists.rtf")));
    // The first chooser call was asked to start in the user's home folder.
    EXPECT_EQ(chooserFolders.value(0), QDir::homePath());

    // A text file gets the text, not RTF.
    saveFile = temp.file(QStringLiteral("letter.txt"));
    // The .txt file does not exist yet, so no overwrite question is expected, and the empty answer
    // queue would return Ok if one came; the file receives the plain text without RTF.
    form->FileSaveAsItem->trigger();
    EXPECT_EQ(readFile(saveFile), QByteArray("Original text changed"));
    EXPECT_EQ(test::fileMode(saveFile), mode_t(0600));
}

// ---------------------------------------------------------------------------------------------
// Inserted tags stay tags: the real engine merges the saved template with the field's value.

struct InsertCase {
    // Label shown by SCOPED_TRACE.
    const char* name;
    // RTF body the letter starts with.
    QByteArray body;
    std::function<void(TfrmRichEdit&)> place; // puts the caret (or selection) and inserts
    QString expected; // plain text of the merged letter
    // Compared as fontWeight of at least DemiBold in the merged document.
    bool bold; // the merged value is bold
};

// Places the caret just after the first match of text: find selects the match, and clearSelection
// moves the anchor onto the cursor position, which is the match's end.
void caretAfter(TfrmRichEdit& form, const QString& text)
{
    QTextCursor found = form.Editor->document()->find(text);
    // ASSERT in a void helper returns early without moving the caret, and the failure is still
    // reported to the calling test.
    ASSERT_FALSE(found.isNull());
    found.clearSelection();
    form.Editor->setTextCursor(found);
}

// Each case inserts the FULLNAME tag a different way, saves the editor's RTF and merges it with a
// one-row data set; the merged text must show the value where the tag was, with formatting as the
// case expects and never as a link.
TEST_F(TemplateEditorTest, InsertedFieldMergesWithTheFieldValueThroughTheEngine)
{
    const QByteArray head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}";
    // In the first case the caret sits in a bold, centred Arial paragraph, so the tag takes on
    // bold and the merged value is expected bold; the other cases expect normal weight.
    const InsertCase cases[] = {
        { .name = "bold centred paragraph, Insert Field button",
            .body = head + "\\pard\\qc\\f1\\fs28\\b Dear \\par\\pard\\plain Body\\par}",
            .place =
                [](TfrmRichEdit& f) {
                    caretAfter(f, QStringLiteral("Dear "));
                    f.cmbxMergeFields->setCurrentText(QStringLiteral("FULLNAME"));
                    f.btnInsertField->click();
                },
            .expected = QStringLiteral("Dear Zebulon Quist\nBody"),
            .bold = true },
        { .name = "selection replaced, pop-up menu",
            .body = head + "\\pard To \\i\\ul NAME\\i0\\ul0 , hello\\par}",
            .place =
                [](TfrmRichEdit& f) {
                    // find returns a cursor with NAME selected, so the menu's insertion replaces
                    // the italic underlined word.
                    f.Editor->setTextCursor(f.Editor->document()->find(QStringLiteral("NAME")));
                    // The pop-up menu holds one action per merge field, found by its text.
                    const QList<QAction*> items = f.InsertFieldMenu->actions();
                    for (QAction* a : items)
                        if (a->text() == QStringLiteral("FULLNAME"))
                            a->trigger();
                },
            .expected = QStringLiteral("To Zebulon Quist, hello"),
            .bold = false },
        { .name = "right after a hyperlink",
            .body = head
                + "\\pard See {\\field{\\*\\fldinst{HYPERLINK "
                  "\"https://example.com\"}}{\\fldrslt{site}}}\\par}",
            .place =
                [](TfrmRichEdit& f) {
                    // The caret follows the hyperlink's text; the later isAnchor check shows the
                    // tag does not join the link.
                    caretAfter(f, QStringLiteral("site"));
                    f.InsertFieldTag(QStringLiteral("FULLNAME"));
                },
            .expected = QStringLiteral("See siteZebulon Quist"),
            .bold = false },
        { .name = "a star typed right after the tag",
            .body = head + "\\pard Note\\par}",
            .place =
                [](TfrmRichEdit& f) {
                    f.Editor->moveCursor(QTextCursor::End);
                    f.InsertFieldTag(QStringLiteral("FULLNAME"));
                    // A star typed straight after the tag must stay literal text in the merged
                    // letter, not be taken into the tag.
                    f.Editor->insertPlainText(QStringLiteral("* noted"));
                },
            .expected = QStringLiteral("NoteZebulon Quist* noted"),
            .bold = false },
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = smallLetter(c.body);
        auto form = openEditor(*l);
        c.place(*form);
        // The saved RTF is what the merge engine receives, exactly as a save would store it in the
        // letter body.
        const QByteArray saved = form->Editor->saveRtf();

        // One string column named FULLNAME under the letter's data-set name, with one row; First
        // positions the set on that row before the merge reads it.
        mg::TMgMemDataSet data(kDataSet.toStdString(), { { "FULLNAME", mg::TMgFieldType::ftString } });
        data.AppendRow({ mg::TMgMemValue(std::string("Zebulon Quist")) });
        data.First();
        QByteArray merged;
        // On failure the saved RTF is printed so the tag as written can be inspected.
        ASSERT_NO_THROW(merged = mergeTemplate(saved, data, temp.path())) << saved.constData();
        QTextDocument letterText;
        rtf::RtfReader().read(merged, &letterText);
        // trimmed drops the trailing newline the reader adds after the last paragraph.
        const QString plain = letterText.toPlainText().trimmed();
        EXPECT_EQ(plain, c.expected) << saved.constData();
        const QTextCursor value = letterText.find(QStringLiteral("Zebulon Quist"));
        ASSERT_FALSE(value.isNull());
        // DemiBold is the threshold, so any weight from semi-bold up counts as bold.
        EXPECT_EQ(value.charFormat().fontWeight() >= QFont::DemiBold, c.bold);
        EXPECT_FALSE(value.charFormat().isAnchor());
    }
}

// The editor's text is replaced by an IF expression whose field name comes from the Insert Field
// Name menu; as the row's value equals the quoted literal, the merged letter is expected to hold
// only the IF branch text "named".
TEST_F(TemplateEditorTest, FieldNameGoesIntoAnExpressionTheEngineEvaluates)
{
    auto l = smallLetter("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard x\\par}");
    auto form = openEditor(*l);
    // selectAll then insertPlainText replaces the body's "x" with the start of the expression.
    form->Editor->selectAll();
    form->Editor->insertPlainText(QStringLiteral("\\IF("));
    for (QAction* a : form->InsertFieldNameMenu->actions())
        if (a->text() == QStringLiteral("FULLNAME"))
            a->trigger();
    form->Editor->insertPlainText(QStringLiteral("=\"Zebulon Quist\")\\named\\ELSE\\other\\ENDIF\\"));

    mg::TMgMemDataSet data(kDataSet.toStdString(), { { "FULLNAME", mg::TMgFieldType::ftString } });
    data.AppendRow({ mg::TMgMemValue(std::string("Zebulon Quist")) });
    data.First();
    QTextDocument letterText;
    rtf::RtfReader().read(mergeTemplate(form->Editor->saveRtf(), data, temp.path()), &letterText);
    EXPECT_EQ(letterText.toPlainText().trimmed(), QStringLiteral("named"));
}

// A shipped letter opened through EditLetter, a word made bold and a field inserted, then saved:
// the whole letter still merges, its own tags and the new one filled from the database.
TEST_F(TemplateEditorTest, ShippedLetterEditedAndSavedStillMergesWithTheInsertedField)
{
    // These rows give the data-set view a row that the filter USERBUREAUID=1 AND LETTERID=7
    // selects, holding the consumer's name and the dispute item's account name that the merged
    // letter must show.
    exec(QStringLiteral("INSERT INTO [USER] (USERID, FIRSTNAME, LASTNAME, BDATE, SSN) "
                        "VALUES (1, 'Zebulon', 'Quist', '1980-07-04 00:00:00', '123-45-6789')"));
    exec(QStringLiteral("INSERT INTO USERADDRESS (USERID, ISCURRENT, ADDRESS, CITY, STATEID, ZIP) "
                        "VALUES (1, 1, '1 Main St', 'Springfield', 15, '62701')"));
    exec(QStringLiteral(
        "INSERT INTO USERBUREAU (USERBUREAUID, USERID, BUREAUID, DSPBUREAUNAME, DSPADDRESS, "
        "DSPCITY, DSPSTATEID, DSPZIP) VALUES (1, 1, 2, 'Bureau One', 'P.O. Box 1', 'Allen', 44, "
        "'75013')"));
    exec(QStringLiteral(
        "INSERT INTO USERDISPUTEITEM (USERDISPUTEITEMID, USERID, USERBUREAUID, REPORTSECTIONID, "
        "ACCTNAME, ACCTNO, REASONLONG, DATEENTERED) VALUES (1, 1, 1, 2, 'Acme Card', '4455', "
        "'Not mine.', '2026-01-05 10:00:00')"));
    exec(QStringLiteral("INSERT INTO PRINTDISPS VALUES (7, 1, 1, 2, 0)"));

    // Letter 7 keeps its stored body and tags; EditLetter runs its editor modally, so the edits
    // are made in the onNextModal handler.
    auto l = letter(7);
    // The handler runs once the next modal window is shown; qobject_cast skips any modal that is
    // not the editor.
    onNextModal([&](QWidget* modal) {
        auto* form = qobject_cast<TfrmRichEdit*>(modal);
        if (!form)
            return;
        form->Editor->setTextCursor(form->Editor->document()->find(QStringLiteral("Madam")));
        form->BoldButton->trigger();
        QTextCursor at = form->Editor->document()->find(QStringLiteral("I am writing"));
        at.setPosition(at.selectionStart());
        form->Editor->setTextCursor(at);
        form->Editor->insertPlainText(QStringLiteral("As "));
        form->cmbxMergeFields->setCurrentText(QStringLiteral("FULLNAME"));
        form->btnInsertField->click();
        form->Editor->insertPlainText(QStringLiteral(", "));
        // Close - Save Changes writes the edited body back into l and ends the dialog with a
        // result that makes EditLetter return true.
        form->CloseSaveItem->trigger();
        // A dialog left open would block the run, so it is rejected; the assertion on EditLetter
        // then fails instead.
        if (form->isVisible())
            form->done(QDialog::Rejected);
    });
    ASSERT_TRUE(EditLetter(*l));

    // The view rows are copied for this bureau and letter and merged with the body EditLetter
    // returned.
    const auto data
        = copyViewRows(Data->DatabaseConnection(), kDataSet, QStringLiteral("USERBUREAUID=1 AND LETTERID=7"));
    QTextDocument merged;
    rtf::RtfReader().read(mergeTemplate(l->Body, *data->data, temp.path()), &merged);
    const QString plain = merged.toPlainText();
    EXPECT_TRUE(plain.contains(QStringLiteral("As Zebulon Quist, I am writing"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("Acme Card"))) << plain.toStdString();
    // No backslash may remain in the merged text, so every tag, old and new, was resolved.
    EXPECT_FALSE(plain.contains(QLatin1Char('\\'))) << plain.toStdString();
    const QTextCursor madam = merged.find(QStringLiteral("Madam"));
    ASSERT_FALSE(madam.isNull());
    // Only the selected word became bold; the neighbouring "Sir" keeps normal weight.
    EXPECT_GE(madam.charFormat().fontWeight(), QFont::DemiBold);
    EXPECT_LT(merged.find(QStringLiteral("Sir")).charFormat().fontWeight(), QFont::DemiBold);
}

// ---------------------------------------------------------------------------------------------
// Closing: the modal result decides, the questions guard modified text.

struct CloseCase {
    const char* name;
    // Acts on the open modal editor, including any closing it does.
    std::function<void(TfrmRichEdit&)> close;
    // Answers queued in order for the questions the closing raises.
    std::vector<ui::Answer> answers;
    // Expected number of "Save changes before closing?" questions.
    int questions;
    // Expected return of EditLetter: true only when the letter body was updated.
    bool result;
};

// The first case has the discard question answered No, the second has it answered Yes so it saves,
// and the third has the close button cancelled once, which keeps the window open, then answered
// No. The others raise no question: after New, after saving to a file, and when closing with save.
TEST_F(TemplateEditorTest, EditLetterReturnsTheBodyOnlyWhenClosedSaving)
{
    const auto edit = [](TfrmRichEdit& f) { typeAtEnd(f, QStringLiteral(" edited")); };
    const CloseCase cases[] = {
        { "Close - Discard Changes, answer No",
            [&](TfrmRichEdit& f) {
                edit(f);
                f.CloseLooseItem->trigger();
            },
            { ui::Answer::No }, 1, false },
        { "Close - Discard Changes, answer Yes saves",
            [&](TfrmRichEdit& f) {
                edit(f);
                f.CloseLooseItem->trigger();
            },
            { ui::Answer::Yes }, 1, true },
        { "window close button, Cancel keeps it open, then No",
            [&](TfrmRichEdit& f) {
                edit(f);
                f.close();
                EXPECT_TRUE(f.isVisible());
                f.close();
            },
            { ui::Answer::Cancel, ui::Answer::No }, 2, false },
        { "after New the empty text closes without a question",
            [](TfrmRichEdit& f) {
                typeAtEnd(f, QStringLiteral(" edited"));
                f.FileNewItem->trigger();
                f.close();
            },
            {}, 0, false },
        { "saved to a file, then closed: nothing to save",
            [&](TfrmRichEdit& f) {
                edit(f);
                f.FileSaveAsItem->trigger();
                f.close();
            },
            {}, 0, false },
        { "Close - Save Changes",
            [&](TfrmRichEdit& f) {
                edit(f);
                f.CloseSaveItem->trigger();
            },
            {}, 0, true },
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // The vector of answers is copied into the fixture's deque, which the message answerer
        // pops from the front.
        answers.assign(c.answers.begin(), c.answers.end());
        saveFile = temp.file(QStringLiteral("copy.rtf"));
        QFile::remove(saveFile);
        auto l = smallLetter(kOriginal);
        // Records that the handler ran, so a case that never reached the modal fails instead of
        // passing on its defaults.
        bool ran = false;
        onNextModal([&](QWidget* modal) {
            auto* form = qobject_cast<TfrmRichEdit*>(modal);
            if (!form)
                return;
            ran = true;
            // The dialog is titled after the letter, not after any file.
            EXPECT_EQ(form->windowTitle(), caption(QStringLiteral("Dispute: Second Round")));
            c.close(*form);
            // A closing that left the dialog up is ended here; its expectations still fail, but
            // the run goes on.
            if (form->isVisible())
                form->done(QDialog::Rejected); // keeps a failing case from hanging the run
        });
        const bool result = EditLetter(*l);
        EXPECT_TRUE(ran);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(int(messages.size()), c.questions);
        for (const ui::ShownMessage& m : messages)
            EXPECT_EQ(m.text, QStringLiteral("Save changes before closing?"));
        // A true result carries the edited body in l; a false one leaves l's body byte for byte as
        // it was.
        if (c.result) {
            QTextDocument saved;
            rtf::RtfReader().read(l->Body, &saved);
            EXPECT_EQ(saved.toPlainText(), QStringLiteral("Original text edited"));
        } else {
            EXPECT_EQ(l->Body, kOriginal);
        }
        // The stored row still holds an RTF body, which shows that EditLetter did not write some
        // other content to the database.
        EXPECT_EQ(text(QStringLiteral("SELECT BODY FROM LETTER WHERE LETTERID = 8")).left(6),
            QStringLiteral("{\\rtf1"));
    }
}

// A letterhead in the header is kept though the editor cannot show it; the editor says so once.
TEST_F(TemplateEditorTest, HeaderTheEditorDoesNotShowIsKeptAndNamedOnce)
{
    // The header group holds a centred letterhead that the editor does not display; its text stays
    // out of the editable body.
    auto l = smallLetter("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
                         "{\\header\\pard\\qc Acme Letterhead\\par}\\pard Original text\\par}");
    onNextModal([](QWidget* modal) {
        auto* form = qobject_cast<TfrmRichEdit*>(modal);
        if (!form)
            return;
        EXPECT_EQ(form->Editor->toPlainText(), QStringLiteral("Original text"));
        form->CloseSaveItem->trigger();
        if (form->isVisible())
            form->done(QDialog::Rejected);
    });
    ASSERT_TRUE(EditLetter(*l));
    // The notice about hidden formatting is shown once, when the letter is opened.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
        QStringLiteral("This template holds formatting the editor does not show (header). It is kept "
                       "unchanged when you save."));
    QTextDocument saved;
    rtf::RtfReader().read(l->Body, &saved);
    EXPECT_EQ(saved.toPlainText(), QStringLiteral("Original text"));
    QTextDocument header;
    // readPagePart finds the header group in the saved body, so saving through the editor kept it;
    // on failure the body is printed.
    ASSERT_TRUE(rtf::readPagePart(saved, QStringLiteral("header"), &header)) << l->Body.toStdString();
    EXPECT_EQ(header.toPlainText(), QStringLiteral("Acme Letterhead"));
    // The header paragraph's centring survived the save.
    EXPECT_EQ(header.begin().blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

// ---------------------------------------------------------------------------------------------
// The merge lists come from the letter's data set; a name that is no table or view is refused.

TEST_F(TemplateEditorTest, MergeListsHoldTheColumnsOfTheDataSetEvenWithoutRows)
{
    // The view returns no rows, yet its column names still come from the query, and they are what
    // all three merge lists must hold in the same order.
    db::Query columns(&Data->DatabaseConnection());
    columns.SetSQL({ QStringLiteral("SELECT * FROM PRINTUSERDISPUTE") });
    columns.Open();
    ASSERT_TRUE(columns.IsEmpty());
    QStringList expected;
    for (int i = 0; i < columns.FieldCount(); ++i)
        expected << columns.Fields(i)->FieldName();

    TfrmRichEdit form;
    // The name is given in lower case; the data-set box still shows kDataSet, so the lookup does
    // not depend on case.
    form.LoadMergeLists(QStringLiteral("printuserdispute"));
    QStringList combo, tags, names;
    for (int i = 0; i < form.cmbxMergeFields->count(); ++i)
        combo << form.cmbxMergeFields->itemText(i);
    for (QAction* a : form.InsertFieldMenu->actions())
        tags << a->text();
    for (QAction* a : form.InsertFieldNameMenu->actions())
        names << a->text();
    EXPECT_EQ(combo, expected);
    EXPECT_EQ(tags, expected);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(form.cmbxDataSets->currentText(), kDataSet);
    QStringList dataSets;
    for (int i = 0; i < form.cmbxDataSets->count(); ++i)
        dataSets << form.cmbxDataSets->itemText(i);
    // The data-set list holds the four print views in alphabetical order.
    EXPECT_EQ(dataSets,
        (QStringList { "PRINTCREDITORCOMM", "PRINTPOSITIVEACCT", "PRINTREPORTREQUEST", "PRINTUSERDISPUTE" }));

    // Another entry of the data-set list changes nothing the editor inserts.
    form.cmbxDataSets->setCurrentIndex(0);
    // MergeFields keeps the letter's columns after another data set is chosen, so the inserted
    // tags always match the letter's own data set.
    EXPECT_EQ(form.MergeFields(), expected);
}

// Each bad data-set name makes EditLetter throw TNonReportableException with a message before any
// dialog opens, and the letter's body is left unchanged.
TEST_F(TemplateEditorTest, EmptyOrUnknownDataSetIsAClearMessageBeforeTheEditorShows)
{
    // A name of blanks counts as no data set; a name that is no table or view, including one
    // holding SQL statements, is quoted back in the message.
    const struct {
        const char* dataSet;
        QString message;
    } cases[] = {
        { "", QStringLiteral("This letter has no data set. Choose its data set before editing the letter.") },
        { "   ",
            QStringLiteral("This letter has no data set. Choose its data set before editing the letter.") },
        { "NOSUCHVIEW",
            QStringLiteral(
                "The data set \"NOSUCHVIEW\" of this letter is not a table or query of the database.") },
        { "LETTER WHERE 1=1; DROP TABLE STATE; --",
            QStringLiteral(
                "The data set \"LETTER WHERE 1=1; DROP TABLE STATE; --\" of this letter is not a table "
                "or query of the database.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataSet);
        // The case strings hold no single quote, so they can be placed inside the literal as they
        // are.
        exec(QStringLiteral("UPDATE LETTER SET DATASET = '%1' WHERE LETTERID = 8")
                 .arg(QString::fromLatin1(c.dataSet)));
        auto l = letter(8);
        const QByteArray body = l->Body;
        try {
            EditLetter(*l);
            // Reached only when EditLetter returns without throwing.
            ADD_FAILURE() << "no message";
        } catch (const TNonReportableException& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
        }
        EXPECT_EQ(l->Body, body);
        // No modal editor is left open after the refusal.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // The STATE table still has rows, so the statements inside the last case's name were never
    // executed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM STATE")) > 0, true);
}

// ---------------------------------------------------------------------------------------------
// Toolbar, ruler, status bar and the hooks.

TEST_F(TemplateEditorTest, FontSizeIsANumberBoxThatFollowsTheSelection)
{
    // RTF gives font sizes in half-points: fs24 is 12 points and fs40 is 20 points.
    auto l = smallLetter(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard\\fs24 small \\fs40 large\\par}");
    auto form = openEditor(*l);
    form->Editor->setTextCursor(form->Editor->document()->find(QStringLiteral("small")));
    EXPECT_EQ(form->FontSize->value(), 12);
    // Setting the box applies the size to the selected word.
    form->FontSize->setValue(18);
    EXPECT_EQ(form->Editor->fontSize(), 18);

    form->FontSize->selectAll();
    // Letters typed into the number box are rejected, so both the box and the text keep 18.
    QTest::keyClicks(form->FontSize, QStringLiteral("abc"));
    EXPECT_EQ(form->FontSize->value(), 18);
    EXPECT_EQ(form->Editor->fontSize(), 18);

    // With the caret inside "large" the box follows the text under the caret and shows 20; the
    // earlier size change left the editor modified.
    caretAfter(*form, QStringLiteral("larg"));
    EXPECT_EQ(form->FontSize->value(), 20);
    EXPECT_TRUE(form->Editor->isModified());
}

// Presses at the marker's centre, moves by pixels horizontally with the button held, and releases;
// the release position is the press point, so the move event carries the distance.
void drag(TRulerMarker* marker, int by)
{
    const QPointF grip(marker->width() / 2, 4);
    QMouseEvent press(QEvent::MouseButtonPress, grip, marker->mapToGlobal(grip), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(marker, &press);
    const QPointF to = grip + QPointF(by, 0);
    QMouseEvent move(
        QEvent::MouseMove, to, marker->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(marker, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, grip, marker->mapToGlobal(grip), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(marker, &release);
}

// Indents are expected in points at three quarters of a pixel: a 36-pixel drag of the left marker
// gives 27, a 24-pixel first-line drag gives 18 with a left indent of -18, and a 30-pixel drag of
// the right marker leftward gives 22.5, which the test expects as 22.
TEST_F(TemplateEditorTest, RulerMarkersSetTheParagraphIndentsInPoints)
{
    const struct {
        const char* name;
        const char* marker;
        int by;
        double first, left, right;
    } cases[] = {
        // 36 pixels are 27 points; the first-line marker alone leaves the other lines in place.
        { "left", "LeftInd", 36, 0, 27, 0 },
        { "first line", "FirstInd", 24, 18, -18, 0 },
        { "right", "RightInd", -30, 0, 0, 22 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = smallLetter(kOriginal);
        auto form = openEditor(*l);
        // Markers are found by object name among the form's children.
        auto* marker = form->findChild<TRulerMarker*>(QString::fromLatin1(c.marker));
        ASSERT_NE(marker, nullptr);
        drag(marker, c.by);
        EXPECT_EQ(form->Editor->firstIndent(), c.first);
        EXPECT_EQ(form->Editor->leftIndent(), c.left);
        EXPECT_EQ(form->Editor->rightIndent(), c.right);
        // The drag state ends with the mouse release.
        EXPECT_FALSE(form->DraggingMarker);
        // The markers are placed again from the indents: the left ones land where they were let go.
        if (c.by > 0) {
            // The left-side markers are expected at 2 plus the drag distance, so after a 36-pixel
            // drag the marker sits at x 38; the right marker's negative case is not checked.
            EXPECT_EQ(marker->x(), 2 + c.by);
        }
    }
}

TEST_F(TemplateEditorTest, StatusBarShowsCaretModifiedAndHints)
{
    auto l = smallLetter(kOriginal);
    auto form = openEditor(*l);
    // Line and column are counted from 1 and padded in the status text.
    EXPECT_EQ(form->StatusLine->text(), QStringLiteral("Line:   1   Col:   1"));
    EXPECT_EQ(form->StatusModified->text(), QString());
    form->Editor->moveCursor(QTextCursor::EndOfLine);
    form->Editor->insertPlainText(QStringLiteral("\nab"));
    EXPECT_EQ(form->StatusLine->text(), QStringLiteral("Line:   2   Col:   3"));
    EXPECT_EQ(form->StatusModified->text(), QStringLiteral("Modified"));

    // A status-tip event sent to the font-size box puts its hint in the status bar; the tooltip is
    // a separate, shorter text.
    QStatusTipEvent tip(QStringLiteral("Select font size"));
    QApplication::sendEvent(form->FontSize, &tip);
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Select font size"));
    EXPECT_EQ(form->FontSize->toolTip(), QStringLiteral("Font Size"));
}

// At the editor's own size every command of its bars is a button on screen, none behind the
// bar's overflow arrow.
TEST_F(TemplateEditorTest, EveryBarCommandIsShownAtTheEditorsOwnSize)
{
    auto l = smallLetter(kOriginal);
    auto form = openEditor(*l);
    // Waiting for the window to be exposed lets the bars lay out at the editor's own size before
    // their geometry is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    for (QToolBar* bar : { form->ToolBar, form->FormatBar }) {
        // Separators are skipped because they have no button to check.
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                continue;
            SCOPED_TRACE(action->objectName().toStdString() + " " + action->text().toStdString());
            QWidget* button = bar->widgetForAction(action);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible());
            // A button inside the bar's rectangle is on screen, not hidden behind the overflow
            // arrow.
            EXPECT_TRUE(bar->rect().contains(button->geometry()));
        }
    }
}

// What the keyboard reaches: the name of a focused widget, or of the action its tool button runs.
QString focusName()
{
    // A null focus widget yields an empty name.
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return QString();
    // Toolbar buttons report their action's name, which is how the expected list below names the
    // formatting commands.
    if (auto* button = qobject_cast<QToolButton*>(focus); button && button->defaultAction())
        return button->defaultAction()->objectName();
    return focus->objectName();
}

// Tab types a tab in the letter; Ctrl+Tab leaves the text, and Tab from there reaches the
// formatting buttons and the merge fields and comes back to the text; Shift+F10 opens its menu.
TEST_F(TemplateEditorTest, TheKeyboardReachesEveryControlAndTheTextsMenu)
{
    auto l = smallLetter(kOriginal);
    auto form = openEditor(*l);
    // Keyboard focus needs an active window, so the test waits for activation before sending keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Editor->setFocus();
    form->Editor->moveCursor(QTextCursor::End);
    ASSERT_EQ(QApplication::focusWidget(), form->Editor);

    // Plain Tab stays in the editor and types a tab character at the end of the text.
    QTest::keyClick(form->Editor, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->Editor);
    EXPECT_TRUE(form->Editor->toPlainText().endsWith(QLatin1Char('\t')));

    QTest::keyClick(form->Editor, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(form->PopupMenu->isVisible()) << "Shift+F10 opens the text's menu";
    form->PopupMenu->close();
    // QTRY_VERIFY waits until the menu has really closed before the next key is sent.
    QTRY_VERIFY(!form->PopupMenu->isVisible());

    const QString typed = form->Editor->toPlainText();
    // Ctrl+Tab moves focus out of the text without typing anything into it.
    QTest::keyClick(form->Editor, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_NE(QApplication::focusWidget(), form->Editor) << "Ctrl+Tab leaves the text";
    EXPECT_EQ(form->Editor->toPlainText(), typed);

    QStringList reached;
    // At most 60 Tab presses, so a focus chain that never returns to the text ends the loop; each
    // stop must be a widget inside the editor window.
    for (int i = 0; i < 60 && QApplication::focusWidget() != form->Editor; ++i) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        ASSERT_TRUE(form->isAncestorOf(QApplication::focusWidget())) << "the focus stays in the editor";
        reached << focusName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), form->Editor) << "Tab comes round to the text";
    // Every listed formatting control and merge control must have been passed on the way round.
    for (const char* control : { "FontName", "FontSize", "BoldButton", "LeftAlign", "CenterAlign",
             "RightAlign", "BulletsButton", "cmbxDataSets", "cmbxMergeFields", "btnInsertField" })
        EXPECT_TRUE(reached.contains(QLatin1String(control)))
            << control << " in " << reached.join(", ").toStdString();
}

// The File menu as the user reads it, each command with its status-bar text.
TEST_F(TemplateEditorTest, TheFileMenuNamesItsCommands)
{
    TfrmRichEdit form;
    // The menu is found by object name; separators are left out and each command is written as its
    // text and status tip.
    const QMenu* file = form.findChild<QMenu*>(QStringLiteral("FileMenu"));
    ASSERT_NE(file, nullptr);
    QStringList commands;
    for (QAction* a : file->actions())
        if (!a->isSeparator())
            commands << a->text() + QStringLiteral(" | ") + a->statusTip();
    EXPECT_EQ(commands,
        QStringList({ "&New | Clears the current letter", "Load from File.. | Open an existing file",
            "Save to File.. | Save current letter to a file.", "&Print | Print the letter template",
            "Merge Test.. | Print Preview a Merged Letter",
            "Close - Discard Changes | Close and discard any changes made to the template",
            "Close - Save Changes | Close and Save changes made to the template." }));
}

TEST_F(TemplateEditorTest, MergeTestAndPrintGetTheEditedTextOfTheLetter)
{
    struct Call {
        int letterId = -1;
        QByteArray body;
        QString dataSet;
    } call;
    {
        // A form built while no merge-test hook is set has Merge Test disabled; the block destroys
        // it before the hook is installed.
        TfrmRichEdit unset;
        EXPECT_FALSE(unset.MergeTestItem->isEnabled());
    }
    // The hook records the letter id, body and data set the editor passes; the printer hook
    // records the title and plain text.
    RichEditHooks::SetMergeTest([&](QWidget*, int id, const QByteArray& body, const QString& dataSet) {
        call = { id, body, dataSet };
    });
    QString printedTitle, printedText;
    RichEditHooks::SetPrinter([&](QWidget*, const QTextDocument& text, const QString& title) {
        printedTitle = title;
        printedText = text.toPlainText();
    });

    auto l = smallLetter(kOriginal);
    auto form = openEditor(*l);
    typeAtEnd(*form, QStringLiteral(" unsaved"));
    ASSERT_TRUE(form->MergeTestItem->isEnabled());
    // The body handed to the merge test holds the unsaved edits, while l's body stays as loaded.
    form->MergeTestItem->trigger();
    EXPECT_EQ(call.letterId, 8);
    EXPECT_EQ(call.dataSet, kDataSet);
    QTextDocument tested;
    rtf::RtfReader().read(call.body, &tested);
    EXPECT_EQ(tested.toPlainText(), QStringLiteral("Original text unsaved"));
    EXPECT_EQ(l->Body, kOriginal);

    form->FilePrintItem->trigger();
    // Print uses the letter's title, not the window caption.
    EXPECT_EQ(printedTitle, QStringLiteral("Dispute: Second Round"));
    EXPECT_EQ(printedText, QStringLiteral("Original text unsaved"));

    // A letter not saved yet has no id: the test merges it as letter 0.
    exec(QStringLiteral("INSERT INTO LETTER (TITLE, DATASET) VALUES ('New', 'PRINTUSERDISPUTE')"));
    db::Query query(&Data->DatabaseConnection());
    query.SetSQL({ QStringLiteral("SELECT * FROM LETTER WHERE TITLE = 'New'") });
    query.Open();
    TLetter fresh(query);
    // With LetterId set to null the letter counts as not saved, and the merge test receives id 0.
    fresh.SetNull(QStringLiteral("LetterId"));
    form->Letter = &fresh;
    form->MergeTestItem->trigger();
    EXPECT_EQ(call.letterId, 0);
}

} // namespace
} // namespace tsln::test
