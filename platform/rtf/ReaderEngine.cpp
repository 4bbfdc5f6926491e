/*
 * Reads RTF data into a QTextDocument through a builder. run pulls tokens from the lexer and
 * dispatch routes each by kind, while a stack of group states, each new group starting as a copy
 * of its parent, carries the destination, formatting, field and Unicode skip settings. Text bytes
 * gather in m_pendingBytes and are decoded in the current encoding by flushBytes, which structural
 * tokens call first so text keeps the formatting it was written under. The font and colour tables
 * are kept as raw bytes so that headers and footers can become documents of their own. Only the
 * first error message is kept; in strict mode the first error stops reading.
 */
#include "platform/rtf/ReaderEngine.h"

#include "platform/rtf/FontMap.h"
#include "platform/rtf/RtfFormat.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>

namespace tsln::rtf
{

namespace
{

// How many \row words the data holds at most: the builder sizes its tables' growth by it.
int countRowWords(const QByteArray& data)
{
    // Counts only a bare \row: "\row}" counts, while "\rowd" does not, since a letter after it
    // makes a longer word.
    int count = 0;
    for (qsizetype at = data.indexOf("\\row"); at >= 0; at = data.indexOf("\\row", at + 4)) {
        const qsizetype after = at + 4;
        if (after >= data.size() || !std::isalpha(static_cast<unsigned char>(data[after])))
            ++count;
    }
    return count;
}

// The quoted argument of a field instruction; inside the quotes "\\" is a backslash and "\"" a quote.
QString quotedArgument(const QString& text, bool* found)
{
    // Without a quote found is false, the loop never runs and the argument is empty.
    const int open = text.indexOf(QLatin1Char('"'));
    *found = open >= 0;
    QString argument;
    for (int i = open + 1; *found && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()
            && (text.at(i + 1) == QLatin1Char('"') || text.at(i + 1) == QLatin1Char('\\'))) {
            argument += text.at(++i);
        } else if (c == QLatin1Char('"')) {
            // The closing quote ends the argument; an unclosed quote takes the rest of the text.
            break;
        } else {
            argument += c;
        }
    }
    return argument;
}

QString hrefOfInstruction(const QString& instruction)
{
    const QString trimmed = instruction.trimmed();
    if (!trimmed.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    // Skips the nine letters of HYPERLINK.
    const QString rest = trimmed.mid(9).trimmed();
    // The \l switch marks a target inside the document; e.g. HYPERLINK \l "intro" gives "#intro".
    const bool local = rest.startsWith(QLatin1String("\\l"));
    bool quoted = false;
    QString target = quotedArgument(rest, &quoted);
    if (!quoted)
        target = rest.section(QLatin1Char(' '), 0, 0);
    if (local && !target.isEmpty())
        target.prepend(QLatin1Char('#'));
    return target;
}

} // namespace

ReaderEngine::ReaderEngine(QTextDocument* document, bool strict)
    : m_builder(document)
    , m_strict(strict)
{
    // The bottom state is the document level; groupEnd refuses to pop it, so the stack is never
    // empty.
    m_stack.append(GroupState());
}

void ReaderEngine::error(qsizetype offset, const QString& message)
{
    // A later error never replaces the first message; strict mode also stops reading.
    if (m_error.isEmpty())
        m_error = offset >= 0 ? QStringLiteral("%1 at offset %2").arg(message).arg(offset) : message;
    if (m_strict)
        m_stopped = true;
}

bool ReaderEngine::run(const QByteArray& data)
{
    RtfLexer lexer(data);
    m_lexer = &lexer;
    m_data = &data;
    // The builder learns the row count up front, from the raw bytes.
    m_builder.expectRows(countRowWords(data));
    bool closed = false;
    while (!m_stopped) {
        const RtfToken token = lexer.next();
        // Lexer errors are handled like error(), but with the lexer's own message.
        if (lexer.hasError()) {
            if (m_error.isEmpty())
                m_error = lexer.errorString();
            if (m_strict)
                m_stopped = true;
        }
        if (token.kind == RtfToken::End || m_stopped)
            break;
        // After the outermost group closes, whitespace text is ignored; other text, or text
        // holding a NUL byte, is reported, and any other token ends reading.
        if (closed) {
            if (token.kind != RtfToken::Text || !token.text.trimmed().isEmpty() || token.text.contains('\0'))
                error(token.offset, QStringLiteral("Text after the end of the document"));
            if (token.kind == RtfToken::Text)
                continue;
            break;
        }
        dispatch(token);
        // The document ends with its outermost group, even when its header was not read.
        closed = m_stack.size() == 1 && (m_seenRtf || token.kind == RtfToken::GroupEnd);
    }
    // Reported only when reading was not already stopped, so a strict stop keeps its own message.
    if (!m_stopped && m_stack.size() > 1)
        error(-1, QStringLiteral("The document ends inside %1 open group(s)").arg(m_stack.size() - 1));
    if (!m_stopped && !m_seenRtf)
        error(-1, QStringLiteral("Not an RTF document"));
    // Order matters: pending bytes are decoded, an unclosed document gets its last paragraph, then
    // the builder finishes and the page setup and parts are stored.
    flushBytes();
    if (m_stack.size() > 1)
        endDocumentText();
    m_builder.finish(m_lastWasParagraph);
    storeDocumentParts();
    m_lexer = nullptr;
    m_data = nullptr;
    // False only when reading stopped, which happens in strict mode.
    return !m_stopped;
}

void ReaderEngine::dispatch(const RtfToken& token)
{
    switch (token.kind) {
    case RtfToken::GroupStart:
        groupStart(token.offset);
        break;
    case RtfToken::GroupEnd:
        groupEnd(token.offset);
        break;
    case RtfToken::Word:
        word(token);
        break;
    case RtfToken::Symbol:
        symbol(token.symbol);
        break;
    case RtfToken::Text:
        textBytes(token.text, true);
        break;
    case RtfToken::HexByte:
        textBytes(token.text, false);
        break;
    case RtfToken::End:
        break;
    }
}

void ReaderEngine::groupStart(qsizetype offset)
{
    // Flushed before pushing, so pending bytes are decoded under the outer group's encoding.
    flushBytes();
    m_stack.append(m_stack.last());
    m_stack.last().start = offset;
    m_skipCount = 0;
    m_starPending = false;
}

void ReaderEngine::groupEnd(qsizetype offset)
{
    flushBytes();
    m_starPending = false;
    m_skipCount = 0;
    if (m_stack.size() <= 1) {
        error(offset, QStringLiteral("Closing brace without an open group"));
        return;
    }
    // Closing the document's own group ends its text.
    if (m_stack.size() == 2)
        endDocumentText();
    const GroupState ended = m_stack.takeLast();
    // Tables are saved only when the destination group itself closes, not a subgroup inside it
    // with the same destination.
    if (ended.destination != state().destination) {
        // The document's tables are kept as they stand: its headers and footers need them.
        if (ended.destination == Destination::FontTable)
            m_fontTableBytes = m_data->mid(ended.start, offset + 1 - ended.start);
        else if (ended.destination == Destination::ColorTable)
            m_colorTableBytes = m_data->mid(ended.start, offset + 1 - ended.start);
        else if (ended.destination == Destination::PagePart)
            keepPagePart(m_partWord, m_partStart, offset);
    }
    // The picture is finished only when its outermost picture group closes.
    if (ended.destination == Destination::Picture && state().destination != Destination::Picture)
        finishPicture();
    else if (ended.destination == Destination::FontTable && m_fontNumber >= 0
        && !m_fontName.trimmed().isEmpty())
        finishFontEntry();
    else if (ended.destination == Destination::ParaNumbering
        && state().destination != Destination::ParaNumbering) {
        // Settings read inside a \pn group are handed back to the paragraph around it.
        state().para.list = ended.para.list;
        state().para.listLevel = ended.para.listLevel;
    }
}

void ReaderEngine::symbol(char c)
{
    // \* marks the next word as a destination that may be ignored if unknown.
    if (c == '*') {
        m_starPending = true;
        return;
    }
    if (state().destination == Destination::Skip)
        return;
    if (m_skipCount > 0) {
        --m_skipCount;
        return;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}':
        // Escaped braces and backslashes are ordinary text bytes.
        textBytes(QByteArray(1, c), true);
        break;
    case '~':
        flushBytes();
        emitText(QString(QChar(0x00A0)));
        break;
    case '-':
        flushBytes();
        emitText(QString(QChar(0x00AD)));
        break;
    case '_':
        flushBytes();
        emitText(QString(QChar(0x2011)));
        break;
    case '\t':
        flushBytes();
        emitText(QStringLiteral("\t"));
        break;
    default:
        break; // index marks and formula characters show nothing
    }
}

