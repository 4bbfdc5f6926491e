#include "platform/rtf/ReaderEngine.h"

#include "platform/rtf/FontMap.h"
#include "platform/rtf/RtfFormat.h"

#include <QRegularExpression>
#include <QTextDocument>

namespace tsln::rtf {

namespace {

// Groups whose content is never shown: document tables we do not use, headers and footers,
// notes, bookmarks, revision and list tables, embedded objects' data, shape fallbacks.
bool isSkippedDestination(const QByteArray& w)
{
    static const QList<QByteArray> words = {"stylesheet", "info", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "listtable",
        "listoverridetable", "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata",
        "colorschememapping", "datastore", "latentstyles", "pgdsctbl", "objdata", "objclass", "fldtype",
        "bkmkstart", "bkmkend", "nonshppict", "shprslt", "template", "docvar", "pnseclvl", "userprops",
        "ftnsep", "ftnsepc", "aftnsep", "aftnsepc", "atnid", "atnauthor", "xe", "tc", "txe", "private",
        "filetbl", "mmathPr", "defchp", "defpap", "pgdsc", "pnsecl", "object-data", "blipuid", "falt",
        "panose", "fname", "password", "passwordhash", "protusertbl", "wgrffmtfilter", "ud"};
    return words.contains(w);
}

QString hrefOfInstruction(const QString& instruction)
{
    const QString trimmed = instruction.trimmed();
    if (!trimmed.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    const QString rest = trimmed.mid(9).trimmed();
    const bool local = rest.startsWith(QLatin1String("\\l"));
    const auto match = quoted.match(rest);
    QString target = match.hasMatch() ? match.captured(1) : rest.section(QLatin1Char(' '), 0, 0);
    if (local && !target.isEmpty())
        target.prepend(QLatin1Char('#'));
    return target;
}

QTextFrameFormat::BorderStyle borderStyleOf(const QByteArray& w)
{
    if (w == "brdrdb")
        return QTextFrameFormat::BorderStyle_Double;
    if (w == "brdrdot")
        return QTextFrameFormat::BorderStyle_Dotted;
    if (w == "brdrdash" || w == "brdrdashsm")
        return QTextFrameFormat::BorderStyle_Dashed;
    return QTextFrameFormat::BorderStyle_Solid;
}

bool isBorderStyleWord(const QByteArray& w)
{
    static const QList<QByteArray> words = {"brdrs", "brdrth", "brdrsh", "brdrdb", "brdrdot", "brdrdash",
        "brdrdashsm", "brdrhair", "brdrinset", "brdroutset", "brdrtriple", "brdrsingle"};
    return words.contains(w);
}

constexpr int kDefaultBorderTwips = 15;

} // namespace

ReaderEngine::ReaderEngine(QTextDocument* document, bool strict)
    : m_builder(document)
    , m_strict(strict)
{
    m_stack.append(GroupState());
}

void ReaderEngine::error(qsizetype offset, const QString& message)
{
    if (m_error.isEmpty())
        m_error = offset >= 0 ? QStringLiteral("%1 at offset %2").arg(message).arg(offset) : message;
    if (m_strict)
        m_stopped = true;
}

bool ReaderEngine::run(const QByteArray& data)
{
    RtfLexer lexer(data);
    m_lexer = &lexer;
    bool closed = false;
    while (!m_stopped) {
        const RtfToken token = lexer.next();
        if (lexer.hasError()) {
            if (m_error.isEmpty())
                m_error = lexer.errorString();
            if (m_strict)
                m_stopped = true;
        }
        if (token.kind == RtfToken::End || m_stopped)
            break;
        if (closed) {
            if (token.kind != RtfToken::Text || !token.text.trimmed().isEmpty() || token.text.contains('\0'))
                error(token.offset, QStringLiteral("Text after the end of the document"));
            if (token.kind == RtfToken::Text)
                continue;
            break;
        }
        dispatch(token);
        closed = m_seenRtf && m_stack.size() == 1;
    }
    if (!m_stopped && m_stack.size() > 1)
        error(-1, QStringLiteral("The document ends inside %1 open group(s)").arg(m_stack.size() - 1));
    if (!m_stopped && !m_seenRtf)
        error(-1, QStringLiteral("Not an RTF document"));
    flushBytes();
    if (m_stack.size() > 1)
        endDocumentText();
    m_builder.finish(m_lastWasParagraph);
    m_lexer = nullptr;
    return !m_stopped;
}

bool ReaderEngine::dispatch(const RtfToken& token)
{
    switch (token.kind) {
    case RtfToken::GroupStart: groupStart(); break;
    case RtfToken::GroupEnd: groupEnd(token.offset); break;
    case RtfToken::Word: word(token); break;
    case RtfToken::Symbol: symbol(token.symbol); break;
    case RtfToken::Text: textBytes(token.text, true); break;
    case RtfToken::HexByte: textBytes(token.text, false); break;
    case RtfToken::End: return false;
    }
    return true;
}

void ReaderEngine::groupStart()
{
    flushBytes();
    m_stack.append(m_stack.last());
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
    if (m_stack.size() == 2)
        endDocumentText();
    const GroupState ended = m_stack.takeLast();
    if (ended.destination == Destination::Picture && state().destination != Destination::Picture)
        finishPicture();
    else if (ended.destination == Destination::FontTable && m_fontNumber >= 0 && !m_fontName.trimmed().isEmpty())
        finishFontEntry();
    else if (ended.destination == Destination::ParaNumbering && state().destination != Destination::ParaNumbering)
        state().para.list = ended.para.list;
}

void ReaderEngine::symbol(char c)
{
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
    case '}': textBytes(QByteArray(1, c), true); break;
    case '~': flushBytes(); emitText(QString(QChar(0x00A0))); break;
    case '-': flushBytes(); emitText(QString(QChar(0x00AD))); break;
    case '_': flushBytes(); emitText(QString(QChar(0x2011))); break;
    case '\t': flushBytes(); emitText(QStringLiteral("\t")); break;
    default: break; // index marks and formula characters show nothing
    }
}

void ReaderEngine::word(const RtfToken& token)
{
    const QByteArray& w = token.word;
    const bool starred = m_starPending;
    m_starPending = false;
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
        const int code = token.param < 0 ? token.param + 65536 : token.param;
        emitText(QString(QChar(char16_t(code))));
        m_skipCount = state().uc;
        return;
    }
    if (m_skipCount > 0) {
        --m_skipCount;
        return;
    }
    if (w == "uc") {
        state().uc = std::max(0, token.param);
        return;
    }
    flushBytes();
    if (destinationWord(w, starred))
        return;
    if (starred) {
        state().destination = Destination::Skip; // a destination we do not know may be ignored
        return;
    }
    switch (state().destination) {
    case Destination::FontTable: fontTableWord(w, token.hasParam, token.param); return;
    case Destination::ColorTable: colorTableWord(w, token.param); return;
    case Destination::Picture: m_picture.takeWord(w, token.hasParam, token.param); return;
    case Destination::ParaNumbering:
        if (w == "pnlvlblt")
            state().para.list = ListKind::Bullet;
        else if (w == "pndec" || w == "pnlvlbody" || w == "pnucltr" || w == "pnlcltr" || w == "pnucrm" || w == "pnlcrm")
            state().para.list = state().para.list == ListKind::Bullet ? ListKind::Bullet : ListKind::Decimal;
        return;
    case Destination::ShapeInstruction: shapeWord(w, token.param); return;
    case Destination::Text: break;
    default: return;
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
        m_documentCodePage = w == "mac" ? 10000 : w == "pc" ? 437 : 850;
        return;
    }
    if (w == "deff" && token.hasParam) {
        m_defaultFont = token.param;
        return;
    }
    if (characterWord(w, token.hasParam, token.param) || paragraphWord(w, token.hasParam, token.param)
        || tableWord(w, token.hasParam, token.param) || breakWord(w, token.param))
        return;
}

