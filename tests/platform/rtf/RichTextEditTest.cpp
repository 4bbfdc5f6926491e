/*
 * Tests RichTextEdit's RTF load and save, character and paragraph formatting, bullets, clipboard
 * RTF, caret position, and the free function loadRichText. load asserts that the RTF was accepted.
 * select finds text and makes it the editor's selection, so the format calls that follow apply to
 * it. saveAndReload writes RTF and reads it into a separate document with the test reader, so
 * checks see what the saved bytes hold rather than the editor's state. An ASSERT inside these
 * helpers only leaves the helper, not the test.
 */
#include "DocProbe.h"

#include "platform/rtf/LoadRichText.h"
#include "platform/rtf/RichTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextList>

#include <gtest/gtest.h>

using namespace tsln::rtf;
using namespace tsln::rtf::test;

namespace
{

class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_editor.resize(500, 300);
        m_editor.show();
    }

    void load(const QByteArray& rtf)
    {
        ASSERT_TRUE(m_editor.loadRtf(rtf)) << m_editor.errorString().toStdString();
    }

    void select(const QString& text)
    {
        QTextCursor found = m_editor.document()->find(text);
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        m_editor.setTextCursor(found);
    }

    QByteArray saveAndReload(QTextDocument* into)
    {
        const QByteArray rtf = m_editor.saveRtf();
        readRtf(rtf, into);
        return rtf;
    }

    RichTextEdit m_editor;
};

} // namespace

TEST_F(EditorTest, LoadAndSaveKeepTheTemplateAndItsMergeTag)
{
    load(readFixture(QStringLiteral("corpus/letter.rtf")));
    EXPECT_FALSE(m_editor.isModified());
    QTextDocument saved;
    const QByteArray rtf = saveAndReload(&saved);
    EXPECT_TRUE(rtf.contains("Dear \\\\a.FIRSTNAME\\\\,"));
    QTextDocument original;
    readRtf(readFixture(QStringLiteral("corpus/letter.rtf")), &original);
    // The saved and reloaded document must summarize the same as the fixture read directly.
    EXPECT_EQ(summarize(original).toStdString(), summarize(saved).toStdString());
}

// The first keystroke sends one modificationChanged signal. setModified(false) clears the flag but
// keeps the undo stack, so undo still removes the "!".
TEST_F(EditorTest, TypingMarksTheTextModifiedUntilCleared)
{
    load("{\\rtf1\\ansi Text\\par}");
    QSignalSpy spy(m_editor.document(), &QTextDocument::modificationChanged);
    m_editor.moveCursor(QTextCursor::End);
    QTest::keyClicks(&m_editor, "!");
    EXPECT_TRUE(m_editor.isModified());
    EXPECT_EQ(1, spy.count());
    m_editor.setModified(false);
    EXPECT_FALSE(m_editor.isModified());
    EXPECT_TRUE(m_editor.document()->isUndoAvailable());
    m_editor.undo();
    EXPECT_EQ("Text", m_editor.toPlainText().toStdString());
}

