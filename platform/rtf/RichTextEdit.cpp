/*
 * A text edit widget that loads and saves its document as RTF through the reader and the writer.
 * It offers formatting getters and setters for bold, italic, underline, font family and size,
 * alignment, bullets and indents, plus the caret's line and column. Character changes go through
 * mergeFormat, so they reach the selection and also the text typed next. Copying adds RTF built
 * from the selection. An RTF paste is read into a separate document, and its pictures are copied
 * across before its content is inserted.
 */
#include "platform/rtf/RichTextEdit.h"

#include "platform/rtf/FontMap.h"
#include "platform/rtf/RtfFormat.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextList>
#include <QUrl>

namespace tsln::rtf
{

namespace
{

// setBulleted stores minus this as the list's first indent. It gives a paragraph with no left
// margin twice this amount as its margin.
constexpr int kBulletIndentTwips = 360;

} // namespace

RichTextEdit::RichTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    QFont font(displayFamily(QStringLiteral("Times New Roman")));
    font.setPointSize(12);
    // Times New Roman at 12 pt matches the fallback family in charFormat and the 24 half-points
    // default of CharState.
    document()->setDefaultFont(font);
}

QStringList RichTextEdit::rtfMimeTypes()
{
    return { QStringLiteral("text/rtf"), QStringLiteral("application/rtf") };
}

bool RichTextEdit::loadRtf(const QByteArray& data)
{
    RtfReader reader;
    reader.read(data, document());
    // The error text is kept even after a successful read. The document is marked unmodified only
    // after the anchors are opened, so loading never counts as an edit.
    m_error = reader.errorString();
    openTableAnchors();
    setModified(false);
    return !reader.hasError();
}

void RichTextEdit::openTableAnchors()
{
    // The paragraph before a table is made tiny for the page; here the user may type in it.
    const QTextBlockFormat anchor = tableAnchorFormat();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        // Only blocks whose whole format equals the anchor format are reset, to the default block
        // and character formats.
        if (!(b.blockFormat() == anchor))
            continue;
        QTextCursor cursor(b);
        cursor.setBlockFormat(QTextBlockFormat());
        cursor.setBlockCharFormat(QTextCharFormat());
    }
    // Clearing the stacks stops undo from stepping back through the load and the anchor resets.
    document()->clearUndoRedoStacks();
}

QByteArray RichTextEdit::saveRtf() const
{
    // The merge engine reads an escaped backslash before a star as no tag delimiter (it keeps
    // clear of destinations), so "\a.NAME\*" would lose its closing delimiter. Such a backslash
    // is written as \'5c, which the engine takes for a delimiter and every reader for a backslash.
    const QByteArray rtf = RtfWriter().write(*document());
    QByteArray out;
    out.reserve(rtf.size());
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        // Only a doubled backslash is rewritten. Example: the bytes \\* become \'5c*, while \\a
        // stays \\a. Together with the loop's increment, ++i steps past both bytes of the pair.
        if (rtf[i] == '\\' && i + 1 < rtf.size() && rtf[i + 1] == '\\') {
            out += i + 2 < rtf.size() && rtf[i + 2] == '*' ? QByteArrayView("\\'5c") : QByteArrayView("\\\\");
            ++i;
            continue;
        }
        out += rtf[i];
    }
    return out;
}

bool RichTextEdit::isModified() const
{
    return document()->isModified();
}

void RichTextEdit::setModified(bool modified)
{
    document()->setModified(modified);
}

void RichTextEdit::mergeFormat(const QTextCharFormat& format)
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    // mergeCurrentCharFormat also sets the format used for the text typed next.
    mergeCurrentCharFormat(format);
}

bool RichTextEdit::isBold() const
{
    // DemiBold or heavier counts as bold, so semibold text shows as bold.
    return currentCharFormat().fontWeight() >= QFont::DemiBold;
}

void RichTextEdit::setBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(f);
}

bool RichTextEdit::isItalic() const
{
    return currentCharFormat().fontItalic();
}

void RichTextEdit::setItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeFormat(f);
}

bool RichTextEdit::isUnderline() const
{
    return currentCharFormat().fontUnderline();
}

void RichTextEdit::setUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeFormat(f);
}

QString RichTextEdit::letterFontFamily() const
{
    const QString family = rtfFamilyOf(currentCharFormat());
    if (!family.isEmpty())
        return family;
    // With no RTF family on the current format, the document's default font is wrapped in a format
    // so that rtfFamilyOf returns it in the same form.
    QTextCharFormat fallback;
    fallback.setFontFamilies(QStringList { document()->defaultFont().family() });
    return rtfFamilyOf(fallback);
}

void RichTextEdit::setLetterFontFamily(const QString& family)
{
    QTextCharFormat f;
    setRtfFamily(f, family);
    // Dropping the symbol-font marker that charFormat sets keeps text moved to another family from
    // being treated as symbol text.
    f.clearProperty(RtfSymbolFont);
    mergeFormat(f);
}

qreal RichTextEdit::fontSize() const
{
    const qreal size = currentCharFormat().fontPointSize();
    // A size of 0 means the format sets none, so the document's default size is shown.
    return size > 0 ? size : document()->defaultFont().pointSizeF();
}