bool ReaderEngine::destinationWord(const QByteArray& w, bool starred)
{
    GroupState& s = state();
    if (w == "fonttbl") {
        s.destination = Destination::FontTable;
    } else if (w == "colortbl") {
        s.destination = Destination::ColorTable;
        m_colors.clear();
        m_colorSet = false;
        m_color = QColor(0, 0, 0);
    } else if (w == "pict") {
        s.destination = Destination::Picture;
        m_picture = PictureData();
        m_pictureHex.clear();
    } else if (w == "field") {
        m_fields.append(Field());
        s.field = int(m_fields.size()) - 1;
    } else if (w == "fldinst") {
        s.destination = s.field >= 0 ? Destination::FieldInstruction : Destination::Skip;
    } else if (w == "fldrslt") {
        startFieldResult();
    } else if (w == "pntext" || w == "listtext") {
        s.destination = Destination::ListText;
        m_listTextSeen = true;
    } else if (w == "pn") {
        s.destination = Destination::ParaNumbering;
    } else if (w == "shpinst") {
        s.destination = Destination::ShapeInstruction;
    } else if (w == "shp") {
        m_shapeRect = QRect();
    } else if (w == "sn") {
        s.destination = Destination::ShapePropName;
        m_shapeProperty.clear();
    } else if (w == "sv") {
        s.destination = m_shapeProperty.trimmed() == QLatin1String("pib") ? Destination::ShapePicture : Destination::Skip;
    } else if (w == "shppict" || w == "object" || w == "result" || w == "upr" || w == "sp") {
        // transparent: their pictures and results are shown
    } else if (isSkippedDestination(w)) {
        s.destination = Destination::Skip;
    } else {
        Q_UNUSED(starred);
        return false;
    }
    return true;
}

