#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QVariantMap>

namespace tsln::rtf
{

// One {\pict} group: its kind word, its size words and its data as the RTF held it.
struct PictureData {
    QByteArray kind; // "pngblip", "jpegblip", "dibitmap", "wbitmap", "wmetafile", "emfblip", ...
    int kindParam = 0;
    QByteArray bytes;
    int picw = 0, pich = 0;
    int picwgoal = 0, pichgoal = 0;
    int scalex = 100, scaley = 100;
    int cropl = 0, cropt = 0, cropr = 0, cropb = 0;
    int wbmbitspixel = 1, wbmplanes = 1, wbmwidthbytes = 0;

    bool isMetafile() const;
    // The size words, to be kept with the picture and written back.
    QVariantMap words() const;
    static PictureData fromWords(const QVariantMap& words);
    // The {\pict ...} group: kind, size words and the bytes in hexadecimal.
    QByteArray rtfGroup() const;
    // Whether a control word belongs to a picture group; sets the field when it does.
    bool takeWord(const QByteArray& word, bool hasParam, int param);
};

// Pictures in letters are logos, signatures and scans of a page at most (a page at 400 dots per
// inch fits). A picture that declares more pixels, which a file of a few bytes can, is refused
// before its pixels are allocated.
inline constexpr qint64 kMaxPicturePixels = 4096 * 4096;
bool isPictureSizeAllowed(qint64 width, qint64 height);

// Decodes bytes of the named format (never guessed from the data); a null image when they cannot
// be read or declare a size beyond the bound.
QImage readBoundedImage(const QByteArray& bytes, const char* format);

// The picture as an image (cropped), or a null image when the data cannot be decoded. A
// metafile becomes an empty frame of its size: nothing here draws metafiles.
QImage decodePicture(const PictureData& picture);
// The size the picture is shown at, in twips, after scaling and cropping.
QSizeF shownSizeTwips(const PictureData& picture, const QImage& image);

} // namespace tsln::rtf
