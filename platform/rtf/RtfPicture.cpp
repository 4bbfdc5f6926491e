/*
 * Turns the data of an RTF \pict group into an image the editor can show, and writes the group
 * back. takeWord collects the kind, size, scale and crop words into PictureData through the
 * kSizeWords table. The same table drives words(), fromWords() and rtfGroup(), so a picture's
 * words survive a round trip in a fixed order. decodePicture chooses a decoder by kind, holds each
 * decoded image to isPictureSizeAllowed and then crops it; metafiles are not decoded and show as
 * an empty dashed frame. shownSizeTwips derives the displayed size from the same words.
 */
#include "platform/rtf/RtfPicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <algorithm>

namespace tsln::rtf
{

namespace
{

// 1440 twips per inch divided by 96 pixels per inch.
constexpr int kTwipsPerPixel = 15; // at 96 pixels per inch
// Hex characters per written line, which is 64 picture bytes.
constexpr int kHexLine = 128;
// Declared sizes are only numbers in the file: a side of more than 45 inches, a scale above ten
// times or a frame above 2048 pixels helps no letter and could ask for gigabytes.
constexpr int kMaxSizeWord = 65535;
constexpr int kMaxScale = 1000;
constexpr int kMaxFramePixels = 2048;

// The size, scale and crop words of a picture, in the order they are written.
struct SizeWord {
    const char* name;
    // A pointer to member, so one table entry can read and write its field in any PictureData.
    int PictureData::*field;
    int neutral; // the value that needs no word
    bool bitmapOnly; // only device bitmaps have it, and always
    int least, most; // a value beyond is taken as the nearest bound
};

constexpr SizeWord kSizeWords[] = {
    { "picw", &PictureData::picw, 0, false, 0, kMaxSizeWord },
    { "pich", &PictureData::pich, 0, false, 0, kMaxSizeWord },
    { "picwgoal", &PictureData::picwgoal, 0, false, 0, kMaxSizeWord },
    { "pichgoal", &PictureData::pichgoal, 0, false, 0, kMaxSizeWord },
    { "picscalex", &PictureData::scalex, 100, false, 1, kMaxScale },
    { "picscaley", &PictureData::scaley, 100, false, 1, kMaxScale },
    { "piccropl", &PictureData::cropl, 0, false, -kMaxSizeWord, kMaxSizeWord },
    { "piccropt", &PictureData::cropt, 0, false, -kMaxSizeWord, kMaxSizeWord },
    { "piccropr", &PictureData::cropr, 0, false, -kMaxSizeWord, kMaxSizeWord },
    { "piccropb", &PictureData::cropb, 0, false, -kMaxSizeWord, kMaxSizeWord },
    { "wbmbitspixel", &PictureData::wbmbitspixel, 1, true, 1, 32 },
    { "wbmplanes", &PictureData::wbmplanes, 1, true, 1, 255 },
    { "wbmwidthbytes", &PictureData::wbmwidthbytes, 0, true, 0, 4 * kMaxSizeWord },
};

// Metafiles give \picw and \pich in hundredths of a millimetre.
int hundredthsMmToTwips(int v)
{
    // 2540 hundredths of a millimetre make one inch, which is 1440 twips. The value is computed in
    // 64 bits and truncated, so 1000 gives 566.
    return int(qint64(v) * 1440 / 2540);
}

QImage fromDib(const QByteArray& dib)
{
    // A packed DIB lacks the 14-byte BMP file header that the BMP reader expects; this rebuilds
    // that header in front of the data. Anything shorter than a 40-byte info header is refused.
    if (dib.size() < 40)
        return {};
    const auto* p = reinterpret_cast<const uchar*>(dib.constData());
    const quint32 headerSize = qFromLittleEndian<quint32>(p);
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    quint32 paletteBytes = 0;
    if (headerSize >= 40) {
        const quint16 bits = qFromLittleEndian<quint16>(p + 14);
        const quint32 compression = qFromLittleEndian<quint32>(p + 16);
        quint32 colours = qFromLittleEndian<quint32>(p + 32);
        // Offsets 14, 16 and 32 of the info header hold the bit count, the compression and the
        // number of colours used. A count of 0 at eight bits or fewer means a full table, so 8
        // bits gives 256 entries of 4 bytes. Compression 3 with a 40-byte header adds 12 bytes of
        // colour masks.
        if (colours == 0 && bits <= 8)
            colours = 1u << bits;
        paletteBytes = colours * 4;
        if (compression == 3 && headerSize == 40)
            paletteBytes += 12;
    }
    QByteArray file("BM");
    QByteArray header(12, '\0');
    qToLittleEndian<quint32>(quint32(14 + dib.size()), header.data());
    // The file size goes at byte 0 and the pixel offset at byte 8 of the 12 bytes after "BM". For
    // an 8-bit picture with a 40-byte header and a full palette, the offset is 14 + 40 + 1024 =
    // 1078.
    qToLittleEndian<quint32>(14 + headerSize + paletteBytes, header.data() + 8);
    file += header + dib;
    return readBoundedImage(file, "BMP");
}

QImage fromDeviceBitmap(const PictureData& pic)
{
    const int width = pic.picw, height = pic.pich;
    const int stride = pic.wbmwidthbytes;
    // Each row must hold its pixels, and the rows must be in the data.
    if (width <= 0 || height <= 0 || stride <= 0 || qint64(stride) * height > pic.bytes.size()
        || qint64(width) * pic.wbmbitspixel > qint64(stride) * 8 || !isPictureSizeAllowed(width, height))
        return {};
    const auto* bits = reinterpret_cast<const uchar*>(pic.bytes.constData());
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uchar* row = bits + qint64(y) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (pic.wbmbitspixel) {
            case 1:
                // One-bit rows are read from the most significant bit first; a set bit is white
                // and a clear bit is black.
                out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                break;
            case 24:
                // 24-bit and 32-bit pixels are stored as blue, green, red, and the fourth byte of
                // a 32-bit pixel is ignored. Any other depth gives a null image.
                out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                break;
            case 32:
                out[x] = qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
                break;
            default:
                return {};
            }
        }
    }
    return image;
}

