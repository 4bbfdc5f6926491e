// The letters' picture decoder, alone and inside a merge: each picture file of the fixtures
// gives its size and the bytes letters hold; data nobody can read gives the placeholder.

#include "letters/PictureDecoder.h"

#include "merge/mgrtf.h"
#include "tests/support/OversizedPictures.h"
#include "tests/support/TempFolder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using mg::TMgDecodedPicture;
using mg::TMgPictureKind;
using tsln::letters::PictureDecoder;

namespace
{

// Builds the path under the compile-time TSLN_FIXTURES_DIR, in its merge/pictures folder, and adds
// the bare file name.
QString fixture(const char* name)
{
    return QStringLiteral(TSLN_FIXTURES_DIR "/merge/pictures/") + QLatin1String(name);
}

std::string readFixture(const char* name)
{
    QFile file(fixture(name));
    // EXPECT_TRUE, not ASSERT_TRUE: a file that fails to open is recorded as a failure, but the
    // function still returns and the caller goes on with whatever readAll answers.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

// One fixture with what decoding it must give. Width and height are also used later to build the
// picture's expected goal sizes inside a letter.
struct PictureCase {
    const char* file;
    TMgPictureKind kind;
    int width;
    int height;
    TMgDecodedPicture::Blip blip;
    bool unchanged; // the bytes go into letters as the file holds them
};

// JPEG and PNG files are expected to pass through byte for byte with their own blip. GIF, BMP and
// ICO are expected as PNG blips, so their unchanged flag is false.
const PictureCase kPictures[] = {
    { "plain.jpg", TMgPictureKind::Jpeg, 40, 30, TMgDecodedPicture::Blip::Jpeg, true },
    { "exif.jpg", TMgPictureKind::Jpeg, 24, 16, TMgDecodedPicture::Blip::Jpeg, true },
    { "picture.png", TMgPictureKind::Png, 10, 6, TMgDecodedPicture::Blip::Png, true },
    { "picture.gif", TMgPictureKind::Gif, 12, 8, TMgDecodedPicture::Blip::Png, false },
    { "picture.bmp", TMgPictureKind::Bmp, 9, 5, TMgDecodedPicture::Blip::Png, false },
    { "picture.ico", TMgPictureKind::Icon, 16, 16, TMgDecodedPicture::Blip::Png, false },
};

} // namespace

TEST(PictureDecoder, eachFormatGivesItsSizeAndLetterBytes)
{
    const PictureDecoder decoder;
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.file);
        const std::string bytes = readFixture(c.file);
        // The sniffed kind is asserted first, so Decode below gets the kind SniffPicture reads
        // from the bytes, as a merge would pass it.
        ASSERT_EQ(mg::SniffPicture(bytes), c.kind);
        TMgDecodedPicture out;
        ASSERT_TRUE(decoder.Decode(c.kind, bytes, out));
        EXPECT_EQ(out.Width, c.width);
        EXPECT_EQ(out.Height, c.height);
        EXPECT_EQ(out.Format, c.blip);
        // Kept pictures must equal the file exactly. The continue skips the re-encoding checks,
        // which only apply to converted formats.
        if (c.unchanged) {
            EXPECT_EQ(out.Bytes, bytes);
            continue;
        }
        // Re-encoded: the same picture as PNG, its blue corner and red rest kept.
        QImage png;
        ASSERT_TRUE(png.loadFromData(QByteArray::fromStdString(out.Bytes), "PNG"));
        EXPECT_EQ(png.size(), QSize(c.width, c.height));
        EXPECT_GT(png.pixelColor(0, 0).blue(), 150);
        // The last column and row are size minus one: the 12x8 GIF reads pixel (11, 7).
        EXPECT_GT(png.pixelColor(c.width - 1, c.height - 1).red(), 150);
    }
}

TEST(PictureDecoder, unreadableDataIsRefused)
{
    const std::string jpeg = readFixture("plain.jpg");
    const std::string gif = readFixture("picture.gif");
    // Bytes are held by value, so the substrings cut from the fixtures live as long as the array.
    const struct {
        const char* name;
        TMgPictureKind kind;
        std::string bytes;
    } cases[] = {
        { "JPEG start and nothing else", TMgPictureKind::Jpeg, "\xFF\xD8\xFF" },
        { "JPEG cut inside its header", TMgPictureKind::Jpeg, jpeg.substr(0, 30) },
        { "JPEG start with garbage", TMgPictureKind::Jpeg, "\xFF\xD8\xFF not a jpeg at all, not at all" },
        { "GIF cut after its header", TMgPictureKind::Gif, gif.substr(0, 13) },
        { "bitmap start with garbage", TMgPictureKind::Bmp, "BM garbage garbage garbage garbage" },
        { "a GIF called a JPEG", TMgPictureKind::Jpeg, gif },
        { "a JPEG called a GIF", TMgPictureKind::Gif, jpeg },
        { "unknown", TMgPictureKind::Unknown, readFixture("garbage.bin") },
    };
    const PictureDecoder decoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMgDecodedPicture out;
        EXPECT_FALSE(decoder.Decode(c.kind, c.bytes, out));
    }
}

