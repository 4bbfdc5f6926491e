// Format masks: "0" a digit always, "#" a digit when there is one, "." the decimal separator,
// "," thousands separators, "E+00"/"E-00" an exponent, ";" sections for positive, negative and
// zero values, text in quotes as written.

#include "merge/format/mgnumtext.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mg
{

namespace
{

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// Splits the mask at each ";" outside quotes and keeps the quotes in the section text, so the
// later passes can skip them. For example, "0;;" gives three sections, and the last two are empty.
std::vector<std::string> splitSections(const std::string& mask)
{
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char c : mask) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

bool isExponentAt(const std::string& s, size_t i)
{
    return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

// Counts taken from one mask section. It records the integer and decimal placeholders and how many
// of each must print: those from the first integer "0" to the point, and those up to the last
// decimal "0". It also records the exponent's minimum width.
struct Layout {
    int intCount = 0;
    int minInt = 0;
    int decCount = 0;
    int minDec = 0;
    bool thousands = false;
    bool scientific = false;
    int expDigits = 0;
};

// Placeholders after a second "." still count as decimals. A "," after the point does not set
// thousands.
Layout analyse(const std::string& s)
{
    Layout l;
    int firstIntZero = -1;
    bool inFraction = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (isQuote(c)) {
            const size_t end = s.find(c, i + 1);
            i = end == std::string::npos ? s.size() : end;
        } else if (c == '0' || c == '#') {
            if (inFraction) {
                ++l.decCount;
                if (c == '0')
                    l.minDec = l.decCount;
            } else {
                if (c == '0' && firstIntZero < 0)
                    firstIntZero = l.intCount;
                ++l.intCount;
            }
        } else if (c == '.') {
            inFraction = true;
        } else if (c == ',' && !inFraction) {
            l.thousands = true;
        } else if (isExponentAt(s, i)) {
            size_t j = i + 2;
            while (j < s.size() && s[j] == '0')
                ++j;
            l.scientific = true;
            // The width is the number of zeros after "E+" or "E-", at most four. The scan stops
            // here, so placeholders after the exponent are not counted.
            l.expDigits = std::min<int>(4, static_cast<int>(j - i - 2));
            break;
        }
    }
    // For "#,#00.0#", intCount is 4 and the first zero is at index 2, so minInt is 2. decCount is
    // 2 and minDec is 1.
    l.minInt = firstIntZero < 0 ? 0 : l.intCount - firstIntZero;
    return l;
}

// zero is set when the value rounds to no digits. FormatFloat then picks the zero section and
// drops the minus sign.
struct Parts {
    std::string intDigits;
    std::string fracDigits;
    int exponent = 0;
    bool zero = true;
};

Parts formatParts(double magnitude, const Layout& l)
{
    Parts p;
    TMgDecimal d = ToDecimal(magnitude, 15);
    if (l.scientific) {
        // The mantissa keeps one significant digit per placeholder. For example, 1234.5 under
        // "0.00E+00" rounds to digits "123" with point 4. That gives exponent 3, whole part "1"
        // and decimals "23".
        RoundSignificant(d, std::max(1, l.intCount + l.decCount));
        p.zero = d.Digits.empty();
        p.exponent = p.zero ? 0 : d.DecimalPoint - l.intCount;
        std::string all = d.Digits;
        all.append(std::max<int>(0, l.intCount + l.decCount - static_cast<int>(all.size())), '0');
        p.intDigits = all.substr(0, l.intCount);
        p.fracDigits = all.substr(l.intCount, l.decCount);
    } else {
        // A point at zero or below leaves no whole digits. For 1500 (digits "15", point 4), the
        // two missing zeros are appended.
        RoundDecimals(d, l.decCount);
        p.zero = d.Digits.empty();
        if (d.DecimalPoint > 0) {
            p.intDigits = d.Digits.substr(0, std::min<size_t>(d.DecimalPoint, d.Digits.size()));
            p.intDigits.append(std::max<int>(0, d.DecimalPoint - static_cast<int>(d.Digits.size())), '0');
        }
        for (int i = 0; i < l.decCount; ++i) {
            const int pos = d.DecimalPoint + i;
            // Positions before the first digit read as zeros. So 0.05 (digits "5", point -1) with
            // two decimals gives "05".
            p.fracDigits += (pos >= 0 && pos < static_cast<int>(d.Digits.size())) ? d.Digits[pos] : '0';
        }
    }
    // Leading zeros pad only up to minInt, and trailing decimal zeros are trimmed down to minDec.
    // So "0.0#" writes 2.5 as "2.5" and 2 as "2.0".
    if (static_cast<int>(p.intDigits.size()) < l.minInt)
        p.intDigits.insert(0, l.minInt - p.intDigits.size(), '0');
    while (static_cast<int>(p.fracDigits.size()) > l.minDec && p.fracDigits.back() == '0')
        p.fracDigits.pop_back();
    return p;
}

// Walks one section, putting digits at placeholders and copying every other character. It holds
// references to the parts, layout and locale, which must outlive it.
class Writer
{
public:
    Writer(const Parts& p, const Layout& l, const TMgLocale& fs)
        : m_p(p)
        , m_l(l)
        , m_fs(fs)
    {
    }

    std::string write(const std::string& s)
    {
        bool inFraction = false;
        int decPos = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            if (isQuote(c)) {
                const size_t end = s.find(c, i + 1);
                const size_t stop = end == std::string::npos ? s.size() : end;
                m_out += s.substr(i + 1, stop - i - 1);
                i = stop;
            } else if (c == '0' || c == '#') {
                if (inFraction) {
                    // A decimal placeholder past the trimmed decimals prints nothing; that is how
                    // "#" and dropped zeros vanish.
                    if (decPos < static_cast<int>(m_p.fracDigits.size()))
                        m_out += m_p.fracDigits[decPos];
                    ++decPos;
                } else {
                    integerPlaceholder();
                }
            } else if (c == '.') {
                // The separator prints only at the first "." and only when decimals remain. So
                // "0.##" writes 3 as "3".
                if (!inFraction) {
                    flushInteger();
                    inFraction = true;
                    if (!m_p.fracDigits.empty())
                        m_out += m_fs.DecimalSeparator;
                }
            } else if (c == ',') {
                // a flag, not printed where it stands
            } else if (isExponentAt(s, i)) {
                flushInteger();
                m_out += c;
                // A negative exponent gets "-". A positive one gets "+" under "E+" and no sign
                // under "E-".
                if (m_p.exponent < 0)
                    m_out += '-';
                else if (s[i + 1] == '+')
                    m_out += '+';
                std::string digits = std::to_string(std::abs(m_p.exponent));
                if (static_cast<int>(digits.size()) < m_l.expDigits)
                    digits.insert(0, m_l.expDigits - digits.size(), '0');
                m_out += digits;
                i += 1;
                while (i + 1 < s.size() && s[i + 1] == '0')
                    ++i;
            } else {
                m_out += c;
            }
        }
        flushInteger();
        return m_out;
    }

private:
    // A separator follows a digit when the digits still to come are a positive multiple of three,
    // so "1234567" becomes "1,234,567".
    void emitDigit(int index)
    {
        const int n = static_cast<int>(m_p.intDigits.size());
        m_out += m_p.intDigits[index];
        const int remaining = n - 1 - index;
        if (m_l.thousands && remaining > 0 && remaining % 3 == 0)
            m_out += m_fs.ThousandSeparator;
    }

    // Digits align with the last placeholders. Surplus digits all print at the first placeholder,
    // and when digits are short the leading placeholders print nothing. For "##0" with "5", extra
    // is -2: indexes -2 and -1 skip, and the third placeholder prints "5".
    void integerPlaceholder()
    {
        const int n = static_cast<int>(m_p.intDigits.size());
        const int extra = n - m_l.intCount;
        if (m_placeholder == 0)
            for (int j = 0; j < extra; ++j)
                emitDigit(j);
        const int index = extra + m_placeholder;
        if (index >= 0 && index < n)
            emitDigit(index);
        ++m_placeholder;
        m_integerDone = m_placeholder == m_l.intCount;
    }

    // Digits with no placeholder of their own (a mask like ".00" or no digits at all).
    void flushInteger()
    {
        if (m_integerDone)
            return;
        m_integerDone = true;
        // Only a mask with no integer placeholders prints its whole digits here, at the first ".",
        // the exponent or the end. For example, ".00" writes 12.5 as "12.50".
        if (m_l.intCount == 0)
            for (int j = 0; j < static_cast<int>(m_p.intDigits.size()); ++j)
                emitDigit(j);
    }

    const Parts& m_p;
    const Layout& m_l;
    const TMgLocale& m_fs;
    std::string m_out;
    int m_placeholder = 0;
    bool m_integerDone = false;
};

} // namespace

