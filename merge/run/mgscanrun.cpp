// Scans in pass 2: the body runs once per row (or while its condition holds) by seeking back in
// the record stream; groups that a pass leaves open are closed before the next.

#include "merge/mgrtf.h"
#include "merge/scan/mgtemplatereader.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace mg
{

namespace
{

bool isScanRecord(TMgRecordKind kind)
{
    return kind == TMgRecordKind::Scan || kind == TMgRecordKind::ScanWhile;
}

// The braces of text that no backslash escapes, counted ({ one more, } one less); prev is the
// character just before the text. The same count as braceCount, without gathering the braces.
int unescapedBraceCount(std::string_view text, char prev = 0)
{
    int count = 0;
    for (const char c : text) {
        if ((c == '{' || c == '}') && prev != '\\')
            count += c == '{' ? 1 : -1;
        prev = c;
    }
    return count;
}

// Whether eight bytes hold a brace: most of a template's text holds none, and is passed over so.
[[gnu::always_inline]] inline bool holdsBrace(uint64_t word)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    const uint64_t open = word ^ (kOnes * static_cast<uint8_t>('{'));
    const uint64_t close = word ^ (kOnes * static_cast<uint8_t>('}'));
    return ((((open - kOnes) & ~open) | ((close - kOnes) & ~close)) & kHighs) != 0;
}

// Each brace of text that no backslash escapes, in order; prev is the character just before the
// text. The braces unescapedBraceCount counts and appendBraces gathers.
template <class Each> void forEachUnescapedBrace(std::string_view text, char prev, Each&& each)
{
    const char* const p = text.data();
    const size_t size = text.size();
    if (size >= 32) {
        // A long text: each kind's next brace found by the library's block search.
        const char* const end = p + size;
        const auto next = [end](const char* from, char brace) {
            const void* found = std::memchr(from, brace, static_cast<size_t>(end - from));
            return found ? static_cast<const char*>(found) : end;
        };
        const char* open = next(p, '{');
        const char* close = next(p, '}');
        for (;;) {
            const char* const brace = std::min(open, close);
            if (brace == end)
                return;
            if ((brace == p ? prev : brace[-1]) != '\\')
                each(*brace);
            if (brace == open)
                open = next(brace + 1, '{');
            else
                close = next(brace + 1, '}');
        }
    }
    size_t i = 0;
    while (i < size) {
        size_t stop = size;
        if (size - i >= 8) {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (!holdsBrace(word)) {
                prev = p[i + 7];
                i += 8;
                continue;
            }
            stop = i + 8;
        }
        for (; i < stop; ++i) {
            const char c = p[i];
            if ((c == '{' || c == '}') && prev != '\\')
                each(c);
            prev = c;
        }
    }
}

int braceCountOf(std::string_view text, char prev = 0)
{
    int count = 0;
    forEachUnescapedBrace(text, prev, [&count](char c) { count += c == '{' ? 1 : -1; });
    return count;
}

// A text of the kept string table as the instruction names it, the same as the stream's table
// answers for its index: false where the index is the run's own (beyond the kept table).
[[gnu::always_inline]] inline bool keptText(int32_t index, const std::string_view* text, std::string_view& out)
{
    if (index >= 0 && text == &TMgInstruction::kNoText) [[unlikely]]
        return false;
    out = *text;
    return true;
}

// A stretch of template that holds no brace, escaped or not: a text run inside it counts none.
struct BracelessStretch {
    int From = INT_MAX;
    int To = 0;
    bool covers(int from, int to) const { return From <= from && to <= To; }
};

// The template a scan's text runs cover, from where the instruction before `from` leaves the
// reader to the scan's own footer or end, where it holds no brace: searched once, in place of each
// text run. Empty where it holds one, or where the scan has no end.
BracelessStretch scanStretch(
    const TMgInstruction* code, size_t from, size_t size, int32_t scan, const TemplateReader& reader)
{
    size_t end = from;
    while (end < size
        && !((code[end].Kind == TMgRecordKind::ScanFooter || code[end].Kind == TMgRecordKind::EndScan)
            && code[end].BlockIndex == scan))
        ++end;
    if (from == 0 || end >= size)
        return {};
    const BracelessStretch stretch { code[from - 1].TemplatePos, code[end].TemplatePos };
    const std::string_view text = reader.slice(stretch.From, stretch.To);
    if (!text.empty()
        && (std::memchr(text.data(), '{', text.size()) || std::memchr(text.data(), '}', text.size())))
        return {};
    return stretch;
}

// What the record of an instruction gives a look-ahead to count: a block's codes and then its
// trail, one text of any other record (second empty), or nothing.
enum class Texts : uint8_t {
    Known, // in first and second
    InStream, // the codes only the record holds (streamCodesAt)
    Unknown, // the program cannot tell: the record way reads them
};

// code: the program's instructions; plain: where text runs are known to hold no brace.
[[gnu::always_inline]] inline Texts lookAheadTexts(const TMgInstruction* code, size_t at,
    const TemplateReader& reader, const BracelessStretch& plain, std::string_view& first,
    std::string_view& second)
{
    const TMgInstruction& in = code[at];
    switch (in.Kind) {
    case TMgRecordKind::TextRun:
    case TMgRecordKind::CopyBlock:
        // The text from where the record before left the reader, as the records read one by one.
        if (at == 0) [[unlikely]]
            return Texts::Unknown;
        second = {};
        if (plain.covers(code[at - 1].TemplatePos, in.TemplatePos))
            first = {};
        else
            first = reader.slice(code[at - 1].TemplatePos, in.TemplatePos);
        return Texts::Known;
    case TMgRecordKind::DotField:
    case TMgRecordKind::ColonField:
    case TMgRecordKind::CallHead:
        second = {};
        return keptText(in.Codes, in.CodesText, first) ? Texts::Known : Texts::Unknown;
    case TMgRecordKind::String:
        return Texts::InStream;
    default:
        if (isBlockKind(in.Kind))
            return keptText(in.Codes, in.CodesText, first) && keptText(in.Trail, in.TrailText, second)
                ? Texts::Known
                : Texts::Unknown;
        first = second = {};
        return isOperandKind(in.Kind) ? Texts::InStream : Texts::Known;
    }
}

} // namespace

