/*
 * Maps Windows font families named in RTF to metric-compatible Linux families for display, and
 * back again when writing. `displayFamily` looks a family up in `kTwins`, and `setRtfFamily`
 * stores both the displayed family and the original name on a format. `rtfFamilyOf` reverses the
 * mapping and prefers the stored original name.
 */
#include "platform/rtf/FontMap.h"

#include "platform/rtf/RtfFormat.h"

#include <QStringList>
#include <QTextCharFormat>

namespace tsln::rtf
{

namespace
{

struct Twin {
    const char* windows;
    const char* linux;
};

// The first entry for a Linux family is the name written back for it.
constexpr Twin kTwins[] = {
    { "Times New Roman", "Liberation Serif" },
    { "Arial", "Liberation Sans" },
    { "Courier New", "Liberation Mono" },
    { "Tahoma", "DejaVu Sans" },
    { "MS Sans Serif", "DejaVu Sans" },
    { "Symbol", "DejaVu Sans" },
    { "Wingdings", "DejaVu Sans" },
};

} // namespace

QString displayFamily(const QString& rtfFamily)
{
    for (const auto& twin : kTwins)
        if (rtfFamily.compare(QLatin1String(twin.windows), Qt::CaseInsensitive) == 0)
            return QLatin1String(twin.linux);
    return rtfFamily;
}

QString shownFamilyOf(const QTextCharFormat& format)
{
    const QStringList families = format.fontFamilies().toStringList();
    // A format without families gives a null string.
    return families.isEmpty() ? QString() : families.first();
}

QString rtfFamilyOf(const QTextCharFormat& format)
{
    const QString shown = shownFamilyOf(format);
    const QString original = format.stringProperty(RtfFamily);
    // The stored name wins only while it still maps to the shown family. For example, stored
    // "Tahoma" shown as "DejaVu Sans" gives "Tahoma"; if the user has since picked another font,
    // the stored name is ignored.
    if (!original.isEmpty() && displayFamily(original) == shown)
        return original;
    for (const auto& twin : kTwins)
        if (shown == QLatin1String(twin.linux))
            return QLatin1String(twin.windows);
    return shown;
}

void setRtfFamily(QTextCharFormat& format, const QString& rtfFamily)
{
    format.setFontFamilies(QStringList { displayFamily(rtfFamily) });
    format.setProperty(RtfFamily, rtfFamily);
}

} // namespace tsln::rtf
