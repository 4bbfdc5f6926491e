/*
 * Tests that data-aware edits, date edits and memos show the current person's field, put the data
 * set into Edit as the user types, and write the typed value to the field when focus leaves, when
 * Enter is pressed or when the data set posts. Each test opens one person with openPerson, binds a
 * widget to the fixture's data source and types through QTest. It then checks the field, the data
 * set state, and the database as read back by stored(). Refused input is checked two ways: as a
 * FieldInputError thrown from Post, and, in a shown window, as a message caught by the message
 * answerer while the focus is kept.
 */
#include "DataAwareFixture.h"

#include "platform/db/Field.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FieldCheck.h"
#include "platform/ui/MessageBox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace tsln;
using tsln::ui::DBDateEdit;
using tsln::ui::DBEdit;

namespace
{

// Old-style phone mask. The mask test expects it to become the Qt mask 999-999-9999;_, and the
// first phone case below expects the stored value to keep the dashes.
const char* const kPhoneMask = "!000-000-0000;1;_";

// Forms set their masks when the query has opened, as the record dialogs do.
class DataAwareEdit : public test::DataAwareFixture
{
protected:
    // The handler runs on every AfterOpen, so each openPerson call sets the mask on PHONE again,
    // including for edits bound before the query opened.
    void SetUp() override
    {
        DataAwareFixture::SetUp();
        person.SetHandler(db::DataSetEvent::AfterOpen,
            [](db::Query& q) { q.FieldByName("PHONE")->SetEditMask(kPhoneMask); });
    }

    // Binding only. Whether the edit shows a value depends on whether the query is already open,
    // and tests bind both before and after openPerson.
    void bind(DBEdit& edit, const char* field)
    {
        edit.setDataSource(&source);
        edit.setDataField(field);
    }

    // Ctrl+A then Backspace empties the edit through key events, as a user would, so the edit sees
    // a change even when nothing is typed afterwards; the phone case with an empty typed string
    // still expects the data set in Edit.
    void clearAndType(QWidget& w, const QString& keys)
    {
        QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_Backspace);
        if (!keys.isEmpty())
            QTest::keyClicks(&w, keys);
    }
};

TEST_F(DataAwareEdit, PhoneMaskShowsTheFieldAndStoresTheTypedDigitsOnPost)
{
    struct Case {
        int personId;
        const char* shownBefore;
        const char* typed;
        QVariant stored;
    };
    // Person 2 has a NULL phone, so its edit shows only the mask's blanks. Clearing person 3's
    // phone leaves just the literals, which must be stored as NULL rather than as dashes.
    const Case cases[] = {
        { 1, "555-000-1111", "5551234567", QString("555-123-4567") },
        { 3, "555-222-3333", "", QVariant() }, // only the literals left: NULL
        { 2, "___-___-____", "8005550100", QString("800-555-0100") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("person ") + std::to_string(c.personId) + " typed " + c.typed);
        DBEdit edit;
        bind(edit, "PHONE"); // bound before the query opens, as on a form
        openPerson(c.personId);
        EXPECT_EQ(edit.displayText(), c.shownBefore);
        // The edit carries the translated Qt mask, not the old mask string set on the field.
        EXPECT_EQ(edit.inputMask(), "999-999-9999;_");

        clearAndType(edit, c.typed);
        EXPECT_EQ(person.State(), db::DataSetState::Edit);
        // Post writes the pending edit text into the field before saving; stored() reads the
        // database through a separate query.
        person.Post();
        EXPECT_EQ(stored("PHONE", c.personId), c.stored);
        // errors holds whatever the exception hook caught, so a failure swallowed during typing or
        // posting shows up here.
        EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    }
}