// Every pass counts against one bound of the run, so nested scans cannot multiply the work: a
// loop's against the loops' bound, a row's against the rows' bound.
void countRunPass(TMgScans& scans, const TMgScanInfo& scan)
{
    const bool overRows = scan.DataSet && !scan.Conditional;
    const int32_t bound = overRows ? kMgMaxRowPasses : kMgMaxRunPasses;
    if (++(overRows ? scans.RowPasses : scans.RunPasses) >= bound)
        throw EIllegalScanUse("Scans stopped after " + std::to_string(bound)
            + " passes in one run, the last in "
            + (scan.DataSet ? "the scan of " + scan.DataSet->Name() : scan.Condition));
}

void TMgRTF::runScan(TMgRecordKind kind)
{
    const TMgRecordStream::BlockView record = m_records.readBlockView(kind);
    appendOutput(*record.Codes);
    m_scans->SelectRun(record.BlockIndex);
    TMgScanInfo& scan = *m_scans->RunInfo();
    scan.FirstPass = true;
    scan.Passes = 0;
    countRunPass(*m_scans, scan);
    if (!scan.Prepared) {
        prepareScan(scan, *record.TrailCodes);
    }
    fire(OnScanBefore, scan);
    // Position before the test, so a data set that an earlier scan left at its end shows its rows.
    m_scans->First();
    if (scan.NoEof && !m_scans->Continues(m_conditionResult)) {
        if (!scan.SkipBracesKnown)
            prepareSkipBraces(scan, *record.TrailCodes);
        passOver(TMgRecordKind::Scan, TMgRecordKind::ScanWhile, TMgRecordKind::EndScan, true);
        fire(OnScanEof, scan);
        scan.Done = true;
        return;
    }
    appendOutput(*record.TrailCodes);
    scan.Done = false;
    fire(OnScanRecord, scan);
}

