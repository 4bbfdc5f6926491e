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
#include "merge/mgexprrun.h"
#include "merge/mgformat.h"
#include "merge/mgtags.h"

#include <functional>
#include <string>
#include <vector>

namespace mg {

class TMgImageFormat;
class TMgScanInfo;

class TMgRTF : public TMgBaseRTFReport {
public:
    TMgRTF();
    ~TMgRTF() override;

    std::function<void(int formatIndex, TMgImageFormat& format)> OnImageFormat;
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

protected:
    virtual void ProcessTemplate();

private:
    void runFrame(const std::vector<TMgDataSet*>& dataSets, ByteStream* stream, bool open, int showCmd);
    void run(const std::vector<TMgDataSet*>& dataSets);
    void resetRunState();
    void cleanUp() noexcept;

    // Pass 1.
    void compileTemplate();
    void compileTag(const std::string& rawTag);
    void compileCommand(TMgTagCode code, const TMgCleanTag& clean);

    // Value tags in pass 1.
    void compileOperandTag(TMgTagCode code, const std::string& token, const std::string& rawTag,
                           const std::string& codes, const TMgFormatSpec& format);
    void CompileCallTag(const std::string& callText, const std::string& tagText, const std::string& codes,
                        const TMgFormatSpec& format);
    void CompileExpressionTag(const std::string& tagText, const std::string& codes, const TMgFormatSpec& format);
    void writeCompiledCall(const TMgCompiledCall& call);

    // Pass 2 and assembly.
    void executeRecords();
    void executeRecord(TMgRecordKind kind);
    void assembleOutput();

    // Value tags in pass 2.
    void RunNameTag();
    void RunLiteralTag(TMgRecordKind kind);
    void RunFieldTag();
    void RunCall();
    TMgCompiledCall readCompiledCall(std::vector<std::pair<int64_t, size_t>>& unresolvedFields);
    void writeCallResult(const TMgCallResult& result, const TMgRowContent& head);

    // Writing values into the current output.
    void OutputValue(const std::string& value, const TMgFormatSpec& format, const std::string& codes);
    void OutputField(TMgField& field, const TMgFormatSpec& format, const std::string& codes);
    TMgValueTextOptions valueTextOptions(const TMgFormatSpec& format);
    void writeText(const std::string& text, const std::string& codes);

    TMgTagScanner m_scanner{m_reader, m_records, m_tables};
    bool m_tableMode = false;
    bool m_disableControls = true;
    std::string m_lastError = kMgNoErrors;
    bool m_lastRunSucceeded = false;
};

} // namespace mg
