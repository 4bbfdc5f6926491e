#pragma once

// The blocks of a run: scans and the branches of IF chains, numbered from 1 in the order of their
// opening tags. Pass 1 opens and closes them as it meets their commands; pass 2 selects the
// block of each block record or expression group it runs.

#include "merge/mgdataset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mg
{

class TMgRTF;

enum class TMgBlockKind : int32_t {
    Scan = 0,
    If = 4,
    Else = 5,
    ElsIf = 7,
};

// The commands whose place the block rules check.
enum class TMgBlockCommand { ScanEntry, ScanFooter, EndScan, Else, EndIf, ElsIf };

// Whether a command may stand in a block of the kind (the innermost open block).
bool TMgBlockRules(TMgBlockKind kind, TMgBlockCommand command);

// One block. It is handed to the scan events, so its fields are public.
class TMgScanInfo
{
public:
    TMgRTF* Report = nullptr;
    int32_t TemplatePos = 0;
    int32_t RecordPos = 0;
    int32_t Number = 0;
    int32_t Depth = 0;
    int32_t EntryRecordPos = 0;
    int32_t EntryTemplatePos = 0;
    bool HasEntry = false;
    uint16_t Outer = 0; // the block open around this one while it compiled, 0 for none
    int32_t FooterRecordPos = 0;
    int32_t FooterTemplatePos = 0;
    bool HasFooter = false;
    TMgDataSet* DataSet = nullptr;
    // An OnScanBefore handler may have the scan show these rows, in this order, instead.
    bool UseBookmarks = false;
    const std::vector<TMgBookmark>* Bookmarks = nullptr;
    int32_t BookmarkIndex = 0;
    bool PageBreak = false;
    bool NoEof = false;
    bool Done = false;
    bool FirstPass = true;
    bool Conditional = false;
    std::string Condition;
    bool ConditionValue = false;
    bool Prepared = false; // a scan's BraceBalance is known; a branch's run has begun
    int32_t BraceBalance = 0;
    std::string SkipBraces;
    // SkipBraces are gathered the first time the block shows nothing, which most never do.
    bool SkipBracesKnown = false;
    TMgBlockKind Kind = TMgBlockKind::Scan;
    // Passes of the current run of the scan; a scan without data set is stopped at a bound.
    int32_t Passes = 0;
};

// A run whose loops (scans with a condition or without a data set) together pass this often is a
// template mistake, not a letter; nested loops count every pass, so they cannot multiply the work.
constexpr int32_t kMgMaxRunPasses = 10000;
// A scan over a data set passes once per row, so its passes are bounded by the data: a letter of
// 100,000 rows is a letter. Their own, far larger bound stops a body that rewinds its data set.
constexpr int32_t kMgMaxRowPasses = 1000000;

class TMgScans;
// Counts a pass of the scan against its bound; throws when the bound is reached.
void countRunPass(TMgScans& scans, const TMgScanInfo& scan);

class TMgScans
{
public:
    explicit TMgScans(TMgRTF* report = nullptr)
        : m_report(report)
    {
    }

    struct Opening {
        int32_t RecordPos = 0;
        int32_t TemplatePos = 0;
        TMgBlockKind Kind = TMgBlockKind::Scan;
        std::string Condition;
        bool Conditional = false;
        bool NoEof = false;
        bool PageBreak = false;
        TMgDataSet* DataSet = nullptr;
    };
    // The blocks as a compile left them, for another run of the same compiled template.
    std::unique_ptr<TMgScans> clone(TMgRTF* report) const;
    // As clone, into these blocks where they are as many as kept's (the same compiled template run
    // again): their room is taken again. False, with nothing changed, where they are not.
    bool assignFrom(const TMgScans& kept, TMgRTF* report);

    // Takes the opening's condition text.
    void Open(Opening&& opening);
    void Close();
    uint16_t CurrentIndex() const { return Level == 0 ? 0 : Innermost; }
    TMgScanInfo* CurrentInfo() const { return info(CurrentIndex()); }
    void SetEntry(int32_t recordPos, int32_t templatePos);
    void SetFooter(int32_t recordPos, int32_t templatePos);

    // Run for every block record and call of every row: kept inline.
    void SelectRun(uint16_t number)
    {
        RunIndex = number;
        const TMgScanInfo* block = info(number);
        Level = block ? static_cast<uint16_t>(block->Depth) : 0;
    }
    TMgScanInfo* RunInfo() const { return info(RunIndex); }
    TMgScanInfo* Info(uint16_t number) const { return info(number); }

    // The selected scan's rows.
    void First();
    void Next();
    bool NotEof() const;
    bool Continues(bool conditionResult) const;

    uint16_t Count = 0;
    uint16_t Level = 0;
    uint16_t RunIndex = 0;
    uint16_t MaxLevel = 0;
    // The innermost open block while a template compiles; the blocks around it are its Outer chain.
    uint16_t Innermost = 0;
    int32_t RunPasses = 0; // over all loops of the run
    int32_t RowPasses = 0; // over all data-set scans of the run

private:
    TMgScanInfo* info(uint16_t number) const
    {
        // Count is the number of blocks.
        return number == 0 || number > Count ? nullptr : const_cast<TMgScanInfo*>(&m_blocks[number - 1u]);
    }
    TMgScanInfo* newBlock();

    TMgRTF* m_report;
    // The blocks by number, in one room. Blocks are opened only while a template compiles, before
    // any run or scan event holds their addresses: the room may move then, and never after.
    std::vector<TMgScanInfo> m_blocks;
};

} // namespace mg
