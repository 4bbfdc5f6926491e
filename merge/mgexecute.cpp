// Pass 2: the record stream is run into the work stream, then the final output is assembled
// from it with the document tables written where the template had them.

#include "merge/mgrtf.h"

namespace mg
{

void TMgRTF::executeRecords()
{
    m_tableMode = false;
    CreateWorkStream();
    m_output = m_workStream.get();
    // A template merged before takes about the room it took then.
    if (auto* work = dynamic_cast<MemoryStream*>(m_workStream.get()); work && m_compiled)
        work->reserve(m_compiled->WorkSize.load(std::memory_order_relaxed));
    // Text runs are written as template slices between PrevPos and ReadPos, so the reader position
    // and the record stream must both start from zero.
    m_reader.ReadPos = 0;
    m_records.rewind();
    m_decodedCalls.clear();
    m_aliasIndexes.clear();
    for (;;) {
        const TMgRecordKind kind = m_records.readHeader();
        if (kind == TMgRecordKind::CloseMarker)
            break;
        executeRecord(kind);
    }
    // The last segment is added after the close marker ends the loop, under the OpenMarker kind,
    // which the loop itself never passes to AddOutputSegment.
    AddOutputSegment(TMgRecordKind::OpenMarker);
}

void TMgRTF::executeRecord(TMgRecordKind kind)
{
    switch (kind) {
    case TMgRecordKind::TextRun:
    case TMgRecordKind::CopyBlock:
        m_records.readLink();
        WriteOutput(m_reader.slice(m_records.PrevPos, m_reader.ReadPos));
        break;
    case TMgRecordKind::ModeOn:
    case TMgRecordKind::ModeOff:
        m_records.readLink();
        m_tableMode = kind == TMgRecordKind::ModeOn;
        break;
    case TMgRecordKind::String:
        WriteOutput(m_records.readStringRecord());
        break;
    // A table mark writes no bytes now; it closes a segment of the work stream, and assembleOutput
    // writes that kind's table after the segment's bytes.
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
    // Any kind not listed, such as a stray OpenMarker, is skipped as a whole record so the stream
    // stays aligned.
    default:
        m_records.skipRecord();
        break;
    }
}

void TMgRTF::assembleOutput()
{
    OpenOutput();
    ByteStream& out = *m_output;
    auto* const work = dynamic_cast<MemoryStream*>(m_workStream.get());
    auto* const memory = dynamic_cast<MemoryStream*>(&out);
    // The fast path runs only when both the work stream and the output are memory streams;
    // otherwise the seek-and-copy loop below is used.
    if (work && memory) {
        // The letter is copied once, into room made for all of it.
        std::vector<MemoryStream> tables(m_segments.size());
        // The reserve is the bytes already in the output plus each segment's span (negative spans
        // count as 0) plus its rendered table; e.g. segments 0 to 100 with a 20-byte table and 100
        // to 250 with none reserve 270 more bytes.
        size_t size = static_cast<size_t>(out.position());
        for (size_t i = 0; i < m_segments.size(); ++i) {
            writeTableOf(m_segments[i].Kind, tables[i]);
            size += static_cast<size_t>(std::max<int64_t>(0, m_segments[i].Finish - m_segments[i].Start))
                + tables[i].data().size();
        }
        memory->reserve(size);
        const std::string_view bytes(work->data());
        for (size_t i = 0; i < m_segments.size(); ++i) {
            const TMgOutSegment& segment = m_segments[i];
            // A segment that is empty or ends past the work bytes copies nothing, but its table is
            // still written.
            if (segment.Finish > segment.Start && static_cast<uint64_t>(segment.Finish) <= bytes.size())
                out.write(bytes.substr(
                    static_cast<size_t>(segment.Start), static_cast<size_t>(segment.Finish - segment.Start)));
            out.write(tables[i].data());
        }
        // The work size is kept on the compiled form so the next executeRecords can reserve about
        // as much.
        if (m_compiled)
            m_compiled->WorkSize.store(bytes.size(), std::memory_order_relaxed);
        CommitOutput();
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
}

// The kept compiled form is left untouched here, so a later run on the same template and settings
// can still reuse it.
void TMgRTF::cleanUp() noexcept
{
    m_tables.clear();
    FreeWorkStream();
    CloseOutput();
    m_records.free();
    m_reader.clear();
    m_segments.clear();
    m_tableMode = false;
    m_decodedCalls.clear();
    m_aliasIndexes.clear();
    m_scans.reset();
    m_executing = false;
    clearRunDataSets();
}

} // namespace mg
