/*
 * Holds report variables as "name=value" text lines with optional data types (TMgVarList), and
 * reads and writes one variable by name (TMgReportVariable). A variable without an owner is local
 * and keeps its value in its own fields; an owned one looks up its line in the owner's list on
 * every call. A number can be kept as a double, with its text formatted only when that text is
 * first read, so a total set on every row need not format. Stored texts are locale-free: numbers
 * use '.', and dates are "{YYYY-MM-DD}" or "{YYYY-MM-DD,hh:mm:ss:mmm}". They are converted to the
 * locale only when shown. The list also keeps a generation number, which changes whenever lines
 * are added, removed or may be renamed.
 */
#include "merge/run/mgvars.h"

#include "merge/expr/mgexpr.h"
#include "merge/format/mgnumtext.h"

#include <atomic>
#include <cmath>
#include <cstdio>

namespace mg
{

namespace
{

// The default locale for variables without an owner.
const TMgLocale& defaultLocale()
{
    // Built once on first use and shared by every unowned variable.
    static const TMgLocale locale;
    return locale;
}

std::string withSeparator(std::string text, char separator)
{
    // Only the first '.' is replaced. For example, "3.5" with ',' becomes "3,5".
    if (separator != '.') {
        const size_t dot = text.find('.');
        if (dot != std::string::npos)
            text[dot] = separator;
    }
    return text;
}

// A value's text as it reads in the locale: numbers with its separator, dates in its pattern.
std::string typedText(std::string text, TMgValueType type, const TMgLocale& fs)
{
    switch (type) {
    case TMgValueType::Number:
        return withSeparator(std::move(text), fs.DecimalSeparator);
    case TMgValueType::Date:
        // Index 11 follows "{YYYY-MM-DD". A ',' there marks the date-and-time form, and anything
        // else is read as a date only.
        if (text.size() < 12)
            return text;
        if (text[11] != ',')
            return DateToStr(LiteralToDate(text), fs);
        return DateTimeToStr(LiteralToDateTime(text), fs);
    default:
        return text;
    }
}

int literalNumber(const std::string& text, size_t from, size_t count)
{
    return static_cast<int>(StrToInt64(text.substr(from, count)));
}

TMgDateTime literalDate(const std::string& s)
{
    // Year, month and day are read from fixed offsets 1, 6 and 9. The separators between them are
    // not checked.
    return EncodeDate(literalNumber(s, 1, 4), literalNumber(s, 6, 2), literalNumber(s, 9, 2));
}

void putInt32(std::string& out, int32_t value)
{
    // The value is written low byte first, so 1 becomes bytes 01 00 00 00.
    const uint32_t u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

int32_t getInt32(const std::string& in, size_t at)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return static_cast<int32_t>(u);
}

} // namespace

// ---- TMgVarList ------------------------------------------------------------------------------

void TMgVarList::Add(const std::string& text)
{
    m_lines.push_back(Line { text, false, TMgValueType::None });
    renamed();
}

void TMgVarList::Add(const std::string& text, TMgValueType type)
{
    m_lines.push_back(Line { text, true, type });
    renamed();
}

void TMgVarList::Delete(int index)
{
    // Delete takes a zero-based index, while the Var* accessors take one-based indexes.
    m_lines.erase(m_lines.begin() + index);
    renamed();
}

void TMgVarList::renamed()
{
    // Unique across lists: a copied list carries the number of the lines it copied.
    static std::atomic<uint64_t> last { 0 };
    // Adding one makes the first generation 1, so 0 is never handed out. Relaxed order is enough
    // because only uniqueness is needed.
    m_generation = last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TMgVarList::naming(const Line& line, const std::string& name)
{
    const std::string& text = line.Text;
    // The comparison is case-sensitive. So setting "TOTAL" over a line "total=5" counts as a
    // rename and changes the generation, while setting "total" again does not.
    if (text.size() <= name.size() || text[name.size()] != '=' || text.compare(0, name.size(), name) != 0)
        renamed();
}

const TMgVarList::Line& TMgVarList::written(Line& line) const
{
    // A number kept by SetNumberLine is appended after "name=" only when its text is first read.
    if (line.ValueDue) {
        line.Text += NumberToText(line.TextOf);
        line.ValueDue = false;
    }
    return line;
}

std::string TMgVarList::VarName(int index) const
{
    // The index is one-based, and at throws std::out_of_range when it is out of range. A line
    // without '=' gives its whole text as the name.
    const std::string& text = m_lines.at(index - 1).Text;
    return text.substr(0, text.find('='));
}

int TMgVarList::VarIndexOf(std::string_view name) const
{
    // Compared in place, A to Z without regard to case, as UpperText would compare them.
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    // A name is the text before a line's first "=": an empty one or one holding "=" is none.
    const size_t size = name.size();
    if (size == 0 || name.find('=') != std::string::npos)
        return 0;
    for (int i = 0; i < Count(); ++i) {
        const std::string& text = m_lines[i].Text;
        // A line only matches where its name has the same length. For example, "Tot" is skipped
        // for "TOTAL=5" because text[3] is not '='. Only ASCII letters are folded.
        if (text.size() <= size || text[size] != '=')
            continue;
        size_t k = 0;
        while (k < size && upper(text[k]) == upper(name[k]))
            ++k;
        if (k == size)
            return i + 1;
    }
    return 0;
}

std::string TMgVarList::VarValue(int index) const
{
    const std::string& text = written(m_lines.at(index - 1)).Text;
    const size_t eq = text.find('=');
    // A line with no '=', or one starting with '=', reads as an empty value.
    return (eq != std::string::npos && eq >= 1) ? text.substr(eq + 1) : std::string();
}

std::string TMgVarList::VarText(int index, const TMgLocale& fs) const
{
    std::string text = VarValue(index);
    return typedText(std::move(text), VarDataType(index), fs);
}

TMgValueType TMgVarList::VarDataType(int index) const
{
    const Line& line = m_lines.at(index - 1);
    // Lines added without a type read as None whatever DataType holds.
    return line.HasObject ? line.DataType : TMgValueType::None;
}

void TMgVarList::SetLine(int index, const std::string& name, const std::string& value, TMgValueType type)
{
    Line& line = m_lines.at(index - 1);
    naming(line, name);
    // Written over the line's own room: a total set on every row allocates nothing.
    line.Text.assign(name).append(1, '=').append(value);
    line.HasObject = true;
    line.DataType = type;
    // Any number kept from an earlier SetNumberLine is dropped, so it cannot be read or appended
    // over the new text.
    line.NumberKept = false;
    line.ValueDue = false;
}

void TMgVarList::SetNumberLine(int index, const std::string& name, double value)
{
    double readBack = 0;
    // Where NumberTextValue gives no read-back value, the number is written out as text at once.
    if (!NumberTextValue(value, readBack)) {
        SetLine(index, name, NumberToText(value), TMgValueType::Number);
        return;
    }
    Line& line = m_lines.at(index - 1);
    naming(line, name);
    line.Text.assign(name).append(1, '=');
    keepNumber(line, readBack, value);
}

void TMgVarList::SetVarDataType(int index, TMgValueType type)
{
    Line& line = m_lines.at(index - 1);
    line.HasObject = true;
    line.DataType = type;
}

void TMgVarList::AddVariable(const std::string& name, const std::string& text)
{
    // The duplicate check ignores case, so "total" is refused when "TOTAL" exists.
    if (VarIndexOf(name) > 0)
        throw EIOError("Can't add report variable " + name + " - variable already exists");
    Add(TrimText(name) + "=" + text, TMgValueType::String);
}

void TMgVarList::AddVariable(const std::string& name, double number)
{
    if (VarIndexOf(name) > 0)
        throw EIOError("Can't add report variable " + name + " - variable already exists");
    Add(TrimText(name) + "=" + NumberToText(number), TMgValueType::Number);
}

std::string TMgVarList::SaveVarDataTypes() const
{
    std::string out;
    putInt32(out, Count());
    for (const Line& line : m_lines) {
        const int type = line.HasObject ? static_cast<int>(line.DataType) : 0;
        // Typed values 1 to 4 are saved as codes 0 to 3. Untyped lines and other types are saved
        // as -1.
        putInt32(out, type >= 1 && type <= 4 ? type - 1 : -1);
    }
    return out;
}

void TMgVarList::LoadVarDataTypes(const std::string& bytes)
{
    // A buffer too short to hold the count leaves all types unchanged.
    if (bytes.size() < 4)
        return;
    const int32_t count = getInt32(bytes, 0);
    // Codes beyond the lines (or beyond the bytes) have no line to type: they are ignored.
    for (int32_t i = 0; i < count && i < Count() && 4 + 4 * static_cast<size_t>(i + 1) <= bytes.size(); ++i) {
        const int32_t code = getInt32(bytes, 4 + 4 * static_cast<size_t>(i));
        SetVarDataType(
            i + 1, code >= 0 && code <= 3 ? static_cast<TMgValueType>(code + 1) : TMgValueType::None);
    }
}

// ---- TMgReportVariable -----------------------------------------------------------------------

TMgReportVariable::TMgReportVariable(TMgEvalContext* owner)
    : m_owner(owner)
    , m_local(owner == nullptr)
{
}

void TMgReportVariable::SetLocal(bool local)
{
    // Switching between local and owned drops the local value and type; setting the same mode
    // keeps them.
    if (local == m_local)
        return;
    m_local = local;
    m_value.clear();
    m_dataType = TMgValueType::None;
    m_numberKept = false;
    m_textDue = false;
}

const std::string& TMgReportVariable::localText() const
{
    // The text of a kept number is formatted once, on its first read.
    if (m_textDue) {
        m_value = NumberToText(m_textOf);
        m_textDue = false;
    }
    return m_value;
}

int TMgReportVariable::VarIndex(const std::string& context) const
{
    if (m_local)
        return 0;
    const int index = m_owner ? m_owner->VarList().VarIndexOf(m_name) : 0;
    // Every lookup failure throws, with the caller's context, such as "Set variable", at the front
    // of the message.
    if (index <= 0)
        throw EIOError(context + ": report variable not found: " + m_name);
    return index;
}

bool TMgReportVariable::Exists() const
{
    return m_local || (m_owner && m_owner->VarList().VarIndexOf(m_name) > 0);
}

std::string TMgReportVariable::RawText() const
{
    if (m_local)
        return localText();
    return m_owner->VarList().VarValue(VarIndex("Get variable"));
}

void TMgReportVariable::SetRaw(const std::string& text, TMgValueType type)
{
    if (m_local) {
        m_value = text;
        m_dataType = type;
        m_numberKept = false;
        m_textDue = false;
        return;
    }
    m_owner->VarList().SetLine(VarIndex("Set variable"), m_name, text, type);
}

const TMgLocale& TMgReportVariable::Settings() const
{
    return m_owner ? m_owner->FormatSettings() : defaultLocale();
}

const std::string& TMgReportVariable::TrueText() const
{
    // Without an owner, or when both texts are alike, the plain words keep true and false apart.
    static const std::string kTrue = "True";
    // Using the words "True" and "False" keeps the two values distinct when the owner's texts are
    // the same.
    if (!m_owner || m_owner->TrueValue() == m_owner->FalseValue())
        return kTrue;
    return m_owner->TrueValue();
}

const std::string& TMgReportVariable::FalseText() const
{
    static const std::string kFalse = "False";
    if (!m_owner || m_owner->TrueValue() == m_owner->FalseValue())
        return kFalse;
    return m_owner->FalseValue();
}

std::string TMgReportVariable::GetAsString() const
{
    std::string text = RawText();
    const TMgValueType type = GetDataType();
    return typedText(std::move(text), type, Settings());
}

void TMgReportVariable::SetAsString(const std::string& value)
{
    SetRaw(value, TMgValueType::String);
}

double TMgReportVariable::GetAsFloat() const
{
    // A kept number is returned as is, with no parsing.
    if (m_local) {
        if (m_numberKept)
            return m_number;
    } else if (m_owner) {
        const TMgVarList& list = m_owner->VarList();
        if (const double* kept = list.KeptNumber(VarIndex("Get variable")))
            return *kept;
    }
    // Read where it is held: a local value's text is not copied.
    std::string held;
    const std::string& text = m_local ? localText() : (held = RawText());
    // Blank text reads as zero.
    if (TrimView(text).empty())
        return StrToFloat("0", '.');
    const char separator = Settings().DecimalSeparator;
    if (separator == '.')
        return StrToFloat(text, separator);
    // The text is held with '.'. With ',' as the separator, "2.5" is read as "2,5".
    return StrToFloat(withSeparator(text, separator), separator);
}

void TMgReportVariable::SetAsFloat(double value)
{
    if (!m_local) {
        m_owner->VarList().SetNumberLine(VarIndex("Set variable"), m_name, value);
        return;
    }
    double readBack = 0;
    if (!NumberTextValue(value, readBack)) {
        SetRaw(NumberToText(value), TMgValueType::Number);
        return;
    }
    // m_number is the value GetAsFloat returns. m_textOf is the exact value, which localText
    // formats later.
    m_dataType = TMgValueType::Number;
    m_number = readBack;
    m_textOf = value;
    m_numberKept = true;
    m_textDue = true;
}

int64_t TMgReportVariable::GetAsInteger() const
{
    std::string text = RawText();
    if (TrimText(text).empty())
        text = "0";
    return StrToInt64(text);
}

void TMgReportVariable::SetAsInteger(int64_t value)
{
    SetRaw(std::to_string(value), TMgValueType::Number);
    // Whole numbers up to 2^53 read back exactly as doubles.
    constexpr int64_t kExact = int64_t { 1 } << 53;
    // Only a local variable keeps the number. An owned one stores only the text.
    if (m_local && value > -kExact && value < kExact) {
        m_number = static_cast<double>(value);
        m_numberKept = true;
    }
}

TMgDateTime TMgReportVariable::GetAsDate() const
{
    // The raw text must be a date literal, or LiteralToDate throws.
    return LiteralToDate(RawText());
}

void TMgReportVariable::SetAsDate(TMgDateTime value)
{
    SetRaw(DateToLiteral(value), TMgValueType::Date);
}

TMgDateTime TMgReportVariable::GetAsDateTime() const
{
    return LiteralToDateTime(RawText());
}

void TMgReportVariable::SetAsDateTime(TMgDateTime value)
{
    // Date-and-time values share the Date type. typedText tells them apart by the character at
    // index 11.
    SetRaw(DateTimeToLiteral(value), TMgValueType::Date);
}

namespace
{

// "TRUE" compared in place, A to Z without case.
bool isTrueWord(const std::string& text)
{
    static constexpr char kWord[] = "TRUE";
    // "true" and "True" match; "yes" and "TRUE " do not.
    if (text.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        const char ch = text[i];
        if ((ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch) != kWord[i])
            return false;
    }
    return true;
}

} // namespace

bool TMgReportVariable::GetAsBoolean() const
{
    // A local value is read where it is held.
    std::string held;
    const std::string& text = m_local ? localText() : (held = RawText());
    // The owner's true text is matched exactly first, then the word TRUE in any case. So with a
    // true text of "Ja", "TRUE" also reads true.
    if (m_owner && text == m_owner->TrueValue())
        return true;
    return isTrueWord(text);
}

// This shows what a boolean reads back as after a round trip. For example, with a true text of
// "yes" and a false text of "true", false is written as "true" and reads back true.
bool BooleanReadBack(const TMgEvalContext& owner, bool value)
{
    // The texts SetAsBoolean writes for an owned variable, read as GetAsBoolean reads them.
    static const std::string kTrue = "True";
    static const std::string kFalse = "False";
    const std::string& trueValue = owner.TrueValue();
    const std::string& falseValue = owner.FalseValue();
    const std::string& text
        = trueValue == falseValue ? (value ? kTrue : kFalse) : (value ? trueValue : falseValue);
    return text == trueValue || isTrueWord(text);
}

void TMgReportVariable::SetAsBoolean(bool value)
{
    SetRaw(value ? TrueText() : FalseText(), TMgValueType::Boolean);
}

TMgValueType TMgReportVariable::GetDataType() const
{
    if (m_local)
        return m_dataType;
    return m_owner->VarList().VarDataType(VarIndex("Get variable"));
}

void TMgReportVariable::SetDataType(TMgValueType type)
{
    if (m_local)
        m_dataType = type;
    else
        m_owner->VarList().SetVarDataType(VarIndex("Set variable"), type);
}

// ---- literals --------------------------------------------------------------------------------

std::string NumberToText(double value)
{
    // Numbers are always written with '.', so stored text does not depend on the locale.
    return FloatToStr(value, '.');
}

namespace
{

// NumberReadsBack without its call: the number is a whole count of ten-thousandths below 1e11.
// Adding and taking away 2^52 rounds a number below it to the nearest whole one, ties to even,
// as nearbyint does.
bool tenThousandthsReadBack(double value)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude < 1e11))
        return false; // also NaN and the infinities
    const double scaled = magnitude * 10000.0;
    // For example, 0.12345 scales to 1234.5, which rounds to 1234, so it fails. 2.5 scales to
    // 25000 exactly and passes.
    const double whole = (scaled + 0x1p52) - 0x1p52;
    // Negative zero is refused even though it compares equal to zero.
    return whole / 10000.0 == magnitude && !(value == 0 && std::signbit(value));
}

} // namespace

