/*
 * Writes and reads the compiled template's record stream. Each record is a 12-byte header (kind,
 * template position, and a size that counts the payload and the trailing link), then its fixed
 * payload, then a 4-byte link holding where the previous record ended, all integers little-endian.
 * Records are appended at the end of one byte string, patched in place by writeTextBlock and
 * updateExpression, and read back after rewind or adopt. Strings live in a side table addressed by
 * index: addString numbers them after any frozen table, and freezeStrings hands them out as one
 * shared, read-only table.
 */
#include "merge/mgrecordstream.h"

#include <cstring>

namespace mg
{

namespace
{
// A row's payload is four string indexes (16 bytes), FormatId, Width and Decimals (12), Operand
// (1), Index (4), Missing (1) and Resolved (4): 16+12+1+4+1+4 = 38.
constexpr int32_t kRowBytes = 38;
// A CallHead adds Output and Condition (4 bytes each) and BlockIndex (2) after the row.
constexpr int32_t kCallHeadBytes = kRowBytes + 10;
// Codes and TrailCodes indexes (4 bytes each) and BlockIndex (2); an If record adds ElseBranch as
// a 4-byte flag, hence 14.
constexpr int32_t kBlockBytes = 10;
constexpr int32_t kIfBytes = 14;
// The five int32 fields of a call record.
constexpr int32_t kCallBytes = 20;
// Bytes create reserves before the first record is written.
constexpr size_t kInitialSize = 1000;
} // namespace

// True only for the seven kinds listed; every other kind answers false.
bool isOperandKind(TMgRecordKind kind)
{
    switch (kind) {
    case TMgRecordKind::Name:
    case TMgRecordKind::Number:
    case TMgRecordKind::StringLiteral:
    case TMgRecordKind::Boolean:
    case TMgRecordKind::Date:
    case TMgRecordKind::DotField:
    case TMgRecordKind::ColonField:
        return true;
    default:
        return false;
    }
}

TMgRecordStream::TMgRecordStream(TemplateReader& reader)
    : m_reader(reader)
{
}

// Empties the stream for a new write and drops both string tables; unlike free it keeps the
// buffer's memory and reserves kInitialSize.
void TMgRecordStream::create()
{
    m_data.clear();
    m_data.reserve(kInitialSize);
    m_pos = 0;
    m_frozen.reset();
    m_strings.clear();
    LastLink = 0;
    LastKind = TMgRecordKind::OpenMarker;
}

// As create, but shrink_to_fit gives the byte buffer's memory back instead of reserving room.
void TMgRecordStream::free()
{
    m_data.clear();
    m_data.shrink_to_fit();
    m_pos = 0;
    m_frozen.reset();
    m_strings.clear();
    LastLink = 0;
    LastKind = TMgRecordKind::OpenMarker;
}

// Returns to the first record for reading; the bytes and both string tables stay as they are.
void TMgRecordStream::rewind()
{
    m_pos = 0;
    LastKind = TMgRecordKind::OpenMarker;
    PrevPos = 0;
    LastLink = 0;
}

// Indexes continue past the frozen table: with five strings frozen, the first string added
// afterwards gets 5, the next 6.
int32_t TMgRecordStream::addString(const std::string& s)
{
    m_strings.push_back(s);
    const size_t frozen = m_frozen ? m_frozen->size() : 0;
    return static_cast<int32_t>(frozen + m_strings.size() - 1);
}

// Only the first call moves the pending strings into the shared table; later calls return that
// same table, and strings added since then stay in m_strings.
std::shared_ptr<const std::vector<std::string>> TMgRecordStream::freezeStrings()
{
    if (!m_frozen) {
        m_frozen = std::make_shared<const std::vector<std::string>>(std::move(m_strings));
        // A moved-from vector is valid but unspecified; clear makes it empty for the next
        // addString.
        m_strings.clear();
    }
    return m_frozen;
}

// Takes a stream built elsewhere, together with its shared string table, and positions it at 0 for
// reading.
void TMgRecordStream::adopt(const std::string& bytes, std::shared_ptr<const std::vector<std::string>> strings)
{
    m_data = bytes;
    m_pos = 0;
    m_frozen = std::move(strings);
    m_strings.clear();
    LastLink = 0;
    LastKind = TMgRecordKind::OpenMarker;
}

// ----- primitives -----

// Records are written at the stream's end but for the few a later record updates in place.
void TMgRecordStream::writeBytes(const char* bytes, size_t count)
{
    // At the end the bytes are appended; inside the data they overwrite what is there, and a write
    // that runs past the end grows the data first.
    const size_t pos = static_cast<size_t>(m_pos);
    if (pos == m_data.size()) {
        m_data.append(bytes, count);
    } else {
        if (pos + count > m_data.size())
            m_data.resize(pos + count);
        std::memcpy(m_data.data() + pos, bytes, count);
    }
    m_pos += static_cast<int64_t>(count);
}

void TMgRecordStream::writeInt32(int32_t v)
{
    // Little-endian whatever the host: 0x01020304 is written as the bytes 04 03 02 01.
    const uint32_t u = static_cast<uint32_t>(v);
    const char bytes[4] = { static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
        static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF) };
    writeBytes(bytes, 4);
}

