/*
 * Writes a letter as RTF. RtfWriter::write first reads each stored header and footer part back
 * into a QTextDocument of its own. It then builds one WriterTables from the letter and those
 * parts, so every font, colour and list has one index across the whole file. The header comes
 * next, then the page setup words, then each part in a group named by its key, and the body last.
 * BodyWriter walks frames, tables and paragraphs recursively and appends to one buffer. It
 * remembers the last character words it wrote, so a run in an unchanged format adds no words, and
 * it forgets them wherever a group has reset the formatting.
 */
#include "platform/rtf/RtfWriter.h"

#include "platform/rtf/CodePage.h"
#include "platform/rtf/RtfFormat.h"
#include "platform/rtf/RtfPicture.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/WriterTables.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>
#include <memory>
#include <vector>

namespace tsln::rtf
{

namespace
{

// Twips for a list's hanging indent; doubled, it is the left indent a list paragraph gets when it
// has none.
constexpr int kDefaultListIndent = 360;
// Columns without a width share this width equally, and percentages are taken of it: three columns
// without constraints get 3120 twips each.
constexpr int kFullWidthTwips = 9360; // 6.5 inches: the letter box

QByteArray num(qint64 v)
{
    return QByteArray::number(v);
}

// Two hex digits, padded: 7 gives \'07 and 0xE9 gives \'e9.
QByteArray hexByte(int b)
{
    return "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
}

// Writes one document's flow. Each font, colour and list index comes from the shared tables; a
// format the tables did not gather gets index 0.
class BodyWriter
{
public:
    BodyWriter(const QTextDocument& document, const WriterTables& tables)
        : m_document(document)
        , m_tables(tables)
    {
    }

    // Appends to m_out, so each writer is used once: a second call would write the flow again.
    QByteArray write()
    {
        // At the top level even the last paragraph ends with \par.
        writeFlow(m_document.rootFrame()->begin(), 0, "\\par\n");
        return m_out;
    }

private:
    // The paragraphs and tables of a frame or a cell at a table depth (0 outside tables); its
    // last paragraph ends with lastEnd, the others with \par.
    void writeFlow(QTextFrame::iterator it, int depth, const QByteArray& lastEnd)
    {
        for (; !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                // A table goes one depth deeper; any other frame's paragraphs are written inline
                // at the same depth.
                if (auto* table = qobject_cast<QTextTable*>(child))
                    writeTable(table, depth + 1);
                else
                    writeFlow(child->begin(), depth, "\\par\n");
                continue;
            }
            QTextFrame::iterator next = it;
            ++next;
            const bool beforeTable = !next.atEnd() && qobject_cast<QTextTable*>(next.currentFrame());
            // A length of 1 is only the block separator, so this is an empty paragraph; a
            // paragraph with text before a table is written as usual.
            if (beforeTable && it.currentBlock().length() <= 1) {
                // The empty paragraph Qt keeps before a table is not written, a page break
                // it carries is: between two tables it also keeps them apart.
                if (depth == 0
                    && it.currentBlock().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                    m_out += "\\page\n";
                continue;
            }
            writeBlock(it.currentBlock(), depth);
            // Only the last item of a cell ends with the cell mark, which closes the cell; earlier
            // items end with \par.
            m_out += next.atEnd() ? lastEnd : QByteArray("\\par\n");
        }
    }

    // A table at depth 1 is written as rows of cells; one inside a cell says its depth in each
    // paragraph and defines its rows at their ends, as word processors write it.
    void writeTable(QTextTable* table, int depth)
    {
        const QTextTableFormat format = table->format();
        // Cells of a nested table end with \nestcell, which readers without nested tables do not
        // treat as a top-level cell end.
        const QByteArray cellEnd = depth == 1 ? "\\cell\n" : "\\nestcell\n";
        for (int r = 0; r < table->rows(); ++r) {
            // A top-level row states its definition before its cells; a nested row states it after
            // them, in \nesttableprops.
            if (depth == 1)
                writeRowDefinition(table, format, r);
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // cellAt returns the spanning cell for a covered position. An empty cell is
                // written there, so each row has one cell mark per \cellx.
                if (cell.row() != r || cell.column() != c) {
                    m_out += "\\pard" + tableWords(depth) + cellEnd;
                    continue;
                }
                writeFlow(cell.begin(), depth, cellEnd);
            }
            if (depth == 1) {
                m_out += "\\row\n";
                continue;
            }
            m_out += "{\\*\\nesttableprops";
            writeRowDefinition(table, format, r);
            // Readers that know nested tables skip the \nonesttables group; others see a paragraph
            // break between the nested rows.
            m_out += "\\nestrow}{\\nonesttables\\par}\n";
        }
    }

