/*
 * Gathers the fonts, colours and lists that a letter and its header and footer documents use, in
 * the order they first appear, so the same document always yields the same tables. BodyWriter then
 * turns formats into \f, \cf, \cb, \cb-free border colours and list numbers through the lookups
 * here, and RtfWriter writes the tables themselves. Colour index 0 is the empty automatic entry,
 * so stored colours count from 1. List levels and list identities are merged here, before any list
 * number is written.
 */
#include "platform/rtf/WriterTables.h"

#include "platform/rtf/CodePage.h"
#include "platform/rtf/FontMap.h"
#include "platform/rtf/RtfFormat.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace tsln::rtf
{

namespace
{

// Case-insensitive; a family not in the list gets fnil.
QByteArray familyWord(const QString& family)
{
    static const struct {
        const char* family;
        const char* word;
    } kinds[] = { { "Times New Roman", "froman" }, { "Arial", "fswiss" }, { "Tahoma", "fswiss" },
        { "MS Sans Serif", "fswiss" }, { "Courier New", "fmodern" }, { "Symbol", "ftech" },
        { "Wingdings", "fnil" } };
    for (const auto& k : kinds)
        if (family.compare(QLatin1String(k.family), Qt::CaseInsensitive) == 0)
            return k.word;
    return "fnil";
}

// A font's name exactly as it reads back: a name that lost a character could become another
// font's, even a symbol font's, and turn the text written in it into symbols.
QByteArray fontNameBytes(const QString& name)
{
    QByteArray out;
    for (QChar qc : name) {
        const char16_t c = qc.unicode();
        const int b = codepage::encode1252(c);
        if (c == u';') // a semicolon, even as \'3b, would end the entry
            out += "\\u59?";
        else if (c == u'\\' || c == u'{' || c == u'}')
            out += '\\' + QByteArray(1, char(c));
        else if (b >= 0x20 && b < 0x80)
            out += char(b);
        else if (b >= 0) // control characters too: a raw line break is not read
            out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
        else
            out += "\\u" + QByteArray::number(c > 32767 ? int(c) - 65536 : int(c)) + '?';
    }
    return out;
}

} // namespace

// The letter comes first, then the parts in order, so the letter's fonts and colours take the
// lowest indices. When nothing was gathered, the default family is added so \f0 exists. Symbol is
// added last whenever any list exists, for bullets.
WriterTables::WriterTables(const QTextDocument& document, const QList<const QTextDocument*>& parts)
{
    QTextCharFormat defaultFormat;
    defaultFormat.setFontFamilies(QStringList { document.defaultFont().family() });
    m_defaultFamily = rtfFamilyOf(defaultFormat);
    addDocument(document);
    for (const QTextDocument* part : parts)
        addDocument(*part);
    if (m_fonts.isEmpty())
        addFont(m_defaultFamily);
    if (!m_lists.isEmpty())
        addFont(QStringLiteral("Symbol"));
}

void WriterTables::addDocument(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.textList())
            addList(block.textList());
        // An empty paragraph's mark format is gathered, because BodyWriter writes it; the table
        // anchor paragraph is left out.
        if (block.length() <= 1 && !(block.blockFormat() == tableAnchorFormat()))
            addFormat(block.charFormat()); // an empty paragraph is written with its mark's font
        for (auto it = block.begin(); !it.atEnd(); ++it)
            addFormat(it.fragment().charFormat());
    }
    addTableColors(document.rootFrame());
}

int WriterTables::listLevel(const QTextList* list)
{
    // RTF lists have nine levels, 0 to 8; other values are clamped into that range.
    return std::clamp(list->format().intProperty(RtfListLevel), 0, 8);
}

void WriterTables::addList(const QTextList* list)
{
    if (m_listNumbers.contains(list))
        return;
    // Lists read in with the same nonzero id share one entry, so their items are numbered as one
    // list; id 0 always starts a new entry.
    const int readId = list->format().intProperty(RtfListId);
    qsizetype at = -1;
    for (qsizetype i = 0; readId != 0 && i < m_lists.size() && at < 0; ++i)
        if (m_lists[i].readId == readId)
            at = i;
    if (at < 0) {
        m_lists.append(ListEntry { readId, {} });
        at = m_lists.size() - 1;
    }
    // One style per level; a later list at the same level replaces the earlier style.
    m_lists[at].styles.insert(listLevel(list), list->format().style());
    m_listNumbers.insert(list, int(at));
}

QString WriterTables::familyOf(const QTextCharFormat& format) const
{
    const QString family = rtfFamilyOf(format);
    return family.isEmpty() ? m_defaultFamily : family;
}

void WriterTables::addFormat(const QTextCharFormat& shown)
{
    // The same written format charWords uses, so each font it asks for has been gathered.
    const QTextCharFormat format = writtenFormat(shown);
    addFont(familyOf(format));
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        addColor(format.foreground().color());
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        addColor(format.background().color());
}