void ReaderEngine::word(const RtfToken& token)
{
    const QByteArray& w = token.word;
    const bool starred = m_starPending;
    m_starPending = false;
    // \bin is read before the Skip check: its bytes must be consumed even in skipped groups, or
    // they would be read as RTF.
    if (w == "bin") {
        flushBytes();
        QByteArray data;
        if (!m_lexer->readBinary(token.hasParam ? token.param : 0, &data))
            error(token.offset, QStringLiteral("Binary data runs past the end"));
        if (state().destination == Destination::Picture)
            m_picture.bytes += data;
        return;
    }
    if (state().destination == Destination::Skip)
        return;
    if (w == "u" && token.hasParam) {
        flushBytes();
        // Negative parameters wrap to 16 bits; e.g. -4064 + 65536 = 61472, which is 0xF020.
        const int code = token.param < 0 ? token.param + 65536 : token.param;
        // Symbol fonts also give their characters as U+F020..U+F0FF; read them as the bytes
        // they stand for, as the writer writes them.
        const Encoding encoding = currentEncoding();
        if (encoding.symbol != SymbolFont::None && code >= 0xF020 && code <= 0xF0FF)
            emitText(codepage::decode(QByteArray(1, char(code - 0xF000)), encoding));
        // Control characters are dropped here as in plain bytes: the writer could not keep them.
        else if (code >= 0x20 || code == '\t')
            emitText(QString(QChar(char16_t(code))));
        // The next uc characters are the fallback for readers without Unicode, so they are
        // skipped.
        m_skipCount = state().uc;
        return;
    }
    if (m_skipCount > 0) {
        --m_skipCount;
        return;
    }
    if (w == "uc") {
        // A negative count is taken as 0.
        state().uc = std::max(0, token.param);
        return;
    }
    flushBytes();
    if (destinationWord(w))
        return;
    // Unknown starred words send the whole group to Skip.
    if (starred) {
        state().destination = Destination::Skip; // a destination we do not know may be ignored
        return;
    }
    switch (state().destination) {
    case Destination::FontTable:
        fontTableWord(w, token.hasParam, token.param);
        return;
    case Destination::ColorTable:
        colorTableWord(w, token.param);
        return;
    case Destination::Picture:
        m_picture.takeWord(w, token.hasParam, token.param);
        return;
    case Destination::ParaNumbering: {
        ParaState& p = state().para;
        static const QHash<QByteArray, ListKind> kinds = { { "pnlvlblt", ListKind::Bullet },
            { "pndec", ListKind::Decimal }, { "pnucltr", ListKind::UpperAlpha },
            { "pnlcltr", ListKind::LowerAlpha }, { "pnucrm", ListKind::UpperRoman },
            { "pnlcrm", ListKind::LowerRoman } };
        // Once a bullet is set, no number kind replaces it; \pnlvlbody alone means decimal.
        if (kinds.contains(w) && p.list != ListKind::Bullet)
            p.list = kinds.value(w);
        else if (w == "pnlvlbody" && p.list == ListKind::None)
            p.list = ListKind::Decimal;
        else if (w == "pnlvl" && token.hasParam)
            p.listLevel = std::clamp(token.param - 1, 0, 8);
        return;
    }
    case Destination::ListTable:
        listTableWord(w, token.param);
        return;
    case Destination::ListOverrideTable:
        listOverrideWord(w, token.param);
        return;
    case Destination::ShapeInstruction:
        shapeWord(w, token.param);
        return;
    case Destination::Text:
        break;
    // Other destinations ignore words.
    default:
        return;
    }
    if (w == "rtf") {
        m_seenRtf = true;
        return;
    }
    if (w == "ansicpg" && token.hasParam) {
        m_documentCodePage = token.param;
        return;
    }
    if (w == "mac" || w == "pc" || w == "pca") {
        // Fixed code pages for the old character set words.
        m_documentCodePage = w == "mac" ? 10000 : w == "pc" ? 437 : 850;
        return;
    }
    if (w == "deff" && token.hasParam) {
        m_defaultFont = token.param;
        return;
    }
    if (characterWord(w, token.hasParam, token.param) || paragraphWord(w, token.hasParam, token.param)
        || tableWord(w, token.hasParam, token.param) || breakWord(w) || pageWord(w, token.hasParam, token.param))
        return;
}

