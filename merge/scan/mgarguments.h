#pragma once
// The one reading of an argument list that the splitter, the call compiler and the block commands
// share: quotes hide everything up to the quote that closes them, brackets nest, and a comma
// outside both ends an argument.

#include "merge/scan/mgtags.h"
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mg
{

// The characters an argument list is split on or quoted by; every other one is passed over.
struct TMgArgumentStops {
    bool Is[256] = {};
    constexpr TMgArgumentStops()
    {
        for (int c = 0; c < 256; ++c)
            Is[c] = IsQuoteChar(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == ',';
    }
};
inline constexpr TMgArgumentStops kArgumentStops;

// How a walk over an argument list ended.
struct TMgArgumentWalk {
    enum class Stop : uint8_t {
        End, // the text was read to its end
        Comma, // the comma at At was refused
        ExtraBracket, // the ')' at At closes one bracket too many
    };
    Stop StoppedBy = Stop::End;
    size_t At = 0;
    int OpenBrackets = 0; // at the end of the text
    bool QuoteOpen = false; // at the end of the text
};

// Reads text as an argument list. onComma(i) is told of every comma outside quotes and brackets
// and answers whether to read on; the first ')' that closes one bracket too many ends the walk.
template <class OnComma> TMgArgumentWalk WalkArguments(std::string_view text, OnComma&& onComma)
{
    TMgArgumentWalk walk;
    int depth = 0;
    unsigned char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!quote && !kArgumentStops.Is[c])
            continue;
        if (quote) {
            if (IsQuotePair(quote, c))
                quote = 0;
        } else if (IsQuoteChar(c)) {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0)
                return { TMgArgumentWalk::Stop::ExtraBracket, i, 0, false };
        } else if (c == ',' && depth == 0 && !onComma(i)) {
            return { TMgArgumentWalk::Stop::Comma, i, 0, false };
        }
    }
    walk.At = text.size();
    walk.OpenBrackets = depth;
    walk.QuoteOpen = quote != 0;
    return walk;
}

} // namespace mg