QSizeF naturalSizeTwips(const PictureData& pic, const QImage& image)
{
    qreal w = pic.picwgoal, h = pic.pichgoal;
    // Goal sizes are already in twips and take precedence. Otherwise picw and pich count
    // hundredths of a millimetre for metafiles and pixels for other kinds, so 200 pixels give 3000
    // twips. The decoded image is the last resort, and each side is at least 1.
    if (w <= 0)
        w = pic.isMetafile() ? hundredthsMmToTwips(pic.picw) : qreal(pic.picw) * kTwipsPerPixel;
    if (h <= 0)
        h = pic.isMetafile() ? hundredthsMmToTwips(pic.pich) : qreal(pic.pich) * kTwipsPerPixel;
    if (w <= 0 && !image.isNull())
        w = image.width() * kTwipsPerPixel;
    if (h <= 0 && !image.isNull())
        h = image.height() * kTwipsPerPixel;
    return { std::max<qreal>(w, 1), std::max<qreal>(h, 1) };
}

QImage emptyFrame(const QSizeF& twips)
{
    // The frame is shown at the picture's size whatever its pixels: a small one serves.
    auto pixels = [](qreal t) { return int(std::clamp<qreal>(t / kTwipsPerPixel, 1, kMaxFramePixels)); };
    const QSize size(pixels(twips.width()), pixels(twips.height()));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    // The rectangle is one pixel smaller so that its right and bottom edges fall inside the image.
    painter.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    return image;
}

QImage crop(const QImage& image, const PictureData& pic, const QSizeF& natural)
{
    if (image.isNull() || (pic.cropl == 0 && pic.cropt == 0 && pic.cropr == 0 && pic.cropb == 0))
        return image;
    // Crop values are twips of the natural size, scaled here to pixels: for an image 200 pixels
    // wide with a natural width of 3000 twips, a left crop of 150 becomes 10 pixels. Negative
    // crops reach past the edge and are clipped by the intersection; a crop that leaves nothing
    // returns the uncropped image.
    const qreal sx = image.width() / natural.width(), sy = image.height() / natural.height();
    const QRect keep(QPoint(int(pic.cropl * sx), int(pic.cropt * sy)),
        QPoint(image.width() - 1 - int(pic.cropr * sx), image.height() - 1 - int(pic.cropb * sy)));
    const QRect clipped = keep.intersected(image.rect());
    return clipped.isEmpty() ? image : image.copy(clipped);
}

} // namespace

bool PictureData::isMetafile() const
{
    return kind == "wmetafile" || kind == "emfblip" || kind == "pmmetafile" || kind == "macpict";
}

QVariantMap PictureData::words() const
{
    QVariantMap m;
    for (const SizeWord& w : kSizeWords) {
        // Device-bitmap words appear only for wbitmap, and there they are always kept. All other
        // words are kept only when they differ from their neutral value.
        if (w.bitmapOnly && kind != "wbitmap")
            continue;
        const int value = this->*w.field;
        if (value != w.neutral || w.bitmapOnly)
            m.insert(QLatin1String(w.name), value);
    }
    if (kindParam != 0)
        m.insert(QStringLiteral("kindparam"), kindParam);
    return m;
}

