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

int32_t int32At(std::string_view bytes, size_t at)
{
    uint32_t u;
    std::memcpy(&u, bytes.data() + at, 4);
    if constexpr (std::endian::native == std::endian::big)
        u = __builtin_bswap32(u);
    return static_cast<int32_t>(u);
}

// The payload each kind is written with; -1 for a kind the compiler never writes.
int32_t payloadOf(TMgRecordKind kind)
{
    switch (kind) {
    case TMgRecordKind::OpenMarker:
    case TMgRecordKind::CloseMarker:
    case TMgRecordKind::TextRun:
    case TMgRecordKind::CopyBlock:
    case TMgRecordKind::ModeOn:
    case TMgRecordKind::ModeOff:
    case TMgRecordKind::CallEnd:
    case TMgRecordKind::FontTableMark:
    case TMgRecordKind::ColorTableMark:
    case TMgRecordKind::StyleSheetMark:
    case TMgRecordKind::InfoMark:
        return 0;
    case TMgRecordKind::String:
        return 4;
    case TMgRecordKind::ScanBodyEnd:
    case TMgRecordKind::Spare:
        return 2;
    case TMgRecordKind::Scan:
    case TMgRecordKind::ScanWhile:
    case TMgRecordKind::ScanEntry:
    case TMgRecordKind::ScanFooter:
    case TMgRecordKind::EndScan:
    case TMgRecordKind::BlockEnd:
        return 10;
    case TMgRecordKind::If:
        return 14;
    case TMgRecordKind::Call:
        return 20;
    case TMgRecordKind::CallHead:
        return 48;
    default:
        return isOperandKind(kind) ? 38 : -1;
    }
}

TMgInstruction::Op opOf(TMgRecordKind kind)
{
    switch (kind) {
    case TMgRecordKind::OpenMarker:
    case TMgRecordKind::Spare:
        return TMgInstruction::Op::Skip;
    case TMgRecordKind::TextRun:
    case TMgRecordKind::CopyBlock:
        return TMgInstruction::Op::Text;
    case TMgRecordKind::ModeOn:
    case TMgRecordKind::ModeOff:
        return TMgInstruction::Op::Mode;
    case TMgRecordKind::DotField:
    case TMgRecordKind::ColonField:
        return TMgInstruction::Op::Field;
    case TMgRecordKind::CloseMarker:
        return TMgInstruction::Op::End;
    case TMgRecordKind::If:
        return TMgInstruction::Op::Branch;
    case TMgRecordKind::BlockEnd:
        return TMgInstruction::Op::BlockEnd;
    case TMgRecordKind::ScanBodyEnd:
        return TMgInstruction::Op::BodyEnd;
    case TMgRecordKind::ScanFooter:
    case TMgRecordKind::EndScan:
        return TMgInstruction::Op::ScanEnd;
    default:
        return TMgInstruction::Op::Record;
    }
}

uint16_t uint16At(std::string_view bytes, size_t at)
{
    return static_cast<uint16_t>(
        static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// Each branch learns the record that ends it, as passing over it counts IFs and their ends, and
// whether other block records lie before that end.
void linkBranches(std::vector<TMgInstruction>& code)
{
    std::vector<size_t> open;
    std::vector<size_t> blocksBefore; // block records before each instruction
    blocksBefore.reserve(code.size() + 1);
    blocksBefore.push_back(0);
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i].Kind == TMgRecordKind::If) {
            open.push_back(i);
        } else if (code[i].Kind == TMgRecordKind::BlockEnd && !open.empty()) {
            code[open.back()].Close = static_cast<int32_t>(i);
            code[open.back()].Nested = blocksBefore[i] - blocksBefore[open.back() + 1] > 0;
            open.pop_back();
        }
        blocksBefore.push_back(blocksBefore[i] + (code[i].Block ? 1 : 0));
    }
}