bool NumberTextValueFar(double value, double& readBack)
{
    const double magnitude = std::fabs(value);
    // Far from the ends of the double's range the text is read back without being written.
    if (!(magnitude >= 1e-300 && magnitude <= 1e300))
        return false;
    readBack = FifteenDigitValue(value);
    return true;
}

bool NumberReadsBack(double value)
{
    // FloatToStr writes such a number as its shortest digits.
    return tenThousandthsReadBack(value);
}

std::string DateToLiteral(TMgDateTime value)
{
    const TMgDateParts p = DecodeDateTime(value);
    char buf[32];
    std::snprintf(buf, sizeof buf, "{%04d-%02d-%02d}", p.Year, p.Month, p.Day);
    return buf;
}

std::string DateTimeToLiteral(TMgDateTime value)
{
    const TMgDateParts p = DecodeDateTime(value);
    char buf[48];
    std::snprintf(buf, sizeof buf, "{%04d-%02d-%02d,%02d:%02d:%02d:%03d}", p.Year, p.Month, p.Day, p.Hour,
        p.Minute, p.Second, p.MilliSecond);
    return buf;
}

TMgDateTime LiteralToDate(const std::string& text)
{
    if (text.size() < 12)
        throw EMgError(text + " is not a valid date value");
    return literalDate(text);
}

TMgDateTime LiteralToDateTime(const std::string& text)
{
    if (text.size() < 12)
        throw EMgError(text + " is not a valid datetime value");
    TMgDateTime value = literalDate(text);
    // A time is added only for the full 25-character form with ','. A 12-character "{YYYY-MM-DD}"
    // gives midnight of that day.
    if (text.size() == 25 && text[11] == ',')
        value += EncodeTime(literalNumber(text, 12, 2), literalNumber(text, 15, 2),
            literalNumber(text, 18, 2), literalNumber(text, 21, 3));
    return value;
}

std::string DateLiteralText(const std::string& text, const TMgLocale& fs)
{
    // Eleven characters are enough here, because literalDate reads no further than index 10.
    if (text.size() < 11)
        throw EConvertError("'" + text + "' is not a valid date");
    return DateToStr(literalDate(text), fs);
}

} // namespace mg
