// Printing and recording: the history row with one owner row per owner written together, cancel,
// the demonstration mode, failures, the pages in the PDF, and the preview window itself.
#include "tests/letters/LettersFixture.h"

#include "core/views/CoreForms.h"
#include "core/views/uDocViewer.h"
#include "letters/LetterForms.h"
#include "letters/uPrintPreview.h"
#include "letters/uPrintQueItem.h"
#include "letters/uRichEdit.h"
#include "core/data/uTSLNObjects.h"
#include "platform/rtf/PrintPreviewWidget.h"
#include "tests/core/DocumentRows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>

using namespace tsln;
using tsln::test::LettersFixture;
using tsln::test::rtfLetter;

namespace
{

// An owner whose follow-up fails; the ones after it must still be recorded and told.
class FailingOwner : public TPrintQueItemOwner
{
public:
    using TPrintQueItemOwner::TPrintQueItemOwner;
    // Only Printed is overridden; the id and type go through the inherited constructor.
    void Printed() override { throw std::runtime_error("follow-up failed"); }
};

class CountingOwner : public TPrintQueItemOwner
{
public:
    // The counter is held by reference, so it must outlive the owner. The test declares it before
    // the item that owns this owner.
    CountingOwner(int id, int& calls)
        : TPrintQueItemOwner(id, QStringLiteral("DISPUTE"))
        , m_calls(calls)
    {
    }
    void Printed() override { ++m_calls; }

private:
    int& m_calls;
};

// Runs an external tool and returns its standard output, waiting up to 60 seconds. If the tool is
// missing or times out, the output is empty and the caller's pattern checks fail, printing that
// output.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class Printing : public LettersFixture
{
protected:
    // Builds a queue item from a newly added letter, limits it to the current user's bureau, sets
    // the recipient and merges it. EXPECT rather than ASSERT lets a failed merge still return the
    // item.
    std::unique_ptr<TPrintQueItem> mergedItem(const QByteArray& body = rtfLetter("Dear \\\\a.FIRSTNAME\\\\"))
    {
        auto item = TPrintQueItem::CreateForLetter(addLetter(QStringLiteral("Dispute Letter"), body));
        item->Where = QStringLiteral("USERBUREAUID=%1").arg(userBureauId);
        item->RcpName = QStringLiteral("Equifax");
        EXPECT_TRUE(item->Merge());
        EXPECT_FALSE(item->Merged.isEmpty());
        return item;
    }

    qint64 count(const char* table)
    {
        // The table name is pasted into the SQL as is; callers pass only literal table names.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    }
};

} // namespace

// Two owners are added, BUREAU first, then DISPUTE 41. Printing with the dialog asks for the
// printer once and writes one history row built from the item. It also writes one owner row per
// owner, which the rowid order shows were inserted in the order added.
TEST_F(Printing, APrintedLetterIsRecordedWithItsOwnersInOrder)
{
    auto item = mergedItem();
    item->AddOwner(std::make_unique<TPrintQueItemOwner>(userBureauId, QStringLiteral("BUREAU")));
    item->AddOwner(std::make_unique<TPrintQueItemOwner>(41, QStringLiteral("DISPUTE")));
    ASSERT_TRUE(item->PrintMerged(true));

    EXPECT_TRUE(QFile::exists(pdfPath));
    EXPECT_EQ(printerAsked, 1);
    ASSERT_EQ(count("USERPRINTHIST"), 1);
    db::Query hist(&Data->DatabaseConnection());
    hist.SetSQL({ QStringLiteral("SELECT * FROM USERPRINTHIST") });
    hist.Open();
    EXPECT_EQ(item->PrintHistId, hist.FieldByName(QStringLiteral("USERPRINTHISTID"))->AsInteger());
    EXPECT_EQ(hist.FieldByName(QStringLiteral("USERID"))->AsInteger(), userId);
    EXPECT_EQ(hist.FieldByName(QStringLiteral("BODY"))->AsBytes(), item->Merged);
    EXPECT_EQ(hist.FieldByName(QStringLiteral("TITLE"))->AsString(), QStringLiteral("Dispute Letter"));
    EXPECT_EQ(hist.FieldByName(QStringLiteral("ITEMTYPE"))->AsString(), QStringLiteral("DISPUTE"));
    EXPECT_EQ(hist.FieldByName(QStringLiteral("RCPNAME"))->AsString(), QStringLiteral("Equifax"));
    EXPECT_FALSE(hist.FieldByName(QStringLiteral("PRINTDATE"))->IsNull());
    // The letter is stored as the bytes it was merged into, not as text.
    EXPECT_EQ(text(QStringLiteral("SELECT typeof(BODY) FROM USERPRINTHIST")), QStringLiteral("blob"));

    db::Query owners(&Data->DatabaseConnection());
    owners.SetSQL(
        { QStringLiteral("SELECT USERPRINTHISTID, ITEMID, ITEMTYPE FROM USERPRINTHISTITEM ORDER BY rowid") });
    owners.Open();
    ASSERT_EQ(owners.RecordCount(), 2);
    EXPECT_EQ(owners.Fields(0)->AsInteger(), item->PrintHistId);
    EXPECT_EQ(owners.Fields(1)->AsInteger(), userBureauId);
    EXPECT_EQ(owners.Fields(2)->AsString(), QStringLiteral("BUREAU"));
    owners.Next();
    EXPECT_EQ(owners.Fields(0)->AsInteger(), item->PrintHistId);
    EXPECT_EQ(owners.Fields(1)->AsInteger(), 41);
    EXPECT_EQ(owners.Fields(2)->AsString(), QStringLiteral("DISPUTE"));
}

TEST_F(Printing, CancelPrintsAndRecordsNothing)
{
    auto item = mergedItem();
    item->AddOwner(std::make_unique<TPrintQueItemOwner>(41, QStringLiteral("DISPUTE")));
    item->PrintHistId = 5; // printed before: a cancel leaves that as it is
    // The printer dialog is answered with cancel. PrintMerged returns false, writes no file and no
    // rows, shows no message, and leaves the earlier history id untouched.
    printerAnswers = { false };
    EXPECT_FALSE(item->PrintMerged(true));
    EXPECT_EQ(item->PrintHistId, 5);
    EXPECT_FALSE(QFile::exists(pdfPath));
    EXPECT_EQ(count("USERPRINTHIST"), 0);
    EXPECT_EQ(count("USERPRINTHISTITEM"), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Printing, TheDemonstrationModeRecordsWithoutPrinting)
{
    auto item = mergedItem();
    item->AddOwner(std::make_unique<TPrintQueItemOwner>(41, QStringLiteral("DISPUTE")));
    int pagesSent = 0;
    // The sink counts pages instead of printing. In demonstration mode no page is expected to
    // reach it and no PDF appears, yet one history row and one owner row are written and the id is
    // set.
    letters::SetPageSink([&pagesSent](const letters::Letters&, QPrinter&, const QString&,
                             const rtf::PagePrinter::Hooks&, QString&) {
        ++pagesSent;
        return rtf::PagePrinter::Result::Printed;
    });
    DemonstrationMode = true;
    EXPECT_TRUE(item->PrintMerged(true));
    DemonstrationMode = false;
    EXPECT_EQ(pagesSent, 0);
    EXPECT_FALSE(QFile::exists(pdfPath));
    EXPECT_EQ(count("USERPRINTHIST"), 1);
    EXPECT_EQ(count("USERPRINTHISTITEM"), 1);
    EXPECT_NE(item->PrintHistId, 0);
}

TEST_F(Printing, AnOwnerRowThatFailsLeavesNoHistoryAndIsReported)
{
    // The trigger aborts only the second owner's insert. The test still expects no history row and
    // no first owner row, the id back at 0, and one error ending with TPrintQueItem.PrintMerged.
    exec(
        QStringLiteral("CREATE TRIGGER REFUSE_OWNER BEFORE INSERT ON USERPRINTHISTITEM WHEN NEW.ITEMID = 666 "
                       "BEGIN SELECT RAISE(ABORT, 'owner refused'); END"));
    auto item = mergedItem();
    item->AddOwner(std::make_unique<TPrintQueItemOwner>(41, QStringLiteral("DISPUTE")));
    item->AddOwner(std::make_unique<TPrintQueItemOwner>(666, QStringLiteral("DISPUTE")));
    EXPECT_FALSE(item->PrintMerged(true));
    EXPECT_EQ(item->PrintHistId, 0);
    EXPECT_EQ(count("USERPRINTHIST"), 0);
    EXPECT_EQ(count("USERPRINTHISTITEM"), 0);
    const auto errors = errorTexts();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("owner refused")));
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("TPrintQueItem.PrintMerged")));
    // The transaction is over: the next letter is recorded.
    auto next = mergedItem();
    // A later item printed without the dialog is recorded, so the failed attempt left no
    // transaction open to block it.
    EXPECT_TRUE(next->PrintMerged(false));
    EXPECT_EQ(count("USERPRINTHIST"), 1);
}

