#include "platform/rtf/RtfFormat.h"

#include <QtGui/qtguiglobal.h>

#include <cmath>

// Exported by QtGui: the resolution the text layout takes document lengths in.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace tsln::rtf {

namespace {

qreal docUnitsPerPoint()
{
    return qt_defaultDpiY() / 72.0;
}

} // namespace

QTextBlockFormat tableAnchorFormat()
{
    QTextBlockFormat format;
    format.setLineHeight(pointsToDoc(1), QTextBlockFormat::FixedHeight);
    return format;
}

QTextCharFormat tableAnchorCharFormat()
{
    QTextCharFormat format;
    format.setFontPointSize(1);
    return format;
}

qreal pointsToDoc(qreal points)
{
    return points * docUnitsPerPoint();
}

qreal docToPoints(qreal docUnits)
{
    return docUnits / docUnitsPerPoint();
}

qreal twipsToDoc(qreal twips)
{
    return pointsToDoc(twips / 20.0);
}

int docToTwips(qreal docUnits)
{
    return int(std::lround(docToPoints(docUnits) * 20.0));
}

} // namespace tsln::rtf