// Both ways of finishing must write the field while the data set stays in Edit, with no Post
// involved.
TEST_F(DataAwareEdit, LeavingTheEditOrEnterWritesTheFieldBeforeAnyPost)
{
    struct Case {
        const char* how;
        std::function<void(QWidget&)> finish;
    };
    // The edit has no window here, so focus loss is simulated by sending a FocusOut event straight
    // to it.
    const Case cases[] = {
        { "focus out",
            [](QWidget& w) {
                QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                QCoreApplication::sendEvent(&w, &out);
            } },
        { "Enter", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Return); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        openPerson(3);
        DBEdit edit;
        bind(edit, "PHONE");
        clearAndType(edit, "2125550199");
        // Typing alone leaves the field at its old value; the text stays pending in the edit until
        // the finish step.
        EXPECT_EQ(person.FieldByName("PHONE")->AsString(), "555-222-3333");
        c.finish(edit);
        EXPECT_EQ(person.FieldByName("PHONE")->AsString(), "212-555-0199");
        // After the write, the data link no longer counts the text as pending.
        EXPECT_FALSE(edit.dataLink()->modified());
        // Cancel puts person 3 back before the next case reopens it.
        person.Cancel();
    }
}

// Leaving a field with input it refuses tells the user which field, once, and puts the focus back;
// the input stays pending and nothing reaches the exception hook. Moving to Cancel says nothing.
TEST_F(DataAwareEdit, RefusedInputOnLeavingNamesTheFieldAndKeepsTheFocus)
{
    struct Case {
        const char* name;
        bool date;
        const char* label;
        const char* field;
        const char* typed;
        bool toCancel;
        QStringList shown;
    };
    // The expected message names the field by its label with the mnemonic ampersand, asterisk and
    // colon dropped: '&Birthdate *' and 'Birthdate:' both give Birthdate, and 'P&hone' gives
    // Phone. The Cancel case types the same bad date but expects no message.
    const Case cases[] = {
        { "month out of range", true, "&Birthdate *", "BDATE", "13452020", false,
            { "Birthdate is not a valid date. Please enter it as MM/DD/YYYY." } },
        { "no leap day", true, "Birthdate:", "BDATE", "02291990", false,
            { "Birthdate is not a valid date. Please enter it as MM/DD/YYYY." } },
        { "incomplete mask", false, "P&hone", "PHONE", "555123", false, { "Phone is not complete." } },
        { "to Cancel", true, "Birthdate", "BDATE", "13452020", true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openPerson(1);
        QStringList shown;
        // Records each message text and answers Ok in place of the user.
        ui::setMessageAnswerer([&](const ui::ShownMessage& m) {
            shown << m.text;
            return ui::Answer::Ok;
        });
        QDialog window;
        auto* label = new QLabel(QString::fromUtf8(c.label), &window);
        // Held by unique_ptr while parented to the window. Deleting a Qt child removes it from its
        // parent, and the reset at the end destroys the edit before the window in each case.
        std::unique_ptr<DBEdit> owned(c.date ? new DBDateEdit(&window) : new DBEdit(&window));
        DBEdit& edit = *owned;
        // The buddy ties the label to the edit, and the expected messages use this label's text as
        // the field's name.
        label->setBuddy(&edit);
        auto* next = new QLineEdit(&window);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &window);
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*> { label, &edit, next, buttons })
            layout->addWidget(w);
        bind(edit, c.field);
        window.show();
        // Focus changes need an active window, so the case stops here if the window never
        // activates.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit.setFocus();
        clearAndType(edit, c.typed);
        // Moving to the Cancel button is the one move that must pass silently; every other case
        // moves to the next line edit.
        QWidget* target
            = c.toCancel ? static_cast<QWidget*>(buttons->button(QDialogButtonBox::Cancel)) : next;
        target->setFocus(Qt::TabFocusReason);
        // Events are processed twice before the checks, so handling queued while the focus change
        // was processed is also seen.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, c.shown);
        // On refusal the focus is back on the edit; in the Cancel case it stays on the button.
        EXPECT_EQ(QApplication::focusWidget(), c.toCancel ? target : &edit);
        // In every case the refused text is still pending and nothing went through the exception
        // hook.
        EXPECT_TRUE(edit.dataLink()->modified());
        EXPECT_TRUE(errors.isEmpty());
        ui::setMessageAnswerer(nullptr);
        person.Cancel();
        owned.reset();
    }
}

