// What scans and IF chains share: opening blocks in pass 1, condition groups, and walking the
// record stream ahead of a block in pass 2.

#include "merge/mgrtf.h"

#include <algorithm>
#include <cstring>

namespace mg
{

namespace
{

// Drops adjacent "{}" pairs: what is left are the braces a hidden stretch leaves open or closes.
std::string reducedBraces(const std::string& braces)
{
    std::string out;
    for (size_t i = 0; i < braces.size(); ++i) {
        if (braces[i] == '{' && i + 1 < braces.size() && braces[i + 1] == '}') {
            ++i;
            continue;
        }
        out.push_back(braces[i]);
    }
    return out;
}

} // namespace

bool TMgRTF::ScanFirstPass() const
{
    const TMgScanInfo* block = m_scans ? m_scans->RunInfo() : nullptr;
    return block && block->FirstPass;
}

// ----- pass 1 -----

uint16_t TMgRTF::openBlock(
    TMgRecordKind kind, int32_t recordPos, TMgScans::Opening&& opening, TMgBlockTexts block)
{
    block.BlockIndex = static_cast<uint16_t>(m_scans->Count + 1);
    m_records.writeBlock(kind, block);
    opening.RecordPos = recordPos;
    opening.TemplatePos = m_reader.ReadPos;
    m_scans->Open(std::move(opening));
    return block.BlockIndex;
}

// The paragraph look-ahead of a block command starts at the first such command when no
// paragraph mark came before it.
void TMgRTF::markLookAheadStart()
{
    if (m_scanner.lastBreakPos() == -1)
        m_scanner.setLastBreakPos(m_scanner.tagStartPos());
}

namespace
{

constexpr bool isShortNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
// Names are read a byte at a time: one look-up for each.
struct ShortNameChars {
    bool Is[256] = {};
    constexpr ShortNameChars()
    {
        for (int c = 0; c < 256; ++c)
            Is[c] = isShortNameStart(static_cast<char>(c)) || (c >= '0' && c <= '9');
    }
};
constexpr ShortNameChars kShortNameChars;
size_t shortNameEnd(std::string_view t, size_t from)
{
    while (from < t.size() && kShortNameChars.Is[static_cast<unsigned char>(t[from])])
        ++from;
    return from;
}
bool startsWithUpperWord(std::string_view t, std::string_view word)
{
    if (t.size() < word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k)
        if ((t[k] >= 'a' && t[k] <= 'z' ? static_cast<char>(t[k] - 'a' + 'A') : t[k]) != word[k])
            return false;
    return true;
}

// t[from, to), both already known to lie in t.
std::string_view between(std::string_view t, size_t from, size_t to)
{
    return { t.data() + from, to - from };
}

// A quoted text the readers take as it stands: printable ASCII that no reader treats apart.
bool isShortLiteralChar(char c)
{
    return c >= ' ' && c <= '~' && c != '\'' && c != '"' && c != '\\' && c != '{' && c != '}' && c != '('
        && c != ')' && c != '[' && c != ']' && c != ',';
}

struct ShortOperand {
    TMgOperandKind Kind = TMgOperandKind::None;
    std::string_view Alias;
    std::string_view Name;
    std::string_view Token; // as written
};

// One operand of a short condition at t[from]: a name, alias.field or alias:field of ASCII name
// characters, or (literals) digits or a quoted text. Its end, or 0 for anything else.
size_t readShortOperand(std::string_view t, size_t from, bool dotAsColon, bool literals, ShortOperand& out)
{
    if (from >= t.size())
        return 0;
    const char c = t[from];
    if (isShortNameStart(c)) {
        // Words read as TRUE or FALSE before any name.
        const char upper = static_cast<char>(c & ~0x20);
        if ((upper == 'T' && startsWithUpperWord(t.substr(from), "TRUE"))
            || (upper == 'F' && startsWithUpperWord(t.substr(from), "FALSE")))
            return 0;
        const size_t end = shortNameEnd(t, from);
        if (end < t.size() && (t[end] == '.' || t[end] == ':')) {
            const size_t fieldEnd = shortNameEnd(t, end + 1);
            if (fieldEnd == end + 1)
                return 0;
            out.Kind = t[end] == ':' || dotAsColon ? TMgOperandKind::FieldColon : TMgOperandKind::FieldDot;
            out.Alias = between(t, from, end);
            out.Name = between(t, end + 1, fieldEnd);
            out.Token = between(t, from, fieldEnd);
            return fieldEnd;
        }
        out.Kind = TMgOperandKind::Name;
        out.Name = out.Token = between(t, from, end);
        return end;
    }
    if (!literals)
        return 0;
    if (c >= '0' && c <= '9') {
        size_t end = from;
        while (end < t.size() && t[end] >= '0' && t[end] <= '9')
            ++end;
        out.Kind = TMgOperandKind::Number;
        out.Name = out.Token = between(t, from, end);
        return end;
    }
    if (c == '\'') {
        size_t end = from + 1;
        while (end < t.size() && isShortLiteralChar(t[end]))
            ++end;
        if (end >= t.size() || t[end] != '\'')
            return 0;
        out.Kind = TMgOperandKind::String;
        out.Name = between(t, from + 1, end);
        out.Token = between(t, from, end + 1);
        return end + 1;
    }
    return 0;
}

// The comparison at t[at], and its length; 0 for anything else.
size_t readShortComparison(std::string_view t, size_t at, TMgFunctionId& id)
{
    if (at >= t.size())
        return 0;
    const char c = t[at];
    const char next = at + 1 < t.size() ? t[at + 1] : '\0';
    if ((c == '<' && next == '>') || (c == '!' && next == '=')) {
        id = TMgFunctionId::SYS_NOTEQ;
        return 2;
    }
    if (next == '=' && (c == '<' || c == '>')) {
        id = c == '<' ? TMgFunctionId::SYS_LTEQ : TMgFunctionId::SYS_GTEQ;
        return 2;
    }
    switch (c) {
    case '=':
        id = TMgFunctionId::SYS_EQ;
        return 1;
    case '<':
        id = TMgFunctionId::SYS_LT;
        return 1;
    case '>':
        id = TMgFunctionId::SYS_GT;
        return 1;
    default:
        return 0;
    }
}

} // namespace

// Conditions of one field or name, or of one compared with a field, name, number or quoted text,
// are most of a letter's: their records are written straight from the text, as the call compiler
// would write them, without compiling the call first. False, with nothing written, for every other
// text (the general way then reads it).
bool TMgRTF::writeShortCondition(std::string_view callText, uint16_t blockIndex)
{
    const std::string_view text = callText;
    const size_t open = text.find('(');
    if (open == std::string_view::npos || open == 0 || text.size() < open + 3 || text.back() != ')')
        return false;
    const std::string_view arg = text.substr(open + 1, text.size() - open - 2);
    const bool dotAsColon = DotAsColon();
    ShortOperand left, right;
    TMgFunctionId comparison {};
    size_t end = readShortOperand(arg, 0, dotAsColon, false, left);
    if (end == 0)
        return false;
    if (end < arg.size()) {
        const size_t length = readShortComparison(arg, end, comparison);
        if (length == 0)
            return false;
        end = readShortOperand(arg, end + length, dotAsColon, true, right);
        if (end != arg.size())
            return false;
    }
    // A command's word is no value, and a program function named as an operator's changes how
    // operators read: both go the general way. The text begins with the left operand's token and
    // goes on with an operator, which no command word holds: asking of the token answers for it.
    // A number or a quoted text starts with no letter, so only a right operand of names is asked.
    const bool rightNamed = right.Kind != TMgOperandKind::None && right.Kind != TMgOperandKind::Number
        && right.Kind != TMgOperandKind::String;
    if (classifyCommand(left.Token) || (rightNamed && classifyCommand(right.Token)))
        return false;
    const TMgUDFList* udfs = UDFList();
    if (udfs && udfs->Count() > 0) {
        const TMgUDFCollection& functions = udfs->Functions();
        for (int i = 0; i < functions.Count(); ++i)
            if (startsWithUpperWord(TrimView(functions.Items(i).Name()), "SYS_"))
                return false;
    }
    TMgFunctionId id {};
    const std::string_view word = TrimView(text.substr(0, open));
    // Without the program's functions the word of nearly every condition is IF, known at once.
    if ((!udfs || udfs->Count() == 0) && word.size() == 2 && (word[0] | 0x20) == 'i'
        && (word[1] | 0x20) == 'f')
        id = TMgFunctionId::IF;
    else if (!LookupUpperFunction(udfs, word, id) || id == TMgFunctionId::IIF || FunctionMinArgs(udfs, id) > 1
        || FunctionMaxArgs(udfs, id) < 1)
        return false;

    m_records.writeConditionHead(callText, static_cast<int32_t>(id), blockIndex);
    auto operand = [this](const ShortOperand& op) {
        m_records.writeOperandStepView(
            static_cast<TMgRecordKind>(static_cast<int32_t>(op.Kind)), op.Alias, op.Name);
    };
    // The compiler's steps take a comparison's operands right first.
    if (right.Kind != TMgOperandKind::None) {
        operand(right);
        operand(left);
        m_records.writeCall({ static_cast<int32_t>(comparison), 2, 0, 0, static_cast<int32_t>(id) });
    } else {
        operand(left);
    }
    m_records.writeCall({ static_cast<int32_t>(id), 1, 0, 0, 0 });
    m_records.writeCallEnd();
    return true;
}

void TMgRTF::writeCondition(const std::string& callText, uint16_t blockIndex)
{
    if (writeShortCondition(callText, blockIndex))
        return;
    TMgCompiledCall& call = m_compileRoom;
    // IF, ELSIF and WHILE take one argument: it is compiled where it stands in the tag.
    TMgFunctionId id {};
    std::string_view argument;
    if (ReadSingleArgumentCall(UDFList(), callText, id, argument))
        CompileSingleArgumentCall(*this, id, argument, call);
    else if (!CompileCall(*this, callText, call))
        throw EIllegalFunctionUse("Function not found: " + callText);
    writeCallGroup(call, callText, "", TMgFormatSpec(), false, true, blockIndex);
}

void TMgRTF::checkNesting()
{
    const TMgScanInfo* open = m_scans->CurrentInfo();
    if (!open)
        return;
    if (open->Kind == TMgBlockKind::Scan)
        throw EIllegalScanUse("Nesting error - endscan expected, but end of document found");
    throw EIllegalIFUse("Endif expected, but end of document found");
}

// ----- pass 2 -----

TMgRTF::RecordCursor TMgRTF::cursor() const
{
    return { m_records.position(), m_records.LastLink, m_records.PrevPos, m_records.RecordSize,
        m_reader.ReadPos, m_records.LastKind };
}

void TMgRTF::restore(const RecordCursor& at)
{
    m_records.seek(at.Position);
    m_records.LastLink = at.LastLink;
    m_records.PrevPos = at.PrevPos;
    m_records.RecordSize = at.RecordSize;
    m_reader.ReadPos = at.ReadPos;
    m_records.LastKind = at.LastKind;
}

std::string TMgRTF::recordText(TMgRecordKind kind, TMgBlockRecord* block)
{
    if (isBlockKind(kind)) {
        *block = m_records.readBlock(kind);
        return block->Codes + block->TrailCodes;
    }
    switch (kind) {
    case TMgRecordKind::TextRun:
    case TMgRecordKind::CopyBlock:
        m_records.readLink();
        return std::string(m_reader.slice(m_records.PrevPos, m_reader.ReadPos));
    case TMgRecordKind::String:
        return m_records.readStringRecord();
    case TMgRecordKind::CallHead:
        return m_records.readFormattedField().Row.Codes;
    default:
        if (isOperandKind(kind))
            return m_records.readExpression().Codes;
        m_records.skipRecord();
        return {};
    }
}

namespace
{

// The braces of text that no backslash escapes; prev is the character just before the text.
void appendBraces(std::string_view text, std::string& out, char prev = 0)
{
    // Braces are rare in running text: each kind's next one is found by the library's block search,
    // and a text is passed over in a few steps rather than byte by byte.
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    auto next = [end](const char* from, char brace) {
        const void* found = std::memchr(from, brace, static_cast<size_t>(end - from));
        return found ? static_cast<const char*>(found) : end;
    };
    if (begin == end)
        return;
    const char* open = next(begin, '{');
    const char* close = next(begin, '}');
    for (;;) {
        const char* brace = std::min(open, close);
        if (brace == end)
            return;
        if ((brace == begin ? prev : brace[-1]) != '\\')
            out.push_back(*brace);
        if (brace == open)
            open = next(brace + 1, '{');
        else
            close = next(brace + 1, '}');
    }
}

} // namespace

// The braces of everything up to the block's own closing record, which is read but not counted.
// Each record's texts are read where they are kept, none copied.
std::string TMgRTF::collectSkipBraces(
    std::string_view start, TMgRecordKind open, TMgRecordKind open2, TMgRecordKind close)
{
    std::string braces;
    appendBraces(start, braces);
    int depth = 1;
    for (;;) {
        const TMgRecordKind kind = m_records.readHeader();
        if (kind == TMgRecordKind::CloseMarker)
            break;
        if (isBlockKind(kind)) {
            const TMgRecordStream::BlockView block = m_records.readBlockView(kind);
            if (kind == open || kind == open2)
                ++depth;
            else if (kind == close && --depth == 0)
                break;
            // Codes and trail read as one text: a backslash ending the codes escapes the trail's
            // first character.
            appendBraces(*block.Codes, braces);
            appendBraces(*block.TrailCodes, braces, block.Codes->empty() ? 0 : block.Codes->back());
            continue;
        }
        switch (kind) {
        case TMgRecordKind::TextRun:
        case TMgRecordKind::CopyBlock:
            m_records.readLink();
            appendBraces(m_reader.slice(m_records.PrevPos, m_reader.ReadPos), braces);
            break;
        case TMgRecordKind::String:
            appendBraces(m_records.readStringRecordView(), braces);
            break;
        case TMgRecordKind::CallHead:
            appendBraces(m_records.readFormattedFieldCodes(), braces);
            break;
        default:
            if (isOperandKind(kind))
                appendBraces(m_records.readExpressionCodes(), braces);
            else
                m_records.skipRecord();
            break;
        }
    }
    return reducedBraces(braces);
}

// A block record passed over selects its block; the block it leaves starts afresh next time.
void TMgRTF::selectBlock(uint16_t number)
{
    if (TMgScanInfo* previous = m_scans->RunInfo())
        previous->FirstPass = true;
    m_scans->SelectRun(number);
}

// Passes over a block that shows nothing, up to its own closing record: only the braces it
// would have left open or closed are written, then that record's codes. Scans still declare the
// variables and set up the aggregates of their groups, so totals of an empty scan read 0.
void TMgRTF::passOver(TMgRecordKind open, TMgRecordKind open2, TMgRecordKind close, bool skipCalls)
{
    int depth = 1;
    for (;;) {
        const TMgRecordKind kind = m_records.readHeader();
        if (kind == TMgRecordKind::CloseMarker)
            return;
        if (isBlockKind(kind)) {
            const TMgRecordStream::BlockView record = m_records.readBlockView(kind);
            selectBlock(record.BlockIndex);
            if (kind == open || kind == open2) {
                ++depth;
            } else if (kind == close && --depth == 0) {
                if (TMgScanInfo* const ended = m_scans->RunInfo())
                    WriteOutput(branchSkipBraces(*ended));
                WriteOutput(*record.Codes);
                WriteOutput(*record.TrailCodes);
                return;
            }
            continue;
        }
        if (kind == TMgRecordKind::CallHead && skipCalls) {
            const TMgRecordStream::CallHead head = m_records.readFormattedField();
            m_scans->SelectRun(head.BlockIndex);
            std::vector<std::pair<int64_t, size_t>> unresolved;
            TMgCompiledCall call = readCompiledCall(unresolved);
            SkipCall(*this, call, head.Row.Name);
            continue;
        }
        m_records.skipRecord();
    }
}

void TMgRTF::fire(const std::function<void(TMgScanInfo&)>& event, TMgScanInfo& scan)
{
    if (!event)
        return;
    event(scan);
    // An event may reopen a data set, whose fields are then other objects: they are looked up
    // again.
    std::fill(m_fieldSlots.begin(), m_fieldSlots.end(), FieldSlot());
    FieldsMayHaveChanged();
}

} // namespace mg
