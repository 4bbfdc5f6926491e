// The offer arithmetic of the creditor letters: each edit's rule, and the page checks that
// compute derived figures again from the one the user chose.
#include "records/CreditorOffer.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{

using Rule = QString (*)(TOfferFigures&);

// One edit rule, run on a copy of before: the code it must return and the five figures it must
// leave. The name also becomes the test's suffix, so it must be unique and made only of letters,
// digits and underscores.
struct RuleCase {
    const char* name;
    Rule rule;
    TOfferFigures before;
    const char* message; // "" when none
    TOfferFigures after;
};

// gtest finds this by argument-dependent lookup and prints it for a failing parameter, so a
// failure shows the case name instead of the struct's raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

// Compares field by field with EXPECT, so one run reports every wrong figure. EXPECT_DOUBLE_EQ
// allows only about four units in the last place, so each expected money figure must be exactly
// what the rule rounds to: 2500.5 at 12.5% is 312.5625 and is expected as 312.56.
void expectFigures(const TOfferFigures& actual, const TOfferFigures& expected)
{
    EXPECT_DOUBLE_EQ(actual.DebtTotal, expected.DebtTotal);
    EXPECT_DOUBLE_EQ(actual.OfferPct, expected.OfferPct);
    EXPECT_DOUBLE_EQ(actual.OfferAmount, expected.OfferAmount);
    EXPECT_DOUBLE_EQ(actual.PaymentAmt, expected.PaymentAmt);
    EXPECT_EQ(actual.Installments, expected.Installments);
}

class OfferRules : public ::testing::TestWithParam<RuleCase>
{
};

// Every case checks both outputs. Where a code comes back, the after figures equal the before
// ones, so a refusing rule must leave the figures untouched. Traced cases: 1000 over 280 is about
// 3.57 and gives 4, 1000 over 300 gives 3, 100 over 300 gives 1, and 1000 in 3 instalments gives
// 333.33; a zero payment computes nothing and keeps the count of 5.
TEST_P(OfferRules, ComputeTheirFigureOrNameWhatIsMissing)
{
    const RuleCase& c = GetParam();
    // A local copy, since each rule takes the figures by reference and writes its derived figure
    // into them.
    TOfferFigures figures = c.before;
    EXPECT_EQ(c.rule(figures), QString::fromLatin1(c.message));
    expectFigures(figures, c.after);
}