QByteArray PictureData::rtfGroup() const
{
    QByteArray out = "{\\pict\\" + kind;
    // These three kinds always carry a number, even 0 (as in "\dibitmap0"); other kinds carry one
    // only when it is not 0.
    if (kindParam != 0 || kind == "wmetafile" || kind == "dibitmap" || kind == "wbitmap")
        out += QByteArray::number(kindParam);
    const QVariantMap kept = words();
    for (const SizeWord& w : kSizeWords)
        if (kept.contains(QLatin1String(w.name)))
            out += "\\" + QByteArray(w.name) + QByteArray::number(this->*w.field);
    const QByteArray hex = bytes.toHex();
    for (qsizetype i = 0; i < hex.size(); i += kHexLine)
        out += '\n' + hex.mid(i, kHexLine);
    return out + '}';
}

PictureData PictureData::fromWords(const QVariantMap& words)
{
    PictureData pic;
    for (auto it = words.begin(); it != words.end(); ++it)
        if (!pic.takeWord(it.key().toLatin1(), true, it.value().toInt())
            && it.key() == QLatin1String("kindparam"))
            pic.kindParam = it.value().toInt();
    return pic;
}

bool PictureData::takeWord(const QByteArray& word, bool hasParam, int param)
{
    for (const SizeWord& w : kSizeWords) {
        if (word == w.name) {
            // A word without a number is still recognised but leaves the field as it was. A number
            // outside the word's bounds becomes the nearest bound.
            if (hasParam)
                this->*w.field = std::clamp(param, w.least, w.most);
            return true;
        }
    }
    static constexpr const char* kinds[]
        = { "pngblip", "jpegblip", "dibitmap", "wbitmap", "wmetafile", "emfblip", "pmmetafile", "macpict" };
    for (const char* k : kinds) {
        if (word == k) {
            kind = word;
            kindParam = hasParam ? param : 0;
            return true;
        }
    }
    return false;
}

bool isPictureSizeAllowed(qint64 width, qint64 height)
{
    // Dividing instead of multiplying checks width × height ≤ kMaxPicturePixels without any risk
    // of overflow.
    return width > 0 && height > 0 && width <= kMaxPicturePixels / height;
}

QImage readBoundedImage(const QByteArray& bytes, const char* format)
{
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source, format);
    // With format detection off, only the named format's decoder reads the bytes.
    reader.setAutoDetectImageFormat(false);
    const QSize declared = reader.size();
    if (declared.isValid() && !isPictureSizeAllowed(declared.width(), declared.height()))
        return {};
    // Formats that tell no size before decoding still allocate no more than the bound.
    reader.setAllocationLimit(int(kMaxPicturePixels * 4 / (1024 * 1024)) + 1);
    const QImage image = reader.read();
    // The size is checked again after decoding, because some formats declare no size beforehand.
    if (image.isNull() || !isPictureSizeAllowed(image.width(), image.height()))
        return {};
    return image;
}

QImage decodePicture(const PictureData& pic)
{
    QImage image;
    if (pic.kind == "pngblip")
        image = readBoundedImage(pic.bytes, "PNG");
    else if (pic.kind == "jpegblip")
        image = readBoundedImage(pic.bytes, "JPEG");
    else if (pic.kind == "dibitmap")
        image = fromDib(pic.bytes);
    else if (pic.kind == "wbitmap")
        image = fromDeviceBitmap(pic);
    else if (pic.isMetafile())
        return emptyFrame(shownSizeTwips(pic, {}));
    // An unknown kind leaves the image null, and crop passes a null image through unchanged.
    return crop(image, pic, naturalSizeTwips(pic, image));
}

QSizeF shownSizeTwips(const PictureData& pic, const QImage& image)
{
    const QSizeF natural = naturalSizeTwips(pic, image);
    // The natural size minus the crops, times the scale percent: a natural width of 3000 with 150
    // cropped on each side and scalex 50 gives 2700 × 0.5 = 1350 twips.
    const qreal w = std::max<qreal>(natural.width() - pic.cropl - pic.cropr, 1) * pic.scalex / 100.0;
    const qreal h = std::max<qreal>(natural.height() - pic.cropt - pic.cropb, 1) * pic.scaley / 100.0;
    return { std::max<qreal>(w, 1), std::max<qreal>(h, 1) };
}

} // namespace tsln::rtf
