/*
 * Tests the two calculators. The debt-to-income form turns housing costs, consumer debt and
 * monthly income into two whole-percent ratios shown as front/back. The interest form computes
 * simple or monthly-compounded interest and a total. Both forms move through introduction, values
 * and result pages of a Notebook, and show each edit's help in reHelp when the edit takes the
 * focus. Both refuse bad input with one warning, stay on the values page and keep what was typed.
 * Table cases give the inputs with the expected results or warnings. Other tests cover Back,
 * opening from navigator actions, and freeing the forms when they are closed.
 */
#include "tests/records/RecordsFixture.h"

#include "records/RecordForms.h"
#include "records/uCalcDTI.h"
#include "records/uCalcInterest.h"
#include "ui_CalcDTI.h"
#include "ui_CalcInterest.h"

#include <QFocusEvent>
#include <QPointer>
#include <QTest>

using namespace tsln;

namespace
{

const char* const kNoExpenditure = "You must supply a least one of the expenditure amounts.";
const char* const kNoIncome = "You must supply an Income amount.";

class Calculators : public test::RecordsFixture
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        // Registers the record forms so the navigator actions used below can open the calculators.
        RegisterRecordForms();
    }

    // The help pane's text after the edit takes the focus.
    template <typename Form> static QString helpOnFocus(Form* form, QWidget* edit)
    {
        // The focus event goes straight to the edit, so the help changes without the window being
        // shown or active.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &focusIn);
        return form->ui->reHelp->toPlainText();
    }
};

struct RatioCase {
    const char* name;
    // Each amount is the text typed into its edit; an empty string leaves the edit empty.
    const char* housing;
    const char* consumer;
    const char* income;
    const char* result; // the text of the result, or empty when refused
    const char* warning; // the warning shown, or empty
};

void PrintTo(const RatioCase& c, std::ostream* os)
{
    *os << c.name;
}

class Ratios : public Calculators, public ::testing::WithParamInterface<RatioCase>
{
};

// The ratios are exact to the whole percent shown; refused input is a warning and the form stays
// on the values page.
TEST_P(Ratios, ShowFrontAndBackOrWarn)
{
    const RatioCase& c = GetParam();
    // This form is never shown: clicks drive its pages directly.
    std::unique_ptr<TfrmCalcDTI> form(CreateForm<TfrmCalcDTI>());
    // Get Started moves from the introduction to the values page.
    form->ui->btnGetStarted->click();
    form->ui->edtHousing->setText(c.housing);
    form->ui->edtConsumer->setText(c.consumer);
    form->ui->edtIncome->setText(c.income);
    form->ui->btnCalculate->click();

    // A non-empty warning marks a case that must be refused.
    if (*c.warning) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, ui::MessageKind::Warning);
        EXPECT_EQ(messages[0].text, c.warning);
        EXPECT_EQ(form->ui->Notebook->currentWidget(), form->ui->tsValues);
        EXPECT_TRUE(form->ui->lblResult->text().isEmpty());
        // What was typed stays as it was.
        EXPECT_EQ(form->ui->edtHousing->text(), c.housing);
        EXPECT_EQ(form->ui->edtConsumer->text(), c.consumer);
        EXPECT_EQ(form->ui->edtIncome->text(), c.income);
    } else {
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(form->ui->lblResult->text(), c.result);
        EXPECT_EQ(form->ui->Notebook->currentWidget(), form->ui->tsResult);
        // The result page's help replaces the help for the values.
        EXPECT_TRUE(form->ui->reHelp->toPlainText().startsWith("Your Debt to Income Ratio"));
    }
}

