// Pictures merged into letters: recognising the data, the picture group with its sizes, scale
// and border, raw and hexadecimal data, and the mark left where nothing can read the data.

#include "MergeTestSupport.h"

#include "merge/mgmemdataset.h"
#include "merge/mgpicture.h"

using namespace mg;
using namespace mgtest;

namespace
{

// The explicit length keeps the embedded zero bytes, which would otherwise end the literal early.
const std::string kJfif = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + "{jpeg}";
// As above: twelve bytes, zero bytes included.
const std::string kExif = std::string("\xFF\xD8\xFF\xE1\x00\x10"
                                      "Exif\x00\x00",
                              12)
    + "jpeg";
const std::string kPng = "\x89PNG\r\n\x1A\n png";
const std::string kGif = "GIF89a gif";
const std::string kBmp = "BM bmp";
// Without the length, the leading zero bytes would leave only " ico".
const std::string kIcon = std::string("\0\0\1\0", 4) + " ico";
// These bytes match no known kind, so the decoder must never be asked about them.
const std::string kGarbage = "not a picture at all";
// Recognised by its first bytes, but the decoder cannot read it.
const std::string kBrokenGif = "GIF89a broken";

// A decoder for the engine's tests: every kind has a size of its own; JPEG passes through and
// the rest become "PNG:" and the original bytes. It remembers what it was asked.
class FakeDecoder : public TMgPictureDecoder
{
public:
    // The size depends only on the kind's enum value. The expected words in
    // theFirstBytesChooseTheReader rely on it: a PNG, for instance, gives 30 by 7.
    bool Decode(TMgPictureKind kind, std::string_view bytes, TMgDecodedPicture& out) const override
    {
        // The kind is recorded before the failure check, so the broken GIF still shows up as
        // asked.
        asked.push_back(kind);
        if (bytes == kBrokenGif)
            return false;
        out.Width = 10 + 10 * static_cast<int>(kind);
        out.Height = 5 + static_cast<int>(kind);
        out.Format
            = kind == TMgPictureKind::Jpeg ? TMgDecodedPicture::Blip::Jpeg : TMgDecodedPicture::Blip::Png;
        // JPEG bytes are returned unchanged. Every other kind gets a "PNG:" prefix, so the
        // expected hex shows the picture went through the decoder.
        out.Bytes = kind == TMgPictureKind::Jpeg ? std::string(bytes) : "PNG:" + std::string(bytes);
        return true;
    }
    // This is mutable because Decode is const.
    mutable std::vector<TMgPictureKind> asked;
};

// Uppercase hex pairs, two per byte. Going through unsigned char makes 0xFF print as "FF" rather
// than a sign-extended value.
std::string hex(const std::string& bytes)
{
    std::string out;
    char pair[3];
    for (unsigned char b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        out += pair;
    }
    return out;
}

// Every picture group opens with full scale and no cropping, before its size and picture word.
const std::string kPictStart
    = "{\\pict\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0\\piccropb0";

class Pictures : public ::testing::Test
{
protected:
    // PHOTO holds bytes, NAME text, and LOGO a graphic.
    Pictures()
        : consumer("CONSUMER",
            { { "PHOTO", TMgFieldType::ftBlob }, { "NAME", TMgFieldType::ftString },
                { "LOGO", TMgFieldType::ftGraphic } })
    {
        // Members are set up in declaration order before the constructor body runs, so the decoder
        // already exists here. The fixture keeps its own pointer so tests can read what it was
        // asked.
        rtf.SetPictureDecoder(decoder);
        // Each test starts with hexadecimal picture data.
        binary(false);
    }
    void binary(bool on)
    {
        // The options are read, changed and written back, so the other options are left as they
        // were.
        TMgRTFOptions options = rtf.Options();
        on ? options.include(TMgRTFOption::eoGraphicsBinary)
           : options.exclude(TMgRTFOption::eoGraphicsBinary);
        rtf.SetOptions(options);
    }
    void photo(TMgMemCell bytes)
    {
        // Each row holds the given bytes, the name "Ann" and an empty LOGO.
        consumer.AppendRow({ std::move(bytes), std::string("Ann"), TMgMemCell() });
    }
    std::string merge(const std::string& body) { return mergeBody(rtf, dir, body, { &consumer }); }
    // The document gets a font table and a colour table with red at index 1 and blue at index 2,
    // ready for the border cases.
    std::string mergeWithColours(const std::string& body)
    {
        const std::string head = "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;"
                                 "\\red0\\green0\\blue255;}";
        return mergeText(rtf, dir, head + body + "}", { &consumer });
    }

