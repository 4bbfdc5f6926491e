/*
 * Turns a mask in the old "mask;save-literals;blank" form into a list of elements, each either a
 * Qt data character or a literal. The constructor splits the three sections, drops '!' and the
 * case switches, and maps data characters through qtDataChar. qtInputMask joins the elements with
 * escaped literals and the blank character, and valueOf reads a displayed text position by
 * position against the same elements.
 */
#include "platform/ui/EditMask.h"

#include <QStringList>

namespace tsln::ui
{
namespace
{
// Old mask characters that stand for typed data, and their Qt counterparts. The old '0' is a
// required digit (Qt '9') and '9' an optional one (Qt '0').
QChar qtDataChar(QChar c)
{
    switch (c.unicode()) {
    case '0':
        return QLatin1Char('9');
    case '9':
        return QLatin1Char('0');
    case '#':
        return QLatin1Char('#');
    case 'L':
        return QLatin1Char('A');
    case 'l':
        return QLatin1Char('a');
    case 'A':
        return QLatin1Char('N');
    case 'a':
        return QLatin1Char('n');
    case 'C':
        return QLatin1Char('X');
    case 'c':
        return QLatin1Char('x');
    default:
        return QChar();
    }
}

bool isCaseSwitch(QChar c)
{
    return c == QLatin1Char('>') || c == QLatin1Char('<');
}
} // namespace

EditMask::EditMask(const QString& oldMask)
{
    const QStringList sections = oldMask.split(QLatin1Char(';'));
    const QString mask = sections.value(0);
    if (sections.size() > 1)
        m_saveLiterals = sections.at(1).trimmed() != QLatin1String("0");
    if (sections.size() > 2 && !sections.at(2).isEmpty())
        m_blank = sections.at(2).at(0);

    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('!') || isCaseSwitch(c))
            continue; // blank trimming and letter case have no bearing on the stored value
        // A backslash makes the next character a literal; a trailing backslash has no next
        // character and is kept as a literal itself.
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            m_elements.append({ mask.at(++i), true });
            continue;
        }
        const QChar data = qtDataChar(c);
        // Any other character is a literal, with '_' shown as a space.
        if (!data.isNull())
            m_elements.append({ data, false });
        else
            m_elements.append({ c == QLatin1Char('_') ? QLatin1Char(' ') : c, true });
    }
}

QString EditMask::qtInputMask() const
{
    static const QString qtMeta = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;");
    QString result;
    for (const Element& e : m_elements) {
        // Literals that Qt would read as mask characters are escaped, so a literal '9' is written
        // as a backslash followed by 9.
        if (e.literal && qtMeta.contains(e.qt))
            result += QLatin1Char('\\');
        result += e.qt;
    }
    if (result.isEmpty())
        return result;
    return result + QLatin1Char(';') + m_blank;
}

QString EditMask::valueOf(const QString& displayText) const
{
    if (m_elements.isEmpty())
        return displayText;
    QString value;
    bool anyData = false;
    for (int i = 0; i < m_elements.size(); ++i) {
        // Positions past the end of the text count as blank.
        const QChar shown = i < displayText.size() ? displayText.at(i) : QLatin1Char(' ');
        const Element& e = m_elements.at(i);
        if (e.literal) {
            if (m_saveLiterals)
                value += e.qt;
            continue;
        }
        const bool blank = shown == m_blank || shown == QLatin1Char(' ');
        if (!blank)
            anyData = true;
        value += blank ? QLatin1Char(' ') : shown;
    }
    // Example: "12_-___-____" against "!000-000-0000;1;_" gives "12 -   -    ", trimmed to "12 -
    // -".
    return anyData ? value.trimmed() : QString();
}

} // namespace tsln::ui
