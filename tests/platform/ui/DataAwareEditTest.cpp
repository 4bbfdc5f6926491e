#include "DataAwareFixture.h"

#include "platform/db/Field.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"

#include <QTest>

#include <functional>

using namespace tsln;
using tsln::ui::DBDateEdit;
using tsln::ui::DBEdit;

namespace
{

const char* const kPhoneMask = "!000-000-0000;1;_";

// Forms set their masks when the query has opened, as the record dialogs do.
class DataAwareEdit : public test::DataAwareFixture
{
protected:
    void SetUp() override
    {
        DataAwareFixture::SetUp();
        person.SetHandler(db::DataSetEvent::AfterOpen,
            [](db::Query& q) { q.FieldByName("PHONE")->SetEditMask(kPhoneMask); });
    }

    void bind(DBEdit& edit, const char* field)
    {
        edit.setDataSource(&source);
        edit.setDataField(field);
    }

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
        EXPECT_EQ(edit.inputMask(), "999-999-9999;_");

        clearAndType(edit, c.typed);
        EXPECT_EQ(person.State(), db::DataSetState::Edit);
        person.Post();
        EXPECT_EQ(stored("PHONE", c.personId), c.stored);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    }
}

TEST_F(DataAwareEdit, LeavingTheEditOrEnterWritesTheFieldBeforeAnyPost)
{
    struct Case {
        const char* how;
        std::function<void(QWidget&)> finish;
    };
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
        EXPECT_EQ(person.FieldByName("PHONE")->AsString(), "555-222-3333");
        c.finish(edit);
        EXPECT_EQ(person.FieldByName("PHONE")->AsString(), "212-555-0199");
        EXPECT_FALSE(edit.dataLink()->modified());
        person.Cancel();
    }
}

TEST_F(DataAwareEdit, InvalidDateOnLeavingIsReportedAndStaysPending)
{
    openPerson(1);
    DBDateEdit edit;
    bind(edit, "BDATE");
    clearAndType(edit, "02302021");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&edit, &out);
    EXPECT_EQ(errors, QStringList({ "'02/30/2021' is not a valid date" }));
    EXPECT_TRUE(edit.dataLink()->modified());
    EXPECT_EQ(edit.displayText(), "02/30/2021");
}

TEST_F(DataAwareEdit, TypingIsRefusedWhenTheDataSetMayNotBeEdited)
{
    openPerson(1);
    DBEdit edit;
    bind(edit, "NAME");
    EXPECT_EQ(edit.maxLength(), 30);
    EXPECT_FALSE(edit.isReadOnly());

    source.SetAutoEdit(false);
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.text(), "Ann");
    EXPECT_EQ(person.State(), db::DataSetState::Browse);

    person.FieldByName("NAME")->SetReadOnly(true);
    edit.dataLink()->reload();
    EXPECT_TRUE(edit.isReadOnly());

    person.Close();
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(edit.text(), "");
}

TEST_F(DataAwareEdit, CancelDropsPendingInputAndShowsTheRowAgain)
{
    openPerson(1);
    DBEdit edit;
    bind(edit, "NAME");
    edit.setCursorPosition(3);
    QTest::keyClicks(&edit, "ie");
    EXPECT_EQ(edit.text(), "Annie");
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

TEST_F(DataAwareEdit, InvalidDateMessageNamesTheText)
{
    openPerson(1);
    DBDateEdit edit;
    bind(edit, "BDATE");
    clearAndType(edit, "13452020");
    try {
        person.Post();
        FAIL() << "the post went through";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "'13/45/2020' is not a valid date");
    }
}

TEST_F(DataAwareEdit, DateEditKeepsTheTimeOfDayOfTheField)
{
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
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, "line two");
    EXPECT_EQ(person.State(), db::DataSetState::Edit);
    person.Post();
    EXPECT_EQ(stored("NOTES", 2), QString("line one\nline two"));
}

} // namespace
