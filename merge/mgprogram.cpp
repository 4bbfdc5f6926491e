#include "merge/mgprogram.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace mg
{

namespace
{

constexpr size_t kFrameBytes = 12; // kind, template position, size
constexpr size_t kLinkBytes = 4;
constexpr int32_t kOperandPayload = 38; // every operand kind, and no other

int32_t int32At(std::string_view bytes, size_t at)
{
    uint32_t u;
    std::memcpy(&u, bytes.data() + at, 4);
    if constexpr (std::endian::native == std::endian::big)
        u = __builtin_bswap32(u);
    return static_cast<int32_t>(u);
}

// What decoding does with a record's payload.
enum class Shape : uint8_t {
    Plain, // nothing but its frame
    Field, // a single field tag
    Operand, // an operand of a call
    Block, // a scan record or a block end
    If,
    BlockEnd,
    BodyEnd,
    CallHead,
    Call,
    CallEnd,
    End,
};

// What decoding needs of a record kind, in one answer: its payload (-1 for a kind the compiler
// never writes), the instruction it becomes and whether it is a block record.
struct KindInfo {
    int32_t Payload = -1;
    TMgInstruction::Op Code = TMgInstruction::Op::Record;
    bool Block = false;
    Shape Form = Shape::Plain;
};

constexpr KindInfo kindInfoOf(TMgRecordKind kind)
{
    using Op = TMgInstruction::Op;
    switch (kind) {
    case TMgRecordKind::OpenMarker:
        return { 0, Op::Skip, false };
    case TMgRecordKind::CloseMarker:
        return { 0, Op::End, false, Shape::End };
    case TMgRecordKind::TextRun:
    case TMgRecordKind::CopyBlock:
        return { 0, Op::Text, false };
    case TMgRecordKind::ModeOn:
    case TMgRecordKind::ModeOff:
        return { 0, Op::Mode, false };
    case TMgRecordKind::CallEnd:
        return { 0, Op::Record, false, Shape::CallEnd };
    case TMgRecordKind::FontTableMark:
    case TMgRecordKind::ColorTableMark:
    case TMgRecordKind::StyleSheetMark:
    case TMgRecordKind::InfoMark:
        return { 0, Op::Record, false };
    case TMgRecordKind::String:
        return { 4, Op::Record, false };
    case TMgRecordKind::ScanBodyEnd:
        return { 2, Op::BodyEnd, false, Shape::BodyEnd };
    case TMgRecordKind::Spare:
        return { 2, Op::Skip, false };
    case TMgRecordKind::Scan:
    case TMgRecordKind::ScanWhile:
    case TMgRecordKind::ScanEntry:
        return { 10, Op::Record, true, Shape::Block };
    case TMgRecordKind::ScanFooter:
    case TMgRecordKind::EndScan:
        return { 10, Op::ScanEnd, true, Shape::Block };
    case TMgRecordKind::BlockEnd:
        return { 10, Op::BlockEnd, true, Shape::BlockEnd };
    case TMgRecordKind::If:
        return { 14, Op::Branch, true, Shape::If };
    case TMgRecordKind::Call:
        return { 20, Op::Record, false, Shape::Call };
    case TMgRecordKind::CallHead:
        return { 48, Op::Record, false, Shape::CallHead };
    case TMgRecordKind::DotField:
    case TMgRecordKind::ColonField:
        return { kOperandPayload, Op::Field, false, Shape::Field };
    case TMgRecordKind::Name:
    case TMgRecordKind::Number:
    case TMgRecordKind::StringLiteral:
    case TMgRecordKind::Boolean:
    case TMgRecordKind::Date:
        return { kOperandPayload, Op::Record, false, Shape::Operand };
    default:
        return {};
    }
}

// Asked for every record: the kinds between -31 and 5 from a table, the two markers by name. Each
// kind's entry holds the instruction a record of it starts as, so a record's instruction is one
// copy and its own fields.
struct KindTable {
    static constexpr int32_t kLow = -31;
    static constexpr int32_t kHigh = 5;
    KindInfo Info[kHigh - kLow + 1] = {};
    constexpr KindTable()
    {
        for (int32_t k = kLow; k <= kHigh; ++k)
            Info[k - kLow] = kindInfoOf(static_cast<TMgRecordKind>(k));
    }
};
constexpr KindTable kKinds;

struct Prototype {
    KindInfo Info;
    TMgInstruction First;
};

constexpr Prototype prototypeOf(TMgRecordKind kind, const KindInfo& info)
{
    Prototype p { info, TMgInstruction {} };
    p.First.Code = p.First.Run = info.Code;
    p.First.Kind = kind;
    p.First.Block = info.Block;
    return p;
}

struct Prototypes {
    static constexpr int32_t kCount = KindTable::kHigh - KindTable::kLow + 1;
    Prototype Table[kCount + 2];
    constexpr Prototypes()
    {
        for (int32_t k = 0; k < kCount; ++k) {
            const auto kind = static_cast<TMgRecordKind>(k + KindTable::kLow);
            Table[k] = prototypeOf(kind, kKinds.Info[k]);
        }
        Table[kCount] = prototypeOf(TMgRecordKind::OpenMarker, kindInfoOf(TMgRecordKind::OpenMarker));
        Table[kCount + 1] = prototypeOf(TMgRecordKind::CloseMarker, kindInfoOf(TMgRecordKind::CloseMarker));
    }
};
constexpr Prototypes kPrototypes;

// By kind from kLow on: null for a kind the compiler never writes.
struct PrototypeIndex {
    const Prototype* Of[Prototypes::kCount] = {};
    constexpr PrototypeIndex()
    {
        for (int32_t k = 0; k < Prototypes::kCount; ++k)
            Of[k] = kPrototypes.Table[k].Info.Payload >= 0 ? &kPrototypes.Table[k] : nullptr;
    }
};
constexpr PrototypeIndex kPrototypeIndex;

// The prototype of a kind; null for a kind the compiler never writes.
const Prototype* prototype(TMgRecordKind kind)
{
    const auto k = static_cast<uint32_t>(static_cast<int32_t>(kind) - KindTable::kLow);
    if (k < static_cast<uint32_t>(Prototypes::kCount)) [[likely]]
        return kPrototypeIndex.Of[k];
    if (kind == TMgRecordKind::OpenMarker)
        return &kPrototypes.Table[Prototypes::kCount];
    if (kind == TMgRecordKind::CloseMarker)
        return &kPrototypes.Table[Prototypes::kCount + 1];
    return nullptr;
}

uint16_t uint16At(std::string_view bytes, size_t at)
{
    return static_cast<uint16_t>(
        static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// A text run joins the text runs and mode marks after it that follow on in the template, and the
// instruction after them. Every jump lands on an instruction as decoded, so one that lands inside
// a stretch runs the rest of it from there. Read from the end, each instruction's stretch is the
// one after it, extended.
void joinTextRuns(std::vector<TMgInstruction>& code)
{
    using Op = TMgInstruction::Op;
    const size_t count = code.size();
    // The last piece of the stretch from each instruction on, and the table mode its marks set.
    size_t last = count - 1;
    int8_t mode = -1;
    for (size_t i = count; i-- > 0;) {
        TMgInstruction& in = code[i];
        in.Run = in.Step = in.Code;
        if (in.Block)
            in.NoCodes = in.CodesText->empty() && in.TrailText->empty();
        // A row's end and its scan's end run in one step.
        if (in.Code == Op::BodyEnd && i + 1 < count && code[i + 1].Code == Op::ScanEnd
            && code[i + 1].BlockIndex == in.BlockIndex)
            in.Then = static_cast<int32_t>(i + 1);
        if (i + 1 < count) {
            // Only pieces whose positions never go back, and marks that drop no text, join.
            const TMgInstruction& next = code[i + 1];
            const bool piece = next.Code == Op::Text || next.Code == Op::Mode || next.Code == Op::Skip;
            const bool joins = piece && next.TemplatePos >= in.TemplatePos
                && (next.Code == Op::Text || next.TemplatePos == in.TemplatePos);
            if (!joins) {
                last = i;
                mode = -1;
            } else if (mode < 0 && next.Code == Op::Mode) {
                mode = next.Kind == TMgRecordKind::ModeOn ? 1 : 0;
            }
        }
        if (in.Code != Op::Text)
            continue;
        // The stretch starts where the instruction before leaves the reader.
        const bool known = i > 0 && code[i - 1].TemplatePos >= 1 && code[i - 1].TemplatePos <= in.TemplatePos;
        const size_t end = known ? last : i;
        in.TextFrom = known ? code[i - 1].TemplatePos : INT32_MIN;
        in.TextTo = code[end].TemplatePos;
        in.TableMode = known ? mode : -1;
        in.TextSize = known ? static_cast<uint32_t>(in.TextTo - in.TextFrom) : 0;
        in.Then = static_cast<int32_t>(end + 1);
        if (end + 1 < count) {
            switch (code[end + 1].Code) {
            case Op::Field:
                in.Run = Op::TextField;
                break;
            case Op::BlockEnd:
                in.Run = Op::TextBlockEnd;
                break;
            case Op::BodyEnd:
                in.Run = Op::TextBodyEnd;
                break;
            case Op::Branch:
                in.Run = Op::TextBranch;
                break;
            case Op::Call:
                in.Run = Op::TextCall;
                break;
            case Op::ScanEnd:
                in.Run = Op::TextScanEnd;
                break;
            default:
                break;
            }
        }
        in.Step = in.Run;
        if (in.TableMode >= 0)
            in.Step = static_cast<Op>(static_cast<uint8_t>(Op::TextMode)
                + (in.Run == Op::Text
                        ? 0
                        : static_cast<uint8_t>(in.Run) - static_cast<uint8_t>(Op::TextField) + 1));
    }
}

// The records up to the close marker, hopping by their sizes, so the instructions get their room
// once; a frame that does not fit stops the count, and decoding then finds the fault.
size_t countRecords(std::string_view records)
{
    size_t count = 0;
    for (size_t at = 0; records.size() - at >= kFrameBytes + kLinkBytes;) {
        ++count;
        if (static_cast<TMgRecordKind>(int32At(records, at)) == TMgRecordKind::CloseMarker)
            break;
        const int32_t size = int32At(records, at + 8);
        if (size < static_cast<int32_t>(kLinkBytes)
            || records.size() - at - kFrameBytes < static_cast<size_t>(size))
            break;
        at += kFrameBytes + static_cast<size_t>(size);
    }
    return count;
}

const std::string* textOf(const std::vector<std::string>* strings, int32_t index)
{
    if (!strings || index < 0 || static_cast<size_t>(index) >= strings->size())
        return &TMgInstruction::kNoText;
    return &(*strings)[static_cast<size_t>(index)];
}

// The steps of each call group, read as the record code reads them, once for the template. A
// group whose fields already hold a lookup (the compiler writes none) is left to the record code.
// Every group's steps go into one array of the program, made once at its full size, so the kept
// calls' stretches of it stay where they are.
// steps, fields: how many steps the groups hold, and how many of them name fields.
void decodeCalls(TMgProgram& program, std::string_view records, const std::vector<std::string>& strings,
    size_t steps, size_t fields)
{
    using Op = TMgInstruction::Op;
    program.Calls.resize(static_cast<size_t>(program.CallSlots));
    const std::vector<TMgInstruction>& code = program.Code;
    program.CallSteps.reserve(steps);
    program.CallFieldSteps.reserve(fields);
    for (size_t i = 0; i < code.size(); ++i) {
        const TMgInstruction& head = code[i];
        if (head.Code != Op::Call)
            continue;
        TMgKeptCall& kept = program.Calls[static_cast<size_t>(head.Slot)];
        const auto close = static_cast<size_t>(head.Close);
        const size_t firstStep = program.CallSteps.size();
        const size_t firstField = program.CallFieldSteps.size();
        bool sound = true;
        for (size_t k = i + 1; k < close && sound; ++k) {
            const TMgInstruction& in = code[k];
            const size_t row = static_cast<size_t>(in.Record) + kFrameBytes;
            TMgCallStep& step = program.CallSteps.emplace_back();
            if (in.Kind == TMgRecordKind::Call) {
                step.StepKind = TMgCallStep::Kind::Call;
                step.FunctionId = static_cast<TMgFunctionId>(int32At(records, row));
                step.ArgCount = int32At(records, row + 4);
                step.IifId = int32At(records, row + 8);
                step.ArgIndex = int32At(records, row + 12);
                step.ParentId = static_cast<TMgFunctionId>(int32At(records, row + 16));
                kept.FunctionId = step.FunctionId;
            } else {
                step.OperandKind = static_cast<TMgOperandKind>(static_cast<int32_t>(in.Kind));
                step.Alias = *textOf(&strings, int32At(records, row + 4));
                step.Name = *textOf(&strings, int32At(records, row + 8));
                if (in.Code == Op::Field) {
                    sound = int32At(records, row + 34) != 1;
                    program.CallFieldSteps.push_back(
                        static_cast<uint16_t>(program.CallSteps.size() - 1 - firstStep));
                }
            }
        }
        const size_t stepCount = program.CallSteps.size() - firstStep;
        if (!sound || stepCount > UINT16_MAX) {
            // Its steps stay in the array unused; the record code runs the call.
            kept = TMgKeptCall();
            program.CallFieldSteps.resize(firstField);
            i = close;
            continue;
        }
        kept.Decoded = true;
        kept.Steps = { program.CallSteps.data() + firstStep, stepCount };
        kept.FieldSteps
            = { program.CallFieldSteps.data() + firstField, program.CallFieldSteps.size() - firstField };
        const TMgInstruction& end = code[close];
        const auto frame = static_cast<size_t>(end.Record);
        kept.AfterPosition = end.Record + static_cast<int64_t>(kFrameBytes + kLinkBytes);
        kept.AfterLink = int32At(records, frame + kFrameBytes);
        kept.AfterSize = int32At(records, frame + 8);
        kept.AfterPrevPos = code[close - 1].TemplatePos;
        kept.AfterReadPos = end.TemplatePos;
        i = close;
    }
}

// Numbers equal alias and name texts alike, in the order they come. A template names a few dozen
// fields: their table lives in the numberer itself, and only a larger one takes room of its own.
class FieldRefNumbers
{
public:
    explicit FieldRefNumbers(size_t count)
    {
        size_t room = 16;
        while (room < 2 * count)
            room *= 2;
        if (room > kInlineRoom) {
            m_bigTable.assign(room, -1);
            m_bigRefs.resize(count);
            m_table = m_bigTable.data();
            m_refs = m_bigRefs.data();
        } else {
            std::fill_n(m_inlineTable, room, -1);
        }
        m_mask = room - 1;
    }
    int32_t number(const std::string& alias, const std::string& name)
    {
        const uint32_t h = mix(mix(0x9E3779B9u, alias) ^ 0xFFu, name);
        for (size_t at = h & m_mask;; at = (at + 1) & m_mask) {
            const int32_t ref = m_table[at];
            if (ref < 0) {
                m_table[at] = m_count;
                m_refs[m_count] = { h, &alias, &name };
                return m_count++;
            }
            const Ref& r = m_refs[static_cast<size_t>(ref)];
            if (r.Hash == h && *r.Alias == alias && *r.Name == name)
                return ref;
        }
    }
    int32_t count() const { return m_count; }

private:
    // Eight bytes at a time, the last ones read overlapping: field names are short, and only
    // equal texts must meet.
    static uint32_t mix(uint32_t h, const std::string& text)
    {
        const char* const p = text.data();
        const size_t n = text.size();
        uint64_t v = (h ^ n) * 0x9E3779B97F4A7C15ull;
        size_t i = 0;
        for (; i + 8 < n; i += 8) {
            v = (v ^ load64(p + i)) * 0x9E3779B97F4A7C15ull;
            v ^= v >> 29;
        }
        uint64_t tail = 0;
        if (n >= 8) {
            tail = load64(p + n - 8);
        } else if (n >= 4) {
            tail = load32(p) | (load32(p + n - 4) << 32);
        } else if (n > 0) {
            tail = static_cast<uint8_t>(p[0]) | (static_cast<uint64_t>(static_cast<uint8_t>(p[n / 2])) << 8)
                | (static_cast<uint64_t>(static_cast<uint8_t>(p[n - 1])) << 16);
        }
        v = (v ^ tail) * 0x9E3779B97F4A7C15ull;
        return static_cast<uint32_t>(v >> 32);
    }
    static uint64_t load64(const char* p)
    {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    static uint64_t load32(const char* p)
    {
        uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    }

    struct Ref {
        uint32_t Hash;
        const std::string* Alias;
        const std::string* Name;
    };
    static constexpr size_t kInlineRoom = 128;
    int32_t m_inlineTable[kInlineRoom];
    Ref m_inlineRefs[kInlineRoom / 2];
    std::vector<int32_t> m_bigTable;
    std::vector<Ref> m_bigRefs;
    int32_t* m_table = m_inlineTable;
    Ref* m_refs = m_inlineRefs;
    size_t m_mask = 0;
    int32_t m_count = 0;
};

void numberFieldRefs(TMgProgram& program, const std::vector<std::string>& strings)
{
    FieldRefNumbers tags(static_cast<size_t>(program.FieldSlots));
    for (TMgInstruction& in : program.Code)
        if (in.Code == TMgInstruction::Op::Field)
            in.FieldRef = tags.number(*textOf(&strings, in.Alias), *textOf(&strings, in.Name));
    program.FieldRefs = tags.count();
    // The calls' field steps are numbered in the order they stand in their one array.
    FieldRefNumbers calls(program.CallFieldSteps.size());
    program.CallStepRefs.resize(program.CallFieldSteps.size());
    int32_t* ref = program.CallStepRefs.data();
    for (TMgKeptCall& call : program.Calls) {
        call.FieldRefs = { ref, call.FieldSteps.size() };
        for (const uint16_t k : call.FieldSteps)
            *ref++ = calls.number(call.Steps[k].Alias, call.Steps[k].Name);
    }
    program.CallFieldRefs = calls.count();
}

} // namespace

const std::string TMgInstruction::kNoText;

std::shared_ptr<const TMgProgram> TMgProgram::decode(
    std::string_view records, const std::vector<std::string>* strings, size_t recordCount)
{
    using Op = TMgInstruction::Op;
    auto program = std::make_shared<TMgProgram>();
    std::vector<TMgInstruction>& code = program->Code;
    code.reserve(recordCount != 0 ? recordCount : countRecords(records));
    // Links are made as the records come: an IF learns its end at the first block end after its
    // block's nested ones, a call head its call end. Text runs are joined at the end, where the
    // instructions after them are known.
    struct OpenBranch {
        uint32_t Index;
        uint32_t BlocksThrough; // block records up to and including the IF
    };
    // IFs open at once: a template nests a few, room of their own only past those.
    OpenBranch nearBranches[32];
    std::vector<OpenBranch> farBranches;
    size_t openBranches = 0;
    uint32_t blocks = 0;
    uint16_t maxBlock = 0;
    size_t openCall = npos;
    size_t openCallFields = 0;
    size_t callSteps = 0;
    size_t callFields = 0;
    size_t at = 0;
    for (;;) {
        if (records.size() - at < kFrameBytes + kLinkBytes || at > static_cast<size_t>(INT32_MAX))
            return nullptr;
        const auto kind = static_cast<TMgRecordKind>(int32At(records, at));
        const Prototype* const proto = prototype(kind);
        if (!proto)
            return nullptr;
        const auto payload = static_cast<size_t>(proto->Info.Payload);
        if (int32At(records, at + 8) != static_cast<int32_t>(payload + kLinkBytes)
            || records.size() - at < kFrameBytes + payload + kLinkBytes)
            return nullptr;
        const size_t i = code.size();
        TMgInstruction& in = code.emplace_back(proto->First);
        in.Record = static_cast<int32_t>(at);
        in.TemplatePos = int32At(records, at + 4);
        const size_t body = at + kFrameBytes;
        switch (proto->Info.Form) {
        case Shape::Plain:
            openCall = npos;
            break;
        case Shape::Field:
            in.Text = int32At(records, body);
            in.Alias = int32At(records, body + 4);
            in.Name = int32At(records, body + 8);
            in.Codes = int32At(records, body + 12);
            in.Format.FormatId = int32At(records, body + 16);
            in.Format.Width = int32At(records, body + 20);
            in.Format.Decimals = int32At(records, body + 24);
            in.Slot = program->FieldSlots++;
            if (in.Codes >= 0)
                in.CodesText = textOf(strings, in.Codes);
            ++openCallFields;
            break;
        case Shape::Operand:
        case Shape::Call:
            break; // read with their call
        case Shape::Block:
        case Shape::If:
        case Shape::BlockEnd:
            in.Codes = int32At(records, body);
            in.Trail = int32At(records, body + 4);
            in.BlockIndex = uint16At(records, body + 8);
            maxBlock = std::max(maxBlock, in.BlockIndex);
            if (in.Codes >= 0)
                in.CodesText = textOf(strings, in.Codes);
            if (in.Trail >= 0)
                in.TrailText = textOf(strings, in.Trail);
            if (proto->Info.Form == Shape::If) {
                in.ElseBranch = int32At(records, body + 10) == 1;
                const OpenBranch open { static_cast<uint32_t>(i), blocks + 1 };
                if (openBranches < std::size(nearBranches))
                    nearBranches[openBranches] = open;
                else
                    farBranches.push_back(open);
                ++openBranches;
            } else if (proto->Info.Form == Shape::BlockEnd && openBranches > 0) {
                --openBranches;
                const OpenBranch open = openBranches < std::size(nearBranches)
                    ? nearBranches[openBranches]
                    : farBranches[openBranches - std::size(nearBranches)];
                if (openBranches >= std::size(nearBranches))
                    farBranches.pop_back();
                TMgInstruction& branch = code[open.Index];
                branch.Close = static_cast<int32_t>(i);
                branch.Nested = blocks > open.BlocksThrough;
            }
            ++blocks;
            openCall = npos;
            break;
        case Shape::BodyEnd:
            in.BlockIndex = uint16At(records, body);
            maxBlock = std::max(maxBlock, in.BlockIndex);
            openCall = npos;
            break;
        case Shape::CallHead:
            in.Name = int32At(records, body + 8);
            in.Codes = int32At(records, body + 12);
            in.Format.FormatId = int32At(records, body + 16);
            in.Format.Width = int32At(records, body + 20);
            in.Format.Decimals = int32At(records, body + 24);
            in.Output = int32At(records, body + 38) == 1;
            in.Condition = int32At(records, body + 42) == 1;
            in.BlockIndex = uint16At(records, body + 46);
            maxBlock = std::max(maxBlock, in.BlockIndex);
            in.Slot = program->CallSlots++;
            if (in.Codes >= 0)
                in.CodesText = textOf(strings, in.Codes);
            openCall = i;
            openCallFields = 0;
            break;
        case Shape::CallEnd:
            // A call group holding any record but steps stays a record, whose run reports it.
            if (openCall != npos) {
                TMgInstruction& head = code[openCall];
                head.Code = head.Run = Op::Call;
                head.Close = static_cast<int32_t>(i);
                callSteps += i - openCall - 1;
                callFields += openCallFields;
            }
            openCall = npos;
            break;
        case Shape::End:
            program->MaxBlockIndex = maxBlock;
            joinTextRuns(code);
            if (strings) {
                decodeCalls(*program, records, *strings, callSteps, callFields);
                numberFieldRefs(*program, *strings);
            }
            program->HasTexts = strings != nullptr;
            return program;
        }
        at += kFrameBytes + payload + kLinkBytes;
    }
}

const TMgKeptCall* TMgProgram::callAt(int64_t recordPos, int32_t* slot) const
{
    const size_t at = search(recordPos);
    if (at == npos || at == 0)
        return nullptr;
    const TMgInstruction& head = Code[at - 1];
    if (head.Code != TMgInstruction::Op::Call || head.Slot < 0
        || static_cast<size_t>(head.Slot) >= Calls.size())
        return nullptr;
    const TMgKeptCall& kept = Calls[static_cast<size_t>(head.Slot)];
    if (!kept.Decoded)
        return nullptr;
    if (slot)
        *slot = head.Slot;
    return &kept;
}

size_t TMgProgram::search(int64_t recordPos) const
{
    const auto it = std::lower_bound(Code.begin(), Code.end(), recordPos,
        [](const TMgInstruction& in, int64_t pos) { return in.Record < pos; });
    if (it == Code.end() || it->Record != recordPos)
        return npos;
    return static_cast<size_t>(it - Code.begin());
}

std::unique_ptr<TMgEngineCalls> TMgEngineCallsPool::take()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    if (m_sets.empty())
        return nullptr;
    std::unique_ptr<TMgEngineCalls> calls = std::move(m_sets.back());
    m_sets.pop_back();
    return calls;
}

void TMgEngineCallsPool::give(std::unique_ptr<TMgEngineCalls>& calls) noexcept
{
    const std::lock_guard<std::mutex> hold(m_lock);
    if (m_sets.size() >= kMostKept)
        return;
    if (m_sets.capacity() == 0) {
        try {
            m_sets.reserve(kMostKept); // then pushing allocates nothing and cannot fail
        } catch (...) {
            return;
        }
    }
    m_sets.push_back(std::move(calls));
}

} // namespace mg
