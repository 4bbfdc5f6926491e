// The item history of the record dialogs: one item's lines and printed letters, newest first; a
// printed letter opens as it was stored, without a new merge or a new history line.
#include "tests/records/RecordsFixture.h"

#include "core/forms/StoredLetterPreview.h"
#include "letters/LetterForms.h"
#include "letters/uPrintPreview.h"
#include "letters/uPrintQueItem.h"
#include "platform/db/Field.h"
#include "platform/db/Statement.h"
#include "platform/ui/DBGrid.h"
#include "records/uBrwsUserHistory.h"
#include "records/uEdtUserBureau.h"
#include "tests/support/GuiHelpers.h"
#include "ui_EdtUserBureau.h"

#include <QAction>
#include <QTextEdit>
#include <QToolBar>

using namespace tsln;

namespace
{

// Each test starts with two users. Only the first user's rows may appear in a history; rows stored
// for the second user must be left out.
class ItemHistory : public test::RecordsFixture
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        // Makes the first user current, which is the user the history forms list rows for.
        CurrentUserId = addUser("Ann", "Lee");
        other = addUser("Bob", "Roe");
        // The host widget that ShowItemHistory embeds the history in. Its size gives the grid room
        // when the page is shown.
        page = std::make_unique<QWidget>();
        page->resize(500, 300);
    }

    void TearDown() override
    {
        // Destroying the page also destroys the history forms embedded in it, before the registry
        // and the preview hook they may use are cleared.
        page.reset();
        ClearFormRegistry();
        // Removes any preview hook a test installed, so the next test starts with none.
        SetStoredLetterPreview(nullptr);
        RecordsFixture::TearDown();
    }

    // Adds one history line for user, item and type. The description is left empty and the date is
    // stored as the given text.
    void line(int user, const QString& type, int item, const QString& title, const QString& date)
    {
        exec(QString("INSERT INTO USERHISTORY (USERID, ITEMID, TYPE, TITLE, DESCR, ITEMDATE) "
                     "VALUES (%1, %2, '%3', '%4', '', '%5')")
                 .arg(user)
                 .arg(item)
                 .arg(type, title, date));
    }

    // A letter printed for the items given, stored as RTF.
    int printed(const QString& title, const QString& date, const QList<std::pair<QString, int>>& owners)
    {
        // The recipient is fixed and ITEMTYPE is left empty; the preview test below checks both on
        // the opened item.
        db::Statement insert(Data->DatabaseConnection(),
            "INSERT INTO USERPRINTHIST (USERID, BODY, TITLE, ITEMTYPE, RCPNAME, PRINTDATE) "
            "VALUES (?1, ?2, ?3, '', 'Equifax', ?4)");
        insert.bind(1, CurrentUserId);
        // A minimal RTF body whose plain text is "Stored " followed by the title. The preview test
        // compares against exactly that text.
        insert.bind(2,
            QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}"
                       "\\pard\\f0\\fs24 Stored ")
                + title.toUtf8() + "\\par}");
        insert.bind(3, title);
        insert.bind(4, date);
        insert.step();
        // The new print-history key. It links the owner rows and is returned so that a test can
        // compare it with the preview item's SourceHistId.
        const int id = int(Data->DatabaseConnection().lastInsertRowId());
        // One owner row per item: a letter printed for two items appears in the history of each of
        // them.
        for (const auto& [type, item] : owners)
            exec(QString(
                "INSERT INTO USERPRINTHISTITEM (USERPRINTHISTID, ITEMID, ITEMTYPE) VALUES (%1, %2, '%3')")
                     .arg(id)
                     .arg(item)
                     .arg(type));
        return id;
    }

    // Collects the TITLE of every row in the query's own order, so the order the form chose can be
    // compared.
    static QStringList titles(TFrmBrwsUserHistory* history)
    {
        QStringList shown;
        for (int row = 0; row < history->Query->RecordCount(); ++row)
            shown << history->Query->FieldByName("TITLE")->TextAt(row);
        return shown;
    }

    int other = 0;
    std::unique_ptr<QWidget> page;
};

} // namespace

