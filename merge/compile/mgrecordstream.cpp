#include "merge/compile/mgrecordstream.h"

#include "merge/compile/mgprogrambuild.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace mg
{

namespace
{
constexpr int32_t kRowBytes = 38;
constexpr int32_t kCallHeadBytes = kRowBytes + 10;
constexpr int32_t kBlockBytes = 10;
constexpr int32_t kIfBytes = 14;
constexpr int32_t kCallBytes = 20;
constexpr size_t kInitialSize = 1000;

// The text of an operand step (its tag's backslashes, no tag) and the empty text, the same for
// every record: the table views them where they stand.
constexpr std::string_view kStepText = "\\\\\\\\";
constexpr std::string_view kEmptyText = "";

// An alias as the string table keeps it: upper-cased A to Z, one of a single letter as written.
[[gnu::always_inline]] inline void addAlias(TMgStringTable& strings, std::string_view alias)
{
    char* const upper = strings.add(alias.size());
    for (size_t i = 0; i < alias.size(); ++i) {
        const char c = alias[i];
        upper[i] = alias.size() > 1 && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
}

} // namespace

TMgStringTable::TMgStringTable(TMgStringTable&& other) noexcept
{
    *this = std::move(other);
}

TMgStringTable& TMgStringTable::operator=(TMgStringTable&& other) noexcept
{
    m_texts = std::move(other.m_texts);
    m_block = std::move(other.m_block);
    m_fullBlocks = std::move(other.m_fullBlocks);
    m_blockSize = std::exchange(other.m_blockSize, 0);
    m_free = std::exchange(other.m_free, m_none);
    m_left = std::exchange(other.m_left, 0);
    other.m_texts.clear();
    other.m_fullBlocks.clear();
    return *this;
}

void TMgStringTable::reserve(size_t entries, size_t bytes)
{
    m_texts.reserve(entries);
    if (bytes > m_left)
        newBlock(bytes);
}

void TMgStringTable::newBlock(size_t size)
{
    // The block filled so far stays: the texts in it are viewed where they stand.
    if (m_block && m_free != m_block.get())
        m_fullBlocks.push_back(std::move(m_block));
    m_blockSize = std::max({ size, 2 * m_blockSize, size_t { 256 } });
    m_block = std::make_unique_for_overwrite<char[]>(m_blockSize);
    m_free = m_block.get();
    m_left = m_blockSize;
}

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

void TMgRecordStream::create()
{
    // A template's records take about as many bytes as its text, and a string for every tenth
    // byte or so: room for both is made once.
    const size_t length = static_cast<size_t>(std::max(m_reader.length(), 0));
    m_size = 0;
    makeRoom(std::max(kInitialSize, length + length / 2));
    m_pos = 0;
    m_recordCount = 0;
    m_frozen.reset();
    // The texts are mostly pieces of the tags, with a few marks around them.
    m_strings.clear();
    m_strings.reserve(length / 12 + 16, length / 2 + 64);
    // About a record for every 30 bytes of template.
    m_program.start(length / 24 + 16, &m_strings);
    LastLink = 0;
    LastKind = TMgRecordKind::OpenMarker;
}

void TMgRecordStream::free()
{
    m_data.reset();
    m_room = 0;
    m_size = 0;
    m_bytes = std::string();
    m_pos = 0;
    m_recordCount = 0;
    m_frozen.reset();
    m_strings.clear();
    m_program.drop();
    LastLink = 0;
    LastKind = TMgRecordKind::OpenMarker;
}

void TMgRecordStream::forget()
{
    m_size = 0;
    m_pos = 0;
    m_recordCount = 0;
    m_frozen.reset();
    m_strings.clear();
    m_program.drop();
    LastLink = 0;
    LastKind = TMgRecordKind::OpenMarker;
}

void TMgRecordStream::rewind()
{
    m_pos = 0;
    LastKind = TMgRecordKind::OpenMarker;
    PrevPos = 0;
    LastLink = 0;
}

std::shared_ptr<const TMgStringTable> TMgRecordStream::freezeStrings()
{
    if (!m_frozen) {
        // The program made while writing reads the table as it grows: records after this point
        // would index texts it no longer holds, so such a stream is left to decoding.
        if (m_program.building())
            m_program.drop();
        m_frozen = std::make_shared<const TMgStringTable>(std::move(m_strings));
    }
    return m_frozen;
}

std::shared_ptr<const TMgProgram> TMgRecordStream::takeProgram(const TMgStringTable* strings)
{
    return m_program.finish(view(), strings);
}

void TMgRecordStream::adopt(const std::string& bytes, std::shared_ptr<const TMgStringTable> strings)
{
    m_size = 0;
    makeRoom(bytes.size() + Framed::kMost);
    if (!bytes.empty())
        std::memcpy(m_data.get(), bytes.data(), bytes.size());
    m_size = bytes.size();
    m_pos = 0;
    m_recordCount = 0;
    m_frozen = std::move(strings);
    m_strings.clear();
    m_program.drop();
    LastLink = 0;
    LastKind = TMgRecordKind::OpenMarker;
}

// ----- primitives -----

// Room for at least room bytes, the records kept.
void TMgRecordStream::makeRoom(size_t room)
{
    if (room <= m_room)
        return;
    auto more = std::make_unique_for_overwrite<char[]>(room);
    if (m_size > 0)
        std::memcpy(more.get(), m_data.get(), m_size);
    m_data = std::move(more);
    m_room = room;
}

// Records are written at the stream's end but for the few a later record updates in place.
void TMgRecordStream::writeBytes(const char* bytes, size_t count)
{
    const size_t pos = static_cast<size_t>(m_pos);
    const size_t end = pos + count;
    if (end > m_room)
        makeRoom(std::max(end + Framed::kMost, 2 * m_room));
    if (pos > m_size)
        std::memset(m_data.get() + m_size, 0, pos - m_size); // a gap reads as zeros
    std::memcpy(m_data.get() + pos, bytes, count);
    m_size = std::max(m_size, end);
    m_pos = static_cast<int64_t>(end);
}

void TMgRecordStream::writeInt32(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    const char bytes[4] = { static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
        static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF) };
    writeBytes(bytes, 4);
}

void TMgRecordStream::writeByte(uint8_t v)
{
    const char byte = static_cast<char>(v);
    writeBytes(&byte, 1);
}

const std::string_view TMgRecordStream::kNoString;

int32_t TMgRecordStream::readInt32Tail()
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t pos = static_cast<size_t>(m_pos + i);
        const uint8_t b = pos < m_size ? static_cast<uint8_t>(m_data[pos]) : 0;
        u |= static_cast<uint32_t>(b) << (8 * i);
    }
    m_pos += 4;
    return static_cast<int32_t>(u);
}