TEST_F(Printing, AnOwnersFailingFollowUpIsIgnoredAndTheNextOwnerIsStillTold)
{
    int calls = 0;
    auto item = mergedItem();
    // The failing owner comes first. Its exception must not stop the counting owner from being
    // told, nor undo the two owner rows.
    item->AddOwner(std::make_unique<FailingOwner>(40, QStringLiteral("DISPUTE")));
    item->AddOwner(std::make_unique<CountingOwner>(41, calls));
    EXPECT_TRUE(item->PrintMerged(true));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(count("USERPRINTHISTITEM"), 2);
    EXPECT_TRUE(errorTexts().empty());
}

TEST_F(Printing, AMultiPageLetterPrintsItsPagesWithTheTextOneInchFromTheLeftAndTop)
{
    // The two \page marks split the letter into three pages. The first page holds the merged
    // greeting.
    auto item = mergedItem(rtfLetter("Dear \\\\a.FIRSTNAME\\\\\\page Page two\\page Page three"));
    ASSERT_TRUE(item->PrintMerged(true));
    ASSERT_TRUE(QFile::exists(pdfPath));

    const QString info = run(QStringLiteral("pdfinfo"), { pdfPath });
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    // 612 x 792 points is 8.5 by 11 inches at 72 points per inch, the page size used when the
    // printer chooser is left unchanged.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+612 x 792 pts"))))
        << info.toStdString();

    const QString boxes
        = run(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdfPath, QStringLiteral("-") });
    // Captures xMin, yMin, yMax and the word text from each word element in the bounding-box
    // output.
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QStringList words;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        // The page drawing clips the next page's first line off under the letter box (10.5 in);
        // text extraction ignores the clip, so only the box's own text counts here.
        if (m.captured(2).toDouble() >= 755.0)
            continue;
        words << m.captured(4);
        // Only the first word's position is checked. Its left edge must be within 2 points of 72,
        // and its top between 71 and 78 points.
        if (words.size() == 1) {
            SCOPED_TRACE(m.captured(0).toStdString());
            // One inch is 72 points; the word's box starts at its glyphs, a little inside the line.
            EXPECT_NEAR(m.captured(1).toDouble(), 72.0, 2.0);
            EXPECT_GE(m.captured(2).toDouble(), 71.0);
            EXPECT_LE(m.captured(2).toDouble(), 78.0);
        }
    }
    // The kept words across all three pages must match in order, with the merged name on page one.
    EXPECT_EQ(words, QStringList({ "Dear", "Ann", "Page", "two", "Page", "three" })) << boxes.toStdString();
}