    TempDir dir;
    TMgRTF rtf;
    TMgMemDataSet consumer;
    std::shared_ptr<FakeDecoder> decoder = std::make_shared<FakeDecoder>();
};

} // namespace

// For each picture, the first bytes choose the kind passed to the decoder. The width and height
// shown are fifteen times the decoder's pixels: 20 by 6 becomes 300 by 90.
TEST_F(Pictures, theFirstBytesChooseTheReader)
{
    const struct {
        const char* name;
        std::string bytes;
        TMgPictureKind kind;
        std::string written; // the picture word and its size, or the mark left instead
    } cases[] = {
        { "JFIF JPEG", kJfif, TMgPictureKind::Jpeg, "\\picw20\\pich6\\picwgoal300\\pichgoal90\\jpegblip" },
        { "Exif JPEG", kExif, TMgPictureKind::Jpeg, "\\picw20\\pich6\\picwgoal300\\pichgoal90\\jpegblip" },
        { "PNG", kPng, TMgPictureKind::Png, "\\picw30\\pich7\\picwgoal450\\pichgoal105\\pngblip" },
        { "GIF", kGif, TMgPictureKind::Gif, "\\picw40\\pich8\\picwgoal600\\pichgoal120\\pngblip" },
        { "BMP", kBmp, TMgPictureKind::Bmp, "\\picw50\\pich9\\picwgoal750\\pichgoal135\\pngblip" },
        { "icon", kIcon, TMgPictureKind::Icon, "\\picw60\\pich10\\picwgoal900\\pichgoal150\\pngblip" },
        { "GIF the decoder cannot read", kBrokenGif, TMgPictureKind::Gif, "#Can't load file PHOTO" },
        { "garbage", kGarbage, TMgPictureKind::Unknown, "#Can't load file PHOTO" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh one-field set per case means each merge sees exactly one row.
        TMgMemDataSet one("CONSUMER", { { "PHOTO", TMgFieldType::ftBlob } });
        one.AppendRow({ c.bytes });
        // Clearing the record lets each case check only its own decoder calls.
        decoder->asked.clear();
        // The C++ escapes leave the template text <\\FIMG(a.PHOTO)\\>.
        const std::string merged = mergeBody(rtf, dir, "<\\\\FIMG(a.PHOTO)\\\\>", { &one });
        EXPECT_NE(merged.find(c.written), std::string::npos) << merged;
        // Unknown bytes must not reach the decoder at all. Every other kind is asked exactly once.
        const std::vector<TMgPictureKind> asked = c.kind == TMgPictureKind::Unknown
            ? std::vector<TMgPictureKind> {}
            : std::vector<TMgPictureKind> { c.kind };
        EXPECT_EQ(decoder->asked, asked);
    }
}

TEST_F(Pictures, dataAsHexPairsOrRawBytes)
{
    photo(kJfif);
    const std::string head = kPictStart + "\\picw20\\pich6\\picwgoal300\\pichgoal90\\jpegblip";
    // The hex data follows a space and ends with a carriage return before the group closes.
    EXPECT_EQ(merge("<\\\\FIMG(a.PHOTO)\\\\>"), "<" + head + " " + hex(kJfif) + "\r}>");
    binary(true);
    // Raw bytes go out unchanged, braces and all: \bin says how many there are.
    EXPECT_EQ(merge("<\\\\FIMG(a.PHOTO)\\\\>"),
        "<" + head + "\\bin" + std::to_string(kJfif.size()) + " " + kJfif + "\r}>");
}

// The metafile option must not alter the output for a JPEG: the merge is byte for byte the same as
// without it.
TEST_F(Pictures, theMetafileOptionChangesNothing)
{
    photo(kJfif);
    const std::string plain = merge("<\\\\FIMG(a.PHOTO)\\\\>");
    TMgRTFOptions options = rtf.Options();
    options.include(TMgRTFOption::eoGraphicsWmfCompatible);
    rtf.SetOptions(options);
    EXPECT_EQ(merge("<\\\\FIMG(a.PHOTO)\\\\>"), plain);
}

// Pictures come from a file named by a variable, a missing file, a field name with formatting
// inside it, and a function returning a picture. When nothing can be read, the mark names the
// source.
TEST_F(Pictures, eachSourceOfPictures)
{
    photo(kPng);
    const std::string file = dir.file("logo.gif");
    writeFile(file, kGif);
    rtf.VarList().AddVariable("logo", file);
    // The braces in this path must come out escaped in the mark.
    rtf.VarList().AddVariable("missing", dir.file("gone{1}.png"));
    auto functions = std::make_shared<TMgUDFList>();
    // SEAL takes exactly one argument. Its picture bytes are the argument's text.
    functions->AddFunction("SEAL", 1, 1, TMgUDFResultType::udfrTPicture,
        [](TMgEvalContext&, const TMgUDFArgs& args, int, TMgArg& result) {
            result.Picture->Bytes = args[0].Variable->GetAsString();
        });
    rtf.SetUDFList(functions);
    const std::string gifPicture
        = kPictStart + "\\picw40\\pich8\\picwgoal600\\pichgoal120\\pngblip " + hex("PNG:" + kGif) + "\r}";
    struct Case {
        const char* body;
        std::string merged;
    };
    // The formatting group inside the argument is written after the picture. SEAL with bytes no
    // kind matches leaves the mark with the expression, and SEAL with no bytes leaves nothing.
    for (const auto& c : std::vector<Case> {
             { "\\\\FIMG(logo)\\\\", gifPicture },
             { "\\\\FIMG(missing)\\\\", "#Can't load file " + EscapeRtfText(dir.file("gone{1}.png")) },
             { "\\\\FIMG({\\b logo})\\\\", gifPicture + "{\\b }" },
             { "\\\\FIMG(SEAL('GIF89a'))\\\\",
                 kPictStart + "\\picw40\\pich8\\picwgoal600\\pichgoal120\\pngblip " + hex("PNG:GIF89a")
                     + "\r}" },
             { "\\\\SEAL('junk')\\\\", "#Can't load file SEAL('junk')" },
             { "\\\\SEAL('')\\\\", "" },
         }) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(merge(c.body), c.merged);
    }
}

