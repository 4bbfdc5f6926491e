// Pass 2: the record stream is run into the work stream, then the final output is assembled
// from it with the document tables written where the template had them.

#include "merge/run/mgrowsteps.h"
#include "merge/mgrtf.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace mg
{

void TMgRTF::executeRecords()
{
    m_tableMode = false;
    CreateWorkStream();
    m_output = m_workStream.get();
    m_workMemory = dynamic_cast<MemoryStream*>(m_workStream.get());
    // A template merged before takes about the room it took then; a run of unknown length spills
    // its bytes into room that grows in place rather than copying them each time it grows.
    const size_t expected = m_compiled ? m_compiled->WorkSize.load(std::memory_order_relaxed) : 0;
    if (m_workMemory && expected > 0)
        m_workMemory->reserve(expected);
    else if (m_workMemory) {
        // A first run expects about the template's own size (its text with values for its tags),
        // so its output grows seldom, if at all.
        m_workMemory->reserve(std::min(kWorkSpillBytes, static_cast<size_t>(m_reader.length())));
        m_workMemory->spillBeyond(kWorkSpillBytes);
    }
    m_reader.ReadPos = 0;
    m_records.rewind();
    m_decodedCalls.clear();
    m_aliasIndexes.clear();
    const std::shared_ptr<const TMgProgram>& kept = m_compiled ? m_compiled->Program : nullptr;
    const TMgProgram* program = kept && m_typedRun && kept->HasTexts ? kept.get() : nullptr;
    m_runProgram = program;
    prepareCallSlots(kept);
    layRunArrays(program);
    if (program)
        runProgram(*program);
    else
        runRecordsFrom(0);
    AddOutputSegment(TMgRecordKind::OpenMarker);
}

namespace
{

// count copies of value from at on, which then stands after them.
template <class T> std::span<T> placeArray(std::byte*& at, size_t count, const T& value)
{
    static_assert(std::is_trivially_destructible_v<T>);
    T* const first = reinterpret_cast<T*>(at);
    std::uninitialized_fill_n(first, count, value);
    at += count * sizeof(T);
    return { first, count };
}

} // namespace

// A program's run starts with its field slots and lookups unmade, its blocks unknown and no
// landings, all in the block of the engine's last run (or of the engine it took its room from)
// where that is large enough. The record code runs without them.
void TMgRTF::layRunArrays(const TMgProgram* program)
{
    // Laid out in this order, each array starts aligned.
    static_assert(alignof(FieldSlot) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    static_assert(sizeof(FieldSlot) % alignof(TMgScanInfo*) == 0);
    static_assert(sizeof(TMgScanInfo*) % alignof(FieldLookup) == 0);
    static_assert(sizeof(FieldLookup) % alignof(uint32_t) == 0);
    const size_t slots = program ? static_cast<size_t>(program->FieldSlots) : 0;
    const size_t blocks = program ? static_cast<size_t>(program->MaxBlockIndex) + 1 : 0;
    const size_t tags = program ? static_cast<size_t>(program->FieldRefs) : 0;
    const size_t calls = program ? static_cast<size_t>(program->CallFieldRefs) : 0;
    const size_t landings = program ? program->Code.size() : 0;
    const size_t bytes = slots * sizeof(FieldSlot) + blocks * sizeof(TMgScanInfo*)
        + (tags + calls) * sizeof(FieldLookup) + landings * sizeof(uint32_t);
    if (bytes > m_runArrays.Bytes) {
        m_runArrays = RunArrays();
        m_runArrays.Block = std::make_unique_for_overwrite<std::byte[]>(bytes);
        m_runArrays.Bytes = bytes;
    }
    std::byte* at = m_runArrays.Block.get();
    m_fieldSlots = placeArray(at, slots, FieldSlot());
    m_blockInfos = placeArray<TMgScanInfo*>(at, blocks, nullptr);
    m_tagLookups = placeArray(at, tags, FieldLookup());
    m_callLookups = placeArray(at, calls, FieldLookup());
    m_landings = placeArray<uint32_t>(at, landings, UINT32_MAX);
}

void TMgRTF::runRecordsFrom(int64_t position)
{
    m_records.seek(position);
    for (;;) {
        const TMgRecordKind kind = m_records.readHeader();
        if (kind == TMgRecordKind::CloseMarker)
            break;
        executeRecord(kind);
    }
}

// The instructions stand for the records one for one; each leaves the reader's template position
// where reading its record would, so the text after it starts there.
void TMgRTF::runProgram(const TMgProgram& program)
{
    std::fill(std::begin(m_numberFormState), std::end(m_numberFormState), int8_t { 0 });
    // The blocks of the run by number, for every number the instructions name.
    for (size_t n = 0; n < m_blockInfos.size(); ++n)
        m_blockInfos[n] = m_scans->Info(static_cast<uint16_t>(n));
    prepareBlocks(program);
    const TMgInstruction* const code = program.Code.data();
    size_t at = 0;
    openPending();
    try {
        runInstructions(program, code, at);
    } catch (...) {
        // The run failed: what was gathered goes nowhere.
        m_put = m_stop = nullptr;
        throw;
    }
}

// The hot steps of the decoded run, defined here so that its loop takes them in without a call.
// They take and give instructions by address (code is the program's first).
// A branch whose block is prepared and whose end is known: a branch not shown is passed over by
// jumping past its end.
// inherited: the block selected before it is on its first pass, or none is selected.
[[gnu::always_inline]] inline const TMgInstruction* TMgRTF::runBranchAt(
    const TMgInstruction* code, const TMgInstruction* in, TMgScanInfo& block, bool inherited)
{
    const bool codes = !in->NoCodes; // read once: the stores below may be to any flag
    if (codes)
        appendCodes(*in->CodesText);
    TMgScans& scans = *m_scans;
    scans.RunIndex = in->BlockIndex;
    scans.Level = static_cast<uint16_t>(block.Depth);
    block.FirstPass = inherited;
    block.ConditionValue = m_conditionResult;
    if (m_conditionResult != in->ElseBranch) {
        if (codes)
            appendCodes(*in->TrailText);
        block.Done = false;
        return in + 1;
    }
    // What passing over the records would do: each block record selects its block. Without
    // blocks inside, only the end does.
    const TMgInstruction* const end = code + in->Close;
    TMgScanInfo* ended = &block;
    if (in->Nested) {
        for (const TMgInstruction* i = in + 1; i <= end; ++i)
            if (i->isBlock())
                selectBlock(i->BlockIndex);
        ended = scans.RunInfo();
    } else {
        block.FirstPass = true;
        if (end->BlockIndex != in->BlockIndex) {
            scans.SelectRun(end->BlockIndex);
            ended = scans.RunInfo();
        }
    }
    m_reader.ReadPos = end->TemplatePos;
    if (ended)
        appendCodes(branchSkipBraces(*ended));
    if (!end->NoCodes) {
        appendCodes(*end->CodesText);
        appendCodes(*end->TrailText);
    }
    block.Done = true;
    return end + 1;
}

// As runScanEnd, for a decoded footer or end whose scan's entry is an instruction: the next pass
// jumps to the instruction after the entry. Answers null, having done nothing, when the entry is
// not one.
[[gnu::always_inline]] inline const TMgInstruction* TMgRTF::runScanEndAt(
    const TMgProgram& program, const TMgInstruction* in, TMgScanInfo* info)
{
    if (!info)
        return nullptr;
    return runScanEndAt(
        program, in, *info, info->DataSet && !info->UseBookmarks && !info->Conditional, false);
}

// rows: the scan passes over its data set's rows; selected: the scan is the run's block already
// (a row's end just selected it).
[[gnu::always_inline]] inline const TMgInstruction* TMgRTF::runScanEndAt(
    const TMgProgram& program, const TMgInstruction* in, TMgScanInfo& scan, bool rows, bool selected)
{
    const TMgInstruction* const code = program.Code.data();
    TMgScans& scans = *m_scans;
    uint32_t& landing = m_landings[static_cast<size_t>(in - code)];
    if (landing >= program.Code.size() || code[landing].Record != scan.EntryRecordPos) {
        const size_t entry = program.indexOf(scan.EntryRecordPos, static_cast<size_t>(in - code));
        if (entry == TMgProgram::npos || !code[entry].isBlock())
            return nullptr;
        landing = static_cast<uint32_t>(entry);
    }
    const TMgInstruction* const entry = code + landing;
    m_reader.ReadPos = in->TemplatePos;
    if (!selected) {
        scans.RunIndex = in->BlockIndex;
        scans.Level = static_cast<uint16_t>(scan.Depth);
    }
    scan.FirstPass = false;
    const bool codes = !in->NoCodes;
    if (codes)
        appendCodes(*in->CodesText);
    if ((rows ? !scan.DataSet->Eof() : scans.Continues(m_conditionResult)) && !scan.Done) {
        ++scan.Passes;
        // The rows' bound, and the loops' through the general count.
        if (!rows || scans.RowPasses + 1 >= kMgMaxRowPasses)
            countRunPass(scans, scan);
        else
            ++scans.RowPasses;
        if (OnScanRecord)
            firePending(OnScanRecord, scan);
        if (scan.BraceBalance != 0)
            writeBraces(scan.BraceBalance);
        m_reader.ReadPos = scan.EntryTemplatePos;
        if (!entry->NoCodes)
            appendCodes(*entry->TrailText);
        if (scan.PageBreak)
            appendOutput("\\page ");
        // The next rows of a scan of plain steps run in a loop of their own.
        return rows ? runRows(program, in, scan, entry + 1) : entry + 1;
    }
    if (codes)
        appendCodes(*in->TrailText);
    scan.FirstPass = true;
    if (!scan.Done) {
        firePending(OnScanEof, scan);
        scan.Done = true;
    }
    return in + 1;
}

// The item at index, or null past the end: the bound is tested in bytes, so that an item of any
// size costs no division by its size (as size() would).
template <class Items>
[[gnu::always_inline]] inline auto ItemAt(Items& items, int32_t index) -> decltype(items.data())
{
    using T = typename Items::value_type;
    const auto bytes = static_cast<size_t>(reinterpret_cast<const char*>(std::to_address(items.end()))
        - reinterpret_cast<const char*>(items.data()));
    if (index < 0 || static_cast<size_t>(index) * sizeof(T) >= bytes)
        return nullptr;
    return items.data() + index;
}

// blockEnd for a decoded block end, its block looked up once.
[[gnu::always_inline]] inline void TMgRTF::blockEndStep(const TMgInstruction& in)
{
    TMgScans& scans = *m_scans;
    TMgScanInfo* const block = m_blockInfos[in.BlockIndex];
    scans.RunIndex = in.BlockIndex;
    scans.Level = block ? static_cast<uint16_t>(block->Depth) : 0;
    if (!in.NoCodes) {
        appendCodes(*in.CodesText);
        appendCodes(*in.TrailText);
    }
    if (!block)
        return;
    block->FirstPass = false;
    block->Done = true;
    // The next else part sees the value its own IF or ELSIF had, whatever ran inside the branch.
    m_conditionResult = block->ConditionValue;
}

// A call on a row that writes nothing, prepared for this run: a total or a comparison runs as one
// typed step, in place, its block selected as SelectRun selects it. False, with nothing changed
// but the selection (which the call's own way makes again), where that way must run it.
// block: the call's block, as it selected it.
[[gnu::always_inline]] inline bool TMgRTF::rowCallStep(const TMgInstruction& in, const TMgScanInfo*& block)
{
    CallSlot* const own = in.Output ? nullptr : ItemAt(m_callSlots, in.Slot);
    if (!own)
        return false;
    TMgCompiledCall& call = own->Call;
    if (own->Run != m_runNumber || !RowStepReady(call.Fast, FieldsEpoch()))
        return false;
    // Every block number an instruction names has its entry in the run's table.
    TMgScans& scans = *m_scans;
    block = m_blockInfos[in.BlockIndex];
    scans.RunIndex = in.BlockIndex;
    scans.Level = block ? static_cast<uint16_t>(block->Depth) : 0;
    bool truth = false; // a total has no value to test
    if (IsFastTotal(call.Fast)) {
        if (scans.Level == 0 || block->FirstPass || !RunRowTotal(TMgBaseReport::VarList(), call))
            return false;
    } else {
        if (!RunRowComparison(TMgBaseReport::FormatSettings().DecimalSeparator, call, truth))
            return false;
        // Tested, the truth has passed through a variable: true stays true, and false reads as
        // the report's texts say.
        if (!truth && in.Condition)
            truth = BooleanReadBack(*this, false);
    }
    if (in.Condition)
        m_conditionResult = truth;
    return true;
}

// Each step ends with the jump to the next instruction's own code (one indirect jump an
// instruction, no return to a common switch): a GNU extension, as the always_inline steps are.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
void TMgRTF::runInstructions(const TMgProgram& program, const TMgInstruction* const code, size_t start)
{
    // In the order of Op.
    static const void* const kSteps[] = { &&skip, &&textOnly, &&modeMark, &&field, &&record, &&branch,
        &&blockEnd, &&bodyEnd, &&scanEnd, &&call, &&end, &&textField, &&textBlockEnd, &&textBodyEnd,
        &&textBranch, &&textCall, &&textScanEnd, &&textOnlyMode, &&textFieldMode, &&textBlockEndMode,
        &&textBodyEndMode, &&textBranchMode, &&textCallMode, &&textScanEndMode };
    static_assert(sizeof(kSteps) / sizeof(kSteps[0]) == TMgInstruction::kOpCount);
    resetRowPlans(program);

    // The template is loaded before it is compiled and stays as it is while its program runs: its
    // bytes and bound are read once here, not again after every copy into the output (a store
    // through a char pointer could be to anything, so the compiler would read them anew).
    const char* const templateText = m_reader.text().data();
    const int copyBound = m_reader.length() - 15;
    // A text stretch is written as one slice of the template when the reader stands where the
    // instruction before it left it; reached from elsewhere, its first piece is sliced from there.
    // moves: where the reader then stands counts (the step after the stretch does not set it).
    const auto text =
        [ this, templateText, copyBound ](const TMgInstruction& in, bool moves) __attribute__((always_inline))
    {
        const int from = m_reader.ReadPos;
        // Sixteen bytes at a time, the last block reaching past the stretch: into the room's slack,
        // and from the template only while sixteen bytes are left after the stretch. The room is
        // never empty here, so a closed one (no room at all) is never written.
        if (from == in.TextFrom && in.TextTo <= copyBound
            && in.TextSize < static_cast<size_t>(m_stop - m_put)) {
            const char* source = templateText + (from - 1);
            char* to = m_put;
            char* const end = m_put + in.TextSize;
            do {
                std::memcpy(to, source, 16);
                to += 16;
                source += 16;
            } while (to < end);
            m_put = end;
        } else if (from == in.TextFrom && in.TextTo <= m_reader.length() + 1) {
            appendOutput(std::string_view(m_reader.text().data() + (from - 1), in.TextSize));
        } else {
            appendOutput(m_reader.slice(from, in.TemplatePos));
            appendOutput(m_reader.slice(in.TemplatePos, in.TextTo));
        }
        if (moves)
            m_reader.ReadPos = in.TextTo;
    };
    // A branch runs its quick way once its block is prepared (the record code prepares it the
    // first time).
    const auto branchReady = [this](const TMgInstruction& in) __attribute__((always_inline))->TMgScanInfo*
    {
        if (in.Close < 0)
            return nullptr;
        TMgScanInfo* const block = m_blockInfos[in.BlockIndex];
        return block && block->Prepared ? block : nullptr;
    };
    // The instruction at an index, and the index of one.
    const auto at = [code](size_t index) __attribute__((always_inline))
    {
        return code + index;
    };
    const auto index = [code](const TMgInstruction* in) __attribute__((always_inline))
    {
        return static_cast<size_t>(in - code);
    };
    // A body end moves to the next row; the scan's end right after it (Then), of the same scan,
    // follows in the same step, its scan selected and known to pass over rows.
    const auto rowEnd = [&](const TMgInstruction* body) __attribute__((always_inline))->const TMgInstruction*
    {
        TMgScanInfo* const scan = m_blockInfos[body->BlockIndex];
        if (!scan || !scan->DataSet || scan->UseBookmarks || scan->Conditional) {
            bodyEnd(body->BlockIndex);
            return body + 1;
        }
        TMgScans& scans = *m_scans;
        scans.RunIndex = body->BlockIndex;
        scans.Level = static_cast<uint16_t>(scan->Depth);
        if (!scan->DataSet->Eof())
            scan->DataSet->Next();
        if (body->Then >= 0)
            if (const TMgInstruction* const next = runScanEndAt(program, body + 1, *scan, true, true))
                return next;
        return body + 1;
    };
    // The stretch's text, then the instruction after it in the same step.
    const auto stretchThen = [&](const TMgInstruction* in, bool moves = true) __attribute__((always_inline))
    {
        text(*in, moves);
        return at(static_cast<size_t>(in->Then));
    };
    const TMgInstruction* in = at(start);
    // A branch's block and whether it inherits the first pass, as its step or a condition before
    // it found them.
    TMgScanInfo* branchBlock = nullptr;
    bool branchInherited = false;
#define MG_NEXT_STEP() goto* kSteps[static_cast<uint8_t>(in->Step)]
    MG_NEXT_STEP();

skip:
    m_reader.ReadPos = in->TemplatePos;
    ++in;
    MG_NEXT_STEP();
textOnlyMode:
    m_tableMode = in->TableMode == 1;
textOnly:
    in = stretchThen(in);
    MG_NEXT_STEP();
modeMark:
    m_reader.ReadPos = in->TemplatePos;
    m_tableMode = in->Kind == TMgRecordKind::ModeOn;
    ++in;
    MG_NEXT_STEP();
textFieldMode:
    m_tableMode = in->TableMode == 1;
textField:
    in = stretchThen(in, false); // the step sets where the reader stands
field:
    m_reader.ReadPos = in->TemplatePos;
    runFieldInstruction(*in);
    ++in;
    MG_NEXT_STEP();
textBlockEndMode:
    m_tableMode = in->TableMode == 1;
textBlockEnd:
    in = stretchThen(in, false); // the step sets where the reader stands
blockEnd:
    m_reader.ReadPos = in->TemplatePos;
    blockEndStep(*in);
    ++in;
    MG_NEXT_STEP();
textBodyEndMode:
    m_tableMode = in->TableMode == 1;
textBodyEnd:
    in = stretchThen(in, false); // the step sets where the reader stands
bodyEnd:
    m_reader.ReadPos = in->TemplatePos;
    in = rowEnd(in);
    MG_NEXT_STEP();
textBranchMode:
    m_tableMode = in->TableMode == 1;
textBranch:
    in = stretchThen(in);
branch:
    if ((branchBlock = branchReady(*in)) != nullptr) {
        {
            const TMgScans& scans = *m_scans;
            const TMgScanInfo* const current = scans.Level == 0 ? nullptr : scans.RunInfo();
            branchInherited = scans.Level == 0 || (current && current->FirstPass);
        }
    runBranch:
        m_reader.ReadPos = in->TemplatePos;
        in = runBranchAt(code, in, *branchBlock, branchInherited);
        MG_NEXT_STEP();
    }
    goto record;
textCallMode:
    m_tableMode = in->TableMode == 1;
textCall:
    in = stretchThen(in);
call:
    if (const TMgScanInfo* callBlock = nullptr; rowCallStep(*in, callBlock)) {
        in = at(static_cast<size_t>(in->Close)) + 1;
        // A condition's branch right after it runs on in this step: the block selected before
        // it is the call's.
        if (in->Step == TMgInstruction::Op::Branch && (branchBlock = branchReady(*in)) != nullptr) {
            branchInherited
                = !callBlock || static_cast<uint16_t>(callBlock->Depth) == 0 || callBlock->FirstPass;
            goto runBranch;
        }
        m_reader.ReadPos = (in - 1)->TemplatePos;
        MG_NEXT_STEP();
    }
    // The call closes the gathered output where it must.
    in = at(runCallAt(program, index(in)));
    MG_NEXT_STEP();
textScanEndMode:
    m_tableMode = in->TableMode == 1;
textScanEnd:
    in = stretchThen(in);
scanEnd:
    if (const TMgInstruction* const next = runScanEndAt(program, in, m_blockInfos[in->BlockIndex])) {
        in = next;
        MG_NEXT_STEP();
    }
    goto record;
end:
    closePending();
    m_records.seek(in->Record);
    m_records.readHeader();
    return;
record:
    closePending();
    m_records.seek(in->Record);
    executeRecord(m_records.readHeader());
    openPending();
    {
        // Calls, blocks and scans move the stream on or back, mostly to where they moved it the
        // time before; where no record starts, the rest is run record by record.
        const int64_t position = m_records.position();
        uint32_t& landing = m_landings[index(in)];
        if (landing < program.Code.size() && code[landing].Record == position) {
            in = at(landing);
            MG_NEXT_STEP();
        }
        const size_t next = program.indexOf(position, index(in));
        if (next == TMgProgram::npos) {
            closePending();
            runRecordsFrom(position);
            return;
        }
        landing = static_cast<uint32_t>(next);
        in = at(next);
    }
    MG_NEXT_STEP();
#undef MG_NEXT_STEP
}
#pragma GCC diagnostic pop

void TMgRTF::executeRecord(TMgRecordKind kind)
{
    switch (kind) {
    case TMgRecordKind::TextRun:
    case TMgRecordKind::CopyBlock:
        m_records.readLink();
        appendOutput(m_reader.slice(m_records.PrevPos, m_reader.ReadPos));
        break;
    case TMgRecordKind::ModeOn:
    case TMgRecordKind::ModeOff:
        m_records.readLink();
        m_tableMode = kind == TMgRecordKind::ModeOn;
        break;
    case TMgRecordKind::String:
        appendOutput(m_records.readStringRecord());
        break;
    case TMgRecordKind::FontTableMark:
    case TMgRecordKind::ColorTableMark:
    case TMgRecordKind::StyleSheetMark:
    case TMgRecordKind::InfoMark:
        m_records.readLink();
        AddOutputSegment(kind);
        break;
    case TMgRecordKind::Name:
        RunNameTag();
        break;
    case TMgRecordKind::Number:
    case TMgRecordKind::StringLiteral:
    case TMgRecordKind::Boolean:
    case TMgRecordKind::Date:
        RunLiteralTag(kind);
        break;
    case TMgRecordKind::DotField:
    case TMgRecordKind::ColonField:
        RunFieldTag();
        break;
    case TMgRecordKind::CallHead:
        RunCall();
        break;
    case TMgRecordKind::Scan:
    case TMgRecordKind::ScanWhile:
        runScan(kind);
        break;
    case TMgRecordKind::ScanEntry:
        runScanEntry();
        break;
    case TMgRecordKind::ScanBodyEnd:
        runBodyEnd();
        break;
    case TMgRecordKind::ScanFooter:
    case TMgRecordKind::EndScan:
        runScanEnd(kind);
        break;
    case TMgRecordKind::If:
        runBranch();
        break;
    case TMgRecordKind::BlockEnd:
        runBlockEnd();
        break;
    default:
        m_records.skipRecord();
        break;
    }
}

// WriteOutput without the stream's virtual calls while the run writes into memory at its end.
void TMgRTF::appendText(std::string_view text)
{
    if (m_put) {
        flushPending();
        if (text.size() <= static_cast<size_t>(m_stop - m_put)) {
            std::memcpy(m_put, text.data(), text.size());
            m_put += text.size();
            return;
        }
        // Larger than the room: written past it, which then starts again after it.
        closePending();
        appendText(text);
        openPending();
        return;
    }
    std::string* const out
        = m_output == m_workMemory && m_workMemory ? m_workMemory->appendTarget() : nullptr;
    if (!out) {
        WriteOutput(text);
        return;
    }
    if (static_cast<int64_t>(m_workMemory->length() + text.size()) > kMgMaxRunOutput)
        OutputTooLong();
    out->append(text);
    m_workMemory->settle();
}

void TMgRTF::openPending()
{
    m_put = m_pending;
    flushPending();
}

void TMgRTF::flushPending()
{
    const auto size = static_cast<size_t>(m_put - m_pending);
    int64_t total = 0;
    std::string* const out
        = m_output == m_workMemory && m_workMemory ? m_workMemory->appendTarget() : nullptr;
    if (out) {
        if (size > 0) {
            out->append(m_pending, size);
            m_workMemory->settle();
        }
        total = static_cast<int64_t>(m_workMemory->length());
    } else if (m_output) {
        if (size > 0)
            m_output->write(std::string_view(m_pending, size));
        total = m_output->position();
    }
    m_put = m_pending;
    // The run's bound holds for the gathered output as for every write.
    const int64_t left = std::max<int64_t>(0, kMgMaxRunOutput - total);
    m_stop = m_pending + std::min<int64_t>(static_cast<int64_t>(kPendingRoom), left);
}

void TMgRTF::closePending()
{
    if (m_put && m_put != m_pending)
        flushPending();
    m_put = m_stop = nullptr;
}

void TMgRTF::assembleOutput()
{
    OpenOutput();
    ByteStream& out = *m_output;
    auto* const work = dynamic_cast<MemoryStream*>(m_workStream.get());
    auto* const memory = dynamic_cast<MemoryStream*>(&out);
    if (work && memory && out.position() == 0 && segmentsFollowEachOther()) {
        // The letter is assembled inside the work stream's own buffer, which the caller's stream
        // then takes over: the letter never stands in memory twice.
        // The tables are counted first and put straight into their places.
        size_t size = 0;
        for (const TMgOutSegment& segment : m_segments)
            size += static_cast<size_t>(segment.Finish - segment.Start) + tableSizeOf(segment.Kind);
        std::string bytes = work->release(size);
        size_t end = bytes.size();
        bytes.resize(size);
        // From the last piece back: each piece moves up by the tables before it, never over a
        // piece still to be moved.
        for (size_t i = m_segments.size(); i-- > 0;) {
            const size_t table = tableSizeOf(m_segments[i].Kind);
            const auto start = static_cast<size_t>(m_segments[i].Start);
            const size_t length = end - start;
            size -= table;
            if (table > 0)
                putTableOf(m_segments[i].Kind, bytes.data() + size);
            size -= length;
            if (length > 0 && size != start)
                std::memmove(bytes.data() + size, bytes.data() + start, length);
            end = start;
        }
        if (m_compiled)
            m_compiled->WorkSize.store(bytes.size(), std::memory_order_relaxed);
        memory->adopt(std::move(bytes));
        CommitOutput();
        m_spareTables = std::move(m_tables);
        return;
    }
    m_workStream->seek(0);
    for (const TMgOutSegment& segment : m_segments) {
        if (segment.Finish > segment.Start) {
            m_workStream->seek(segment.Start);
            out.copyFrom(*m_workStream, segment.Finish - segment.Start);
        }
        writeTableOf(segment.Kind, out);
    }
    CommitOutput();
    m_spareTables = std::move(m_tables);
}

// The pieces of the work stream cover it from its start, one after the other, as AddOutputSegment
// closes them.
bool TMgRTF::segmentsFollowEachOther() const
{
    int64_t at = 0;
    for (const TMgOutSegment& segment : m_segments) {
        if (segment.Start != at || segment.Finish < segment.Start)
            return false;
        at = segment.Finish;
    }
    return m_workStream && at == m_workStream->size();
}

void TMgRTF::cleanUp() noexcept
{
    m_tables.clear();
    FreeWorkStream();
    CloseOutput();
    m_records.forget();
    m_templateRoom = m_reader.release();
    m_segments.clear();
    m_tableMode = false;
    // The kept program's calls and the room of the run's tables stay for the engine's next run.
    if (!m_decodedCalls.empty())
        m_decodedCalls.clear();
    m_runProgram = nullptr;
    m_aliasIndexes.clear();
    m_workMemory = nullptr;
    // A run on the kept form takes their room again.
    if (m_scans)
        m_spareScans = std::move(m_scans);
    m_executing = false;
    clearRunDataSets();
}

} // namespace mg