void TMgRecordStream::writeUInt16(uint16_t v)
{
    const char bytes[2] = { static_cast<char>(v & 0xFF), static_cast<char>(v >> 8) };
    writeBytes(bytes, 2);
}

void TMgRecordStream::writeByte(uint8_t v)
{
    const char byte = static_cast<char>(v);
    writeBytes(&byte, 1);
}

const std::string TMgRecordStream::kNoString;

int32_t TMgRecordStream::readInt32Tail()
{
    // Four little-endian bytes; any that lie past the data read as 0, yet m_pos still moves by 4,
    // so with only 34 12 left the result is 0x1234.
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t pos = static_cast<size_t>(m_pos + i);
        const uint8_t b = pos < m_data.size() ? static_cast<uint8_t>(m_data[pos]) : 0;
        u |= static_cast<uint32_t>(b) << (8 * i);
    }
    m_pos += 4;
    return static_cast<int32_t>(u);
}

// ----- frame -----

void TMgRecordStream::writeHeader(TMgRecordKind kind, int32_t payloadSize, int32_t position)
{
    // The size field counts the payload plus the link writeLink adds: an empty record stores 4, a
    // string record 8.
    writeInt32(static_cast<int32_t>(kind));
    writeInt32(position);
    writeInt32(payloadSize + 4);
    LastKind = kind;
}

void TMgRecordStream::writeLink()
{
    // Each record ends with where the record before it ended (0 for the first), and LastLink
    // becomes this record's end, so the links chain backwards through the stream.
    writeInt32(LastLink);
    LastLink = static_cast<int32_t>(m_pos);
}

void TMgRecordStream::writeEmpty(TMgRecordKind kind)
{
    // A record with no payload takes 16 bytes in all and carries the reader's current position.
    writeHeader(kind, 0, m_reader.ReadPos);
    writeLink();
}

void TMgRecordStream::skipRecord()
{
    // Advances by RecordSize without touching the data; RecordSize must already describe the
    // record at hand.
    m_pos += RecordSize;
}

// ----- records -----

void TMgRecordStream::writeTextBlock()
{
    // Runs merge only when the last record written is a text run; any other record in between
    // starts a new one.
    if (LastKind != TMgRecordKind::TextRun) {
        writeEmpty(TMgRecordKind::TextRun);
        return;
    }
    // Consecutive runs are one record: move its end to the current position.
    const int64_t end = m_pos;
    // A text run is 16 bytes (12 of header, 4 of link), so end-12 is its position field: a run
    // written at 100 and another at 250 leave one record whose position becomes 250.
    m_pos = end - 12;
    writeInt32(m_reader.ReadPos);
    m_pos = end;
}

void TMgRecordStream::writeStringRecord(const std::string& s)
{
    writeHeader(TMgRecordKind::String, 4, m_reader.ReadPos);
    writeStringIndex(s);
    writeLink();
}

std::string TMgRecordStream::readStringRecord()
{
    std::string s = readStringIndex();
    readLink();
    return s;
}

void TMgRecordStream::writeBlock(TMgRecordKind kind, const TMgBlockRecord& block)
{
    const bool isIf = kind == TMgRecordKind::If;
    writeHeader(kind, isIf ? kIfBytes : kBlockBytes, m_reader.ReadPos);
    writeStringIndex(block.Codes);
    writeStringIndex(block.TrailCodes);
    writeUInt16(block.BlockIndex);
    if (isIf)
        writeInt32(block.ElseBranch ? 1 : 0);
    writeLink();
}

TMgBlockRecord TMgRecordStream::readBlock(TMgRecordKind kind)
{
    const BlockView view = readBlockView(kind);
    // Copies the two strings the view points at into the returned record.
    return { *view.Codes, *view.TrailCodes, view.BlockIndex, view.ElseBranch };
}

void TMgRecordStream::writeScanBodyEnd(uint16_t blockIndex)
{
    writeHeader(TMgRecordKind::ScanBodyEnd, 2, m_reader.ReadPos);
    writeUInt16(blockIndex);
    writeLink();
}

uint16_t TMgRecordStream::readScanBodyEnd()
{
    const uint16_t v = readUInt16();
    readLink();
    return v;
}

void TMgRecordStream::writeSpare(uint16_t value)
{
    writeHeader(TMgRecordKind::Spare, 2, m_reader.ReadPos);
    writeUInt16(value);
    writeLink();
}

