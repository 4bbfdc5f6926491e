// The function table and the readers of calls: function lookup (user-defined functions first),
// the call parser and the call reader of format functions.

#include "merge/scan/mgarguments.h"
#include "merge/expr/mgexpr.h"

#include "merge/format/mgnumtext.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace mg
{

namespace
{

using F = TMgFunctionId;
constexpr auto kValue = TMgUDFResultType::udfrTMgReportVariable;
constexpr auto kNone = TMgUDFResultType::udfrNil;

// The built-in functions, row n holding id -(n + 1): a function's row is found from its id, and
// nothing is set up at run time.
constexpr TMgFunctionRow kBuiltIns[] = {
    { F::SUM, "SUM", 2, 3, kNone },
    { F::CTN, "CTN", 2, 3, kNone },
    { F::CTS, "CTS", 2, 3, kNone },
    { F::VAR, "VAR", 1, 10000, kNone },
    { F::SYS_AND, "SYS_AND", 2, 2, kValue },
    { F::SYS_OR, "SYS_OR", 2, 2, kValue },
    { F::SYS_LTEQ, "SYS_LTEQ", 2, 2, kValue },
    { F::SYS_GTEQ, "SYS_GTEQ", 2, 2, kValue },
    { F::SYS_NOTEQ, "SYS_NOTEQ", 2, 2, kValue },
    { F::SYS_UMINUS, "SYS_UMINUS", 1, 1, kValue },
    { F::SYS_UPLUS, "SYS_UPLUS", 1, 1, kValue },
    { F::SYS_NOT, "SYS_NOT", 1, 1, kValue },
    { F::SYS_MULT, "SYS_MULT", 2, 2, kValue },
    { F::SYS_DIV, "SYS_DIV", 2, 2, kValue },
    { F::SYS_PERCENT, "SYS_PERCENT", 2, 2, kValue },
    { F::SYS_ADD, "SYS_ADD", 2, 2, kValue },
    { F::SYS_SUB, "SYS_SUB", 2, 2, kValue },
    { F::SYS_GT, "SYS_GT", 2, 2, kValue },
    { F::SYS_LT, "SYS_LT", 2, 2, kValue },
    { F::IF, "IF", 1, 1, kValue },
    { F::WHILE, "WHILE", 1, 1, kValue },
    { F::BRACKETS, "", 1, 1, kValue },
    { F::SYS_EQ, "SYS_EQ", 2, 2, kValue },
    { F::SET, "SET", 2, 2, kNone },
    { F::TRIM, "TRIM", 1, 1, kValue },
    { F::MID, "MID", 2, 3, kValue },
    { F::SUBSTR, "SUBSTR", 2, 3, kValue },
    { F::COPY, "COPY", 2, 3, kValue },
    { F::UPPER, "UPPER", 1, 1, kValue },
    { F::LOWER, "LOWER", 1, 1, kValue },
    { F::STR, "STR", 1, 3, kValue },
    { F::VAL, "VAL", 1, 1, kValue },
    { F::EOF_, "EOF", 1, 1, kValue },
    { F::BOF_, "BOF", 1, 1, kValue },
    { F::NEXT, "NEXT", 1, 1, kNone },
    { F::PRIOR, "PRIOR", 1, 1, kNone },
    { F::FIRST, "FIRST", 1, 1, kNone },
    { F::LAST, "LAST", 1, 1, kNone },
    { F::INT, "INT", 1, 1, kValue },
    { F::FRAC, "FRAC", 1, 1, kValue },
    { F::ROUND, "ROUND", 1, 2, kValue },
    { F::NOW, "NOW", 0, 0, kValue },
    { F::DATE, "DATE", 0, 0, kValue },
    { F::TIME, "TIME", 0, 0, kValue },
    { F::DATETOSTR, "DATETOSTR", 1, 1, kValue },
    { F::DATETIMETOSTR, "DATETIMETOSTR", 1, 1, kValue },
    { F::TIMETOSTR, "TIMETOSTR", 1, 1, kValue },
    { F::STRTODATE, "STRTODATE", 1, 1, kValue },
    { F::STRTODATETIME, "STRTODATETIME", 1, 1, kValue },
    { F::STRTOTIME, "STRTOTIME", 1, 1, kValue },
    { F::YEAR, "YEAR", 1, 1, kValue },
    { F::MONTH, "MONTH", 1, 1, kValue },
    { F::DAY, "DAY", 1, 1, kValue },
    { F::SYEAR, "SYEAR", 1, 1, kValue },
    { F::SMONTH, "SMONTH", 1, 1, kValue },
    { F::SDAY, "SDAY", 1, 1, kValue },
    { F::DTOS, "DTOS", 1, 1, kValue },
    { F::STOD, "STOD", 1, 1, kValue },
    { F::FORMATFLOAT, "FORMATFLOAT", 2, 2, kValue },
    { F::POWER, "POWER", 2, 2, kValue },
    { F::INTPOWER, "INTPOWER", 2, 2, kValue },
    { F::IIF, "IIF", 3, 3, kValue },
    { F::ELSIF, "ELSIF", 1, 1, kValue },
    { F::POS, "POS", 2, 2, kValue },
    { F::SYS_LET, "SYS_LET", 2, 2, kNone },
    { F::SYS_IIF_TEST, "SYS_IIF_TEST", 1, 1, kValue },
    { F::SYS_IIF_TRUE, "SYS_IIF_TRUE", 1, 1, kValue },
    { F::SYS_IIF_FALSE, "SYS_IIF_FALSE", 1, 1, kValue },
};

constexpr bool rowsFollowTheirIds()
{
    int n = 0;
    for (const TMgFunctionRow& row : kBuiltIns)
        if (static_cast<int32_t>(row.Id) != -(++n))
            return false;
    return true;
}
static_assert(rowsFollowTheirIds());

const TMgFunctionRow* builtIn(TMgFunctionId id)
{
    const int64_t place = -static_cast<int64_t>(id) - 1;
    if (place >= 0 && place < static_cast<int64_t>(std::size(kBuiltIns)))
        return &kBuiltIns[place];
    return nullptr;
}

const TMgUDF* userFunction(const TMgUDFList* udfs, TMgFunctionId id)
{
    const int index = static_cast<int>(id);
    if (!udfs || index < 0 || index >= udfs->Count())
        return nullptr;
    return &udfs->Functions().Items(index);
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The format function a call names, its name compared in place with the format table's rows
// without regard to case (only ASCII letters fold); NOFORMAT is no call. The names are taken from
// the table once, with their lengths, so most rows are passed over by their length alone.
bool formatCallNamed(std::string_view name, TMgFormatId& id)
{
    constexpr auto first = static_cast<int32_t>(TMgFormatId::FEXP);
    constexpr auto last = static_cast<int32_t>(TMgFormatId::FRTF);
    // Every format name is a few letters: a name is compared as one number of its bytes with the
    // case bit cleared, each row's made once. Only letters become upper-case letters that way, so
    // a name of other bytes matches no row.
    const auto packed = [](std::string_view text) {
        uint64_t v = 0;
        std::memcpy(&v, text.data(), text.size());
        return v & ~(0x2020202020202020ULL >> (8 * (8 - text.size())));
    };
    struct Named {
        uint64_t Packed;
        TMgFormatId Id;
    };
    struct Names {
        std::array<Named, last - first + 1> Rows {};
        size_t Shortest = 8;
        size_t Longest = 1;
    };
    static const Names kNames = [&] {
        Names names;
        for (int32_t i = first; i <= last; ++i) {
            const TMgBaseFormatIDs& row = FormatRow(static_cast<TMgFormatId>(i));
            const std::string_view name = row.Name;
            names.Rows[static_cast<size_t>(i - first)] = { packed(name), row.Id };
            names.Shortest = std::min(names.Shortest, name.size());
            names.Longest = std::max(names.Longest, name.size());
        }
        return names;
    }();
    if (name.size() < kNames.Shortest || name.size() > kNames.Longest)
        return false;
    const uint64_t wanted = packed(name);
    for (const Named& row : kNames.Rows) {
        if (row.Packed == wanted) {
            id = row.Id;
            return true;
        }
    }
    return false;
}

bool isFormatSpecification(std::string_view s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool inner = i > 0 && i + 1 < s.size();
        if (!((c >= '0' && c <= '9') || c == ' ' || (c == ':' && inner)))
            return false;
    }
    return true;
}

int readInt(std::string_view s)
{
    return static_cast<int>(StrToInt64(std::string(s)));
}

// The arguments of a call as SplitArguments answers them when it answers true, as views of the
// text, while they fit the room: false when they do not, or when SplitArguments would answer false.
bool splitArgumentViews(std::string_view text, std::string_view* args, int room, int& count, bool& fits)
{
    count = 0;
    fits = true;
    if (TrimView(text).empty())
        return true;
    size_t start = 0;
    const auto take = [&](std::string_view arg) {
        if (count == room) {
            fits = false;
            return false;
        }
        args[count++] = arg;
        return true;
    };
    const TMgArgumentWalk walk = WalkArguments(text, [&](size_t comma) {
        const bool taken = take(text.substr(start, comma - start));
        start = comma + 1;
        return taken;
    });
    // An open quote keeps the rest as the last argument, as the end of the text does.
    return walk.StoppedBy == TMgArgumentWalk::Stop::End && walk.OpenBrackets == 0 && take(text.substr(start));
}

} // namespace

const std::vector<TMgFunctionRow>& TMGBaseFunctionIDs()
{
    static const std::vector<TMgFunctionRow> table(std::begin(kBuiltIns), std::end(kBuiltIns));
    return table;
}

namespace
{

// The rows of the built-in functions in order of their names' first bytes, a row's place kept
// among those of the same first byte: a name is compared only with the rows it may be.
struct BuiltInIndex {
    uint8_t Order[std::size(kBuiltIns)] = {};
    uint8_t Start[257] = {};
    constexpr BuiltInIndex()
    {
        size_t counts[256] = {};
        for (const TMgFunctionRow& row : kBuiltIns)
            ++counts[static_cast<unsigned char>(row.Name[0])];
        for (size_t c = 0; c < 256; ++c)
            Start[c + 1] = static_cast<uint8_t>(Start[c] + counts[c]);
        size_t next[256] = {};
        for (size_t c = 0; c < 256; ++c)
            next[c] = Start[c];
        for (size_t i = 0; i < std::size(kBuiltIns); ++i)
            Order[next[static_cast<unsigned char>(kBuiltIns[i].Name[0])]++] = static_cast<uint8_t>(i);
    }
};
static_assert(std::size(kBuiltIns) < 256);
constexpr BuiltInIndex kBuiltInIndex;

bool lookupBuiltIn(std::string_view name, TMgFunctionId& id)
{
    // Compared in place, upper case as UpperText makes it (A..Z only).
    const std::string_view wanted = TrimView(name);
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    const auto first = static_cast<unsigned char>(wanted.empty() ? '\0' : upper(wanted[0]));
    for (size_t at = kBuiltInIndex.Start[first]; at < kBuiltInIndex.Start[first + 1]; ++at) {
        const TMgFunctionRow& row = kBuiltIns[kBuiltInIndex.Order[at]];
        size_t k = 0;
        while (k < wanted.size() && row.Name[k] != '\0' && upper(wanted[k]) == row.Name[k])
            ++k;
        if (k == wanted.size() && row.Name[k] == '\0') {
            id = row.Id;
            return true;
        }
    }
    return false;
}

} // namespace

bool LookupFunction(const TMgUDFList* udfs, const std::string& name, TMgFunctionId& id)
{
    if (udfs && udfs->Count() > 0) {
        const int index = udfs->FindFunction(name);
        if (index >= 0) {
            id = UserFunctionId(index);
            return true;
        }
    }
    return lookupBuiltIn(name, id);
}

bool LookupUpperFunction(const TMgUDFList* udfs, std::string_view name, TMgFunctionId& id)
{
    // The program's functions are looked up by the name in upper case; the built-in ones compare
    // without regard to case, where the name stands.
    if (udfs && udfs->Count() > 0) {
        std::string upper(name);
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return LookupFunction(udfs, upper, id);
    }
    return lookupBuiltIn(name, id);
}

int FunctionMinArgs(const TMgUDFList* udfs, TMgFunctionId id)
{
    if (const TMgUDF* f = userFunction(udfs, id))
        return f->ArgMinCount();
    const TMgFunctionRow* row = builtIn(id);
    return row ? row->MinArgs : 0;
}

int FunctionMaxArgs(const TMgUDFList* udfs, TMgFunctionId id)
{
    if (const TMgUDF* f = userFunction(udfs, id))
        return f->ArgMaxCount();
    const TMgFunctionRow* row = builtIn(id);
    return row ? row->MaxArgs : 0;
}

TMgUDFResultType FunctionResultKind(const TMgUDFList* udfs, TMgFunctionId id)
{
    if (IsUserFunction(id)) {
        const TMgUDF* f = userFunction(udfs, id);
        return f ? f->ResultType : TMgUDFResultType::udfrNil;
    }
    const TMgFunctionRow* row = builtIn(id);
    return row ? row->ResultKind : TMgUDFResultType::udfrNil;
}

std::string FunctionName(const TMgUDFList* udfs, TMgFunctionId id)
{
    if (IsUserFunction(id)) {
        const TMgUDF* f = userFunction(udfs, id);
        return f ? f->Name() : std::string();
    }
    const TMgFunctionRow* row = builtIn(id);
    return row ? row->Name : "";
}

bool FunctionAllowedInFormat(const TMgUDFList* udfs, TMgFunctionId id, TMgFormatId format)
{
    if (format == TMgFormatId::NOFORMAT)
        return true;
    return FormatRow(format).AcceptedKinds.contains(FunctionResultKind(udfs, id));
}

bool ParseFunctionCall(
    const TMgUDFList* udfs, const std::string& text, std::vector<std::string>& args, TMgFunctionId& id)
{
    args.clear();
    size_t open;
    std::string name;
    if (text.size() > 2 && text.front() == '(' && text.back() == ')') {
        open = 0;
    } else {
        open = text.empty() ? std::string::npos : text.find('(');
        if (open == std::string::npos || open + 1 >= text.size() || text.back() != ')')
            return false;
        name.assign(TrimView(std::string_view(text).substr(0, open)));
        for (char& c : name)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    }
    if (!LookupFunction(udfs, name, id))
        return false;
    if (!SplitArguments(std::string_view(text).substr(open + 1, text.size() - open - 2), args))
        throw EIllegalFunctionUse("Brackets balance violation in function " + text);
    const int count = static_cast<int>(args.size());
    if (count < FunctionMinArgs(udfs, id))
        throw EIllegalFunctionUse(
            "Illegal function use: " + text + " - number of arguments is less than minimum required");
    if (count > FunctionMaxArgs(udfs, id))
        throw EIllegalFunctionUse(
            "Illegal function use: " + text + " - number of arguments is more than maximum allowed");
    return true;
}

void ApplyFormatArguments(TMgEvalContext& ctx, TMgFormatId id, std::string_view text,
    const std::string_view* items, int count, TMgFormatSpec& spec)
{
    const TMgBaseFormatIDs& row = FormatRow(id);
    if (count < row.MinArgs)
        throw EIllegalFunctionUse("Illegal format function use: " + std::string(text)
            + " - number of arguments is less than minimum required");
    if (count > row.MaxArgs)
        throw EIllegalFunctionUse("Illegal format function use: " + std::string(text)
            + " - number of arguments is more than maximum allowed");

    const bool hasSpec = count > 1;
    const std::string_view specText = hasSpec ? items[1] : std::string_view();
    int width = 0, decimals = 0;
    if (hasSpec && (row.IsFloat || id == TMgFormatId::FIMG)) {
        if (!isFormatSpecification(specText))
            throw EIllegalFunctionUse("Illegal use of format function " + std::string(text)
                + " - cannot understand argument " + std::string(specText));
        const size_t colon = specText.find(':', 1);
        if (colon != std::string::npos) {
            width = readInt(specText.substr(0, colon));
            decimals = readInt(specText.substr(colon + 1));
        } else {
            decimals = readInt(specText);
        }
    }
    spec.FormatId = static_cast<int32_t>(id);
    switch (id) {
    case TMgFormatId::FCUR:
        spec.Decimals = hasSpec ? decimals : ctx.FormatSettings().CurrencyDecimals;
        break;
    case TMgFormatId::FIMG:
        spec.Width = hasSpec ? decimals : 0;
        break;
    case TMgFormatId::FDTM:
        spec.Width = ctx.AddFormatString(std::string(specText));
        break;
    default:
        if (row.IsFloat && hasSpec)
            spec.Decimals = decimals;
        break;
    }
    if ((row.IsFloat || id == TMgFormatId::FIMG) && width >= 1)
        spec.Width = width;
}

namespace
{

// The format function a call text starts with, as ParseFormatCall takes it off: its id, and the
// length of its name in n.
bool readFormatCallName(std::string_view text, TMgFormatId& id, size_t& n)
{
    n = 0;
    while (n < text.size() && isLetter(text[n]))
        ++n;
    if (n == 0 || n >= text.size() || text[n] != '(' || text.size() < n + 3 || text.back() != ')')
        return false;
    return formatCallNamed(text.substr(0, n), id);
}

} // namespace

bool IsFormatCall(std::string_view text)
{
    TMgFormatId id;
    size_t n;
    return readFormatCallName(text, id, n);
}

void ParseFormatCall(TMgEvalContext& ctx, std::string& text, TMgFormatSpec& spec)
{
    TMgFormatId id;
    size_t n;
    if (!readFormatCallName(text, id, n))
        return;
    // The arguments are read as views of the text; a call of more than the room reads them as
    // copies, the same way.
    const std::string_view inner = std::string_view(text).substr(n + 1, text.size() - n - 2);
    std::string_view items[4];
    int count = 0;
    bool fits = true;
    std::vector<std::string> copies;
    if (!splitArgumentViews(inner, items, 4, count, fits)) {
        if (fits || !SplitArguments(inner, copies))
            throw EIllegalFunctionUse("Brackets balance violation in format function " + text);
        count = static_cast<int>(copies.size());
        for (int i = 0; i < 4; ++i)
            items[i] = copies[static_cast<size_t>(i)];
    }
    ApplyFormatArguments(ctx, id, text, items, count, spec);
    // The first argument is what the tag now reads: kept in place where it is a view of the text.
    if (copies.empty()) {
        const auto from = static_cast<size_t>(items[0].data() - text.data());
        const size_t length = items[0].size();
        text.resize(from + length);
        text.erase(0, from);
    } else {
        text = std::move(copies[0]);
    }
}

bool ReadShortFormatCall(std::string_view text, TMgFormatId& id, std::string_view (&items)[2], int& count)
{
    size_t n = 0;
    while (n < text.size() && isLetter(text[n]))
        ++n;
    if (n == 0 || n >= text.size() || text[n] != '(' || text.size() < n + 3 || text.back() != ')')
        return false;
    const std::string_view inner = text.substr(n + 1, text.size() - n - 2);
    // The first argument: no quote, bracket or comma in it, and not blank (no argument at all).
    size_t stop = 0;
    while (stop < inner.size() && !kArgumentStops.Is[static_cast<unsigned char>(inner[stop])])
        ++stop;
    if (stop == 0 || TrimView(inner.substr(0, stop)).empty())
        return false;
    items[0] = inner.substr(0, stop);
    count = 1;
    if (stop < inner.size()) {
        // Else a comma and one literal that ends the list: the first byte closing its quote is
        // the last one.
        if (inner[stop] != ',' || stop + 3 > inner.size())
            return false;
        const auto open = static_cast<unsigned char>(inner[stop + 1]);
        if (!IsQuoteChar(open))
            return false;
        // Each quote is closed by one byte: its own, or the typographic closing form.
        const auto closing = static_cast<char>(open == 147 ? 148 : open == 171 ? 187 : open);
        const size_t from = stop + 2;
        const void* close = std::memchr(inner.data() + from, closing, inner.size() - from);
        if (close != inner.data() + inner.size() - 1)
            return false;
        items[1] = inner.substr(stop + 1);
        count = 2;
    }
    return formatCallNamed(text.substr(0, n), id);
}

TMgOperandKind ClassifyExpression(TMgEvalContext& ctx, std::string& text, TMgFormatSpec& spec)
{
    ParseFormatCall(ctx, text, spec);
    const std::string_view trimmed = TrimView(text);
    if (trimmed.size() != text.size()) {
        const size_t from = static_cast<size_t>(trimmed.data() - text.data());
        text.resize(from + trimmed.size());
        text.erase(0, from);
    }
    // The text is trimmed already: its first operand is read in place, and a text that is that
    // operand alone becomes its token where it stands.
    size_t consumed = 0;
    const TMgOperandKind kind = ReadOperandInPlace(text, ctx.DotAsColon(), consumed);
    if (kind == TMgOperandKind::None)
        return kind;
    if (kind == TMgOperandKind::OperatorFirst || !TrimView(std::string_view(text).substr(consumed)).empty())
        return TMgOperandKind::OperatorFirst;
    text.resize(consumed);
    if (kind == TMgOperandKind::Boolean)
        text.assign(consumed == 4 ? "TRUE" : "FALSE");
    else if (kind == TMgOperandKind::FieldColon)
        text[text.find_first_of(".:")] = ':';
    return kind;
}

} // namespace mg
