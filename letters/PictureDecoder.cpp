/*
 * Turns the picture bytes the merge engine hands over into a width, a height, a stored format and
 * the bytes to embed. JPEG is only measured: libjpeg reads its header, with its fatal-error exit
 * turned into a longjmp so that a bad file answers false instead of ending the process, and the
 * bytes pass through unchanged. PNG, GIF, BMP and icon data go through rtf::readBoundedImage with
 * the Qt format fixed by the kind. PNG keeps its own bytes and the other three are re-encoded as
 * PNG. Any other kind answers false.
 */
#include "letters/PictureDecoder.h"

#include "platform/rtf/RtfPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace tsln::letters
{

namespace
{

// libjpeg ends the process on an error unless its handler jumps back out.
struct JpegErrors {
    // This must stay the first member: jumpBack casts the jpeg_error_mgr pointer in info->err back
    // to a JpegErrors pointer, which works only because the two share an address.
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

// Installed as error_exit, it returns control to the setjmp in readJpegSize with the value 1.
[[noreturn]] void jumpBack(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->back, 1);
}

// Installed as output_message, so libjpeg's warnings print nothing.
void keepQuiet(j_common_ptr)
{
}

// Only C objects live in this frame: the jump back must skip no destructor.
bool readJpegSize(const unsigned char* data, unsigned long size, int& width, int& height)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpBack;
    errors.manager.output_message = keepQuiet;
    // setjmp answers 0 on the way in. After a libjpeg error control comes back here with 1, and
    // the partly built decompressor is destroyed before the function answers false.
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    // Only the header is read, so the size is known without decoding a single pixel.
    const bool read = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
    width = static_cast<int>(info.image_width);
    height = static_cast<int>(info.image_height);
    jpeg_destroy_decompress(&info);
    return read;
}

bool decodeJpeg(std::string_view bytes, mg::TMgDecodedPicture& out)
{
    int width = 0, height = 0;
    // Bytes whose header cannot be read, or whose size rtf::isPictureSizeAllowed refuses, answer
    // false with out left untouched.
    if (!readJpegSize(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), width, height)
        || !rtf::isPictureSizeAllowed(width, height))
        return false;
    out.Width = width;
    out.Height = height;
    out.Format = mg::TMgDecodedPicture::Blip::Jpeg;
    out.Bytes = std::string(bytes);
    return true;
}

const char* qtFormat(mg::TMgPictureKind kind)
{
    switch (kind) {
    case mg::TMgPictureKind::Png:
        return "PNG";
    case mg::TMgPictureKind::Gif:
        return "GIF";
    case mg::TMgPictureKind::Bmp:
        return "BMP";
    case mg::TMgPictureKind::Icon:
        return "ICO";
    default:
        // Jpeg never reaches this switch, because Decode sends it to decodeJpeg.
        return nullptr;
    }
}

bool decodeWithQt(mg::TMgPictureKind kind, std::string_view bytes, mg::TMgDecodedPicture& out)
{
    const char* format = qtFormat(kind);
    if (!format)
        return false;
    // The format was chosen by the first bytes; nothing else may take the data over.
    const QImage image = rtf::readBoundedImage(
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())), format);
    if (image.isNull())
        return false;
    out.Width = image.width();
    out.Height = image.height();
    // Whichever of the four kinds came in, the letter holds a PNG.
    out.Format = mg::TMgDecodedPicture::Blip::Png;
    if (kind == mg::TMgPictureKind::Png) {
        // Already what letters hold: the file goes in unchanged.
        out.Bytes = std::string(bytes);
        return true;
    }
    // GIF, BMP and icon images are re-encoded into an in-memory PNG. A failed open or save answers
    // false.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    out.Bytes = png.toStdString();
    return true;
}

} // namespace

bool PictureDecoder::Decode(mg::TMgPictureKind kind, std::string_view bytes, mg::TMgDecodedPicture& out) const
{
    // JPEG keeps its own bytes, and every other kind goes through Qt.
    if (kind == mg::TMgPictureKind::Jpeg)
        return decodeJpeg(bytes, out);
    return decodeWithQt(kind, bytes, out);
}

} // namespace tsln::letters
