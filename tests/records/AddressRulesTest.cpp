/*
 * Drives the add-address dialog through the records fixture and checks the rules that keep one
 * current and one latest address per user. Each table case seeds the edited user's addresses,
 * ticks the dialog's two check boxes, sets the answers to the questions the save asks, then
 * compares the texts shown and the flags stored. A second user with a current and a latest address
 * is seeded first and must come out unchanged, so the rules act only on the edited user's rows.
 * Two further tests cover the check boxes excluding each other and a save refused for a missing
 * required field.
 */
#include "tests/records/RecordsFixture.h"

#include "records/uEdtUserAddress.h"
#include "ui_EdtUserAddress.h"

using namespace tsln;

namespace
{

const QString kAnotherLatest = "There is another address selected as the latest address.\r\n"
                               "You may have as many previous addresses as you like but only one can be "
                               "selected as the latest address.\r\n\r\n"
                               "Would you like to make this your latest address?";
const QString kAnotherCurrent = "There is another address selected as the current address.\r\n"
                                "You may only have one current address at a time.\r\n\r\n"
                                "Would you like to make this your new current address?";
const QString kNoCurrent = "You do not have an Address designated as your Current Address.\r\n"
                           "You must have a Current Address before printing letters.\r\n\r\n"
                           "Would you like to set this address as your Current Address?";
const QString kNeedCurrent = "Before Printing Letters you'll need to enter or designate a Current Address.";

// One address's two stored marks: current is ISCURRENT, and previous is ISPREVIOUS, the
// latest-address mark that the failure messages call last.
struct Flags {
    bool current;
    bool previous;
};

struct AddressCase {
    const char* name;
    std::vector<Flags> existing; // the user's addresses before the save
    Flags saved; // as the new address is saved
    // Answers keyed by question text. A question not in the map takes the fixture's default, which
    // the cases with an empty map rely on to accept it.
    std::map<QString, ui::Answer> answers;
    QStringList expectedTexts;
    Flags expectedNew;
    // Flags expected for the addresses in existing, in the same order.
    std::vector<Flags> expectedExisting;
};

// Lets gtest name a failing case by its name field instead of dumping the struct.
void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each row gives the name, the existing flags, the boxes ticked, the answers, the texts expected
// in order, the new address's flags and the earlier addresses' flags. For example, in
// FirstAddressRefusedAsCurrentOnlyWarns the user has no address and saves one unmarked. The user
// answers No to kNoCurrent, so kNeedCurrent follows and the address stays unmarked.
const std::vector<AddressCase> kCases = {
    { "SecondCurrentYesLeavesOnlyTheNewOneCurrent", { { true, false }, { false, true } }, { true, false }, {},
        { kAnotherCurrent }, { true, false }, { { false, false }, { false, true } } },
    { "SecondCurrentNoSavesItNotCurrentWithoutFurtherQuestions", { { true, false } }, { true, false },
        { { kAnotherCurrent, ui::Answer::No } }, { kAnotherCurrent }, { false, false }, { { true, false } } },
    { "FirstAddressNotCurrentIsOfferedAsCurrent", {}, { false, false }, {}, { kNoCurrent }, { true, false },
        {} },
    { "FirstAddressRefusedAsCurrentOnlyWarns", {}, { false, false }, { { kNoCurrent, ui::Answer::No } },
        { kNoCurrent, kNeedCurrent }, { false, false }, {} },
    { "SecondLastAnsweredNoBecomesOld", { { true, false }, { false, true } }, { false, true },
        { { kAnotherLatest, ui::Answer::No } }, { kAnotherLatest }, { false, false },
        { { true, false }, { false, true } } },
    { "SecondLastAnsweredYesTakesTheMark", { { true, false }, { false, true } }, { false, true }, {},
        { kAnotherLatest }, { false, true }, { { true, false }, { false, false } } },
    // Made current by the last question, the address stops being the last one.
    { "LastAddressMadeCurrentIsNoLongerLast", { { false, false } }, { false, true }, {}, { kNoCurrent },
        { true, false }, { { false, false } } },
};

class AddressRules : public test::RecordsFixture, public ::testing::WithParamInterface<AddressCase>
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        userId = addUser("Ann", "Lee");
        otherId = addUser("Bob", "Ray");
        CurrentUserId = otherId; // the edited user need not be the current one
        // These go in before any of the edited user's rows, so the test reads them back as ids 1
        // and 2.
        insertAddress(otherId, { true, false });
        insertAddress(otherId, { false, true });
        user.SetConnection(&Data->DatabaseConnection());
        // The dataset AddRecord works through holds only the edited user's row, and the dialog
        // takes the new address's UserId from it.
        user.SetSQL({ QString("SELECT * FROM [USER] WHERE USERID = %1").arg(userId) });
        user.Open();
        source.SetDataSet(&user);
    }

    qint64 insertAddress(int owner, Flags flags)
    {
        exec(QString(
            "INSERT INTO USERADDRESS (USERID, ISCURRENT, ISPREVIOUS, ADDRESS) VALUES (%1, %2, %3, 'x')")
                 .arg(owner)
                 .arg(int(flags.current))
                 .arg(int(flags.previous)));
        // The key lets the test read this row's flags back after the save.
        return Data->DatabaseConnection().lastInsertRowId();
    }

    Flags flagsOf(qint64 addressId)
    {
        // Any nonzero stored value counts as set.
        return {
            scalar(QString("SELECT ISCURRENT FROM USERADDRESS WHERE USERADDRESSID = %1").arg(addressId)) != 0,
            scalar(QString("SELECT ISPREVIOUS FROM USERADDRESS WHERE USERADDRESSID = %1").arg(addressId)) != 0
        };
    }

    int userId = 0;
    int otherId = 0;
    db::Query user { nullptr };
    db::DataSource source;
};