// ----- frame -----

namespace
{

// Little-endian whatever the machine. Fields are stored into a buffer of the caller's and the
// buffer appended once: stores through the frame's own pointer make each one read it back.
void storeInt32(char* at, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    if constexpr (std::endian::native == std::endian::big)
        u = __builtin_bswap32(u);
    std::memcpy(at, &u, 4);
}

void storeFrame(char* at, TMgRecordKind kind, int32_t position, int32_t payloadSize)
{
    char head[12];
    storeInt32(head, static_cast<int32_t>(kind));
    storeInt32(head + 4, position);
    storeInt32(head + 8, payloadSize + 4);
    std::memcpy(at, head, sizeof head);
}

} // namespace

// A record is framed in a buffer of its own and goes into the stream with one append.
TMgRecordStream::Framed::Framed(TMgRecordKind kind, int32_t position, int32_t payloadSize)
    : Kind(kind)
    , Bytes(Own)
{
    storeFrame(Bytes, kind, position, payloadSize);
    Size = 12;
}

TMgRecordStream::Framed::Framed(char* room, TMgRecordKind kind, int32_t position, int32_t payloadSize)
    : Kind(kind)
    , Bytes(room)
{
    storeFrame(Bytes, kind, position, payloadSize);
    Size = 12;
}

void TMgRecordStream::Framed::int32(int32_t v)
{
    // Little-endian whatever the machine: one store where the machine is little-endian.
    uint32_t u = static_cast<uint32_t>(v);
    if constexpr (std::endian::native == std::endian::big)
        u = __builtin_bswap32(u);
    std::memcpy(Bytes + Size, &u, 4);
    Size += 4;
}

void TMgRecordStream::Framed::uint16(uint16_t v)
{
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap16(v);
    std::memcpy(Bytes + Size, &v, 2);
    Size += 2;
}