void WriterTables::addTableColors(QTextFrame* frame)
{
    // Child frames are visited first, so a nested table's colours come before those of the table
    // that holds it.
    for (QTextFrame* child : frame->childFrames()) {
        addTableColors(child);
        const auto* table = qobject_cast<QTextTable*>(child);
        if (!table)
            continue;
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCellFormat cell = table->cellAt(r, c).format().toTableCellFormat();
                for (const QBrush& brush : { cell.topBorderBrush(), cell.leftBorderBrush(),
                         cell.bottomBorderBrush(), cell.rightBorderBrush() })
                    if (brush.style() != Qt::NoBrush && brush.color() != Qt::black)
                        addColor(brush.color());
                if (cell.hasProperty(QTextFormat::BackgroundBrush)
                    && cell.background().style() != Qt::NoBrush)
                    addColor(cell.background().color());
            }
    }
}

void WriterTables::addFont(const QString& family)
{
    // Duplicates are found without regard to case; the first spelling seen is the one kept.
    if (!m_fonts.contains(family, Qt::CaseInsensitive))
        m_fonts.append(family);
}

void WriterTables::addColor(const QColor& colour)
{
    // Compared as RGB, so one colour given in another colour spec is stored once.
    const QColor c = colour.toRgb();
    if (!m_colors.contains(c))
        m_colors.append(c);
}

int WriterTables::fontIndex(const QString& rtfFamily) const
{
    // An exact match is tried first, then a match without regard to case; an unknown family falls
    // back to font 0.
    const int i = int(m_fonts.indexOf(rtfFamily, 0));
    if (i >= 0)
        return i;
    for (int j = 0; j < m_fonts.size(); ++j)
        if (m_fonts[j].compare(rtfFamily, Qt::CaseInsensitive) == 0)
            return j;
    return 0;
}

int WriterTables::colorIndex(const QColor& colour) const
{
    const int i = int(m_colors.indexOf(colour.toRgb()));
    // +1 skips the empty automatic entry; an unknown colour gives 0, the automatic colour.
    return i < 0 ? 0 : i + 1;
}

QByteArray WriterTables::fontTable() const
{
    QByteArray out("{\\fonttbl");
    for (int i = 0; i < m_fonts.size(); ++i) {
        // \fcharset2 makes readers take the bytes as symbol positions; every other font is
        // \fcharset0, for example {\f0\froman\fcharset0 Times New Roman;}.
        const bool symbol = codepage::symbolFontOf(m_fonts[i]) != SymbolFont::None;
        out += "{\\f" + QByteArray::number(i) + '\\' + familyWord(m_fonts[i]) + "\\fcharset"
            + (symbol ? "2" : "0") + ' ';
        out += fontNameBytes(m_fonts[i]) + ";}";
    }
    return out + '}';
}

namespace
{

// One level of a list: its number format and the text before and after the number.
QByteArray listLevelWords(int level, int style, int symbolFont)
{
    const QByteArray n = QByteArray::number(level);
    const auto number = [&](int nfc) {
        // \leveltext \'02\'0N. is two characters: the placeholder for level N and a dot, so level
        // 0 shows "1.". \levelnumbers \'01 points at the placeholder.
        return "\\levelnfc" + QByteArray::number(nfc) + "\\levelnfcn" + QByteArray::number(nfc)
            + "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1{\\leveltext\\'02\\'0" + n
            + ".;}{\\levelnumbers\\'01;}";
    };
    QByteArray out = "{\\listlevel";
    switch (style) {
    case QTextListFormat::ListDecimal:
        out += number(0);
        break;
    case QTextListFormat::ListUpperRoman:
        out += number(1);
        break;
    case QTextListFormat::ListLowerRoman:
        out += number(2);
        break;
    case QTextListFormat::ListUpperAlpha:
        out += number(3);
        break;
    case QTextListFormat::ListLowerAlpha:
        out += number(4);
        break;
    default:
        // Format 23 is a bullet: a one-character text \'b7 in the Symbol font.
        out += "\\levelnfc23\\levelnfcn23\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1"
               "{\\leveltext\\'01\\'b7;}{\\levelnumbers;}\\f"
            + QByteArray::number(symbolFont);
        break;
    }
    // Each level indents 360 twips further and hangs by 360: level 2 gives \li1440.
    return out + "\\fi-360\\li" + QByteArray::number(720 + 360 * level) + "}";
}

} // namespace

QByteArray WriterTables::listTables() const
{
    if (m_lists.isEmpty())
        return {};
    const int symbol = symbolFontIndex();
    QByteArray lists = "{\\*\\listtable";
    QByteArray overrides = "{\\*\\listoverridetable";
    for (int i = 0; i < m_lists.size(); ++i) {
        const QByteArray id = QByteArray::number(i + 1);
        lists += "\n{\\list\\listtemplateid" + id;
        // Levels the document does not use number as the first one it does.
        const int fallback = m_lists[i].styles.first();
        for (int level = 0; level < 9; ++level)
            lists += listLevelWords(level, m_lists[i].styles.value(level, fallback), symbol);
        lists += "{\\listname ;}\\listid" + id + "}";
        // The override table maps \ls N to list id N one to one, with N counting from 1.
        overrides += "\n{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + "}";
    }
    return lists + "}\n" + overrides + "}";
}

QByteArray WriterTables::colorTable() const
{
    // The leading ";" is entry 0, the automatic colour.
    QByteArray out("{\\colortbl ;");
    for (const QColor& c : m_colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
            + QByteArray::number(c.blue()) + ';';
    return out + '}';
}

} // namespace tsln::rtf