TEST_F(Pictures, onlyOrdinaryFilesOfPictureSizeAreRead)
{
    // A device never ends and a huge file would fill the memory: both leave the mark.
    const std::string big = dir.file("big.png");
    writeFile(big, kPng);
    // Growing the file to one byte past 16 MiB pads it with zeros while keeping the PNG start.
    std::filesystem::resize_file(big, 16 * 1024 * 1024 + 1);
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        { "device", "/dev/zero" },
        { "folder", dir.path().string() },
        { "over 16 MB", big },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rtf.VarList().AddVariable("source", c.path);
        EXPECT_EQ(merge("\\\\FIMG(source)\\\\"), "#Can't load file " + EscapeRtfText(c.path));
        // Clearing the variables lets the next case add "source" afresh.
        rtf.VarList().Clear();
    }
}

TEST_F(Pictures, fieldsWithoutAPicture)
{
    photo(TMgMemCell());
    photo(std::string());
    // This scans both rows, with the field name split by an italic group. The group stays in the
    // output even though the picture is empty.
    const std::string body = "\\\\SCAN(a)\\\\[\\\\FIMG(a.P{\\i HOTO})\\\\]\\\\ENDSCAN\\\\";
    EXPECT_EQ(merge(body), "[{\\i }][{\\i }]");
    // Only byte fields hold pictures.
    consumer.First();
    // A text field given to FIMG makes the merge fail with this error, not leave the mark.
    EXPECT_EQ(mergeError(rtf, dir, "\\\\FIMG(a.NAME)\\\\", { &consumer }), "Invalid class typecast");
}

TEST_F(Pictures, pictureFieldsNeedNoFormatFunction)
{
    // LOGO holds the BMP bytes, and the row leaves PHOTO empty.
    consumer.AppendRow({ TMgMemCell(), std::string("Ann"), kBmp });
    EXPECT_EQ(merge("\\\\a.LOGO\\\\"),
        kPictStart + "\\picw50\\pich9\\picwgoal750\\pichgoal135\\pngblip " + hex("PNG:" + kBmp) + "\r}");
}

// With no decoder, even a valid JPEG leaves the mark.
TEST_F(Pictures, withoutADecoderNothingIsReadable)
{
    rtf.SetPictureDecoder(nullptr);
    photo(kJfif);
    EXPECT_EQ(merge("\\\\FIMG(a.PHOTO)\\\\"), "#Can't load file PHOTO");
}

