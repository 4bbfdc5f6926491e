#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace tsln::ui
{

// The largest sum any amount field takes, in cents: $999,999,999.99. A million such rows still
// add up inside the cent and ten-thousandth arithmetic of the totals.
inline constexpr qint64 LargestMoneyCents = 99'999'999'999;

enum class MoneySign { NotNegative, Any };

// A sum of money as a user types it, in cents: digits with an optional "$" and leading "-", commas
// between thousands (each group of three) or none, and a decimal point with at most two decimals.
// Empty text is no amount (0). Anything else, or a sum beyond the largest, is nothing.
std::optional<qint64> moneyCentsOfText(const QString& typed);

// The cents typed for a field the user knows as fieldName, or std::runtime_error with a message
// that names the field and quotes the text exactly as it was typed.
qint64 moneyCentsNamed(const QString& fieldName, const QString& typed, MoneySign sign);

// The same for an input named by its label (fieldCaption): FieldInputError, whose handling puts
// the focus back into the input with the typed text.
qint64 moneyCentsOf(QWidget* input, const QString& typed, MoneySign sign);

} // namespace tsln::ui