    // Depth 2 gives "\intbl\itap2 "; the trailing space ends the last word.
    static QByteArray tableWords(int depth)
    {
        if (depth == 0)
            return {};
        return depth == 1 ? QByteArray("\\intbl ") : "\\intbl\\itap" + num(depth) + ' ';
    }

    // Each \cellx is the running right edge from \trleft. With a left margin of 0 and two columns
    // of 50%, the edges are 4680 and 9360.
    void writeRowDefinition(QTextTable* table, const QTextTableFormat& format, int row)
    {
        const int gaph = docToTwips(format.cellPadding());
        const int left = docToTwips(format.leftMargin());
        m_out += "\\trowd\\trgaph" + num(gaph) + "\\trleft" + num(left);
        const QList<QTextLength> widths = format.columnWidthConstraints();
        int edge = left;
        for (int c = 0; c < table->columns(); ++c) {
            // A column without a constraint becomes a variable length and so takes an equal share.
            const QTextLength width = c < widths.size() ? widths[c] : QTextLength();
            const int twips = width.type() == QTextLength::FixedLength ? docToTwips(width.rawValue())
                : width.type() == QTextLength::PercentageLength
                ? int(std::lround(kFullWidthTwips * width.rawValue() / 100.0))
                : kFullWidthTwips / table->columns();
            // At least one twip, so the edges always increase, even for a column of width zero.
            edge += std::max(twips, 1);
            // Merge, border and shading words for a cell must come before its \cellx.
            writeCellMerge(table->cellAt(row, c), row, c);
            const QTextTableCellFormat cell = table->cellAt(row, c).format().toTableCellFormat();
            writeCellBorders(cell, format.border());
            if (cell.hasProperty(QTextFormat::BackgroundBrush) && cell.background().style() != Qt::NoBrush)
                m_out += "\\clcbpat" + num(m_tables.colorIndex(cell.background().color()));
            m_out += "\\cellx" + num(edge);
        }
        m_out += '\n';
    }

    // A spanning cell stands at its first row and column; the places it covers say they
    // continue it.
    void writeCellMerge(const QTextTableCell& cell, int row, int column)
    {
        // A cell spanning rows 0 and 1 writes \clvmgf in row 0 and \clvmrg in row 1; columns work
        // the same way with \clmgf and \clmrg.
        if (cell.row() == row && cell.rowSpan() > 1)
            m_out += "\\clvmgf";
        else if (cell.row() != row)
            m_out += "\\clvmrg";
        if (cell.column() == column && cell.columnSpan() > 1)
            m_out += "\\clmgf";
        else if (cell.column() != column)
            m_out += "\\clmrg";
    }

