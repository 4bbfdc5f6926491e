#pragma once

// The compiled form of a template: a binary stream of records in memory. Literal text is never
// stored, only the template position up to which it runs; strings live in a table of their own.
// Every record is framed as kind, position, size (payload + 4), payload and a link to its own
// start, all integers 32-bit little-endian.

#include "merge/mgconsts.h"
#include "merge/scan/mgtemplatereader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mg
{

enum class TMgRecordKind : int32_t {
    OpenMarker = -9999,
    CloseMarker = -10000,
    TextRun = -5,
    CopyBlock = -10,
    ModeOn = -6,
    ModeOff = -7,
    String = -16,
    Scan = -3,
    ScanWhile = -21,
    ScanEntry = -11,
    ScanFooter = -12,
    EndScan = -4,
    BlockEnd = -24,
    If = -23,
    ScanBodyEnd = -22,
    Spare = -26,
    // Operand records carry the token kind of their tag.
    Name = 0,
    Number = 2,
    StringLiteral = 3,
    Boolean = 4,
    Date = 5,
    DotField = -1,
    ColonField = -2,
    CallHead = -13,
    Call = -15,
    CallEnd = -14,
    FontTableMark = -17,
    ColorTableMark = -18,
    StyleSheetMark = -19,
    InfoMark = -20,
};

bool isOperandKind(TMgRecordKind kind);
// IF chains and scans: asked for every record a block's look-ahead passes, so one bit test.
inline bool isBlockKind(TMgRecordKind kind)
{
    constexpr uint32_t kBlocks = (1u << (31 - 3)) | (1u << (31 - 21)) | (1u << (31 - 11)) | (1u << (31 - 12))
        | (1u << (31 - 4)) | (1u << (31 - 23)) | (1u << (31 - 24));
    // In unsigned arithmetic: a malformed stream's kind may be any number.
    const uint32_t k = static_cast<uint32_t>(static_cast<int32_t>(kind)) + 31u;
    return k < 32 && ((kBlocks >> k) & 1u) != 0;
}

// One operand or call head.
struct TMgRowContent {
    std::string Text; // the tag as written, delimiters in their RTF form; empty in a call head
    std::string Alias; // data-set alias of a field reference
    std::string Name; // variable name, field name or literal; a call head's expression text
    std::string Codes; // RTF codes split off from inside the tag
    int32_t Index = -1; // field index once resolved; a call head's function id
    TMgFormatSpec Format;
    uint8_t Operand = 1;
    uint8_t Missing = 1;
    bool Resolved = false;
    bool operator==(const TMgRowContent&) const = default;
};

// The blocks of IF and SCAN records.
struct TMgBlockRecord {
    std::string Codes;
    std::string TrailCodes;
    uint16_t BlockIndex = 0;
    bool ElseBranch = false;
};

// A block record to write: its texts where the compiler has them, copied into the table once.
struct TMgBlockTexts {
    std::string_view Codes;
    std::string_view TrailCodes;
    uint16_t BlockIndex = 0;
    bool ElseBranch = false;
};

struct TMgProgram;
struct TMgInstruction;

// The texts records index, numbered in the order they are added. A text is copied into a block of
// room that never moves, so it stays where it is while the table grows and goes with the table
// when the table is moved; a template's texts take one block, and no text takes room of its own.
class TMgStringTable
{
public:
    TMgStringTable() = default;
    // The blocks go with the texts: the table moved from is left empty, with no room.
    TMgStringTable(TMgStringTable&& other) noexcept;
    TMgStringTable& operator=(TMgStringTable&& other) noexcept;

    // Empty; the block of room being filled is kept, to be filled again.
    void clear()
    {
        m_texts.clear();
        m_fullBlocks.clear();
        m_free = m_block ? m_block.get() : m_none;
        m_left = m_blockSize;
    }
    // Room for about this many more texts of this many bytes in all.
    void reserve(size_t entries, size_t bytes);
    // Room for a text of size bytes at the end of the table, for the caller to fill. Inlined: every
    // record's texts are added.
    [[gnu::always_inline]] char* add(size_t size)
    {
        if (size > m_left) [[unlikely]]
            newBlock(size);
        char* const at = m_free;
        m_free += size;
        m_left -= size;
        m_texts.emplace_back(at, size);
        return at;
    }
    [[gnu::always_inline]] void add(std::string_view text)
    {
        char* const at = add(text.size());
        if (!text.empty())
            std::memcpy(at, text.data(), text.size());
    }
    // A text that lives longer than any table, such as a literal: viewed where it stands.
    [[gnu::always_inline]] void addLasting(std::string_view text) { m_texts.push_back(text); }
    size_t size() const { return m_texts.size(); }
    const std::string_view& operator[](size_t index) const { return m_texts[index]; }
    const std::string_view* data() const { return m_texts.data(); }
    const std::string_view* begin() const { return m_texts.data(); }
    const std::string_view* end() const { return m_texts.data() + m_texts.size(); }
    // The same texts in the same order, wherever each is kept.
    bool operator==(const TMgStringTable& other) const { return std::ranges::equal(*this, other); }

private:
    void newBlock(size_t size);
    std::vector<std::string_view> m_texts;
    std::unique_ptr<char[]> m_block; // the block being filled
    size_t m_blockSize = 0;
    std::vector<std::unique_ptr<char[]>> m_fullBlocks;
    // An empty table's room is none, at a place that holds no text.
    char* m_free = m_none;
    size_t m_left = 0;
    static inline char m_none[1] = {};
};

// A program made record by record, from records as they are framed: as the compiler writes them,
// or as decoding reads a stream back. Both ways run the same steps, so both make the same program.
class TMgProgramBuilder
{
public:
    // A new program of about this many records. strings: the table the records index, as it grows
    // while they are written; with it, the call groups' steps are made as their records come, so
    // finishing reads the records no more.
    void start(size_t records, const TMgStringTable* strings = nullptr);
    // One record as framed (kind, template position, size, payload) starting at recordPos. False
    // for a record no program holds (a kind never written, a size not its kind's).
    bool add(const char* frame, int32_t recordPos);
    // As add, from the kind the frame holds: a writer that knows it tells it.
    bool add(TMgRecordKind kind, const char* frame, int32_t recordPos);
    // A text run's record, as add makes it from its frame.
    void addTextRun(int32_t recordPos, int32_t pos);
    // A field tag's record outside any call group (kind DotField or ColonField, its four texts
    // from firstText on), as add makes it from its frame.
    void addFieldTag(
        TMgRecordKind kind, int32_t recordPos, int32_t pos, int32_t firstText, const TMgFormatSpec& format);
    bool inCall() const { return m_openCall != SIZE_MAX; }
    // The last record, a text run, now runs on to pos.
    void moveLastTo(int32_t pos);
    // The program once its close marker came, else null; the builder is empty after. The strings
    // are the table the records index and must live as long as the program.
    std::shared_ptr<const TMgProgram> finish(
        std::string_view records, const TMgStringTable* strings);
    void drop() { m_program.reset(); }
    bool building() const { return m_program != nullptr && !m_ended; }

private:
    struct OpenBranch {
        uint32_t Index;
        uint32_t BlocksThrough; // block records up to and including the IF
    };
    // A step of the open call group, from its record's payload.
    void addStep(TMgRecordKind kind, const char* body, bool field);
    void closeCall(size_t end, const char* frame);
    // Chains for finishing: text runs from the last back through Then, and the instructions that
    // have codes in their order through FieldRef (both -1 at the end).
    void chainText(TMgInstruction& in, size_t i);
    void chainCoded(TMgInstruction* code, size_t i);
    int32_t m_lastText = -1;
    int32_t m_firstCoded = -1;
    int32_t m_lastCoded = -1;
    std::shared_ptr<TMgProgram> m_program;
    const TMgStringTable* m_strings = nullptr;
    // The open call group: where its steps and field steps start in the program's arrays, whether
    // the calls can run it (no field already looked up) and the function its last call runs.
    size_t m_openStep = 0;
    size_t m_openField = 0;
    bool m_openSound = true;
    int32_t m_openFunction = 0; // the group's last call: the function it runs
    // Each decoded call's stretches of the arrays, made spans once the arrays stop growing.
    struct CallStretch {
        uint32_t Slot;
        uint32_t Step, Steps;
        uint32_t Field, Fields;
    };
    // A template holds a few calls: room of their own only past those.
    CallStretch m_nearStretches[16];
    std::vector<CallStretch> m_farStretches;
    size_t m_stretchCount = 0;
    const CallStretch& stretchAt(size_t k) const
    {
        return k < std::size(m_nearStretches) ? m_nearStretches[k]
                                              : m_farStretches[k - std::size(m_nearStretches)];
    }
    // IFs open at once: a template nests a few, room of their own only past those.
    OpenBranch m_nearBranches[32];
    std::vector<OpenBranch> m_farBranches;
    size_t m_openBranches = 0;
    uint32_t m_blocks = 0;
    uint16_t m_maxBlock = 0;
    bool m_ended = false;
    size_t m_openCall = SIZE_MAX;
};

struct TMgCallRecord {
    int32_t FunctionId = 0;
    int32_t ArgCount = 0;
    int32_t IifId = 0;
    int32_t ArgIndex = 0;
    int32_t ParentId = 0;
};

class TMgRecordStream
{
public:
    // The stream records the reader's ReadPos with every record and sets it back while reading.
    explicit TMgRecordStream(TemplateReader& reader);

    void create();
    void free();
    // As free, keeping the room of the bytes for the next run to adopt or write into.
    void forget();
    void rewind();

    // A string's index in the table; every record's texts are added, so kept inline.
    int32_t addString(std::string_view s)
    {
        m_strings.add(s);
        return lastStringIndex();
    }
    // The text stays where it is until the table is dropped; the reference to it is valid until
    // a string is added.
    const std::string_view& getString(int32_t index) const
    {
        // Read for every tag of every row: kept inline.
        if (index < 0)
            return kNoString;
        size_t at = static_cast<size_t>(index);
        if (m_frozen) {
            if (at < m_frozen->size())
                return (*m_frozen)[at];
            at -= m_frozen->size();
        }
        return at < m_strings.size() ? m_strings[at] : kNoString;
    }

    // The compiled form kept for later runs: its bytes and its strings. A run on a kept form gets
    // its own copy of the bytes (field lookups are stored in them) and shares the strings; strings
    // added during the run go into a table of its own.
    // A copy of the records, valid until the next call.
    const std::string& bytes() const
    {
        m_bytes.assign(view());
        return m_bytes;
    }
    std::string_view view() const { return { m_data.get(), m_size }; }
    std::shared_ptr<const TMgStringTable> freezeStrings();
    void adopt(const std::string& bytes, std::shared_ptr<const TMgStringTable> strings);

    // The program of the records written since create, made as they were written; null when the
    // stream was written otherwise than at its end or does not hold a whole template.
    std::shared_ptr<const TMgProgram> takeProgram(const TMgStringTable* strings);

    // Writers.
    void writeOpenMarker() { writeEmpty(TMgRecordKind::OpenMarker); }
    void writeCloseMarker() { writeEmpty(TMgRecordKind::CloseMarker); }
    void writeTextBlock() { writeTextBlockTo(m_reader.ReadPos); }
    // The text run up to the template position pos: a run written last goes on to it.
    void writeTextBlockTo(int32_t pos);
    void writeCopyBlock() { writeEmpty(TMgRecordKind::CopyBlock); }
    void writeModeOn() { writeEmpty(TMgRecordKind::ModeOn); }
    void writeModeOff() { writeEmpty(TMgRecordKind::ModeOff); }
    void writeMark(TMgRecordKind kind) { writeEmpty(kind); }
    void writeStringRecord(const std::string& s);
    void writeBlock(TMgRecordKind kind, const TMgBlockTexts& block);
    void writeScanBodyEnd(uint16_t blockIndex);
    void writeSpare(uint16_t value);
    void writeExpression(TMgRecordKind kind, const TMgRowContent& row);
    // An operand step of a call: the row of writeExpression with only its alias and name set.
    void writeOperandStep(TMgRecordKind kind, const std::string& alias, const std::string& name);
    // The row of a single-operand tag written from its texts where they stand, as writeExpression
    // writes it: the tag as written between its two document backslashes, the alias (in upper case
    // when longer than one character), the name, the codes and the format.
    void writeOperandTag(TMgRecordKind kind, std::string_view rawTag, std::string_view alias,
        std::string_view name, const std::string& codes, const TMgFormatSpec& format);
    void writeFormattedField(const TMgRowContent& row, bool output, bool condition, uint16_t blockIndex);
    // writeOperandStep of texts where they stand, the alias put in upper case when longer than one
    // character.
    void writeOperandStepView(TMgRecordKind kind, std::string_view alias, std::string_view name);
    // The head writeFormattedField writes for a call: no text or alias, the name and codes given,
    // the call's function and format.
    void writeCallHead(std::string_view name, std::string_view codes, int32_t functionId,
        const TMgFormatSpec& format, bool output, bool condition, uint16_t blockIndex);
    // The head of a call known whole as it is written (a condition, a command's aggregate): the
    // call's text and function, nothing else of the row set, no output.
    void writeKnownCallHead(std::string_view callText, int32_t functionId, bool condition, uint16_t blockIndex)
    {
        writeCallHead(callText, {}, functionId, TMgFormatSpec(), false, condition, blockIndex);
    }
    void writeConditionHead(std::string_view callText, int32_t functionId, uint16_t blockIndex)
    {
        writeKnownCallHead(callText, functionId, true, blockIndex);
    }
    void writeCallEnd() { writeEmpty(TMgRecordKind::CallEnd); }
    void writeCall(const TMgCallRecord& call);

    // Readers: the frame first, then the payload of its kind (each reads the link at the end).
    TMgRecordKind readHeader()
    {
        PrevPos = m_reader.ReadPos;
        if (m_pos >= 0 && static_cast<uint64_t>(m_pos) + 12 <= m_size) [[likely]] {
            // The whole frame is in the stream: one bounds test for its three integers.
            uint32_t frame[3];
            std::memcpy(frame, m_data.get() + m_pos, 12);
            if constexpr (std::endian::native == std::endian::big)
                for (uint32_t& u : frame)
                    u = __builtin_bswap32(u);
            m_pos += 12;
            LastKind = static_cast<TMgRecordKind>(static_cast<int32_t>(frame[0]));
            m_reader.ReadPos = static_cast<int32_t>(frame[1]);
            RecordSize = static_cast<int32_t>(frame[2]);
            return LastKind;
        }
        LastKind = static_cast<TMgRecordKind>(readInt32());
        m_reader.ReadPos = readInt32();
        RecordSize = readInt32();
        return LastKind;
    }
    void readLink() { LastLink = readInt32(); }
    void skipRecord(); // passes over payload and link by the record's size
    std::string readStringRecord();
    // The same text left in the string table (valid until a string is added).
    const std::string_view& readStringRecordView()
    {
        const std::string_view& s = getString(readInt32());
        readLink();
        return s;
    }
    TMgBlockRecord readBlock(TMgRecordKind kind);
    // A block record whose codes stay in the string table, as readExpressionView.
    struct BlockView {
        const std::string_view* Codes = nullptr;
        const std::string_view* TrailCodes = nullptr;
        uint16_t BlockIndex = 0;
        bool ElseBranch = false;
    };
    BlockView readBlockView(TMgRecordKind kind)
    {
        BlockView block;
        block.Codes = &getString(readInt32());
        block.TrailCodes = &getString(readInt32());
        block.BlockIndex = readUInt16();
        if (kind == TMgRecordKind::If)
            block.ElseBranch = readInt32() == 1;
        readLink();
        return block;
    }
    uint16_t readScanBodyEnd();
    uint16_t readSpare();
    TMgRowContent readExpression();
    // An operand record whose texts stay in the string table (valid until a string is added).
    struct RowView {
        const std::string_view* Text = nullptr;
        const std::string_view* Alias = nullptr;
        const std::string_view* Name = nullptr;
        const std::string_view* Codes = nullptr;
        int32_t AliasIndex = -1;
        TMgFormatSpec Format;
        uint8_t Operand = 1;
        int32_t Index = -1;
        uint8_t Missing = 1;
        bool Resolved = false;
    };
    RowView readExpressionView();
    // The codes of an operand record or a call head, the other fields passed over: the stream
    // stands where readExpressionView or readFormattedFieldView would leave it.
    const std::string_view& readExpressionCodes();
    const std::string_view& readFormattedFieldCodes();
    // With the stream at the start of an operand record: stores a field lookup in place.
    void updateExpression(int32_t index, uint8_t missing, bool resolved);
    struct CallHead {
        TMgRowContent Row;
        bool Output = false;
        bool Condition = false;
        uint16_t BlockIndex = 0;
    };
    CallHead readFormattedField();
    // A call head whose texts stay in the string table, as readExpressionView.
    struct CallHeadView {
        RowView Row;
        bool Output = false;
        bool Condition = false;
        uint16_t BlockIndex = 0;
    };
    CallHeadView readFormattedFieldView();
    TMgCallRecord readCall();

    // The records written since the stream was made.
    size_t recordCount() const { return m_recordCount; }
    int64_t position() const { return m_pos; }
    void seek(int64_t pos) { m_pos = pos; }
    int64_t size() const { return static_cast<int64_t>(m_size); }

    TMgRecordKind LastKind = TMgRecordKind::OpenMarker;
    int32_t LastLink = 0;
    int32_t PrevPos = 0;
    int32_t RecordSize = 0;

private:
    // One record framed (kind, position, size, payload) before it goes into the stream: in a
    // buffer of its own, or where the stream's room makes it the next record (frameAtEnd).
    struct Framed {
        Framed(TMgRecordKind kind, int32_t position, int32_t payloadSize);
        Framed(char* room, TMgRecordKind kind, int32_t position, int32_t payloadSize);
        Framed(const Framed&) = delete;
        Framed& operator=(const Framed&) = delete;
        void int32(int32_t v);
        // Bytes packed beforehand, appended in one copy.
        template <size_t N> void append(const char (&bytes)[N])
        {
            std::memcpy(Bytes + Size, bytes, N);
            Size += N;
        }
        void uint16(uint16_t v);
        void byte(uint8_t v);
        bool inPlace() const { return Bytes != Own; }
        TMgRecordKind Kind;
        size_t Size = 0;
        char* Bytes;
        static constexpr size_t kMost = 80; // the largest record
        char Own[kMost];
    };
    // A record framed in the stream's room when the stream stands at its end with room for it.
    Framed frameAtEnd(TMgRecordKind kind, int32_t payloadSize)
    {
        return frameAtEnd(kind, payloadSize, m_reader.ReadPos);
    }
    Framed frameAtEnd(TMgRecordKind kind, int32_t payloadSize, int32_t position)
    {
        if (static_cast<size_t>(m_pos) == m_size && m_room - m_size >= Framed::kMost) [[likely]]
            return Framed(m_data.get() + m_size, kind, position, payloadSize);
        return Framed(kind, position, payloadSize);
    }
    void put(Framed& record); // adds the link and appends the record
    void writeEmpty(TMgRecordKind kind) { writeEmptyAt(kind, m_reader.ReadPos); }
    void writeEmptyAt(TMgRecordKind kind, int32_t position);
    void writeBytes(const char* bytes, size_t count);
    void writeInt32(int32_t v);
    void writeByte(uint8_t v);
    void writeRow(Framed& record, const TMgRowContent& row);
    // A row's string-table indexes, then the rest of the row as it stands.
    struct RowTexts {
        int32_t Text, Alias, Name, Codes;
    };
    void writeRowFields(Framed& record, const RowTexts& texts, const TMgRowContent& row);
    // An operand step's record, its four texts added from firstText on.
    void writeStepRow(TMgRecordKind kind, int32_t firstText);
    int32_t readInt32()
    {
        if (m_pos >= 0 && static_cast<uint64_t>(m_pos) + 4 <= m_size) [[likely]] {
            uint32_t u;
            std::memcpy(&u, m_data.get() + m_pos, 4);
            m_pos += 4;
            if constexpr (std::endian::native == std::endian::big)
                u = __builtin_bswap32(u);
            return static_cast<int32_t>(u);
        }
        return readInt32Tail();
    }
    int32_t readInt32Tail(); // a record cut short reads zeros past the end
    uint16_t readUInt16()
    {
        const uint16_t lo = readByte();
        const uint16_t hi = readByte();
        return static_cast<uint16_t>(lo | (hi << 8));
    }
    uint8_t readByte()
    {
        const size_t pos = static_cast<size_t>(m_pos);
        const uint8_t b = pos < m_size ? static_cast<uint8_t>(m_data[pos]) : 0;
        m_pos += 1;
        return b;
    }
    std::string readStringIndex() { return std::string(getString(readInt32())); }
    TMgRowContent readRow();
    RowView readRowView();

    // The index the next string added takes.
    int32_t nextStringIndex() const
    {
        const size_t frozen = m_frozen ? m_frozen->size() : 0;
        return static_cast<int32_t>(frozen + m_strings.size());
    }
    int32_t lastStringIndex() const { return nextStringIndex() - 1; }

    static const std::string_view kNoString;

    TemplateReader& m_reader;
    // The records up to m_size, and room made ahead for the next ones: written whole, never
    // filled first.
    void makeRoom(size_t room);
    std::unique_ptr<char[]> m_data;
    size_t m_room = 0;
    size_t m_size = 0;
    mutable std::string m_bytes;
    int64_t m_pos = 0;
    size_t m_recordCount = 0;
    std::shared_ptr<const TMgStringTable> m_frozen;
    TMgStringTable m_strings;
    TMgProgramBuilder m_program;
};

} // namespace mg
