#include "platform/rtf/WriterTables.h"

#include "platform/rtf/CodePage.h"
#include "platform/rtf/FontMap.h"
#include "platform/rtf/RtfFormat.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace tsln::rtf
{

namespace
{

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

WriterTables::WriterTables(const QTextDocument& document)
{
    QTextCharFormat defaultFormat;
    defaultFormat.setFontFamilies(QStringList { document.defaultFont().family() });
    m_defaultFamily = rtfFamilyOf(defaultFormat);
    bool anyList = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        anyList = anyList || block.textList();
        if (block.length() <= 1 && !(block.blockFormat() == tableAnchorFormat()))
            addFormat(block.charFormat()); // an empty paragraph is written with its mark's font
        for (auto it = block.begin(); !it.atEnd(); ++it)
            addFormat(it.fragment().charFormat());
    }
    addTableColors(document.rootFrame());
    if (m_fonts.isEmpty())
        addFont(m_defaultFamily);
    if (anyList)
        addFont(QStringLiteral("Symbol"));
}

QString WriterTables::familyOf(const QTextCharFormat& format) const
{
    const QString family = rtfFamilyOf(format);
    return family.isEmpty() ? m_defaultFamily : family;
}

void WriterTables::addFormat(const QTextCharFormat& shown)
{
    const QTextCharFormat format = writtenFormat(shown);
    addFont(familyOf(format));
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        addColor(format.foreground().color());
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        addColor(format.background().color());
}

void WriterTables::addTableColors(QTextFrame* frame)
{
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
    if (!m_fonts.contains(family, Qt::CaseInsensitive))
        m_fonts.append(family);
}

void WriterTables::addColor(const QColor& colour)
{
    const QColor c = colour.toRgb();
    if (!m_colors.contains(c))
        m_colors.append(c);
}

int WriterTables::fontIndex(const QString& rtfFamily) const
{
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
    return i < 0 ? 0 : i + 1;
}

QByteArray WriterTables::fontTable() const
{
    QByteArray out("{\\fonttbl");
    for (int i = 0; i < m_fonts.size(); ++i) {
        const bool symbol = codepage::symbolFontOf(m_fonts[i]) != SymbolFont::None;
        out += "{\\f" + QByteArray::number(i) + '\\' + familyWord(m_fonts[i]) + "\\fcharset"
            + (symbol ? "2" : "0") + ' ';
        out += fontNameBytes(m_fonts[i]) + ";}";
    }
    return out + '}';
}

QByteArray WriterTables::colorTable() const
{
    QByteArray out("{\\colortbl ;");
    for (const QColor& c : m_colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
            + QByteArray::number(c.blue()) + ';';
    return out + '}';
}

} // namespace tsln::rtf