// Each call head learns its call end. A group holding any record but steps stays a record, whose
// run reports what is wrong with it.
void linkCalls(std::vector<TMgInstruction>& code)
{
    size_t open = TMgProgram::npos;
    for (size_t i = 0; i < code.size(); ++i) {
        const TMgRecordKind kind = code[i].Kind;
        if (kind == TMgRecordKind::CallHead) {
            open = i;
        } else if (kind == TMgRecordKind::CallEnd) {
            if (open != TMgProgram::npos) {
                code[open].Code = TMgInstruction::Op::Call;
                code[open].Close = static_cast<int32_t>(i);
            }
            open = TMgProgram::npos;
        } else if (kind != TMgRecordKind::Call && !isOperandKind(kind)) {
            open = TMgProgram::npos;
        }
    }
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
        in.Run = in.Code;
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
        in.Then = static_cast<int32_t>(end + 1);
        if (end + 1 == count)
            continue;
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
}

// The records up to the close marker, hopping by their sizes, so the instructions get their room
// once; a frame that does not fit stops the count, and decoding then finds the fault.
size_t recordCount(std::string_view records)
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
void decodeCalls(TMgProgram& program, std::string_view records, const std::vector<std::string>& strings)
{
    program.Calls.resize(static_cast<size_t>(program.CallSlots));
    const std::vector<TMgInstruction>& code = program.Code;
    for (size_t i = 0; i < code.size(); ++i) {
        const TMgInstruction& head = code[i];
        if (head.Code != TMgInstruction::Op::Call)
            continue;
        TMgKeptCall& kept = program.Calls[static_cast<size_t>(head.Slot)];
        const auto close = static_cast<size_t>(head.Close);
        kept.Steps.reserve(close - i - 1);
        bool sound = true;
        for (size_t k = i + 1; k < close && sound; ++k) {
            const TMgInstruction& in = code[k];
            const size_t row = static_cast<size_t>(in.Record) + kFrameBytes;
            TMgCallStep step;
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
                if (in.Kind == TMgRecordKind::DotField || in.Kind == TMgRecordKind::ColonField) {
                    sound = int32At(records, row + 34) != 1;
                    kept.FieldSteps.push_back(static_cast<uint16_t>(kept.Steps.size()));
                }
            }
            kept.Steps.push_back(std::move(step));
        }
        const TMgInstruction& end = code[close];
        const auto frame = static_cast<size_t>(end.Record);
        kept.AfterPosition = end.Record + static_cast<int64_t>(kFrameBytes + kLinkBytes);
        kept.AfterLink = int32At(records, frame + kFrameBytes);
        kept.AfterSize = int32At(records, frame + 8);
        kept.AfterPrevPos = code[close - 1].TemplatePos;
        kept.AfterReadPos = end.TemplatePos;
        kept.Decoded = sound && kept.Steps.size() <= UINT16_MAX;
        if (!kept.Decoded)
            kept = TMgKeptCall();
    }
}

// Numbers equal alias and name texts alike, in the order they come.
class FieldRefNumbers
{
public:
    explicit FieldRefNumbers(size_t count)
    {
        size_t room = 16;
        while (room < 2 * count)
            room *= 2;
        m_table.assign(room, -1);
        m_refs.reserve(count);
    }
    int32_t number(const std::string& alias, const std::string& name)
    {
        uint32_t h = 2166136261u;
        for (const char c : alias)
            h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
        h = (h ^ 0xFFu) * 16777619u;
        for (const char c : name)
            h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
        const size_t mask = m_table.size() - 1;
        for (size_t at = h & mask;; at = (at + 1) & mask) {
            const int32_t ref = m_table[at];
            if (ref < 0) {
                m_table[at] = static_cast<int32_t>(m_refs.size());
                m_refs.push_back({ h, &alias, &name });
                return m_table[at];
            }
            const Ref& r = m_refs[static_cast<size_t>(ref)];
            if (r.Hash == h && *r.Alias == alias && *r.Name == name)
                return ref;
        }
    }
    int32_t count() const { return static_cast<int32_t>(m_refs.size()); }

private:
    struct Ref {
        uint32_t Hash;
        const std::string* Alias;
        const std::string* Name;
    };
    std::vector<int32_t> m_table;
    std::vector<Ref> m_refs;
};

