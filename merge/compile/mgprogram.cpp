#include "merge/compile/mgprogram.h"
#include "merge/compile/mgprogrambuild.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace mg
{

namespace
{

using namespace programbuild;

const std::string_view* textOf(const TMgStringTable* strings, int32_t index)
{
    if (!strings || index < 0 || static_cast<size_t>(index) >= strings->size())
        return &TMgInstruction::kNoText;
    return &(*strings)[static_cast<size_t>(index)];
}

// What a text run followed by an instruction of each code runs: itself, or itself and that one.
// The run loop jumps to each one's mode variant (TextMode, ...) for a stretch that sets the table
// mode.
struct RunAfter {
    TMgInstruction::Op Of[TMgInstruction::kOpCount] = {};
    TMgInstruction::Op WithMode[TMgInstruction::kOpCount] = {};
    constexpr RunAfter()
    {
        using Op = TMgInstruction::Op;
        for (Op& run : Of)
            run = Op::Text;
        Of[static_cast<size_t>(Op::Field)] = Op::TextField;
        Of[static_cast<size_t>(Op::BlockEnd)] = Op::TextBlockEnd;
        Of[static_cast<size_t>(Op::BodyEnd)] = Op::TextBodyEnd;
        Of[static_cast<size_t>(Op::Branch)] = Op::TextBranch;
        Of[static_cast<size_t>(Op::Call)] = Op::TextCall;
        Of[static_cast<size_t>(Op::ScanEnd)] = Op::TextScanEnd;
        for (size_t k = 0; k < TMgInstruction::kOpCount; ++k) {
            const auto run = static_cast<uint8_t>(Of[k]);
            WithMode[k] = static_cast<Op>(static_cast<uint8_t>(Op::TextMode)
                + (Of[k] == Op::Text ? 0 : run - static_cast<uint8_t>(Op::TextField) + 1));
        }
    }
};
constexpr RunAfter kRunAfter;

// A text run joins the text runs and mode marks after it that follow on in the template, and the
// instruction after them. Every jump lands on an instruction as decoded, so one that lands inside
// a stretch runs the rest of it from there. Each starts with its own step (Run and Step are its
// Code). The runs come from the last back (each holds the one before in Then): a stretch that
// reaches the run after it takes that run's end, so each piece is read once.
void joinTextRuns(TMgProgram::Array<TMgInstruction>& code, int32_t lastText)
{
    using Op = TMgInstruction::Op;
    TMgInstruction* const first = code.data();
    const TMgInstruction* const stop = first + code.size();
    // The run joined last: its stretch's last piece and the table mode the marks after it set.
    const TMgInstruction* nextText = nullptr;
    const TMgInstruction* nextLast = nullptr;
    int8_t nextMode = -1;
    for (int32_t t = lastText; t >= 0;) {
        TMgInstruction& in = first[t];
        t = in.Then;
        // Only pieces whose positions never go back, and marks that drop no text, join.
        const TMgInstruction* last = &in;
        int8_t mode = -1;
        for (const TMgInstruction* next = last + 1; next != stop; next = last + 1) {
            const int32_t pos = last->TemplatePos;
            const bool joins = next->TemplatePos >= pos
                && (next->Code == Op::Text
                    || ((next->Code == Op::Mode || next->Code == Op::Skip) && next->TemplatePos == pos));
            if (!joins)
                break;
            if (next == nextText) {
                last = nextLast;
                mode = nextMode >= 0 ? nextMode : mode;
                break;
            }
            last = next;
            if (next->Code == Op::Mode)
                mode = next->Kind == TMgRecordKind::ModeOn ? 1 : 0;
        }
        nextText = &in;
        nextLast = last;
        nextMode = mode;
        // The stretch starts where the instruction before leaves the reader.
        const int32_t from = &in != first ? (&in)[-1].TemplatePos : 0;
        const bool known = from >= 1 && from <= in.TemplatePos;
        const TMgInstruction* const end = known ? last : &in;
        // Nothing after the last instruction: the run is its text alone.
        const Op after = end + 1 != stop ? end[1].Code : Op::Record;
        in.TextTo = end->TemplatePos;
        in.Then = static_cast<int32_t>(end + 1 - first);
        in.Run = in.Step = kRunAfter.Of[static_cast<size_t>(after)];
        if (known) {
            in.TextFrom = from;
            in.TableMode = mode;
            in.TextSize = static_cast<uint32_t>(in.TextTo - from);
            if (mode >= 0)
                in.Step = kRunAfter.WithMode[static_cast<size_t>(after)];
        }
    }
}

// The records up to the close marker, hopping by their sizes, so the instructions get their room
// once; a frame that does not fit stops the count, and decoding then finds the fault.
size_t countRecords(std::string_view records)
{
    size_t count = 0;
    for (size_t at = 0; records.size() - at >= kFrameBytes + kLinkBytes;) {
        ++count;
        if (static_cast<TMgRecordKind>(int32At(records.data(), at)) == TMgRecordKind::CloseMarker)
            break;
        const int32_t size = int32At(records.data(), at + 8);
        if (size < static_cast<int32_t>(kLinkBytes)
            || records.size() - at - kFrameBytes < static_cast<size_t>(size))
            break;
        at += kFrameBytes + static_cast<size_t>(size);
    }
    return count;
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
    [[gnu::always_inline]] int32_t number(std::string_view alias, std::string_view name)
    {
        const uint32_t h = hashOf(alias, name);
        for (size_t at = h & m_mask;; at = (at + 1) & m_mask) {
            const int32_t ref = m_table[at];
            if (ref < 0) {
                m_table[at] = m_count;
                m_refs[m_count] = { h, alias.data(), alias.size(), name.data(), name.size() };
                return m_count++;
            }
            const Ref& r = m_refs[static_cast<size_t>(ref)];
            if (r.Hash == h && same({ r.Alias, r.AliasSize }, alias) && same({ r.Name, r.NameSize }, name))
                return ref;
        }
    }
    int32_t count() const { return m_count; }

private:
    // Most texts are the very same string or a short one: no call to compare them.
    [[gnu::always_inline]] static bool same(std::string_view a, std::string_view b)
    {
        const size_t n = a.size();
        if (n != b.size())
            return false;
        if (a.data() == b.data() || n == 0)
            return true;
        const char* const p = a.data();
        const char* const q = b.data();
        if (n >= 4 && n <= 8) // the first and last four bytes cover it
            return load32(p) == load32(q) && load32(p + n - 4) == load32(q + n - 4);
        if (n < 4)
            return p[0] == q[0] && p[n / 2] == q[n / 2] && p[n - 1] == q[n - 1];
        return std::memcmp(p, q, n) == 0;
    }
    // Of both texts their lengths and their first and last bytes, read overlapping: field names
    // are short, equal texts must meet, and the compare tells apart the rare others that meet.
    [[gnu::always_inline]] static uint32_t hashOf(std::string_view alias, std::string_view name)
    {
        constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
        const uint64_t sizes = (static_cast<uint64_t>(alias.size()) << 32) ^ name.size();
        const uint64_t v = ((ends(alias) * kMul) ^ ends(name) ^ sizes) * kMul;
        return static_cast<uint32_t>(v >> 32);
    }
    [[gnu::always_inline]] static uint64_t ends(std::string_view text)
    {
        const char* const p = text.data();
        const size_t n = text.size();
        if (n >= 8)
            return load64(p) * 31 + load64(p + n - 8);
        if (n >= 4)
            return load32(p) | (load32(p + n - 4) << 32);
        if (n > 0)
            return static_cast<uint8_t>(p[0]) | (static_cast<uint64_t>(static_cast<uint8_t>(p[n / 2])) << 8)
                | (static_cast<uint64_t>(static_cast<uint8_t>(p[n - 1])) << 16);
        return 0;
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

    // Plain pointers and sizes: the inline room is not filled when the numberer is made.
    struct Ref {
        uint32_t Hash;
        const char* Alias;
        size_t AliasSize;
        const char* Name;
        size_t NameSize;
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

// The instructions with codes (each holds the next one's index in FieldRef) are given the texts
// of their codes, once the string table is final; field tags that name a field by the same texts
// share a lookup, and a row's end and its scan's end right after it run in one step. Answers how
// many lookups the field tags share.
int32_t finishCodedInstructions(TMgProgram& program, int32_t firstCoded, const TMgStringTable* strings)
{
    using Op = TMgInstruction::Op;
    // An index outside the table (negative ones too) leaves the empty text every instruction has.
    const std::string_view* const texts = strings ? strings->data() : nullptr;
    const uint32_t textCount
        = strings ? static_cast<uint32_t>(std::min<size_t>(strings->size(), INT32_MAX)) : 0;
    TMgProgram::Array<TMgInstruction>& code = program.Code;
    FieldRefNumbers tags(strings ? static_cast<size_t>(program.FieldSlots) : 0);
    for (int32_t at = firstCoded; at >= 0;) {
        const auto i = static_cast<size_t>(at);
        TMgInstruction& in = code[i];
        at = in.FieldRef;
        in.FieldRef = -1;
        const auto textAt = [&](int32_t index) {
            return static_cast<uint32_t>(index) < textCount ? texts + index : &TMgInstruction::kNoText;
        };
        // A text the table lacks may hold anything.
        bool lacking = false;
        const auto keptText = [&](int32_t index) {
            if (static_cast<uint32_t>(index) < textCount)
                return texts + index;
            lacking = lacking || index >= 0;
            return &TMgInstruction::kNoText;
        };
        const std::string_view* const codes = keptText(in.Codes);
        const std::string_view* const trail = keptText(in.Trail);
        in.CodesText = codes;
        in.TrailText = trail;
        const bool none = (codes->size() | trail->size()) == 0;
        if (in.Block)
            in.NoCodes = none;
        // A look-ahead passes over an instruction whose kept texts are empty, as most are.
        in.Braces = !none || lacking;
        if (in.Code == Op::Field && strings)
            in.FieldRef = tags.number(*textAt(in.Alias), *textAt(in.Name));
        if (in.Code == Op::ScanEnd && i > 0 && code[i - 1].Code == Op::BodyEnd
            && code[i - 1].BlockIndex == in.BlockIndex)
            code[i - 1].Then = static_cast<int32_t>(i);
    }
    return strings ? tags.count() : 0;
}

} // namespace

const std::string_view TMgInstruction::kNoText;

namespace
{

// The bytes count of an array of count items in the program's room, its alignment included.
template <class T> constexpr size_t roomFor(size_t count)
{
    return count * sizeof(T) + alignof(T) - 1;
}

// Makes the shared program's own block with room bytes after it, where Tail then points: one
// allocation for the program and its arrays' room.
template <class T> struct WithRoomAllocator {
    using value_type = T;
    size_t Room = 0;
    std::byte** Tail = nullptr;
    WithRoomAllocator(size_t room, std::byte** tail) noexcept
        : Room(room)
        , Tail(tail)
    {
    }
    template <class U>
    WithRoomAllocator(const WithRoomAllocator<U>& other) noexcept
        : Room(other.Room)
        , Tail(other.Tail)
    {
    }
    T* allocate(size_t n)
    {
        constexpr size_t kAlign = alignof(std::max_align_t);
        static_assert(alignof(T) <= kAlign);
        const size_t head = (n * sizeof(T) + kAlign - 1) & ~(kAlign - 1);
        auto* const block = static_cast<std::byte*>(::operator new(head + Room));
        *Tail = block + head;
        return reinterpret_cast<T*>(block);
    }
    void deallocate(T* p, size_t) noexcept { ::operator delete(p); }
    template <class U> bool operator==(const WithRoomAllocator<U>&) const noexcept { return true; }
};

} // namespace

void TMgProgramBuilder::start(size_t records, const TMgStringTable* strings)
{
    // About a call for every 16 records, a step for every 4 and a field step (with its lookup)
    // for every 8.
    const size_t calls = strings ? records / 16 + 2 : 0;
    const size_t steps = strings ? records / 4 + 4 : 0;
    const size_t fields = strings ? records / 8 + 4 : 0;
    const size_t room = roomFor<TMgInstruction>(records) + roomFor<TMgKeptCall>(calls)
        + roomFor<TMgCallStep>(steps) + roomFor<uint16_t>(fields) + roomFor<int32_t>(fields);
    std::byte* tail = nullptr;
    m_program = std::allocate_shared<TMgProgram>(WithRoomAllocator<TMgProgram>(room, &tail));
    TMgProgram& program = *m_program;
    program.Room.lend(tail, room);
    program.Code.reserve(records);
    m_farBranches.clear();
    m_openBranches = 0;
    m_blocks = 0;
    m_maxBlock = 0;
    m_ended = false;
    m_openCall = SIZE_MAX;
    m_strings = strings;
    m_lastText = -1;
    m_firstCoded = -1;
    m_lastCoded = -1;
    m_stretchCount = 0;
    m_farStretches.clear();
    if (strings) {
        program.Calls.reserve(calls);
        program.CallSteps.reserve(steps);
        program.CallFieldSteps.reserve(fields);
        program.CallStepRefs.reserve(fields);
    }
}

// The steps of a call group, read as the record code reads them.
void TMgProgramBuilder::addStep(TMgRecordKind kind, const char* body, bool field)
{
    TMgProgram& program = *m_program;
    TMgCallStep& step = program.CallSteps.emplace_back();
    if (kind == TMgRecordKind::Call) {
        step.StepKind = TMgCallStep::Kind::Call;
        step.FunctionId = static_cast<TMgFunctionId>(int32At(body, 0));
        step.ArgCount = int32At(body, 4);
        step.IifId = int32At(body, 8);
        step.ArgIndex = int32At(body, 12);
        step.ParentId = static_cast<TMgFunctionId>(int32At(body, 16));
        m_openFunction = static_cast<int32_t>(step.FunctionId);
        return;
    }
    step.OperandKind = static_cast<TMgOperandKind>(static_cast<int32_t>(kind));
    const int32_t alias = int32At(body, 4);
    const int32_t name = int32At(body, 8);
    // The step is new, its texts empty: appended, they are copied without the checks of an assign.
    step.Alias.append(*textOf(m_strings, alias));
    step.Name.append(*textOf(m_strings, name));
    if (field) {
        // A field already looked up (the compiler writes none) leaves the group to the record code.
        m_openSound = m_openSound && int32At(body, 34) != 1;
        program.CallFieldSteps.push_back(static_cast<uint16_t>(program.CallSteps.size() - 1 - m_openStep));
    }
}

// The group ends at its call end (instruction end, framed at frame): the calls run it as decoded,
// or it is left to the record code, its steps staying unused in the array.
void TMgProgramBuilder::closeCall(size_t end, const char* frame)
{
    TMgProgram& program = *m_program;
    const TMgInstruction& head = program.Code[m_openCall];
    TMgKeptCall& kept = program.Calls[static_cast<size_t>(head.Slot)];
    const size_t stepCount = program.CallSteps.size() - m_openStep;
    if (!m_openSound || stepCount > UINT16_MAX) {
        kept = TMgKeptCall();
        program.CallFieldSteps.resize(m_openField);
        return;
    }
    kept.Decoded = true;
    kept.FunctionId = static_cast<TMgFunctionId>(m_openFunction);
    const CallStretch stretch { static_cast<uint32_t>(head.Slot), static_cast<uint32_t>(m_openStep),
        static_cast<uint32_t>(stepCount), static_cast<uint32_t>(m_openField),
        static_cast<uint32_t>(program.CallFieldSteps.size() - m_openField) };
    if (m_stretchCount < std::size(m_nearStretches))
        m_nearStretches[m_stretchCount] = stretch;
    else
        m_farStretches.push_back(stretch);
    ++m_stretchCount;
    const TMgInstruction& close = program.Code[end];
    kept.AfterPosition = close.Record + static_cast<int64_t>(kFrameBytes + kLinkBytes);
    kept.AfterLink = int32At(frame, kFrameBytes);
    kept.AfterSize = int32At(frame, 8);
    kept.AfterPrevPos = program.Code[end - 1].TemplatePos;
    kept.AfterReadPos = close.TemplatePos;
}

void TMgProgramBuilder::moveLastTo(int32_t pos)
{
    if (!m_program->Code.empty())
        m_program->Code.back().TemplatePos = pos;
}

std::shared_ptr<const TMgProgram> TMgProgramBuilder::finish(
    std::string_view, const TMgStringTable* strings)
{
    std::shared_ptr<TMgProgram> program = std::move(m_program);
    if (!program || !m_ended)
        return nullptr;
    program->MaxBlockIndex = m_maxBlock;
    joinTextRuns(program->Code, m_lastText);
    program->FieldRefs = finishCodedInstructions(*program, m_firstCoded, strings);
    if (strings) {
        if (!m_strings) {
            // Texts given only now: no call was decoded, the record code runs them all.
            program->Calls.resize(static_cast<size_t>(program->CallSlots));
        }
        // The arrays grow no more: the decoded calls take their stretches of them.
        size_t fields = 0;
        for (size_t k = 0; k < m_stretchCount; ++k)
            fields += stretchAt(k).Fields;
        program->CallStepRefs.resize(fields);
        FieldRefNumbers calls(fields);
        int32_t* refs = program->CallStepRefs.data();
        for (size_t k = 0; k < m_stretchCount; ++k) {
            const CallStretch& c = stretchAt(k);
            TMgKeptCall& kept = program->Calls[c.Slot];
            kept.Steps = { program->CallSteps.data() + c.Step, c.Steps };
            kept.FieldSteps = { program->CallFieldSteps.data() + c.Field, c.Fields };
            kept.FieldRefs = { refs, c.Fields };
            for (size_t f = 0; f < c.Fields; ++f) {
                const TMgCallStep& fieldStep = kept.Steps[kept.FieldSteps[f]];
                refs[f] = calls.number(fieldStep.Alias, fieldStep.Name);
            }
            refs += c.Fields;
        }
        program->CallFieldRefs = calls.count();
    } else {
        // Made with a table but finished without one: a program of no texts has no calls.
        program->Calls.clear();
        program->CallSteps.clear();
        program->CallFieldSteps.clear();
    }
    m_stretchCount = 0;
    m_farStretches.clear();
    program->HasTexts = strings != nullptr;
    return program;
}

std::shared_ptr<const TMgProgram> TMgProgram::decode(
    std::string_view records, const TMgStringTable* strings, size_t recordCount)
{
    TMgProgramBuilder builder;
    builder.start(recordCount != 0 ? recordCount : countRecords(records), strings);
    for (size_t at = 0;;) {
        if (records.size() - at < kFrameBytes + kLinkBytes || at > static_cast<size_t>(INT32_MAX))
            return nullptr;
        const int32_t payload = int32At(records.data() + at, 8) - static_cast<int32_t>(kLinkBytes);
        if (payload < 0 || records.size() - at - kFrameBytes - kLinkBytes < static_cast<size_t>(payload)
            || !builder.add(records.data() + at, static_cast<int32_t>(at)))
            return nullptr;
        if (!builder.building())
            return builder.finish(records, strings);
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
