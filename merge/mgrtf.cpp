/*
 * Runs a merge inside a frame that pauses the data sets' controls, records success and the error
 * text, and optionally opens the output or writes into a caller's stream; run resets the per-run
 * state before ProcessTemplate.
 */
#include "merge/mgrtf.h"

namespace mg
{

TMgRTF::TMgRTF() = default;

TMgRTF::~TMgRTF()
{
    // The calls this engine holds are handed on as it is destroyed.
    handCallsOn();
}

void TMgRTF::Execute(const std::vector<TMgDataSet*>& dataSets)
{
    runFrame(dataSets, nullptr, false, 0);
}

void TMgRTF::ExecuteAndOpen(const std::vector<TMgDataSet*>& dataSets, int showCmd)
{
    runFrame(dataSets, nullptr, true, showCmd);
}

void TMgRTF::ExecuteToStream(const std::vector<TMgDataSet*>& dataSets, ByteStream& stream)
{
    runFrame(dataSets, &stream, false, 0);
}

void TMgRTF::runFrame(const std::vector<TMgDataSet*>& dataSets, ByteStream* stream, bool open, int showCmd)
{
    m_streamOutput = stream != nullptr;
    m_callerStream = stream;
    m_lastRunSucceeded = true;
    m_lastError = kMgNoErrors;
    auto enableControls = [&] {
        for (TMgDataSet* ds : dataSets)
            if (ds)
                ds->EnableControls();
    };
    bool disabled = false;
    try {
        if (m_disableControls) {
            disabled = true;
            for (TMgDataSet* ds : dataSets)
                if (ds)
                    ds->DisableControls();
        }
        run(dataSets);
        if (open) {
            const int result = OpenDocument(OutFile(), showCmd);
            // A result of 32 or less is taken as a failure to open.
            if (result <= 32)
                throw EIOError("Failed to open report results. Error message: " + openResultText(result));
        }
        // Cleared before OnFinished, so the handler sees no caller stream; OnFinished runs only
        // after a successful run, and an exception it throws is handled like a failed run.
        m_streamOutput = false;
        m_callerStream = nullptr;
        if (OnFinished)
            OnFinished(*this);
    } catch (const std::exception& e) {
        m_lastRunSucceeded = false;
        m_lastError = e.what();
        m_streamOutput = false;
        m_callerStream = nullptr;
        // Controls are enabled again only if this run disabled them; an error while doing so is
        // dropped so the rethrown error is the run's.
        if (disabled) {
            try {
                enableControls();
            } catch (...) {
                // The run's own error is the one the caller needs.
            }
        }
        throw;
    }
    // After a success the controls come back once OnFinished has run.
    if (disabled)
        enableControls();
}

void TMgRTF::run(const std::vector<TMgDataSet*>& dataSets)
{
    m_executing = true;
    // A kept form brings its blocks; a compile opens its own (compileTemplate).
    m_scans.reset();
    ResetIifCounter();
    setRunDataSets(dataSets);
    ProcessTemplate();
}

} // namespace mg
