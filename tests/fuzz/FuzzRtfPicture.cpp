// A picture group of an RTF document, as the RTF reader and the editor see it. The first byte
// picks the picture's kind, the next eight its size words; the rest is its data, written in
// hexadecimal. The document is read, then drawn as the editor draws it. Every picture that
// reaches the document fits the picture bound.

#include "FuzzQtApp.h"

#include "platform/rtf/RtfPicture.h"
#include "platform/rtf/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

constexpr const char* kKinds[]
    = { "pngblip", "jpegblip", "dibitmap0", "wbitmap0", "wmetafile8", "emfblip", "macpict", "pmmetafile" };

constexpr const char* kWords[] = { "picw", "pich", "picwgoal", "pichgoal", "picscalex", "picscaley",
    "wbmbitspixel", "wbmwidthbytes" };

QByteArray documentOf(const uint8_t* data, size_t size)
{
    constexpr size_t kHead = 1 + std::size(kWords);
    if (size < kHead)
        return {};
    QByteArray rtf = "{\\rtf1\\ansi{\\pict\\" + QByteArray(kKinds[data[0] % std::size(kKinds)]);
    for (size_t i = 0; i < std::size(kWords); ++i) {
        // Small values are the likely ones; every eighth word runs to the size bound.
        const int value = data[1 + i] < 224 ? data[1 + i] : (data[1 + i] - 223) * 2048;
        if (data[1 + i] != 0)
            rtf += "\\" + QByteArray(kWords[i]) + QByteArray::number(value);
    }
    rtf += ' ';
    rtf += QByteArray(reinterpret_cast<const char*>(data + kHead), qsizetype(size - kHead)).toHex();
    return rtf + "}}";
}

void checkImages(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QImage image = document.resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()))
                                     .value<QImage>();
            if (image.isNull() || !tsln::rtf::isPictureSizeAllowed(image.width(), image.height()))
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray rtf = documentOf(data, size);
    if (rtf.isEmpty())
        return 0;
    QTextDocument document;
    tsln::rtf::RtfReader reader;
    reader.read(rtf, &document);
    checkImages(document);
    // Drawn as the editor shows it: laid out to a width and painted.
    document.setTextWidth(400);
    QImage view(400, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&view);
    document.drawContents(&painter, QRectF(0, 0, 400, 300));
    return 0;
}
