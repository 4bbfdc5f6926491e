// The print-queue item: what it takes from its letter, merging once, which template it merges,
// what a print records, and how failures are told.
#include "tests/letters/LettersFixture.h"

#include "letters/uPrintPreview.h"
#include "letters/uPrintQueItem.h"

#include <QTextEdit>

using namespace tsln;
using tsln::test::LettersFixture;
using tsln::test::rtfLetter;

namespace
{

// Each test adds letters to the fixture's database and checks one item against it; the helpers
// give a dispute item aimed at the fixture's bureau row, the text its preview shows, and how many
// prints were recorded.
class PrintQueItems : public LettersFixture
{
protected:
    // The item is made from a letter added with the given body; the default body holds one merge
    // field, which the tests below expect to come out as Ann.
    std::unique_ptr<TPrintQueItem> disputeItem(const QByteArray& body = rtfLetter("Dear \\\\a.FIRSTNAME\\\\"))
    {
        auto item = TPrintQueItem::CreateForLetter(addLetter(QStringLiteral("Dispute Letter"), body));
        // The condition limits the merge to the fixture user's bureau row.
        item->Where = QStringLiteral("USERBUREAUID=%1").arg(userBureauId);
        item->RcpName = QStringLiteral("Equifax");
        return item;
    }

    // Shows the item's preview and answers what the window showed, closing it.
    QString previewText(TPrintQueItem& item)
    {
        QString shown;
        // The preview form is modal, so the handler is registered before Preview runs: it reads
        // the shown text and closes the form, which lets Preview return.
        test::onNextModalForm<TfrmPrintPreview>([&shown](TfrmPrintPreview* form) {
            shown = form->RichEdit->toPlainText();
            form->close();
        });
        item.Preview();
        return shown;
    }

    // Each recorded print adds one USERPRINTHIST row, so this count is the number of recorded
    // prints.
    qint64 historyRows() { return scalar(QStringLiteral("SELECT COUNT(*) FROM USERPRINTHIST")); }
};

} // namespace

TEST_F(PrintQueItems, AnItemForALetterTakesItsTitleTypeAndDataSet)
{
    // The arguments after the body give the data set, an empty fourth value and the type, which
    // the item copies below.
    const int letter = addLetter(QStringLiteral("First Letter"), rtfLetter("x"),
        QStringLiteral("TESTDISPUTELETTER"), QString(), QStringLiteral("DISPUTE"));
    const auto item = TPrintQueItem::CreateForLetter(letter);
    EXPECT_EQ(item->LetterId, letter);
    EXPECT_EQ(item->Title, QStringLiteral("First Letter"));
    EXPECT_EQ(item->PrintItemType, QStringLiteral("DISPUTE"));
    EXPECT_EQ(item->DataSet, QStringLiteral("TESTDISPUTELETTER"));

    // letter + 100 names no stored letter: the item is still made, keeps that id and leaves title,
    // type and data set empty.
    const auto none = TPrintQueItem::CreateForLetter(letter + 100);
    EXPECT_EQ(none->LetterId, letter + 100);
    EXPECT_TRUE(none->Title.isEmpty());
    EXPECT_TRUE(none->PrintItemType.isEmpty());
    EXPECT_TRUE(none->DataSet.isEmpty());
}

