/*
 * Builds a picture file in each of four formats and writes the large side into the width and
 * height fields of its header. JPEG, PNG and BMP files are encoded from a small image with Qt, and
 * the GIF file is assembled byte by byte. The data therefore stays that of an 8 by 8 or 1 by 1
 * picture.
 */
#include "tests/support/OversizedPictures.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace tsln::test
{

namespace
{

constexpr quint16 kSide = 60000;

QByteArray encoded(const char* format)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(200, 10, 10));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Bitwise CRC-32 as PNG chunks carry it, needed because a changed IHDR would otherwise fail its
// checksum.
quint32 crc32(const char* data, qsizetype size)
{
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray jpeg()
{
    QByteArray file = encoded("JPEG");
    const qsizetype frame = file.indexOf("\xFF\xC0"); // baseline frame header: length, precision, height, width
    // After the two marker bytes come a 2-byte length and a 1-byte precision, so the height is at
    // offset 5 and the width at 7.
    qToBigEndian<quint16>(kSide, file.data() + frame + 5);
    qToBigEndian<quint16>(kSide, file.data() + frame + 7);
    return file;
}

QByteArray png()
{
    QByteArray file = encoded("PNG");
    // The IHDR chunk follows the 8-byte signature: length, type, width, height, ..., CRC.
    qToBigEndian<quint32>(kSide, file.data() + 16);
    qToBigEndian<quint32>(kSide, file.data() + 20);
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and sits right
    // after them at 29.
    qToBigEndian<quint32>(crc32(file.constData() + 12, 17), file.data() + 29);
    return file;
}

QByteArray gif()
{
    // A 1 by 1 picture whose screen and frame both declare the big size.
    QByteArray file("GIF89a", 6);
    file += QByteArray(4, '\0') + QByteArray("\x80\x00\x00", 3) + QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    qToLittleEndian<quint16>(kSide, file.data() + 6);
    qToLittleEndian<quint16>(kSide, file.data() + 8);
    QByteArray frame(",\0\0\0\0\0\0\0\0\0", 10);
    qToLittleEndian<quint16>(kSide, frame.data() + 5);
    qToLittleEndian<quint16>(kSide, frame.data() + 7);
    return file + frame + QByteArray("\x02\x02\x44\x01\x00;", 6);
}

QByteArray bmp()
{
    QByteArray file = encoded("BMP");
    qToLittleEndian<qint32>(kSide, file.data() + 18);
    qToLittleEndian<qint32>(kSide, file.data() + 22);
    return file;
}

} // namespace

QList<OversizedPicture> oversizedPictures()
{
    return { { "JPEG", jpeg() }, { "PNG", png() }, { "GIF", gif() }, { "BMP", bmp() } };
}

} // namespace tsln::test