// Covers three ways typing is blocked: auto-edit turned off, a read-only field and a closed data
// set.
TEST_F(DataAwareEdit, TypingIsRefusedWhenTheDataSetMayNotBeEdited)
{
    openPerson(1);
    DBEdit edit;
    bind(edit, "NAME");
    // The length limit matches the column's declared TEXT(30).
    EXPECT_EQ(edit.maxLength(), 30);
    EXPECT_FALSE(edit.isReadOnly());

    // With auto-edit off, a keystroke cannot start editing, so the text stays the stored name and
    // the data set stays in Browse.
    source.SetAutoEdit(false);
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.text(), "Ann");
    EXPECT_EQ(person.State(), db::DataSetState::Browse);

    person.FieldByName("NAME")->SetReadOnly(true);
    // The edit is reloaded from its link after the field turns read-only, and then reports
    // read-only itself.
    edit.dataLink()->reload();
    EXPECT_TRUE(edit.isReadOnly());

    // Closing the data set leaves the edit read-only and empty.
    person.Close();
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(edit.text(), "");
}

TEST_F(DataAwareEdit, CancelDropsPendingInputAndShowsTheRowAgain)
{
    openPerson(1);
    DBEdit edit;
    bind(edit, "NAME");
    // Cursor position 3 is after 'Ann', so typing 'ie' appends to the name.
    edit.setCursorPosition(3);
    QTest::keyClicks(&edit, "ie");
    EXPECT_EQ(edit.text(), "Annie");
    // Cancel discards both edit mode and the pending text; the edit shows the row again and the
    // database still holds Ann.
    person.Cancel();
    EXPECT_EQ(edit.text(), "Ann");
    EXPECT_FALSE(edit.dataLink()->modified());
    EXPECT_EQ(stored("NAME", 1), QString("Ann"));
}

TEST_F(DataAwareEdit, AnotherFieldChangedFromCodeLeavesPendingInputAlone)
{
    openPerson(1);
    DBEdit name;
    bind(name, "NAME");
    DBEdit phone;
    bind(phone, "PHONE");
    name.setCursorPosition(3);
    QTest::keyClicks(&name, "ie");
    // Setting PHONE from code refreshes the phone edit. The name edit's pending 'Annie' survives
    // and is written on Post together with the new phone.
    person.FieldByName("PHONE")->SetAsString("555-999-8888");
    EXPECT_EQ(phone.displayText(), "555-999-8888");
    EXPECT_EQ(name.text(), "Annie");
    person.Post();
    EXPECT_EQ(stored("NAME", 1), QString("Annie"));
    EXPECT_EQ(stored("PHONE", 1), QString("555-999-8888"));
}

