/*
 * Parameterised tests of the field checks in four edit dialogs. Each FieldCase names a dialog, the
 * inputs to type after that dialog's valid values, how the user tries to go on, and the warning
 * and focused input expected. The test body records row counts, installs an onNext handler that
 * drives the dialog through step, then opens the dialog through AddRecord, EditRecord or the
 * directory's add action. Afterwards no row may have changed and no error report may have been
 * raised. SetUp fixes the clock so the future-birthdate check always compares against the same
 * day.
 */
#include "tests/records/RecordsFixture.h"

#include "core/data/Clock.h"
#include "records/uBrwsBureau.h"
#include "records/uEdtBureau.h"
#include "records/uEdtUser.h"
#include "records/uEdtUserAddress.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>

using namespace tsln;

namespace
{

// Compared exactly with the shown text, including the \r\n between its two sentences.
const char* const kRequired = "Unable to save, there is required information missing.\r\n"
                              "Required fields are noted with * and labeled in red.";
const char* const kBadBirthdate = "Birthdate is not a valid date. Please enter it as MM/DD/YYYY.";

enum class Dialog { AddUser, AddAddress, AddBureauInDirectory, EditBureau };
// How the user tries to go on: OK, Enter in the field, or Tab out of it.
enum class Leave { Ok, Enter, Tab };

struct Typed {
    const char* input; // object name of the editor
    const char* keys; // "" clears it
};

struct FieldCase {
    const char* name;
    Dialog dialog;
    std::vector<Typed> typed; // after the dialog's valid values, in this order; the last is left
    Leave leave;
    const char* message;
    const char* focus; // the input that keeps the focus; empty: not checked
};

// gtest uses this to print a case in failure output: only its name.
void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each case holds one wrong input. Examples: "13452020" gives month 13; "02291990" falls in a year
// that is not a leap year; "06022026" is the day after the fixed clock's day. The
// BureauAddedWithEnterAtOnce case types nothing and presses Enter on an empty dialog.
const std::vector<FieldCase> kCases = {
    { "MonthOutOfRangeOnOk", Dialog::AddUser, { { "dbeBDate", "13452020" } }, Leave::Ok, kBadBirthdate,
        "dbeBDate" },
    { "NoLeapDayOnTab", Dialog::AddUser, { { "dbeBDate", "02291990" } }, Leave::Tab, kBadBirthdate,
        "dbeBDate" },
    { "BadDateOnEnter", Dialog::AddUser, { { "dbeBDate", "13452020" } }, Leave::Enter, kBadBirthdate,
        "dbeBDate" },
    { "EightDigitSsnOnOk", Dialog::AddUser, { { "dbeSSN", "12345678" } }, Leave::Ok, "SSN is not complete.",
        "dbeSSN" },
    { "EightDigitSsnOnTab", Dialog::AddUser, { { "dbeSSN", "12345678" } }, Leave::Tab, "SSN is not complete.",
        "dbeSSN" },
    { "BirthdateTomorrow", Dialog::AddUser, { { "dbeBDate", "06022026" } }, Leave::Ok,
        "Birthdate cannot be in the future.", "dbeBDate" },
    { "LastNameOfBlanks", Dialog::AddUser, { { "dbeLastname", "   " } }, Leave::Ok, kRequired, "" },
    { "MoveInDateNoLeapDay", Dialog::AddAddress, { { "dbeMoveInDate", "02291990" } }, Leave::Ok,
        "Move In Date is not a valid date. Please enter it as MM/DD/YYYY.", "dbeMoveInDate" },
    { "ShortZipOnTab", Dialog::AddAddress, { { "dbeZip", "123" } }, Leave::Tab, "Zip is not complete.",
        "dbeZip" },
    { "NoCity", Dialog::AddAddress, { { "dbeCity", "" } }, Leave::Ok, kRequired, "" },
    { "BureauAddedWithEnterAtOnce", Dialog::AddBureauInDirectory, {}, Leave::Enter, kRequired, "" },
    { "SystemBureauNameCleared", Dialog::EditBureau, { { "dbeName", "" } }, Leave::Ok, kRequired, "" },
};

// Each dialog gets valid values first, so the one wrong input of the case is what is refused.
class FieldChecks : public test::RecordsFixture, public ::testing::WithParamInterface<FieldCase>
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        // A fixed moment makes "in the future" mean the same day in every run; TearDown removes
        // it.
        Clock::set([] { return QDateTime(QDate(2026, 6, 1), QTime(9, 30)); });
        // Error reports are collected rather than shown, so the tests can require that none were
        // made.
        SetErrorDialogSeam([this](const QString& message, const QString&) { reports << message; });
        userId = addUser("Ann", "Lee");
        users.SetConnection(&Data->DatabaseConnection());
        // The brackets quote the table name. This single-user query backs the data source that
        // AddRecord receives as its parent.
        users.SetSQL({ QString("SELECT * FROM [USER] WHERE USERID = %1").arg(userId) });
        users.Open();
        userSource.SetDataSet(&users);
    }

    void TearDown() override
    {
        Clock::set(nullptr);
        RecordsFixture::TearDown();
    }

    static void type(QWidget* form, const Typed& t)
    {
        auto* edit = form->findChild<QLineEdit*>(t.input);
        ASSERT_NE(edit, nullptr) << t.input;
        edit->setFocus();
        // Ctrl+A then Backspace empties the editor, so a case given "" ends with the field
        // cleared.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, t.keys);
    }

    static void typeAll(QWidget* form, const std::vector<Typed>& typed)
    {
        for (const Typed& t : typed)
            type(form, t);
    }

    // The dialog's valid values, the case's input, the try to go on, and what the user meets.
    void step(TfrmBaseDialogDBEdit* d, const FieldCase& c, const std::vector<Typed>& valid)
    {
        // Cancel closes the modal dialog, so the AddRecord or EditRecord call that opened it
        // returns rather than hanging.
        if (!QTest::qWaitForWindowActive(d)) {
            ADD_FAILURE() << "the dialog never became active";
            d->btnCancel->click();
            return;
        }
        typeAll(d, valid);
        // The case's input comes last, so it overrides a valid value in the same field and its
        // editor holds the focus.
        typeAll(d, c.typed);
        QWidget* focused = QApplication::focusWidget();
        if (!focused) {
            ADD_FAILURE() << "no input has the focus";
            d->btnCancel->click();
            return;
        }
        switch (c.leave) {
        case Leave::Ok:
            d->btnOK->click();
            break;
        case Leave::Enter:
            QTest::keyClick(focused, Qt::Key_Return);
            break;
        case Leave::Tab:
            QTest::keyClick(focused, Qt::Key_Tab);
            // The check on leaving a field may be posted, so the warning is waited for.
            QTRY_VERIFY(!messages.empty());
            break;
        }
        EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
        EXPECT_EQ(shownTexts(), QStringList({ c.message }));
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0].kind, ui::MessageKind::Warning);
        // An empty focus name skips the focus check.
        if (*c.focus) {
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focus);
        }
        // Nothing fires later: a field left with Tab is told once.
        QCoreApplication::processEvents();
        EXPECT_EQ(messages.size(), 1u);
        d->btnCancel->click();
    }

    int userId = 0;
    // Built without a connection; SetUp connects it to the test database.
    db::Query users { nullptr };
    db::DataSource userSource;
    QStringList reports;
};