void ReaderEngine::fontTableWord(const QByteArray& w, bool has, int param)
{
    if (w == "f" && has) {
        if (m_fontNumber >= 0 && !m_fontName.trimmed().isEmpty())
            finishFontEntry();
        m_fontNumber = param;
        m_fontName.clear();
        m_fontCharset = -1;
    } else if (w == "fcharset" && has) {
        m_fontCharset = param;
    }
}

void ReaderEngine::finishFontEntry()
{
    FontEntry entry;
    entry.name = m_fontName.trimmed();
    entry.encoding.codePage = m_fontCharset < 0 ? m_documentCodePage
                                                : codepage::forCharset(m_fontCharset, m_documentCodePage);
    entry.encoding.symbol = codepage::symbolFontOf(entry.name);
    if (m_fontNumber >= 0)
        m_fonts.insert(m_fontNumber, entry);
    m_fontNumber = -1;
    m_fontName.clear();
    m_fontCharset = -1;
}

void ReaderEngine::colorTableWord(const QByteArray& w, int param)
{
    const int v = std::clamp(param, 0, 255);
    if (w == "red")
        m_color.setRed(v);
    else if (w == "green")
        m_color.setGreen(v);
    else if (w == "blue")
        m_color.setBlue(v);
    else
        return;
    m_colorSet = true;
}

void ReaderEngine::shapeWord(const QByteArray& w, int param)
{
    if (w == "shpleft")
        m_shapeRect.setLeft(param);
    else if (w == "shptop")
        m_shapeRect.setTop(param);
    else if (w == "shpright")
        m_shapeRect.setRight(param - 1);
    else if (w == "shpbottom")
        m_shapeRect.setBottom(param - 1);
}

void ReaderEngine::startFieldResult()
{
    GroupState& s = state();
    s.destination = Destination::Text;
    if (s.field >= 0)
        s.linkHref = hrefOfInstruction(m_fields[s.field].instruction);
}

bool ReaderEngine::characterWord(const QByteArray& w, bool has, int param)
{
    CharState& c = state().chr;
    const bool on = !has || param != 0;
    if (w == "plain")
        c = CharState();
    else if (w == "f")
        c.font = has ? param : -1;
    else if (w == "fs")
        c.halfPoints = has && param > 0 ? param : 24;
    else if (w == "b")
        c.bold = on;
    else if (w == "i")
        c.italic = on;
    else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth" || w == "uldash" || w == "ulwave")
        c.underline = on;
    else if (w == "ulnone")
        c.underline = false;
    else if (w == "strike" || w == "striked")
        c.strike = on;
    else if (w == "v")
        c.hidden = on;
    else if (w == "super")
        c.vertical = 1;
    else if (w == "sub")
        c.vertical = -1;
    else if (w == "nosupersub")
        c.vertical = 0;
    else if (w == "cf")
        c.foreground = has ? param : 0;
    else if (w == "cb" || w == "highlight" || w == "chcbpat")
        c.background = has ? param : 0;
    else
        return false;
    return true;
}