void TMgRTF::runScanEntry()
{
    const TMgRecordStream::BlockView record = m_records.readBlockView(TMgRecordKind::ScanEntry);
    appendOutput(*record.Codes);
    appendOutput(*record.TrailCodes);
    m_scans->SelectRun(record.BlockIndex);
}

void TMgRTF::runBodyEnd()
{
    bodyEnd(m_records.readScanBodyEnd());
}

void TMgRTF::bodyEnd(uint16_t blockIndex)
{
    m_scans->SelectRun(blockIndex);
    // The common scan, over a data set's rows in their order: its next row without the general
    // tests.
    if (TMgScanInfo* scan = m_scans->RunInfo();
        scan && scan->DataSet && !scan->UseBookmarks && !scan->Conditional) {
        if (!scan->DataSet->Eof())
            scan->DataSet->Next();
        return;
    }
    if (m_scans->NotEof())
        m_scans->Next();
    if (m_scans->RunInfo() && m_scans->RunInfo()->Conditional)
        m_conditionResult = false; // the condition group that follows decides anew
}

void TMgRTF::runScanEnd(TMgRecordKind kind)
{
    const TMgRecordStream::BlockView record = m_records.readBlockView(kind);
    m_scans->SelectRun(record.BlockIndex);
    TMgScanInfo& scan = *m_scans->RunInfo();
    scan.FirstPass = false;
    appendOutput(*record.Codes);
    if (m_scans->Continues(m_conditionResult) && !scan.Done) {
        ++scan.Passes;
        countRunPass(*m_scans, scan);
        fire(OnScanRecord, scan);
        writeBraces(scan.BraceBalance);
        m_records.seek(scan.EntryRecordPos);
        const TMgRecordKind entryKind = m_records.readHeader();
        const TMgRecordStream::BlockView entry = m_records.readBlockView(entryKind);
        m_reader.ReadPos = scan.EntryTemplatePos;
        appendOutput(*entry.TrailCodes);
        if (scan.PageBreak)
            appendOutput("\\page ");
        return;
    }
    appendOutput(*record.TrailCodes);
    scan.FirstPass = true;
    if (!scan.Done) {
        fire(OnScanEof, scan);
        scan.Done = true;
    }
}

// An event's handler may write or look at the output: what the decoded run gathered goes first.
void TMgRTF::firePending(const std::function<void(TMgScanInfo&)>& event, TMgScanInfo& scan)
{
    if (!event)
        return;
    const bool pending = m_put != nullptr;
    if (pending)
        closePending();
    fire(event, scan);
    if (pending)
        openPending();
}

// The braces that close (balance > 0) or reopen the groups one pass leaves open or closed.
void TMgRTF::writeBraces(int balance)
{
    static constexpr std::string_view kClose = "}}}}}}}}}}}}}}}}";
    static constexpr std::string_view kOpen = "{{{{{{{{{{{{{{{{";
    const std::string_view braces = balance > 0 ? kClose : kOpen;
    for (size_t left = static_cast<size_t>(std::abs(balance)); left > 0;) {
        const size_t n = std::min(left, braces.size());
        appendOutput(braces.substr(0, n));
        left -= n;
    }
}

// The instruction of the record starting where the stream stands.
size_t TMgRTF::runProgramIndexHere() const
{
    return m_runProgram ? m_runProgram->find(m_records.position()) : TMgProgram::npos;
}

std::string_view TMgRTF::streamCodesAt(const TMgInstruction& in)
{
    m_records.seek(in.Record);
    m_records.readHeader();
    return in.Kind == TMgRecordKind::String ? m_records.readStringRecordView()
                                            : m_records.readExpressionCodes();
}

