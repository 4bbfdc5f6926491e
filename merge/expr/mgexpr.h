#pragma once

// The expression language of the templates: the running report seen by the evaluator
// (TMgEvalContext), the token readers, the compiler from infix text into calls of the function
// table, the call parser and the call reader of format functions.
//
// The compiled form of a call: an expression is compiled into call text (a+b*c becomes
// SYS_ADD(SYS_MULT(c,b),a): binary operators take their right operand first), and call text
// into a TMgCompiledCall (mgexprrun.h), a postfix list of operands and calls that ExecuteCall
// runs against the report.

#include "merge/format/mgconvert.h"
#include "merge/mgdataset.h"
#include "merge/format/mgformat.h"
#include "merge/mgfunc.h"
#include "merge/scan/mgtags.h"
#include "merge/run/mgvars.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mg
{

struct TMgCallRoom;

// What the evaluator needs of the running report. The report component implements it (where its
// own members carry the same names, TrueValue or DataSetIndexOfAlias, the overrides forward to
// them); tests use a small one over in-memory data sets. Report variables made by the evaluator
// keep a pointer to it as their owner, so it outlives every value of a run.
class TMgEvalContext
{
public:
    virtual ~TMgEvalContext() = default;

    virtual TMgVarList& VarList() = 0;
    virtual const std::string& TrueValue() const = 0;
    virtual const std::string& FalseValue() const = 0;
    virtual const TMgUDFList* UDFList() const = 0; // nullptr when none is linked
    virtual const TMgLocale& FormatSettings() const = 0;
    virtual bool DotAsColon() const = 0; // eoDotAsColon in the options

    // The data sets of the run, in alias order.
    virtual int DataSetCount() const = 0;
    virtual TMgDataSet* DataSet(int index) = 0;
    // The index an alias names (-1 when none); it is not checked against DataSetCount.
    virtual int DataSetIndexOfAlias(std::string_view alias) const = 0;
    // The field of a reference: a name (case ignored) or "(n)" for the field at position n.
    // Default: the data set of the alias, then its fields.
    virtual bool FindDataSetField(
        const std::string_view& alias, const std::string_view& name, int& dataSetIndex, int& fieldIndex);
    // The names of a data set's fields, when the context keeps them for the run; nullptr has
    // FindDataSetField ask each field.
    virtual const std::vector<std::string>* KeptFieldNames(int /*dataSetIndex*/) { return nullptr; }
    // Working room the general runs of all calls may share, one run at a time; nullptr has each
    // call make its own.
    virtual TMgCallRoom* SharedCallRoom() { return nullptr; }

    // The scan block selected for the call being run: its nesting level (0 = none) and whether
    // it is on its first pass. Aggregates start from 0 then.
    virtual int ScanLevel() const { return 0; }
    virtual bool ScanFirstPass() const { return false; }

    // FDTM keeps its format text in the report's string table; answers the entry's index.
    virtual int AddFormatString(const std::string& text) = 0;

    // The clock of NOW, DATE and TIME (tests set it).
    virtual TMgDateTime Now() const;

    // IIF calls are numbered per run, from 1. A run starts with no field object known.
    void ResetIifCounter()
    {
        m_iifCounter = 0;
        FieldsMayHaveChanged();
    }
    int NextIifNumber() { return ++m_iifCounter; }

    // Calls run again keep the field objects they read; a data set reopened (by a scan event)
    // answers other objects, and whoever lets that happen says so here: they are found again.
    // Epochs are unique across contexts: a short form made under one context's epoch is never
    // taken as current under another's.
    void FieldsMayHaveChanged() { m_fieldsEpoch = NextFieldsEpoch(); }
    static uint64_t NextFieldsEpoch();
    uint64_t FieldsEpoch() const { return m_fieldsEpoch; }

private:
    int m_iifCounter = 0;
    uint64_t m_fieldsEpoch = 0;
};

// ---- tokens ----------------------------------------------------------------------------------

enum class TMgOperandKind : int32_t {
    Name = 0,
    Call = 1,
    Number = 2,
    String = 3,
    Boolean = 4,
    Date = 5,
    FieldDot = -1, // alias.field
    FieldColon = -2, // alias:field (the dot form too when dots count as colons)
    OperatorFirst = -13,
    None = -5,
};

std::string TrimText(const std::string& s); // characters below 33 off both ends
std::string UpperText(const std::string& s); // A..Z only (names, keywords)
std::string_view TrimView(std::string_view s); // TrimText without a copy
void TrimInPlace(std::string& s); // TrimText of s into s
// Asked for every token and argument: defined here, so it costs no call.
inline std::string_view TrimView(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) < 33)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) < 33)
        --e;
    return s.substr(b, e - b);
}