void ReaderEngine::startFieldResult()
{
    GroupState& s = state();
    s.destination = Destination::Text;
    // The field result shows as text, linked to the target found in its instruction.
    if (s.field >= 0)
        s.linkHref = hrefOfInstruction(m_fields[s.field].instruction);
}

void ReaderEngine::textBytes(const QByteArray& bytes, bool literal)
{
    QByteArray data = bytes;
    if (m_skipCount > 0) {
        // Literal text drops up to the skip count in bytes; a hex byte counts as one character.
        const int drop = literal ? std::min<int>(m_skipCount, int(data.size())) : 1;
        data.remove(0, drop);
        m_skipCount -= drop;
    }
    if (data.isEmpty())
        return;
    switch (state().destination) {
    case Destination::Skip:
    case Destination::ParaNumbering:
    case Destination::ShapePicture:
    case Destination::ShapeInstruction:
    case Destination::ListTable:
    case Destination::ListOverrideTable:
    case Destination::PagePart:
        return;
    case Destination::Picture:
        m_pictureHex += data;
        return;
    case Destination::ColorTable:
        // Each ';' closes an entry; an entry whose colour was not set is stored as an invalid
        // QColor.
        for (char c : data) {
            if (c != ';')
                continue;
            m_colors.append(m_colorSet ? m_color : QColor());
            m_color = QColor(0, 0, 0);
            m_colorSet = false;
        }
        return;
    case Destination::FontTable:
        for (char c : data) {
            if (c == ';')
                finishFontEntry();
            else
                m_fontName
                    += QChar(codepage::decode(QByteArray(1, c), Encoding { m_documentCodePage }).at(0));
        }
        return;
    default:
        break;
    }
    // Control bytes other than tab, such as line breaks in the source, are dropped.
    for (char c : data)
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
            m_pendingBytes += c;
}