// collectSkipBraces over the instructions from `from` on; open and close are block records.
bool TMgRTF::skipBracesFrom(const TMgProgram& program, size_t from, std::string_view start,
    TMgRecordKind open, TMgRecordKind open2, TMgRecordKind close, std::string& braces)
{
    std::string gathered;
    const auto gather = [&gathered](char c) { gathered.push_back(c); };
    if (!start.empty())
        forEachUnescapedBrace(start, 0, gather);
    const TMgInstruction* const code = program.Code.data();
    const size_t size = program.Code.size();
    int depth = 1;
    for (size_t at = from;; ++at) {
        if (at >= size)
            return false;
        const TMgInstruction& in = code[at];
        const TMgRecordKind kind = in.Kind;
        if (in.Block) {
            if (kind == open || kind == open2)
                ++depth;
            else if (kind == close && --depth == 0)
                break;
        } else if (kind == TMgRecordKind::CloseMarker) {
            break;
        }
        if (!in.Braces)
            continue; // nothing to gather
        std::string_view first, second;
        switch (lookAheadTexts(code, at, m_reader, BracelessStretch(), first, second)) {
        case Texts::Known:
            break;
        case Texts::InStream:
            first = streamCodesAt(code[at]);
            break;
        case Texts::Unknown:
            return false;
        }
        if (!first.empty())
            forEachUnescapedBrace(first, 0, gather);
        if (!second.empty())
            forEachUnescapedBrace(second, first.empty() ? 0 : first.back(), gather);
    }
    // A pair opened and closed at once leaves nothing; one pass, as the record way reduces them.
    size_t kept = 0;
    for (size_t i = 0; i < gathered.size(); ++i) {
        if (gathered[i] == '{' && i + 1 < gathered.size() && gathered[i + 1] == '}') {
            ++i;
            continue;
        }
        gathered[kept++] = gathered[i];
    }
    gathered.resize(kept);
    braces = std::move(gathered);
    return true;
}

void TMgRTF::prepareBlocks(const TMgProgram& program)
{
    // A form kept before has learned its blocks in the run that compiled it; one compiled now has
    // not. (A block it has still not learned is prepared by the record way where it first runs.)
    if (!m_unpublished)
        return;
    const RecordCursor start = cursor();
    for (size_t n = 0; n < m_blockInfos.size(); ++n) {
        TMgScanInfo* const block = m_blockInfos[n];
        if (!block || block->Prepared)
            continue;
        // The block's opening instruction, found by the record the compile wrote for it.
        const size_t at = program.find(block->RecordPos);
        if (at == TMgProgram::npos)
            continue;
        const TMgInstruction& in = program.Code[at];
        if (!in.Block || in.BlockIndex != n || (in.Kind != TMgRecordKind::If && !isScanRecord(in.Kind)))
            continue;
        // A branch learns its braces when it first shows nothing (branchSkipBraces).
        if (in.Kind == TMgRecordKind::If) {
            block->Prepared = true;
            continue;
        }
        std::string_view trail;
        if (!keptText(in.Trail, in.TrailText, trail))
            continue;
        block->Prepared = braceBalanceFrom(program, at + 1, *block, *in.TrailText, block->BraceBalance);
    }
    restore(start);
}

const std::string& TMgRTF::branchSkipBraces(TMgScanInfo& block)
{
    if (block.SkipBracesKnown || block.Kind == TMgBlockKind::Scan)
        return block.SkipBraces;
    const RecordCursor start = cursor();
    if (!branchSkipBracesFromProgram(block)) {
        // The record way, from just after the branch's own record.
        m_records.seek(block.RecordPos);
        const TMgRecordKind kind = m_records.readHeader();
        const TMgRecordStream::BlockView record = m_records.readBlockView(kind);
        block.SkipBraces = collectSkipBraces(
            *record.TrailCodes, TMgRecordKind::If, TMgRecordKind::If, TMgRecordKind::BlockEnd);
    }
    restore(start);
    block.SkipBracesKnown = true;
    return block.SkipBraces;
}