void TMgRecordStream::Framed::byte(uint8_t v)
{
    Bytes[Size++] = static_cast<char>(v);
}

// Inlined where each record is written: a writer's kind is mostly known there, and what the
// builder makes of it is then settled when the writer is compiled.
[[gnu::always_inline]] inline void TMgRecordStream::put(Framed& record)
{
    record.int32(LastLink);
    const auto pos = static_cast<size_t>(m_pos);
    if (record.inPlace()) [[likely]] {
        // Framed where it stands: the stream only grows over it.
        m_size = pos + record.Size;
        m_pos = static_cast<int64_t>(m_size);
    } else {
        // A record written over others: the records are no longer the ones built.
        if (pos != m_size)
            m_program.drop();
        writeBytes(record.Bytes, record.Size);
    }
    // Its instruction is made with it, while the record is at hand.
    if (m_program.building()
        && (pos > static_cast<size_t>(INT32_MAX) || !m_program.add(record.Kind, record.Bytes, static_cast<int32_t>(pos))))
        m_program.drop();
    ++m_recordCount;
    LastLink = static_cast<int32_t>(m_pos);
    LastKind = record.Kind;
}

void TMgRecordStream::writeEmptyAt(TMgRecordKind kind, int32_t position)
{
    Framed record = frameAtEnd(kind, 0, position);
    put(record);
}

void TMgRecordStream::skipRecord()
{
    m_pos += RecordSize;
}

// ----- records -----

void TMgRecordStream::writeTextBlockTo(int32_t pos)
{
    if (LastKind == TMgRecordKind::TextRun) {
        // Consecutive runs are one record: move its end to the position, in place.
        if (m_program.building())
            m_program.moveLastTo(pos);
        storeInt32(m_data.get() + (m_pos - 12), pos);
        return;
    }
    const auto at = static_cast<size_t>(m_pos);
    if (at != m_size || m_room - at < Framed::kMost || at > static_cast<size_t>(INT32_MAX)
        || !m_program.building()) [[unlikely]] {
        writeEmptyAt(TMgRecordKind::TextRun, pos);
        return;
    }
    // The most frequent record, framed and made an instruction as put does, in place.
    char* const frame = m_data.get() + at;
    storeFrame(frame, TMgRecordKind::TextRun, pos, 0);
    storeInt32(frame + 12, LastLink);
    m_program.addTextRun(static_cast<int32_t>(at), pos);
    m_size = at + 16;
    m_pos = static_cast<int64_t>(m_size);
    ++m_recordCount;
    LastLink = static_cast<int32_t>(m_pos);
    LastKind = TMgRecordKind::TextRun;
}

void TMgRecordStream::writeStringRecord(const std::string& s)
{
    Framed record = frameAtEnd(TMgRecordKind::String, 4);
    record.int32(addString(s));
    put(record);
}

std::string TMgRecordStream::readStringRecord()
{
    std::string s = readStringIndex();
    readLink();
    return s;
}

void TMgRecordStream::writeBlock(TMgRecordKind kind, const TMgBlockTexts& block)
{
    const bool isIf = kind == TMgRecordKind::If;
    Framed record = frameAtEnd(kind, isIf ? kIfBytes : kBlockBytes);
    m_strings.add(block.Codes);
    m_strings.add(block.TrailCodes);
    const int32_t trail = lastStringIndex();
    record.int32(trail - 1);
    record.int32(trail);
    record.uint16(block.BlockIndex);
    if (isIf)
        record.int32(block.ElseBranch ? 1 : 0);
    put(record);
}

TMgBlockRecord TMgRecordStream::readBlock(TMgRecordKind kind)
{
    const BlockView view = readBlockView(kind);
    return { std::string(*view.Codes), std::string(*view.TrailCodes), view.BlockIndex, view.ElseBranch };
}

void TMgRecordStream::writeScanBodyEnd(uint16_t blockIndex)
{
    Framed record = frameAtEnd(TMgRecordKind::ScanBodyEnd, 2);
    record.uint16(blockIndex);
    put(record);
}

uint16_t TMgRecordStream::readScanBodyEnd()
{
    const uint16_t v = readUInt16();
    readLink();
    return v;
}

void TMgRecordStream::writeSpare(uint16_t value)
{
    Framed record = frameAtEnd(TMgRecordKind::Spare, 2);
    record.uint16(value);
    put(record);
}