bool ReaderEngine::paragraphWord(const QByteArray& w, bool has, int param)
{
    ParaState& p = state().para;
    const int v = has ? param : 0;
    if (w == "pard") {
        p = ParaState();
        m_borderSide = -1;
    } else if (w == "ql") {
        p.align = Qt::AlignLeft;
    } else if (w == "qc") {
        p.align = Qt::AlignHCenter;
    } else if (w == "qr") {
        p.align = Qt::AlignRight;
    } else if (w == "qj") {
        p.align = Qt::AlignJustify;
    } else if (w == "li") {
        p.li = v;
    } else if (w == "ri") {
        p.ri = v;
    } else if (w == "fi") {
        p.fi = v;
    } else if (w == "sb") {
        p.sb = v;
    } else if (w == "sa") {
        p.sa = v;
    } else if (w == "sl") {
        p.sl = v;
    } else if (w == "slmult") {
        p.slmult = v != 0;
    } else if (w == "tqr" || w == "tqc" || w == "tqdec") {
        p.pendingTab.type = w == "tqr" ? QTextOption::RightTab
            : w == "tqc"              ? QTextOption::CenterTab
                                      : QTextOption::DelimiterTab;
    } else if (w == "tldot" || w == "tlhyph" || w == "tlul" || w == "tlth" || w == "tleq" || w == "tlmdot") {
        p.pendingTab.leader = w == "tldot" || w == "tlmdot" ? LeaderDot
            : w == "tlhyph"                                 ? LeaderHyphen
            : w == "tlul"                                   ? LeaderUnderline
            : w == "tlth"                                   ? LeaderThick
                                                            : LeaderEqual;
    } else if (w == "tx" || w == "tb") {
        p.pendingTab.twips = v;
        p.tabs.append(p.pendingTab);
        p.pendingTab = TabStop();
    } else if (w == "keepn") {
        p.keepNext = has ? param != 0 : true;
    } else if (w == "pagebb") {
        p.pageBefore = has ? param != 0 : true;
    } else if (w == "ls") {
        if (p.list == ListKind::None)
            p.list = ListKind::Bullet;
    } else {
        return false;
    }
    return true;
}

bool ReaderEngine::tableWord(const QByteArray& w, bool has, int param)
{
    const int v = has ? param : 0;
    if (w == "trowd") {
        m_row = RowDef();
        m_cellDef = CellDef();
        m_borderSide = -1;
    } else if (w == "cellx") {
        m_cellDef.right = v;
        m_row.cells.append(m_cellDef);
        m_cellDef = CellDef();
        m_borderSide = -1;
    } else if (w == "trgaph") {
        m_row.gaph = v;
    } else if (w == "trleft") {
        m_row.left = v;
    } else if (w == "intbl") {
        state().para.inTable = true;
    } else if (w == "itap") {
        state().para.inTable = v > 0;
    } else if (w == "clbrdrt" || w == "clbrdrl" || w == "clbrdrb" || w == "clbrdrr") {
        m_borderSide = w == "clbrdrt" ? 0 : w == "clbrdrl" ? 1 : w == "clbrdrb" ? 2 : 3;
    } else if (w.startsWith("brdr") || w.startsWith("trbrdr")) {
        if (w.startsWith("trbrdr") || w == "brdrt" || w == "brdrb" || w == "brdrl" || w == "brdrr" || w == "brdrbox") {
            m_borderSide = -1; // borders of rows and paragraphs are not drawn
            return true;
        }
        if (m_borderSide < 0)
            return true;
        BorderSide& side = m_cellDef.borders[m_borderSide];
        if (w == "brdrw")
            side.widthTwips = v;
        else if (w == "brdrnone" || w == "brdrnil")
            side.widthTwips = 0;
        else if (w == "brdrcf")
            side.colour = v;
        else if (isBorderStyleWord(w)) {
            side.style = borderStyleOf(w);
            if (side.widthTwips <= 0)
                side.widthTwips = kDefaultBorderTwips;
        }
    } else if (w == "cell") {
        endCell();
    } else if (w == "row") {
        endRow();
    } else {
        return false;
    }
    return true;
}