TEST_F(ItemHistory, ListsOneItemsLinesAndLettersNewestFirst)
{
    line(CurrentUserId, "DISPUTE", 5, "Dispute Added", "2026-01-01 09:00:00");
    line(CurrentUserId, "DISPUTE", 5, "Dispute Edited", "2026-03-01 09:00:00");
    printed("First Letter", "2026-02-01 09:00:00", { { "DISPUTE", 5 }, { "DISPUTE", 6 } });
    // Not this item's: another item, another type with the same key, another user.
    line(CurrentUserId, "DISPUTE", 6, "Dispute Added", "2026-01-02 09:00:00");
    line(CurrentUserId, "BUREAU", 5, "Bureau Added", "2026-01-03 09:00:00");
    line(other, "DISPUTE", 5, "Dispute Added", "2026-01-04 09:00:00");
    printed("Bureau Letter", "2026-02-02 09:00:00", { { "BUREAU", 5 } });

    TFrmBrwsUserHistory* history = ShowItemHistory(page.get(), "DISPUTE", 5);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->parentWidget(), page.get());
    EXPECT_FALSE(history->isWindow());
    EXPECT_EQ(
        titles(history), QStringList({ "Dispute Edited", "Letter Printed: First Letter", "Dispute Added" }));
    QAbstractItemModel* model = history->DBGrid->model();
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Date");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Title");
    // The history can only be browsed: the navigator is hidden and Add and Delete are not shown.
    // Edit stays enabled while there are rows.
    EXPECT_TRUE(history->Navigator->isHidden());
    EXPECT_FALSE(history->DataSetAdd->isVisible());
    EXPECT_FALSE(history->DataSetDelete->isVisible());
    EXPECT_TRUE(history->DataSetEdit->isEnabled());

    // Same key 5 but type BUREAU: only the bureau line and the bureau letter are listed, and the
    // dispute rows are not.
    TFrmBrwsUserHistory* bureau = ShowItemHistory(page.get(), "BUREAU", 5);
    EXPECT_EQ(titles(bureau), QStringList({ "Letter Printed: Bureau Letter", "Bureau Added" }));
}

// An afternoon's date keeps its "PM" on the line of its date.
TEST_F(ItemHistory, TheDateColumnShowsEachDateOnOneLine)
{
    // A late-evening time, so the shown date is a PM time, the widest form of the date text.
    line(CurrentUserId, "DISPUTE", 5, "Dispute Edited", "2026-12-28 22:58:58");
    printed("First Letter", "2026-11-30 10:07:00", { { "DISPUTE", 5 } });
    page->setFont(QFont("DejaVu Sans", 9)); // a proportional font, as on a desktop
    TFrmBrwsUserHistory* history = ShowItemHistory(page.get(), "DISPUTE", 5);
    ASSERT_NE(history, nullptr);
    page->show();
    // The grid shows the date as month/day/year with a 12-hour clock.
    ASSERT_EQ(history->DBGrid->model()->index(0, 0).data().toString(), "12/28/2026 10:58:58 PM");
    // Collects the texts in column 0 that do not fit their cells. None may be cut off.
    EXPECT_EQ(test::textsCutOff(*history->DBGrid, 0), QStringList());
}

TEST_F(ItemHistory, ANewItemShowsAnEmptyListThatOpensNothing)
{
    line(CurrentUserId, "DISPUTE", 5, "Dispute Added", "2026-01-01 09:00:00");
    int opened = 0;
    // The hook counts each call it receives, so a call that slipped through would leave opened
    // above zero.
    SetStoredLetterPreview([&opened](QWidget*, qint64) { return ++opened > 0; });
    // Key 0 stands for an item not yet saved. The query is opened anyway, and it is empty even
    // though item 5 has a line.
    TFrmBrwsUserHistory* history = ShowItemHistory(page.get(), "DISPUTE", 0);
    EXPECT_TRUE(history->Query->Active());
    EXPECT_TRUE(history->Query->IsEmpty());
    EXPECT_FALSE(history->DataSetEdit->isEnabled());
    // Calling the edit handler directly, bypassing the disabled action, must still open nothing.
    history->DataSetEditExecute();
    EXPECT_EQ(opened, 0);
}