// A header may declare any size: a picture of more pixels than any letter's picture is refused
// before it is allocated, whatever its format.
TEST(PictureDecoder, hugeDeclaredSizesAreRefused)
{
    const PictureDecoder decoder;
    for (const tsln::test::OversizedPicture& picture : tsln::test::oversizedPictures()) {
        SCOPED_TRACE(picture.format);
        const std::string bytes = picture.file.toStdString();
        TMgDecodedPicture out;
        // The kind passed is whatever SniffPicture reads from each oversized file, and each must
        // still make Decode answer false.
        EXPECT_FALSE(decoder.Decode(mg::SniffPicture(bytes), bytes, out));
    }
}

namespace
{

class PictureLetters : public ::testing::Test
{
protected:
    // Every test of this fixture merges through a TMgRTF that has a PictureDecoder set before its
    // first merge.
    PictureLetters() { rtf.SetPictureDecoder(std::make_shared<PictureDecoder>()); }

    // Merges a template whose FIMG names the file.
    std::string mergePicture(const QString& file, bool binary)
    {
        // Tests call this in loops, so the variable list is cleared first; otherwise a "photo"
        // line from an earlier call would stay in it.
        rtf.VarList().Clear();
        rtf.VarList().AddVariable("photo", file.toStdString());
        mg::TMgRTFOptions options = rtf.Options();
        // With eoGraphicsBinary the picture is expected as \binN followed by raw bytes; without
        // it, as hex pairs. The letter test builds both shapes.
        binary ? options.include(mg::TMgRTFOption::eoGraphicsBinary)
               : options.exclude(mg::TMgRTFOption::eoGraphicsBinary);
        rtf.SetOptions(options);
        const QString name = folder.file(QStringLiteral("template.rtf"));
        QFile templ(name);
        EXPECT_TRUE(templ.open(QIODevice::WriteOnly));
        // In the file the tag sits between double backslashes inside brackets, so a result check
        // can find the picture group between "[" and "]".
        templ.write("{\\rtf1 [\\\\FIMG(photo)\\\\]}");
        templ.close();
        rtf.SetInFile(name.toStdString());
        mg::MemoryStream out;
        // No data sets are passed: the file name reaches the tag only through the "photo"
        // variable.
        rtf.ExecuteToStream({}, out);
        return out.data();
    }

    tsln::test::TempFolder folder;
    mg::TMgRTF rtf;
};

std::string hexPairs(const std::string& bytes)
{
    // Uppercase hex, two digits per byte: the bytes 0x89 0x50 give "8950".
    return QByteArray::fromStdString(bytes).toHex().toUpper().toStdString();
}

} // namespace

TEST_F(PictureLetters, picturesOfEveryFormatInALetter)
{
    const PictureDecoder decoder;
    for (const PictureCase& c : kPictures) {
        for (bool binary : { false, true }) {
            SCOPED_TRACE(std::string(c.file) + (binary ? " raw" : " hex"));
            TMgDecodedPicture expected;
            ASSERT_TRUE(decoder.Decode(c.kind, readFixture(c.file), expected));
            // Raw form: "\bin", the byte count, one space, then the bytes. Hex form: a space, then
            // the pairs.
            const std::string data = binary
                ? "\\bin" + std::to_string(expected.Bytes.size()) + " " + expected.Bytes
                : " " + hexPairs(expected.Bytes);
            // Goal sizes are the pixel sizes times 15, so the 40x30 JPEG expects
            // \picwgoal600\pichgoal450. The group ends with "\r}".
            const std::string group = "{\\pict\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0"
                                      "\\piccropb0\\picw"
                + std::to_string(c.width) + "\\pich" + std::to_string(c.height) + "\\picwgoal"
                + std::to_string(c.width * 15) + "\\pichgoal" + std::to_string(c.height * 15)
                + (c.blip == TMgDecodedPicture::Blip::Jpeg ? "\\jpegblip" : "\\pngblip") + data + "\r}";
            EXPECT_EQ(mergePicture(fixture(c.file), binary), "{\\rtf1 [" + group + "]}");
        }
    }
}

TEST_F(PictureLetters, unreadableFilesLeaveAMarkAndTheLetterGoesOn)
{
    // garbage.bin cannot be decoded and missing.png does not exist. Either way the tag becomes
    // "#Can't load file" and the full path, and the run still counts as succeeded.
    for (const char* name : { "garbage.bin", "missing.png" }) {
        SCOPED_TRACE(name);
        const QString file = fixture(name);
        EXPECT_EQ(mergePicture(file, true), "{\\rtf1 [#Can't load file " + file.toStdString() + "]}");
        EXPECT_TRUE(rtf.LastRunSucceeded());
    }
}