// Figures: debt, percentage, amount, payment, instalments.
INSTANTIATE_TEST_SUITE_P(Edits, OfferRules,
    ::testing::Values(RuleCase { "ThirtyFivePercentOfAThousand", &offer::PercentageLeft,
                          { 1000, 35, 0, 0, 0 }, "", { 1000, 35, 350, 0, 0 } },
        RuleCase { "APercentageWithCents", &offer::PercentageLeft, { 2500.5, 12.5, 0, 0, 0 }, "",
            { 2500.5, 12.5, 312.56, 0, 0 } },
        RuleCase { "NoPercentage", &offer::PercentageLeft, { 1000, 0, 0, 0, 0 }, "OFFERPCTMISSING",
            { 1000, 0, 0, 0, 0 } },
        RuleCase { "AmountAsAShareOfTheDebt", &offer::AmountLeft, { 1000, 0, 333.33, 0, 0 }, "",
            { 1000, 33.33, 333.33, 0, 0 } },
        // Without a debt there is nothing to take a share of: the debt is what is missing.
        RuleCase { "AmountWithoutADebtNamesTheDebt", &offer::AmountLeft, { 0, 0, 500, 0, 0 },
            "DEBTTOTALMISSING", { 0, 0, 500, 0, 0 } },
        // The nearest whole number of payments; the typed payment stays.
        RuleCase { "PaymentsOfThreeHundred", &offer::PaymentLeft, { 0, 0, 1000, 300, 0 }, "",
            { 0, 0, 1000, 300, 3 } },
        RuleCase { "PaymentsRoundedUpToFour", &offer::PaymentLeft, { 0, 0, 1000, 280, 0 }, "",
            { 0, 0, 1000, 280, 4 } },
        RuleCase { "APaymentLargerThanTheOfferIsOnePayment", &offer::PaymentLeft, { 0, 0, 100, 300, 0 }, "",
            { 0, 0, 100, 300, 1 } },
        RuleCase { "AHugeOfferOverATinyPayment", &offer::PaymentLeft, { 0, 0, 999999999, 0.01, 7 },
            "INSTALLMENTSTOOMANY", { 0, 0, 999999999, 0.01, 7 } },
        RuleCase { "APaymentBelowHalfACent", &offer::PaymentLeft, { 0, 0, 1000, 0.001, 0 },
            "INSTALLMENTSTOOMANY", { 0, 0, 1000, 0.001, 0 } },
        RuleCase { "AnOfferBeyondAnyAmount", &offer::PaymentLeft, { 0, 0, 1e300, 1, 0 }, "AMOUNTTOOLARGE",
            { 0, 0, 1e300, 1, 0 } },
        RuleCase {
            "NoPaymentComputesNothing", &offer::PaymentLeft, { 0, 0, 1000, 0, 5 }, "", { 0, 0, 1000, 0, 5 } },
        RuleCase { "ThreeInstallments", &offer::InstallmentsLeft, { 0, 0, 1000, 0, 3 }, "",
            { 0, 0, 1000, 333.33, 3 } },
        RuleCase { "TooManyInstallments", &offer::InstallmentsLeft, { 0, 0, 1000, 0, 40000 },
            "INSTALLMENTSTOOMANY", { 0, 0, 1000, 0, 40000 } }),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// Shared by both page suites. Mode is read only by CheckOffer and paymentEnteredLast only by
// CheckInstallments, so each suite fills the other's field with a value it ignores.
struct CheckCase {
    const char* name;
    TOfferMode mode;
    bool paymentEnteredLast; // for the instalment page
    TOfferFigures before;
    const char* message;
    TOfferFigures after;
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class OfferPageChecks : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(OfferPageChecks, RecomputeDerivedFiguresFromTheChosenOne)
{
    const CheckCase& c = GetParam();
    TOfferFigures figures = c.before;
    EXPECT_EQ(offer::CheckOffer(figures, c.mode), QString::fromLatin1(c.message));
    expectFigures(figures, c.after);
}

// Worked cases: 333.33 of 1000 is 33.333% and is expected as 33.33, so the percentage is kept to
// two places. With the debt moved to 2000, percentage mode keeps 35% and makes the amount 700,
// while amount mode keeps 350 and makes the percentage 17.5. Agreeing figures come back unchanged.
INSTANTIATE_TEST_SUITE_P(OfferPage, OfferPageChecks,
    ::testing::Values(CheckCase { "NoDebt", TOfferMode::Amount, false, { 0, 10, 100, 0, 0 },
                          "DEBTTOTALMISSING", { 0, 10, 100, 0, 0 } },
        CheckCase { "NoOffer", TOfferMode::Amount, false, { 1000, 0, 0, 0, 0 }, "OFFERAMTORPCTMISSING",
            { 1000, 0, 0, 0, 0 } },
        CheckCase { "MissingAmountFilledIn", TOfferMode::Percentage, false, { 1000, 35, 0, 0, 0 }, "",
            { 1000, 35, 350, 0, 0 } },
        CheckCase { "MissingPercentageFilledIn", TOfferMode::Amount, false, { 1000, 0, 333.33, 0, 0 }, "",
            { 1000, 33.33, 333.33, 0, 0 } },
        // The debt changed after the offer was entered: the mode's figure stands.
        CheckCase { "StaleAmountInPercentageMode", TOfferMode::Percentage, false, { 2000, 35, 350, 0, 0 }, "",
            { 2000, 35, 700, 0, 0 } },
        CheckCase { "StalePercentageInAmountMode", TOfferMode::Amount, false, { 2000, 35, 350, 0, 0 }, "",
            { 2000, 17.5, 350, 0, 0 } },
        CheckCase { "AgreeingFiguresStay", TOfferMode::Amount, false, { 1000, 33.33, 333.33, 0, 0 }, "",
            { 1000, 33.33, 333.33, 0, 0 } }),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

class InstallmentPageChecks : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(InstallmentPageChecks, KeepCountAndPaymentInStepWithTheOffer)
{
    const CheckCase& c = GetParam();
    TOfferFigures figures = c.before;
    EXPECT_EQ(offer::CheckInstallments(figures, c.paymentEnteredLast), QString::fromLatin1(c.message));
    expectFigures(figures, c.after);
}

// Worked cases: with no count and no payment, the count is named as missing; a payment of 300
// alone on 1000 gives 3. An offer raised to 1200 keeps the count of 3 and makes the payment 400,
// unless the payment was typed last, when 1200 over 300 makes the count 4. A payment of -5 is
// treated as none, so the count of 2 sets it to 500.
INSTANTIATE_TEST_SUITE_P(InstallmentPage, InstallmentPageChecks,
    ::testing::Values(CheckCase { "NothingEntered", TOfferMode::Amount, false, { 1000, 0, 1000, 0, 0 },
                          "NUMINSTALLMISSING", { 1000, 0, 1000, 0, 0 } },
        CheckCase { "OnlyThePaymentTyped", TOfferMode::Amount, false, { 1000, 0, 1000, 300, 0 }, "",
            { 1000, 0, 1000, 300, 3 } },
        // The offer was raised on the page before: the count stands, the payment follows.
        CheckCase { "StalePaymentAfterTheOfferChanged", TOfferMode::Amount, false,
            { 1000, 0, 1200, 333.33, 3 }, "", { 1000, 0, 1200, 400, 3 } },
        CheckCase { "StaleCountWhenThePaymentWasEnteredLast", TOfferMode::Amount, true,
            { 1000, 0, 1200, 300, 3 }, "", { 1000, 0, 1200, 300, 4 } },
        CheckCase { "ANegativePaymentIsNoPayment", TOfferMode::Amount, true, { 1000, 0, 1000, -5, 2 }, "",
            { 1000, 0, 1000, 500, 2 } },
        CheckCase { "AgreeingFiguresStay", TOfferMode::Amount, false, { 1000, 0, 1000, 250, 4 }, "",
            { 1000, 0, 1000, 250, 4 } }),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

} // namespace
