// Amounts as users type them: the one money reader, and a data-aware edit on a money column that
// stores what was meant or says what is wrong, naming the field and keeping the typed text.
#include "DataAwareFixture.h"

#include "platform/db/Field.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MoneyInput.h"

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

using namespace tsln;

namespace
{

struct MoneyCase {
    const char* typed;
    std::optional<qint64> cents; // none: not an amount
};

// Shared by the reader and the edit: what each typed text means.
const MoneyCase kTyped[] = {
    { "10000.50", 1000050 },
    { "1,234.56", 123456 },
    { "$1,234", 123400 },
    { "12,345,678", 1234567800 },
    { ".5", 50 },
    { "7.", 700 },
    { " 42 ", 4200 },
    { "999,999,999.99", 99999999999 },
    { "-65.50", -6550 },
    { "1.234", std::nullopt }, // three decimals
    { "1,45o", std::nullopt }, // a letter
    { "5,4x00.50", std::nullopt },
    { "1,00", std::nullopt }, // commas between thousands only
    { "1.000,50", std::nullopt },
    { "1000000000", std::nullopt }, // past the largest amount
    { "99999999999999999", std::nullopt },
    { "$", std::nullopt },
    { "--5", std::nullopt },
};

TEST(MoneyInput, ReadsWhatUsersTypeForMoneyAndRefusesTheRest)
{
    for (const MoneyCase& c : kTyped) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ui::moneyCentsOfText(QString::fromUtf8(c.typed)), c.cents);
    }
    EXPECT_EQ(ui::moneyCentsOfText(QString()), 0);
}

TEST(MoneyInput, MessagesNameTheFieldAndQuoteTheTextAsTyped)
{
    const struct {
        const char* typed;
        ui::MoneySign sign;
        const char* message;
    } cases[] = {
        { "5,4x00.50", ui::MoneySign::Any,
            "'5,4x00.50' is not an amount for Total Debt. Type an amount such as 1,234.56: digits, commas "
            "between thousands and at most two decimals, up to 999,999,999.99." },
        { "-5", ui::MoneySign::NotNegative, "'-5' is not an amount for Total Debt: it cannot be negative." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        try {
            ui::moneyCentsNamed("Total Debt", QString::fromUtf8(c.typed), c.sign);
            ADD_FAILURE() << "taken";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    EXPECT_EQ(ui::moneyCentsNamed("Total Debt", "-5", ui::MoneySign::Any), -500);
}

class MoneyEdit : public test::DataAwareFixture
{
protected:
    void SetUp() override
    {
        DataAwareFixture::SetUp();
        connection->exec(QStringLiteral("CREATE TABLE DEBT (DEBTID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                        "TOTAL CURRENCY); INSERT INTO DEBT (TOTAL) VALUES (250)"));
        debt.SetConnection(connection.get());
        debt.SetSQL({ QStringLiteral("SELECT * FROM DEBT") });
        debtSource.SetDataSet(&debt);
        debt.Open();
        ui::setMessageAnswerer([this](const ui::ShownMessage& m) {
            shown << m.text;
            return ui::Answer::Ok;
        });
    }

    void TearDown() override
    {
        ui::setMessageAnswerer(nullptr);
        DataAwareFixture::TearDown();
    }

    db::Query debt { nullptr };
    db::DataSource debtSource;
    QStringList shown;
};

// Typed and confirmed with Enter: an amount is stored as meant; anything else is told by the
// field's label, quoted as typed, left in the field with the focus, and the stored value stays.
TEST_F(MoneyEdit, EnterStoresTheAmountOrTellsWhatIsWrong)
{
    QDialog window;
    auto* label = new QLabel(QStringLiteral("&Total Debt *"), &window);
    auto* edit = new ui::DBEdit(&window);
    label->setBuddy(edit);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(label);
    layout->addWidget(edit);
    edit->setDataSource(&debtSource);
    edit->setDataField(QStringLiteral("TOTAL"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const auto typeAndEnter = [&](const QString& typed) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    for (const MoneyCase& c : kTyped) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        shown.clear();
        typeAndEnter(typed);
        const bool taken = c.cents && *c.cents >= 0;
        if (taken) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join("|").toStdString();
            EXPECT_EQ(debt.FieldByName("TOTAL")->AsFloat(), double(*c.cents) / 100.0);
        } else {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown[0].startsWith(QStringLiteral("'%1' is not an amount for Total Debt").arg(typed)))
                << shown[0].toStdString();
            EXPECT_EQ(edit->text(), typed) << "the typed text stays";
            EXPECT_EQ(QApplication::focusWidget(), edit);
        }
        debt.Cancel();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

} // namespace