TEST_F(DataAwareEdit, DateEditRoundTrip)
{
    struct Case {
        int personId;
        const char* shownBefore;
        const char* typed;
        QVariant stored;
    };
    // Dates are typed as MMDDYYYY digits and stored with a midnight time. Person 2's NULL date
    // shows the blank mask, and clearing person 3's date stores NULL.
    const Case cases[] = {
        { 1, "03/07/1980", "12251999", QString("1999-12-25 00:00:00") },
        { 2, "__/__/____", "07041976", QString("1976-07-04 00:00:00") },
        { 3, "11/30/1975", "", QVariant() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        openPerson(c.personId);
        DBDateEdit edit;
        bind(edit, "BDATE");
        EXPECT_EQ(edit.displayText(), c.shownBefore);
        clearAndType(edit, c.typed);
        person.Post();
        EXPECT_EQ(stored("BDATE", c.personId), c.stored);
    }
}

TEST_F(DataAwareEdit, InvalidDateStopsThePostAndKeepsTheInput)
{
    // A month past 12, a day past February's length, and an incomplete date. Each must make Post
    // throw, keep the data set in Edit with the text pending, and leave the stored date untouched.
    const char* const invalid[] = { "13452020", "02302021", "0101" };
    for (const char* typed : invalid) {
        SCOPED_TRACE(typed);
        openPerson(1);
        DBDateEdit edit;
        bind(edit, "BDATE");
        clearAndType(edit, typed);
        EXPECT_THROW(person.Post(), std::runtime_error);
        EXPECT_EQ(person.State(), db::DataSetState::Edit);
        EXPECT_TRUE(edit.dataLink()->modified());
        EXPECT_EQ(stored("BDATE", 1).toString(), "1980-03-07 00:00:00");
        person.Cancel();
    }
}

// The message may reach an error report: it names the field, never what was typed.
TEST_F(DataAwareEdit, InvalidDateStopsThePostNamingTheFieldNotTheText)
{
    openPerson(1);
    // There is no label buddy here, so the message uses the field name BDATE, and e.input() points
    // at the edit that refused the text.
    DBDateEdit edit;
    bind(edit, "BDATE");
    clearAndType(edit, "13452020");
    try {
        person.Post();
        FAIL() << "the post went through";
    } catch (const ui::FieldInputError& e) {
        EXPECT_EQ(e.message(), "BDATE is not a valid date. Please enter it as MM/DD/YYYY.");
        EXPECT_EQ(e.input(), &edit);
    }
    EXPECT_EQ(person.State(), db::DataSetState::Edit);
}

// Pasted or typed control characters would reach the letter raw: a one-line field refuses them,
// naming the field by its label, and the stored value stays as it was.
TEST_F(DataAwareEdit, ControlCharactersAreRefusedNamingTheField)
{
    // Each value is inserted between two words of an otherwise valid name, and every one must make
    // Post throw.
    const char16_t refused[] = { 0x00, 0x01, 0x07, 0x09, 0x0A, 0x0D, 0x1B, 0x7F, 0x85 };
    for (const char16_t c : refused) {
        SCOPED_TRACE(int(c));
        openPerson(1);
        QDialog form;
        auto* label = new QLabel("Creditor &name:", &form);
        auto* edit = new DBEdit(&form);
        label->setBuddy(edit);
        bind(*edit, "NAME");
        edit->selectAll();
        edit->insert(QStringLiteral("Acme") + QChar(c) + QStringLiteral("Bank")); // as a paste does
        try {
            person.Post();
            // ADD_FAILURE rather than FAIL, because FAIL returns from the test body and would skip
            // the Cancel and the remaining characters.
            ADD_FAILURE() << "the post went through";
        } catch (const ui::FieldInputError& e) {
            // The label 'Creditor &name:' appears as 'Creditor name', with the ampersand and colon
            // dropped.
            EXPECT_EQ(e.message(),
                "Creditor name holds a control character (such as a line break or a tab). Please remove it.");
        }
        person.Cancel();
        EXPECT_EQ(stored("NAME", 1).toString(), "Ann");
    }
    // Letters of any alphabet and typographic marks are not control characters.
    openPerson(1);
    DBEdit edit;
    bind(edit, "NAME");
    edit.selectAll();
    // Non-ASCII letters, guillemets, a dash and curly quotes must pass Post and be stored
    // unchanged.
    edit.insert(QStringLiteral("Zoë «Ō» – ‘x’"));
    person.Post();
    EXPECT_EQ(stored("NAME", 1).toString(), QStringLiteral("Zoë «Ō» – ‘x’"));
}

TEST_F(DataAwareEdit, DateEditKeepsTheTimeOfDayOfTheField)
{
    // Only the date part is edited, so the 14:30 time must survive the day changing from the 7th
    // to the 8th.
    connection->exec("UPDATE PERSON SET BDATE = '1980-03-07 14:30:00' WHERE PERSONID = 1");
    openPerson(1);
    DBDateEdit edit;
    bind(edit, "BDATE");
    EXPECT_EQ(edit.displayText(), "03/07/1980");
    clearAndType(edit, "03081980");
    person.Post();
    EXPECT_EQ(stored("BDATE", 1).toString(), "1980-03-08 14:30:00");
}

TEST_F(DataAwareEdit, MemoWritesItsTextOnPost)
{
    openPerson(2);
    ui::DBMemo memo;
    memo.setDataSource(&source);
    memo.setDataField("NOTES");
    EXPECT_EQ(memo.toPlainText(), "");
    QTest::keyClicks(&memo, "line one");
    // Return in the memo becomes a newline in the stored text instead of finishing the input;
    // person 2's NULL notes show as empty.
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, "line two");
    EXPECT_EQ(person.State(), db::DataSetState::Edit);
    person.Post();
    EXPECT_EQ(stored("NOTES", 2), QString("line one\nline two"));
}

} // namespace
