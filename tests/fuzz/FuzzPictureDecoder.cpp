// The letters' picture decoder on the bytes of a picture file, recognised by its first bytes as
// the merge does. Whatever it accepts fits the picture bound, and the bytes it hands the letter
// are read by the letter's own picture reader within the same bound.

#include "FuzzQtApp.h"

#include "letters/PictureDecoder.h"
#include "platform/rtf/RtfPicture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    mg::TMgDecodedPicture out;
    if (!tsln::letters::PictureDecoder().Decode(mg::SniffPicture(bytes), bytes, out))
        return 0;
    if (!tsln::rtf::isPictureSizeAllowed(out.Width, out.Height) || out.Bytes.empty())
        std::abort();
    tsln::rtf::PictureData inLetter;
    inLetter.kind = out.Format == mg::TMgDecodedPicture::Blip::Jpeg ? "jpegblip" : "pngblip";
    inLetter.bytes = QByteArray::fromStdString(out.Bytes);
    const QImage shown = tsln::rtf::decodePicture(inLetter);
    if (!shown.isNull() && !tsln::rtf::isPictureSizeAllowed(shown.width(), shown.height()))
        std::abort();
    return 0;
}
