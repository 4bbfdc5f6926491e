#pragma once

#include <QString>

// The figures of an offer to a creditor and the arithmetic between them. Money is computed in
// whole cents and percentages in hundredths of a percent, so 333.33 of 1000 is 33.33 percent
// exactly and no figure is off by a binary fraction. Each rule answers the key of the message to
// show (empty when there is none) and leaves the figures it computed in the struct.

struct TOfferFigures {
    double DebtTotal = 0;
    double OfferPct = 0;
    double OfferAmount = 0;
    double PaymentAmt = 0;
    qint64 Installments = 0;

    bool operator==(const TOfferFigures&) const = default;
};

enum class TOfferMode { Amount, Percentage };

namespace offer
{
// Amounts at or above this many dollars are refused rather than computed with.
inline constexpr double LargestAmount = 1e12;
// The instalment count is stored in a small integer.
inline constexpr qint64 MostInstallments = 32767;

// Leaving the percentage: the amount is that share of the debt.
QString PercentageLeft(TOfferFigures& F);
// Leaving the amount: the percentage is its share of the debt.
QString AmountLeft(TOfferFigures& F);
// Leaving the payment: the number of payments of about that size that pay the offer (the nearest
// whole number, at least one). The typed payment is kept: it is the user's figure.
QString PaymentLeft(TOfferFigures& F);
// Leaving the number of instalments: the payment is the offer divided by it.
QString InstallmentsLeft(TOfferFigures& F);

// The checks of the page "Offer": the debt, an amount or percentage, and the other of the two
// computed again from the figure the mode names (or from the one that is filled in).
QString CheckOffer(TOfferFigures& F, TOfferMode Mode);
// The checks of the page "Installment": count and payment computed again from the offer (from the
// payment when the user entered that last), then both must be there.
QString CheckInstallments(TOfferFigures& F, bool PaymentEnteredLast);
} // namespace offer