TEST_F(PrintQueItems, PreviewingTwiceMergesOnce)
{
    const auto item = disputeItem();
    EXPECT_EQ(previewText(*item), QStringLiteral("Dear Ann"));
    // A second merge would fail now: the letter is gone.
    exec(QStringLiteral("DELETE FROM LETTER"));
    // The same text again, with no message, shows the second preview reused the stored merge
    // instead of merging the deleted letter.
    EXPECT_EQ(previewText(*item), QStringLiteral("Dear Ann"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(PrintQueItems, AGivenTemplateIsMergedInsteadOfTheLetter)
{
    auto item = disputeItem(rtfLetter("From the letter"));
    // A Body set on the item is merged in place of the letter's stored body; merging the letter
    // would have shown its own text.
    item->Body = rtfLetter("Given to \\\\a.FIRSTNAME\\\\");
    EXPECT_EQ(previewText(*item), QStringLiteral("Given to Ann"));
}

// Each case starts from an empty history and no PDF, prints with Print(true), then checks the file
// was written, how many history rows the print added and the id the item keeps in PrintHistId.
TEST_F(PrintQueItems, PrintingRecordsOnlyItemsWithATypeThatAreNoMergeTest)
{
    const QByteArray stored = rtfLetter("Stored");
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TPrintQueItem>()> make;
        int rows;
        int printHistId; // -1: the new history row
    };
    const Case cases[] = {
        { "letter without owners", [&] { return disputeItem(); }, 1, -1 },
        { "reprint from the history",
            [&] {
                // Merged already filled and SourceHistId 7 make a reprint: no row is written and
                // PrintHistId takes the source id, 7.
                auto item = std::make_unique<TPrintQueItem>();
                item->Merged = stored;
                item->Title = QStringLiteral("Dispute Letter");
                item->SourceHistId = 7;
                return item;
            },
            0, 7 },
        { "plain document",
            [&] {
                // No title, type or source id: the print writes no row and PrintHistId stays 0.
                auto item = std::make_unique<TPrintQueItem>();
                item->Merged = stored;
                return item;
            },
            0, 0 },
        { "merge test of a letter with a type",
            [&] {
                const int letter = addLetter(QStringLiteral("Test"), rtfLetter("x"));
                // The merge test has a type from its letter, yet the case expects no history row.
                return TPrintQueItem::CreateForMergeTest(
                    letter, rtfLetter("Test of \\\\a.FIRSTNAME\\\\"), QStringLiteral("TESTDISPUTELETTER"));
            },
            0, 0 },
        { "test condition on an item with a type",
            [&] {
                auto item = disputeItem();
                // The item has a type, but with TESTDATA as its condition its print records
                // nothing.
                item->Where = QStringLiteral("TESTDATA");
                return item;
            },
            0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // History and the PDF are cleared per case, so each case's count and file check see only
        // its own print.
        exec(QStringLiteral("DELETE FROM USERPRINTHIST"));
        QFile::remove(pdfPath);
        const auto item = c.make();
        EXPECT_TRUE(item->Print(true));
        EXPECT_TRUE(QFile::exists(pdfPath));
        EXPECT_EQ(historyRows(), c.rows);
        // For -1 the expected id is the highest USERPRINTHISTID, the row this print just wrote;
        // otherwise the case's fixed id.
        const int expected = c.printHistId < 0
            ? int(scalar(QStringLiteral("SELECT MAX(USERPRINTHISTID) FROM USERPRINTHIST")))
            : c.printHistId;
        EXPECT_EQ(item->PrintHistId, expected);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(PrintQueItems, ARefusedMergeIsNeitherShownNorPrintedAndDoesNotStopABatch)
{
    auto item = disputeItem();
    // The letter now requires MIDDLENAME, which the fixture user lacks, so the merge is refused
    // with one warning while Print still answers true and the printer is never asked.
    exec(QStringLiteral("UPDATE LETTER SET REQUIREDFIELDS = 'MIDDLENAME=Your middle initial'"));
    EXPECT_TRUE(item->Print(true));
    EXPECT_EQ(printerAsked, 0);
    EXPECT_TRUE(item->Merged.isEmpty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, ui::MessageKind::Warning);

    // A refused merge is tried again by the next print.
    exec(QStringLiteral("UPDATE [USER] SET MIDDLENAME = 'Q'"));
    // With the middle name set, the next Print merges again, asks the printer once and records one
    // row.
    EXPECT_TRUE(item->Print(true));
    EXPECT_EQ(printerAsked, 1);
    EXPECT_EQ(historyRows(), 1);
}

TEST_F(PrintQueItems, FailuresAreReportedWithTheirPlaceAndAnswerFalse)
{
    struct Case {
        const char* name;
        std::function<void(TPrintQueItem&)> spoil;
        QString location;
    };
    // Each case spoils one step of a fresh item; Print answers false, PrintHistId stays 0, no
    // history row is written, and one error is shown that ends with a blank line and the method
    // that failed.
    const Case cases[] = {
        { "template that is no RTF", [](TPrintQueItem& item) { item.Body = "plain words"; },
            QStringLiteral("TPrintQueItem.Merge") },
        { "data set the database lacks",
            [](TPrintQueItem& item) {
                item.Body = rtfLetter("x");
                item.DataSet = QStringLiteral("NOSUCHVIEW");
            },
            QStringLiteral("TPrintQueItem.Merge") },
        { "condition the database rejects",
            [](TPrintQueItem& item) { item.Where = QStringLiteral("NOSUCHCOLUMN=1"); },
            QStringLiteral("TPrintQueItem.Merge") },
        { "printer that cannot be opened",
            [this](TPrintQueItem&) { pdfPath = temp.file(QStringLiteral("no/such/folder/letter.pdf")); },
            QStringLiteral("TPrintQueItem.PrintMerged") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        auto item = disputeItem();
        // The data set is set before the spoiling step, so the view case can replace it.
        item->DataSet = QStringLiteral("TESTDISPUTELETTER");
        c.spoil(*item);
        EXPECT_FALSE(item->Print(true));
        EXPECT_EQ(item->PrintHistId, 0);
        EXPECT_EQ(historyRows(), 0);
        const auto errors = errorTexts();
        ASSERT_EQ(errors.size(), 1u);
        // For example a merge failure ends with the two newlines and then TPrintQueItem.Merge.
        EXPECT_TRUE(errors[0].endsWith(QStringLiteral("\n\n") + c.location)) << errors[0].toStdString();
        // A failed merge or print leaves no temporary file behind.
        EXPECT_EQ(tempFiles(), QStringList());
    }
}

TEST_F(PrintQueItems, APositiveAccountIsMarkedOnceItsLetterIsRecorded)
{
    // The account is inserted with only its user and name; its STATUSID is expected to read 1
    // before the print.
    const int account = insert(
        QStringLiteral("INSERT INTO USERPOSITIVEACCT (USERID, NAME) VALUES (?1, 'Card')"), { userId });
    auto item = disputeItem();
    item->AddOwner(std::make_unique<TPrintQueItemOwner>(userBureauId, QStringLiteral("BUREAU")));
    item->AddOwner(std::make_unique<TPrintQueItemOwnerPosAcct>(account));
    // Owners keep the order they were added in: index 1 is the positive-account owner.
    EXPECT_EQ(item->OwnerCount(), 2);
    EXPECT_EQ(item->GetOwners(1)->ItemType, QStringLiteral("POSACCT"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT STATUSID FROM USERPOSITIVEACCT")), 1);
    EXPECT_TRUE(item->Print(true));
    // The recorded print moves the owned account's STATUSID from 1 to 2.
    EXPECT_EQ(
        scalar(
            QStringLiteral("SELECT STATUSID FROM USERPOSITIVEACCT WHERE USERPACCOUNTID = %1").arg(account)),
        2);
}
