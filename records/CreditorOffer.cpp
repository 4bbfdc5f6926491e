#include "records/CreditorOffer.h"

#include <cmath>

namespace
{
// Products of two amounts in cents need more than 64 bits.
__extension__ typedef __int128 Wide;

// n / d rounded to the nearest whole number, halves away from zero; d is not 0.
qint64 divideRounded(Wide n, Wide d)
{
    const bool negative = (n < 0) != (d < 0);
    const Wide an = n < 0 ? -n : n;
    const Wide ad = d < 0 ? -d : d;
    const Wide rounded = (2 * an + ad) / (2 * ad);
    return qint64(negative ? -rounded : rounded);
}

// Figures are checked before they are turned into cents, so no conversion can overflow.
bool inRange(double x)
{
    return std::isfinite(x) && std::fabs(x) < offer::LargestAmount;
}

qint64 cents(double x)
{
    return std::llround(x * 100.0);
}

double money(qint64 cents)
{
    return double(cents) / 100.0;
}

const QString TooLarge = QStringLiteral("AMOUNTTOOLARGE");
const QString TooMany = QStringLiteral("INSTALLMENTSTOOMANY");

QString paymentOfInstallments(TOfferFigures& F)
{
    F.PaymentAmt = money(divideRounded(cents(F.OfferAmount), F.Installments));
    return {};
}
} // namespace

namespace offer
{

QString PercentageLeft(TOfferFigures& F)
{
    if (F.OfferPct == 0)
        return QStringLiteral("OFFERPCTMISSING");
    if (!inRange(F.OfferPct) || !inRange(F.DebtTotal))
        return TooLarge;
    F.OfferAmount = money(divideRounded(Wide(cents(F.OfferPct)) * cents(F.DebtTotal), 10000));
    return {};
}

QString AmountLeft(TOfferFigures& F)
{
    // The percentage is a share of the debt: without a debt the debt is what is missing.
    if (F.DebtTotal <= 0)
        return QStringLiteral("DEBTTOTALMISSING");
    if (!inRange(F.OfferAmount) || !inRange(F.DebtTotal))
        return TooLarge;
    F.OfferPct = money(divideRounded(Wide(cents(F.OfferAmount)) * 10000, cents(F.DebtTotal)));
    return {};
}

QString PaymentLeft(TOfferFigures& F)
{
    if (F.PaymentAmt <= 0 || F.OfferAmount == 0)
        return {};
    if (!inRange(F.PaymentAmt) || !inRange(F.OfferAmount))
        return TooLarge;
    const qint64 payment = cents(F.PaymentAmt);
    if (payment == 0)
        return TooMany; // less than half a cent a payment never pays anything off
    const qint64 count = std::max<qint64>(1, divideRounded(cents(F.OfferAmount), payment));
    if (count > MostInstallments)
        return TooMany;
    F.Installments = count;
    return {}; // the payment stays as the user typed it
}

QString InstallmentsLeft(TOfferFigures& F)
{
    if (F.Installments <= 0)
        return {};
    if (F.Installments > MostInstallments)
        return TooMany;
    if (!inRange(F.OfferAmount))
        return TooLarge;
    return paymentOfInstallments(F);
}

QString CheckOffer(TOfferFigures& F, TOfferMode Mode)
{
    if (F.DebtTotal <= 0)
        return QStringLiteral("DEBTTOTALMISSING");
    if (F.OfferAmount == 0 && F.OfferPct == 0)
        return QStringLiteral("OFFERAMTORPCTMISSING");
    // The figure the user chose counts; the other one is derived from it again, so a debt changed
    // after the offer was entered cannot leave an amount and a percentage that disagree.
    const bool fromPct = F.OfferAmount == 0 || (Mode == TOfferMode::Percentage && F.OfferPct != 0);
    return fromPct ? PercentageLeft(F) : AmountLeft(F);
}

QString CheckInstallments(TOfferFigures& F, bool PaymentEnteredLast)
{
    QString key;
    // A payment typed without an instalment count yet drives as well.
    if ((PaymentEnteredLast || F.Installments == 0) && F.PaymentAmt > 0)
        key = PaymentLeft(F);
    else if (F.Installments != 0)
        key = InstallmentsLeft(F);
    if (!key.isEmpty())
        return key;
    if (F.Installments <= 0)
        return QStringLiteral("NUMINSTALLMISSING");
    if (F.PaymentAmt <= 0)
        return QStringLiteral("PAYAMTMISSING");
    return {};
}

} // namespace offer