    void writeCellBorders(const QTextTableCellFormat& cell, qreal tableBorder)
    {
        const struct {
            const char* word;
            qreal width;
            QTextFrameFormat::BorderStyle style;
            QBrush brush;
        } sides[] = {
            { "\\clbrdrt", cell.topBorder(), cell.topBorderStyle(), cell.topBorderBrush() },
            { "\\clbrdrl", cell.leftBorder(), cell.leftBorderStyle(), cell.leftBorderBrush() },
            { "\\clbrdrb", cell.bottomBorder(), cell.bottomBorderStyle(), cell.bottomBorderBrush() },
            { "\\clbrdrr", cell.rightBorder(), cell.rightBorderStyle(), cell.rightBorderBrush() },
        };
        // A side is written only when its width is above zero. That width is the cell's own, or
        // else the table's border. Styles other than double, dotted and dashed are written as a
        // single line.
        for (const auto& side : sides) {
            const bool own = cell.hasProperty(QTextFormat::TableCellTopBorder);
            const qreal width = own ? side.width : tableBorder;
            if (width <= 0)
                continue;
            m_out += side.word;
            m_out += side.style == QTextFrameFormat::BorderStyle_Double ? "\\brdrdb"
                : side.style == QTextFrameFormat::BorderStyle_Dotted    ? "\\brdrdot"
                : side.style == QTextFrameFormat::BorderStyle_Dashed    ? "\\brdrdash"
                                                                        : "\\brdrs";
            // A thin border that rounds to 0 twips is still written as \brdrw1.
            m_out += "\\brdrw" + num(std::max(1, docToTwips(width)));
            const int colour = m_tables.colorIndex(side.brush.color());
            // Black and empty brushes get no colour word, and addTableColors adds neither to the
            // colour table.
            if (side.brush.style() != Qt::NoBrush && side.brush.color() != Qt::black && colour > 0)
                m_out += "\\brdrcf" + num(colour);
        }
    }

    void writeBlock(const QTextBlock& block, int depth)
    {
        // \pard resets every paragraph property, so each paragraph writes all of its own words.
        m_out += "\\pard";
        writeParagraphWords(block, depth);
        if (block.textList())
            writeListText(block);
        // An empty paragraph writes only its mark's character words, so the blank line keeps its
        // font and size.
        if (block.length() <= 1) {
            writeCharWords(block.charFormat());
            return;
        }
        QString href;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString fragmentHref = format.isAnchor() ? format.anchorHref() : QString();
            // A link is opened and closed where the anchor changes and closed at the paragraph's
            // end, so no field spans two paragraphs.
            if (fragmentHref != href) {
                if (!href.isEmpty())
                    closeLink();
                if (!fragmentHref.isEmpty())
                    openLink(fragmentHref);
                href = fragmentHref;
            }
            if (format.isImageFormat())
                writeImages(fragment, format.toImageFormat());
            else
                writeText(fragment.text(), format);
        }
        if (!href.isEmpty())
            closeLink();
    }

    void openLink(const QString& href)
    {
        m_out += "{\\field{\\*\\fldinst{HYPERLINK \"";
        // Sending each character through writeChar escapes backslashes, braces and characters that
        // are not ASCII inside the instruction.
        for (QChar c : href)
            writeChar(c, SymbolFont::None);
        m_out += "\"}}{\\fldrslt{";
    }

    void closeLink()
    {
        m_out += "}}}";
        m_lastCharWords.clear(); // the field's groups restored the formatting before it
    }

    void writeParagraphWords(const QTextBlock& block, int depth)
    {
        const QTextBlockFormat f = block.blockFormat();
        m_out += tableWords(depth).trimmed();
        writeAlignment(f);
        // Margins in document units are converted to twips; a list adds its indent level times the
        // document's indent width.
        int li = docToTwips(f.leftMargin());
        int fi = docToTwips(f.textIndent());
        if (const QTextList* list = block.textList()) {
            li += docToTwips(list->format().indent() * m_document.indentWidth());
            // A list item hangs by -360 unless the reader kept its own first indent; when there is
            // no left indent, 720 leaves the number room.
            fi = f.hasProperty(RtfListFirstIndent) ? f.intProperty(RtfListFirstIndent) : -kDefaultListIndent;
            if (li == 0)
                li = 2 * kDefaultListIndent;
        }
        // Zero is left out because it is RTF's default for every one of these words.
        const auto put = [this](const char* word, int value) {
            if (value != 0)
                m_out += QByteArray(word) + num(value);
        };
        put("\\fi", fi);
        put("\\li", li);
        put("\\ri", docToTwips(f.rightMargin()));
        put("\\sb", docToTwips(f.topMargin()));
        put("\\sa", docToTwips(f.bottomMargin()));
        writeLineHeight(f);
        writeTabs(f);
        if (f.boolProperty(RtfKeepNext))
            m_out += "\\keepn";
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            m_out += "\\pagebb";
        if (const QTextList* list = block.textList())
            m_out += "\\ls" + num(m_tables.listNumber(list)) + "\\ilvl" + num(WriterTables::listLevel(list));
        m_out += ' '; // ends the last word: the text may begin with a digit
    }

