/*
 * Helpers the RTF reader, writer and editor share around a QTextDocument: converting lengths
 * between twips, points and the layout's document units, building the formats that shrink table
 * anchors and hidden text, and keeping the page setup, headers and footers as RtfFormat properties
 * on the root frame. Page values go in through setPageSetup and come back through pageSetupOf.
 * Header and footer RTF is stored whole and is parsed only when readPagePart asks for one part.
 */
#include "platform/rtf/RtfFormat.h"

#include "platform/rtf/RtfReader.h"

#include <QTextBlock>
#include <QTextFrame>
#include <QTextDocument>
#include <QUrl>
#include <QtGui/qtguiglobal.h>

#include <cmath>

// Exported by QtGui: the resolution the text layout takes document lengths in.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace tsln::rtf
{

namespace
{

// Document units per point come from the layout's vertical resolution; when it reports 96, one
// point is 96 / 72 ≈ 1.333 units, and every conversion below goes through this ratio.
qreal docUnitsPerPoint()
{
    return qt_defaultDpiY() / 72.0;
}

} // namespace

QTextBlockFormat tableAnchorFormat()
{
    QTextBlockFormat format;
    // A fixed line height of one point keeps the anchor paragraph from taking a normal line's
    // height, whatever font it holds.
    format.setLineHeight(pointsToDoc(1), QTextBlockFormat::FixedHeight);
    return format;
}

QTextCharFormat tableAnchorCharFormat()
{
    QTextCharFormat format;
    format.setFontPointSize(1);
    return format;
}

QTextCharFormat hiddenFormat(const QTextCharFormat& visible)
{
    QTextCharFormat hidden = visible;
    hidden.setFontPointSize(1);
    hidden.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    // Absolute letter spacing of -0.5 together with a one-point size closes the glyphs up, so the
    // run takes almost no width.
    hidden.setFontLetterSpacing(-0.5);
    hidden.setForeground(Qt::transparent);
    // The visible format is stored inside the hidden one, so writtenFormat can give it back
    // exactly when the text is written with \v.
    hidden.setProperty(RtfHiddenFormat, QVariant::fromValue<QTextFormat>(visible));
    return hidden;
}

bool isHidden(const QTextCharFormat& format)
{
    return format.hasProperty(RtfHiddenFormat);
}

QTextCharFormat writtenFormat(const QTextCharFormat& format)
{
    if (!isHidden(format))
        return format;
    return format.property(RtfHiddenFormat).value<QTextFormat>().toCharFormat();
}

void copyPictureResources(const QTextDocument& from, QTextDocument* to)
{
    for (QTextBlock block = from.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QUrl name(f.toImageFormat().name());
            // Resources are keyed by URL. The image's pixels and the original RTF bytes are copied
            // separately, each only under the name its fragment gives.
            const QVariant image = from.resource(QTextDocument::ImageResource, name);
            if (image.isValid())
                to->addResource(QTextDocument::ImageResource, name, image);
            const QUrl original(f.stringProperty(RtfPictOriginal));
            if (!original.isEmpty())
                to->addResource(QTextDocument::UserResource, original,
                    from.resource(QTextDocument::UserResource, original));
        }
}

PageSetup pageSetupOf(const QTextDocument& document)
{
    const QTextFrameFormat f = document.rootFrame()->frameFormat();
    PageSetup setup;
    setup.paperWidth = f.intProperty(RtfPaperWidth);
    setup.paperHeight = f.intProperty(RtfPaperHeight);
    setup.marginLeft = f.intProperty(RtfMarginLeft);
    setup.marginRight = f.intProperty(RtfMarginRight);
    setup.marginTop = f.intProperty(RtfMarginTop);
    setup.marginBottom = f.intProperty(RtfMarginBottom);
    setup.titlePage = f.boolProperty(RtfTitlePage);
    return setup;
}

void setPageSetup(QTextDocument* document, const PageSetup& setup)
{
    QTextFrameFormat f = document->rootFrame()->frameFormat();
    // Zero or negative values clear the property instead of storing it. pageSetupOf reads a
    // missing int property as 0, so it gives back 0 for "not said".
    const auto put = [&f](int property, int value) {
        if (value > 0)
            f.setProperty(property, value);
        else
            f.clearProperty(property);
    };
    put(RtfPaperWidth, setup.paperWidth);
    put(RtfPaperHeight, setup.paperHeight);
    put(RtfMarginLeft, setup.marginLeft);
    put(RtfMarginRight, setup.marginRight);
    put(RtfMarginTop, setup.marginTop);
    put(RtfMarginBottom, setup.marginBottom);
    if (setup.titlePage)
        f.setProperty(RtfTitlePage, true);
    else
        f.clearProperty(RtfTitlePage);
    document->rootFrame()->setFrameFormat(f);
}

QMap<QString, QByteArray> pagePartsOf(const QTextDocument& document)
{
    QMap<QString, QByteArray> parts;
    const QVariantMap stored = document.rootFrame()->frameFormat().property(RtfPageParts).toMap();
    // Each stored QVariant becomes the QByteArray of one whole RTF document, keyed by its RTF
    // word.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        parts.insert(it.key(), it.value().toByteArray());
    return parts;
}

bool readPagePart(const QTextDocument& document, const QString& word, QTextDocument* into)
{
    const QByteArray rtf = pagePartsOf(document).value(word);
    // A word the letter lacks gives an empty array and false, and into is left untouched.
    // Otherwise the result is true whatever the reader made of the bytes.
    if (rtf.isEmpty())
        return false;
    RtfReader().read(rtf, into);
    return true;
}

QStringList unshownPartsOf(const QTextDocument& document)
{
    return document.rootFrame()->frameFormat().property(RtfUnshown).toStringList();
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
    // Rounds to the nearest twip: at 96 units per inch, 96 units are 72 points, which gives 1440
    // twips.
    return int(std::lround(docToPoints(docUnits) * 20.0));
}

} // namespace tsln::rtf
