// Scans in pass 1: SCAN(alias[,page][,noeof][,while(...)][,items]) header SCANENTRY body
// SCANFOOTER footer ENDSCAN, checked and written as block records and expression groups.

#include "merge/mgrtf.h"

namespace mg
{

namespace
{

// Whether text starts with word (lower case), A..Z read as a..z.
bool startsLower(std::string_view text, std::string_view word)
{
    // A text shorter than the word cannot start with it, and this test also keeps every text[k]
    // below in range.
    if (text.size() < word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k) {
        // Only ASCII A..Z are folded, by adding 32: 'W' (87) becomes 'w' (119). The word is
        // compared as given, so it must already be lower case or it never matches.
        const char c = text[k] >= 'A' && text[k] <= 'Z' ? static_cast<char>(text[k] + 32) : text[k];
        if (c != word[k])
            return false;
    }
    return true;
}
bool equalsLower(std::string_view text, std::string_view word)
{
    // Equal length plus a matching prefix means a whole-word match that ignores case: "PAGE"
    // matches "page", but "pages" does not.
    return text.size() == word.size() && startsLower(text, word);
}

std::vector<std::string> splitItems(const std::string& tag)
{
    std::vector<std::string> items;
    SplitArguments(tag, items);
    // When SplitArguments gives nothing, the whole tag becomes the one item, so items[0] exists
    // for every caller.
    if (items.empty())
        items.push_back(tag);
    return items;
}

} // namespace

void TMgRTF::compileScan(const std::string& tag, const std::string& codes)
{
    // The items are read where they stand; only the alias, the condition and the later items are kept.
    std::vector<std::string> items = splitItems(tag);
    const std::string_view first = TrimView(items[0]);
    // The first item must end with ')', as in "scan(Orders)"; anything else is rejected before the
    // alias is cut out.
    if (first.empty() || first.back() != ')')
        throw EIllegalScanUse("Illegal using of \"scan\" keyword: " + items[0]);
    const size_t open = first.find('(');
    // The alias lies between the first '(' and the final ')'. For "scan(Orders)", size 12 and open
    // 4 give substr(5, 6), which is "Orders". An empty alias leaves DataSet unset.
    const std::string alias(TrimView(first.substr(open + 1, first.size() - open - 2)));
    TMgScans::Opening opening;
    opening.Kind = TMgBlockKind::Scan;
    if (!alias.empty()) {
        // The alias is looked up upper-cased, and an index outside 0..DataSetCount()-1 counts as
        // not found.
        const int index = DataSetIndexOfAlias(UpperText(alias));
        if (index < 0 || index >= DataSetCount())
            throw EIllegalScanUse("Scan Alias not found: " + alias);
        opening.DataSet = DataSet(index);
    }
    // The items left for compileCommandItems are moved down after the first, in their order.
    size_t kept = 1;
    // Keywords are used up here. Every other item is shifted down to slot kept. For [scan(A),
    // page, VAR(x)], page is used up, VAR(x) moves to slot 1, and kept ends at 2.
    for (size_t i = 1; i < items.size(); ++i) {
        const std::string_view trimmed = TrimView(items[i]);
        if (equalsLower(trimmed, "page")) {
            opening.PageBreak = true;
        } else if (equalsLower(trimmed, "noeof")) {
            opening.NoEof = true;
        } else if (trimmed.size() > 7 && startsLower(trimmed, "while(") && trimmed.back() == ')') {
            if (opening.Conditional)
                throw EIllegalScanUse("More than one \"while\" function is not allowed in command " + tag);
            opening.Conditional = true;
            opening.Condition.assign(trimmed);
        } else if (kept++ != i) {
            items[kept - 1] = std::move(items[i]);
        }
    }
    items.resize(kept);
    if (opening.Conditional)
        writeCondition(opening.Condition, m_scans->CurrentIndex());
    const int32_t recordPos = static_cast<int32_t>(m_records.position());
    const std::string trail = m_scanner.TakeCommandParagraph();
    // A scan needs either a data set or a while condition to decide how many passes it makes.
    if (!opening.DataSet && !opening.Conditional)
        throw EIllegalScanUse(
            "Either \"scan\" with DataSet or \"while\" function must be present in command " + tag);
    // A conditional scan gets the ScanWhile record kind even when it also has a data set.
    const uint16_t block = openBlock(opening.Conditional ? TMgRecordKind::ScanWhile : TMgRecordKind::Scan,
        recordPos, std::move(opening), { codes, trail });
    if (!alias.empty())
        m_scanAliases.emplace_back(block, alias);
    markLookAheadStart();
    // The items are compiled after the block is opened, so calls such as VAR or SUM become groups
    // of this scan.
    compileCommandItems(items, 1, tag);
}

void TMgRTF::compileScanEntry(const std::string& tag, const std::string& codes)
{
    TMgScanInfo* scan = m_scans->CurrentInfo();
    // The checks run in order: an open scan, no entry yet, no footer yet, then the block rules for
    // the scan's kind.
    if (!scan)
        throw EIllegalScanUse("Error: Scanentry must be after scan: " + tag);
    if (scan->HasEntry)
        throw EIllegalScanUse("Error: Scanentry already exists for scan block: " + tag);
    if (scan->HasFooter)
        throw EIllegalScanUse("Error: Scanentry not allowed after scanfooter: " + tag);
    if (!TMgBlockRules(scan->Kind, TMgBlockCommand::ScanEntry))
        throw EIllegalScanUse("Error: Scanentry is not expected: " + tag);
    const std::string trail = m_scanner.TakeCommandParagraph();
    const int32_t recordPos = static_cast<int32_t>(m_records.position());
    m_records.writeBlock(TMgRecordKind::ScanEntry, { codes, trail, static_cast<uint16_t>(scan->Number) });
    // The entry's record and template positions are stored here. runScanEnd seeks back to both for
    // every further pass, so the header runs only once.
    m_scans->SetEntry(recordPos, m_reader.ReadPos);
    compileLaterItems(tag);
}

void TMgRTF::compileScanFooter(const std::string& tag, const std::string& codes)
{
    // Footer items are compiled before the body end is written, so they stay inside the repeated
    // body.
    compileLaterItems(tag);
    TMgScanInfo* scan = m_scans->CurrentInfo();
    if (!scan)
        throw EIllegalScanUse("Error: Scanfooter must be after Scan: " + tag);
    if (scan->HasFooter)
        throw EIllegalScanUse("Error: Scanfooter already exists for scan block: " + tag);
    if (!TMgBlockRules(scan->Kind, TMgBlockCommand::ScanFooter))
        throw EIllegalScanUse("Error: Scanfooter is not expected: " + tag);
    // The body end goes before the footer record, so the row advances, or the condition is
    // re-tested, before runScanEnd decides on another pass.
    writeBodyEnd(*scan);
    const std::string trail = m_scanner.TakeCommandParagraph();
    const int32_t recordPos = static_cast<int32_t>(m_records.position());
    m_records.writeBlock(TMgRecordKind::ScanFooter, { codes, trail, static_cast<uint16_t>(scan->Number) });
    m_scans->SetFooter(recordPos, m_reader.ReadPos);
}

void TMgRTF::compileEndScan(const std::string& tag, const std::string& codes)
{
    compileLaterItems(tag);
    TMgScanInfo* scan = m_scans->CurrentInfo();
    if (!scan)
        throw EIllegalScanUse("Error: Endscan must be after scan: " + tag);
    if (!TMgBlockRules(scan->Kind, TMgBlockCommand::EndScan))
        throw EIllegalScanUse("Error: Endscan is not expected: " + tag);
    // With a footer the body end was already written, so each scan gets exactly one.
    if (!scan->HasFooter)
        writeBodyEnd(*scan);
    const std::string trail = m_scanner.TakeCommandParagraph();
    m_records.writeBlock(TMgRecordKind::EndScan, { codes, trail, static_cast<uint16_t>(scan->Number) });
    // Close ends the scan opened by compileScan, so later commands see the enclosing block.
    m_scans->Close();
}

// The items after a command's first, where its tag has any: only a comma ends an item.
void TMgRTF::compileLaterItems(const std::string& tag)
{
    // Without a comma the tag holds only the command itself, and there are no items to compile.
    if (tag.find(',') != std::string::npos)
        compileCommandItems(splitItems(tag), 1, tag);
}

// The end of one pass of the body, and the condition that decides on the next.
void TMgRTF::writeBodyEnd(const TMgScanInfo& scan)
{
    m_records.writeScanBodyEnd(static_cast<uint16_t>(scan.Number));
    // A while scan re-writes its condition after each body end, under its own number. bodyEnd
    // clears m_conditionResult so this group decides anew.
    if (scan.Conditional)
        writeCondition(scan.Condition, static_cast<uint16_t>(scan.Number));
}

// The items after a command's first: function calls such as VAR and the aggregates, each an
// expression group of the innermost open block.
void TMgRTF::compileCommandItems(const std::vector<std::string>& items, size_t first, const std::string& tag)
{
    for (size_t i = first; i < items.size(); ++i) {
        const std::string& item = items[i];
        // Aggregates in the short form are written directly, and the general call path below is
        // skipped.
        if (writeShortAggregate(item, m_scans->CurrentIndex()))
            continue;
        std::string text = item;
        TMgFormatSpec format;
        if (ClassifyTag(text, format) != TMgTagCode::Call)
            throw EIllegalScanUse("Cannot process expression " + item + " in scan command " + tag);
        // Format functions are rejected, both for the item and, through argumentCode, for each
        // argument.
        if (format.FormatId != 0)
            throw EIllegalScanUse("Format function " + item + " not allowed in scan command " + tag);
        std::vector<std::string> args;
        TMgFunctionId id;
        if (!ParseFunctionCall(UDFList(), text, args, id))
            throw EIllegalFunctionUse("Function not found: " + item);
        // Each argument is classified on a copy, because ClassifyTag takes its text by non-const
        // reference.
        auto argumentCode = [&](const std::string& arg) {
            std::string a = arg;
            TMgFormatSpec argFormat;
            const TMgTagCode code = ClassifyTag(a, argFormat);
            if (argFormat.FormatId != 0)
                throw EIllegalFunctionUse("Illegal function use: " + arg
                    + " - format function not allowed in scan command in expression " + item);
            return code;
        };
        if (id == TMgFunctionId::VAR) {
            for (const std::string& arg : args)
                if (argumentCode(arg) != TMgTagCode::Name)
                    throw EIllegalFunctionUse("Illegal function use: " + arg
                        + " - report variable expected as argument in expression " + item);
        } else if (id == TMgFunctionId::SUM || id == TMgFunctionId::CTN || id == TMgFunctionId::CTS) {
            // args.at throws std::out_of_range when SUM, CTN or CTS has fewer than two arguments.
            const TMgTagCode value = argumentCode(args.at(0));
            if (value != TMgTagCode::DotField && value != TMgTagCode::ColonField && value != TMgTagCode::Name
                && value != TMgTagCode::Call)
                throw EIllegalFunctionUse("Illegal function use: " + args[0]
                    + " - datafield, variable or UDF expected as first argument in expression " + item);
            if (argumentCode(args.at(1)) != TMgTagCode::Name)
                throw EIllegalFunctionUse("Illegal function use: " + args[1]
                    + " - report variable expected as second argument in expression " + item);
            // The optional third argument is trimmed and upper-cased first, so " noreset " passes.
            if (args.size() > 2 && UpperText(TrimText(args[2])) != "NORESET")
                throw EIllegalFunctionUse("Illegal function use: " + UpperText(TrimText(args[2]))
                    + " - symbol \")\" or keyword \"NORESET\" expected as third argument in "
                      "expression "
                    + item);
        }
        // The call's text was read above: its arguments are compiled as they were split.
        TMgCompiledCall& call = m_compileRoom;
        // m_compileRoom is reused for every item and is filled afresh by CompileParsedCall before
        // each group is written.
        CompileParsedCall(*this, id, args, call);
        writeCallGroup(call, item, "", TMgFormatSpec(), false, false, m_scans->CurrentIndex());
    }
}

} // namespace mg
