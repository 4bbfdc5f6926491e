// The rows of a scan whose body holds only plain steps, run in a loop of their own: what the
// general run loop checks on every step is settled once per row, or once on entering the loop.
// Every step leaves the engine as the general loop leaves it, so that either loop can go on
// from any step of a row.

#include "merge/run/mgrowsteps.h"
#include "merge/mgrtf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mg
{

namespace
{

// What a branch after no block takes on as its first pass.
const bool kInherited = true;
constexpr size_t kRowStepsRoom = 64;

} // namespace

// The plans of the last run serve this one where it runs the same program over the same template
// bytes, blocks and call slots; else they are made again. Their room is made when a scan first
// goes on to a next row, so a letter without one takes none.
void TMgRTF::resetRowPlans(const TMgProgram& program)
{
    RowPlansOf& of = m_rowPlansOf;
    const char* const text = m_reader.text().data();
    if (of.Program.get() == &program && of.Text == text && of.Slots == m_callSlots.data()
        && std::ranges::equal(of.Blocks, m_blockInfos))
        return;
    m_rowSteps.clear();
    for (RowPlan& plan : m_rowPlans)
        plan.Made = RowPlan::State::Unknown;
    of.Program.reset();
    of.Text = nullptr;
}

// Lists the steps of a row from first (the instruction after the scan's entry) to the body end
// right before end. False where the row holds anything the loop never takes on every row (a
// record the record code runs, a nested scan, a call that writes, codes between rows, ...).
bool TMgRTF::makeRowPlan(const TMgProgram& program, const TMgInstruction* end, const TMgScanInfo& scan,
    const TMgInstruction* first, RowPlan& plan)
{
    using Op = TMgInstruction::Op;
    using Kind = RowStep::Kind;
    const TMgInstruction* const code = program.Code.data();
    const TMgInstruction* const body = end - 1;
    // The scan end's codes are written before it asks for the next row: the general loop's.
    if (body < first || body->Code != Op::BodyEnd || body->BlockIndex != end->BlockIndex
        || body->Then != end - code || !end->CodesText->empty() || !scan.Prepared)
        return false;
    const char* const templateText = m_reader.text().data();
    const int copyBound = m_reader.length() - 15;
    const ptrdiff_t bodyAt = body - code;
    plan.First = static_cast<uint32_t>(m_rowSteps.size());
    plan.ReadsVariables = false;
    int32_t readPos = scan.EntryTemplatePos;
    uint16_t selected = end->BlockIndex; // the scan end selected its scan
    ptrdiff_t inBranches = -1; // the last instruction of the branches met so far
    const auto blockAt = [this](uint16_t index) { return m_blockInfos[index]; };
    const auto depthOf = [](const TMgScanInfo* block) {
        return block ? static_cast<uint16_t>(block->Depth) : uint16_t { 0 };
    };
    const auto select = [&](RowStep& step, uint16_t index) {
        step.BlockIndex = index;
        step.Level = depthOf(blockAt(index));
        selected = index;
    };
    for (const TMgInstruction* in = first;;) {
        RowStep step;
        step.From = in;
        step.SelectedIndex = selected;
        step.SelectedLevel = depthOf(blockAt(selected));
        step.ReadBefore = readPos;
        step.Always = in - code > inBranches;
        const TMgInstruction* x = in;
        if (in->Code == Op::Text) {
            // A stretch joined with the step after it, starting where the step before leaves the
            // reader, and copied sixteen bytes at a time.
            if (in->Run == Op::Text || in->TextFrom != readPos || in->Then <= in - code || in->Then > bodyAt)
                return false;
            // Sixteen bytes at a time only while sixteen bytes of the template follow.
            step.NearEnd = in->TextTo > copyBound;
            step.Text = templateText + (in->TextFrom - 1);
            step.TextSize = in->TextSize;
            step.TableMode = in->TableMode;
            readPos = in->TextTo;
            x = code + in->Then;
        }
        step.In = x;
        step.ReadAfter = readPos;
        const TMgInstruction* next = x + 1;
        switch (x->Code) {
        case Op::Field:
            step.Do = Kind::Field;
            plan.ReadsVariables
                = plan.ReadsVariables || static_cast<TMgFormatId>(x->Format.FormatId) == TMgFormatId::FDTM;
            readPos = x->TemplatePos;
            break;
        case Op::Call: {
            if (x->Close <= x - code || x->Close >= bodyAt)
                return false;
            step.Call = !x->Output && x->Slot >= 0 && static_cast<size_t>(x->Slot) < m_callSlots.size();
            if (!step.Call && step.Always)
                return false;
            if (step.Call)
                step.Slot = &m_callSlots[static_cast<size_t>(x->Slot)];
            step.Condition = x->Condition;
            step.Block = blockAt(x->BlockIndex);
            select(step, x->BlockIndex);
            readPos = code[x->Close].TemplatePos;
            next = code + x->Close + 1;
            break;
        }
        case Op::Branch: {
            if (x->Close <= x - code || x->Close >= bodyAt)
                return false;
            const TMgInstruction* const close = code + x->Close;
            TMgScanInfo* const block = blockAt(x->BlockIndex);
            // Codes of the branch or of its end go the general way.
            step.Branch = block && x->NoCodes && close->NoCodes;
            if (!step.Branch && step.Always)
                return false;
            step.Block = block;
            step.Current = blockAt(selected);
            step.Inherits = depthOf(step.Current) == 0;
            step.Inherited = step.Inherits ? &kInherited : &step.Current->FirstPass;
            select(step, x->BlockIndex);
            step.Ended = close->BlockIndex != x->BlockIndex ? blockAt(close->BlockIndex) : block;
            step.Else = x->ElseBranch;
            step.Nested = x->Nested;
            step.SkipRoom = step.Ended ? static_cast<uint32_t>(branchSkipBraces(*step.Ended).size()) : 0;
            step.Skip = x->Close + 1; // an instruction until the steps are all listed
            inBranches = std::max<ptrdiff_t>(inBranches, x->Close);
            readPos = x->TemplatePos;
            break;
        }
        case Op::BlockEnd: {
            TMgScanInfo* const block = blockAt(x->BlockIndex);
            if (!block || !x->NoCodes) {
                if (step.Always)
                    return false;
                step.Do = Kind::General;
            } else {
                step.Do = Kind::BlockEnd;
            }
            step.Block = block;
            select(step, x->BlockIndex);
            readPos = x->TemplatePos;
            break;
        }
        case Op::BodyEnd:
            if (x != body)
                return false;
            step.Do = Kind::RowEnd;
            select(step, x->BlockIndex);
            break;
        case Op::Record:
            // A record in a branch (a name tag, a scan, ...) is the record code's when it runs.
            if (step.Always)
                return false;
            step.Do = Kind::General;
            readPos = x->TemplatePos;
            break;
        default:
            return false;
        }
        m_rowSteps.push_back(step);
        if (x == body)
            break;
        in = next;
        if (in > body)
            return false;
    }
    plan.Count = static_cast<uint32_t>(m_rowSteps.size()) - plan.First;
    RowStep* const steps = m_rowSteps.data() + plan.First;
    // A branch not shown goes on at the step of the instruction after its end.
    for (uint32_t k = 0; k < plan.Count; ++k) {
        RowStep& step = steps[k];
        if (!step.Branch)
            continue;
        const TMgInstruction* const target = code + step.Skip;
        step.Skip = -1;
        for (uint32_t j = k + 1; j < plan.Count; ++j)
            if (steps[j].From == target)
                step.Skip = static_cast<int32_t>(j);
        if (step.Skip < 0)
            return false;
    }
    // Between rows: the braces one pass leaves open or closed, the entry's codes and a page.
    plan.EndText.clear();
    if (scan.BraceBalance != 0)
        plan.EndText.append(
            static_cast<size_t>(std::abs(scan.BraceBalance)), scan.BraceBalance > 0 ? '}' : '{');
    if (const TMgInstruction* const entry = first - 1; !entry->NoCodes)
        plan.EndText += *entry->TrailText;
    if (scan.PageBreak)
        plan.EndText += "\\page ";
    // The room a row may take without a look: every stretch and brace of it, shown or not.
    uint32_t need = static_cast<uint32_t>(plan.EndText.size());
    for (uint32_t k = plan.Count; k-- > 0;) {
        need += steps[k].TextSize + steps[k].SkipRoom;
        if (need > kPendingRoom / 2)
            return false;
        steps[k].Need = need;
    }
    return true;
}

// Settles for this entry what each call and branch of the row can be: false where a step that
// every row runs cannot run in the loop now (the general loop then runs the row).
// falseReads: what a false comparison reads as through a variable, by the report's texts.
bool TMgRTF::enterRows(RowPlan& plan, const TMgScanInfo& scan, bool& falseReads)
{
    using Kind = RowStep::Kind;
    // An event of a pass may write or look at the output.
    if (!m_put || OnScanRecord || scan.Done)
        return false;
    const uint64_t epoch = FieldsEpoch();
    const TMgVarList& list = TMgBaseReport::VarList();
    const char separator = TMgBaseReport::FormatSettings().DecimalSeparator;
    bool conditions = false;
    RowStep* const steps = m_rowSteps.data() + plan.First;
    // A total whose line no other step of the row adds to or reads is added up outside it while
    // the loop runs: from the number the line holds, to which the sum is written back.
    const auto sumsOwnLine = [&](RowStep& total) {
        const int line = total.Slot->Call.Fast.VarIndex;
        if (plan.ReadsVariables || line <= 0 || line > list.Count())
            return false;
        for (uint32_t j = 0; j < plan.Count; ++j) {
            const RowStep& other = steps[j];
            if (&other == &total || !other.Call)
                continue;
            // A call not made yet may be a total into the same line.
            const TMgFastProgram& fast = other.Slot->Call.Fast;
            if (fast.Built != TMgFastProgram::State::Ready || (IsFastTotal(fast) && fast.VarIndex == line))
                return false;
        }
        const double* const kept = list.KeptNumber(line);
        if (!kept)
            return false;
        total.Sum = *kept;
        total.Summed = false;
        return true;
    };
    for (uint32_t k = 0; k < plan.Count; ++k) {
        RowStep& step = steps[k];
        if (step.Call) {
            const TMgCompiledCall& call = step.Slot->Call;
            Kind kind = Kind::General;
            if (step.Slot->Run == m_runNumber && RowStepReady(call.Fast, epoch)) {
                if (IsFastTotal(call.Fast)) {
                    // A total adds only past its block's first pass, in a block of a scan.
                    if (!step.Condition && step.Level != 0 && RowTotalLineKnown(list, call.Fast))
                        kind = sumsOwnLine(step) ? Kind::Sum : Kind::Total;
                } else if (call.Fast.FieldAgainstNumber && separator == call.Fast.Separator) {
                    kind = Kind::Compare;
                    conditions = conditions || step.Condition;
                }
            }
            if (kind == Kind::General && step.Always)
                return false;
            step.Do = kind;
        } else if (step.Branch) {
            const bool ready
                = step.Block->Prepared && (!step.Ended || step.Ended->SkipBraces.size() <= step.SkipRoom);
            if (!ready && step.Always)
                return false;
            step.Do = ready ? Kind::Branch : Kind::General;
        }
    }
    falseReads = conditions && BooleanReadBack(*this, false);
    return true;
}

// The scan at end goes on to a next row, which starts at first: the rows from here run in the
// loop while they can. Answers where the general loop goes on: first where the loop does not
// take the row, the step it cannot take, or end once the data set has no more rows.
// The steps jump to each other's code (a GNU extension, as in the general loop).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
const TMgInstruction* TMgRTF::runRows(
    const TMgProgram& program, const TMgInstruction* end, TMgScanInfo& scan, const TMgInstruction* first)
{
    using Kind = RowStep::Kind;
    if (end->BlockIndex >= m_rowPlans.size())
        m_rowPlans.resize(static_cast<size_t>(program.MaxBlockIndex) + 1);
    RowPlan& plan = m_rowPlans[end->BlockIndex];
    if (plan.Made != RowPlan::State::Made) {
        if (plan.Made == RowPlan::State::None)
            return first;
        // A letter's rows hold a few dozen steps at most: their room is taken once.
        if (m_rowSteps.capacity() == 0)
            m_rowSteps.reserve(kRowStepsRoom);
        if (!m_rowPlansOf.Text) {
            // Only the program the call slots keep alive is held: another is not kept for a next run.
            RowPlansOf& of = m_rowPlansOf;
            of.Program = m_callSlotsOf.get() == &program ? m_callSlotsOf : nullptr;
            of.Text = m_reader.text().data();
            of.Slots = m_callSlots.data();
            of.Blocks.assign(m_blockInfos.begin(), m_blockInfos.end());
        }
        const size_t listed = m_rowSteps.size();
        if (!makeRowPlan(program, end, scan, first, plan)) {
            m_rowSteps.resize(listed);
            plan.Made = RowPlan::State::None;
            return first;
        }
        plan.Made = RowPlan::State::Made;
    }
    bool falseReads = false;
    if (!enterRows(plan, scan, falseReads))
        return first;

    RowStep* const steps = m_rowSteps.data() + plan.First;
    // Each step's way through the loop below, for this entry.
    static const void* const kOwn[]
        = { &&field, &&total, &&sum, &&compare, &&branch, &&blockEnd, &&rowEnd, &&general };
    static const void* const kAfterText[] = { &&textField, &&textTotal, &&textSum, &&textCompare,
        &&textBranch, &&textBlockEnd, &&textRowEnd, &&general };
    static_assert(sizeof(kOwn) / sizeof(kOwn[0]) == static_cast<size_t>(Kind::General) + 1);
    for (uint32_t k = 0; k < plan.Count; ++k) {
        RowStep& step = steps[k];
        const auto kind = static_cast<size_t>(step.Do);
        step.Own = kOwn[kind];
        step.Then = step.TextSize == 0 || step.Do == Kind::General ? step.Own
            : step.NearEnd                                         ? &&nearEnd
                                                                   : kAfterText[kind];
        step.Go = step.TableMode >= 0 && step.Do != Kind::General ? &&mode : step.Then;
    }

    TMgDataSet& rows = *scan.DataSet;
    TMgScans& scans = *m_scans;
    TMgVarList& list = TMgBaseReport::VarList();
    const char separator = TMgBaseReport::FormatSettings().DecimalSeparator;
    const char* const endText = plan.EndText.data();
    const size_t endSize = plan.EndText.size();
    // The put pointer and the room's end stay in registers; a step out of line is handed them.
    char* put = m_put;
    char* stop = m_stop;
    RowStep* s = steps;
    // The general loop goes on at a step, before its stretch or after it, with the block it
    // left selected and the totals added up here in their variables. The selection is seen by
    // no step in the loop: it is set only when the loop is left.
    const auto leave = [&](const RowStep* at, int32_t readPos) {
        m_put = put;
        m_reader.ReadPos = readPos;
        scans.RunIndex = at->SelectedIndex;
        scans.Level = at->SelectedLevel;
        putRowSums(plan);
    };
    const auto before = [&](const RowStep* at) {
        leave(at, at->ReadBefore);
        return at->From;
    };
    const auto after = [&](const RowStep* at) {
        leave(at, at->ReadAfter);
        return at->In;
    };
    // Room for need bytes, the gathered output handed on first where it is short.
    const auto room = [&](uint32_t need) {
        if (static_cast<size_t>(stop - put) >= need)
            return true;
        m_put = put;
        flushPending();
        put = m_put;
        stop = m_stop;
        return static_cast<size_t>(stop - put) >= need;
    };
    // A stretch, sixteen bytes at a time into the room's slack; the row's room was looked at.
#define MG_ROW_TEXT()                                                                                        \
    do {                                                                                                     \
        const char* from = s->Text;                                                                          \
        char* to = put;                                                                                      \
        char* const stretchEnd = put + s->TextSize;                                                          \
        do {                                                                                                 \
            std::memcpy(to, from, 16);                                                                       \
            to += 16;                                                                                        \
            from += 16;                                                                                      \
        } while (to < stretchEnd);                                                                           \
        put = stretchEnd;                                                                                    \
    } while (false)
#define MG_ROW_NEXT() goto * s->Go

    try {
    row:
        // A row's stretches and braces all fit: they are copied without a look at the room.
        if (!room(steps->Need))
            return before(steps);
        s = steps;
        MG_ROW_NEXT();

    mode:
        m_tableMode = s->TableMode == 1;
        goto * s->Then;

    nearEnd:
        // A stretch ending within sixteen bytes of the template's end, copied as it is.
        copyBytes(put, s->Text, s->TextSize);
        put += s->TextSize;
        goto * s->Own;

    textField:
        MG_ROW_TEXT();
    field:
        m_put = put;
        m_reader.ReadPos = s[1].ReadBefore; // the field's own position
        runFieldInstruction(*s->In);
        put = m_put;
        stop = m_stop;
        ++s;
        if (!room(s->Need))
            return before(s);
        MG_ROW_NEXT();

    textTotal:
        MG_ROW_TEXT();
    total:
        if (s->Block->FirstPass || !AddRowTotal(list, s->Slot->Call))
            return after(s);
        ++s;
        MG_ROW_NEXT();

    textSum:
        MG_ROW_TEXT();
    sum : {
        double x = 0;
        if (s->Block->FirstPass || !RowTotalAddend(s->Slot->Call, x))
            return after(s);
        const double value = s->Sum + x;
        double readBack = 0;
        if (!NumberTextValue(value, readBack))
            return after(s); // its text must be written: the general way
        s->Sum = readBack;
        s->SumOf = value;
        s->Summed = true;
    }
        ++s;
        MG_ROW_NEXT();

    textCompare:
        MG_ROW_TEXT();
    compare : {
        bool truth = false;
        if (!RunRowComparison(separator, s->Slot->Call, truth))
            return after(s);
        // Tested, the truth has passed through a variable: false reads as the texts say.
        if (s->Condition)
            m_conditionResult = truth || falseReads;
    }
        ++s;
        MG_ROW_NEXT();

    textBranch:
        MG_ROW_TEXT();
    branch : {
        const bool condition = m_conditionResult;
        const bool shown = condition != s->Else;
        // Passing over blocks inside selects each of them: the general loop's work.
        if (!shown && s->Nested)
            return after(s);
        TMgScanInfo& block = *s->Block;
        block.FirstPass = *s->Inherited;
        block.ConditionValue = condition;
        if (shown) {
            block.Done = false;
            ++s;
            MG_ROW_NEXT();
        }
        block.FirstPass = true;
        if (s->Ended) {
            const std::string& braces = s->Ended->SkipBraces;
            copyBytes(put, braces.data(), braces.size());
            put += braces.size();
        }
        block.Done = true;
        s = steps + s->Skip;
        MG_ROW_NEXT();
    }

    textBlockEnd:
        MG_ROW_TEXT();
    blockEnd:
        s->Block->FirstPass = false;
        s->Block->Done = true;
        // The next else part sees the value its own IF or ELSIF had.
        m_conditionResult = s->Block->ConditionValue;
        ++s;
        MG_ROW_NEXT();

    general:
        return before(s);

    textRowEnd:
        MG_ROW_TEXT();
    rowEnd:
        // No step of a row moves the data set, which stood on a row when the row began.
        rows.Next();
        if (rows.Eof()) {
            m_put = put;
            m_reader.ReadPos = s->In->TemplatePos;
            scans.RunIndex = s->BlockIndex;
            scans.Level = s->Level;
            putRowSums(plan);
            return end; // the scan's end ends it
        }
        ++scan.Passes;
        if (scans.RowPasses + 1 >= kMgMaxRowPasses) {
            m_put = put;
            countRunPass(scans, scan);
        } else {
            ++scans.RowPasses;
        }
        if (endSize > 0) {
            copyBytes(put, endText, endSize);
            put += endSize;
        }
        goto row;
    } catch (...) {
        putRowSums(plan);
        throw;
    }
#undef MG_ROW_NEXT
#undef MG_ROW_TEXT
}
#pragma GCC diagnostic pop

// The totals a row loop added up, into their variables as adding each row there would leave them.
void TMgRTF::putRowSums(const RowPlan& plan)
{
    RowStep* const steps = m_rowSteps.data() + plan.First;
    TMgVarList& list = TMgBaseReport::VarList();
    for (uint32_t k = 0; k < plan.Count; ++k) {
        RowStep& step = steps[k];
        if (step.Summed) {
            const TMgCompiledCall& call = step.Slot->Call;
            list.PutKeptSum(call.Fast.VarIndex, call.steps()[1].Name.size(), step.Sum, step.SumOf);
            step.Summed = false;
        }
    }
}

} // namespace mg
