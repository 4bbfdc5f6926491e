#include "platform/rtf/ReaderEngine.h"

#include "platform/rtf/FontMap.h"
#include "platform/rtf/RtfFormat.h"

// The Qt formats of the reader's current state.

namespace tsln::rtf
{

Encoding ReaderEngine::currentEncoding() const
{
    const int font = state().chr.font >= 0 ? state().chr.font : m_defaultFont;
    const auto it = m_fonts.find(font);
    if (it == m_fonts.end())
        return Encoding { m_documentCodePage };
    Encoding encoding = it->encoding;
    // Only shown text is in a symbol font; a link's address or a font's name in the middle of
    // symbol text are letters.
    if (state().destination != Destination::Text)
        encoding.symbol = SymbolFont::None;
    return encoding;
}

QTextCharFormat ReaderEngine::charFormat() const
{
    const CharState& c = state().chr;
    QTextCharFormat f;
    const int fontNumber = c.font >= 0 ? c.font : m_defaultFont;
    const auto font = m_fonts.find(fontNumber);
    setRtfFamily(
        f, font != m_fonts.end() && !font->name.isEmpty() ? font->name : QStringLiteral("Times New Roman"));
    if (font != m_fonts.end() && font->encoding.symbol != SymbolFont::None)
        f.setProperty(RtfSymbolFont, font->name);
    f.setFontPointSize(c.halfPoints / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setFontUnderline(c.underline);
    f.setFontStrikeOut(c.strike);
    if (c.vertical != 0)
        f.setVerticalAlignment(
            c.vertical > 0 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
    if (c.raise != 0) {
        // Qt raises by a share of the font's height; the half-points are kept to be written back.
        f.setProperty(RtfRaise, c.raise);
        f.setBaselineOffset(c.raise * 100.0 / c.halfPoints);
    }
    const auto colour
        = [this](int index) { return index > 0 && index < m_colors.size() ? m_colors[index] : QColor(); };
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
    if (p.rtl) {
        b.setLayoutDirection(Qt::RightToLeft);
        // A right-to-left paragraph starts at the right; one aligned left or right says so of
        // the page's sides, not of its start and end.
        if (p.alignSet && (p.align == Qt::AlignLeft || p.align == Qt::AlignRight))
            b.setAlignment(p.align | Qt::AlignAbsolute);
    }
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
    if (listItem().kind != ListKind::None) {
        b.setProperty(RtfListFirstIndent, p.fi);
        b.setTextIndent(0);
    }
    return b;
}

} // namespace tsln::rtf