// Front is housing over income and back is housing plus consumer debt over income, each as a whole
// percent. Typical: 700/2500 = 28% and 900/2500 = 36%, so 28/36. An empty amount counts as zero,
// so OnlyConsumerDebt gives 0/2500 = 0 and 300/2500 = 12. HalfAPercentRoundsUp: 5/1000 is 0.5%,
// shown as 1. TinyIncome: 1/0.01 = 10000% and 2/0.01 = 20000%. LargestIncome: equal amounts give
// 100/100. IncomeZero is refused like an empty income.
INSTANTIATE_TEST_SUITE_P(DebtToIncome, Ratios,
    ::testing::Values(RatioCase { "Typical", "700", "200", "2500", "28/36", "" },
        RatioCase { "OnlyConsumerDebt", "", "300", "2500", "0/12", "" },
        // 725 / 2500 is 0.29 exactly: a rounding through binary fractions gives 28.
        RatioCase { "TwentyNine", "725", "175", "2500", "29/36", "" },
        RatioCase { "HalfAPercentRoundsUp", "5", "", "1000", "1/1", "" },
        RatioCase { "CentsAndThousands", "1,450.25", "0.75", "5,000", "29/29", "" },
        RatioCase { "TinyIncome", "1", "1", "0.01", "10000/20000", "" },
        RatioCase { "IncomeEmpty", "700", "200", "", "", kNoIncome },
        RatioCase { "IncomeZero", "700", "200", "0", "", kNoIncome },
        RatioCase { "IncomeBelowACent", "700", "", "0.001", "",
            "'0.001' is not an amount for Monthly Income. Type an amount such as 1,234.56: digits, commas "
            "between thousands and at most two decimals, up to 999,999,999.99." },
        // The expenditures are checked first.
        RatioCase { "AllEmpty", "", "", "", "", kNoExpenditure },
        RatioCase { "ExpendituresZero", "0", "0.00", "2500", "", kNoExpenditure },
        RatioCase { "NotANumber", "seven", "200", "2500", "",
            "'seven' is not an amount for Monthly Housing Costs. Type an amount such as 1,234.56: digits, "
            "commas between thousands and at most two decimals, up to 999,999,999.99." },
        RatioCase { "Overflow", "1e300", "", "2500", "",
            "'1e300' is not an amount for Monthly Housing Costs. Type an amount such as 1,234.56: digits, "
            "commas between thousands and at most two decimals, up to 999,999,999.99." },
        RatioCase { "Huge", "", "1,000,000,000", "2500", "",
            "'1,000,000,000' is not an amount for Monthly Consumer Debt. Type an amount such as 1,234.56: "
            "digits, commas between thousands and at most two decimals, up to 999,999,999.99." },
        RatioCase { "LargestIncome", "999,999,999.99", "", "999,999,999.99", "100/100", "" },
        RatioCase { "Negative", "-700", "200", "2500", "",
            "'-700' is not an amount for Monthly Housing Costs: it cannot be negative." },
        RatioCase { "BadGrouping", "700", "2,00", "2500", "",
            "'2,00' is not an amount for Monthly Consumer Debt. Type an amount such as 1,234.56: digits, "
            "commas between thousands and at most two decimals, up to 999,999,999.99." }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Calculators, BackKeepsTheValuesAndFocusesHousing)
{
    // QPointer turns null once the form is deleted, which the end of the test waits for.
    QPointer<TfrmCalcDTI> form = CreateForm<TfrmCalcDTI>();
    // Unlike the table tests, this one shows and activates the window, so focus can be checked.
    ASSERT_TRUE(form->PrepareWindow());
    ASSERT_TRUE(form->ExecuteWindow());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));
    EXPECT_EQ(form->ui->Notebook->currentWidget(), form->ui->tsIntroduction);
    EXPECT_TRUE(form->ui->reHelp->toPlainText().startsWith("Debt to Income Calculator"));
    form->ui->btnGetStarted->click();
    form->ui->edtHousing->setText("700");
    form->ui->edtConsumer->setText("200");
    form->ui->edtIncome->setText("2500");
    form->ui->btnCalculate->click();
    ASSERT_EQ(form->ui->Notebook->currentWidget(), form->ui->tsResult);

    // Back returns to the values page without clearing the edits.
    form->ui->btnBack->click();
    EXPECT_EQ(form->ui->Notebook->currentWidget(), form->ui->tsValues);
    EXPECT_EQ(form->ui->edtHousing->text(), "700");
    EXPECT_EQ(form->ui->edtConsumer->text(), "200");
    EXPECT_EQ(form->ui->edtIncome->text(), "2500");
    // QTRY_VERIFY polls, because the focus moves only through the event loop.
    QTRY_VERIFY(form->ui->edtHousing->hasFocus());

    // Modeless and freed when closed.
    EXPECT_FALSE(form->isModal());
    form->ui->btnClose->click();
    // The form is deleted after closing, and the guarded pointer going null proves it.
    QTRY_VERIFY(form.isNull());
}