    // A right-to-left paragraph starts at the right without a word for it; left and right
    // then name the page's sides.
    void writeAlignment(const QTextBlockFormat& f)
    {
        // Qt's left and right are logical unless AlignAbsolute is set. In a right-to-left
        // paragraph, a logical right alignment is therefore the page's left: plain AlignRight
        // gives \rtlpar\ql. The leading side writes no word.
        const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
        const bool rtl = f.layoutDirection() == Qt::RightToLeft;
        if (rtl)
            m_out += "\\rtlpar";
        if (align & Qt::AlignHCenter)
            m_out += "\\qc";
        else if (align & Qt::AlignJustify)
            m_out += "\\qj";
        else if (rtl && (align & Qt::AlignAbsolute))
            m_out += align & Qt::AlignRight ? "\\qr" : "\\ql";
        else if (align & Qt::AlignRight)
            m_out += rtl ? "\\ql" : "\\qr";
    }

    void writeLineHeight(const QTextBlockFormat& f)
    {
        switch (f.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // Proportional height is in percent and \sl in 240ths of a line: 150% gives
            // \sl360\slmult1, and 100% writes nothing.
            if (std::lround(f.lineHeight()) != 100)
                m_out += "\\sl" + num(std::lround(f.lineHeight() * 240 / 100)) + "\\slmult1";
            break;
        case QTextBlockFormat::MinimumHeight:
            // \slmult0 makes \sl a size in twips: positive means at least this height, and
            // negative (below) means exactly this height.
            m_out += "\\sl" + num(docToTwips(f.lineHeight())) + "\\slmult0";
            break;
        case QTextBlockFormat::FixedHeight:
            m_out += "\\sl-" + num(docToTwips(f.lineHeight())) + "\\slmult0";
            break;
        default:
            break;
        }
    }

    void writeTabs(const QTextBlockFormat& f)
    {
        const QList<QTextOption::Tab> tabs = f.tabPositions();
        // The leaders are a list kept alongside the tab positions; a tab without an entry, or with
        // a value outside 1..5, gets no leader.
        const QList<int> leaders = f.property(RtfTabLeaders).value<QList<int>>();
        static const char* leaderWords[] = { "", "\\tldot", "\\tlhyph", "\\tlul", "\\tlth", "\\tleq" };
        for (int i = 0; i < tabs.size(); ++i) {
            const QTextOption::Tab& tab = tabs[i];
            // A left tab needs no type word; for example, a right tab with leader 1 writes
            // \tqr\tldot\tx and its position.
            if (tab.type == QTextOption::RightTab)
                m_out += "\\tqr";
            else if (tab.type == QTextOption::CenterTab)
                m_out += "\\tqc";
            else if (tab.type == QTextOption::DelimiterTab)
                m_out += "\\tqdec";
            const int leader = i < leaders.size() ? leaders[i] : 0;
            if (leader > 0 && leader < 6)
                m_out += leaderWords[leader];
            m_out += "\\tx" + num(docToTwips(tab.position));
        }
    }

    void writeListText(const QTextBlock& block)
    {
        const QTextListFormat::Style style = block.textList()->format().style();
        const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
            || style == QTextListFormat::ListSquare;
        // WriterTables adds the Symbol font whenever any list exists, so this index names it.
        const QByteArray symbol = num(m_tables.symbolFontIndex());
        // The list table numbers the item; this text is for readers without one.
        if (bullet) {
            // \'b7 in the Symbol font is the bullet; a numbered item writes its text as Qt numbers
            // it.
            m_out += "{\\pntext\\f" + symbol + "\\'b7\\tab}";
        } else {
            m_out += "{\\pntext ";
            for (QChar c : block.textList()->itemText(block))
                writeChar(c, SymbolFont::None);
            m_out += "\\tab}";
        }
        // The item's text then writes its character words in full after the group.
        m_lastCharWords.clear();
    }