bool ReaderEngine::breakWord(const QByteArray& w, int param)
{
    Q_UNUSED(param);
    static const QHash<QByteArray, char16_t> specials = {
        {"emdash", 0x2014}, {"endash", 0x2013}, {"lquote", 0x2018}, {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"bullet", 0x2022}, {"emspace", 0x2003},
        {"enspace", 0x2002}, {"qmspace", 0x2005}, {"tab", u'\t'}, {"line", 0x2028}, {"nestcell", u'\t'},
        {"nestrow", 0x2028},
    };
    if (w == "par" || w == "sect") {
        endParagraph();
        return true;
    }
    if (w == "page") {
        m_builder.prepare(state().para.inTable, m_row);
        m_builder.pageBreak(blockFormat(), ListKind::None, charFormat());
        m_lastWasParagraph = true;
        return true;
    }
    const auto it = specials.find(w);
    if (it == specials.end())
        return false;
    emitText(QString(QChar(it.value())));
    return true;
}

void ReaderEngine::textBytes(const QByteArray& bytes, bool literal)
{
    QByteArray data = bytes;
    if (m_skipCount > 0) {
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
    case Destination::ShapeInstruction: return;
    case Destination::Picture: m_pictureHex += data; return;
    case Destination::ColorTable:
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
                m_fontName += QChar(codepage::decode(QByteArray(1, c), Encoding{m_documentCodePage}).at(0));
        }
        return;
    default: break;
    }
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
        if (s.chr.hidden)
            return;
        m_builder.prepare(s.para.inTable, m_row);
        m_builder.insertText(text, charFormat());
        m_lastWasParagraph = false;
        return;
    case Destination::FieldInstruction:
        if (s.field >= 0)
            m_fields[s.field].instruction += text;
        return;
    case Destination::FontTable: m_fontName += text; return;
    case Destination::ShapePropName: m_shapeProperty += text; return;
    case Destination::ListText:
        for (QChar c : text)
            if (c.isDigit() || c.isLetter())
                m_listTextKind = ListKind::Decimal;
        return;
    default: return;
    }
}

void ReaderEngine::endParagraph()
{
    flushBytes();
    ListKind list = state().para.list;
    if (m_listTextSeen)
        list = m_listTextKind;
    m_builder.prepare(state().para.inTable, m_row);
    m_builder.endParagraph(blockFormat(), list, charFormat());
    m_lastWasParagraph = true;
    m_listTextSeen = false;
    m_listTextKind = ListKind::Bullet;
}

void ReaderEngine::endDocumentText()
{
    if (m_lastWasParagraph || m_documentTextEnded)
        return;
    m_documentTextEnded = true;
    m_builder.endLastParagraph(blockFormat(), m_listTextSeen ? m_listTextKind : state().para.list, charFormat());
}

void ReaderEngine::endCell()
{
    flushBytes();
    m_builder.prepare(true, m_row);
    m_builder.endCell(blockFormat(), m_listTextSeen ? m_listTextKind : state().para.list, charFormat());
    m_lastWasParagraph = false;
    m_listTextSeen = false;
    m_listTextKind = ListKind::Bullet;
}

void ReaderEngine::endRow()
{
    flushBytes();
    m_builder.endRow(m_row);
    m_lastWasParagraph = false;
}