TEST_F(Calculators, EachEditShowsItsOwnHelp)
{
    std::unique_ptr<TfrmCalcDTI> dti(CreateForm<TfrmCalcDTI>());
    EXPECT_TRUE(helpOnFocus(dti.get(), dti->ui->edtHousing).startsWith("Monthly Housing Costs"));
    EXPECT_TRUE(helpOnFocus(dti.get(), dti->ui->edtConsumer).startsWith("Monthly Consumer Debt"));
    EXPECT_TRUE(helpOnFocus(dti.get(), dti->ui->edtIncome).startsWith("Monthly Income"));

    std::unique_ptr<TfrmCalcInterest> interest(CreateForm<TfrmCalcInterest>());
    // The interest form shows its introduction help before any edit takes the focus.
    EXPECT_TRUE(interest->ui->reHelp->toPlainText().startsWith("Interest Calculator"));
    EXPECT_TRUE(helpOnFocus(interest.get(), interest->ui->edtPrincipal).startsWith("Principal"));
    EXPECT_TRUE(helpOnFocus(interest.get(), interest->ui->edtRate).startsWith("Annual Interest Rate"));
    EXPECT_TRUE(helpOnFocus(interest.get(), interest->ui->edtYears).startsWith("Number of Years"));
}

// The navigator opens the calculators as windows of their own; one that was embedded leaves the
// list of open forms once it is freed, like every embedded form.
TEST_F(Calculators, OpenedByTheirActionsAndFreedWhenClosed)
{
    ActionDocList->Clear();
    // Reloads the actions so the lookup below finds the calculators' entries.
    Data->LoadActions();
    for (const char* name : { "frmCalcDTI", "frmCalcInterest" }) {
        SCOPED_TRACE(name);
        TActionDoc* action = nullptr;
        for (TActionDoc* a : ActionDocList->Actions())
            if (a->FormName == name)
                action = a;
        ASSERT_TRUE(action);
        // Running the action opens the form. It is found among the visible top-level windows whose
        // class name minus its first letter matches the action's form name, ignoring case:
        // TfrmCalcDTI becomes frmCalcDTI.
        Data->actNodeActionExecute(action);
        QPointer<TfrmBase> form;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (FormClassName(w).mid(1).compare(name, Qt::CaseInsensitive) == 0 && w->isVisible())
                form = qobject_cast<TfrmBase*>(w);
        ASSERT_TRUE(form);
        // Opened as a window of its own, the form is not added to OpenForms.
        EXPECT_TRUE(OpenForms.isEmpty());
        form->close();
        QTRY_VERIFY(form.isNull());
    }

    QWidget panel;
    // With MainPanel set and a DocumentId given, the action opens the form inside the panel and
    // lists it in OpenForms.
    Data->MainPanel = &panel;
    TActionDoc embedded;
    embedded.DocumentId = 63;
    embedded.FormName = "frmCalcDTI";
    Data->actNodeActionExecute(&embedded);
    ASSERT_EQ(OpenForms.size(), 1);
    QPointer<QWidget> form = OpenForms.first().data();
    EXPECT_EQ(form->parentWidget(), &panel);
    form->close();
    QTRY_VERIFY(form.isNull());
    EXPECT_TRUE(OpenForms.isEmpty()) << "a freed form left an entry behind";
    // Reset so that later code does not reach the panel, which is a local of this test.
    Data->MainPanel = nullptr;
}

struct InterestCase {
    const char* name;
    bool compound;
    const char* principal;
    const char* rate;
    const char* years;
    // interest and total are the expected label texts, and warning is the expected message; an
    // empty warning means the values are accepted.
    const char* interest; // empty when refused
    const char* total;
    const char* warning;
};

void PrintTo(const InterestCase& c, std::ostream* os)
{
    *os << c.name;
}

class Interest : public Calculators, public ::testing::WithParamInterface<InterestCase>
{
};

