// Inserting a whole RTF document into a letter: its tables join the letter's, its body is
// renumbered to them.

#include "merge/mgrtf.h"

#include <gtest/gtest.h>

using namespace mg;

namespace
{

// The inserted document numbers its fonts, colours and styles from zero, so each number must be
// remapped once its table entries join the letter's; its info group must not reach the output.
const std::string kInserted = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times;}{\\f1 Courier;}}"
                              "{\\colortbl;\\red0\\green0\\blue255;\\red255\\green0\\blue0;}"
                              "{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0 Heading;}}{\\info{\\title x}}"
                              "\\pard\\s1\\f1\\cf1 Hello\\cf2  World\\par\\pard\\plain Second\\par}";

class RtfInsertion : public ::testing::Test
{
protected:
    // The letter's own tables: one font, the empty default colour plus red, and one style.
    RtfInsertion()
    {
        rtf.Tables().edit().FontList = { "{\\f0 Arial;}" };
        rtf.Tables().edit().ColorList = { ";", "\\red255\\green0\\blue0;" };
        rtf.Tables().edit().StyleList = { "{\\s0 Normal;}" };
    }
    std::string insert(const std::string& text)
    {
        MemoryStream out;
        rtf.InsertRtfText(out, text);
        return out.data();
    }
    TMgRTF rtf;
};

} // namespace

TEST_F(RtfInsertion, bodyIsRenumberedToTheLettersTables)
{
    // Times and Courier become f1 and f2. Blue is appended as cf2, red matches the letter's cf1,
    // and both styles are appended with \sbasedon renumbered. \deff0 becomes the leading \f1, and
    // \f1 is repeated after \plain.
    EXPECT_EQ(
        insert(kInserted), "{\\f1 \\pard\\s2\\f2\\cf2 Hello\\cf1  World\\par\\pard\\plain \\f1 Second}");
    EXPECT_EQ(rtf.Tables().lists().FontList,
        (TMgTableLines { "{\\f0 Arial;}", "{\\f1\\froman Times;}", "{\\f2 Courier;}" }));
    EXPECT_EQ(rtf.Tables().lists().ColorList,
        (TMgTableLines { ";", "\\red255\\green0\\blue0;", "\\red0\\green0\\blue255;" }));
    EXPECT_EQ(rtf.Tables().lists().StyleList,
        (TMgTableLines { "{\\s0 Normal;}", "{\\s1 Normal;}", "{\\s2\\sbasedon1 Heading;}" }));
}

TEST_F(RtfInsertion, lastParagraphMarkStaysOnlyWhenAsked)
{
    const std::string doc = "{\\rtf1 One\\par Two\\par\r\n}";
    // The \rtf1 header and the final \par go, but the trailing CRLF stays.
    EXPECT_EQ(insert(doc), "{One\\par Two\r\n}");
    rtf.SetOptions(TMgRTFOptions { TMgRTFOption::eoKeepFrtfPar });
    EXPECT_EQ(insert(doc), "{One\\par Two\\par\r\n}");
}

TEST_F(RtfInsertion, picturesAndBinaryDataAreCopiedWhole)
{
    // The two bytes after \bin2 are copied as data, not read as braces.
    EXPECT_EQ(insert("{\\rtf1 a{\\pict\\wmetafile8\\bin2 }{}b}"), "{a{\\pict\\wmetafile8\\bin2 }{}b}");
}

TEST_F(RtfInsertion, textThatIsNoRtfIsWrittenAsText)
{
    EXPECT_EQ(insert("plain {text}\\"), "plain \\{text\\}\\\\");
}

TEST_F(RtfInsertion, streamValuesAreInsertedTheSameWay)
{
    MemoryStream source("{\\rtf1 x\\par}");
    // The output matches inserting the whole document, so the stream is read from its start
    // despite the seek.
    source.seek(3);
    MemoryStream out;
    rtf.InsertRtfStream(out, source);
    EXPECT_EQ(out.data(), "{x}");
}