uint16_t TMgRecordStream::readSpare()
{
    return readScanBodyEnd();
}

void TMgRecordStream::writeRow(Framed& record, const TMgRowContent& row)
{
    // The string table numbers its entries in the order they are added.
    const int32_t text = addString(row.Text);
    const int32_t alias = addString(row.Alias);
    const int32_t name = addString(row.Name);
    const int32_t codes = addString(row.Codes);
    writeRowFields(record, { text, alias, name, codes }, row);
}

namespace
{

// A row's fields in their record order, packed in a buffer of the caller's so the stores need not
// be read back through the record's frame.
void packRow(char (&row)[kRowBytes], const int32_t (&texts)[4], const TMgFormatSpec& format, uint8_t operand,
    int32_t index, uint8_t missing, bool resolved)
{
    for (size_t i = 0; i < 4; ++i)
        storeInt32(row + 4 * i, texts[i]);
    storeInt32(row + 16, format.FormatId);
    storeInt32(row + 20, format.Width);
    storeInt32(row + 24, format.Decimals);
    row[28] = static_cast<char>(operand);
    storeInt32(row + 29, index);
    row[33] = static_cast<char>(missing);
    storeInt32(row + 34, resolved ? 1 : 0);
}

} // namespace

void TMgRecordStream::writeRowFields(Framed& record, const RowTexts& texts, const TMgRowContent& row)
{
    char packed[kRowBytes];
    packRow(packed, { texts.Text, texts.Alias, texts.Name, texts.Codes }, row.Format, row.Operand, row.Index,
        row.Missing, row.Resolved);
    record.append(packed);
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
    row.Resolved = readInt32() == 1;
    return row;
}

TMgRecordStream::RowView TMgRecordStream::readExpressionView()
{
    RowView row = readRowView();
    readLink();
    return row;
}

const std::string_view& TMgRecordStream::readExpressionCodes()
{
    m_pos += 12; // Text, Alias, Name
    const std::string_view& codes = getString(readInt32());
    m_pos += kRowBytes - 16;
    readLink();
    return codes;
}

const std::string_view& TMgRecordStream::readFormattedFieldCodes()
{
    m_pos += 12;
    const std::string_view& codes = getString(readInt32());
    m_pos += kCallHeadBytes - 16;
    readLink();
    return codes;
}

TMgRecordStream::RowView TMgRecordStream::readRowView()
{
    RowView row;
    if (m_pos >= 0 && static_cast<uint64_t>(m_pos) + kRowBytes <= m_size) [[likely]] {
        // The whole row is in the stream: its fields read where they stand, one bounds test.
        const char* const at = m_data.get() + m_pos;
        auto int32At = [at](size_t offset) {
            uint32_t u;
            std::memcpy(&u, at + offset, 4);
            if constexpr (std::endian::native == std::endian::big)
                u = __builtin_bswap32(u);
            return static_cast<int32_t>(u);
        };
        row.Text = &getString(int32At(0));
        row.AliasIndex = int32At(4);
        row.Alias = &getString(row.AliasIndex);
        row.Name = &getString(int32At(8));
        row.Codes = &getString(int32At(12));
        row.Format.FormatId = int32At(16);
        row.Format.Width = int32At(20);
        row.Format.Decimals = int32At(24);
        row.Operand = static_cast<uint8_t>(at[28]);
        row.Index = int32At(29);
        row.Missing = static_cast<uint8_t>(at[33]);
        row.Resolved = int32At(34) == 1;
        m_pos += kRowBytes;
        return row;
    }
    row.Text = &getString(readInt32());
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
    Framed record = frameAtEnd(kind, kRowBytes);
    writeRow(record, row);
    put(record);
}

void TMgRecordStream::writeOperandStep(TMgRecordKind kind, const std::string& alias, const std::string& name)
{
    // Written from the texts where they stand: no row is filled first.
    const int32_t first = nextStringIndex();
    m_strings.addLasting(kStepText);
    m_strings.add(alias);
    m_strings.add(name);
    m_strings.addLasting(kEmptyText);
    writeStepRow(kind, first);
}

void TMgRecordStream::writeStepRow(TMgRecordKind kind, int32_t firstText)
{
    // The fields of writeRowFields, of a row unresolved as a new one is.
    char packed[kRowBytes];
    packRow(packed, { firstText, firstText + 1, firstText + 2, firstText + 3 }, TMgFormatSpec(), 1, -1, 1, false);
    Framed record = frameAtEnd(kind, kRowBytes);
    record.append(packed);
    put(record);
}