TEST_F(Pictures, imageFormatHandlerChangesSizeScaleAndBorder)
{
    photo(kPng); // 30 x 7 pixels from the fake decoder
    // For this object the cases below expect a shown size of 30 by 45.
    TMgImageFormat replacement(2, 3);
    replacement.ScaleY = 25;
    // The words of the picture group that a handler can change: the scale, the size shown and
    // what follows the picture word.
    const struct {
        // In the border cases, widths are twenty twips a point, so 1.5 gives 30, with 70 as the
        // most and nothing below what shows. The handler's colour 0 gives table entry 1, colour 1
        // gives entry 2, and a colour past the table gives entry 1. A handler that sets the
        // pointer to null keeps the defaults; one that points it at its own object uses that
        // object.
        const char* name;
        TMgOnImageFormat handler;
        const char* scale;
        const char* shown;
        const char* border;
    } cases[] = {
        { "no handler", nullptr, "100\\picscaley100", "450\\pichgoal105", "" },
        { "half as wide", [](int, TMgImageFormat*& f) { f->ScaleX = 50; }, "50\\picscaley100",
            "450\\pichgoal105", "" },
        { "shown twice the size", [](int, TMgImageFormat*& f) { f->WidthMM *= 2, f->HeightMM *= 2; },
            "100\\picscaley100", "900\\pichgoal210", "" },
        { "single border in red", [](int, TMgImageFormat*& f) { f->SetBorder(1, 0, 1.5f); },
            "100\\picscaley100", "450\\pichgoal105", "\\brdrs\\brdrw30\\brdrcf1" },
        { "dotted border in blue, too wide", [](int, TMgImageFormat*& f) { f->SetBorder(5, 1, 5); },
            "100\\picscaley100", "450\\pichgoal105", "\\brdrdot\\brdrw70\\brdrcf2" },
        { "border too thin to show", [](int, TMgImageFormat*& f) { f->SetBorder(3, 1, 0.02f); },
            "100\\picscaley100", "450\\pichgoal105", "" },
        { "colour beyond the table", [](int, TMgImageFormat*& f) { f->SetBorder(2, 99, 1); },
            "100\\picscaley100", "450\\pichgoal105", "\\brdrdb\\brdrw20\\brdrcf1" },
        { "no object at all", [](int, TMgImageFormat*& f) { f = nullptr; }, "100\\picscaley100",
            "450\\pichgoal105", "" },
        { "the handler's own object", [&replacement](int, TMgImageFormat*& f) { f = &replacement; },
            "100\\picscaley25", "30\\pichgoal45", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the previous handler. nullptr leaves none at all.
        rtf.OnImageFormat = c.handler;
        const std::string merged = mergeWithColours("\\\\FIMG(a.PHOTO)\\\\");
        // The expected words must appear together and in this order.
        const std::string words = std::string("{\\pict\\picscalex") + c.scale
            + "\\piccropl0\\piccropr0\\piccropt0\\piccropb0\\picw30\\pich7\\picwgoal" + c.shown + "\\pngblip"
            + c.border + " ";
        EXPECT_NE(merged.find(words), std::string::npos) << merged;
        // Borders take colours the template already has.
        EXPECT_NE(
            merged.find("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"), std::string::npos);
    }
}

// FIMG with no second argument passes index 0 to the handler. The second argument is passed as
// given.
TEST_F(Pictures, imageFormatHandlerGetsTheFormatIndex)
{
    photo(kPng);
    std::vector<int> indexes;
    rtf.OnImageFormat = [&indexes](int index, TMgImageFormat*&) { indexes.push_back(index); };
    merge("\\\\FIMG(a.PHOTO)\\\\\\\\FIMG(a.PHOTO,3)\\\\");
    EXPECT_EQ(indexes, (std::vector<int> { 0, 3 }));
}

// When the document has no colour table, a border adds one holding black after the font table, and
// the border uses its entry 1.
TEST_F(Pictures, borderWithoutColourTableAddsOne)
{
    photo(kPng);
    rtf.OnImageFormat = [](int, TMgImageFormat*& f) { f->SetBorder(6, 4, 1); };
    const std::string merged
        = mergeText(rtf, dir, "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\\\FIMG(a.PHOTO)\\\\}", { &consumer });
    const std::string tables = "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}{\\pict";
    EXPECT_EQ(merged.substr(0, tables.size()), tables);
    EXPECT_NE(merged.find("\\pngblip\\brdrhair\\brdrw20\\brdrcf1 "), std::string::npos) << merged;
}

// SetBorder keeps the points as asked, even 5, which becomes 70 twips. A width too thin to show
// sets style and twips to zero, and the colour is stored as given.
TEST(ImageFormat, setBorderWidths)
{
    const struct {
        float points;
        uint8_t style;
        uint8_t twips;
    } cases[] = {
        { 1.5f, 1, 30 },
        { 5, 1, 70 },
        { 0.02f, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        TMgImageFormat f(100, 50);
        f.SetBorder(1, 7, c.points);
        EXPECT_EQ(f.BorderStyle, c.style);
        EXPECT_EQ(f.BorderWidthTwips, c.twips);
        EXPECT_EQ(f.BorderWidth, c.points);
        EXPECT_EQ(f.BorderColor, 7);
    }
    TMgImageFormat f(100, 50);
    // The default size converts 100 by 50 to millimetres.
    EXPECT_DOUBLE_EQ(f.WidthMM, 26.4596930676);
    EXPECT_DOUBLE_EQ(f.HeightMM, 13.2298465338);
}
