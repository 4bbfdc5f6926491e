/*
 * Keeps the numbered blocks of a template run and the cursor over the rows of the selected one.
 * Open and Close keep a stack of open blocks: each new block records the previous innermost block
 * as its Outer, and Close walks back along that chain. SetEntry and SetFooter mark the innermost
 * open block. clone and assignFrom copy the compiled blocks for another run and point each block
 * at the new report. After SelectRun picks a block, First, Next, NotEof and Continues step through
 * its data set or its bookmark list.
 */
#include "merge/run/mgscans.h"

#include "merge/mgconsts.h"

namespace mg
{

// A Scan block takes only ScanEntry, ScanFooter and EndScan. If and ElsIf take every other
// command. Else takes only EndIf, so an ElsIf or a second Else after an Else is refused. A kind
// outside the switch falls through to false.
bool TMgBlockRules(TMgBlockKind kind, TMgBlockCommand command)
{
    const bool scanCommand = command == TMgBlockCommand::ScanEntry || command == TMgBlockCommand::ScanFooter
        || command == TMgBlockCommand::EndScan;
    switch (kind) {
    case TMgBlockKind::Scan:
        return scanCommand;
    case TMgBlockKind::If:
    case TMgBlockKind::ElsIf:
        return !scanCommand;
    case TMgBlockKind::Else:
        return command == TMgBlockCommand::EndIf;
    }
    return false;
}

// RunPasses and RowPasses are not copied, so the copy starts them at zero. Every copied block's
// Report is pointed at the new report.
std::unique_ptr<TMgScans> TMgScans::clone(TMgRTF* report) const
{
    auto copy = std::make_unique<TMgScans>(report);
    copy->Count = Count;
    copy->Level = Level;
    copy->RunIndex = RunIndex;
    copy->MaxLevel = MaxLevel;
    copy->Innermost = Innermost;
    copy->m_blocks = m_blocks;
    for (TMgScanInfo& block : copy->m_blocks)
        block.Report = report;
    return copy;
}

bool TMgScans::assignFrom(const TMgScans& kept, TMgRTF* report)
{
    if (m_blocks.size() != kept.m_blocks.size())
        return false;
    m_report = report;
    Count = kept.Count;
    Level = kept.Level;
    RunIndex = kept.RunIndex;
    MaxLevel = kept.MaxLevel;
    Innermost = kept.Innermost;
    // The pass bounds count from zero again for the new run.
    RunPasses = 0;
    RowPasses = 0;
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        // Assigning over the existing blocks, rather than replacing the vector, keeps the block
        // addresses the run may already hold.
        m_blocks[i] = kept.m_blocks[i];
        m_blocks[i].Report = report;
    }
    return true;
}

TMgScanInfo* TMgScans::newBlock()
{
    if (m_blocks.empty()) {
        // A letter holds a few blocks: room for them at once.
        constexpr size_t kFewBlocks = 16;
        m_blocks.reserve(kFewBlocks);
    }
    return &m_blocks.emplace_back();
}

void TMgScans::Open(Opening&& opening)
{
    // Count is 16 bits wide. One more block would wrap to 0, which info reads as no block.
    if (Count == UINT16_MAX)
        throw EIllegalScanUse("Too many scan and if blocks in one template");
    ++Level;
    MaxLevel = std::max(MaxLevel, Level);
    ++Count;
    TMgScanInfo* const block = newBlock();
    block->Report = m_report;
    block->TemplatePos = opening.TemplatePos;
    block->RecordPos = opening.RecordPos;
    block->Number = Count;
    block->Depth = Level;
    // Entry positions start at the opening and are moved only if SetEntry is called for the block.
    block->EntryRecordPos = opening.RecordPos;
    block->EntryTemplatePos = opening.TemplatePos;
    block->DataSet = opening.DataSet;
    block->PageBreak = opening.PageBreak;
    block->NoEof = opening.NoEof;
    block->Conditional = opening.Conditional;
    block->Condition = std::move(opening.Condition);
    block->Kind = opening.Kind;
    // This pushes the block onto the Innermost chain. For example, opening blocks 1 and 2 gives
    // block 2 an Outer of 1 and sets Innermost to 2. Closing block 2 sets Innermost back to 1.
    block->Outer = Innermost;
    Innermost = Count;
}

void TMgScans::Close()
{
    // A Close with no block open is ignored.
    if (Level == 0)
        return;
    --Level;
    const TMgScanInfo* closed = info(Innermost);
    Innermost = closed ? closed->Outer : 0;
    // MaxLevel is reset each time the outermost block closes, so it holds the deepest nesting of
    // the current top-level group only.
    if (Level == 0)
        MaxLevel = 0;
}

void TMgScans::SetEntry(int32_t recordPos, int32_t templatePos)
{
    if (TMgScanInfo* block = CurrentInfo()) {
        block->EntryRecordPos = recordPos;
        block->EntryTemplatePos = templatePos;
        block->HasEntry = true;
    }
}

void TMgScans::SetFooter(int32_t recordPos, int32_t templatePos)
{
    if (TMgScanInfo* block = CurrentInfo()) {
        block->FooterRecordPos = recordPos;
        block->FooterTemplatePos = templatePos;
        block->HasFooter = true;
    }
}

void TMgScans::First()
{
    TMgScanInfo* block = RunInfo();
    if (!block || block->Conditional)
        return; // a scan by condition starts on the row the data set stands on
    if (block->UseBookmarks) {
        // The index is reset even for an empty or missing list. NotEof is then false at once,
        // because a size of 0 is not greater than index 0.
        block->BookmarkIndex = 0;
        if (block->Bookmarks && !block->Bookmarks->empty() && block->DataSet)
            block->DataSet->GotoBookmark((*block->Bookmarks)[0]);
    } else if (block->DataSet) {
        block->DataSet->First();
    }
}

void TMgScans::Next()
{
    TMgScanInfo* block = RunInfo();
    // A conditional block without a data set has no rows to move. One with a data set still
    // advances.
    if (!block || (block->Conditional && !block->DataSet))
        return;
    if (block->UseBookmarks) {
        ++block->BookmarkIndex;
        // The index is advanced before the bound check. Past the end no row is visited, and NotEof
        // turns false.
        if (block->Bookmarks && static_cast<int32_t>(block->Bookmarks->size()) > block->BookmarkIndex
            && block->DataSet)
            block->DataSet->GotoBookmark((*block->Bookmarks)[static_cast<size_t>(block->BookmarkIndex)]);
    } else if (block->DataSet) {
        block->DataSet->Next();
    }
}

bool TMgScans::NotEof() const
{
    const TMgScanInfo* block = RunInfo();
    // No selected block reads as the end. A block without a data set goes on only when it is
    // conditional, so its condition and the pass bound end it.
    if (!block || !block->DataSet)
        return block && block->Conditional;
    if (block->UseBookmarks)
        return block->Bookmarks && static_cast<int32_t>(block->Bookmarks->size()) > block->BookmarkIndex;
    return !block->DataSet->Eof();
}

bool TMgScans::Continues(bool conditionResult) const
{
    const TMgScanInfo* block = RunInfo();
    // The condition result only matters for a conditional block. Any other block continues as long
    // as it has rows.
    return NotEof() && (!block || !block->Conditional || conditionResult);
}

} // namespace mg