// Each case selects one word, applies one format and checks it on that word. The format at a
// space, which no case selects, must stay unset.
TEST_F(EditorTest, CharacterFormatsApplyToTheSelection)
{
    load("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}} one two three four five\\par}");
    const struct {
        const char* word;
        void (*apply)(RichTextEdit&);
        bool (*check)(const QTextCharFormat&);
    } cases[] = {
        { "one", [](RichTextEdit& e) { e.setBold(true); },
            [](const QTextCharFormat& f) { return f.fontWeight() == QFont::Bold; } },
        { "two", [](RichTextEdit& e) { e.setItalic(true); },
            [](const QTextCharFormat& f) { return f.fontItalic(); } },
        { "three", [](RichTextEdit& e) { e.setUnderline(true); },
            [](const QTextCharFormat& f) { return f.fontUnderline(); } },
        { "four", [](RichTextEdit& e) { e.setFontSize(18); },
            [](const QTextCharFormat& f) { return f.fontPointSize() == 18; } },
        { "five", [](RichTextEdit& e) { e.setLetterFontFamily(QStringLiteral("Arial")); },
            [](const QTextCharFormat& f) {
                // The document holds "Liberation Sans" for "Arial", yet letterFontFamily reports
                // "Arial" and the saved RTF names Arial, so the requested name is what gets read
                // back and saved.
                return f.fontFamilies().toStringList().value(0) == QLatin1String("Liberation Sans");
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        select(QLatin1String(c.word));
        c.apply(m_editor);
        EXPECT_TRUE(c.check(formatOf(*m_editor.document(), QLatin1String(c.word))));
        EXPECT_FALSE(c.check(formatOf(*m_editor.document(), QStringLiteral(" "))));
    }
    select(QStringLiteral("one"));
    EXPECT_TRUE(m_editor.isBold());
    select(QStringLiteral("five"));
    EXPECT_EQ("Arial", m_editor.letterFontFamily().toStdString());
    QTextDocument saved;
    const QByteArray rtf = saveAndReload(&saved);
    EXPECT_TRUE(rtf.contains("\\fcharset0 Arial;")) << rtf.toStdString();
    EXPECT_TRUE(formatOf(saved, QStringLiteral("one")).fontWeight() == QFont::Bold);
    EXPECT_DOUBLE_EQ(18, formatOf(saved, QStringLiteral("four")).fontPointSize());
}

TEST_F(EditorTest, ParagraphAlignmentBulletsAndIndents)
{
    load("{\\rtf1\\ansi First\\par Second\\par}");
    select(QStringLiteral("First"));
    m_editor.setParagraphAlignment(Qt::AlignHCenter);
    m_editor.setIndents(36, 18, 9);
    EXPECT_EQ(Qt::AlignHCenter, m_editor.paragraphAlignment());
    EXPECT_DOUBLE_EQ(36, m_editor.firstIndent());
    EXPECT_DOUBLE_EQ(18, m_editor.leftIndent());
    EXPECT_DOUBLE_EQ(9, m_editor.rightIndent());
    select(QStringLiteral("Second"));
    m_editor.setBulleted(true);
    EXPECT_TRUE(m_editor.isBulleted());
    QTextDocument saved;
    const QByteArray rtf = saveAndReload(&saved);
    EXPECT_TRUE(rtf.contains("\\pard\\qc\\fi-360\\li1080\\ri180 ")) << rtf.toStdString();
    // {\pntext carries the bullet's text for RTF readers.
    EXPECT_TRUE(rtf.contains("{\\pntext")) << rtf.toStdString();
    ASSERT_NE(nullptr, saved.begin().next().textList());
    m_editor.setBulleted(false);
    EXPECT_FALSE(m_editor.isBulleted());
    EXPECT_EQ(nullptr, m_editor.document()->begin().next().textList());
    // Bullets apply to every paragraph the selection touches, as one list.
    m_editor.selectAll();
    m_editor.setBulleted(true);
    const QTextList* list = m_editor.document()->begin().textList();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(list, m_editor.document()->begin().next().textList());
    EXPECT_EQ(2, list->count());
}

TEST_F(EditorTest, TheParagraphBeforeATableTakesTypedText)
{
    load(readFixture(QStringLiteral("constructs/table.rtf")));
    // Block 1 is the empty paragraph that sits between "Above" and the table.
    QTextCursor cursor(m_editor.document()->findBlockByNumber(1)); // between "Above" and the table
    ASSERT_TRUE(cursor.block().text().isEmpty());
    m_editor.setTextCursor(cursor);
    QTest::keyClicks(&m_editor, "Typed");
    QTextDocument saved;
    saveAndReload(&saved);
    // Typed text takes 12 points, and the table survives the save.
    EXPECT_EQ(12, formatOf(saved, QStringLiteral("Typed")).fontPointSize());
    EXPECT_EQ(1, tablesOf(saved).size());
    // Left empty, it is not written: the table stays right under the paragraph before it.
    load(readFixture(QStringLiteral("constructs/table.rtf")));
    QTextDocument untouched;
    saveAndReload(&untouched);
    QTextDocument original;
    readRtf(readFixture(QStringLiteral("constructs/table.rtf")), &original);
    EXPECT_EQ(summarize(original).toStdString(), summarize(untouched).toStdString());
}

TEST_F(EditorTest, InsertAtCaretReplacesTheSelection)
{
    load("{\\rtf1\\ansi Dear NAME,\\par}");
    select(QStringLiteral("NAME"));
    // The merge tag replaces the selected word as literal text.
    m_editor.insertAtCaret(QStringLiteral("\\a.FIRSTNAME\\"));
    EXPECT_EQ("Dear \\a.FIRSTNAME\\,", m_editor.toPlainText().toStdString());
}

TEST_F(EditorTest, PastesRtfFromTheClipboardThroughTheReader)
{
    // Each MIME type rtfMimeTypes lists gets one run. The pasted data is the pictures fixture with
    // a bold "Pasted" group added, and a plain-text fallback is set too, to show that the RTF is
    // used instead.
    for (const QString& type : RichTextEdit::rtfMimeTypes()) {
        SCOPED_TRACE(type.toStdString());
        load("{\\rtf1\\ansi Start: \\par}");
        m_editor.moveCursor(QTextCursor::End);
        auto* mime = new QMimeData;
        mime->setData(
            type, readFixture(QStringLiteral("constructs/pictures.rtf")).replace("PNG ", "{\\b Pasted} "));
        mime->setText(QStringLiteral("plain fallback"));
        // The clipboard takes ownership of mime.
        QApplication::clipboard()->setMimeData(mime);
        ASSERT_TRUE(m_editor.canPaste());
        m_editor.paste();
        EXPECT_TRUE(m_editor.toPlainText().contains(QLatin1String("Pasted")));
        EXPECT_FALSE(m_editor.toPlainText().contains(QLatin1String("plain fallback")));
        EXPECT_EQ(QFont::Bold, formatOf(*m_editor.document(), QStringLiteral("Pasted")).fontWeight());
        const QList<PictureProbe> pictures = picturesOf(*m_editor.document());
        // The first picture keeps its original bytes, which start with the PNG signature.
        ASSERT_EQ(7, pictures.size());
        EXPECT_FALSE(pictures[0].image.isNull());
        EXPECT_TRUE(pictures[0].original.startsWith("\x89PNG"));
    }
}

TEST_F(EditorTest, CopiedSelectionCarriesRtf)
{
    // Copying puts RTF under text/rtf. Read back, it holds only the selected word, still bold.
    load("{\\rtf1\\ansi Keep {\\b this} part\\par}");
    select(QStringLiteral("this"));
    m_editor.copy();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(nullptr, copied);
    QTextDocument back;
    readRtf(copied->data(QStringLiteral("text/rtf")), &back);
    EXPECT_EQ("this", back.toPlainText().toStdString());
    EXPECT_EQ(QFont::Bold, formatOf(back, QStringLiteral("this")).fontWeight());
}

TEST_F(EditorTest, CaretLineAndColumnCountFromOne)
{
    load("{\\rtf1\\ansi first\\par second\\line third\\par}");
    const struct {
        int position;
        int line, column;
    } cases[] = { { 0, 1, 1 }, { 3, 1, 4 }, { 6, 2, 1 }, { 9, 2, 4 }, { 13, 3, 1 }, { 15, 3, 3 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        QTextCursor cursor = m_editor.textCursor();
        cursor.setPosition(c.position);
        m_editor.setTextCursor(cursor);
        EXPECT_EQ(c.line, m_editor.caretLine());
        EXPECT_EQ(c.column, m_editor.caretColumn());
    }
}

// RTF is shown formatted and left unmodified, and any other text is shown as it stands. RTF with
// unclosed groups still shows its text, and a null edit is accepted.
TEST(LoadRichText, ShowsRtfFormattedAndOtherTextPlain)
{
    QTextEdit edit;
    loadRichText(&edit, "{\\rtf1\\ansi Hello {\\b world}\\par}");
    EXPECT_EQ("Hello world", edit.toPlainText().toStdString());
    EXPECT_EQ(QFont::Bold, formatOf(*edit.document(), QStringLiteral("world")).fontWeight());
    EXPECT_FALSE(edit.document()->isModified());
    loadRichText(&edit, "Plain {\\b text}\nsecond line");
    EXPECT_EQ("Plain {\\b text}\nsecond line", edit.toPlainText().toStdString());
    loadRichText(&edit, "{\\rtf1\\ansi broken {\\b group");
    EXPECT_EQ("broken group", edit.toPlainText().toStdString());
    loadRichText(nullptr, "ignored");
}