TEST_F(Printing, ThePreviewWindowPagesZoomsAndPrintsFromItsButton)
{
    auto item = mergedItem();
    item->AddOwner(std::make_unique<TPrintQueItemOwner>(41, QStringLiteral("DISPUTE")));
    bool checked = false;
    // The merged letter has one page, so the next, previous and last buttons all leave the page
    // field at 1.
    test::onNextModalForm<TfrmPrintPreview>([&](TfrmPrintPreview* form) {
        checked = true;
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Print Preview - Dispute Letter"));
        EXPECT_EQ(form->width(), 700);
        EXPECT_EQ(form->edtCurrentPage->text(), QStringLiteral("1"));
        EXPECT_EQ(form->PrintPreview->pageCount(), 1);
        form->btnNextPage->click();
        form->btnPreviousPage->click();
        form->btnLastPage->click();
        EXPECT_EQ(form->edtCurrentPage->text(), QStringLiteral("1"));

        EXPECT_EQ(form->ZoomComboBox->currentText(), QStringLiteral("Whole Page"));
        // The zoom combo's items in order. Index 3 is "%200" and index 4 is "Page Width".
        const QStringList items
            = { "%50", "%100", "%150", "%200", "Page Width", "Page Height", "Whole Page" };
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ(form->ZoomComboBox->itemText(i), items[i]);
        // Choosing in the combo zooms; zooming by other means moves the combo along.
        form->ZoomComboBox->setCurrentIndex(3);
        form->ZoomComboBoxChange();
        EXPECT_EQ(form->PrintPreview->zoom(), 200);
        EXPECT_EQ(form->PrintPreview->zoomMode(), rtf::PrintPreviewWidget::ZoomMode::Percent);
        // 75 matches no item, so the combo shows no selection (-1). 150 matches "%150" at index 2,
        // and the PageWidth mode selects index 4.
        form->PrintPreview->setZoom(75);
        EXPECT_EQ(form->ZoomComboBox->currentIndex(), -1);
        form->PrintPreview->setZoom(150);
        EXPECT_EQ(form->ZoomComboBox->currentIndex(), 2);
        form->PrintPreview->setZoomMode(rtf::PrintPreviewWidget::ZoomMode::PageWidth);
        EXPECT_EQ(form->ZoomComboBox->currentIndex(), 4);

        // Print from the window asks for the printer, records the letter, and leaves it open.
        form->btn1->click();
        // Each print from the window asks for the printer and writes a new history row, and the
        // window stays open. After two prints there are two rows, and btn2 then closes the window.
        EXPECT_EQ(printerAsked, 1);
        EXPECT_EQ(count("USERPRINTHIST"), 1);
        EXPECT_TRUE(form->isVisible());
        form->btn1->click();
        EXPECT_EQ(printerAsked, 2);
        EXPECT_EQ(count("USERPRINTHIST"), 2);
        form->btn2->click();
    });
    item->Preview();
    EXPECT_TRUE(checked);
    // After the window closes, the item carries the id of the newest history row, the one written
    // by its last print.
    EXPECT_EQ(
        item->PrintHistId, int(scalar(QStringLiteral("SELECT MAX(USERPRINTHISTID) FROM USERPRINTHIST"))));
}

