// What scans and IF chains share: opening blocks in pass 1, condition groups, and walking the
// record stream ahead of a block in pass 2.

#include "merge/mgrtf.h"

#include <algorithm>

namespace mg
{

namespace
{

// Drops adjacent "{}" pairs: what is left are the braces a hidden stretch leaves open or closes.
std::string reducedBraces(const std::string& braces)
{
    std::string out;
    for (size_t i = 0; i < braces.size(); ++i) {
        if (braces[i] == '{' && i + 1 < braces.size() && braces[i + 1] == '}') {
            ++i;
            continue;
        }
        out.push_back(braces[i]);
    }
    return out;
}

} // namespace

bool TMgRTF::ScanFirstPass() const
{
    const TMgScanInfo* block = m_scans ? m_scans->RunInfo() : nullptr;
    return block && block->FirstPass;
}

// ----- pass 1 -----

uint16_t TMgRTF::openBlock(
    TMgRecordKind kind, int32_t recordPos, TMgScans::Opening opening, const TMgBlockRecord& block)
{
    TMgBlockRecord record = block;
    record.BlockIndex = static_cast<uint16_t>(m_scans->Count + 1);
    m_records.writeBlock(kind, record);
    opening.RecordPos = recordPos;
    opening.TemplatePos = m_reader.ReadPos;
    m_scans->Open(opening);
    return record.BlockIndex;
}

// The paragraph look-ahead of a block command starts at the first such command when no
// paragraph mark came before it.
void TMgRTF::markLookAheadStart()
{
    if (m_scanner.lastBreakPos() == -1)
        m_scanner.setLastBreakPos(m_scanner.tagStartPos());
}

void TMgRTF::writeCondition(const std::string& callText, uint16_t blockIndex)
{
    TMgCompiledCall& call = m_compileRoom;
    // IF, ELSIF and WHILE take one argument: it is compiled where it stands in the tag.
    TMgFunctionId id {};
    std::string_view argument;
    if (ReadSingleArgumentCall(UDFList(), callText, id, argument))
        CompileSingleArgumentCall(*this, id, argument, call);
    else if (!CompileCall(*this, callText, call))
        throw EIllegalFunctionUse("Function not found: " + callText);
    writeCallGroup(call, callText, "", TMgFormatSpec(), false, true, blockIndex);
}

void TMgRTF::checkNesting()
{
    const TMgScanInfo* open = m_scans->CurrentInfo();
    if (!open)
        return;
    if (open->Kind == TMgBlockKind::Scan)
        throw EIllegalScanUse("Nesting error - endscan expected, but end of document found");
    throw EIllegalIFUse("Endif expected, but end of document found");
}

// ----- pass 2 -----

TMgRTF::RecordCursor TMgRTF::cursor() const
{
    return { m_records.position(), m_records.LastLink, m_records.PrevPos, m_records.RecordSize,
        m_reader.ReadPos, m_records.LastKind };
}

void TMgRTF::restore(const RecordCursor& at)
{
    m_records.seek(at.Position);
    m_records.LastLink = at.LastLink;
    m_records.PrevPos = at.PrevPos;
    m_records.RecordSize = at.RecordSize;
    m_reader.ReadPos = at.ReadPos;
    m_records.LastKind = at.LastKind;
}

std::string TMgRTF::recordText(TMgRecordKind kind, TMgBlockRecord* block)
{
    if (isBlockKind(kind)) {
        *block = m_records.readBlock(kind);
        return block->Codes + block->TrailCodes;
    }
    switch (kind) {
    case TMgRecordKind::TextRun:
    case TMgRecordKind::CopyBlock:
        m_records.readLink();
        return std::string(m_reader.slice(m_records.PrevPos, m_reader.ReadPos));
    case TMgRecordKind::String:
        return m_records.readStringRecord();
    case TMgRecordKind::CallHead:
        return m_records.readFormattedField().Row.Codes;
    default:
        if (isOperandKind(kind))
            return m_records.readExpression().Codes;
        m_records.skipRecord();
        return {};
    }
}

namespace
{

// The braces of text that no backslash escapes; prev is the character just before the text.
void appendBraces(std::string_view text, std::string& out, char prev = 0)
{
    for (const char c : text) {
        if ((c == '{' || c == '}') && prev != '\\')
            out.push_back(c);
        prev = c;
    }
}

} // namespace

// The braces of everything up to the block's own closing record, which is read but not counted.
// Each record's texts are read where they are kept, none copied.
std::string TMgRTF::collectSkipBraces(
    const std::string& start, TMgRecordKind open, TMgRecordKind open2, TMgRecordKind close)
{
    std::string braces;
    appendBraces(start, braces);
    int depth = 1;
    for (;;) {
        const TMgRecordKind kind = m_records.readHeader();
        if (kind == TMgRecordKind::CloseMarker)
            break;
        if (isBlockKind(kind)) {
            const TMgRecordStream::BlockView block = m_records.readBlockView(kind);
            if (kind == open || kind == open2)
                ++depth;
            else if (kind == close && --depth == 0)
                break;
            // Codes and trail read as one text: a backslash ending the codes escapes the trail's
            // first character.
            appendBraces(*block.Codes, braces);
            appendBraces(*block.TrailCodes, braces, block.Codes->empty() ? 0 : block.Codes->back());
            continue;
        }
        switch (kind) {
        case TMgRecordKind::TextRun:
        case TMgRecordKind::CopyBlock:
            m_records.readLink();
            appendBraces(m_reader.slice(m_records.PrevPos, m_reader.ReadPos), braces);
            break;
        case TMgRecordKind::String:
            appendBraces(m_records.readStringRecordView(), braces);
            break;
        case TMgRecordKind::CallHead:
            appendBraces(*m_records.readFormattedFieldView().Row.Codes, braces);
            break;
        default:
            if (isOperandKind(kind))
                appendBraces(*m_records.readExpressionView().Codes, braces);
            else
                m_records.skipRecord();
            break;
        }
    }
    return reducedBraces(braces);
}

// A block record passed over selects its block; the block it leaves starts afresh next time.
void TMgRTF::selectBlock(uint16_t number)
{
    if (TMgScanInfo* previous = m_scans->RunInfo())
        previous->FirstPass = true;
    m_scans->SelectRun(number);
}

// Passes over a block that shows nothing, up to its own closing record: only the braces it
// would have left open or closed are written, then that record's codes. Scans still declare the
// variables and set up the aggregates of their groups, so totals of an empty scan read 0.
void TMgRTF::passOver(TMgRecordKind open, TMgRecordKind open2, TMgRecordKind close, bool skipCalls)
{
    int depth = 1;
    for (;;) {
        const TMgRecordKind kind = m_records.readHeader();
        if (kind == TMgRecordKind::CloseMarker)
            return;
        if (isBlockKind(kind)) {
            const TMgRecordStream::BlockView record = m_records.readBlockView(kind);
            selectBlock(record.BlockIndex);
            if (kind == open || kind == open2) {
                ++depth;
            } else if (kind == close && --depth == 0) {
                WriteOutput(m_scans->RunInfo() ? m_scans->RunInfo()->SkipBraces : std::string());
                WriteOutput(*record.Codes);
                WriteOutput(*record.TrailCodes);
                return;
            }
            continue;
        }
        if (kind == TMgRecordKind::CallHead && skipCalls) {
            const TMgRecordStream::CallHead head = m_records.readFormattedField();
            m_scans->SelectRun(head.BlockIndex);
            std::vector<std::pair<int64_t, size_t>> unresolved;
            TMgCompiledCall call = readCompiledCall(unresolved);
            SkipCall(*this, call, head.Row.Name);
            continue;
        }
        m_records.skipRecord();
    }
}

void TMgRTF::fire(const std::function<void(TMgScanInfo&)>& event, TMgScanInfo& scan)
{
    if (!event)
        return;
    event(scan);
    // An event may reopen a data set, whose fields are then other objects: they are looked up
    // again.
    std::fill(m_fieldSlots.begin(), m_fieldSlots.end(), FieldSlot());
    FieldsMayHaveChanged();
}

} // namespace mg