TEST_P(FieldChecks, WrongInputIsNamedAndNothingIsSaved)
{
    const FieldCase& c = GetParam();
    const qint64 usersBefore = scalar("SELECT COUNT(*) FROM [USER]");
    const qint64 addressesBefore = scalar("SELECT COUNT(*) FROM USERADDRESS");
    const qint64 bureausBefore = scalar("SELECT COUNT(*) FROM BUREAU");
    // The bureau with the lowest id is the one EditBureau edits, so its name must survive the
    // test.
    const qint64 bureauId = scalar("SELECT MIN(BUREAUID) FROM BUREAU");
    const QString bureauName = text(QString("SELECT NAME FROM BUREAU WHERE BUREAUID = %1").arg(bureauId));

    switch (c.dialog) {
    case Dialog::AddUser: {
        // onNext runs the handler when the dialog appears. AddRecord returns false because the
        // dialog ends with Cancel.
        onNext<TfrmEdtuser>([&](TfrmEdtuser* d) {
            step(d, c,
                { { "dbeFirstname", "Bo" }, { "dbeLastname", "Ray" }, { "dbeBDate", "04021980" },
                    { "dbeSSN", "123456789" } });
        });
        EXPECT_FALSE(AddRecord(&userSource, FormClass<TfrmEdtuser>()));
        break;
    }
    case Dialog::AddAddress: {
        onNext<TfrmEdtUserAddress>([&](TfrmEdtUserAddress* d) {
            // The state is set on the dialog's query field directly rather than typed.
            d->Query->FieldByName("StateId")->SetAsInteger(stateId("NV"));
            step(d, c, { { "dbeAddress", "1 Main St" }, { "dbeCity", "Reno" }, { "dbeZip", "89501" } });
        });
        EXPECT_FALSE(AddRecord(&userSource, FormClass<TfrmEdtUserAddress>()));
        break;
    }
    case Dialog::AddBureauInDirectory: {
        std::unique_ptr<TfrmBrwsBureau> directory(CreateForm<TfrmBrwsBureau>());
        ASSERT_TRUE(directory->PrepareWindow());
        onNext<TfrmEdtBureau>([&](TfrmEdtBureau* d) { step(d, c, {}); });
        // Triggering the directory's add action opens the bureau dialog that the handler drives.
        directory->DataSetAdd->trigger();
        break;
    }
    case Dialog::EditBureau: {
        onNext<TfrmEdtBureau>([&](TfrmEdtBureau* d) { step(d, c, {}); });
        // No parent data source; the bureau is picked by its id.
        EXPECT_FALSE(EditRecord(nullptr, FormClass<TfrmEdtBureau>(), int(bureauId)));
        break;
    }
    }

    EXPECT_EQ(scalar("SELECT COUNT(*) FROM [USER]"), usersBefore);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERADDRESS"), addressesBefore);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BUREAU"), bureausBefore);
    EXPECT_EQ(text(QString("SELECT NAME FROM BUREAU WHERE BUREAUID = %1").arg(bureauId)), bureauName);
    EXPECT_TRUE(reports.isEmpty()) << "no error report: " << reports.join(" | ").toStdString();
}