// Both trim text in place; rest is what follows the token (not trimmed).
TMgOperandKind NextOperand(std::string& text, std::string& token, bool dotAsColon, std::string& rest);
bool NextOperator(std::string& text, std::string& token, bool signAllowed, std::string& rest);
// The same over a trimmed text read in place: consumed is how much of it the token took (0 when
// none was read).
TMgOperandKind ReadOperand(std::string_view text, std::string& token, bool dotAsColon, size_t& consumed);
bool ReadOperator(std::string_view text, std::string& token, bool signAllowed, size_t& consumed);
// ReadOperand without its token: what it reads is text.substr(0, consumed), normalised by
// OperandTokenInto (TRUE and FALSE in upper case, a field read as alias:field with its colon).
TMgOperandKind ReadOperandInPlace(std::string_view text, bool dotAsColon, size_t& consumed);
void OperandTokenInto(TMgOperandKind kind, std::string_view read, std::string& token);

// Whether c is one of the characters of set, as std::strchr(set, c) answers it (the terminating
// zero counts as found), from a table made at compile time: asked for every token read.
struct TMgCharSet {
    bool Has[256] = {};
    constexpr explicit TMgCharSet(const char* set)
    {
        Has[0] = true;
        for (; *set; ++set)
            Has[static_cast<unsigned char>(*set)] = true;
    }
    constexpr bool operator()(char c) const { return Has[static_cast<unsigned char>(c)]; }
};

// ---- compiler --------------------------------------------------------------------------------

// Infix text to call text. Throws EIllegalFunctionUse with the messages of the language.
std::string CompileExpression(const std::string& text, bool dotAsColon);

// Appends the top-level arguments; false when the brackets do not balance.
bool SplitArguments(std::string_view text, std::vector<std::string>& args);
// How the argument splitter reads a text: as one argument (no comma outside brackets, brackets
// balanced), and whether a quote is left open at its end.
struct TMgArgumentReading {
    bool Single = false;
    bool QuoteOpen = false;
};
TMgArgumentReading ReadAsArgument(std::string_view text);
// Whether SplitArguments would answer true with text, whole, as its only argument.
bool IsSingleArgument(std::string_view text);

// Function ids: the built-in functions are negative; a user-defined function's id is its index
// in the UDF list (0 and above).
enum class TMgFunctionId : int32_t {
    SUM = -1,
    CTN = -2,
    CTS = -3,
    VAR = -4,
    SYS_AND = -5,
    SYS_OR = -6,
    SYS_LTEQ = -7,
    SYS_GTEQ = -8,
    SYS_NOTEQ = -9,
    SYS_UMINUS = -10,
    SYS_UPLUS = -11,
    SYS_NOT = -12,
    SYS_MULT = -13,
    SYS_DIV = -14,
    SYS_PERCENT = -15,
    SYS_ADD = -16,
    SYS_SUB = -17,
    SYS_GT = -18,
    SYS_LT = -19,
    IF = -20,
    WHILE = -21,
    BRACKETS = -22,
    SYS_EQ = -23,
    SET = -24,
    TRIM = -25,
    MID = -26,
    SUBSTR = -27,
    COPY = -28,
    UPPER = -29,
    LOWER = -30,
    STR = -31,
    VAL = -32,
    EOF_ = -33,
    BOF_ = -34,
    NEXT = -35,
    PRIOR = -36,
    FIRST = -37,
    LAST = -38,
    INT = -39,
    FRAC = -40,
    ROUND = -41,
    NOW = -42,
    DATE = -43,
    TIME = -44,
    DATETOSTR = -45,
    DATETIMETOSTR = -46,
    TIMETOSTR = -47,
    STRTODATE = -48,
    STRTODATETIME = -49,
    STRTOTIME = -50,
    YEAR = -51,
    MONTH = -52,
    DAY = -53,
    SYEAR = -54,
    SMONTH = -55,
    SDAY = -56,
    DTOS = -57,
    STOD = -58,
    FORMATFLOAT = -59,
    POWER = -60,
    INTPOWER = -61,
    IIF = -62,
    ELSIF = -63,
    POS = -64,
    SYS_LET = -65,
    SYS_IIF_TEST = -66,
    SYS_IIF_TRUE = -67,
    SYS_IIF_FALSE = -68,
};
inline bool IsUserFunction(TMgFunctionId id)
{
    return static_cast<int32_t>(id) >= 0;
}
inline TMgFunctionId UserFunctionId(int index)
{
    return static_cast<TMgFunctionId>(index);
}