// Only a printed letter opens; it opens by its print-history key, as stored, in the real print
// preview, and nothing new is merged or recorded.
TEST_F(ItemHistory, APrintedLetterOpensAsStoredAndOtherLinesDoNothing)
{
    line(CurrentUserId, "DISPUTE", 5, "Dispute Edited", "2026-03-01 09:00:00");
    const int letter = printed("First Letter", "2026-02-01 09:00:00", { { "DISPUTE", 5 } });
    exec("DELETE FROM LETTER"); // nothing to merge from: only the stored text can be shown
    TFrmBrwsUserHistory* history = ShowItemHistory(page.get(), "DISPUTE", 5);
    // The history line is newer than the letter, so it is the current row when the form opens.
    ASSERT_EQ(titles(history).first(), "Dispute Edited");

    QList<qint64> asked;
    SetStoredLetterPreview([&asked](QWidget*, qint64 id) {
        asked << id;
        return true;
    });
    // With a history line as the current row, neither the Edit action nor a double-click reaches
    // the preview hook.
    history->DataSetEdit->trigger();
    emit history->DBGrid->dblClick();
    EXPECT_TRUE(asked.isEmpty());

    ClearFormRegistry();
    // Replaces the registry so the double-click below opens the real TfrmPrintPreview.
    RegisterLetterForms(); // the real print preview
    // Moves to the letter's row.
    history->Query->Next();
    QString shown;
    TPrintQueItem seen;
    // Copies the preview's text and item fields before closing it, so the modal loop returns and
    // the checks below can run.
    test::onNextModal([&](QWidget* modal) {
        auto* preview = qobject_cast<TfrmPrintPreview*>(modal);
        if (preview) {
            shown = preview->RichEdit->toPlainText();
            seen.SourceHistId = preview->Item->SourceHistId;
            seen.PrintItemType = preview->Item->PrintItemType;
            seen.RcpName = preview->Item->RcpName;
        }
        modal->close();
    });
    emit history->DBGrid->dblClick();
    EXPECT_EQ(shown, "Stored First Letter");
    EXPECT_EQ(seen.SourceHistId, letter);
    EXPECT_EQ(seen.RcpName, "Equifax");
    EXPECT_TRUE(seen.PrintItemType.isEmpty());
    // The row counts are unchanged: one letter, one owner row and one history line. Opening the
    // letter recorded nothing new.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERPRINTHIST"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERPRINTHISTITEM"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERHISTORY"), 1);
}

TEST_F(ItemHistory, TheBureauDialogShowsTheBureausHistoryOnItsHistoryPage)
{
    exec(QString("INSERT INTO USERBUREAU (USERID, DSPBUREAUNAME) VALUES (%1, 'Equifax')").arg(CurrentUserId));
    // The key of the bureau row just inserted, the highest one in the table.
    const int bureau = int(scalar("SELECT MAX(USERBUREAUID) FROM USERBUREAU"));
    line(CurrentUserId, "BUREAU", bureau, "Bureau Added", "2026-01-01 09:00:00");
    // A dispute line with the same key as the bureau must not appear on the bureau's page.
    line(CurrentUserId, "DISPUTE", bureau, "Dispute Added", "2026-01-02 09:00:00");
    QStringList shown;
    QWidget* parent = nullptr;
    onNext<TFrmEdtUserBureau>([&](TFrmEdtUserBureau* d) {
        if (d->History) {
            shown = titles(d->History);
            // Records the page only when the history is embedded in the dialog's history page. Any
            // other parent leaves this null and fails the check below.
            parent = d->History->parentWidget() == d->ui->shHistory ? d->ui->shHistory : nullptr;
        }
        // Cancels so the dialog closes and EditRecord returns.
        d->btnCancel->click();
    });
    EditRecord(nullptr, FormClass<TFrmEdtUserBureau>(), bureau);
    EXPECT_EQ(shown, QStringList({ "Bureau Added" }));
    EXPECT_NE(parent, nullptr);
}
