#pragma once

// Locales the number tests format in besides the default one.

#include "merge/format/mgformat.h"

namespace mgtest
{

// Comma decimals, point thousands, "EUR" after the amount.
inline mg::TMgLocale europeanLocale()
{
    mg::TMgLocale european;
    european.DecimalSeparator = ',';
    european.ThousandSeparator = '.';
    european.CurrencyString = "EUR";
    european.CurrencyFormat = 3;
    european.NegCurrFormat = 8;
    return european;
}

// The default locale with the currency sign after the amount.
inline mg::TMgLocale trailingCurrencyLocale()
{
    mg::TMgLocale trailing;
    trailing.CurrencyFormat = 1;
    trailing.NegCurrFormat = 5;
    return trailing;
}

} // namespace mgtest