// The braces over the run's program from the branch's own instruction; false where it cannot
// tell them.
bool TMgRTF::branchSkipBracesFromProgram(TMgScanInfo& block)
{
    if (!m_runProgram)
        return false;
    const TMgProgram& program = *m_runProgram;
    const size_t at = program.find(block.RecordPos);
    if (at == TMgProgram::npos)
        return false;
    const TMgInstruction& in = program.Code[at];
    std::string_view trail;
    if (!in.Block || in.BlockIndex != block.Number || in.Kind != TMgRecordKind::If
        || !keptText(in.Trail, in.TrailText, trail))
        return false;
    return skipBracesFrom(program, at + 1, trail, TMgRecordKind::If, TMgRecordKind::If,
        TMgRecordKind::BlockEnd, block.SkipBraces);
}

// prepareScan's count over the instructions from the one after the scan's record.
bool TMgRTF::braceBalanceFrom(
    const TMgProgram& program, size_t from, const TMgScanInfo& scan, std::string_view trail, int& balance)
{
    const TMgInstruction* const code = program.Code.data();
    const size_t size = program.Code.size();
    // The braces of a record, and of its codes alone; false where the record way must count.
    int codes = 0;
    BracelessStretch plain;
    const auto count = [&](size_t at, int& braces) __attribute__((always_inline))
    {
        if (!code[at].Braces) {
            codes = braces = 0;
            return true;
        }
        std::string_view first, second;
        switch (lookAheadTexts(code, at, m_reader, plain, first, second)) {
        case Texts::Known:
            break;
        case Texts::InStream:
            first = streamCodesAt(code[at]);
            break;
        case Texts::Unknown:
            return false;
        }
        codes = first.empty() ? 0 : braceCountOf(first);
        braces = codes + (second.empty() ? 0 : braceCountOf(second, first.empty() ? 0 : first.back()));
        return true;
    };
    int total = braceCountOf(trail);
    if (scan.HasEntry) {
        const size_t entry = program.find(scan.EntryRecordPos);
        if (entry == TMgProgram::npos || !isBlockKind(code[entry].Kind))
            return false;
        std::string_view entryTrail;
        if (!keptText(code[entry].Trail, code[entry].TrailText, entryTrail))
            return false;
        total = braceCountOf(entryTrail);
        from = entry + 1;
    }
    plain = scanStretch(code, from, size, scan.Number, m_reader);
    // A record way that meets the close marker inside the body reads on past it: left to it.
    for (size_t at = from;; ++at) {
        if (at >= size)
            return false;
        const TMgInstruction& in = code[at];
        const TMgRecordKind kind = in.Kind;
        int braces = 0;
        if (!in.Block) {
            // No block to follow: a text to count, or none.
            if (kind == TMgRecordKind::CloseMarker)
                return false;
            if (!count(at, braces))
                return false;
            total += braces;
            continue;
        }
        if ((kind == TMgRecordKind::ScanFooter || kind == TMgRecordKind::EndScan)
            && in.BlockIndex == scan.Number) {
            if (!count(at, braces))
                return false;
            total += codes;
            break;
        }
        if (isScanRecord(kind)) {
            // A nested scan counts as if it ran once: every brace of its records.
            if (!count(at, braces))
                return false;
            total += braces;
            for (int depth = 1; depth > 0;) {
                ++at;
                if (at >= size || code[at].Kind == TMgRecordKind::CloseMarker)
                    return false;
                if (!count(at, braces))
                    return false;
                total += braces;
                const TMgRecordKind inner = code[at].Kind;
                if (isScanRecord(inner))
                    ++depth;
                else if (inner == TMgRecordKind::EndScan)
                    --depth;
            }
            continue;
        }
        if (kind == TMgRecordKind::ScanEntry || kind == TMgRecordKind::ScanFooter
            || kind == TMgRecordKind::EndScan)
            continue;
        if (!count(at, braces))
            return false;
        total += braces;
    }
    balance = total;
    return true;
}

