/*
 * Turns typed sums into checked numbers and whole percentages, and builds the debt-to-income
 * window on them. The calc helpers read an edit either as a plain number or as cents, and round a
 * ratio of cents to a whole percent using integers only. They also attach one focus filter that
 * swaps the help pane's text. TfrmCalcDTI opens on its first page with the PAGE0 help, and Get
 * Started and Back both open the values page. Calculate reads the three sums, checks them, and
 * shows "front/back" on the result page; a bad entry is reported in a message.
 */
#include "records/uCalcDTI.h"

#include "core/forms/uDBMessages.h"
#include "platform/ui/FieldCheck.h"
#include "platform/ui/FormComponents.h"
#include "platform/ui/MoneyInput.h"
#include "platform/ui/MessageBox.h"
#include "ui_CalcDTI.h"

#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>

#include <cmath>
#include <stdexcept>

namespace calc
{

namespace
{
// Amounts beyond this are no monthly budget and would overflow the cent arithmetic.
constexpr double kLargestAmount = 1e12;

// One filter serves all the watched edits; as a child of the form it is freed with it.
class HelpOnFocus : public QObject
{
public:
    HelpOnFocus(TfrmBase* form, QTextEdit* help)
        : QObject(form)
        , m_form(form)
        , m_help(help)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false lets the edit still take the focus; an edit tagged 2 shows the help
        // "PAGE1.2".
        if (event->type() == QEvent::FocusIn)
            m_form->DBMessages()->ShowHelp(
                m_help, QStringLiteral("PAGE1.") + QString::number(tsln::ui::tagOf(watched)));
        return false;
    }

private:
    TfrmBase* m_form;
    QPointer<QTextEdit> m_help;
};
} // namespace

// The locale is fixed, so "1,234.5" reads as 1234.5 whatever the system's settings; blank text
// counts as 0.
double AmountOf(const QLineEdit* Edit)
{
    const QString text = Edit->text().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const double value = QLocale(QLocale::English, QLocale::UnitedStates).toDouble(text, &ok);
    // Text that does not parse, such as "abc", raises; so does a parsed value that reaches the
    // limit, such as "1e13".
    if (!ok || !std::isfinite(value) || std::fabs(value) >= kLargestAmount)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid number.").arg(text).toStdString());
    return value;
}

qint64 CentsIn(QLineEdit* Edit)
{
    // Ratios and interest of negative sums mean nothing.
    return tsln::ui::moneyCentsOf(Edit, Edit->text(), tsln::ui::MoneySign::NotNegative);
}

// Needs a nonzero WholeCents. Example: 125 of 1000 cents gives a numerator of 12500, then (25000 +
// 1000) / 2000 = 13, so 12.5 rounds up. The sign is put back after the magnitudes are rounded, so
// -12.5 gives -13.
qint64 WholePercent(qint64 PartCents, qint64 WholeCents)
{
    // Rounding half away from zero in integers: no binary fraction can turn 29 into 28.99.
    const qint64 numerator = PartCents * 100;
    const bool negative = (numerator < 0) != (WholeCents < 0);
    const qint64 n = numerator < 0 ? -numerator : numerator;
    const qint64 d = WholeCents < 0 ? -WholeCents : WholeCents;
    // (2n + d) / (2d) in integer division is n/d plus one half, cut down.
    const qint64 rounded = (2 * n + d) / (2 * d);
    return negative ? -rounded : rounded;
}

void ShowHelpOnFocus(TfrmBase* Form, QTextEdit* Help, const QList<QLineEdit*>& Edits)
{
    auto* filter = new HelpOnFocus(Form, Help);
    for (QLineEdit* edit : Edits)
        edit->installEventFilter(filter);
}

} // namespace calc

// Both Get Started and Back lead to the values page; Close frees the window through
// WA_DeleteOnClose.
TfrmCalcDTI::TfrmCalcDTI(QObject* AOwner)
    : TfrmBase(AOwner)
    , ui(std::make_unique<Ui::CalcDTI>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint);
    setFixedSize(452, 353);
    // A modeless window of its own: closing it frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    SetCaption(QStringLiteral("Debt to Income Calculator"));
    connect(ui->btnGetStarted, &QPushButton::clicked, this, &TfrmCalcDTI::btnGetStartedClick);
    connect(ui->btnBack, &QPushButton::clicked, this, &TfrmCalcDTI::btnGetStartedClick);
    connect(ui->btnCalculate, &QPushButton::clicked, this, &TfrmCalcDTI::btnCalculateClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QWidget::close);
    calc::ShowHelpOnFocus(this, ui->reHelp, { ui->edtHousing, ui->edtConsumer, ui->edtIncome });
}

TfrmCalcDTI::~TfrmCalcDTI() = default;

void TfrmCalcDTI::FormCreate()
{
    TfrmBase::FormCreate();
    ui->Notebook->setCurrentIndex(0);
    DBMessages()->ShowHelp(ui->reHelp, QStringLiteral("PAGE0"));
}

bool TfrmCalcDTI::ExecuteWindow()
{
    show();
    return TfrmBase::ExecuteWindow();
}

void TfrmCalcDTI::btnGetStartedClick()
{
    ui->Notebook->setCurrentWidget(ui->tsValues);
    ui->edtHousing->setFocus();
}

void TfrmCalcDTI::btnCalculateClick()
{
    try {
        const qint64 housing = calc::CentsIn(ui->edtHousing);
        const qint64 consumer = calc::CentsIn(ui->edtConsumer);
        const qint64 income = calc::CentsIn(ui->edtIncome);
        // When every sum is missing, the missing expenses are reported first, and income is
        // checked before it divides.
        if (housing == 0 && consumer == 0)
            throw std::runtime_error("You must supply a least one of the expenditure amounts.");
        if (income == 0)
            throw std::runtime_error("You must supply an Income amount.");
        // Example: housing $1,000, consumer $500 and income $4,000 give a front ratio of 100000 /
        // 400000 = 25. The back ratio is 150000 / 400000 = 37.5, which rounds to 38, so the label
        // shows "25/38".
        const qint64 front = calc::WholePercent(housing, income);
        const qint64 back = calc::WholePercent(housing + consumer, income);
        ui->lblResult->setText(QString::number(front) + QLatin1Char('/') + QString::number(back));
        ui->Notebook->setCurrentWidget(ui->tsResult);
        DBMessages()->ShowHelp(ui->reHelp, QStringLiteral("PAGE2"));
    } catch (const tsln::ui::FieldInputError& error) {
        tsln::ui::showFieldError(error, this);
    } catch (const std::exception& error) {
        tsln::ui::showWarning(QString::fromUtf8(error.what()), this);
    }
}