void ReaderEngine::finishPicture()
{
    if (m_picture.bytes.isEmpty()) {
        QByteArray hex;
        hex.reserve(m_pictureHex.size());
        bool bad = false;
        for (char c : m_pictureHex) {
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
    m_pictureHex.clear();
    const bool inShape = state().destination == Destination::ShapePicture;
    if (state().chr.hidden || (state().destination != Destination::Text && !inShape))
        return;
    if (inShape && m_picture.picwgoal <= 0 && m_shapeRect.width() > 0 && m_shapeRect.height() > 0) {
        m_picture.picwgoal = m_shapeRect.width();
        m_picture.pichgoal = m_shapeRect.height();
    }
    if (m_picture.kind.isEmpty() || decodePicture(m_picture).isNull()) {
        error(-1, QStringLiteral("A picture cannot be read (%1)")
                      .arg(m_picture.kind.isEmpty() ? QStringLiteral("no kind") : QString::fromLatin1(m_picture.kind)));
        return;
    }
    m_builder.prepare(state().para.inTable, m_row);
    m_builder.insertPicture(m_picture, charFormat());
    m_lastWasParagraph = false;
}

Encoding ReaderEngine::currentEncoding() const
{
    const int font = state().chr.font >= 0 ? state().chr.font : m_defaultFont;
    const auto it = m_fonts.find(font);
    if (it == m_fonts.end())
        return Encoding{m_documentCodePage};
    return it->encoding;
}

QTextCharFormat ReaderEngine::charFormat() const
{
    const CharState& c = state().chr;
    QTextCharFormat f;
    const int fontNumber = c.font >= 0 ? c.font : m_defaultFont;
    const auto font = m_fonts.find(fontNumber);
    setRtfFamily(f, font != m_fonts.end() && !font->name.isEmpty() ? font->name : QStringLiteral("Times New Roman"));
    if (font != m_fonts.end() && font->encoding.symbol != SymbolFont::None)
        f.setProperty(RtfSymbolFont, font->name);
    f.setFontPointSize(c.halfPoints / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setFontUnderline(c.underline);
    f.setFontStrikeOut(c.strike);
    if (c.vertical != 0)
        f.setVerticalAlignment(c.vertical > 0 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
    const auto colour = [this](int index) {
        return index > 0 && index < m_colors.size() ? m_colors[index] : QColor();
    };
    if (colour(c.foreground).isValid())
        f.setForeground(colour(c.foreground));
    if (colour(c.background).isValid())
        f.setBackground(colour(c.background));
    if (!state().linkHref.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(state().linkHref);
    }
    return f;
}

QTextBlockFormat ReaderEngine::blockFormat() const
{
    const ParaState& p = state().para;
    QTextBlockFormat b;
    b.setAlignment(p.align);
    b.setLeftMargin(twipsToDoc(p.li));
    b.setRightMargin(twipsToDoc(p.ri));
    b.setTextIndent(twipsToDoc(p.fi));
    b.setTopMargin(twipsToDoc(p.sb));
    b.setBottomMargin(twipsToDoc(p.sa));
    if (p.sl != 0) {
        if (p.slmult)
            b.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.sl > 0)
            b.setLineHeight(twipsToDoc(p.sl), QTextBlockFormat::MinimumHeight);
        else
            b.setLineHeight(twipsToDoc(-p.sl), QTextBlockFormat::FixedHeight);
    }
    if (!p.tabs.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        QList<int> leaders;
        bool anyLeader = false;
        for (const TabStop& t : p.tabs) {
            QTextOption::Tab tab(twipsToDoc(t.twips), t.type);
            if (t.type == QTextOption::DelimiterTab)
                tab.delimiter = QLatin1Char('.');
            tabs.append(tab);
            leaders.append(t.leader);
            anyLeader = anyLeader || t.leader != 0;
        }
        b.setTabPositions(tabs);
        if (anyLeader)
            b.setProperty(RtfTabLeaders, QVariant::fromValue(leaders));
    }
    if (p.keepNext)
        b.setProperty(RtfKeepNext, true);
    if (p.pageBefore)
        b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (p.list != ListKind::None || m_listTextSeen) {
        b.setProperty(RtfListFirstIndent, p.fi);
        b.setTextIndent(0);
    }
    return b;
}

} // namespace tsln::rtf
