// The token readers of the expression language: operands (names, calls, numbers, strings,
// booleans, date literals, field references) and operators.

#include "merge/expr/mgexpr.h"

#include <cstring>

namespace mg
{

namespace
{

unsigned char byte(char c)
{
    // The byte value as unsigned, so that characters above 127 index the 256-entry name table and
    // compare against 192 as positive numbers.
    return static_cast<unsigned char>(c);
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isNameStart(char c)
{
    // Any byte of 192 or above counts as a letter, so names may hold such characters anywhere an
    // ASCII letter may stand.
    return isLetter(c) || byte(c) >= 192 || c == '_';
}
bool isNameChar(char c)
{
    return isNameStart(c) || isDigit(c);
}

bool isDateLiteral(std::string_view t)
{
    // Only the first twelve characters are checked, for the shape {dddd-dd-dd}; whatever follows
    // is left for the next token.
    if (t.size() < 12 || t[0] != '{' || t[11] != '}' || t[5] != '-' || t[8] != '-')
        return false;
    for (int i : { 1, 2, 3, 4, 6, 7, 9, 10 })
        if (!isDigit(t[i]))
            return false;
    return true;
}

// The length of the number at the start of t, or 0 when it is none.
size_t numberLength(std::string_view t)
{
    // Precondition: t is not empty, since t[0] is read unchecked (ReadOperandInPlace returns
    // before this on empty text).
    if (!(isDigit(t[0]) || t[0] == '.' || t[0] == '+' || t[0] == '-'))
        return 0;
    bool fraction = false, exponent = false, expDigits = false, expSign = false;
    size_t i = 1;
    for (; i < t.size(); ++i) {
        const char p = t[i - 1], c = t[i];
        bool accepted = false;
        if (!exponent) {
            // A character is taken only when it may follow the one before it. For "1.5E+3": '.'
            // after '1', '5' after '.' (fraction set), 'E' after '5', '+' after 'E' (exponent
            // set), '3' after the sign (expSign set), giving 6.
            if ((isDigit(p) || i == 1) && (isDigit(c) || c == 'E' || c == 'e' || (c == '.' && !fraction))) {
                accepted = true;
            } else if (p == '.' && isDigit(c)) {
                accepted = true;
                fraction = true;
            } else if ((p == 'E' || p == 'e') && (isDigit(c) || c == '+' || c == '-')) {
                accepted = true;
                exponent = true;
            }
        } else if (isDigit(p) && isDigit(c)) {
            accepted = true;
            expDigits = true;
        } else if (!expDigits && !expSign && (p == '+' || p == '-') && isDigit(c)) {
            accepted = true;
            expSign = true;
        }
        if (!accepted)
            break;
    }
    // A number must end in a digit: "5." and "1E" yield 0, and so does a lone sign, which
    // ReadOperandInPlace may then read as OperatorFirst.
    return isDigit(t[i - 1]) ? i : 0;
}

// The end of a quoted literal starting at from (the index of its closing quote), or npos.
size_t quoteEnd(std::string_view t, size_t from)
{
    // The closing quote is the first character that IsQuotePair matches with the opening one; no
    // escape inside the literal is recognised.
    for (size_t i = from + 1; i < t.size(); ++i)
        if (IsQuotePair(t[from], t[i]))
            return i;
    return std::string::npos;
}

// The index just after the ")" that closes the "(" at open, or npos.
size_t callEnd(std::string_view t, size_t open)
{
    int depth = 1;
    for (size_t i = open + 1; i < t.size(); ++i) {
        // Brackets inside a quoted literal are not counted; a quote with no partner is taken as a
        // plain character and scanning goes on after it.
        if (IsQuoteChar(t[i])) {
            const size_t end = quoteEnd(t, i);
            if (end != std::string::npos) {
                i = end;
                continue;
            }
        }
        if (t[i] == '(')
            ++depth;
        else if (t[i] == ')' && --depth == 0)
            return i + 1;
    }
    return std::string::npos;
}

// Asked for every character of every name: what a name may hold, blanks included.
struct NameTable {
    // The same characters as isNameChar plus the blank, so a name such as "UNIT PRICE" is read as
    // one run.
    bool Goes[256] = {};
    constexpr NameTable()
    {
        for (int c = 0; c < 256; ++c)
            Goes[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 192 || c == '_'
                || (c >= '0' && c <= '9') || c == ' ';
    }
};
constexpr NameTable kName;

size_t nameEnd(std::string_view t, size_t from)
{
    size_t i = from;
    // Returns from itself when the first character cannot be part of a name.
    while (i < t.size() && kName.Goes[byte(t[i])])
        ++i;
    return i;
}

TMgOperandKind found(TMgOperandKind kind, size_t used, size_t& consumed)
{
    consumed = used;
    return kind;
}

// Whether text starts with the upper-case word, A..Z compared without regard to case.
bool startsWithWord(std::string_view text, const char* word)
{
    for (size_t k = 0; word[k]; ++k) {
        if (k >= text.size())
            return false;
        char c = text[k];
        // Only text is folded to upper case, so word must be written in upper case.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != word[k])
            return false;
    }
    return true;
}

// Alias, separator and field after a name that stopped at ":" or ".".
TMgOperandKind fieldReference(std::string_view text, size_t sep, bool dotAsColon, size_t& consumed)
{
    // A written colon, or a dot when dotAsColon is set, makes the reference FieldColon; otherwise
    // a dot gives FieldDot.
    const bool colon = text[sep] == ':' || dotAsColon;
    const TMgOperandKind kind = colon ? TMgOperandKind::FieldColon : TMgOperandKind::FieldDot;
    if (sep + 1 < text.size() && isNameChar(text[sep + 1]))
        return found(kind, nameEnd(text, sep + 1), consumed);
    // "a:=..." is the name a followed by the assignment operator: only the alias is consumed and
    // ":=" is left for ReadOperator. Some character must follow the "=".
    if (sep + 2 < text.size() && text[sep + 1] == '=')
        return found(TMgOperandKind::Name, sep, consumed);
    // A field given by number, as "a.(3)": at least one digit between the brackets, and the
    // closing bracket is consumed.
    if (sep + 2 < text.size() && text[sep + 1] == '(') {
        size_t i = sep + 2;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        if (i > sep + 2 && i < text.size() && text[i] == ')')
            return found(kind, i + 1, consumed);
    }
    return TMgOperandKind::None;
}

TMgOperandKind nameOrCall(std::string_view text, bool dotAsColon, size_t& consumed)
{
    const size_t stop = nameEnd(text, 0);
    // Precondition: text starts with a name character, so stop is at least 1. A run that ends in a
    // blank, at the end of text or before another character, is refused.
    if (text[stop - 1] == ' ')
        return TMgOperandKind::None;
    if (stop == text.size() || (text[stop] != '(' && text[stop] != ':' && text[stop] != '.'))
        return found(TMgOperandKind::Name, stop, consumed);
    if (text[stop] == '(') {
        if (stop + 1 >= text.size())
            return TMgOperandKind::None;
        // The call token runs from the name through its closing bracket: "SUM(a.X)+1" consumes 8
        // characters.
        const size_t end = callEnd(text, stop);
        if (end == std::string::npos)
            return TMgOperandKind::None;
        return found(TMgOperandKind::Call, end, consumed);
    }
    return fieldReference(text, stop, dotAsColon, consumed);
}

} // namespace

std::string TrimText(const std::string& s)
{
    return std::string(TrimView(s));
}

void TrimInPlace(std::string& s)
{
    const std::string_view kept = TrimView(s);
    // The offset of the kept part within s; the tail is cut first, so the later erase of the
    // leading blanks works on the shortened string.
    const auto start = static_cast<size_t>(kept.data() - s.data());
    s.resize(start + kept.size());
    s.erase(0, start);
}

std::string UpperText(const std::string& s)
{
    std::string u = s;
    // Only ASCII a..z are raised; bytes of 192 and above are left as they are.
    for (char& c : u)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return u;
}

TMgOperandKind ReadOperandInPlace(std::string_view text, bool dotAsColon, size_t& consumed)
{
    consumed = 0;
    if (text.empty())
        return TMgOperandKind::None;
    // A name that cannot be TRUE or FALSE can be nothing else: the other forms are not tried.
    const char first = text[0];
    // (first | 0x20) folds 'T' and 'F' to lower case, so any name not starting with t or f goes
    // straight to nameOrCall.
    if (isNameStart(first) && (first | 0x20) != 't' && (first | 0x20) != 'f') {
        const TMgOperandKind kind = nameOrCall(text, dotAsColon, consumed);
        if (kind != TMgOperandKind::None)
            return kind;
        consumed = 0;
        return TMgOperandKind::None;
    }
    static constexpr TMgCharSet kNoOperandStart(":<>=*/%)");
    static constexpr TMgCharSet kOperatorStart("(-+!");
    // These characters can only follow an operand, so text starting with one gives None.
    if (kNoOperandStart(text[0]))
        return TMgOperandKind::None;
    if (isDateLiteral(text))
        return found(TMgOperandKind::Date, 12, consumed);
    // No delimiter is needed after the words: TRUEX is TRUE followed by X.
    if (startsWithWord(text, "TRUE"))
        return found(TMgOperandKind::Boolean, 4, consumed);
    if (startsWithWord(text, "FALSE"))
        return found(TMgOperandKind::Boolean, 5, consumed);
    if (const size_t n = numberLength(text))
        return found(TMgOperandKind::Number, n, consumed);
    if (text.size() >= 2 && IsQuoteChar(text[0])) {
        const size_t end = quoteEnd(text, 0);
        if (end != std::string::npos)
            return found(TMgOperandKind::String, end + 1, consumed);
    }
    if (isNameStart(text[0])) {
        const TMgOperandKind kind = nameOrCall(text, dotAsColon, consumed);
        if (kind != TMgOperandKind::None)
            return kind;
        consumed = 0;
    }
    // OperatorFirst leaves consumed at 0: text such as "(a+b)" or "-x" begins with an operator and
    // is read as an expression rather than as one operand.
    return kOperatorStart(text[0]) ? TMgOperandKind::OperatorFirst : TMgOperandKind::None;
}

void OperandTokenInto(TMgOperandKind kind, std::string_view read, std::string& token)
{
    if (kind == TMgOperandKind::Boolean) {
        // A boolean read in any case is written as TRUE or FALSE, chosen by the length consumed (4
        // or 5).
        token.assign(read.size() == 4 ? "TRUE" : "FALSE");
        return;
    }
    token.assign(read);
    // A field read as alias:field has its separator as a colon, whichever was written.
    if (kind == TMgOperandKind::FieldColon) {
        // The alias cannot hold '.' or ':', so the first of these found is the separator:
        // "a.PRICE" read with dotAsColon becomes "a:PRICE".
        const size_t sep = token.find_first_of(".:");
        if (sep != std::string::npos)
            token[sep] = ':';
    }
}

TMgOperandKind ReadOperand(std::string_view text, std::string& token, bool dotAsColon, size_t& consumed)
{
    const TMgOperandKind kind = ReadOperandInPlace(text, dotAsColon, consumed);
    // None and OperatorFirst consume nothing and leave an empty token.
    if (consumed == 0)
        token.clear();
    else
        OperandTokenInto(kind, text.substr(0, consumed), token);
    return kind;
}

TMgOperandKind NextOperand(std::string& text, std::string& token, bool dotAsColon, std::string& rest)
{
    // text itself is trimmed, so the caller's string is changed even when nothing is read.
    TrimInPlace(text);
    size_t consumed = 0;
    const TMgOperandKind kind = ReadOperand(text, token, dotAsColon, consumed);
    rest.assign(text, consumed, std::string::npos);
    return kind;
}

bool ReadOperator(std::string_view text, std::string& token, bool signAllowed, size_t& consumed)
{
    static const char* const twoChar[] = { ":=", "&&", "||", "<=", ">=", "<>", "!=" };
    if (text.size() >= 2) {
        for (const char* op : twoChar) {
            // Two-character operators are tried first, so "<=" is never read as "<" followed by
            // "=".
            if (text[0] == op[0] && text[1] == op[1]) {
                token.assign(op, 2);
                consumed = 2;
                return true;
            }
        }
    }
    // '&', '|' and ':' on their own are not operators; on false, token and consumed are left as
    // they were.
    if (text.empty() || !std::strchr("!%()*+-/<=>", text[0]))
        return false;
    const char c = text[0];
    if (signAllowed && (c == '+' || c == '-')) {
        // Where a sign may stand, "+" and "-" are written as "u+" and "u-" to mark them as unary.
        token.assign("u", 1);
        token.push_back(c);
    } else {
        token.assign(1, c);
    }
    consumed = 1;
    return true;
}

bool NextOperator(std::string& text, std::string& token, bool signAllowed, std::string& rest)
{
    TrimInPlace(text);
    size_t consumed = 0;
    // On failure rest is left unchanged, though text has already been trimmed.
    if (!ReadOperator(text, token, signAllowed, consumed))
        return false;
    rest.assign(text, consumed, std::string::npos);
    return true;
}

} // namespace mg
