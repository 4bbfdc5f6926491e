#include "merge/mgrtf.h"

namespace mg {

TMgRTF::TMgRTF() = default;

TMgRTF::~TMgRTF() = default;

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
            if (result <= 32)
                throw EIOError("Failed to open report results. Error message: " + openResultText(result));
        }
        m_streamOutput = false;
        m_callerStream = nullptr;
        if (OnFinished)
            OnFinished(*this);
    } catch (const std::exception& e) {
        m_lastRunSucceeded = false;
        m_lastError = e.what();
        m_streamOutput = false;
        m_callerStream = nullptr;
        if (disabled) {
            try {
                enableControls();
            } catch (...) {
                // The run's own error is the one the caller needs.
            }
        }
        throw;
    }
    if (disabled)
        enableControls();
}

void TMgRTF::run(const std::vector<TMgDataSet*>& dataSets)
{
    m_executing = true;
    setRunDataSets(dataSets);
    ProcessTemplate();
}

TMgRTF::FieldLookup TMgRTF::FindDataSetField(const std::string& alias, const std::string& name) const
{
    FieldLookup found;
    const int index = DataSetIndexOfAlias(alias);
    if (index < 0 || index >= static_cast<int>(DataSets().size()) || !DataSets()[static_cast<size_t>(index)])
        return found;
    TMgDataSet& ds = *DataSets()[static_cast<size_t>(index)];
    const int last = ds.FieldCount() - 1;
    if (name.size() >= 3 && name.front() == '(' && name.back() == ')') {
        const std::string digits = name.substr(1, name.size() - 2);
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
            return found;
        const int n = std::stoi(digits);
        if (n <= last) {
            found.Index = n;
            found.NotFound = false;
        }
        return found;
    }
    auto upper = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
        return s;
    };
    const std::string wanted = upper(name);
    for (int i = 0; i <= last; ++i) {
        const TMgField* field = ds.Fields(i);
        if (field && upper(field->FieldName()) == wanted) {
            found.Index = i;
            found.NotFound = false;
            return found;
        }
    }
    return found;
}

} // namespace mg