void ReaderEngine::flushBytes()
{
    if (m_pendingBytes.isEmpty())
        return;
    const QByteArray bytes = m_pendingBytes;
    m_pendingBytes.clear();
    emitText(codepage::decode(bytes, currentEncoding()));
}

void ReaderEngine::emitText(const QString& text)
{
    GroupState& s = state();
    switch (s.destination) {
    case Destination::Text:
        prepareContent();
        // Hidden text is inserted with a hidden format instead of dropped, so it survives writing
        // back.
        m_builder.insertText(text, s.chr.hidden ? hiddenFormat(charFormat()) : charFormat());
        m_lastWasParagraph = false;
        return;
    case Destination::FieldInstruction:
        if (s.field >= 0)
            m_fields[s.field].instruction += text;
        return;
    case Destination::FontTable:
        m_fontName += text;
        return;
    case Destination::ShapePropName:
        m_shapeProperty += text;
        return;
    case Destination::ListText:
        // The number written before the item tells its kind when no list table does.
        for (QChar c : text) {
            // The first digit or letter sets the kind, e.g. "a." gives LowerAlpha; once it has
            // left Bullet, the rest is ignored.
            if (m_listTextKind != ListKind::Bullet)
                break;
            if (c.isDigit())
                m_listTextKind = ListKind::Decimal;
            else if (c.isLetter())
                m_listTextKind = c.isUpper() ? ListKind::UpperAlpha : ListKind::LowerAlpha;
        }
        return;
    default:
        return;
    }
}

int ReaderEngine::tableDepth() const
{
    const ParaState& p = state().para;
    // Inside a table a depth of 0 still counts as 1.
    return p.inTable ? std::max(1, p.depth) : 0;
}

ListItem ReaderEngine::listItem() const
{
    const ParaState& p = state().para;
    ListItem item;
    item.level = p.listLevel;
    const auto def = m_listDefs.constFind(m_listOverrides.value(p.listId, -1));
    // A list table entry wins when the override resolves to one; levels beyond its defined kinds
    // fall back to Decimal.
    if (p.listId != 0 && def != m_listDefs.constEnd()) {
        item.id = p.listId;
        item.kind = item.level < def->kinds.size() ? def->kinds[item.level] : ListKind::Decimal;
        return item;
    }
    // Otherwise the list text's kind, if any was seen, else the \pn kind.
    item.kind = m_listTextSeen ? m_listTextKind : p.list;
    item.id = item.kind == ListKind::None ? 0 : p.listId;
    return item;
}

void ReaderEngine::prepareContent()
{
    m_builder.prepare(tableDepth(), m_row);
    // A pending section break waits until content falls outside a table.
    if (m_sectionBreak && !m_builder.inTable()) {
        m_sectionBreak = false;
        m_builder.pageBreak(blockFormat(), ListItem(), charFormat());
    }
}

void ReaderEngine::endParagraph()
{
    flushBytes();
    const ListItem list = listItem();
    prepareContent();
    m_builder.endParagraph(blockFormat(), list, charFormat());
    m_lastWasParagraph = true;
    // List text applies to one paragraph only.
    m_listTextSeen = false;
    m_listTextKind = ListKind::Bullet;
}