TEST_F(Printing, TheStatusBarTellsThePrintingAndTheHourglassShowsMeanwhile)
{
    auto item = mergedItem();
    QStringList shown;
    bool busy = false;
    // The sink looks for the preview window among the top-level widgets and drives the hooks
    // itself. It records the status text after begin, after progress and after end. It returns
    // Failed when no status bar is found, so the test cannot go on without one.
    letters::SetPageSink([&](const letters::Letters&, QPrinter&, const QString& title,
                             const rtf::PagePrinter::Hooks& hooks, QString&) {
        EXPECT_EQ(title, QStringLiteral("Dispute Letter"));
        QStatusBar* bar = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrmPrintPreview*>(w))
                bar = form->StatusBar1;
        EXPECT_NE(bar, nullptr);
        if (!bar)
            return rtf::PagePrinter::Result::Failed;
        hooks.begin();
        shown << bar->currentMessage();
        busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // Progress of 2 of 4 pages is 2 / 4 = 50 percent, so the expected text reads "(%50 done)".
        hooks.progress(2, 4);
        shown << bar->currentMessage();
        hooks.end();
        shown << bar->currentMessage();
        // By the end hook the wait cursor set at begin must be removed, leaving no override
        // cursor.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        return rtf::PagePrinter::Result::Printed;
    });
    EXPECT_TRUE(item->PrintMerged(false));
    EXPECT_EQ(printerAsked, 0); // without the dialog the chosen printer is used
    EXPECT_TRUE(busy);
    EXPECT_EQ(shown, QStringList({ "Printing...", "Printing page 2 of 4 (%50 done)...", "" }));
}

