// Pictures as RTF picture groups: {\pict, the scale, the size in pixels and the size shown (at
// 96 pixels per inch), \pngblip or \jpegblip, an optional border, then the bytes as raw data
// after \bin or as hexadecimal pairs, a carriage return and the closing brace.

#include "merge/mgpicture.h"

#include "merge/mgbasereport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace mg
{

namespace
{

constexpr double kTwipsPerPixel = 15; // 1440 twips per inch at 96 pixels per inch
constexpr int kMaxPictureSide = 0xFFFF; // sizes are offered to OnImageFormat as 16-bit numbers
constexpr uintmax_t kMaxPictureFile = 16 * 1024 * 1024; // far above a scanned page

std::string number(long long n)
{
    return std::to_string(n);
}

long long twipsOfMm(double mm)
{
    return std::llround(std::nearbyint(mm / TMgImageFormat::kMmPerPixel * kTwipsPerPixel));
}

bool readWholeFile(const std::string& fileName, std::string& bytes)
{
    // Only an ordinary file of picture size: a device or a pipe named by a value never ends.
    std::error_code ec;
    const std::filesystem::path path(fileName);
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > kMaxPictureFile
        || ec)
        return false;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad())
        return false;
    bytes = s.str();
    return true;
}

bool isByteField(TMgFieldType type)
{
    return type == TMgFieldType::ftBlob || type == TMgFieldType::ftGraphic || type == TMgFieldType::ftMemo;
}

std::string colorLine(const TMgColor& c)
{
    return "\\red" + number(c.Red) + "\\green" + number(c.Green) + "\\blue" + number(c.Blue) + ";";
}

const char* borderWord(uint8_t style)
{
    static const char* const words[]
        = { "\\brdrs", "\\brdrdb", "\\brdrth", "\\brdrsh", "\\brdrdot", "\\brdrhair" };
    return style >= 1 && style <= 6 ? words[style - 1] : "";
}

std::string hexPairs(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex(bytes.size() * 2, '0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        hex[2 * i] = digits[b >> 4];
        hex[2 * i + 1] = digits[b & 0x0F];
    }
    return hex;
}

} // namespace

TMgPictureWriter::TMgPictureWriter(TMgBaseRTFReport& report, const TMgPictureSettings& settings)
    : m_report(report)
    , m_settings(settings)
{
}

void TMgPictureWriter::WritePictureFile(
    const std::string& fileName, const TMgFormatSpec& spec, std::string_view codes)
{
    std::string bytes;
    if (readWholeFile(fileName, bytes))
        writeBytes(bytes, spec, fileName);
    else
        writePlaceholder(fileName);
    m_report.WriteOutput(codes);
}

void TMgPictureWriter::WritePictureField(TMgField& field, const TMgFormatSpec& spec, std::string_view codes)
{
    if (!isByteField(field.DataType()))
        throw EMgError("Invalid class typecast");
    if (!field.IsNull()) {
        const std::string bytes = field.AsBytes();
        if (!bytes.empty())
            writeBytes(bytes, spec, field.FieldName());
    }
    m_report.WriteOutput(codes);
}

void TMgPictureWriter::WritePicture(
    const TMgPicture* picture, const TMgFormatSpec& spec, const std::string& source)
{
    if (picture && !picture->Bytes.empty())
        writeBytes(picture->Bytes, spec, source);
}

void TMgPictureWriter::writeBytes(
    std::string_view bytes, const TMgFormatSpec& spec, const std::string& source)
{
    TMgDecodedPicture picture;
    if (!decode(bytes, picture)) {
        writePlaceholder(source);
        return;
    }
    m_report.WriteOutput(header(picture, spec));
    writeData(picture.Bytes);
}

bool TMgPictureWriter::decode(std::string_view bytes, TMgDecodedPicture& out) const
{
    const TMgPictureKind kind = SniffPicture(bytes);
    const TMgPictureDecoder* decoder = m_settings.PictureDecoder();
    if (kind == TMgPictureKind::Unknown || !decoder || !decoder->Decode(kind, bytes, out))
        return false;
    return out.Width > 0 && out.Height > 0 && out.Width <= kMaxPictureSide && out.Height <= kMaxPictureSide
        && !out.Bytes.empty();
}

// Unreadable data leaves a visible mark in the letter instead of ending the merge.
void TMgPictureWriter::writePlaceholder(const std::string& source)
{
    m_report.WriteOutput(TMgBaseRTFReport::EscapeRtfText("#Can't load file " + source));
}

std::string TMgPictureWriter::header(const TMgDecodedPicture& picture, const TMgFormatSpec& spec)
{
    TMgImageFormat own(static_cast<uint16_t>(picture.Width), static_cast<uint16_t>(picture.Height));
    TMgImageFormat* format = &own;
    if (m_settings.OnImageFormat) {
        m_settings.OnImageFormat(spec.Width, format);
        if (!format)
            format = &own;
    }
    const std::string border = borderWords(*format);
    return "{\\pict\\picscalex" + number(format->ScaleX) + "\\picscaley" + number(format->ScaleY)
        + "\\piccropl0\\piccropr0\\piccropt0\\piccropb0\\picw" + number(picture.Width) + "\\pich"
        + number(picture.Height) + "\\picwgoal" + number(twipsOfMm(format->WidthMM)) + "\\pichgoal"
        + number(twipsOfMm(format->HeightMM))
        + (picture.Format == TMgDecodedPicture::Blip::Jpeg ? "\\jpegblip" : "\\pngblip") + border;
}

// The border colour is an entry of the template's colour table, found (or added) in the
// document's colour list. Without a colour table a border is black.
std::string TMgPictureWriter::borderWords(TMgImageFormat& format)
{
    const TMgColors& colors = m_report.Tables().lists().Colors;
    int colorIndex = 0;
    if (colors.empty()) {
        if (format.BorderStyle != 0)
            colorIndex = m_report.ColorIndex(colorLine(TMgColor {}));
    } else {
        if (format.BorderColor >= colors.size())
            format.SetBorder(format.BorderStyle, 0, format.BorderWidth);
        colorIndex = m_report.ColorIndex(colorLine(colors[format.BorderColor]));
    }
    std::string words = borderWord(format.BorderStyle);
    if (format.BorderStyle != 0)
        words += "\\brdrw" + number(format.BorderWidthTwips) + "\\brdrcf" + number(colorIndex);
    return words;
}

void TMgPictureWriter::writeData(const std::string& bytes)
{
    if (m_report.Options().contains(TMgRTFOption::eoGraphicsBinary)) {
        m_report.WriteOutput("\\bin" + number(static_cast<long long>(bytes.size())) + " ");
        m_report.WriteOutput(bytes);
    } else {
        m_report.WriteOutput(" " + hexPairs(bytes));
    }
    m_report.WriteOutput("\r}");
}

} // namespace mg
