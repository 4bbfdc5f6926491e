// IF chains: IF(c1) X ELSIF(c2) Y ELSE Z ENDIF shows exactly one of X, Y and Z.

#include "merge/scan/mgarguments.h"
#include "merge/mgrtf.h"

namespace mg
{

namespace
{

std::vector<std::string> commandItems(const std::string& tag)
{
    std::vector<std::string> items;
    SplitArguments(tag, items);
    return items;
}

// Whether the argument splitter would make more than one item of the tag: a comma outside
// quotes and brackets comes before any bracket closes one too many. No list is made.
bool hasSecondItem(std::string_view tag)
{
    return WalkArguments(tag, [](size_t) { return false; }).StoppedBy == TMgArgumentWalk::Stop::Comma;
}

// Only a comma ends an item: a tag without one, as ELSE and ENDIF are written, has no second.
bool mayHaveSecondItem(const std::string& tag)
{
    return tag.find(',') != std::string::npos;
}

// Whether the word before a condition's bracket holds none of the characters the argument
// splitter reads: a short condition's tag is then exactly one item.
bool shortConditionWord(std::string_view condition)
{
    const size_t open = condition.find('(');
    if (open == std::string_view::npos)
        return false;
    for (size_t i = 0; i < open; ++i)
        if (kArgumentStops.Is[static_cast<unsigned char>(condition[i])])
            return false;
    return true;
}

bool endsWithBracket(const std::string& item)
{
    const std::string t = TrimText(item);
    return !t.empty() && t.back() == ')';
}

} // namespace

void TMgRTF::compileIf(const std::string& tag, const std::string& codes)
{
    // Most conditions are short: such a tag is one item ending in its bracket, and its records are
    // written straight from it. Any other is checked and written the general way.
    const std::string_view trimmed = TrimView(tag);
    if (!shortConditionWord(trimmed) || !writeShortCondition(trimmed, m_scans->CurrentIndex())) {
        std::string condition;
        if (IsSingleArgument(tag)) {
            // One item, the tag itself: no list is made.
            condition.assign(trimmed);
            if (condition.back() != ')')
                throw EIllegalIFUse("Illegal using of \"if\" keyword: " + tag);
        } else {
            const std::vector<std::string> items = commandItems(tag);
            if (items.size() > 1)
                throw EIllegalIFUse("Illegal using of \"if\" command: " + tag);
            const std::string& item = items.empty() ? tag : items[0];
            condition = TrimText(item);
            if (condition.empty() || condition.back() != ')')
                throw EIllegalIFUse("Illegal using of \"if\" keyword: " + item);
        }
        writeCondition(condition, m_scans->CurrentIndex());
    }
    const int32_t recordPos = static_cast<int32_t>(m_records.position());
    // An IF block's condition text is read by nothing after its records are written.
    openBlock(TMgRecordKind::If, recordPos, { 0, 0, TMgBlockKind::If, std::string(), true },
        { codes, m_scanner.TakeCommandParagraph() });
    markLookAheadStart();
}

// An ELSIF ends the block of its IF or ELSIF and opens two: the chain's blocks then stand from its
// IF's depth to the current one, one for each ELSIF.
void TMgRTF::countElsIf(TMgBlockKind current)
{
    if (current == TMgBlockKind::If)
        m_elsifChains.push_back({ m_scans->Level, 1 });
    else if (!m_elsifChains.empty())
        ++m_elsifChains.back().ElsIfs;
}

// The ELSIFs of the chain an ENDIF closes. A chain kept ends at its IF's depth and its ELSIFs;
// any chain inside one of its branches stands deeper.
int TMgRTF::takeElsIfs()
{
    if (m_elsifChains.empty())
        return 0;
    const ElsIfChain chain = m_elsifChains.back();
    if (chain.IfLevel + chain.ElsIfs != m_scans->Level)
        return 0;
    m_elsifChains.pop_back();
    return chain.ElsIfs;
}

void TMgRTF::compileElsIf(const std::string& tag, const std::string& codes)
{
    const std::vector<std::string> items = commandItems(tag);
    if (items.size() > 1)
        throw EIllegalIFUse("Illegal using of \"elsif\" command: " + tag);
    const std::string item = items.empty() ? tag : items[0];
    if (!endsWithBracket(item))
        throw EIllegalIFUse("Illegal using of \"elsif\" keyword: " + item);
    const TMgScanInfo* open = m_scans->CurrentInfo();
    if (!open)
        throw EIllegalIFUse("Error: \"elseif\" must be after \"if\": " + tag);
    if (!TMgBlockRules(open->Kind, TMgBlockCommand::ElsIf))
        throw EIllegalIFUse("Error: \"elseif\" is not expected: " + tag);
    countElsIf(open->Kind);
    m_records.writeBlock(TMgRecordKind::BlockEnd, { "", "", static_cast<uint16_t>(open->Number) });
    m_scans->Close();
    // The rest of the chain is the else part of the branch before.
    const uint16_t elsePart = openBlock(TMgRecordKind::If, static_cast<int32_t>(m_records.position()),
        { 0, 0, TMgBlockKind::Else, "", true }, { codes, "", 0, true });
    writeCondition(TrimText(item), elsePart);
    const int32_t recordPos = static_cast<int32_t>(m_records.position());
    const std::string trail = m_scanner.TakeCommandParagraph();
    // The kept codes went out with the else part, which runs whenever the chain is reached.
    openBlock(
        TMgRecordKind::If, recordPos, { 0, 0, TMgBlockKind::ElsIf, TrimText(item), true }, { "", trail });
    markLookAheadStart();
}

void TMgRTF::compileElse(const std::string& tag, const std::string& codes)
{
    if (mayHaveSecondItem(tag) && hasSecondItem(tag))
        throw EIllegalIFUse("Illegal using of \"Else\" command: " + tag);
    const TMgScanInfo* open = m_scans->CurrentInfo();
    if (!open)
        throw EIllegalIFUse("Error: \"else\" must be after \"if\": " + tag);
    if (!TMgBlockRules(open->Kind, TMgBlockCommand::Else))
        throw EIllegalIFUse("Error: \"else\" is not expected: " + tag);
    const std::string trail = m_scanner.TakeCommandParagraph();
    m_records.writeBlock(TMgRecordKind::BlockEnd, { codes, trail, static_cast<uint16_t>(open->Number) });
    m_scans->Close();
    openBlock(TMgRecordKind::If, static_cast<int32_t>(m_records.position()),
        { 0, 0, TMgBlockKind::Else, "", true }, { "", "", 0, true });
}

void TMgRTF::compileEndIf(const std::string& tag, const std::string& codes)
{
    if (mayHaveSecondItem(tag) && hasSecondItem(tag))
        throw EIllegalIFUse("Illegal using of \"endif\" command: " + tag);
    const TMgScanInfo* open = m_scans->CurrentInfo();
    if (!open)
        throw EIllegalIFUse("Error: \"endif\" must be after \"if\": " + tag);
    if (!TMgBlockRules(open->Kind, TMgBlockCommand::EndIf))
        throw EIllegalIFUse("Error: \"endif\" is not expected: " + tag);
    const int elsifs = takeElsIfs();
    for (int i = 0; i < elsifs; ++i) {
        m_records.writeBlock(TMgRecordKind::BlockEnd, { "", "", m_scans->CurrentIndex() });
        m_scans->Close();
    }
    const std::string trail = m_scanner.TakeCommandParagraph();
    m_records.writeBlock(TMgRecordKind::BlockEnd, { codes, trail, m_scans->CurrentIndex() });
    m_scans->Close();
}

// ----- pass 2 -----

void TMgRTF::runBranch()
{
    const TMgRecordStream::BlockView record = m_records.readBlockView(TMgRecordKind::If);
    appendOutput(*record.Codes);
    const bool inherited = m_scans->Level == 0 || (m_scans->RunInfo() && m_scans->RunInfo()->FirstPass);
    m_scans->SelectRun(record.BlockIndex);
    TMgScanInfo& block = *m_scans->RunInfo();
    block.FirstPass = inherited;
    block.Prepared = true;
    block.ConditionValue = m_conditionResult;
    if (m_conditionResult == record.ElseBranch) {
        passOver(TMgRecordKind::If, TMgRecordKind::If, TMgRecordKind::BlockEnd, false);
        block.Done = true;
        return;
    }
    appendOutput(*record.TrailCodes);
    block.Done = false;
}

void TMgRTF::runBlockEnd()
{
    const TMgRecordStream::BlockView record = m_records.readBlockView(TMgRecordKind::BlockEnd);
    blockEnd(record.BlockIndex, *record.Codes, *record.TrailCodes);
}

void TMgRTF::blockEnd(uint16_t blockIndex, std::string_view codes, std::string_view trail)
{
    m_scans->SelectRun(blockIndex);
    TMgScanInfo* block = m_scans->RunInfo();
    appendOutput(codes);
    appendOutput(trail);
    if (!block)
        return;
    block->FirstPass = false;
    block->Done = true;
    // The next else part sees the value its own IF or ELSIF had, whatever ran inside the branch.
    m_conditionResult = block->ConditionValue;
}

} // namespace mg