void expectFlags(Flags actual, Flags expected, const char* what)
{
    EXPECT_EQ(actual.current, expected.current) << what << ": current";
    EXPECT_EQ(actual.previous, expected.previous) << what << ": last";
}

TEST_P(AddressRules, SavingAnAddressKeepsOneCurrentAndOneLast)
{
    const AddressCase& c = GetParam();
    std::vector<qint64> existing;
    for (Flags flags : c.existing)
        existing.push_back(insertAddress(userId, flags));
    // Taken before the save, so the later check compares with what was stored beforehand.
    const std::vector<Flags> others = { flagsOf(1), flagsOf(2) };
    // Set before AddRecord, so the answers are in place before the dialog asks anything.
    answers = c.answers;

    qint64 savedUser = -1;
    // Runs on the next TfrmEdtUserAddress shown during AddRecord. It fills every required field,
    // ticks the boxes the case names and presses OK.
    onNext<TfrmEdtUserAddress>([&](TfrmEdtUserAddress* d) {
        EXPECT_EQ(d->Caption(), "Add Address");
        savedUser = d->Query->FieldByName("UserId")->AsInteger();
        d->Query->FieldByName("Address")->SetAsString("12 Elm St");
        d->Query->FieldByName("City")->SetAsString("Dover");
        d->Query->FieldByName("StateId")->SetAsInteger(stateId("DE"));
        d->Query->FieldByName("Zip")->SetAsString("19901");
        // Box 1 sets IsCurrent and box 2 sets IsPrevious, as CheckBoxesNeverMarkBothCurrentAndLast
        // shows.
        if (c.saved.current)
            d->ui->DBCheckBox1->click();
        if (c.saved.previous)
            d->ui->DBCheckBox2->click();
        d->btnOK->click();
    });
    ASSERT_TRUE(AddRecord(&source, FormClass<TfrmEdtUserAddress>()));

    EXPECT_EQ(savedUser, userId) << "the address belongs to the user being edited";
    EXPECT_EQ(shownTexts(), c.expectedTexts);
    // The address just added is taken to be the one with the highest key.
    const qint64 added = scalar("SELECT MAX(USERADDRESSID) FROM USERADDRESS");
    EXPECT_EQ(scalar(QString("SELECT USERID FROM USERADDRESS WHERE USERADDRESSID = %1").arg(added)), userId);
    expectFlags(flagsOf(added), c.expectedNew, "new address");
    // expectedExisting needs one entry for each seeded address, since it is indexed in step with
    // existing.
    for (size_t i = 0; i < existing.size(); ++i)
        expectFlags(flagsOf(existing[i]), c.expectedExisting[i], "earlier address");
    expectFlags(flagsOf(1), others[0], "other user's current address");
    expectFlags(flagsOf(2), others[1], "other user's last address");
}

// The name lambda turns each case's name field into the test name suffix.
INSTANTIATE_TEST_SUITE_P(Cases, AddressRules, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

// Ticking one box clears the other in both the field and the widget. Cancel then makes AddRecord
// return false and leaves no row for the user.
TEST_F(AddressRules, CheckBoxesNeverMarkBothCurrentAndLast)
{
    onNext<TfrmEdtUserAddress>([&](TfrmEdtUserAddress* d) {
        d->ui->DBCheckBox2->click();
        EXPECT_TRUE(d->Query->FieldByName("IsPrevious")->AsBoolean());
        d->ui->DBCheckBox1->click();
        EXPECT_TRUE(d->Query->FieldByName("IsCurrent")->AsBoolean());
        EXPECT_FALSE(d->Query->FieldByName("IsPrevious")->AsBoolean());
        EXPECT_FALSE(d->ui->DBCheckBox2->isChecked());
        d->ui->DBCheckBox2->click();
        EXPECT_FALSE(d->Query->FieldByName("IsCurrent")->AsBoolean());
        EXPECT_FALSE(d->ui->DBCheckBox1->isChecked());
        d->btnCancel->click();
    });
    EXPECT_FALSE(AddRecord(&source, FormClass<TfrmEdtUserAddress>()));
    EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM USERADDRESS WHERE USERID = %1").arg(userId)), 0);
}

TEST_F(AddressRules, MissingRequiredFieldRunsNoRule)
{
    // StateId is left unset, so the required-field check refuses the save before any address
    // question is asked.
    onNext<TfrmEdtUserAddress>([&](TfrmEdtUserAddress* d) {
        d->Query->FieldByName("Address")->SetAsString("12 Elm St");
        d->Query->FieldByName("City")->SetAsString("Dover");
        d->Query->FieldByName("Zip")->SetAsString("19901");
        d->btnOK->click();
        // A refused save keeps the dialog open, so Cancel is needed before AddRecord can return.
        EXPECT_TRUE(d->isVisible());
        d->btnCancel->click();
    });
    EXPECT_FALSE(AddRecord(&source, FormClass<TfrmEdtUserAddress>()));
    EXPECT_EQ(shownTexts(),
        QStringList({ "Unable to save, there is required information missing.\r\n"
                      "Required fields are noted with * and labeled in red." }));
}

} // namespace