TEST_F(Printing, ThePagesFollowThePaperOfTheChosenPrinter)
{
    auto item = mergedItem();
    // The chooser sends output to the test's PDF path with A4 paper. It returns true, which
    // PrintMerged treats as the printer being accepted.
    letters::SetPrinterChooser([this](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return true;
    });
    ASSERT_TRUE(item->PrintMerged(true));
    const QString info = run(QStringLiteral("pdfinfo"), { pdfPath });
    // A4 is 595 x 842 points, the decimals allowed for. The pages are expected to follow the
    // printer's paper rather than a fixed size.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 842 pts"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
}

TEST_F(Printing, ADocumentPrintedFromItsViewerGoesThroughThePreviewAndRecordsNothing)
{
    QWidget panel;
    Data->MainPanel = &panel;
    ClearFormRegistry();
    RegisterCoreForms();
    RegisterLetterForms();
    // Adds document row 150 with a title, viewer form and node type, then gives it a body. That
    // lets the navigator action open it in TfrmDocViewer.
    test::addDocumentRow(150, 800, 810, 150, QStringLiteral("Keeping Copies"), QStringLiteral("frmDocViewer"),
        QStringLiteral("TREENODE"), QString());
    exec(QStringLiteral("UPDATE DOCUMENT SET BODY = 'Keep a copy of every letter you send.' "
                        "WHERE DOCUMENTID = 150"));
    ActionDocList->Clear();
    Data->LoadActions();
    // The actions are reloaded after the row is added so that document 150 can be found and
    // executed.
    Data->actNodeActionExecute(FindActionByDocId(150));
    auto* viewer = qobject_cast<TfrmDocViewer*>(FindOpenForm(QStringLiteral("TfrmDocViewer")));
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->btnPrint->isEnabled());

    bool previewed = false;
    test::onNextModalForm<TfrmPrintPreview>([&](TfrmPrintPreview* form) {
        previewed = true;
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Print Preview - Keeping Copies"));
        form->btn1->click();
        form->btn2->click();
    });
    // Printing from the viewer is expected to go through the preview, titled with the document's
    // title, and produce a non-empty PDF. No USERPRINTHIST row is written.
    viewer->btnPrint->click();
    EXPECT_TRUE(previewed);
    EXPECT_EQ(printerAsked, 1);
    EXPECT_TRUE(QFileInfo(pdfPath).size() > 0);
    EXPECT_EQ(count("USERPRINTHIST"), 0);
    viewer->close();
    // Deferred deletes are run while the local panel still exists, so the viewer is gone before
    // the panel leaves scope. MainPanel is then reset so it does not point at a destroyed widget.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Data->MainPanel = nullptr;
    ClearFormRegistry();
}

TEST_F(Printing, TheTemplateEditorsMergeTestPreviewsTheEditedLetterAndRecordsNothing)
{
    RegisterLetterForms();
    const int letterId = addLetter(QStringLiteral("Dispute Letter"), rtfLetter("Dear \\\\a.FIRSTNAME\\\\"));
    db::Query query(&Data->DatabaseConnection());
    query.SetSQL({ QStringLiteral("SELECT * FROM LETTER WHERE LETTERID = %1").arg(letterId) });
    query.Open();
    // The letter is read from its LETTER row and loaded into the editor, which then enables its
    // merge-test action.
    TLetter letter(query);
    TfrmRichEdit editor;
    editor.LoadLetter(letter);
    ASSERT_TRUE(editor.MergeTestItem->isEnabled());

    QString shown;
    test::onNextModalForm<TfrmPrintPreview>([&](TfrmPrintPreview* form) {
        shown = form->RichEdit->toPlainText();
        form->btn1->click();
        form->btn2->click();
    });
    // The merge test previews the edited letter merged with the current user's data. Printing it
    // asks for the printer, yet no history row is written.
    editor.MergeTestItem->trigger();
    EXPECT_EQ(shown.trimmed(), QStringLiteral("Dear Ann"));
    EXPECT_EQ(printerAsked, 1);
    EXPECT_EQ(count("USERPRINTHIST"), 0);
    // The merge-test hook is set to null and the registry cleared so that neither is left set for
    // later tests.
    RichEditHooks::SetMergeTest(nullptr);
    ClearFormRegistry();
}
