#pragma once

#include <QByteArray>
#include <QList>

namespace tsln::test
{

// A small, valid picture file whose header declares a size far beyond any letter's picture:
// what a decoder would allocate if it trusted the header.
struct OversizedPicture {
    const char* format; // "JPEG", "PNG", "GIF", "BMP"
    QByteArray file;
};

// One of each format, 60000 by 60000 pixels as declared; the pixels themselves are a few bytes.
QList<OversizedPicture> oversizedPictures();

} // namespace tsln::test
