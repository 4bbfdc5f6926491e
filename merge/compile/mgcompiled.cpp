// Compiled templates are kept for the process: the program creates an engine for every letter and
// a print queue merges the same letter for every bureau, so a run on a kept form starts at pass 2.

#include "merge/mgrtf.h"

#include <algorithm>
#include <mutex>

namespace mg
{

namespace
{

using Compiled = std::shared_ptr<const TMgRTF::CompiledTemplate>;

// The kept forms, most recently used first. Bounded in number and in bytes, so a program that
// merges many templates keeps only the ones it uses most; an engine holds its own form besides.
class CompiledTemplates
{
public:
    static constexpr size_t kMaxCount = 32;
    static constexpr size_t kMaxBytes = size_t { 16 } * 1024 * 1024;

    Compiled find(const std::string& templateText, const std::string& settings)
    {
        const std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_count; ++i) {
            if (m_kept[i]->Template == templateText && m_kept[i]->Settings == settings) {
                std::rotate(m_kept, m_kept + i, m_kept + i + 1);
                return m_kept[0];
            }
        }
        return nullptr;
    }

    void keep(const Compiled& compiled)
    {
        const std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_count; ++i) {
            if (m_kept[i]->Template == compiled->Template && m_kept[i]->Settings == compiled->Settings) {
                m_bytes -= m_kept[i]->bytes();
                std::move(m_kept + i + 1, m_kept + m_count, m_kept + i);
                m_kept[--m_count].reset();
                break;
            }
        }
        std::move_backward(m_kept, m_kept + m_count, m_kept + m_count + 1);
        m_kept[0] = compiled;
        ++m_count;
        m_bytes += compiled->bytes();
        while (m_count > 1 && (m_count > kMaxCount || m_bytes > kMaxBytes)) {
            m_bytes -= m_kept[m_count - 1]->bytes();
            m_kept[--m_count].reset();
        }
    }

    void clear()
    {
        const std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_count; ++i)
            m_kept[i].reset();
        m_count = 0;
        m_bytes = 0;
    }

private:
    std::mutex m_mutex;
    // Held in place, with room for one more than it keeps: keeping one makes no room.
    Compiled m_kept[kMaxCount + 1];
    size_t m_count = 0;
    size_t m_bytes = 0;
};

CompiledTemplates& compiledTemplates()
{
    static CompiledTemplates kept;
    return kept;
}

} // namespace

void TMgRTF::ForgetCompiledTemplates()
{
    compiledTemplates().clear();
}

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
    const std::string settings = compileSettings();
    if (!m_compiled || m_compiled->Template != m_reader.text() || m_compiled->Settings != settings) {
        m_compiled = compiledTemplates().find(m_reader.text(), settings);
        if (!m_compiled)
            return false;
    }
    // Scans name their data sets by alias; the run's data sets may be others than the last run's.
    for (const auto& [block, alias] : m_compiled->ScanAliases) {
        const int index = DataSetIndexOfAlias(UpperText(alias));
        if (index < 0 || index >= DataSetCount())
            throw EIllegalScanUse("Scan Alias not found: " + alias);
    }
    m_records.adopt(m_compiled->Records, m_compiled->Strings);
    // The room an engine done with the program left, taken before the tables and blocks fill it.
    takeCallsOf(m_compiled->Program);
    // Into the last run's room: lists of the same lengths take the texts without new room.
    m_tables = std::move(m_spareTables);
    m_tables = m_compiled->Tables;
    if (m_spareScans && m_spareScans->assignFrom(*m_compiled->Scans, this))
        m_scans = std::move(m_spareScans);
    else
        m_scans = m_compiled->Scans->clone(this);
    for (const auto& [block, alias] : m_compiled->ScanAliases)
        if (TMgScanInfo* scan = m_scans->Info(block))
            scan->DataSet = DataSet(DataSetIndexOfAlias(UpperText(alias)));
    return true;
}