void TMgRecordStream::writeOperandTag(TMgRecordKind kind, std::string_view rawTag, std::string_view alias,
    std::string_view name, const std::string& codes, const TMgFormatSpec& format)
{
    const int32_t first = nextStringIndex();
    // The tag between its two document backslashes.
    char* const text = m_strings.add(rawTag.size() + 4);
    std::memset(text, '\\', 2);
    if (!rawTag.empty())
        std::memcpy(text + 2, rawTag.data(), rawTag.size());
    std::memset(text + 2 + rawTag.size(), '\\', 2);
    addAlias(m_strings, alias);
    m_strings.add(name);
    m_strings.add(codes);
    // The fields of writeRowFields, of a row unresolved as a new one is.
    char packed[kRowBytes];
    packRow(packed, { first, first + 1, first + 2, first + 3 }, format, 1, -1, 1, false);
    const auto at = static_cast<size_t>(m_pos);
    if ((kind == TMgRecordKind::DotField || kind == TMgRecordKind::ColonField) && at == m_size
        && m_room - at >= Framed::kMost && at <= static_cast<size_t>(INT32_MAX) && m_program.building()
        && !m_program.inCall()) [[likely]] {
        // A field tag outside a call, the most frequent tag: framed in place and made an
        // instruction from its fields, as put and add do from its bytes.
        char* const frame = m_data.get() + at;
        storeFrame(frame, kind, m_reader.ReadPos, kRowBytes);
        std::memcpy(frame + 12, packed, kRowBytes);
        storeInt32(frame + 12 + kRowBytes, LastLink);
        m_program.addFieldTag(kind, static_cast<int32_t>(at), m_reader.ReadPos, first, format);
        m_size = at + 12 + kRowBytes + 4;
        m_pos = static_cast<int64_t>(m_size);
        ++m_recordCount;
        LastLink = static_cast<int32_t>(m_pos);
        LastKind = kind;
        return;
    }
    Framed record = frameAtEnd(kind, kRowBytes);
    record.append(packed);
    put(record);
}

void TMgRecordStream::writeOperandStepView(TMgRecordKind kind, std::string_view alias, std::string_view name)
{
    const int32_t first = nextStringIndex();
    m_strings.addLasting(kStepText);
    addAlias(m_strings, alias);
    m_strings.add(name);
    m_strings.addLasting(kEmptyText);
    writeStepRow(kind, first);
}

void TMgRecordStream::writeCallHead(std::string_view name, std::string_view codes, int32_t functionId,
    const TMgFormatSpec& format, bool output, bool condition, uint16_t blockIndex)
{
    const int32_t first = nextStringIndex();
    m_strings.addLasting(kEmptyText);
    m_strings.addLasting(kEmptyText);
    m_strings.add(name);
    m_strings.add(codes);
    // The fields of writeRowFields, of a head: its function's id, resolved.
    char packed[kRowBytes];
    packRow(packed, { first, first + 1, first + 2, first + 3 }, format, 0, functionId, 0, true);
    Framed record = frameAtEnd(TMgRecordKind::CallHead, kCallHeadBytes);
    record.append(packed);
    record.int32(output ? 1 : 0);
    record.int32(condition ? 1 : 0);
    record.uint16(blockIndex);
    put(record);
}

TMgRowContent TMgRecordStream::readExpression()
{
    TMgRowContent row = readRow();
    readLink();
    return row;
}

void TMgRecordStream::updateExpression(int32_t index, uint8_t missing, bool resolved)
{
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
    Framed record = frameAtEnd(TMgRecordKind::CallHead, kCallHeadBytes);
    writeRow(record, row);
    record.int32(output ? 1 : 0);
    record.int32(condition ? 1 : 0);
    record.uint16(blockIndex);
    put(record);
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
    Framed record = frameAtEnd(TMgRecordKind::Call, kCallBytes);
    char packed[20];
    storeInt32(packed, call.FunctionId);
    storeInt32(packed + 4, call.ArgCount);
    storeInt32(packed + 8, call.IifId);
    storeInt32(packed + 12, call.ArgIndex);
    storeInt32(packed + 16, call.ParentId);
    record.append(packed);
    put(record);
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
