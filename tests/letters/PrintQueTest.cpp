// The print queue: its rows, Print All asking for the printer once and stopping at a cancel,
// previews that print nothing, items it owns, the resize rule, and its place on a wizard page.
#include "tests/letters/LettersFixture.h"

#include "letters/uPrintPreview.h"
#include "letters/uPrintQue.h"
#include "letters/uPrintQueItem.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/WrittenFiles.h"

#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace tsln;
using tsln::test::LettersFixture;
using tsln::test::rtfLetter;

namespace
{

// Tells when its item is freed: an item frees its owners.
class WatchedOwner : public TPrintQueItemOwner
{
public:
    explicit WatchedOwner(int& freed)
        : TPrintQueItemOwner(1, QStringLiteral("BUREAU"))
        , m_freed(freed)
    {
    }
    ~WatchedOwner() override { ++m_freed; }

private:
    int& m_freed;
};

class PrintQueue : public LettersFixture
{
protected:
    void SetUp() override
    {
        LettersFixture::SetUp();
        letter = addLetter(QStringLiteral("Dispute Letter"), rtfLetter("Dear \\\\a.FIRSTNAME\\\\"));
        queue.reset(CreateForm<TfrmPrintQue>());
    }

    void TearDown() override
    {
        queue.reset();
        LettersFixture::TearDown();
    }

    // An item of the test letter (or another); without a type its print is not recorded.
    TPrintQueItem* item(const QString& recipient, bool recorded = true, int letterId = 0)
    {
        auto made = TPrintQueItem::CreateForLetter(letterId ? letterId : letter);
        made->Where = QStringLiteral("USERBUREAUID=%1").arg(userBureauId);
        made->RcpName = recipient;
        if (!recorded)
            made->PrintItemType.clear();
        items.push_back(std::move(made));
        return items.back().get();
    }

    QStringList printedColumn() const
    {
        QStringList column;
        for (int i = 0; i < queue->PrintQue->topLevelItemCount(); ++i)
            column << queue->PrintQue->topLevelItem(i)->text(2);
        return column;
    }

    int letter = 0;
    std::vector<std::unique_ptr<TPrintQueItem>> items; // the caller's items (the queue does not own them)
    std::unique_ptr<TfrmPrintQue> queue;
};

} // namespace

TEST_F(PrintQueue, ListsOneRowPerLetterAndSelectsTheFirst)
{
    EXPECT_EQ(queue->windowTitle(), QStringLiteral("Print Queue"));
    queue->Load({ item(QStringLiteral("Equifax")), item(QStringLiteral("Experian")) });
    ASSERT_EQ(queue->PrintQue->topLevelItemCount(), 2);
    const QTreeWidgetItem* header = queue->PrintQue->headerItem();
    EXPECT_EQ(QStringList({ header->text(0), header->text(1), header->text(2) }),
        QStringList({ "Recipient", "Letter", "Printed" }));
    const QTreeWidgetItem* first = queue->PrintQue->topLevelItem(0);
    EXPECT_EQ(QStringList({ first->text(0), first->text(1), first->text(2) }),
        QStringList({ "Equifax", "Dispute Letter", "No" }));
    EXPECT_EQ(items[0]->ListItem, first);
    EXPECT_EQ(queue->ItemOfRow(first), items[0].get());
    EXPECT_EQ(queue->PrintQue->currentItem(), first);
    // The queue's hints come from the program's hint file by its help contexts.
    EXPECT_TRUE(queue->btnPrintAll->toolTip().contains(QStringLiteral("the printer is asked for once")))
        << queue->btnPrintAll->toolTip().toStdString();
}