// Simple interest is principal x rate x years; compound interest is added monthly at a twelfth of
// the yearly rate. What cannot be computed is refused with a warning.
TEST_P(Interest, ComputesTheChosenKindOrWarns)
{
    const InterestCase& c = GetParam();
    std::unique_ptr<TfrmCalcInterest> form(CreateForm<TfrmCalcInterest>());
    (c.compound ? form->ui->rbCompound : form->ui->rbSimple)->setChecked(true);
    form->ui->btnGetStarted->click();
    ASSERT_EQ(form->ui->Notebook->currentWidget(), form->ui->tsValues);
    form->ui->edtPrincipal->setText(c.principal);
    form->ui->edtRate->setText(c.rate);
    form->ui->edtYears->setText(c.years);
    form->ui->btnCalculate->click();

    if (*c.warning) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, ui::MessageKind::Warning);
        EXPECT_EQ(messages[0].text, c.warning);
        EXPECT_EQ(form->ui->Notebook->currentWidget(), form->ui->tsValues);
        EXPECT_TRUE(form->ui->lblResult->text().isEmpty());
        return;
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form->ui->Notebook->currentWidget(), form->ui->tsResult);
    EXPECT_EQ(form->ui->lblResult->text(), c.interest);
    // The total label shows principal plus interest after the prefix "Total: ".
    EXPECT_EQ(form->ui->lblTotal->text(), QString("Total: ") + c.total);
    const QString caption = form->ui->lblResultCaption->text();
    EXPECT_TRUE(
        caption.startsWith(c.compound ? "Compound interest, compounded monthly," : "Simple interest on"))
        << caption.toStdString();
}

// SimpleYears: 10000 × 0.05 × 3 = 1,500, so the total is 11,500. CompoundOneYear: 1% a month for
// 12 months gives 1000 × 1.01^12 ≈ 1126.825, so the interest is $126.83. CompoundYears: 10000 × (1
// + 0.05/12)^36 ≈ 11614.72. PrincipalWithCents: 10000.50 × 0.05 = 500.025, shown as $500.03.
// PrincipalGrouped accepts a dollar sign and commas. Zero years is treated like a missing value,
// and 101 exceeds the 100-year limit.
INSTANTIATE_TEST_SUITE_P(Kinds, Interest,
    ::testing::Values(InterestCase { "SimpleYears", false, "10000", "5", "3", "$1,500.00", "$11,500.00", "" },
        InterestCase { "SimpleFraction", false, "2500", "6.5", "2", "$325.00", "$2,825.00", "" },
        InterestCase { "CompoundOneYear", true, "1000", "12", "1", "$126.83", "$1,126.83", "" },
        InterestCase { "CompoundYears", true, "10000", "5", "3", "$1,614.72", "$11,614.72", "" },
        InterestCase { "NoPrincipal", false, "", "5", "3", "", "", "You must supply a Principal amount." },
        InterestCase { "NoRate", true, "1000", "", "3", "", "", "You must supply an Interest Rate." },
        InterestCase { "NoYears", false, "1000", "5", "0", "", "", "You must supply a Number of Years." },
        InterestCase { "TooManyYears", false, "1000", "5", "101", "", "",
            "The Number of Years cannot be more than 100." },
        InterestCase {
            "TooLarge", true, "99999999", "999", "100", "", "", "The result is too large to show." },
        // The principal is money: cents and grouping are read as typed, never dropped or joined.
        InterestCase { "PrincipalWithCents", false, "10000.50", "5", "1", "$500.03", "$10,500.53", "" },
        InterestCase { "PrincipalGrouped", false, "$12,000", "5", "1", "$600.00", "$12,600.00", "" },
        InterestCase { "PrincipalWithALetter", false, "1,45o", "5", "1", "", "",
            "'1,45o' is not an amount for Principal. Type an amount such as 1,234.56: digits, commas between "
            "thousands and at most two decimals, up to 999,999,999.99." },
        InterestCase { "PrincipalNegative", false, "-100", "5", "1", "", "",
            "'-100' is not an amount for Principal: it cannot be negative." }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Calculators, InterestNeedsItsKindBeforeTheValues)
{
    std::unique_ptr<TfrmCalcInterest> form(CreateForm<TfrmCalcInterest>());
    // Neither kind is chosen when the form opens.
    EXPECT_FALSE(form->ui->rbSimple->isChecked());
    EXPECT_FALSE(form->ui->rbCompound->isChecked());
    form->ui->btnGetStarted->click();
    EXPECT_EQ(shownTexts(), QStringList { "You must select Simple Interest or Compound Interest." });
    // The refusal keeps the form on the introduction page.
    EXPECT_EQ(form->ui->Notebook->currentWidget(), form->ui->tsIntroduction);
}

} // namespace
