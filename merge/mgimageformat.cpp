// The description of one picture that OnImageFormat sees, and how pictures are recognised.

#include "merge/mgpicture.h"

#include <algorithm>
#include <cmath>

namespace mg
{

TMgImageFormat::TMgImageFormat(uint16_t width, uint16_t height)
    : WidthMM(width * kMmPerPixel)
    , HeightMM(height * kMmPerPixel)
    , Width(width)
    , Height(height)
{
}

void TMgImageFormat::SetBorder(uint8_t style, uint16_t color, float width)
{
    BorderStyle = style;
    BorderWidth = width;
    // Borders are at most 3.5 points wide; what the width word can hold is one byte.
    const double points = std::min(static_cast<double>(width), 3.5);
    const auto twips = static_cast<uint8_t>(static_cast<long>(std::nearbyint(points * 20)) & 0xFF);
    BorderWidthTwips = twips > 75 ? 75 : twips;
    if (BorderWidthTwips == 0)
        BorderStyle = 0;
    BorderColor = color;
}

TMgPictureKind SniffPicture(std::string_view bytes)
{
    const auto startsWith
        = [bytes](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
    if (startsWith("\xFF\xD8\xFF"))
        return TMgPictureKind::Jpeg;
    if (startsWith("\x89PNG"))
        return TMgPictureKind::Png;
    if (startsWith("GIF8"))
        return TMgPictureKind::Gif;
    if (startsWith("BM"))
        return TMgPictureKind::Bmp;
    if (startsWith(std::string_view("\0\0\1\0", 4)))
        return TMgPictureKind::Icon;
    return TMgPictureKind::Unknown;
}

} // namespace mg