// An expression read into its operators and operands, as CompileExpression would write them as
// calls: an operator's arguments stand in call order (a binary operator's right operand first).
struct TMgExprNode {
    std::string Token; // an operand as read
    TMgOperandKind Kind = TMgOperandKind::None; // an operand's kind as read
    const char* Function = nullptr; // an operator's function name; nullptr for an operand
    TMgFunctionId Id {};
    int ArgCount = 0;
    int Args[2] = { -1, -1 }; // node indexes
};
struct TMgExprTree {
    std::vector<TMgExprNode> Nodes;
    int Root = -1; // -1 when the expression gave no call
};
// Reads an expression as CompileExpression does, raising the same errors, into tree.
void ParseExpression(const std::string& text, bool dotAsColon, TMgExprTree& tree);

// The same reading over the text where it stands: operands are views of it, operators their
// rows, in fixed room. Nothing is allocated. An operand's view is its text as read; a field
// reference read with dots as colons and the words TRUE and FALSE are normalised by
// ExprOperandToken. False wherever ParseExpression would raise an error, and for the rare text
// beyond the room: the caller then reads it the usual way, which raises the message.
struct TMgExprViewNode {
    // Filled by the reader for every node it makes: left unset, a tree costs nothing to set up.
    const char* TokenStart; // an operand as it stands in the text
    size_t TokenLength;
    TMgOperandKind Kind;
    const char* Function; // an operator's function name; nullptr for an operand
    TMgFunctionId Id;
    int ArgCount;
    int Args[2];
    std::string_view token() const { return { TokenStart, TokenLength }; }
};
struct TMgExprViewTree {
    static constexpr int kRoom = 32;
    TMgExprViewNode Nodes[kRoom];
    int Count = 0;
    int Root = -1;
};
bool ReadExpressionInPlace(std::string_view text, bool dotAsColon, TMgExprViewTree& tree);
// An operand of such a tree as ParseExpression's tree would hold it.
std::string ExprOperandToken(const TMgExprViewNode& node);

struct TMgFunctionRow {
    TMgFunctionId Id;
    const char* Name;
    int MinArgs;
    int MaxArgs;
    TMgUDFResultType ResultKind;
};
const std::vector<TMgFunctionRow>& TMGBaseFunctionIDs(); // the 68 built-in functions

// A user-defined function of the name wins when the list holds functions.
bool LookupFunction(const TMgUDFList* udfs, const std::string& name, TMgFunctionId& id);
// LookupFunction of the name in upper case (A..Z), read where it stands.
bool LookupUpperFunction(const TMgUDFList* udfs, std::string_view name, TMgFunctionId& id);
int FunctionMinArgs(const TMgUDFList* udfs, TMgFunctionId id);
int FunctionMaxArgs(const TMgUDFList* udfs, TMgFunctionId id);
TMgUDFResultType FunctionResultKind(const TMgUDFList* udfs, TMgFunctionId id);
bool FunctionAllowedInFormat(const TMgUDFList* udfs, TMgFunctionId id, TMgFormatId format);
std::string FunctionName(const TMgUDFList* udfs, TMgFunctionId id);

// False when text is no call of a known function; throws EIllegalFunctionUse on unbalanced
// brackets or a wrong number of arguments. "(x)" is the brackets function.
bool ParseFunctionCall(
    const TMgUDFList* udfs, const std::string& text, std::vector<std::string>& args, TMgFunctionId& id);

// Takes a format function off a tag: text becomes the inner expression and spec is filled.
// Anything that is no format call leaves both as they were.
void ParseFormatCall(TMgEvalContext& ctx, std::string& text, TMgFormatSpec& spec);
// Whether ParseFormatCall would take a format function off text.
bool IsFormatCall(std::string_view text);
// The format call's arguments applied to spec, as ParseFormatCall applies them (text, the whole
// call, names it in messages).
void ApplyFormatArguments(TMgEvalContext& ctx, TMgFormatId id, std::string_view text,
    const std::string_view* items, int count, TMgFormatSpec& spec);
// The common shapes of a clean format call, read as views without side effects: "NAME(arg)" and
// "NAME(arg,'literal')" where arg holds no quote, bracket or comma; the items are those
// ParseFormatCall would split. False for any other text, which goes the general way.
bool ReadShortFormatCall(std::string_view text, TMgFormatId& id, std::string_view (&items)[2], int& count);

// How a value tag (after the block commands are ruled out) or an argument of a call reads: the
// format function is taken off, then the first operand decides, OperatorFirst when text follows
// it. For single operands text becomes the operand's normalised token.
TMgOperandKind ClassifyExpression(TMgEvalContext& ctx, std::string& text, TMgFormatSpec& spec);

} // namespace mg