TEST_F(PrintQueue, PrintAllAsksForThePrinterOnceAndStopsAtACancel)
{
    struct Case {
        const char* name;
        std::vector<bool> recorded; // per letter: its print writes history
        bool printFirstAlone; // the first letter printed with Print before Print All
        std::vector<bool> answers; // the print dialog's answers in order
        QStringList printed;
        int asked;
        int historyRows;
    };
    const Case cases[] = {
        { "ask once", { true, true, true }, false, { true }, { "Yes", "Yes", "Yes" }, 1, 3 },
        { "first printed alone, second cancelled", { true, true, true }, true, { true, false },
            { "Yes", "No", "No" }, 2, 1 },
        { "unrecorded first letter goes out with the others", { false, true, true }, false, { true },
            { "No", "Yes", "Yes" }, 1, 2 },
        { "cancelled", { true, true, true }, false, { false }, { "No", "No", "No" }, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM USERPRINTHIST"));
        printerAsked = 0;
        printerAnswers = c.answers;
        QList<TPrintQueItem*> list;
        for (size_t i = 0; i < c.recorded.size(); ++i)
            list << item(QStringLiteral("Bureau %1").arg(i + 1), c.recorded[i]);
        queue->Load(list);
        if (c.printFirstAlone)
            queue->btnPrint->click();
        queue->btnPrintAll->click();
        EXPECT_EQ(printedColumn(), c.printed);
        EXPECT_EQ(printerAsked, c.asked);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHIST")), c.historyRows);
    }
}

// Print All into a PDF file: one job, so the file holds every letter, each from a new page, in
// the queue's order, and each letter is recorded only once the file was written.
TEST_F(PrintQueue, PrintAllIntoAFileKeepsEveryLetterInOrderAndRecordsThemOnlyThen)
{
    QList<TPrintQueItem*> list;
    for (const char* bureau : { "Equifax", "Experian", "TransUnion" }) {
        const QByteArray text = QByteArray("Letter to ") + bureau;
        list << item(QString::fromLatin1(bureau), true, addLetter(QString::fromLatin1(text), rtfLetter(text)));
    }
    queue->Load(list);
    queue->btnPrintAll->click();

    EXPECT_EQ(printerAsked, 1);
    EXPECT_EQ(printedColumn(), QStringList({ "Yes", "Yes", "Yes" }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHIST")), 3);
    const QStringList pages = test::pdfPageTexts(pdfPath);
    ASSERT_EQ(pages.size(), 3) << pages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Letter to Equifax")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Letter to Experian")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Letter to TransUnion")));
    // The letters hold the consumer's SSN and birth date: the file is the user's alone.
    EXPECT_EQ(test::fileMode(pdfPath), 0600);
}

TEST_F(PrintQueue, PrintAllIntoAFileThatCannotBeWrittenRecordsNothingAndSaysSo)
{
    pdfPath = temp.file(QStringLiteral("no such folder/letters.pdf"));
    queue->Load({ item(QStringLiteral("Equifax")), item(QStringLiteral("Experian")) });
    queue->btnPrintAll->click();

    EXPECT_EQ(printedColumn(), QStringList({ "No", "No" }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHIST")), 0);
    const std::vector<QString> errors = errorTexts();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(pdfPath)) << errors[0].toStdString();
}

TEST_F(PrintQueue, PrintAllOverPrintedLettersDoesNothing)
{
    queue->Load({ item(QStringLiteral("Equifax")), item(QStringLiteral("Experian")) });
    queue->btnPrintAll->click();
    ASSERT_EQ(printedColumn(), QStringList({ "Yes", "Yes" }));
    queue->btnPrintAll->click();
    EXPECT_EQ(printerAsked, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHIST")), 2);
}

TEST_F(PrintQueue, APreviewClosedWithoutPrintingLeavesNoAndOnePrintedFromItSaysYes)
{
    queue->Load({ item(QStringLiteral("Equifax")) });
    test::onNextModalForm<TfrmPrintPreview>([](TfrmPrintPreview* form) { form->close(); });
    queue->btnPreview->click();
    EXPECT_EQ(printedColumn(), QStringList({ "No" }));

    test::onNextModalForm<TfrmPrintPreview>([](TfrmPrintPreview* form) {
        form->btn1->click();
        form->close();
    });
    emit queue->PrintQue->itemDoubleClicked(queue->PrintQue->topLevelItem(0), 0);
    EXPECT_EQ(printedColumn(), QStringList({ "Yes" }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHIST")), 1);
}

TEST_F(PrintQueue, AQueueThatOwnsItsItemsFreesThemOnReloadAndWhenItGoes)
{
    int freed = 0;
    auto list = [&freed](int n) {
        QList<TPrintQueItem*> made;
        for (int i = 0; i < n; ++i) {
            auto* it = new TPrintQueItem;
            it->AddOwner(std::make_unique<WatchedOwner>(freed));
            made << it;
        }
        return made;
    };
    queue->OwnsItems = true;
    queue->Load(list(2));
    queue->Load(list(3));
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(queue->PrintQue->topLevelItemCount(), 3);
    queue.reset();
    EXPECT_EQ(freed, 5);

    // Without OwnsItems the caller's items stay, and forget their rows.
    queue.reset(CreateForm<TfrmPrintQue>());
    TPrintQueItem* kept = item(QStringLiteral("Equifax"));
    queue->Load({ kept });
    queue->ClearItems();
    EXPECT_EQ(kept->ListItem, nullptr);
    EXPECT_EQ(queue->PrintQue->topLevelItemCount(), 0);
}

TEST_F(PrintQueue, ResizingSharesTheWidthBetweenRecipientAndLetter)
{
    queue->Load({ item(QStringLiteral("Equifax")) });
    queue->show();
    queue->resize(420, 300);
    QTreeWidget* list = queue->PrintQue;
    EXPECT_EQ(list->width(), 420 - 2 * list->x());
    const int printed = list->columnWidth(2);
    EXPECT_EQ(printed, 49);
    EXPECT_EQ(list->columnWidth(0), (list->width() - 3 - printed) / 2);
    EXPECT_EQ(list->columnWidth(1), list->width() - 3 - (printed + list->columnWidth(0)));
    // The buttons stay centred, Close on the same row after the others.
    const QRect row = queue->pnlButtons->geometry().united(queue->btnClose->geometry());
    EXPECT_LE(std::abs(row.center().x() - 210), 1);
    EXPECT_GT(queue->btnClose->x(), queue->pnlButtons->geometry().right());
    EXPECT_LE(std::abs(queue->btnClose->geometry().center().y() - queue->pnlButtons->geometry().center().y()), 1);
}

// At the size it opens at, every button is whole inside the window.
TEST_F(PrintQueue, OpensWithEveryButtonWhole)
{
    queue->Load({ item(QStringLiteral("Equifax")) });
    queue->show();
    for (QPushButton* button : { queue->btnPreview, queue->btnPrint, queue->btnPrintAll, queue->btnClose }) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(queue->rect().contains(test::rectIn(*button, *queue)));
    }
}

TEST_F(PrintQueue, OnAWizardPageItHasNoBorderAndNoClose)
{
    QWidget page;
    page.resize(500, 320);
    page.show();
    queue->PlaceOnPage(&page);
    queue->Load({ item(QStringLiteral("Equifax")) });
    EXPECT_EQ(queue->parentWidget(), &page);
    EXPECT_FALSE(queue->isWindow());
    EXPECT_EQ(queue->pos(), QPoint(0, 0));
    EXPECT_TRUE(queue->isVisible());
    EXPECT_FALSE(queue->btnClose->isVisible());
    queue->btnPrintAll->click();
    EXPECT_EQ(printedColumn(), QStringList({ "Yes" }));
    queue.reset(); // the page does not outlive the form here
}