void TMgRTF::keepCompiled()
{
    m_compiled.reset();
    auto compiled = std::make_shared<CompiledTemplate>();
    compiled->Template = m_reader.text();
    compiled->Settings = compileSettings();
    compiled->Records = m_records.view();
    compiled->Strings = m_records.freezeStrings();
    // The program was made as the records were written; decoded from them only if it was not.
    compiled->Program = m_records.takeProgram(compiled->Strings.get());
    if (!compiled->Program)
        compiled->Program
            = TMgProgram::decode(compiled->Records, compiled->Strings.get(), m_records.recordCount());
    compiled->Tables = m_tables;
    // The kept scans belong to no engine and no run's data sets: a run takes a copy of its own.
    compiled->Scans = m_scans->clone(nullptr);
    for (const auto& [block, alias] : m_scanAliases)
        if (TMgScanInfo* scan = compiled->Scans->Info(block))
            scan->DataSet = nullptr;
    // The run reads its scans' aliases no more: the kept form takes them over.
    compiled->ScanAliases = std::move(m_scanAliases);
    m_scanAliases.clear();
    // It is kept for other runs once this run has taught it its blocks (keepPreparedBlocks): till
    // then it is this engine's alone, and what the run learns goes into it in place.
    m_compiled = compiled;
    m_unpublished = std::move(compiled);
}

void TMgRTF::publishCompiled()
{
    if (!m_unpublished)
        return;
    compiledTemplates().keep(m_unpublished);
    m_unpublished.reset();
}

// What a run learns of its blocks by looking ahead (the braces a skipped block leaves, a scan
// pass's net braces) depends on the template alone: the kept form takes it over, so later runs
// skip the look-ahead. The kept form itself never changes; a new one with the learned blocks
// takes its place.
void TMgRTF::keepPreparedBlocks()
{
    if (m_unpublished && m_unpublished != m_compiled)
        publishCompiled();
    if (!m_compiled || !m_compiled->Scans || !m_scans) {
        publishCompiled();
        return;
    }
    if (m_unpublished) {
        // The form this run made: it learns in place, then is kept.
        for (uint16_t n = 1; n <= m_unpublished->Scans->Count; ++n) {
            TMgScanInfo* info = m_unpublished->Scans->Info(n);
            const TMgScanInfo* now = m_scans->Info(n);
            if (info && now && !info->Prepared && now->Prepared) {
                info->Prepared = true;
                info->BraceBalance = now->BraceBalance;
            }
            if (info && now && !info->SkipBracesKnown && now->SkipBracesKnown) {
                info->SkipBracesKnown = true;
                info->SkipBraces = now->SkipBraces;
            }
        }
        publishCompiled();
        return;
    }
    const TMgScans& kept = *m_compiled->Scans;
    auto learned = [&](uint16_t n) {
        const TMgScanInfo* was = kept.Info(n);
        const TMgScanInfo* now = m_scans->Info(n);
        return was && now
            && ((!was->Prepared && now->Prepared) || (!was->SkipBracesKnown && now->SkipBracesKnown));
    };
    bool any = false;
    for (uint16_t n = 1; n <= kept.Count && !any; ++n)
        any = learned(n);
    if (!any)
        return;
    auto compiled = std::make_shared<CompiledTemplate>();
    compiled->Template = m_compiled->Template;
    compiled->Settings = m_compiled->Settings;
    compiled->Records = m_compiled->Records;
    compiled->Program = m_compiled->Program;
    compiled->Strings = m_compiled->Strings;
    compiled->Tables = m_compiled->Tables;
    compiled->Scans = kept.clone(nullptr);
    compiled->ScanAliases = m_compiled->ScanAliases;
    compiled->WorkSize.store(m_compiled->WorkSize.load(std::memory_order_relaxed), std::memory_order_relaxed);
    for (uint16_t n = 1; n <= kept.Count; ++n) {
        if (!learned(n))
            continue;
        const TMgScanInfo& now = *m_scans->Info(n);
        TMgScanInfo& info = *compiled->Scans->Info(n);
        if (!info.Prepared && now.Prepared) {
            info.Prepared = true;
            info.BraceBalance = now.BraceBalance;
        }
        if (!info.SkipBracesKnown && now.SkipBracesKnown) {
            info.SkipBracesKnown = true;
            info.SkipBraces = now.SkipBraces;
        }
    }
    m_compiled = std::move(compiled);
    compiledTemplates().keep(m_compiled);
}

} // namespace mg
