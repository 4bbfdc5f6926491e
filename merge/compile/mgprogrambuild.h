#pragma once

// Making a program from its records one by one: what each record kind becomes, and the step that
// adds a record's instruction. The record stream runs it as it writes each record, decoding as it
// reads each back; both take it inline.

#include "merge/compile/mgprogram.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace mg
{

namespace programbuild
{

inline constexpr size_t kFrameBytes = 12; // kind, template position, size
inline constexpr size_t kLinkBytes = 4;
inline constexpr int32_t kOperandPayload = 38; // every operand kind, and no other

inline int32_t int32At(const char* bytes, size_t at)
{
    uint32_t u;
    std::memcpy(&u, bytes + at, 4);
    if constexpr (std::endian::native == std::endian::big)
        u = __builtin_bswap32(u);
    return static_cast<int32_t>(u);
}

// What decoding does with a record's payload.
enum class Shape : uint8_t {
    Plain, // nothing but its frame
    Text, // a text run: its frame, joined with what follows when the program is finished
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
        return { 0, Op::Text, false, Shape::Text };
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
inline constexpr KindTable kKinds;

struct Prototype {
    KindInfo Info;
    TMgInstruction First;
};

constexpr Prototype prototypeOf(TMgRecordKind kind, const KindInfo& info)
{
    Prototype p { info, TMgInstruction {} };
    p.First.Code = p.First.Run = p.First.Step = info.Code;
    p.First.Kind = kind;
    p.First.Block = info.Block;
    // Template text, and texts only the record holds; kept codes and trails are looked at when
    // the program is given its strings.
    p.First.Braces = kind == TMgRecordKind::TextRun || kind == TMgRecordKind::CopyBlock
        || kind == TMgRecordKind::String || info.Form == Shape::Operand;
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
inline constexpr Prototypes kPrototypes;

// By kind from kLow on: null for a kind the compiler never writes.
struct PrototypeIndex {
    const Prototype* Of[Prototypes::kCount] = {};
    constexpr PrototypeIndex()
    {
        for (int32_t k = 0; k < Prototypes::kCount; ++k)
            Of[k] = kPrototypes.Table[k].Info.Payload >= 0 ? &kPrototypes.Table[k] : nullptr;
    }
};
inline constexpr PrototypeIndex kPrototypeIndex;

// The prototype of a kind; null for a kind the compiler never writes.
inline const Prototype* prototype(TMgRecordKind kind)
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

inline uint16_t uint16At(const char* bytes, size_t at)
{
    return static_cast<uint16_t>(
        static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

} // namespace programbuild

// Links are made as the records come: an IF learns its end at the first block end after its
// block's nested ones, a call head its call end; a call group's steps are made as its records
// come. Text runs are joined at the end, where the instructions after them are known, and the
// instructions with codes then take their texts (field tags their lookups): both are chained as
// they come, so finishing visits only them.
[[gnu::always_inline]] inline bool TMgProgramBuilder::add(TMgRecordKind kind, const char* frame, int32_t recordPos)
{
    using Op = TMgInstruction::Op;
    using namespace programbuild;
    const Prototype* const proto = prototype(kind);
    if (!proto || int32At(frame, 8) != proto->Info.Payload + static_cast<int32_t>(kLinkBytes))
        return false;
    TMgProgram::Array<TMgInstruction>& code = m_program->Code;
    const size_t i = code.size();
    TMgInstruction& in = code.emplace_back(proto->First);
    in.Record = recordPos;
    in.TemplatePos = int32At(frame, 4);
    const char* const body = frame + kFrameBytes;
    switch (proto->Info.Form) {
    case Shape::Plain:
        m_openCall = SIZE_MAX;
        break;
    case Shape::Text:
        chainText(in, i);
        m_openCall = SIZE_MAX;
        break;
    case Shape::Field:
        in.Text = int32At(body, 0);
        in.Alias = int32At(body, 4);
        in.Name = int32At(body, 8);
        in.Codes = int32At(body, 12);
        in.Format.FormatId = int32At(body, 16);
        in.Format.Width = int32At(body, 20);
        in.Format.Decimals = int32At(body, 24);
        in.Slot = m_program->FieldSlots++;
        chainCoded(code.data(), i);
        if (m_strings && m_openCall != SIZE_MAX)
            addStep(kind, body, true);
        break;
    case Shape::Operand:
    case Shape::Call:
        if (m_strings && m_openCall != SIZE_MAX)
            addStep(kind, body, false);
        break;
    case Shape::Block:
    case Shape::If:
    case Shape::BlockEnd:
        in.Codes = int32At(body, 0);
        in.Trail = int32At(body, 4);
        in.BlockIndex = uint16At(body, 8);
        m_maxBlock = std::max(m_maxBlock, in.BlockIndex);
        chainCoded(code.data(), i);
        if (proto->Info.Form == Shape::If) {
            in.ElseBranch = int32At(body, 10) == 1;
            const OpenBranch open { static_cast<uint32_t>(i), m_blocks + 1 };
            if (m_openBranches < std::size(m_nearBranches))
                m_nearBranches[m_openBranches] = open;
            else
                m_farBranches.push_back(open);
            ++m_openBranches;
        } else if (proto->Info.Form == Shape::BlockEnd && m_openBranches > 0) {
            --m_openBranches;
            const OpenBranch open = m_openBranches < std::size(m_nearBranches)
                ? m_nearBranches[m_openBranches]
                : m_farBranches[m_openBranches - std::size(m_nearBranches)];
            if (m_openBranches >= std::size(m_nearBranches))
                m_farBranches.pop_back();
            TMgInstruction& branch = code[open.Index];
            branch.Close = static_cast<int32_t>(i);
            branch.Nested = m_blocks > open.BlocksThrough;
        }
        ++m_blocks;
        m_openCall = SIZE_MAX;
        break;
    case Shape::BodyEnd:
        in.BlockIndex = uint16At(body, 0);
        m_maxBlock = std::max(m_maxBlock, in.BlockIndex);
        m_openCall = SIZE_MAX;
        break;
    case Shape::CallHead:
        in.Name = int32At(body, 8);
        in.Codes = int32At(body, 12);
        in.Format.FormatId = int32At(body, 16);
        in.Format.Width = int32At(body, 20);
        in.Format.Decimals = int32At(body, 24);
        in.Output = int32At(body, 38) == 1;
        in.Condition = int32At(body, 42) == 1;
        in.BlockIndex = uint16At(body, 46);
        m_maxBlock = std::max(m_maxBlock, in.BlockIndex);
        in.Slot = m_program->CallSlots++;
        chainCoded(code.data(), i);
        m_openCall = i;
        if (m_strings) {
            m_program->Calls.emplace_back();
            m_openStep = m_program->CallSteps.size();
            m_openField = m_program->CallFieldSteps.size();
            m_openSound = true;
            m_openFunction = static_cast<int32_t>(TMgFunctionId::SUM);
        }
        break;
    case Shape::CallEnd:
        // A call group holding any record but steps stays a record, whose run reports it.
        if (m_openCall != SIZE_MAX) {
            TMgInstruction& head = code[m_openCall];
            head.Code = head.Run = head.Step = Op::Call;
            head.Close = static_cast<int32_t>(i);
            if (m_strings)
                closeCall(i, frame);
        }
        m_openCall = SIZE_MAX;
        break;
    case Shape::End:
        m_ended = true;
        break;
    }
    return true;
}

inline bool TMgProgramBuilder::add(const char* frame, int32_t recordPos)
{
    return add(static_cast<TMgRecordKind>(programbuild::int32At(frame, 0)), frame, recordPos);
}

inline void TMgProgramBuilder::addTextRun(int32_t recordPos, int32_t pos)
{
    using namespace programbuild;
    constexpr int32_t kTextRun = static_cast<int32_t>(TMgRecordKind::TextRun) - KindTable::kLow;
    TMgProgram::Array<TMgInstruction>& code = m_program->Code;
    const size_t i = code.size();
    TMgInstruction& in = code.emplace_back(kPrototypes.Table[kTextRun].First);
    in.Record = recordPos;
    in.TemplatePos = pos;
    chainText(in, i);
    m_openCall = SIZE_MAX;
}

inline void TMgProgramBuilder::addFieldTag(
    TMgRecordKind kind, int32_t recordPos, int32_t pos, int32_t firstText, const TMgFormatSpec& format)
{
    using namespace programbuild;
    const int32_t k = static_cast<int32_t>(kind) - KindTable::kLow;
    TMgProgram::Array<TMgInstruction>& code = m_program->Code;
    const size_t i = code.size();
    TMgInstruction& in = code.emplace_back(kPrototypes.Table[k].First);
    in.Record = recordPos;
    in.TemplatePos = pos;
    in.Text = firstText;
    in.Alias = firstText + 1;
    in.Name = firstText + 2;
    in.Codes = firstText + 3;
    in.Format.FormatId = format.FormatId;
    in.Format.Width = format.Width;
    in.Format.Decimals = format.Decimals;
    in.Slot = m_program->FieldSlots++;
    chainCoded(code.data(), i);
}

inline void TMgProgramBuilder::chainText(TMgInstruction& in, size_t i)
{
    in.Then = m_lastText;
    m_lastText = static_cast<int32_t>(i);
}

inline void TMgProgramBuilder::chainCoded(TMgInstruction* code, size_t i)
{
    if (m_lastCoded >= 0)
        code[m_lastCoded].FieldRef = static_cast<int32_t>(i);
    else
        m_firstCoded = static_cast<int32_t>(i);
    m_lastCoded = static_cast<int32_t>(i);
}

} // namespace mg