// Each test is named after its case, for example Dialogs/FieldChecks.MonthOutOfRangeOnOk.
INSTANTIATE_TEST_SUITE_P(Dialogs, FieldChecks, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// The edge of the future-date check and the way back: a corrected field saves.
TEST_F(FieldChecks, CorrectedInputSavesAndTodayIsNoFutureBirthdate)
{
    onNext<TfrmEdtuser>([&](TfrmEdtuser* d) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        typeAll(d,
            { { "dbeFirstname", "Bo" }, { "dbeLastname", "Ray" }, { "dbeSSN", "123456789" },
                { "dbeBDate", "13452020" } });
        d->btnOK->click();
        ASSERT_EQ(shownTexts(), QStringList({ kBadBirthdate }));
        // Retyping just the birthdate as the clock's own day must be accepted, since today is not
        // in the future.
        type(d, { "dbeBDate", "06012026" });
        d->btnOK->click();
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_TRUE(AddRecord(&userSource, FormClass<TfrmEdtuser>()));
    // The first ten characters of the stored BDATE are its date part, in year-month-day order.
    EXPECT_EQ(text("SELECT substr(BDATE, 1, 10) FROM [USER] WHERE LASTNAME = 'Ray'"), "2026-06-01");
    // Only the single warning from the first OK is expected.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(reports.isEmpty());
}

} // namespace