void numberFieldRefs(TMgProgram& program, const std::vector<std::string>& strings)
{
    FieldRefNumbers tags(static_cast<size_t>(program.FieldSlots));
    for (TMgInstruction& in : program.Code)
        if (in.Code == TMgInstruction::Op::Field)
            in.FieldRef = tags.number(*textOf(&strings, in.Alias), *textOf(&strings, in.Name));
    program.FieldRefs = tags.count();
    size_t steps = 0;
    for (const TMgKeptCall& call : program.Calls)
        steps += call.FieldSteps.size();
    FieldRefNumbers calls(steps);
    for (TMgKeptCall& call : program.Calls) {
        call.FieldRefs.reserve(call.FieldSteps.size());
        for (const uint16_t k : call.FieldSteps)
            call.FieldRefs.push_back(calls.number(call.Steps[k].Alias, call.Steps[k].Name));
    }
    program.CallFieldRefs = calls.count();
}

} // namespace

const std::string TMgInstruction::kNoText;

std::shared_ptr<const TMgProgram> TMgProgram::decode(
    std::string_view records, const std::vector<std::string>* strings)
{
    auto program = std::make_shared<TMgProgram>();
    program->Code.reserve(recordCount(records));
    size_t at = 0;
    for (;;) {
        if (records.size() - at < kFrameBytes + kLinkBytes || at > static_cast<size_t>(INT32_MAX))
            return nullptr;
        TMgInstruction in;
        in.Kind = static_cast<TMgRecordKind>(int32At(records, at));
        in.Record = static_cast<int32_t>(at);
        in.TemplatePos = int32At(records, at + 4);
        const int32_t payload = payloadOf(in.Kind);
        if (payload < 0 || int32At(records, at + 8) != payload + static_cast<int32_t>(kLinkBytes)
            || records.size() - at < kFrameBytes + static_cast<size_t>(payload) + kLinkBytes)
            return nullptr;
        in.Code = opOf(in.Kind);
        in.Block = isBlockKind(in.Kind);
        if (in.Code == TMgInstruction::Op::Field) {
            const size_t row = at + kFrameBytes;
            in.Text = int32At(records, row);
            in.Alias = int32At(records, row + 4);
            in.Name = int32At(records, row + 8);
            in.Codes = int32At(records, row + 12);
            in.Format.FormatId = int32At(records, row + 16);
            in.Format.Width = int32At(records, row + 20);
            in.Format.Decimals = int32At(records, row + 24);
            in.Slot = program->FieldSlots++;
        } else if (isBlockKind(in.Kind)) {
            const size_t block = at + kFrameBytes;
            in.Codes = int32At(records, block);
            in.Trail = int32At(records, block + 4);
            in.BlockIndex = uint16At(records, block + 8);
            in.ElseBranch = in.Kind == TMgRecordKind::If && int32At(records, block + 10) == 1;
            program->MaxBlockIndex = std::max(program->MaxBlockIndex, in.BlockIndex);
        } else if (in.Kind == TMgRecordKind::ScanBodyEnd) {
            in.BlockIndex = uint16At(records, at + kFrameBytes);
            program->MaxBlockIndex = std::max(program->MaxBlockIndex, in.BlockIndex);
        } else if (in.Kind == TMgRecordKind::CallHead) {
            const size_t row = at + kFrameBytes;
            in.Name = int32At(records, row + 8);
            in.Codes = int32At(records, row + 12);
            in.Format.FormatId = int32At(records, row + 16);
            in.Format.Width = int32At(records, row + 20);
            in.Format.Decimals = int32At(records, row + 24);
            in.Output = int32At(records, row + 38) == 1;
            in.Condition = int32At(records, row + 42) == 1;
            in.BlockIndex = uint16At(records, row + 46);
            program->MaxBlockIndex = std::max(program->MaxBlockIndex, in.BlockIndex);
            in.Slot = program->CallSlots++;
        }
        in.CodesText = textOf(strings, in.Codes);
        in.TrailText = textOf(strings, in.Trail);
        program->Code.push_back(in);
        if (in.Code == TMgInstruction::Op::End) {
            linkBranches(program->Code);
            linkCalls(program->Code);
            joinTextRuns(program->Code);
            if (strings) {
                decodeCalls(*program, records, *strings);
                numberFieldRefs(*program, *strings);
            }
            program->HasTexts = strings != nullptr;
            return program;
        }
        at += kFrameBytes + static_cast<size_t>(payload) + kLinkBytes;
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
