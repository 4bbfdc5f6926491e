#pragma once

// The record stream of a compiled template decoded once into instructions run by index: text runs,
// plain field tags, calls and block records run here; every other record is handed to the record
// code at its position in the stream, and the run goes on at the instruction where the stream then
// stands.

#include "merge/mgconsts.h"
#include "merge/expr/mgexprrun.h"
#include "merge/compile/mgrecordstream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mg
{

struct TMgInstruction {
    enum class Op : uint8_t {
        Skip, // a record that writes nothing: only its template position counts
        Text, // template text up to TemplatePos
        Mode, // a table's start or end
        Field, // a single field tag
        Record, // any other record: run by the record code
        Branch, // IF, ELSIF or ELSE, with the end of its block
        BlockEnd,
        BodyEnd, // a scan body's end: the next row
        ScanEnd, // a scan's footer or end: the next pass, or on
        Call, // a call head with its steps up to the call end (in Close)
        End,
        // A text run and the instruction after it in one step: the text, then that instruction's
        // own work (a branch, call or scan end that cannot run its quick way goes on at it).
        TextField,
        TextBlockEnd,
        TextBodyEnd,
        TextBranch,
        TextCall,
        TextScanEnd,
        // What the run loop jumps to for a stretch whose table marks set the table mode: the
        // mode, then the stretch's own step (Text, TextField, ... in their order).
        TextMode,
        TextFieldMode,
        TextBlockEndMode,
        TextBodyEndMode,
        TextBranchMode,
        TextCallMode,
        TextScanEndMode,
    };
    static constexpr size_t kOpCount = static_cast<size_t>(Op::TextScanEndMode) + 1;
    Op Code = Op::Record;
    Op Run = Op::Record; // what the run does: Code, or a text run joined with the next instruction
    TMgRecordKind Kind = TMgRecordKind::OpenMarker;
    int32_t Record = 0; // where the record starts in the stream
    int32_t TemplatePos = 0;
    // A field tag: string-table indexes of its texts, its format and its slot of the run's field
    // lookups. A call: its expression text (Name), codes, format and its slot of the run's decoded
    // calls.
    int32_t Text = -1;
    int32_t Alias = -1;
    int32_t Name = -1;
    int32_t Codes = -1;
    int32_t Slot = -1;
    int32_t FieldRef = -1; // a field tag: the lookup it shares with tags of the same texts
    TMgFormatSpec Format;
    // A block record: its kept codes (in Codes), the codes after its paragraph, its block and for
    // a branch the instruction of the record that ends it (-1 when the stream has none). A call:
    // the block it runs in and the instruction of its call end.
    int32_t Trail = -1;
    int32_t Close = -1;
    uint16_t BlockIndex = 0;
    bool ElseBranch = false;
    bool Nested = false; // a branch with block records before the one that ends it
    bool Output = false; // a call that writes its result
    bool Condition = false; // a call whose result is the condition of its block
    // The texts of Codes and Trail in the kept string table, read on every row without a lookup;
    // empty until the program is given its strings.
    const std::string_view* CodesText = &kNoText;
    const std::string_view* TrailText = &kNoText;

    static const std::string_view kNoText;

    bool Block = false; // a record of an IF chain or a scan
    bool isBlock() const { return Block; }

    // A text run with the text runs, mode marks and empty records straight after it that drop no
    // template text: one stretch of the template from TextFrom (where the instruction before leaves
    // the reader) to TextTo, then Then runs. A run that reaches it from elsewhere (TextFrom is not
    // where the reader stands) copies its own piece first, as running the pieces one by one would.
    // A body end: Then is the end of the same scan right after it, run in the same step (-1 none).
    int32_t TextFrom = INT32_MIN;
    int32_t TextTo = 0;
    int32_t Then = -1;
    int8_t TableMode = -1; // the table mode the stretch's last mode mark sets, -1 none
    // What the run loop jumps to: Run, or for a stretch with a table mode its variant that sets it.
    Op Step = Op::Record;
    uint32_t TextSize = 0; // TextTo - TextFrom, where TextFrom is known
    bool NoCodes = false; // a block record with neither kept codes nor codes after its paragraph
    // Whether a look-ahead counting braces must read the instruction's texts, as they may hold
    // one: template text, texts only its record holds, kept codes or a trail that are not empty
    // (or that the table lacks). Most instructions hold none, and are passed over.
    bool Braces = true;
    // Up to a power of two in size, so that the run finds an instruction by a shift of its index.
    uint8_t Spare[8];
};
static_assert(sizeof(TMgInstruction) == 128);

// A call group decoded once with its template: the steps the evaluator runs, as reading its
// records gives them, and where reading them leaves the record stream. It is shared by every
// engine that runs the template and never changes; an engine runs a copy of its own. Its steps
// are its stretch of the program's arrays, which hold every call's in one room each.
struct TMgKeptCall {
    bool Decoded = false;
    TMgFunctionId FunctionId = TMgFunctionId::SUM;
    std::span<const TMgCallStep> Steps;
    std::span<const uint16_t> FieldSteps; // the steps that name fields: looked up anew in each run
    std::span<const int32_t> FieldRefs; // of each of them, the lookup it shares with equal steps
    // The stream after the call end: position, link, size and the template positions.
    int64_t AfterPosition = 0;
    int32_t AfterLink = 0;
    int32_t AfterSize = 0;
    int32_t AfterPrevPos = 0;
    int32_t AfterReadPos = 0;
};

// A kept call as an engine runs it: its short form over the kept steps, or a copy of them made the
// first time the general runner must run it, prepared again for each run of the engine (Run) with
// the fields of that run's data sets.
struct TMgCallSlot {
    // Made as its members say, not zeroed first: a vector of slots is made before every first run,
    // and the room of a call's short form is written before it is read.
    TMgCallSlot() noexcept { }
    TMgCompiledCall Call;
    uint64_t Run = 0; // the engine's run that last prepared it
    bool Made = false;
};

// An engine's calls of one program and the room their general runs share, as the engine left them.
// An engine may hand on the rest of its runs' room with them, in a set of its own kind.
struct TMgEngineCalls {
    virtual ~TMgEngineCalls() = default;
    std::vector<TMgCallSlot> Slots;
    TMgCallRoom Room;
};

// Engines done with a program hand their calls on to the next engine that runs it: a fresh engine
// for every letter then runs them as an engine merging again does, without copying the kept steps
// or making room. Whole sets are taken and given under a lock; a set is one engine's at a time,
// and the kept steps are never written.
class TMgEngineCallsPool
{
public:
    TMgEngineCallsPool() = default;
    // A copy of a program starts with no calls of its own to hand on.
    TMgEngineCallsPool(const TMgEngineCallsPool&) { }
    TMgEngineCallsPool& operator=(const TMgEngineCallsPool&) { return *this; }
    ~TMgEngineCallsPool() = default;

    // A set handed on, or null when there is none.
    std::unique_ptr<TMgEngineCalls> take();
    // Keeps the set for the next engine; beyond as many sets as engines usually run the program
    // at once, it is let go.
    void give(std::unique_ptr<TMgEngineCalls>& calls) noexcept;

private:
    static constexpr size_t kMostKept = 8;
    std::mutex m_lock;
    std::vector<std::unique_ptr<TMgEngineCalls>> m_sets;
};

// The room a program's arrays take their items from: a block made with the program itself, at the
// size its builder expects of them, so that a compile makes one allocation for the program and
// all its arrays. What does not fit, and any array of a program made without a block, goes to
// the heap as usual; room in the block is given back only with the program.
class TMgProgramRoom
{
public:
    TMgProgramRoom() = default;
    TMgProgramRoom(const TMgProgramRoom&) = delete;
    TMgProgramRoom& operator=(const TMgProgramRoom&) = delete;

    // Given once, before the arrays take any room; the block belongs to whoever made the program.
    void lend(std::byte* block, size_t bytes)
    {
        if (m_block)
            return;
        m_block = block;
        m_size = bytes;
    }
    void* take(size_t bytes, size_t align)
    {
        const size_t at = (m_used + align - 1) & ~(align - 1);
        if (!m_block || at > m_size || m_size - at < bytes)
            return ::operator new(bytes);
        m_used = at + bytes;
        return m_block + at;
    }
    void give(void* p) noexcept
    {
        if (!holds(p))
            ::operator delete(p);
    }

private:
    bool holds(const void* p) const noexcept
    {
        const auto* b = static_cast<const std::byte*>(p);
        return m_block && b >= m_block && b < m_block + m_size;
    }
    std::byte* m_block = nullptr;
    size_t m_size = 0;
    size_t m_used = 0;
};

template <class T> struct TMgRoomAllocator {
    using value_type = T;
    TMgProgramRoom* Room;
    explicit TMgRoomAllocator(TMgProgramRoom* room) noexcept
        : Room(room)
    {
    }
    template <class U>
    TMgRoomAllocator(const TMgRoomAllocator<U>& other) noexcept
        : Room(other.Room)
    {
    }
    T* allocate(size_t n)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(Room->take(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, size_t) noexcept { Room->give(p); }
    template <class U> bool operator==(const TMgRoomAllocator<U>& other) const noexcept
    {
        return Room == other.Room;
    }
};

struct TMgProgram {
    TMgProgram() = default;
    // The kept calls point into the program's own arrays.
    TMgProgram(const TMgProgram&) = delete;
    TMgProgram& operator=(const TMgProgram&) = delete;

    template <class T> using Array = std::vector<T, TMgRoomAllocator<T>>;
    // Declared before the arrays, so that it outlives them.
    TMgProgramRoom Room;
    Array<TMgInstruction> Code { TMgRoomAllocator<TMgInstruction>(&Room) };
    Array<TMgKeptCall> Calls { TMgRoomAllocator<TMgKeptCall>(&Room) }; // by call slot
    // Every kept call's steps, field steps and their lookups, call after call.
    Array<TMgCallStep> CallSteps { TMgRoomAllocator<TMgCallStep>(&Room) };
    Array<uint16_t> CallFieldSteps { TMgRoomAllocator<uint16_t>(&Room) };
    Array<int32_t> CallStepRefs { TMgRoomAllocator<int32_t>(&Room) };
    int32_t FieldSlots = 0;
    int32_t CallSlots = 0;
    // Field tags, and fields among call steps, that name a field by the same alias and name texts
    // share one lookup per run.
    int32_t FieldRefs = 0;
    int32_t CallFieldRefs = 0;
    uint16_t MaxBlockIndex = 0; // the largest block number an instruction names
    bool HasTexts = false; // decoded with its string table: it can be run
    // The calls of engines done with the program, for the next engines that run it.
    mutable TMgEngineCallsPool EngineCalls;

    static constexpr size_t npos = static_cast<size_t>(-1);

    // About what the program holds, for the bounds of the kept templates.
    size_t bytes() const
    {
        size_t total = Code.size() * sizeof(TMgInstruction) + Calls.size() * sizeof(TMgKeptCall);
        for (const TMgKeptCall& call : Calls)
            total += call.Steps.size() * sizeof(TMgCallStep) + call.FieldSteps.size() * 6;
        return total;
    }

    // The instruction of the record starting at recordPos, npos when none starts there; a record
    // run by the record code mostly leaves the stream at the next one, tried first.
    size_t indexOf(int64_t recordPos, size_t after) const
    {
        if (after + 1 < Code.size() && Code[after + 1].Record == recordPos)
            return after + 1;
        return search(recordPos);
    }

    // The instruction of the record starting at recordPos, npos when none starts there.
    size_t find(int64_t recordPos) const { return search(recordPos); }
    // The decoded call group whose steps start at recordPos (its call end, when it has none).
    const TMgKeptCall* callAt(int64_t recordPos, int32_t* slot = nullptr) const;

    // Null for a stream that is not framed as the compiler writes it: such a stream is run record
    // by record, which reports what is wrong with it. The strings are the table the records index
    // and must live as long as the program.
    // recordCount: how many the stream holds, when its writer counted them (0: counted here).
    static std::shared_ptr<const TMgProgram> decode(
        std::string_view records, const TMgStringTable* strings = nullptr, size_t recordCount = 0);

private:
    size_t search(int64_t recordPos) const;
};

} // namespace mg
