#pragma once

// The decoder the letter merge gives the merge engine for pictures: JPEG stays as it is (libjpeg
// reads its size), PNG, GIF, bitmaps and icons are read by Qt and written into letters as PNG.

#include "merge/mgpicture.h"

namespace tsln::letters
{

class PictureDecoder : public mg::TMgPictureDecoder
{
public:
    bool Decode(mg::TMgPictureKind kind, std::string_view bytes, mg::TMgDecodedPicture& out) const override;
};

} // namespace tsln::letters
