#pragma once

#include <QString>

class QTextCharFormat;

namespace tsln::rtf
{

// Letters name Windows fonts; Linux has their metric twins. The display family is what the
// text is laid out with, the RTF family what a written file names again.
QString displayFamily(const QString& rtfFamily);
// The family a written file names for this format: the one the letter came with while the
// text still shows in its twin, else the shown family, with twins named as their originals.
QString rtfFamilyOf(const QTextCharFormat& format);
// The family a character format is shown in (Qt keeps a list; the first one counts).
QString shownFamilyOf(const QTextCharFormat& format);
// Sets both the shown family and the RTF family on a format.
void setRtfFamily(QTextCharFormat& format, const QString& rtfFamily);

} // namespace tsln::rtf
