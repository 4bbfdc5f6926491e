// Scans in pass 2: the body runs once per row (or while its condition holds) by seeking back in
// the record stream; groups that a pass leaves open are closed before the next.

#include "merge/mgrtf.h"

#include <algorithm>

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

// The braces written in place of the scan when it shows nothing, read from just after its record.
void TMgRTF::prepareSkipBraces(TMgScanInfo& scan, const std::string& trail)
{
    const RecordCursor start = cursor();
    scan.SkipBraces
        = collectSkipBraces(trail, TMgRecordKind::Scan, TMgRecordKind::ScanWhile, TMgRecordKind::EndScan);
    scan.SkipBracesKnown = true;
    restore(start);
}

// Once per compiled template: the net braces of one pass, closed before the body runs again.
void TMgRTF::prepareScan(TMgScanInfo& scan, const std::string& trail)
{
    const RecordCursor start = cursor();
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
