#pragma once

// Pictures in letters: FIMG of a file name, a picture field or a function's picture result is
// written as an RTF picture group. The engine reads no image formats itself: it recognises a
// picture by its first bytes and asks the program's decoder for its size and for bytes an RTF
// reader takes (PNG, or a JPEG unchanged). Before writing, OnImageFormat may change the size,
// the scale and the border of each picture.
//
//   rtf.SetPictureDecoder(std::make_shared<PictureDecoder>());
//   rtf.OnImageFormat = [](int index, mg::TMgImageFormat*& f) { f->SetBorder(1, 0, 1.5f); };

#include "merge/mgconsts.h"
#include "merge/mgdataset.h"
#include "merge/mgfunc.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace mg
{

class TMgBaseRTFReport;

// The picture formats recognised by their first bytes.
enum class TMgPictureKind { Unknown, Jpeg, Png, Gif, Bmp, Icon };

TMgPictureKind SniffPicture(std::string_view bytes);

// What a decoder makes of a picture: its size in pixels and the bytes to write.
struct TMgDecodedPicture {
    enum class Blip { Png, Jpeg };
    int Width = 0;
    int Height = 0;
    Blip Format = Blip::Png;
    std::string Bytes;
};

// Supplied by the program. Decode answers false for data it cannot read.
class TMgPictureDecoder
{
public:
    virtual ~TMgPictureDecoder() = default;
    virtual bool Decode(TMgPictureKind kind, std::string_view bytes, TMgDecodedPicture& out) const = 0;
};

// The size, scale and border of one picture, offered to OnImageFormat before it is written.
class TMgImageFormat
{
public:
    // Millimetres per pixel as the letters have always measured them (near 25.4 / 96).
    static constexpr double kMmPerPixel = 0.264596930676;

    TMgImageFormat(uint16_t width, uint16_t height);

    // Style 0 none, 1 single, 2 double, 3 thick, 4 shadowed, 5 dotted, 6 hairline; color is an
    // index into the template's colour table; width in points (at most 3.5 are written). A width
    // that comes to 0 twips leaves no border.
    void SetBorder(uint8_t style, uint16_t color, float width);

    double WidthMM;
    double HeightMM;
    uint16_t Width;
    uint16_t Height;
    int16_t ScaleX = 100;
    int16_t ScaleY = 100;
    uint8_t BorderStyle = 0;
    float BorderWidth = 0;
    uint16_t BorderColor = 0;
    uint8_t BorderWidthTwips = 0;
};

// formatIndex: the second argument of FIMG. The handler may change the object or point the
// parameter at one of its own, which stays its own to free.
using TMgOnImageFormat = std::function<void(int formatIndex, TMgImageFormat*& imageFormat)>;

// What the program sets on the component for pictures.
class TMgPictureSettings
{
public:
    TMgOnImageFormat OnImageFormat;

    const TMgPictureDecoder* PictureDecoder() const { return m_decoder.get(); }
    void SetPictureDecoder(std::shared_ptr<const TMgPictureDecoder> decoder)
    {
        m_decoder = std::move(decoder);
    }

private:
    std::shared_ptr<const TMgPictureDecoder> m_decoder;
};

// Writes pictures into the report's current output.
class TMgPictureWriter
{
public:
    TMgPictureWriter(TMgBaseRTFReport& report, const TMgPictureSettings& settings);

    // FIMG of a value: the file it names. A file that cannot be read or decoded writes the text
    // "#Can't load file " and the name instead; the merge goes on. Codes follow either.
    void WritePictureFile(const std::string& fileName, const TMgFormatSpec& spec, std::string_view codes);
    // FIMG of a field, or a picture field under any format. Only byte fields hold pictures; a
    // NULL or empty one writes nothing but the codes.
    void WritePictureField(TMgField& field, const TMgFormatSpec& spec, std::string_view codes);
    // A function's picture result (source names it in the placeholder); the caller writes codes.
    void WritePicture(const TMgPicture* picture, const TMgFormatSpec& spec, const std::string& source);

private:
    void writeBytes(std::string_view bytes, const TMgFormatSpec& spec, const std::string& source);
    bool decode(std::string_view bytes, TMgDecodedPicture& out) const;
    void writePlaceholder(const std::string& source);
    std::string header(const TMgDecodedPicture& picture, const TMgFormatSpec& spec);
    std::string borderWords(TMgImageFormat& format);
    void writeData(const std::string& bytes);

    TMgBaseRTFReport& m_report;
    const TMgPictureSettings& m_settings;
};

} // namespace mg