// The braces written in place of the scan when it shows nothing, read from just after its record.
void TMgRTF::prepareSkipBraces(TMgScanInfo& scan, std::string_view trail)
{
    const RecordCursor start = cursor();
    scan.SkipBraces
        = collectSkipBraces(trail, TMgRecordKind::Scan, TMgRecordKind::ScanWhile, TMgRecordKind::EndScan);
    scan.SkipBracesKnown = true;
    restore(start);
}

// Once per compiled template: the net braces of one pass, closed before the body runs again.
void TMgRTF::prepareScan(TMgScanInfo& scan, std::string_view trail)
{
    const RecordCursor start = cursor();
    if (const size_t from = runProgramIndexHere();
        from != TMgProgram::npos && braceBalanceFrom(*m_runProgram, from, scan, trail, scan.BraceBalance)) {
        scan.Prepared = true;
        restore(start);
        return;
    }
    restore(start);
    // Each record's texts are counted where they are kept, none copied. A block's codes and trail
    // count as one text: a backslash ending the codes escapes the trail's first character.
    struct Read {
        int Braces = 0;
        int TrailBraces = 0; // a block's trail alone
        int CodesBraces = 0; // a block's codes alone
        uint16_t BlockIndex = 0;
    };
    const auto read = [this](TMgRecordKind kind) {
        Read r;
        if (isBlockKind(kind)) {
            const TMgRecordStream::BlockView block = m_records.readBlockView(kind);
            r.CodesBraces = unescapedBraceCount(*block.Codes);
            r.TrailBraces = unescapedBraceCount(*block.TrailCodes);
            r.Braces = r.CodesBraces
                + unescapedBraceCount(*block.TrailCodes, block.Codes->empty() ? 0 : block.Codes->back());
            r.BlockIndex = block.BlockIndex;
            return r;
        }
        switch (kind) {
        case TMgRecordKind::TextRun:
        case TMgRecordKind::CopyBlock:
            m_records.readLink();
            r.Braces = unescapedBraceCount(m_reader.slice(m_records.PrevPos, m_reader.ReadPos));
            break;
        case TMgRecordKind::String:
            r.Braces = unescapedBraceCount(m_records.readStringRecordView());
            break;
        case TMgRecordKind::CallHead:
            r.Braces = unescapedBraceCount(*m_records.readFormattedFieldView().Row.Codes);
            break;
        default:
            if (isOperandKind(kind))
                r.Braces = unescapedBraceCount(*m_records.readExpressionView().Codes);
            else
                m_records.skipRecord();
            break;
        }
        return r;
    };

    int balance = unescapedBraceCount(trail);
    if (scan.HasEntry) {
        m_records.seek(scan.EntryRecordPos);
        const TMgRecordKind kind = m_records.readHeader();
        balance = unescapedBraceCount(*m_records.readBlockView(kind).TrailCodes);
    }
    for (;;) {
        const TMgRecordKind kind = m_records.readHeader();
        if (kind == TMgRecordKind::CloseMarker)
            break;
        const Read record = read(kind);
        const bool own = record.BlockIndex == scan.Number;
        if (own && (kind == TMgRecordKind::ScanFooter || kind == TMgRecordKind::EndScan)) {
            balance += record.CodesBraces;
            break;
        }
        if (isScanRecord(kind)) {
            // A nested scan counts as if it ran once: every brace of its records.
            balance += record.Braces;
            int depth = 1;
            while (depth > 0) {
                const TMgRecordKind inner = m_records.readHeader();
                if (inner == TMgRecordKind::CloseMarker)
                    break;
                const Read innerRecord = read(inner);
                balance += innerRecord.Braces;
                if (isScanRecord(inner))
                    ++depth;
                else if (inner == TMgRecordKind::EndScan)
                    --depth;
            }
            continue;
        }
        if (kind == TMgRecordKind::ScanEntry || kind == TMgRecordKind::ScanFooter
            || kind == TMgRecordKind::EndScan)
            continue;
        balance += record.Braces;
    }
    scan.BraceBalance = balance;
    scan.Prepared = true;
    restore(start);
}

} // namespace mg