void RichTextEdit::setFontSize(qreal points)
{
    // Sizes of zero or less are ignored.
    if (points <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeFormat(f);
}

Qt::Alignment RichTextEdit::paragraphAlignment() const
{
    return alignment() & Qt::AlignHorizontal_Mask;
}

void RichTextEdit::setParagraphAlignment(Qt::Alignment a)
{
    setAlignment(a);
}

bool RichTextEdit::isBulleted() const
{
    const QTextList* list = textCursor().currentList();
    // Only a disc list counts as bulleted; numbered lists do not.
    return list && list->format().style() == QTextListFormat::ListDisc;
}

// Walks the blocks from the one holding the selection start to the one holding its end, taking
// each out of any list. When turning on, it puts them all in one new disc list created at the
// first block. That gives a block with no left margin a margin of 720 twips, sets the stored first
// indent to -360 twips and the text indent to 0, the form blockFormat makes for list items that
// are read in. When turning off, it only drops the stored first indent and keeps the margins.
void RichTextEdit::setBulleted(bool on)
{
    QTextCursor cursor = textCursor();
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    // One edit block makes the whole change a single undo step.
    cursor.beginEditBlock();
    QTextList* bullets = nullptr;
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        QTextCursor at(b);
        if (QTextList* list = b.textList())
            list->remove(b);
        QTextBlockFormat format = b.blockFormat();
        if (on) {
            if (format.leftMargin() <= 0)
                format.setLeftMargin(twipsToDoc(2 * kBulletIndentTwips));
            format.setProperty(RtfListFirstIndent, -kBulletIndentTwips);
            format.setTextIndent(0);
        } else {
            format.clearProperty(RtfListFirstIndent);
        }
        at.setBlockFormat(format);
        if (on && bullets) {
            bullets->add(b);
        } else if (on) {
            QTextListFormat list;
            list.setStyle(QTextListFormat::ListDisc);
            list.setIndent(0);
            bullets = at.createList(list);
        }
        if (b == last)
            break;
    }
    cursor.endEditBlock();
}

// The first line starts at leftMargin + textIndent and the other lines at leftMargin; the left
// indent reported is minus the text indent. Example: margin 36 pt and indent -18 pt give first 18
// and left 18, and setIndents(18, 18, r) rebuilds the same margin and indent.
qreal RichTextEdit::firstIndent() const
{
    const QTextBlockFormat f = textCursor().blockFormat();
    return docToPoints(f.leftMargin() + f.textIndent());
}

qreal RichTextEdit::leftIndent() const
{
    return docToPoints(-textCursor().blockFormat().textIndent());
}

qreal RichTextEdit::rightIndent() const
{
    return docToPoints(textCursor().blockFormat().rightMargin());
}

void RichTextEdit::setIndents(qreal first, qreal left, qreal right)
{
    QTextBlockFormat f;
    f.setLeftMargin(pointsToDoc(first + left));
    f.setTextIndent(pointsToDoc(-left));
    f.setRightMargin(pointsToDoc(right));
    textCursor().mergeBlockFormat(f);
}

void RichTextEdit::insertAtCaret(const QString& text)
{
    textCursor().insertText(text);
}

// Counts visual lines, not paragraphs. Each block before the caret adds its line count, or at
// least 1 when it has no lines, then the caret's line within its own block is added, and the
// result is 1-based.
int RichTextEdit::caretLine() const
{
    const QTextCursor cursor = textCursor();
    int line = 0;
    const QTextBlock caretBlock = cursor.block();
    for (QTextBlock b = document()->begin(); b.isValid() && b != caretBlock; b = b.next())
        line += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    const QTextLayout* layout = caretBlock.layout();
    const int inBlock = cursor.positionInBlock();
    if (layout && layout->lineCount() > 0)
        line += std::max(0, layout->lineForTextPosition(inBlock).lineNumber());
    return line + 1;
}

// The 1-based column within the wrapped visual line, counted from where that line starts in the
// block.
int RichTextEdit::caretColumn() const
{
    const QTextCursor cursor = textCursor();
    const QTextLayout* layout = cursor.block().layout();
    const int inBlock = cursor.positionInBlock();
    int lineStart = 0;
    if (layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineForTextPosition(inBlock);
        if (line.isValid())
            lineStart = line.textStart();
    }
    return inBlock - lineStart + 1;
}

bool RichTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    // RTF on the clipboard is accepted even when the base class would refuse the data.
    for (const QString& type : rtfMimeTypes())
        if (source->hasFormat(type))
            return true;
    return QTextEdit::canInsertFromMimeData(source);
}

void RichTextEdit::insertFromMimeData(const QMimeData* source)
{
    for (const QString& type : rtfMimeTypes()) {
        if (!source->hasFormat(type))
            continue;
        // RTF is preferred. It is read into a separate document whose pictures are copied here, so
        // that the images the inserted fragment names can be found in this document.
        QTextDocument pasted;
        RtfReader().read(source->data(type), &pasted);
        copyPictureResources(pasted, document());
        textCursor().insertFragment(QTextDocumentFragment(&pasted));
        ensureCursorVisible();
        return;
    }
    // Plain text is inserted unformatted, so other rich formats are not used whenever text is
    // present.
    if (source->hasText()) {
        textCursor().insertText(source->text());
        ensureCursorVisible();
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

QMimeData* RichTextEdit::createMimeDataFromSelection() const
{
    QMimeData* data = QTextEdit::createMimeDataFromSelection();
    QTextDocument selection;
    // The selection is copied into a document of its own, with the pictures it needs, so the
    // writer sees only the selection. The RTF is then added under both MIME types next to the base
    // class's formats.
    QTextCursor(&selection).insertFragment(textCursor().selection());
    copyPictureResources(*document(), &selection);
    const QByteArray rtf = RtfWriter().write(selection);
    for (const QString& type : rtfMimeTypes())
        data->setData(type, rtf);
    return data;
}

} // namespace tsln::rtf
