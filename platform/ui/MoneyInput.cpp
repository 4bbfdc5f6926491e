/*
 * Turns typed money text into whole cents and reports refused text as errors. moneyCentsOfText
 * parses with one regular expression and range checks. moneyCentsNamed turns a refusal into a
 * std::runtime_error that names the field, and moneyCentsOf rethrows that as a FieldInputError for
 * the input widget.
 */
#include "platform/ui/MoneyInput.h"

#include "platform/ui/FieldCheck.h"

#include <QRegularExpression>
#include <QWidget>

#include <stdexcept>

namespace tsln::ui
{
namespace
{
QString largestMoneyText()
{
    return QStringLiteral("999,999,999.99");
}
} // namespace

std::optional<qint64> moneyCentsOfText(const QString& typed)
{
    // Group 1 is the minus, group 2 the whole part, either as one to three digits followed by
    // comma groups of three or as bare digits, and group 3 up to two decimals; "1,23" and "1.234"
    // do not match.
    static const QRegularExpression money(
        QStringLiteral(R"(^(-)?\$?(\d{1,3}(?:,\d{3})+|\d*)(?:\.(\d{0,2}))?$)"));
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return 0;
    const QRegularExpressionMatch match = money.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QString whole = match.captured(2);
    whole.remove(QLatin1Char(','));
    const QString decimals = match.captured(3);
    if (whole.isEmpty() && decimals.isEmpty())
        return std::nullopt; // "$", "-" or "." alone
    // Leading zeros cannot make a long number of a small sum; twelve digits are past any bound.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > 12)
        return std::nullopt;
    // Decimals are padded to two digits: "12.5" gives 1200 + 50 = 1250 cents and "12." gives 1200.
    const qint64 cents = whole.toLongLong() * 100 + (decimals + QStringLiteral("00")).left(2).toLongLong();
    // The bound is checked before the sign is applied, so negative sums have the same limit.
    if (cents > LargestMoneyCents)
        return std::nullopt;
    return match.captured(1).isEmpty() ? cents : -cents;
}

qint64 moneyCentsNamed(const QString& fieldName, const QString& typed, MoneySign sign)
{
    const std::optional<qint64> cents = moneyCentsOfText(typed);
    if (!cents) {
        throw std::runtime_error(
            QStringLiteral("'%1' is not an amount for %2. Type an amount such as 1,234.56: digits, "
                           "commas between thousands and at most two decimals, up to %3.")
                .arg(typed, fieldName, largestMoneyText())
                .toStdString());
    }
    if (*cents < 0 && sign == MoneySign::NotNegative)
        throw std::runtime_error(
            QStringLiteral("'%1' is not an amount for %2: it cannot be negative.").arg(typed, fieldName).toStdString());
    return *cents;
}

qint64 moneyCentsOf(QWidget* input, const QString& typed, MoneySign sign)
{
    try {
        return moneyCentsNamed(fieldCaption(input), typed, sign);
    } catch (const std::runtime_error& error) {
        // Only std::runtime_error is caught, which covers both refusals thrown by moneyCentsNamed.
        throw FieldInputError(input, QString::fromUtf8(error.what()));
    }
}

} // namespace tsln::ui
