// The compiled form of the last template is kept: a print queue merges the same letter for every
// bureau, and a run on the kept form starts at pass 2.

#include "merge/mgrtf.h"

namespace mg
{

// Everything besides the template that the compile's result depends on: the character set of the
// font table, the options, the currency decimals of FCUR and the program's functions.
std::string TMgRTF::compileSettings() const
{
    std::string settings;
    settings.push_back(static_cast<char>(Charset()));
    settings.push_back(static_cast<char>(Options().toByte()));
    settings += std::to_string(FormatSettings().CurrencyDecimals);
    if (const TMgUDFList* udfs = UDFList()) {
        const TMgUDFCollection& functions = udfs->Functions();
        for (int i = 0; i < functions.Count(); ++i) {
            const TMgUDF& f = functions.Items(i);
            settings += '\n' + f.Name() + ' ' + std::to_string(f.ArgMinCount()) + ' '
                + std::to_string(f.ArgMaxCount()) + ' ' + std::to_string(static_cast<int>(f.ResultType));
        }
    }
    return settings;
}

bool TMgRTF::reuseCompiled()
{
    if (!m_compiled || m_compiled->Template != m_reader.text() || m_compiled->Settings != compileSettings())
        return false;
    // Scans name their data sets by alias; the run's data sets may be others than the last run's.
    for (const auto& [block, alias] : m_compiled->ScanAliases) {
        const int index = DataSetIndexOfAlias(UpperText(alias));
        if (index < 0 || index >= DataSetCount())
            throw EIllegalScanUse("Scan Alias not found: " + alias);
    }
    m_records.adopt(m_compiled->Records, m_compiled->Strings);
    m_tables = m_compiled->Tables;
    m_scans = m_compiled->Scans->clone(this);
    for (const auto& [block, alias] : m_compiled->ScanAliases)
        if (TMgScanInfo* scan = m_scans->Info(block))
            scan->DataSet = DataSet(DataSetIndexOfAlias(UpperText(alias)));
    return true;
}

void TMgRTF::keepCompiled()
{
    m_compiled.reset();
    auto compiled = std::make_unique<CompiledTemplate>();
    compiled->Template = m_reader.text();
    compiled->Settings = compileSettings();
    compiled->Records = m_records.bytes();
    compiled->Strings = m_records.freezeStrings();
    compiled->Tables = m_tables;
    compiled->Scans = m_scans->clone(this);
    compiled->ScanAliases = m_scanAliases;
    m_compiled = std::move(compiled);
}

} // namespace mg