std::string FormatFloat(const std::string& mask, double value, const TMgLocale& fs)
{
    if (mask.empty() || !std::isfinite(value))
        return FloatToStr(value, fs.DecimalSeparator);
    const std::vector<std::string> sections = splitSections(mask);
    // An empty section counts as absent, so "0;;" formats negatives with the first section.
    auto usable = [&](size_t i) { return i < sections.size() && !sections[i].empty(); };

    // Negative zero equals 0.0, so it takes the zero section.
    size_t chosen = 0;
    if (value == 0.0 && usable(2))
        chosen = 2;
    else if (value < 0 && usable(1))
        chosen = 1;
    Layout layout = analyse(sections[chosen]);
    Parts parts = formatParts(std::fabs(value), layout);
    // A value that rounds to zero, such as 0.004 under "0.00", is redone with the zero section
    // when one exists.
    if (parts.zero && chosen != 2 && usable(2)) {
        chosen = 2;
        layout = analyse(sections[chosen]);
        parts = formatParts(0.0, layout);
    }
    std::string text = Writer(parts, layout, fs).write(sections[chosen]);
    // Only the first section gets an automatic minus, placed before any literal text. The other
    // sections write their own sign.
    if (chosen == 0 && value < 0 && !parts.zero)
        text.insert(text.begin(), '-');
    return text;
}

} // namespace mg