    QByteArray charWords(const QTextCharFormat& format) const
    {
        // Words are built from the written format; hidden text is decided from the shown one
        // below.
        const QTextCharFormat f = writtenFormat(format);
        // \plain resets every character property, so only the properties that are set follow.
        QByteArray w = "\\plain\\f" + num(m_tables.fontIndex(m_tables.familyOf(f)));
        qreal points = f.fontPointSize();
        if (points <= 0)
            points = m_document.defaultFont().pointSizeF() > 0 ? m_document.defaultFont().pointSizeF() : 12;
        // \fs is in half points: 10.5 pt gives \fs21. A run without a size takes the default
        // font's size, or 12.
        w += "\\fs" + num(std::lround(points * 2));
        if (f.fontWeight() >= QFont::DemiBold)
            w += "\\b";
        if (f.fontItalic())
            w += "\\i";
        if (f.fontUnderline())
            w += "\\ul";
        if (f.fontStrikeOut())
            w += "\\strike";
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            w += "\\super";
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            w += "\\sub";
        // RtfRaise is in RTF's own units: -6 gives \dn6.
        if (const int raise = f.intProperty(RtfRaise))
            w += (raise > 0 ? "\\up" : "\\dn") + num(std::abs(raise));
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            w += "\\cf" + num(m_tables.colorIndex(f.foreground().color()));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            w += "\\cb" + num(m_tables.colorIndex(f.background().color()));
        if (isHidden(format))
            w += "\\v";
        return w;
    }

    void writeCharWords(const QTextCharFormat& f)
    {
        const QByteArray words = charWords(f);
        // Unchanged words are not written again, which keeps runs of one format together.
        if (words == m_lastCharWords)
            return;
        // The space ends the last word before the text.
        m_out += words + ' ';
        m_lastCharWords = words;
    }

    void writeText(const QString& text, const QTextCharFormat& format)
    {
        writeCharWords(format);
        const SymbolFont symbol = codepage::symbolFontOf(format.stringProperty(RtfSymbolFont));
        for (QChar c : text)
            writeChar(c, symbol);
    }

    void writeChar(QChar qc, SymbolFont symbol)
    {
        const char16_t c = qc.unicode();
        switch (c) {
        case u'\\':
            m_out += "\\\\";
            return;
        case u'{':
            m_out += "\\{";
            return;
        case u'}':
            m_out += "\\}";
            return;
        case u'\t':
            m_out += "\\tab ";
            return;
        case 0x2028:
            m_out += "\\line ";
            return;
        case 0x00A0:
            m_out += "\\~";
            return;
        case 0x00AD:
            m_out += "\\-";
            return;
        case 0x2011:
            m_out += "\\_";
            return;
        default:
            break;
        }
        if (c < 0x20 || c == QChar::ObjectReplacementCharacter)
            return;
        if (symbol != SymbolFont::None) {
            const int b = codepage::encodeSymbol(c, symbol);
            if (b >= 0) {
                // A symbol byte below 0x80 is written as it is unless it is one of RTF's special
                // characters; higher bytes go as \'xx.
                m_out += b < 0x80 && b != '\\' && b != '{' && b != '}' ? QByteArray(1, char(b)) : hexByte(b);
                return;
            }
        }
        // In a symbol font a plain letter would read back as the symbol on its key: a letter
        // that no symbol byte gives goes as Unicode, which no font changes.
        if (c < 0x80 && symbol == SymbolFont::None) {
            m_out += char(c);
            return;
        }
        const int b = codepage::encode1252(c);
        if (b >= 0 && symbol == SymbolFont::None) {
            m_out += hexByte(b);
            return;
        }
        m_out += "\\u" + num(c > 32767 ? int(c) - 65536 : int(c)) + '?';
    }