uint16_t TMgRecordStream::readSpare()
{
    // A Spare record has the same layout as a body end, a uint16 and then the link.
    return readScanBodyEnd();
}

void TMgRecordStream::writeRow(const TMgRowContent& row)
{
    writeStringIndex(row.Text);
    writeStringIndex(row.Alias);
    writeStringIndex(row.Name);
    writeStringIndex(row.Codes);
    writeInt32(row.Format.FormatId);
    writeInt32(row.Format.Width);
    writeInt32(row.Format.Decimals);
    writeByte(row.Operand);
    writeInt32(row.Index);
    writeByte(row.Missing);
    writeInt32(row.Resolved ? 1 : 0);
}

TMgRowContent TMgRecordStream::readRow()
{
    TMgRowContent row;
    row.Text = readStringIndex();
    row.Alias = readStringIndex();
    row.Name = readStringIndex();
    row.Codes = readStringIndex();
    row.Format.FormatId = readInt32();
    row.Format.Width = readInt32();
    row.Format.Decimals = readInt32();
    row.Operand = readByte();
    row.Index = readInt32();
    row.Missing = readByte();
    // Flags are written as 1 or 0; any other stored value reads as false.
    row.Resolved = readInt32() == 1;
    return row;
}

TMgRecordStream::RowView TMgRecordStream::readExpressionView()
{
    // readRowView reads no link, so this adds it for an expression record; readFormattedFieldView
    // reads its own fields first instead.
    RowView row = readRowView();
    readLink();
    return row;
}

TMgRecordStream::RowView TMgRecordStream::readRowView()
{
    RowView row;
    row.Text = &getString(readInt32());
    // Unlike the other strings, the alias keeps its index beside its text.
    row.AliasIndex = readInt32();
    row.Alias = &getString(row.AliasIndex);
    row.Name = &getString(readInt32());
    row.Codes = &getString(readInt32());
    row.Format.FormatId = readInt32();
    row.Format.Width = readInt32();
    row.Format.Decimals = readInt32();
    row.Operand = readByte();
    row.Index = readInt32();
    row.Missing = readByte();
    row.Resolved = readInt32() == 1;
    return row;
}

void TMgRecordStream::writeExpression(TMgRecordKind kind, const TMgRowContent& row)
{
    writeHeader(kind, kRowBytes, m_reader.ReadPos);
    writeRow(row);
    writeLink();
}

TMgRowContent TMgRecordStream::readExpression()
{
    TMgRowContent row = readRow();
    readLink();
    return row;
}

void TMgRecordStream::updateExpression(int32_t index, uint8_t missing, bool resolved)
{
    // Must start at an expression record's header: the header is read, the 29 bytes before Index
    // are skipped, Index, Missing and Resolved are overwritten in place, and reading the link
    // leaves the stream at the next record.
    readHeader();
    m_pos += 29; // Text, Alias, Name, Codes, Format and Operand stay
    writeInt32(index);
    writeByte(missing);
    writeInt32(resolved ? 1 : 0);
    readLink();
}

void TMgRecordStream::writeFormattedField(
    const TMgRowContent& row, bool output, bool condition, uint16_t blockIndex)
{
    writeHeader(TMgRecordKind::CallHead, kCallHeadBytes, m_reader.ReadPos);
    writeRow(row);
    writeInt32(output ? 1 : 0);
    writeInt32(condition ? 1 : 0);
    writeUInt16(blockIndex);
    writeLink();
}

TMgRecordStream::CallHead TMgRecordStream::readFormattedField()
{
    CallHead head;
    head.Row = readRow();
    head.Output = readInt32() == 1;
    head.Condition = readInt32() == 1;
    head.BlockIndex = readUInt16();
    readLink();
    return head;
}

void TMgRecordStream::writeCall(const TMgCallRecord& call)
{
    writeHeader(TMgRecordKind::Call, kCallBytes, m_reader.ReadPos);
    writeInt32(call.FunctionId);
    writeInt32(call.ArgCount);
    writeInt32(call.IifId);
    writeInt32(call.ArgIndex);
    writeInt32(call.ParentId);
    writeLink();
}

TMgRecordStream::CallHeadView TMgRecordStream::readFormattedFieldView()
{
    CallHeadView head;
    head.Row = readRowView();
    head.Output = readInt32() == 1;
    head.Condition = readInt32() == 1;
    head.BlockIndex = readUInt16();
    readLink();
    return head;
}

TMgCallRecord TMgRecordStream::readCall()
{
    TMgCallRecord call;
    call.FunctionId = readInt32();
    call.ArgCount = readInt32();
    call.IifId = readInt32();
    call.ArgIndex = readInt32();
    call.ParentId = readInt32();
    readLink();
    return call;
}

} // namespace mg
