#pragma once

// The bases of the merge component: TMgBaseReport holds file names, texts, the template buffer,
// the compiled record stream and the output streams of a run; TMgBaseRTFReport adds what is RTF:
// character set, language, options, quoting rules, document tables and unique file names.

#include "merge/mgbytestream.h"
#include "merge/mgconsts.h"
#include "merge/mgdataset.h"
#include "merge/expr/mgexpr.h"
#include "merge/mgfunc.h"
#include "merge/compile/mgrecordstream.h"
#include "merge/output/mgrtfstream.h"
#include "merge/scan/mgtemplatereader.h"
#include "merge/run/mgvars.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace mg
{

// The most a run may write: real letters, enclosed pictures included, stay far below it; a
// template that repeats without end stops here with an error instead of filling the memory.
constexpr int64_t kMgMaxRunOutput = int64_t { 64 } * 1024 * 1024;
// A run in memory of unknown length keeps this much of its newest output in a string and moves
// the rest on into room that grows in place.
constexpr size_t kWorkSpillBytes = size_t { 1 } << 20;

// One piece of the work stream followed by the document table that stood there.
struct TMgOutSegment {
    int64_t Start = 0;
    int64_t Finish = 0;
    TMgRecordKind Kind = TMgRecordKind::OpenMarker; // a table mark, or OpenMarker for none
};

// The segments of a run's work stream, held in place for as many as a letter has (its tables and
// the text between them): a run makes no room for them. More go into room of their own.
class TMgOutSegments
{
public:
    bool empty() const { return m_count == 0; }
    size_t size() const { return m_count; }
    const TMgOutSegment& operator[](size_t index) const { return data()[index]; }
    const TMgOutSegment& back() const { return data()[m_count - 1]; }
    const TMgOutSegment* begin() const { return data(); }
    const TMgOutSegment* end() const { return data() + m_count; }
    void push_back(const TMgOutSegment& segment)
    {
        if (m_far.empty() && m_count < kNear) {
            m_near[m_count++] = segment;
            return;
        }
        if (m_far.empty())
            m_far.assign(m_near, m_near + m_count);
        m_far.push_back(segment);
        ++m_count;
    }
    void clear()
    {
        m_far.clear();
        m_count = 0;
    }

private:
    static constexpr size_t kNear = 8;
    const TMgOutSegment* data() const { return m_far.empty() ? m_near : m_far.data(); }
    TMgOutSegment m_near[kNear];
    std::vector<TMgOutSegment> m_far;
    size_t m_count = 0;
};

class TMgBaseReport : public TMgEvalContext
{
public:
    TMgBaseReport();
    ~TMgBaseReport() override;
    TMgBaseReport(const TMgBaseReport&) = delete;
    TMgBaseReport& operator=(const TMgBaseReport&) = delete;

    std::function<void(TMgBaseReport& sender)> OnFinished;

    const std::string& InFile() const { return m_inFile; }
    void SetInFile(const std::string& name) { m_inFile = name; }
    const std::string& OutFile() const { return m_outFile; }
    void SetOutFile(const std::string& name) { m_outFile = name; }
    const std::string& TrueValue() const override { return m_trueValue; }
    void SetTrueValue(const std::string& text) { m_trueValue = text; }
    const std::string& FalseValue() const override { return m_falseValue; }
    void SetFalseValue(const std::string& text) { m_falseValue = text; }

    // Number formats, dates and currency of the letters.
    const TMgLocale& FormatSettings() const override { return m_locale; }
    void SetFormatSettings(const TMgLocale& locale) { m_locale = locale; }

    // The report variables; they live as long as the component, across runs.
    TMgVarList& VarList() override { return m_varList; }
    void SetVarList(const TMgVarList& list) { m_varList = list; }
    int VarIndexOf(std::string_view name) const { return m_varList.VarIndexOf(name); }
    std::string VarValue(int index) const { return m_varList.VarValue(index); }
    TMgValueType VarDataType(int index) const { return m_varList.VarDataType(index); }
    // The component's one scratch reference, now naming the variable.
    TMgReportVariable& VariableByName(const std::string& name);

    // The program's own functions. The component keeps no hold on the list: once the program
    // has destroyed it, the component has none. It cannot change while a run executes.
    const TMgUDFList* UDFList() const override { return m_udfList.lock().get(); }
    void SetUDFList(const std::shared_ptr<TMgUDFList>& list);

    // Opens a merged document with the program's default viewer; answers a result code where
    // 32 or less is a failure (the codes and their texts of openResultText). The program supplies
    // the opener; without one nothing can open the file.
    std::function<int(const std::string& fileName, int showCmd)> DocumentOpener;
    virtual int OpenDocument(const std::string& fileName, int showCmd);
    static std::string openResultText(int code);

    // The data set an alias names: a letter A to Z by position, or a data set's name; -1 for none.
    int DataSetIndexOfAlias(std::string_view alias) const override;
    int DataSetCount() const override { return static_cast<int>(m_dataSets.size()); }
    TMgDataSet* DataSet(int index) override;
    int AddFormatString(const std::string& text) override { return m_records.addString(text); }
    // As the context's lookup, through a table of each data set's names made once per run.
    bool FindDataSetField(
        const std::string_view& alias, const std::string_view& name, int& dataSetIndex, int& fieldIndex) override;

    virtual bool IsQuoteChar(unsigned char c) const = 0;
    virtual bool IsQuotePair(unsigned char open, unsigned char close) const = 0;
    virtual bool IsQuotedLiteral(const std::string& s) const = 0;

    bool Executing() const { return m_executing; }

    // The run's current output: the work stream during pass 2, the final output during assembly.
    // A run stops with an error rather than write more than kMgMaxRunOutput bytes.
    void WriteOutput(std::string_view text);
    [[noreturn]] static void OutputTooLong(); // what WriteOutput raises past kMgMaxRunOutput
    ByteStream* CurrentOutput() const { return m_output; }

    // The run's data sets in alias order.
    std::span<TMgDataSet* const> DataSets() const { return m_dataSets; }

protected:
    // Run set-up and clean-up shared by the run operations.
    void setRunDataSets(const std::vector<TMgDataSet*>& dataSets);
    void clearRunDataSets();

    void LoadTemplate();
    void CreateWorkStream();
    void FreeWorkStream() noexcept;
    void OpenOutput();
    // Finishes the final output: a caller's stream is cut to what was written, a file replaces
    // OutFile. Only a run that got this far changes what the caller had.
    void CommitOutput();
    void CloseOutput() noexcept;

    TemplateReader m_reader;
    std::string m_templateRoom; // the last run's template bytes, whose room the next run reads into
    TMgRecordStream m_records { m_reader };
    bool m_executing = false;

    // Output targets of a run.
    ByteStream* m_callerStream = nullptr; // set for a run into a stream
    bool m_streamOutput = false;
    ByteStream* m_output = nullptr; // current output
    // A run's work stream in memory lives in place: making it takes no room of its own.
    std::optional<MemoryStream> m_memoryWork;
    struct WorkStreamRelease {
        std::optional<MemoryStream>* InPlace = nullptr;
        void operator()(ByteStream* stream) const noexcept
        {
            if (InPlace && *InPlace && stream == &**InPlace)
                InPlace->reset();
            else
                delete stream;
        }
    };
    std::unique_ptr<ByteStream, WorkStreamRelease> m_workStream { nullptr, WorkStreamRelease { &m_memoryWork } };
    std::string m_workFileName;
    std::unique_ptr<FileStream> m_outFileStream;
    std::string m_outTempName; // the new OutFile until the run has succeeded

private:
    std::string m_inFile;
    std::string m_outFile = kMgDefaultOutFile;
    std::string m_trueValue = kMgDefaultTrueValue;
    std::string m_falseValue = kMgDefaultFalseValue;
    TMgLocale m_locale;
    TMgVarList m_varList;
    TMgReportVariable m_scratchVariable { this };
    std::weak_ptr<TMgUDFList> m_udfList;

    // The run's data sets and their upper-cased names, held in place for as many as a letter
    // usually merges: a run makes no room for them. The names' room is kept from run to run.
    static constexpr size_t kNearDataSets = 8;
    std::span<TMgDataSet* const> m_dataSets;
    TMgDataSet* m_nearDataSets[kNearDataSets] = {};
    std::vector<TMgDataSet*> m_farDataSets;
    std::string m_nearAliases[kNearDataSets];
    std::vector<std::string> m_farAliases;
    std::string& aliasAt(size_t index)
    {
        return index < kNearDataSets ? m_nearAliases[index] : m_farAliases[index - kNearDataSets];
    }
    const std::string& aliasAt(size_t index) const
    {
        return index < kNearDataSets ? m_nearAliases[index] : m_farAliases[index - kNearDataSets];
    }
    // A data set's field names, and a table of them by their upper-case hash (the hash above,
    // field index + 1 below, 0 for none; the first of equal names only). Kept from run to run: a
    // run takes them as they are where the same data set object answers the same fields stamp,
    // and otherwise reads the names again, making the table anew only where a name differs.
    struct FieldNames {
        // Made without clearing Near and NearViews: each is filled as far as it is used.
        FieldNames() { }
        bool Read = false; // checked in this run
        bool Valid = false; // the names and the table agree
        // Names seen where a stamped data set of up to 32 fields keeps them, in NearViews, valid
        // while it answers Stamp; else copied into Names.
        bool Viewed = false;
        const TMgDataSet* Source = nullptr;
        uint64_t Stamp = 0; // Source's fields stamp when they were read, 0 none
        size_t Count = 0; // the fields named
        std::vector<std::string> Names;
        struct NameView {
            const char* Data;
            size_t Size;
        };
        NameView NearViews[32];
        std::string_view nameAt(size_t index) const
        {
            return Viewed ? std::string_view(NearViews[index].Data, NearViews[index].Size)
                          : std::string_view(Names[index]);
        }
        // Read in this run, as the data set answers now: as many fields, seen names still its own.
        bool current(const TMgDataSet& ds) const
        {
            return Read && Count == static_cast<size_t>(std::max(0, ds.FieldCount()))
                && (!Viewed || ds.FieldsStamp() == Stamp);
        }
        std::vector<uint64_t> Table; // the table of a data set of more fields than Near holds
        // The table of a data set of up to 32 fields, held in place: no room is made for it.
        static constexpr size_t kNearRoom = 64;
        uint64_t Near[kNearRoom];
        size_t Mask = 0; // the table's size less one
        const uint64_t* table() const { return Mask < kNearRoom ? Near : Table.data(); }
        uint64_t* clearTable(size_t count); // room for count names, empty
    };
    std::vector<FieldNames> m_fieldNames; // by data set, read when first needed
    FieldNames* fieldNamesOf(int dataSetIndex);
    bool readFieldNames(FieldNames& names, TMgDataSet& ds, size_t count, uint64_t stamp);
    static bool viewFieldNames(FieldNames& names, TMgDataSet& ds, size_t count, uint64_t stamp);
    static bool copyFieldNames(FieldNames& names, TMgDataSet& ds, size_t count, bool kept);

    bool m_oneCharName = false;
};

class TMgBaseRTFReport : public TMgBaseReport
{
public:
    TMgBaseRTFReport() = default;

    uint8_t Charset() const { return m_charset; }
    void SetCharset(uint8_t charset) { m_charset = charset; }
    uint16_t Lang() const { return m_lang; }
    void SetLang(uint16_t lang) { m_lang = lang; }
    TMgRTFOptions Options() const { return m_options; }
    void SetOptions(TMgRTFOptions options) { m_options = options; }
    bool DotAsColon() const override { return m_options.contains(TMgRTFOption::eoDotAsColon); }

    bool IsQuoteChar(unsigned char c) const override;
    bool IsQuotePair(unsigned char open, unsigned char close) const override;
    bool IsQuotedLiteral(const std::string& s) const override;

    // A new, unique file in dir (created empty, so the name is never given twice).
    std::string CreateFileName(const std::string& dir, const std::string& prefix);
    std::string CreateFileName(const std::string& dir, const std::string& prefix, const std::string& ext);

    // Document tables of the run.
    TMgDocumentTables& Tables() { return m_tables; }
    int ColorIndex(const std::string& colour) { return colorIndex(m_tables, colour); }
    static std::string EscapeRtfText(std::string_view text) { return mg::EscapeRtfText(text); }

    // Inserts an RTF document into the output at the current position: its fonts, colours and
    // styles join the document's tables and its body is renumbered to them.
    void InsertRtfText(ByteStream& output, const std::string& rtf);
    void InsertRtfStream(ByteStream& output, ByteStream& source);

protected:
    // Closes a segment of the work stream at a table mark (or at the end, OpenMarker).
    void AddOutputSegment(TMgRecordKind kind);
    void writeTableOf(TMgRecordKind kind, ByteStream& out);
    // The bytes writeTableOf writes, counted, and put at `to` (room for as many).
    size_t tableSizeOf(TMgRecordKind kind) const;
    char* putTableOf(TMgRecordKind kind, char* to) const;

    TMgDocumentTables m_tables;
    TMgOutSegments m_segments;
    uint8_t m_charset = kMgDefaultCharset;
    uint16_t m_lang = 0;
    TMgRTFOptions m_options = kMgDefaultOptions;
};

} // namespace mg
