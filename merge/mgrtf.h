#pragma once

// TMgRTF: the merge component a form holds. It merges the RTF template InFile against the data
// sets handed to a run, into OutFile or into a stream the caller supplies.
//
//   mg::TMgRTF rtf;
//   rtf.SetInFile("letter.rtf");
//   mg::MemoryStream out;
//   rtf.ExecuteToStream({&consumer}, out);   // out now holds exactly the merged letter
//
// Every failure raises one of the engine's errors (mgconsts.h); LastError keeps its text.

#include "merge/mgbasereport.h"
#include "merge/expr/mgexprrun.h"
#include "merge/format/mgformat.h"
#include "merge/mgpicture.h"
#include "merge/compile/mgprogram.h"
#include "merge/run/mgscans.h"
#include "merge/scan/mgtags.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace mg
{

class TMgRTF : public TMgBaseRTFReport, public TMgPictureSettings
{
public:
    TMgRTF();
    ~TMgRTF() override;

    std::function<void(TMgScanInfo& scanInfo)> OnScanBefore;
    std::function<void(TMgScanInfo& scanInfo)> OnScanRecord;
    std::function<void(TMgScanInfo& scanInfo)> OnScanEof;

    // Data sets shown in controls are paused while a run moves them.
    bool DisableControls() const { return m_disableControls; }
    void SetDisableControls(bool on) { m_disableControls = on; }

    const std::string& LastError() const { return m_lastError; }
    bool LastRunSucceeded() const { return m_lastRunSucceeded; }

    // Merges InFile into OutFile; the earlier OutFile is replaced only by a run that succeeds.
    void Execute(const std::vector<TMgDataSet*>& dataSets);
    // As Execute, then opens OutFile through OpenDocument.
    void ExecuteAndOpen(const std::vector<TMgDataSet*>& dataSets, int showCmd);
    // Merges InFile into the stream from its start; afterwards the stream holds exactly the
    // merged RTF and stands at 0. A failed run leaves the stream as it was.
    void ExecuteToStream(const std::vector<TMgDataSet*>& dataSets, ByteStream& stream);

    // Kind of a clean tag; for a value tag the tag becomes its leading token and format the
    // format function around it.
    TMgTagCode ClassifyTag(std::string& tag, TMgFormatSpec& format);

    // The value of the last condition run (a scan's while(...), IF(...), ELSIF(...)).
    bool ConditionResult() const { return m_conditionResult; }

    int ScanLevel() const override { return m_scans ? m_scans->Level : 0; }

    // Compiled templates are kept for the whole process, keyed by the template's bytes and every
    // setting the compile reads, so an engine created for each letter skips compiling one that
    // any engine compiled before. Forgetting them makes the next merge of each compile again.
    static void ForgetCompiledTemplates();

    bool ScanFirstPass() const override;

    // Runs the kept template's decoded instructions (on by default); off, the record stream is run
    // record by record. Both write the same letter.
    void SetTypedRun(bool on) { m_typedRun = on; }

protected:
    virtual void ProcessTemplate();

public:
    // The compiled form of a run's template, kept for the next run of the same template.
    struct CompiledTemplate {
        std::string Template; // the template's bytes
        std::string Settings; // what else the compile read (compileSettings)
        std::string Records;
        std::shared_ptr<const TMgStringTable> Strings;
        TMgDocumentTables Tables;
        std::unique_ptr<TMgScans> Scans;
        std::vector<std::pair<uint16_t, std::string>> ScanAliases;
        mutable std::atomic<size_t> WorkSize { 0 }; // the last run's work stream, room made for the next
        std::shared_ptr<const TMgProgram> Program; // null when the records could not be decoded
        size_t bytes() const
        {
            return Template.size() + Settings.size() + Records.size() + (Program ? Program->bytes() : 0);
        }
    };
    // The compiled form the last run used or made; empty before a run.
    std::shared_ptr<const CompiledTemplate> CompiledForm() const { return m_compiled; }

private:
    void runFrame(const std::vector<TMgDataSet*>& dataSets, ByteStream* stream, bool open, int showCmd);
    void run(const std::vector<TMgDataSet*>& dataSets);
    void resetRunState();
    void cleanUp() noexcept;

    // Pass 1, or the compiled form of the same template and settings kept from an earlier run.
    std::string compileSettings() const;
    bool reuseCompiled();
    void keepCompiled();
    void keepPreparedBlocks();
    void compileTemplate();
    void compileTag(std::string_view rawTag);
    // A tag that is no block command, field reference, format call of one operand or call: its
    // token taken and classified.
    void compileOtherTag(std::string_view rawTag, const TMgCleanTag& clean);
    void compileCommand(TMgTagCode code, const TMgCleanTag& clean);
    void checkNesting();

    // Conditions.
    void compileIf(const std::string& tag, const std::string& codes);
    void compileElsIf(const std::string& tag, const std::string& codes);
    void compileElse(const std::string& tag, const std::string& codes);
    void compileEndIf(const std::string& tag, const std::string& codes);
    void countElsIf(TMgBlockKind current);
    int takeElsIfs();
    void runBranch();
    void runBlockEnd();
    void blockEnd(uint16_t blockIndex, std::string_view codes, std::string_view trail);
    const TMgInstruction* runBranchAt(
        const TMgInstruction* code, const TMgInstruction* in, TMgScanInfo& block, bool inherited);

    // Scans.
    void compileScan(const std::string& tag, const std::string& codes);
    void compileScanEntry(const std::string& tag, const std::string& codes);
    void compileScanFooter(const std::string& tag, const std::string& codes);
    void compileEndScan(const std::string& tag, const std::string& codes);
    void compileCommandItem(std::string_view item, const std::string& tag);
    void writeBodyEnd(const TMgScanInfo& scan);
    void runScan(TMgRecordKind kind);
    void runScanEntry();
    void runBodyEnd();
    void bodyEnd(uint16_t blockIndex);
    const TMgInstruction* runScanEndAt(
        const TMgProgram& program, const TMgInstruction* in, TMgScanInfo* info);
    const TMgInstruction* runScanEndAt(
        const TMgProgram& program, const TMgInstruction* in, TMgScanInfo& scan, bool rows, bool selected);
    void writeBraces(int balance);
    void runScanEnd(TMgRecordKind kind);
    void prepareScan(TMgScanInfo& scan, std::string_view trail);
    void prepareSkipBraces(TMgScanInfo& scan, std::string_view trail);
    // The braces a branch that shows nothing leaves in its place, learned the first time one is
    // needed: preparing every branch at once would walk each nested branch's body again.
    const std::string& branchSkipBraces(TMgScanInfo& block);
    bool branchSkipBracesFromProgram(TMgScanInfo& block);
    // The codes of a record that only the stream holds (a string record or an operand's).
    [[gnu::noinline]] std::string_view streamCodesAt(const TMgInstruction& in);
    // prepareScan's count over the kept program's instructions, which hold most records' texts:
    // no record is read but those whose texts only the stream holds. False, having set nothing,
    // where the program cannot tell what the records would (the record way then reads them).
    // from: the instruction after the scan's own record.
    bool braceBalanceFrom(const TMgProgram& program, size_t from, const TMgScanInfo& scan,
        std::string_view trail, int& balance);
    // The instruction of the record the stream stands at, in the program this run runs; npos none.
    size_t runProgramIndexHere() const;
    // runBranch's look-ahead of a branch opened by the instruction before `from`.
    bool skipBracesFrom(const TMgProgram& program, size_t from, std::string_view start, TMgRecordKind open,
        TMgRecordKind open2, TMgRecordKind close, std::string& braces);
    // In the run that compiled the form, before it runs: every branch and scan is prepared from the
    // instructions at once, so each runs its quick way from its first pass on.
    void prepareBlocks(const TMgProgram& program);
    void passOver(TMgRecordKind open, TMgRecordKind open2, TMgRecordKind close, bool skipCalls);
    void fire(const std::function<void(TMgScanInfo&)>& event, TMgScanInfo& scan);
    void firePending(const std::function<void(TMgScanInfo&)>& event, TMgScanInfo& scan);

    // Shared by both: block records and the look-aheads over them.
    uint16_t openBlock(
        TMgRecordKind kind, int32_t recordPos, TMgScans::Opening&& opening, TMgBlockTexts block);
    void markLookAheadStart();
    struct RecordCursor {
        int64_t Position = 0;
        int32_t LastLink = 0;
        int32_t PrevPos = 0;
        int32_t RecordSize = 0;
        int32_t ReadPos = 0;
        TMgRecordKind LastKind = TMgRecordKind::OpenMarker;
    };
    RecordCursor cursor() const;
    // Call groups decoded in this run, by the position of their first step, and where the
    // stream stands after them.
    struct DecodedCall {
        TMgCompiledCall Call;
        RecordCursor After;
    };
    std::unordered_map<int64_t, DecodedCall> m_decodedCalls; // groups the kept program lacks
    // The kept program's calls as this engine runs them, by call slot: copied from the kept steps
    // the first time each runs and kept between merges of the same compiled form. Each run looks
    // their fields up anew and builds their short form anew; their room is reused. An engine done
    // with the program hands them on to the next engine that runs it (TMgEngineCallsPool).
    using CallSlot = TMgCallSlot;
    std::vector<CallSlot> m_callSlots;
    std::unique_ptr<TMgEngineCalls> m_callsBox; // the empty holder of the set taken last
    void handCallsOn() noexcept;
    // Takes the calls (and run room) another engine left for the program, handing this engine's
    // own on first; nothing where they are the program's already.
    void takeCallsOf(const std::shared_ptr<const TMgProgram>& program);
    struct RunRoom;
    void swapRunRoom(RunRoom& room) noexcept;
    std::shared_ptr<const TMgProgram> m_callSlotsOf; // the program m_callSlots belong to
    const TMgProgram* m_runProgram = nullptr; // the kept program this run runs, null record by record
    uint64_t m_runNumber = 0;
    // The general runs of all the engine's calls work in one room: a call's first run makes none.
    TMgCallRoom m_sharedCallRoom;
    TMgCallRoom* SharedCallRoom() override { return &m_sharedCallRoom; }
    void prepareCallSlots(const std::shared_ptr<const TMgProgram>& program);
    [[gnu::noinline]] size_t runPreparedCall(const TMgProgram& program, size_t at);
    const TMgKeptCall* keptCallOf(const TMgProgram& program, const TMgInstruction& in) const;
    void runUnwrittenCall(const TMgProgram& program, const TMgInstruction& in, TMgCompiledCall& call);
    void runCallItsWay(const TMgProgram& program, size_t at, const TMgKeptCall* kept);
    bool runKeptShortForm(
        const TMgProgram& program, const TMgInstruction& in, const TMgKeptCall& kept, CallSlot& own);
    void keptFields(const TMgKeptCall& kept, TMgStepField* fields);
    void writeHeldResult(const TMgCallResult& result, std::string_view name, std::string_view codes,
        const TMgFormatSpec& format);
    // A field lookup of this run shared by tags (or call steps) of the same texts: what
    // FindDataSetField answered (its data set is the one the alias names).
    struct FieldLookup {
        bool Looked = false;
        bool Found = false;
        int DataSet = -1;
        int Field = -1;
    };
    std::span<FieldLookup> m_tagLookups;
    std::span<FieldLookup> m_callLookups;
    TMgCompiledCall& runCall(int32_t slot, const TMgKeptCall& kept);
    const FieldLookup& callFieldLookup(const TMgKeptCall& kept, size_t k, FieldLookup& unshared);
    static constexpr int kAliasUnknown = -2;
    std::vector<int> m_aliasIndexes; // by the alias's string index, for this run
    int aliasDataSetIndex(int32_t stringIndex, std::string_view alias);
    void restore(const RecordCursor& at);
    // Reads the record whose frame was just read and answers the text of it that the output
    // would get: template text, kept codes, a string; block records answer their block.
    std::string recordText(TMgRecordKind kind, TMgBlockRecord* block);
    std::string collectSkipBraces(
        std::string_view start, TMgRecordKind open, TMgRecordKind open2, TMgRecordKind close);
    void selectBlock(uint16_t number);
    void writeCondition(const std::string& callText, uint16_t blockIndex);
    bool writeShortCondition(std::string_view callText, uint16_t blockIndex);
    void compileLaterItems(const std::string& tag);
    void writeCallGroup(const TMgCompiledCall& call, std::string_view name, std::string_view codes,
        const TMgFormatSpec& format, bool output, bool condition, uint16_t blockIndex);

    // Value tags in pass 1.
    void compileOperandTag(TMgTagCode code, const std::string& token, std::string_view rawTag,
        const std::string& codes, const TMgFormatSpec& format);
    void CompileCallTag(
        std::string_view callText, std::string_view tagText, const std::string& codes, const TMgFormatSpec& format);
    void CompileExpressionTag(
        const std::string& tagText, const std::string& codes, const TMgFormatSpec& format);
    void writeCompiledCall(const TMgCompiledCall& call);
    // Throws where the tag's format function takes no result of the call's function.
    void checkFormatAllows(
        TMgFunctionId id, const TMgFormatSpec& format, const std::function<std::string()>& callText) const;
    void writeValueCall(bool known, const TMgCompiledCall& call, std::string_view tagText,
        const std::string& codes, const TMgFormatSpec& format, const std::function<std::string()>& callText);
    // The call a condition or value tag is compiled into before its records are written: one room
    // for the whole compile, its steps' room taken again tag after tag.
    TMgCompiledCall m_compileRoom;

    // Pass 2 and assembly.
    void executeRecords();
    void executeRecord(TMgRecordKind kind);
    void runProgram(const TMgProgram& program);
    void runInstructions(const TMgProgram& program, const TMgInstruction* code, size_t at);
    void blockEndStep(const TMgInstruction& in);
    void runRecordsFrom(int64_t position);
    // Most kept codes are empty: they cost no call. While the decoded run gathers its output,
    // a piece that fits is copied there.
    void appendOutput(std::string_view text)
    {
        if (text.empty())
            return;
        if (text.size() <= static_cast<size_t>(m_stop - m_put)) {
            copyBytes(m_put, text.data(), text.size());
            m_put += text.size();
            return;
        }
        appendText(text);
    }
    // Most pieces are a few bytes: copied in place without a call.
    static void copyBytes(char* to, const char* from, size_t size)
    {
        if (size >= 8 && size <= 16) {
            uint64_t head, tail;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + size - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + size - 8, &tail, 8);
        } else if (size >= 4 && size < 8) {
            uint32_t head, tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + size - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + size - 4, &tail, 4);
        } else if (size < 4) {
            for (size_t i = 0; i < size; ++i)
                to[i] = from[i];
        } else {
            std::memcpy(to, from, size);
        }
    }
    void appendText(std::string_view text);
    // The decoded run's own pieces, taken into its loop: kept codes, mostly empty, cost a test.
    [[gnu::always_inline]] void appendCodes(std::string_view codes)
    {
        if (!codes.empty())
            appendOutput(codes);
    }
    // The decoded run's output gathered in m_pending and handed on in one write: open while its
    // instructions write only through appendOutput and writeValue, closed (flushed) around
    // anything that may write another way or look at the output.
    void openPending();
    void flushPending();
    void closePending();
    // Runs write with the gathered output closed around it, where it is gathered.
    template <class Write> void closedAround(Write&& write)
    {
        const bool pending = m_put != nullptr;
        if (pending)
            closePending();
        write();
        if (pending)
            openPending();
    }
    // A value's text escaped, after the language code and before the tag's codes.
    void writeValue(std::string_view text, std::string_view codes);
    void runFieldInstruction(const TMgInstruction& in);
    struct FieldSlot;
    // runFieldInstruction for every value but the common ones.
    [[gnu::noinline]] void runFieldSlot(const TMgInstruction& in, FieldSlot& slot);
    [[gnu::noinline]] void runNumberSlot(const TMgInstruction& in, FieldSlot& slot, double number);
    [[gnu::noinline]] void runTextSlot(const TMgInstruction& in, FieldSlot& slot, std::string_view text);
    // The short steps' ways on: an amount in cents of a slot made for it, any text to escape.
    [[gnu::noinline]] void runCentsSlot(const TMgInstruction& in, FieldSlot& slot, double number);
    [[gnu::noinline]] void runEscapedTextSlot(
        const TMgInstruction& in, FieldSlot& slot, std::string_view text);
    [[gnu::noinline]] void runFieldAfterFlush(const TMgInstruction& in, FieldSlot& slot);
    // Whether the number slot's amounts in cents take runCentsSlot, decided once per run.
    bool prepareCentsSlot(const TMgInstruction& in, FieldSlot& slot);
    bool writeCell(const FieldSlot& slot, const TMgInstruction& in, const TMgCellValue& cell);
    bool writeNumberCell(const FieldSlot& slot, const TMgInstruction& in, double number);
    [[gnu::always_inline]] inline bool writeCellValue(
        const FieldSlot& slot, const TMgInstruction& in, const TMgCellValue& cell);
    void resolveFieldSlot(const TMgInstruction& in, FieldSlot& slot);
    // The language code of a value written from its cell, "\\langN " of m_leadOf, in room of
    // sixteen that is copied whole; made again when the language changed.
    char m_lead[16] = {};
    uint8_t m_leadSize = 0;
    int32_t m_leadOf = -1;
    void makeLead();
    // Where the gathered output has room for a whole lead and `size` bytes after it (a cell's
    // value and its codes): the lead is written there and the answer is where the value goes,
    // m_put unmoved. Null where the output is not gathered or short of room.
    [[gnu::always_inline]] char* leadInRoom(size_t size)
    {
        if (!m_put || sizeof(m_lead) + size > static_cast<size_t>(m_stop - m_put))
            return nullptr;
        if (m_leadOf != Lang())
            makeLead();
        std::memcpy(m_put, m_lead, sizeof(m_lead));
        return m_put + m_leadSize;
    }
    bool writeFieldText(TMgField& field, const TMgFormatSpec& format, std::string_view codes);
    void assembleOutput();
    bool segmentsFollowEachOther() const;

    // Value tags in pass 2.
    void RunNameTag();
    bool writeKeptNumber(int index, const TMgFormatSpec& format, std::string_view codes);
    int numberFormOf(TMgFormatId id);
    void RunLiteralTag(TMgRecordKind kind);
    void RunFieldTag();
    void RunCall();
    size_t runCallAt(const TMgProgram& program, size_t at);
    // A call on a row run as one typed step in the run loop; false where its own way must run it.
    bool rowCallStep(const TMgInstruction& in, const TMgScanInfo*& block);
    void selectCallBlock(const TMgInstruction& in);
    // The call group whose steps start at the stream's position, decoded the first time it runs
    // in a run; the stream then stands after the group.
    TMgCompiledCall& decodedCall(std::vector<std::pair<int64_t, size_t>>& unresolvedFields);
    void runDecodedCall(TMgCompiledCall& call,
        const std::vector<std::pair<int64_t, size_t>>& unresolvedFields, std::string_view name,
        std::string_view codes, const TMgFormatSpec& format, bool output, bool condition);
    TMgCompiledCall readCompiledCall(std::vector<std::pair<int64_t, size_t>>& unresolvedFields);
    void writeCallResult(const TMgCallResult& result, std::string_view name, std::string_view codes,
        const TMgFormatSpec& format);

    // Writing values into the current output.
    void OutputValue(const std::string& value, const TMgFormatSpec& format, std::string_view codes);
    void OutputField(TMgField& field, const TMgFormatSpec& format, std::string_view codes);
    // The options of one value, valid until the next value asks for them.
    const TMgValueTextOptions& valueTextOptions(const TMgFormatSpec& format);
    void writeText(std::string_view text, std::string_view codes);
    void WriteHyperlink(const std::string& value, std::string_view codes);
    // A date field in FDTM: its format read once per format entry; false where OutputField writes it.
    bool writeDateField(TMgField& field, const TMgFormatSpec& format, std::string_view codes);

    TMgTagScanner m_scanner { m_reader, m_records, m_tables };
    bool m_tableMode = false;
    std::unique_ptr<TMgScans> m_scans;
    // The blocks of the last run, kept for the next: one on the same compiled form takes their room.
    std::unique_ptr<TMgScans> m_spareScans;
    // The last run's document tables once the letter is assembled: their room takes the kept
    // form's tables again in the next run.
    TMgDocumentTables m_spareTables;
    // The open IF chains that have an ELSIF, innermost last: the depth of the chain's IF block and
    // the ELSIFs met. A chain without one is not kept, so most IFs keep nothing.
    struct ElsIfChain {
        uint16_t IfLevel;
        uint16_t ElsIfs;
    };
    std::vector<ElsIfChain> m_elsifChains;
    bool m_conditionResult = false;
    bool m_disableControls = true;
    std::string m_lastError = kMgNoErrors;
    std::string m_valueBuffer;
    TMgValueTextOptions m_textOptions;
    // FDTM formats by their entry as the tag holds it: a quoted format is read once; a variable's
    // is read again whenever its text is another.
    struct DateFormatMemo {
        std::string Entry;
        bool Literal = false;
        std::string Name; // the variable that holds the format
        bool Read = false; // Steps are those of a variable's text Format
        std::string Format;
        TMgDateFormat Steps;
    };
    std::vector<DateFormatMemo> m_dateFormats;
    DateFormatMemo& dateFormatOf(std::string_view entry);
    void readDateFormatEntry(std::string_view entry, DateFormatMemo& memo);
    std::string m_dateText;
    std::string m_langCode; // "\\langN " of m_langCodeOf
    int32_t m_langCodeOf = -1;
    std::vector<std::pair<uint16_t, std::string>> m_scanAliases; // scan block, alias as written
    std::shared_ptr<const CompiledTemplate> m_compiled;
    // The form this run compiled, until its run has taught it its blocks: no one else has seen it.
    std::shared_ptr<CompiledTemplate> m_unpublished;
    void publishCompiled();
    // A field tag's lookup, made the first time the tag runs in a run.
    struct FieldSlot {
        TMgDataSet* DataSet = nullptr;
        TMgField* Field = nullptr;
        bool Resolved = false;
        bool Plain = false; // a text or number type, written from its cell
        // What of its cell the tag writes, fixed for the run with its format and options: its
        // text (no format), its number (a number format), or nothing (the general way).
        enum class Cell : uint8_t { None, Text, Number };
        Cell Way = Cell::None;
        bool ClearZero = false; // eoNumericFormatClearZero
        bool PlainNumbers = false; // the locale's number texts need no escape
        int32_t Form = -1; // a number's: its form in m_numberForms, made when its way is known
        // Where its data set keeps the row's cells (a cell way only), and its column there:
        // read without a call. Null: the data set and field are asked.
        const TMgRowCells* Row = nullptr;
        int32_t Column = 0;
        // A number tag whose amounts in cents are written by runCentsSlot from CentsForm (1),
        // or not (-1): decided on its first number, from its form, locale and codes. 0: not yet.
        // (Aligned, the slot takes 128 bytes and is found by a shift.)
        int8_t Cents = 0;
        alignas(16) TMgCentsForm CentsForm;
    };
    std::span<FieldSlot> m_fieldSlots;
    // The forms of the fixed, number and currency formats in the run's locale, made when a tag
    // first needs one: 0 not yet, 1 made, -1 none (the general way writes the numbers).
    TMgNumberForm m_numberForms[3];
    int8_t m_numberFormState[3] = {};
    std::span<uint32_t> m_landings; // per instruction: where the record code last left the run
    // The room of the field slots, the blocks, the lookups and the landings: one block, laid out
    // anew for each run and kept for the next.
    struct RunArrays {
        std::unique_ptr<std::byte[]> Block;
        size_t Bytes = 0;
    };
    RunArrays m_runArrays;
    void layRunArrays(const TMgProgram* program);
    std::span<TMgScanInfo*> m_blockInfos; // the run's blocks by number, up to the program's last
    std::string m_fieldText; // a field's text where its data set has to make it
    MemoryStream* m_workMemory = nullptr; // the work stream when it lives in memory
    static constexpr size_t kPendingRoom = 4096;
    char* m_put = nullptr; // the pending output's end while it is open, else null
    char* m_stop = nullptr; // how far it may grow: its room, or the run's bound on output
    // Bytes past the room that a text stretch may copy over, sixteen at a time, before its end is
    // set where the stretch ends.
    static constexpr size_t kPendingSlack = 16;
    char m_pending[kPendingRoom + kPendingSlack];
    bool m_typedRun = true;
    bool m_lastRunSucceeded = false;

    // A scan over a data set's rows whose body holds only plain steps (text, fields, the row
    // calls of totals and comparisons, branches) runs its rows in a loop of its own
    // (mgrowloop.cpp). Its steps are listed once per run, when the scan first goes on to a next
    // row; whether each can run there is settled each time the loop is entered. A row then runs
    // with its output room taken once, the put pointer held in a register, the data set's Eof
    // asked once and the jump back known. Whatever the loop cannot take is handed to the general
    // loop at that step, in the state the general loop would have there.
    struct RowStep {
        enum class Kind : uint8_t {
            Field,
            Total, // a total's row step (a call candidate found ready)
            Sum, // a total added up outside its variable while the loop runs, written back after
            Compare, // a comparison's row step (likewise)
            Branch, // a branch whose block is prepared
            BlockEnd,
            RowEnd, // the body end with its scan end right after it
            General, // the general loop takes the row over here
        };
        Kind Do = Kind::General;
        // Where the loop goes for the step, set on entering it: the stretch's mode, the stretch,
        // then the step's own work (Then).
        const void* Go = nullptr;
        const void* Then = nullptr;
        const void* Own = nullptr;
        // What the step may become on entering the loop: a call or a branch (Do is set then).
        bool Call = false;
        bool Branch = false;
        bool Always = false; // run on every row: outside every branch of the row
        bool Inherits = false; // a branch after no block: it inherits the first pass
        bool Condition = false; // a comparison whose truth is its block's condition
        bool Summed = false; // a Sum that added a row since it was read from its variable
        bool NearEnd = false; // the stretch ends within sixteen bytes of the template's end
        int8_t TableMode = -1; // what the stretch sets, -1 nothing
        bool Else = false; // a branch: an ELSE
        bool Nested = false; // a branch with blocks inside
        uint16_t BlockIndex = 0; // the block the step selects
        uint16_t Level = 0; // and its depth
        uint16_t SelectedIndex = 0; // the block selected before the step
        uint16_t SelectedLevel = 0;
        uint32_t TextSize = 0; // the stretch before the step, 0 none
        uint32_t Need = 0; // the bytes the row writes from the step's stretch on, at most
        uint32_t SkipRoom = 0; // a branch not shown: the braces it writes, at most
        int32_t ReadBefore = 0; // where the reader stands before the step
        int32_t ReadAfter = 0; // after its stretch
        int32_t Skip = -1; // a branch not shown: the step after its end
        const char* Text = nullptr; // the stretch's first byte in the template
        const TMgInstruction* In = nullptr; // the step's own instruction
        const TMgInstruction* From = nullptr; // its stretch's instruction, else In
        TMgScanInfo* Block = nullptr; // a branch's, a block end's or a call's block
        TMgScanInfo* Ended = nullptr;
        const TMgScanInfo* Current = nullptr; // a branch: the block selected before it
        const bool* Inherited = nullptr; // a branch: the first pass it takes on (Current's)
        TMgCallSlot* Slot = nullptr; // a call's
        double Sum = 0; // a Sum: the number its variable would hold, and the sum it reads back from
        double SumOf = 0;
    };
    struct RowPlan {
        enum class State : uint8_t { Unknown, Made, None };
        State Made = State::Unknown;
        uint32_t First = 0; // the steps in m_rowSteps
        uint32_t Count = 0;
        std::string EndText; // what goes between rows: the braces a pass leaves, the entry's codes, a page
        bool ReadsVariables = false; // a value of the row may read a variable (a date's format)
    };
    std::vector<RowStep> m_rowSteps;
    std::vector<RowPlan> m_rowPlans; // by scan block
    // What the plans were made for: the next run takes them where it runs the same program (held
    // here, so no other can take its place) over the same template bytes, blocks and call slots.
    struct RowPlansOf {
        std::shared_ptr<const TMgProgram> Program;
        const char* Text = nullptr;
        const TMgCallSlot* Slots = nullptr;
        std::vector<TMgScanInfo*> Blocks;
    };
    RowPlansOf m_rowPlansOf;

    // What a run of the program sets up anew, handed on with the calls: the next engine that runs
    // the program takes this room whole, and the engine done with it frees none of it.
    struct RunRoom : TMgEngineCalls {
        RunArrays Arrays;
        std::unique_ptr<TMgScans> Scans;
        TMgDocumentTables Tables;
    };
    void resetRowPlans(const TMgProgram& program);
    bool makeRowPlan(const TMgProgram& program, const TMgInstruction* end, const TMgScanInfo& scan,
        const TMgInstruction* first, RowPlan& plan);
    bool enterRows(RowPlan& plan, const TMgScanInfo& scan, bool& falseReads);
    void putRowSums(const RowPlan& plan);
    [[gnu::noinline]] const TMgInstruction* runRows(
        const TMgProgram& program, const TMgInstruction* end, TMgScanInfo& scan, const TMgInstruction* first);
};

} // namespace mg
