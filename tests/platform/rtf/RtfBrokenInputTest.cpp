/*
 * Checks how RtfReader handles damaged RTF in its two modes. One table of faulty inputs drives two
 * parameterised tests: a lenient read must return true, record an error and leave the readable
 * text, and a strict read (setStrict(true) before read) must return false with the same error
 * fragment. Two further tests show that strict mode does not count unknown control words or
 * destinations as faults, and that a fixture letter cut at many points still reads leniently.
 */
#include "platform/rtf/RtfReader.h"

#include <QFile>
#include <QTextDocument>

#include <gtest/gtest.h>

using tsln::rtf::RtfReader;

namespace
{

// One damaged input. Its name, once sanitised, also names the generated tests, and error is
// matched as a substring of errorString(), not as the whole message.
struct BrokenCase {
    const char* name;
    QByteArray rtf;
    const char* lenientText; // what a lenient read still shows
    const char* error; // part of the error text in both modes
};

// Users' letters come from many writers; each of these faults is read past when lenient and
// stops the reading when strict, with the same message.
const BrokenCase kBroken[] = {
    { "group never closed", "{\\rtf1\\ansi Hello {\\b bold", "Hello bold", "open group" },
    { "closing brace too many", "{\\rtf1\\ansi Hello\\par}}", "Hello", "after the end" },
    { "text after the document", "{\\rtf1\\ansi Hello\\par} trailing", "Hello", "after the end" },
    { "bad hex escape", "{\\rtf1\\ansi caf\\'zz done}", "cafzz done", "hexadecimal escape" },
    { "binary data past the end", "{\\rtf1\\ansi A{\\pict\\pngblip\\bin500 abc}}", "A", "past the end" },
    { "picture hex with a stray letter", "{\\rtf1\\ansi A{\\pict\\pngblip 89504g}B}", "AB",
        "not hexadecimal" },
    { "picture data that is no picture", "{\\rtf1\\ansi A{\\pict\\pngblip 0102}B}", "AB",
        "picture cannot be read" },
    { "picture without a kind", "{\\rtf1\\ansi A{\\pict 0102}B}", "AB", "picture cannot be read" },
    { "number out of range", "{\\rtf1\\ansi\\fs99999999999 A}", "A", "out of range" },
    { "backslash at the end", "{\\rtf1\\ansi A\\", "A", "Backslash at the end" },
    { "header word misspelt", "{\\rtfx\\ansi A}", "A", "Not an RTF document" },
};

// An empty fixture: each generated test gets one kBroken entry through GetParam().
class RtfBrokenInput : public ::testing::TestWithParam<BrokenCase>
{
};

} // namespace

TEST_P(RtfBrokenInput, LenientReadGoesOnAndReportsTheFault)
{
    const BrokenCase& c = GetParam();
    QTextDocument document;
    RtfReader reader;
    // The lenient read still returns true. The fault shows only through hasError() and
    // errorString().
    EXPECT_TRUE(reader.read(c.rtf, &document));
    EXPECT_TRUE(reader.hasError());
    EXPECT_TRUE(reader.errorString().contains(QLatin1String(c.error))) << reader.errorString().toStdString();
    // trimmed() ignores whitespace at either end, such as the paragraph end left by \par. For
    // example, "bad hex escape" keeps the bad escape's letters as text, giving "cafzz done".
    EXPECT_EQ(c.lenientText, document.toPlainText().trimmed().toStdString());
}

TEST_P(RtfBrokenInput, StrictReadStopsWithTheSameFault)
{
    const BrokenCase& c = GetParam();
    QTextDocument document;
    RtfReader reader;
    // Strict mode has to be set before read; then the same fault ends the read with false.
    reader.setStrict(true);
    EXPECT_FALSE(reader.read(c.rtf, &document));
    EXPECT_TRUE(reader.hasError());
    EXPECT_TRUE(reader.errorString().contains(QLatin1String(c.error))) << reader.errorString().toStdString();
}

// The third argument turns each case's name into a test name.
INSTANTIATE_TEST_SUITE_P(Cases, RtfBrokenInput, ::testing::ValuesIn(kBroken),
    [](const ::testing::TestParamInfo<BrokenCase>& info) {
        // gtest names may hold only letters, digits and underscores, so "group never closed"
        // becomes "group_never_closed". The cast to unsigned char keeps isalnum defined for bytes
        // above 127.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Unknown words are skipped, a \* destination is dropped with its text ("x"), and an unknown plain
// group keeps its text ("B"). That leaves exactly "ABC", with no trimming.
TEST(RtfReaderStrict, UnknownWordsAndDestinationsAreNoFault)
{
    QTextDocument document;
    RtfReader reader;
    reader.setStrict(true);
    EXPECT_TRUE(
        reader.read("{\\rtf1\\ansi\\newword12 A{\\*\\newdest x}{\\newgroup B}\\xyz C\\par}", &document));
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ("ABC", document.toPlainText().toStdString());
}

// A letter cut short anywhere (a failed save, a truncated database field) still reads: what
// comes before the cut is shown, and the fault is reported, not fatal.
TEST(RtfReaderLenient, LetterCutShortAnywhereStillReads)
{
    QFile file(QStringLiteral(TSLN_FIXTURES_DIR "/rtf/corpus/letter_shapes.rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray letter = file.readAll();
    const qsizetype dear = letter.indexOf("Dear");
    ASSERT_GT(dear, 0);
    // Cuts fall at byte 5, 66, 127 and so on, each 61 bytes further on. None reaches the letter's
    // end, so every cut is unfinished and hasError() is expected each time.
    for (qsizetype cut = 5; cut < letter.size(); cut += 61) {
        SCOPED_TRACE(cut);
        QTextDocument document;
        RtfReader reader;
        EXPECT_TRUE(reader.read(letter.left(cut), &document));
        EXPECT_TRUE(reader.hasError());
        // left(cut) keeps bytes 0 to cut-1, so "Dear" at dear to dear+3 is whole from cut dear+4
        // on. Demanding more than that gives one byte to spare.
        if (cut > dear + 4) {
            EXPECT_TRUE(document.toPlainText().contains(QLatin1String("Dear")));
        }
    }
}
