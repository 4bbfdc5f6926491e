/*
 * Computes simple or monthly-compounded interest on a sum of cents and shows it in a tool window
 * built on the calculator helpers of uCalcDTI. Get Started insists on a kind of interest, then
 * opens the values page. Calculate reads the principal as cents and the rate and years as numbers,
 * and checks each. InterestCents then computes in long double, and the caption, interest and total
 * fill the result page. Errors are reported as messages, and the values page stays shown.
 */
#include "records/uCalcInterest.h"

#include "core/forms/uDBMessages.h"
#include "platform/db/FieldValues.h"
#include "platform/ui/FieldCheck.h"
#include "platform/ui/MessageBox.h"
#include "records/uCalcDTI.h"
#include "ui_CalcInterest.h"

#include <QRegularExpressionValidator>

#include <cmath>
#include <stdexcept>

namespace
{
constexpr int kMostYears = 100;
// Beyond this a sum of cents is no longer exact in a double.
constexpr long double kLargestCents = 1e15L;

// Cents become dollars for the format, so 123456 cents read "$1,234.56".
QString money(qint64 cents)
{
    return tsln::db::formatNumber(double(cents) / 100.0, QStringLiteral("$#,##0.00"));
}
} // namespace

// Example: 100000 cents at 5% for 2 years give 100000 x 0.05 x 2 = 10000 cents simple interest.
// Compounded, they give 100000 x ((1 + 0.05/12)^24 - 1), about 10494.1, so 10494 cents.
qint64 InterestCents(bool Compound, qint64 PrincipalCents, double RatePercent, int Years)
{
    const long double principal = PrincipalCents;
    const long double rate = static_cast<long double>(RatePercent) / 100.0L;
    const long double interest = Compound ? principal * (std::pow(1.0L + rate / 12.0L, 12.0L * Years) - 1.0L)
                                          : principal * rate * Years;
    // The limit is checked before llround, so the rounding always gets a value that fits in
    // qint64.
    if (!std::isfinite(interest) || std::fabs(interest) >= kLargestCents)
        throw std::runtime_error("The result is too large to show.");
    return std::llround(interest);
}

TfrmCalcInterest::TfrmCalcInterest(QObject* AOwner)
    : TfrmBase(AOwner)
    , ui(std::make_unique<Ui::CalcInterest>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(452, 348);
    setAttribute(Qt::WA_DeleteOnClose);
    SetCaption(QStringLiteral("Interest Calculator"));
    // Whole years; the rate may have decimals. The principal is money, checked as typed on Calculate.
    const QRegularExpression whole(QStringLiteral("\\d{0,8}"));
    // Eight digits pass the validator; Calculate still limits the years to kMostYears.
    ui->edtYears->setValidator(new QRegularExpressionValidator(whole, ui->edtYears));
    // Up to three whole digits and four decimals, such as "12.3456"; a lone "." passes here but
    // fails to parse on Calculate.
    ui->edtRate->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,3}(\\.\\d{0,4})?")), ui->edtRate));
    connect(ui->btnGetStarted, &QPushButton::clicked, this, &TfrmCalcInterest::btnGetStartedClick);
    // Back goes straight to the values page, so the kind of interest is not asked for again.
    connect(ui->btnBack, &QPushButton::clicked, this, &TfrmCalcInterest::btnBackClick);
    connect(ui->btnCalculate, &QPushButton::clicked, this, &TfrmCalcInterest::btnCalculateClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QWidget::close);
    calc::ShowHelpOnFocus(this, ui->reHelp, { ui->edtPrincipal, ui->edtRate, ui->edtYears });
}

TfrmCalcInterest::~TfrmCalcInterest() = default;

void TfrmCalcInterest::FormCreate()
{
    TfrmBase::FormCreate();
    ui->Notebook->setCurrentIndex(0);
    DBMessages()->ShowHelp(ui->reHelp, QStringLiteral("PAGE0"));
}

bool TfrmCalcInterest::ExecuteWindow()
{
    show();
    return TfrmBase::ExecuteWindow();
}

void TfrmCalcInterest::btnGetStartedClick()
{
    // The kind of interest decides the result: without it there is nothing to compute.
    if (!ui->rbSimple->isChecked() && !ui->rbCompound->isChecked()) {
        tsln::ui::showWarning(QStringLiteral("You must select Simple Interest or Compound Interest."), this);
        return;
    }
    btnBackClick();
}

void TfrmCalcInterest::btnBackClick()
{
    ui->Notebook->setCurrentWidget(ui->tsValues);
    ui->edtPrincipal->setFocus();
}

void TfrmCalcInterest::btnCalculateClick()
{
    try {
        const qint64 principal = calc::CentsIn(ui->edtPrincipal);
        const double rate = calc::AmountOf(ui->edtRate);
        const double years = calc::AmountOf(ui->edtYears);
        // CentsIn already refuses negative sums, so this catches a principal of 0, blank included;
        // a blank rate likewise reads as 0 below.
        if (principal <= 0)
            throw std::runtime_error("You must supply a Principal amount.");
        if (rate <= 0)
            throw std::runtime_error("You must supply an Interest Rate.");
        // Digits alone pass the validator, yet "0" or a blank still reaches here and fails; only 1
        // to kMostYears whole years go on.
        if (years < 1 || years != std::floor(years))
            throw std::runtime_error("You must supply a Number of Years.");
        if (years > kMostYears)
            throw std::runtime_error(
                QStringLiteral("The Number of Years cannot be more than %1.").arg(kMostYears).toStdString());
        const bool compound = ui->rbCompound->isChecked();
        const int wholeYears = int(years);
        const qint64 interest = InterestCents(compound, principal, rate, wholeYears);
        // Example: "Simple interest on $1,000.00 at 5% a year for 2 years:", with "year" for
        // exactly one.
        ui->lblResultCaption->setText(
            QStringLiteral("%1 on %2 at %3% a year for %4 %5:")
                .arg(compound ? QStringLiteral("Compound interest, compounded monthly,")
                              : QStringLiteral("Simple interest"),
                    money(principal), QString::number(rate), QString::number(wholeYears),
                    wholeYears == 1 ? QStringLiteral("year") : QStringLiteral("years")));
        ui->lblResult->setText(money(interest));
        // The total adds the rounded interest to the principal, so the shown sums agree to the
        // cent.
        ui->lblTotal->setText(QStringLiteral("Total: ") + money(principal + interest));
        ui->Notebook->setCurrentWidget(ui->tsResult);
        DBMessages()->ShowHelp(ui->reHelp, QStringLiteral("PAGE2"));
    } catch (const tsln::ui::FieldInputError& error) {
        tsln::ui::showFieldError(error, this);
    } catch (const std::exception& error) {
        tsln::ui::showWarning(QString::fromUtf8(error.what()), this);
    }
}
