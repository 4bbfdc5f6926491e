#pragma once

#include <QString>
#include <QStringList>

namespace tsln::sys {

// Reads a "comma text" list as the old component library wrote it: items are separated by commas
// or blanks; an item in double quotes may hold blanks and commas, and a doubled quote inside
// quotes is one quote. Empty items between two commas are kept.
QStringList parseCommaText(const QString& text);

// The value of the first "Name=Value" item whose name matches (letter case ignored); an item
// without "=" does not count. nullopt-like: `found` tells a missing item from an empty value.
QString commaTextValue(const QStringList& items, const QString& name, bool* found = nullptr);

} // namespace tsln::sys