    void writeImages(const QTextFragment& fragment, const QTextImageFormat& format)
    {
        // A picture after hidden text is not hidden itself, and a hidden one must say so.
        writeCharWords(format);
        // Qt keeps consecutive equal pictures in one fragment, one replacement character each.
        for (int i = 0; i < fragment.length(); ++i)
            writePicture(format);
    }

    // When the reader kept a picture's original bytes and kind, they are written back with their
    // size words, so a metafile or JPEG returns as it came. Otherwise the shown image is written
    // as a PNG, and a null image writes nothing.
    void writePicture(const QTextImageFormat& format)
    {
        const QUrl name(format.name());
        const QString originalName = format.stringProperty(RtfPictOriginal);
        const QByteArray original = originalName.isEmpty()
            ? QByteArray()
            : m_document.resource(QTextDocument::UserResource, QUrl(originalName)).toByteArray();
        const QString kind = format.stringProperty(RtfPictKind);
        if (!kind.isEmpty() && !original.isEmpty()) {
            PictureData picture = PictureData::fromWords(format.property(RtfPictWords).toMap());
            picture.kind = kind.toLatin1();
            picture.bytes = original;
            m_out += picture.rtfGroup();
            return;
        }
        const QImage image = m_document.resource(QTextDocument::ImageResource, name).value<QImage>();
        if (image.isNull())
            return;
        PictureData picture;
        picture.kind = "pngblip";
        QBuffer buffer(&picture.bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        picture.picw = image.width();
        picture.pich = image.height();
        // Without a set size, a pixel counts as 15 twips (1440 per inch at 96 pixels): 200 pixels
        // give 3000 twips.
        picture.picwgoal = format.width() > 0 ? docToTwips(format.width()) : image.width() * 15;
        picture.pichgoal = format.height() > 0 ? docToTwips(format.height()) : image.height() * 15;
        m_out += picture.rtfGroup();
    }

    const QTextDocument& m_document;
    const WriterTables& m_tables;
    QByteArray m_out;
    QByteArray m_lastCharWords;
};

} // namespace

namespace
{

// Only positive sizes are written; when none is, the whole line is left out.
QByteArray pageSetupWords(const PageSetup& page)
{
    QByteArray out;
    const auto put = [&out](const char* word, int twips) {
        if (twips > 0)
            out += QByteArray(word) + num(twips);
    };
    put("\\paperw", page.paperWidth);
    put("\\paperh", page.paperHeight);
    put("\\margl", page.marginLeft);
    put("\\margr", page.marginRight);
    put("\\margt", page.marginTop);
    put("\\margb", page.marginBottom);
    return out.isEmpty() ? out : out + '\n';
}

} // namespace

// partsRtf is a map, so its keys come in sorted order; parts[i] is built in that order and stays
// aligned with the iterator below.
QByteArray RtfWriter::write(const QTextDocument& document) const
{
    // Headers and footers are written from documents of their own, with the letter's tables.
    const QMap<QString, QByteArray> partsRtf = pagePartsOf(document);
    std::vector<std::unique_ptr<QTextDocument>> parts;
    QList<const QTextDocument*> partDocuments;
    for (const QByteArray& rtf : partsRtf) {
        parts.push_back(std::make_unique<QTextDocument>());
        RtfReader().read(rtf, parts.back().get());
        partDocuments.append(parts.back().get());
    }
    // The tables are built from the letter and all parts before any body is written, so their
    // indices hold in every part.
    const WriterTables tables(document, partDocuments);
    const PageSetup page = pageSetupOf(document);
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033";
    out += tables.fontTable();
    out += tables.colorTable();
    out += tables.listTables();
    out += '\n' + pageSetupWords(page);
    out += "\\viewkind4\\uc1\n";
    if (page.titlePage)
        out += "\\titlepg\n";
    int i = 0;
    for (auto it = partsRtf.begin(); it != partsRtf.end(); ++it, ++i)
        out += "{\\" + it.key().toLatin1() + '\n' + BodyWriter(*parts[i], tables).write() + "}\n";
    out += BodyWriter(document, tables).write();
    out += "}\n";
    return out;
}

} // namespace tsln::rtf
