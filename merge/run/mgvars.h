#pragma once

// Report variables: the named values of a merge (VAR, SET, ":=", the aggregates, values the
// program gives beforehand) and every value that moves through the evaluator. Values are held
// as text; the type says how to read it. Numbers use "." whatever the locale, dates are the
// literals {YYYY-MM-DD} and {YYYY-MM-DD,hh:nn:ss:zzz}.

#include "merge/format/mgconvert.h"
#include "merge/format/mgdatetext.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mg
{

class TMgEvalContext;

// The number FloatToStr's text of value reads back as, when it is known without the text.
inline bool NumberTextValue(double value, double& readBack);

// The variable store: one line per variable, "Name=Value", with its value type. Names are the
// text before the first "=" and compare ignoring case. Indexes of the Var* operations are 1-based.
class TMgVarList
{
public:
    struct Line {
        std::string Text;
        bool HasObject = false; // a line without its type object reads as type None
        TMgValueType DataType = TMgValueType::None;
        // The number its text reads as, when a number was set whose text reads back exactly.
        bool NumberKept = false;
        double Number = 0;
        double TextOf = 0; // the number whose text the line holds, or is due to
        // Text holds "Name=" only: the kept number's text is written when the value is read.
        bool ValueDue = false;
    };

    int Count() const { return static_cast<int>(m_lines.size()); }
    const Line& Lines(int index) const { return written(m_lines.at(index)); } // 0-based
    void Add(const std::string& text); // a line without type object
    void Add(const std::string& text, TMgValueType type);
    void Delete(int index); // 0-based
    void Clear()
    {
        m_lines.clear();
        renamed();
    }
    // Changes whenever a line is added, deleted or renamed, to a number no other list state had:
    // a line index found by name stays right while the number stays the same.
    uint64_t Generation() const { return m_generation; }

    int VarIndexOf(std::string_view name) const; // 1-based; 0 when there is none
    std::string VarName(int index) const;
    std::string VarValue(int index) const;
    // What a variable naming the line reads as (GetAsString) in the locale.
    std::string VarText(int index, const TMgLocale& fs) const;
    TMgValueType VarDataType(int index) const;
    void SetLine(int index, const std::string& name, const std::string& value, TMgValueType type);
    // A number line: its text, and the number kept beside it when the text reads back as it.
    void SetNumberLine(int index, const std::string& name, double value);
    // SetNumberLine for a caller that knows the line is named exactly nameSize characters of name
    // (it set it by that name and the generation has not moved since): the kept number changes
    // and the line keeps its name. False, with nothing changed, where the number's text must be
    // written at once.
    bool SetKeptNumber(int index, size_t nameSize, double value)
    {
        double readBack = 0;
        if (!NumberTextValue(value, readBack))
            return false;
        Line& line = m_lines.at(static_cast<size_t>(index - 1));
        if (!line.ValueDue)
            line.Text.resize(nameSize + 1); // the value written out since goes
        keepNumber(line, readBack, value);
        return true;
    }
    // A total's row: adds x to the kept number of a line the caller named (as for SetKeptNumber)
    // and keeps the sum as SetKeptNumber keeps it. False, with nothing changed, where the line is
    // no such line or the sum's text must be written at once.
    [[gnu::always_inline]] bool AddToKeptNumber(int index, size_t nameSize, double x)
    {
        if (index <= 0 || static_cast<size_t>(index) > m_lines.size())
            return false;
        Line& line = m_lines[static_cast<size_t>(index - 1)];
        if (!line.NumberKept)
            return false;
        const double sum = line.Number + x;
        double readBack = 0;
        if (!NumberTextValue(sum, readBack))
            return false;
        if (!line.ValueDue)
            line.Text.resize(nameSize + 1);
        keepNumber(line, readBack, sum);
        return true;
    }
    // A total's rows added outside the list, its number read with KeptNumber first: the line
    // as AddToKeptNumber would have left it, sum (read back as readBack) its last.
    void PutKeptSum(int index, size_t nameSize, double readBack, double sum)
    {
        Line& line = m_lines.at(static_cast<size_t>(index - 1));
        if (!line.ValueDue)
            line.Text.resize(nameSize + 1);
        keepNumber(line, readBack, sum);
    }
    // The kept number of a line, if any (index 1-based).
    const double* KeptNumber(int index) const
    {
        const Line& line = m_lines.at(index - 1);
        return line.NumberKept ? &line.Number : nullptr;
    }
    void SetVarDataType(int index, TMgValueType type);

    // Throw EIOError "Can't add report variable x - variable already exists".
    void AddVariable(const std::string& name, const std::string& text);
    void AddVariable(const std::string& name, double number);

    // The types kept beside the lines when the program saves its list: a 32-bit count, then one
    // 32-bit code per line (0 string, 1 number, 2 boolean, 3 date/time, -1 none), little-endian.
    std::string SaveVarDataTypes() const;
    void LoadVarDataTypes(const std::string& bytes);

private:
    const Line& written(Line& line) const;
    void renamed();
    // The line is about to hold name: a new generation when its name was another.
    void naming(const Line& line, const std::string& name);
    static void keepNumber(Line& line, double readBack, double value)
    {
        line.HasObject = true;
        line.DataType = TMgValueType::Number;
        line.NumberKept = true;
        line.Number = readBack;
        line.TextOf = value;
        line.ValueDue = true;
    }

    mutable std::vector<Line> m_lines;
    uint64_t m_generation = 0;
};

// A value (Local) or a reference to a line of its owner's VarList by Name. Without owner a
// variable is local and reads booleans with "True"/"False" and numbers with the default locale.
class TMgReportVariable
{
public:
    explicit TMgReportVariable(TMgEvalContext* owner = nullptr);

    TMgEvalContext* Owner() const { return m_owner; }
    const std::string& Name() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    bool Local() const { return m_local; }
    void SetLocal(bool local);
    // As a new variable of owner, keeping the room its texts had.
    void Reset(TMgEvalContext* owner, bool local)
    {
        m_owner = owner;
        m_name.clear();
        m_local = local;
        m_value.clear();
        m_dataType = TMgValueType::None;
        m_numberKept = false;
        m_textDue = false;
    }

    // The 1-based line of Name; 0 for a local variable. Throws EIOError
    // context + ": report variable not found: " + Name.
    int VarIndex(const std::string& context) const;
    bool Exists() const; // a reference whose line exists (local variables always exist)

    std::string GetAsString() const; // the locale's text of numbers and dates
    // The text GetAsString answers where it is the value as held, without a copy: a local value
    // that is no number or date. Null for any other.
    const std::string* HeldText() const
    {
        if (!m_local || m_dataType == TMgValueType::Number || m_dataType == TMgValueType::Date)
            return nullptr;
        return &localText();
    }
    void SetAsString(const std::string& value);
    double GetAsFloat() const;
    void SetAsFloat(double value);
    int64_t GetAsInteger() const;
    void SetAsInteger(int64_t value);
    TMgDateTime GetAsDate() const;
    void SetAsDate(TMgDateTime value);
    TMgDateTime GetAsDateTime() const;
    void SetAsDateTime(TMgDateTime value);
    bool GetAsBoolean() const;
    void SetAsBoolean(bool value);
    TMgValueType GetDataType() const;
    void SetDataType(TMgValueType type);

    // The text as held ("." numbers, date literals): what copies between variables.
    std::string RawText() const;
    void SetRaw(const std::string& text, TMgValueType type);

private:
    const TMgLocale& Settings() const;
    const std::string& TrueText() const;
    const std::string& FalseText() const;
    // A local value's text, written out first when only its number was kept.
    const std::string& localText() const;

    TMgEvalContext* m_owner;
    std::string m_name;
    bool m_local;
    mutable std::string m_value;
    TMgValueType m_dataType = TMgValueType::None;
    // Numbers move through the evaluator on every row: one whose text reads back as itself is
    // kept as a number, and its text is written only when something reads it.
    double m_number = 0; // as the text reads back
    double m_textOf = 0; // the number whose text is due
    bool m_numberKept = false;
    mutable bool m_textDue = false;
};

// True when FloatToStr's text of value reads back as exactly value (a finite number of at most
// fifteen digits with no more than four decimals), so the text need not be made to know it.
bool NumberReadsBack(double value);
// NumberTextValue for the numbers its inline part does not take: those of sixteen digits or more
// and those below 1e11 that are no number of ten-thousandths nor a sum a little off one.
bool NumberTextValueFar(double value, double& readBack);
// The number FloatToStr's text of value reads back as, when it is known without the text. Inline:
// a total's row keeps its sum through it.
inline bool NumberTextValue(double value, double& readBack)
{
    const double magnitude = std::fabs(value);
    if (magnitude < 1e11) {
        const double scaled = magnitude * 10000.0;
        const double near = ((scaled + 0x1p52) - 0x1p52) / 10000.0;
        if (near == magnitude) {
            if (!(value == 0 && std::signbit(value))) {
                readBack = value; // its shortest digits
                return true;
            }
        } else if (magnitude - near < magnitude * 3.5e-16 && near - magnitude < magnitude * 3.5e-16) {
            // A sum of amounts a little off a number of ten-thousandths D (near is the double
            // nearest D): D lies within 3.5e-16 * |value| plus half a step of near of the value,
            // less than half a unit of its fifteenth digit (more than 5e-16 * |value|), and on
            // that digit's grid below 1e11. So D is the value's fifteen digits, and near reads
            // back from them.
            readBack = std::copysign(near, value);
            return true;
        }
    }
    return NumberTextValueFar(value, readBack);
}

// What a variable of owner reads as (GetAsBoolean) once value was set into it (SetAsBoolean):
// the report's true and false texts decide, so it need not be value itself.
bool BooleanReadBack(const TMgEvalContext& owner, bool value);

// The number text of a value: FloatToStr with "." as separator.
std::string NumberToText(double value);

std::string DateToLiteral(TMgDateTime value);
std::string DateTimeToLiteral(TMgDateTime value);
// Throw EMgError "s is not a valid date value" / "... datetime value" for short texts,
// EConvertError for other characters or an impossible date.
TMgDateTime LiteralToDate(const std::string& text);
TMgDateTime LiteralToDateTime(const std::string& text);
std::string DateLiteralText(const std::string& text, const TMgLocale& fs);

} // namespace mg