void ReaderEngine::endDocumentText()
{
    // Ends only once, and not after a paragraph mark already closed the last paragraph.
    if (m_lastWasParagraph || m_documentTextEnded)
        return;
    m_documentTextEnded = true;
    m_builder.endLastParagraph(blockFormat(), listItem(), charFormat());
}

void ReaderEngine::endCell(bool nested)
{
    flushBytes();
    // A nested cell is at depth 2 or deeper; any other is at depth 1.
    m_builder.prepare(nested ? std::max(2, tableDepth()) : 1, m_row);
    m_builder.endCell(blockFormat(), listItem(), charFormat());
    m_lastWasParagraph = false;
    m_listTextSeen = false;
    m_listTextKind = ListKind::Bullet;
}

void ReaderEngine::endRow(bool nested)
{
    flushBytes();
    m_builder.prepare(nested ? std::max(2, tableDepth()) : 1, m_row);
    m_builder.endRow(nested ? m_nestedRow : m_row);
    m_lastWasParagraph = false;
    // What follows a row stands outside the table unless it says \intbl again, as the merge
    // engine and other word processors read it.
    if (!nested) {
        state().para.inTable = false;
        state().para.depth = 0;
    }
}

// A header or footer becomes a document of its own: the letter's font and colour tables, then
// the part's content as it stands.
void ReaderEngine::keepPagePart(const QByteArray& word, qsizetype from, qsizetype to)
{
    // The part's bytes run from from up to, but not including, the byte at to.
    m_pageParts.append({ word, m_data->mid(from, to - from) });
}

void ReaderEngine::storeDocumentParts()
{
    QTextDocument* document = m_builder.document();
    setPageSetup(document, m_page);
    if (m_pageParts.isEmpty())
        return;
    // The head carries the document's code page, default font and its kept tables verbatim.
    const QByteArray head = "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(m_documentCodePage) + "\\deff"
        + QByteArray::number(m_defaultFont) + m_fontTableBytes + m_colorTableBytes + "\n";
    QVariantMap parts;
    QStringList unshown;
    for (const auto& [word, content] : std::as_const(m_pageParts)) {
        // Each part is keyed by its destination word.
        parts.insert(QString::fromLatin1(word), head + content + "}");
        unshown.append(QString::fromLatin1(word));
    }
    QTextFrameFormat format = document->rootFrame()->frameFormat();
    format.setProperty(RtfPageParts, parts);
    // Every stored part is also listed as unshown.
    format.setProperty(RtfUnshown, unshown);
    document->rootFrame()->setFrameFormat(format);
}

void ReaderEngine::finishPicture()
{
    // Bytes from \bin take precedence; only without them is the hex text used.
    if (m_picture.bytes.isEmpty()) {
        QByteArray hex;
        hex.reserve(m_pictureHex.size());
        bool bad = false;
        for (char c : m_pictureHex) {
            // Whitespace is skipped; other non-hex characters are dropped but reported.
            if (c == ' ' || c == '\t')
                continue;
            if (!std::isxdigit(static_cast<unsigned char>(c))) {
                bad = true;
                continue;
            }
            hex += c;
        }
        if (bad || hex.size() % 2 != 0)
            error(-1, QStringLiteral("Picture data is not hexadecimal"));
        m_picture.bytes = QByteArray::fromHex(hex);
    }
    // Cleared here, so the next picture starts with empty hex.
    m_pictureHex.clear();
    const bool inShape = state().destination == Destination::ShapePicture;
    // Pictures outside text or a shape's picture are read but not inserted.
    if (state().destination != Destination::Text && !inShape)
        return;
    // Without a goal size, the shape's size is used.
    if (inShape && m_picture.picwgoal <= 0 && m_shapeRect.width() > 0 && m_shapeRect.height() > 0) {
        m_picture.picwgoal = m_shapeRect.width();
        m_picture.pichgoal = m_shapeRect.height();
    }
    // A picture that cannot be decoded is reported and left out.
    if (m_picture.kind.isEmpty() || decodePicture(m_picture).isNull()) {
        error(-1,
            QStringLiteral("A picture cannot be read (%1)")
                .arg(m_picture.kind.isEmpty() ? QStringLiteral("no kind")
                                              : QString::fromLatin1(m_picture.kind)));
        return;
    }
    prepareContent();
    // A hidden picture is kept, as hidden text is, so that writing the letter back keeps it.
    m_builder.insertPicture(m_picture, state().chr.hidden ? hiddenFormat(charFormat()) : charFormat());
    m_lastWasParagraph = false;
}

} // namespace tsln::rtf
