/*
 * Sorts the control words the reader engine meets into families. Each family is one method that
 * changes the innermost group's state, the engine's shared tables or the builder, and answers
 * whether it knew the word. The font, colour, list and shape words write into engine fields that
 * gather one entry at a time. A font entry is stored when the next \f arrives, and a list when its
 * \listid arrives. Row and cell words build a RowDef one \cellx at a time, until \cell and \row
 * hand the content to endCell and endRow. The cell being defined and the border side being set are
 * engine fields, so each cell's borders, shading and merges must come before the \cellx that
 * closes that cell.
 */
#include "platform/rtf/ReaderEngine.h"

#include "platform/rtf/RtfFormat.h"

#include <algorithm>

// The control words of each family: destinations, the font and colour tables, shapes,
// character and paragraph formatting, tables, and breaks and special characters.

namespace tsln::rtf
{

namespace
{

// Groups whose content is never shown: document tables we do not use, notes, bookmarks,
// revision tables, embedded objects' data, shape fallbacks and the text written for readers that
// know no tables in cells.
bool isSkippedDestination(const QByteArray& w)
{
    // The lookup is exact and case-sensitive over a static list, so a word that only shares a
    // prefix with one of these is not skipped.
    static const QList<QByteArray> words = { "stylesheet", "info", "footnote", "annotation", "nonesttables", "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "datastore",
        "latentstyles", "pgdsctbl", "objdata", "objclass", "fldtype", "bkmkstart", "bkmkend", "nonshppict",
        "shprslt", "template", "docvar", "pnseclvl", "userprops", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc",
        "atnid", "atnauthor", "xe", "tc", "txe", "private", "filetbl", "mmathPr", "defchp", "defpap", "pgdsc",
        "pnsecl", "object-data", "blipuid", "falt", "panose", "fname", "password", "passwordhash",
        "protusertbl", "wgrffmtfilter", "ud" };
    return words.contains(w);
}

// Any style word not named here, such as thick, hairline or triple, is drawn solid.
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

// Only these words give a cell side a style, plus a default width when it has none yet. Other brdr
// words, such as brdrw or brdrcf, set the width or the colour instead.
bool isBorderStyleWord(const QByteArray& w)
{
    static const QList<QByteArray> words = { "brdrs", "brdrth", "brdrsh", "brdrdb", "brdrdot", "brdrdash",
        "brdrdashsm", "brdrhair", "brdrinset", "brdroutset", "brdrtriple", "brdrsingle" };
    return words.contains(w);
}

// The width given to a cell side whose style word comes before any \brdrw, so that a styled border
// does not stay invisible at width 0.
constexpr int kDefaultBorderTwips = 15;

// Headers and footers for all pages and for left, right and first pages. destinationWord turns
// them into a PagePart group only when they appear in document text.
bool isPagePart(const QByteArray& w)
{
    static const QList<QByteArray> words
        = { "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf" };
    return words.contains(w);
}

// A list level's number format (\levelnfc).
ListKind listKindOf(int nfc)
{
    // Any format number not listed, 0 included, falls back to decimal, so an unknown numbering
    // style still shows as numbered.
    switch (nfc) {
    case 1:
        return ListKind::UpperRoman;
    case 2:
        return ListKind::LowerRoman;
    case 3:
        return ListKind::UpperAlpha;
    case 4:
        return ListKind::LowerAlpha;
    case 23:
        return ListKind::Bullet;
    case 255:
        return ListKind::None;
    default:
        return ListKind::Decimal;
    }
}

} // namespace

// Works only on the innermost group's state, so a destination set here belongs to that group
// alone. Returns true for a word it handles or lets through on purpose, and false for any other
// word.
bool ReaderEngine::destinationWord(const QByteArray& w)
{
    GroupState& s = state();
    // Nested destinations in a header or footer, such as a picture or a field, must not reset the
    // engine's shared picture, field or table fields while the part is only being kept as raw
    // data.
    if (s.destination == Destination::PagePart)
        return true; // a header or footer is kept as it stands, read only on its own
    if (w == "fonttbl") {
        s.destination = Destination::FontTable;
    } else if (w == "colortbl") {
        s.destination = Destination::ColorTable;
        // Clearing here means a second colour table replaces the first instead of adding to it.
        // m_color starts black, so an entry that names only some channels leaves the others at 0.
        m_colors.clear();
        m_colorSet = false;
        m_color = QColor(0, 0, 0);
    } else if (w == "pict") {
        s.destination = Destination::Picture;
        // The picture fields are shared by the whole engine, so each \pict starts from empty data.
        m_picture = PictureData();
        m_pictureHex.clear();
    } else if (w == "field") {
        // Fields are numbered in the order they are met, and the group keeps its field's index.
        // The destination stays Text, so the field group's other content is read as usual.
        m_fields.append(Field());
        s.field = int(m_fields.size()) - 1;
    } else if (w == "fldinst") {
        // An instruction group met with no field index has nowhere to store its text, so it is
        // skipped.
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
        // Each shape starts with an empty rectangle, which the shpleft, shptop, shpright and
        // shpbottom words then fill in.
        m_shapeRect = QRect();
    } else if (w == "sn") {
        s.destination = Destination::ShapePropName;
        // The property name is gathered here, and the \sv group that follows reads it to decide
        // whether its value is kept.
        m_shapeProperty.clear();
    } else if (w == "sv") {
        // Only the pib property, compared after trimming spaces, holds the picture; every other
        // value is skipped. This relies on the \sn group coming before its \sv.
        s.destination = m_shapeProperty.trimmed() == QLatin1String("pib") ? Destination::ShapePicture
                                                                          : Destination::Skip;
    } else if (isPagePart(w) && s.destination == Destination::Text) {
        s.destination = Destination::PagePart;
        m_partWord = w;
        // The data position just after the header or footer word marks where the part's raw bytes
        // begin, and m_partWord says which part it is. A part met inside any destination other
        // than Text is not treated as one.
        m_partStart = m_lexer->position();
    } else if (w == "listtable") {
        s.destination = Destination::ListTable;
    } else if (w == "listoverridetable") {
        s.destination = Destination::ListOverrideTable;
    } else if (w == "nesttableprops") {
        // This only flags the group. While the flag lasts, rowDef() writes row and cell words to
        // m_nestedRow instead of m_row.
        s.nestedProps = true;
    } else if (w == "shppict" || w == "object" || w == "result" || w == "upr" || w == "sp") {
        // transparent: their pictures and results are shown
    } else if (isSkippedDestination(w)) {
        s.destination = Destination::Skip;
    } else {
        // Unknown words return false, so that they can be tried as words of another family.
        return false;
    }
    return true;
}

void ReaderEngine::fontTableWord(const QByteArray& w, bool has, int param)
{
    // Entries are completed lazily. A numbered \f opens a new entry, and only then is the previous
    // entry stored, provided its name is not blank; a font with a blank name is dropped.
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

// With no \fcharset, the font uses the document code page. Otherwise the charset is mapped, with
// the document code page as the fallback. The symbol-font kind is judged from the trimmed name.
// The gathering fields are always reset, so an \fcharset seen before the next \f cannot leak into
// that font.
void ReaderEngine::finishFontEntry()
{
    FontEntry entry;
    entry.name = m_fontName.trimmed();
    entry.encoding.codePage
        = m_fontCharset < 0 ? m_documentCodePage : codepage::forCharset(m_fontCharset, m_documentCodePage);
    entry.encoding.symbol = codepage::symbolFontOf(entry.name);
    // A later entry with the same number replaces the earlier one.
    if (m_fontNumber >= 0)
        m_fonts.insert(m_fontNumber, entry);
    m_fontNumber = -1;
    m_fontName.clear();
    m_fontCharset = -1;
}

// Builds one list in m_listDef. \list clears it, each \listlevel adds a level that starts as
// decimal, and \levelnfc sets the newest level's kind. A \levelnfc met before any \listlevel is
// ignored.
void ReaderEngine::listTableWord(const QByteArray& w, int param)
{
    if (w == "list") {
        m_listDef = ListDef();
    } else if (w == "listlevel") {
        m_listDef.kinds.append(ListKind::Decimal);
    } else if ((w == "levelnfc" || w == "levelnfcn") && !m_listDef.kinds.isEmpty()) {
        m_listDef.kinds.last() = listKindOf(param);
    } else if (w == "listid") {
        // The levels gathered so far are copied under the id, so a repeated id replaces the list
        // stored earlier.
        m_listDefs.insert(param, m_listDef); // a list's id follows its levels
    }
}

// Maps each \ls number to the \listid met since the last \listoverride; with no \listid in
// between, it maps to 0. Example: \listoverride\listid5\ls2 stores 2 -> 5.
void ReaderEngine::listOverrideWord(const QByteArray& w, int param)
{
    if (w == "listoverride")
        m_overrideListId = 0;
    else if (w == "listid")
        m_overrideListId = param;
    else if (w == "ls")
        m_listOverrides.insert(param, m_overrideListId);
}

// Every value is clamped to 0..kMaxTwips, and a word without a number gives 0, so \margl alone
// clears the left margin. Section words share their fields with the document words, so whichever
// comes last wins. \titlepg alone or with a nonzero number turns the title page on, and \titlepg0
// turns it off.
bool ReaderEngine::pageWord(const QByteArray& w, bool has, int param)
{
    const int v = has ? std::clamp(param, 0, kMaxTwips) : 0;
    if (w == "paperw" || w == "pgwsxn")
        m_page.paperWidth = v;
    else if (w == "paperh" || w == "pghsxn")
        m_page.paperHeight = v;
    else if (w == "margl" || w == "marglsxn")
        m_page.marginLeft = v;
    else if (w == "margr" || w == "margrsxn")
        m_page.marginRight = v;
    else if (w == "margt" || w == "margtsxn")
        m_page.marginTop = v;
    else if (w == "margb" || w == "margbsxn")
        m_page.marginBottom = v;
    else if (w == "titlepg")
        m_page.titlePage = !has || param != 0;
    else
        return false;
    return true;
}

void ReaderEngine::colorTableWord(const QByteArray& w, int param)
{
    // Channels are clamped, so \red300 gives 255. m_colorSet records that the entry named at least
    // one channel; all other words are ignored.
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

void ReaderEngine::shapeWord(const QByteArray& w, int value)
{
    // Coordinates are clamped to plus or minus kMaxTwips. RTF gives the right and bottom edges
    // past the shape, while QRect keeps its last point, hence the minus one:
    // \shpleft100\shpright300 gives a width of 200.
    const int param = std::clamp(value, -kMaxTwips, kMaxTwips);
    if (w == "shpleft")
        m_shapeRect.setLeft(param);
    else if (w == "shptop")
        m_shapeRect.setTop(param);
    else if (w == "shpright")
        m_shapeRect.setRight(param - 1);
    else if (w == "shpbottom")
        m_shapeRect.setBottom(param - 1);
}

bool ReaderEngine::characterWord(const QByteArray& w, bool has, int param)
{
    CharState& c = state().chr;
    // A toggle word alone or with a nonzero number switches on; \b0 or \i0 switch off.
    const bool on = !has || param != 0;
    // \plain resets every character property, font and colours included, to the CharState
    // defaults.
    if (w == "plain")
        c = CharState();
    else if (w == "f")
        c.font = has ? param : -1;
    else if (w == "fs")
        c.halfPoints = has && param > 0 ? std::min(param, kMaxHalfPoints) : 24;
    else if (w == "b")
        c.bold = on;
    else if (w == "i")
        c.italic = on;
    else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth" || w == "uldash"
        || w == "ulwave")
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
    else if (w == "up" || w == "dn")
        c.raise = std::clamp(has ? param : 6, 0, kMaxHalfPoints) * (w == "up" ? 1 : -1);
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
    // Lengths are clamped to plus or minus kMaxTwips, and a word without a number gives 0.
    const int v = has ? std::clamp(param, -kMaxTwips, kMaxTwips) : 0;
    if (w == "pard") {
        p = ParaState();
        // Also forgets the selected cell side, so border words after \pard cannot change the cell
        // being defined.
        m_borderSide = -1;
    } else if (w == "ql" || w == "qc" || w == "qr" || w == "qj") {
        p.align = w == "ql" ? Qt::AlignLeft
            : w == "qc"     ? Qt::AlignHCenter
            : w == "qr"     ? Qt::AlignRight
                            : Qt::AlignJustify;
        // Lets blockFormat tell an explicit \ql from the default left alignment when it sets
        // absolute alignment for right-to-left text.
        p.alignSet = true;
    } else if (w == "rtlpar" || w == "ltrpar") {
        p.rtl = w == "rtlpar";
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
        // With \slmult1, \sl counts in 240ths of a line, so \sl360 becomes 150% line height. With
        // \slmult0 it is a length in twips: at least that height when positive, exactly that
        // height when negative.
        p.slmult = v != 0;
    } else if (w == "tqr" || w == "tqc" || w == "tqdec") {
        // Type and leader words describe the next tab stop. They wait in pendingTab until its \tx
        // or \tb position arrives.
        p.pendingTab.type = w == "tqr" ? QTextOption::RightTab
            : w == "tqc"               ? QTextOption::CenterTab
                                       : QTextOption::DelimiterTab;
    } else if (w == "tldot" || w == "tlhyph" || w == "tlul" || w == "tlth" || w == "tleq" || w == "tlmdot") {
        p.pendingTab.leader = w == "tldot" || w == "tlmdot" ? LeaderDot
            : w == "tlhyph"                                 ? LeaderHyphen
            : w == "tlul"                                   ? LeaderUnderline
            : w == "tlth"                                   ? LeaderThick
                                                            : LeaderEqual;
    } else if (w == "tx" || w == "tb") {
        // \tx and \tb both store a stop with the pending type and leader and then reset them, so
        // those words apply to one stop only.
        p.pendingTab.twips = v;
        p.tabs.append(p.pendingTab);
        p.pendingTab = TabStop();
    } else if (w == "keepn") {
        // \keepn0 turns it off; without a number it turns on.
        p.keepNext = has ? param != 0 : true;
    } else if (w == "pagebb") {
        p.pageBefore = has ? param != 0 : true;
    } else if (w == "ls") {
        // The list kind starts as bullet until something else sets it.
        p.listId = v;
        if (p.list == ListKind::None)
            p.list = ListKind::Bullet;
    } else if (w == "ilvl") {
        // Levels are clamped to 0..8, which allows nine levels.
        p.listLevel = std::clamp(v, 0, 8);
    } else {
        return false;
    }
    return true;
}

bool ReaderEngine::tableWord(const QByteArray& w, bool has, int param)
{
    // Lengths are clamped as in paragraphWord.
    const int v = has ? std::clamp(param, -kMaxTwips, kMaxTwips) : 0;
    if (w == "trowd") {
        // Clears only the row now being defined: the nested row inside \nesttableprops and the
        // outer row elsewhere. The half-defined cell and the selected border side go with it.
        rowDef() = RowDef();
        m_cellDef = CellDef();
        m_borderSide = -1;
    } else if (w == "cellx") {
        m_cellDef.right = v;
        // A row's cells are defined once and every later row without \trowd repeats them, so
        // each definition costs a cell in every such row; word processors stop at 63 columns.
        if (rowDef().cells.size() < kMaxCellsPerRow)
            rowDef().cells.append(m_cellDef);
        // Each \cellx closes one cell definition, so the next cell starts clean. A cell past the
        // cap is still consumed, and its settings do not carry over.
        m_cellDef = CellDef();
        m_borderSide = -1;
    } else if (w == "trgaph") {
        rowDef().gaph = v;
    } else if (w == "trleft") {
        rowDef().left = v;
    } else if (w == "intbl") {
        state().para.inTable = true;
        // \intbl marks a table paragraph at depth 1 or more, but keeps a deeper depth that \itap
        // has already set.
        state().para.depth = std::max(state().para.depth, 1);
    } else if (w == "itap") {
        // Tables in cells nest no deeper than word processors make them.
        state().para.depth = std::clamp(v, 0, kMaxTableDepth);
        state().para.inTable = v > 0;
    } else if (w == "clcbpat") {
        // The colour table must already be read. Index 0, or an index out of range, gives no
        // shading.
        m_cellDef.background = v > 0 && v < m_colors.size() ? m_colors[v] : QColor();
    } else if (w == "clmgf" || w == "clmrg") {
        m_cellDef.across = w == "clmgf" ? CellMerge::First : CellMerge::Continued;
    } else if (w == "clvmgf" || w == "clvmrg") {
        m_cellDef.down = w == "clvmgf" ? CellMerge::First : CellMerge::Continued;
    } else if (w == "clbrdrt" || w == "clbrdrl" || w == "clbrdrb" || w == "clbrdrr") {
        // Chooses the side of the cell being defined that the following brdr words set: 0 top, 1
        // left, 2 bottom, 3 right, the order of CellDef::borders.
        m_borderSide = w == "clbrdrt" ? 0 : w == "clbrdrl" ? 1 : w == "clbrdrb" ? 2 : 3;
    } else if (w.startsWith("brdr") || w.startsWith("trbrdr")) {
        if (w.startsWith("trbrdr") || w == "brdrt" || w == "brdrb" || w == "brdrl" || w == "brdrr"
            || w == "brdrbox") {
            m_borderSide = -1; // borders of rows and paragraphs are not drawn
            return true;
        }
        // Border words with no cell side chosen, for example right after \cellx or \pard, are
        // consumed without effect.
        if (m_borderSide < 0)
            return true;
        BorderSide& side = m_cellDef.borders[m_borderSide];
        if (w == "brdrw")
            side.widthTwips = v;
        else if (w == "brdrnone" || w == "brdrnil")
            side.widthTwips = 0;
        else if (w == "brdrcf")
            side.colour = v > 0 && v < m_colors.size() ? m_colors[v] : QColor();
        else if (isBorderStyleWord(w)) {
            side.style = borderStyleOf(w);
            // A \brdrw that comes after the style word still overrides this default width.
            if (side.widthTwips <= 0)
                side.widthTwips = kDefaultBorderTwips;
        }
    } else if (w == "cell" || w == "nestcell") {
        // \nestcell and \nestrow end the cells and rows of a table inside a cell; \cell and \row
        // end those of the outer table.
        endCell(w == "nestcell");
    } else if (w == "row" || w == "nestrow") {
        endRow(w == "nestrow");
    } else {
        return false;
    }
    return true;
}

bool ReaderEngine::breakWord(const QByteArray& w)
{
    static const QHash<QByteArray, char16_t> specials = {
        { "emdash", 0x2014 },
        { "endash", 0x2013 },
        { "lquote", 0x2018 },
        { "rquote", 0x2019 },
        { "ldblquote", 0x201C },
        { "rdblquote", 0x201D },
        { "bullet", 0x2022 },
        { "emspace", 0x2003 },
        { "enspace", 0x2002 },
        { "qmspace", 0x2005 },
        { "tab", u'\t' },
        { "line", 0x2028 },
    };
    if (w == "par") {
        endParagraph();
        return true;
    }
    // The table flags are cleared only when the builder is between rows, and before tableDepth()
    // below reads them, so the break is laid out outside the table.
    if ((w == "sect" || w == "page") && m_builder.betweenRows()) {
        state().para.inTable = false; // breaks end a table; its rows never hold them
        state().para.depth = 0;
    }
    if (w == "sect") {
        endParagraph();
        // The next section starts on a new page unless its own words (\sbknone) say otherwise.
        m_sectionBreak = true;
        return true;
    }
    // Met after \sect, these cancel the new page that the section would otherwise start with.
    if (w == "sbknone" || w == "sbkcol") {
        m_sectionBreak = false;
        return true;
    }
    if (w == "page") {
        // The page break is handed to the builder with the current formats but no list item, so it
        // never carries a bullet. It counts as a paragraph end.
        m_builder.prepare(tableDepth(), m_row);
        m_builder.pageBreak(blockFormat(), ListItem(), charFormat());
        m_lastWasParagraph = true;
        return true;
    }
    // Special characters, \tab and \line each become one character, emitted like ordinary text
    // with the current format; any other word returns false.
    const auto it = specials.find(w);
    if (it == specials.end())
        return false;
    emitText(QString(QChar(it.value())));
    return true;
}

} // namespace tsln::rtf
