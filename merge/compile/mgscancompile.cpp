// Scans in pass 1: SCAN(alias[,page][,noeof][,while(...)][,items]) header SCANENTRY body
// SCANFOOTER footer ENDSCAN, checked and written as block records and expression groups.

#include "merge/scan/mgarguments.h"
#include "merge/mgrtf.h"

namespace mg
{

namespace
{

// Whether text starts with word (lower case), A..Z read as a..z.
bool startsLower(std::string_view text, std::string_view word)
{
    // The word is compared as given, so it must already be lower case; only the text's letters
    // A..Z are folded, by adding 32.
    if (text.size() < word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k) {
        const char c = text[k] >= 'A' && text[k] <= 'Z' ? static_cast<char>(text[k] + 32) : text[k];
        if (c != word[k])
            return false;
    }
    return true;
}
bool equalsLower(std::string_view text, std::string_view word)
{
    // An equal length turns the prefix test into a whole-word match: "NoEof" equals "noeof", but
    // "noeofx" does not.
    return text.size() == word.size() && startsLower(text, word);
}

// A command's items one by one, split as SplitArguments splits its tag (a tag of no item is its
// own one item) and read where they stand.
class CommandItems
{
public:
    explicit CommandItems(std::string_view tag)
        : m_rest(tag)
    {
    }
    bool next(std::string_view& item);

private:
    std::string_view m_rest;
    bool m_more = true;
    std::string m_open; // a last item whose brackets stay open, with the comma the splitter adds
};

// Each call hands out the next item as a view into the tag, or into m_open for an unclosed last
// item, so the views stay valid only while this object lives. After the last item it returns false
// on every later call.
bool CommandItems::next(std::string_view& item)
{
    if (!m_more)
        return false;
    // The walk runs over the rest of the tag. Only a comma outside brackets and quotes lets
    // another item follow.
    const TMgArgumentWalk walk = WalkArguments(m_rest, [](size_t) { return false; });
    if (walk.StoppedBy == TMgArgumentWalk::Stop::Comma) {
        item = m_rest.substr(0, walk.At);
        // The comma itself is dropped, and the rest starts right after it.
        m_rest.remove_prefix(walk.At + 1);
        return true;
    }
    m_more = false;
    // A closing bracket with no opener ends the last item there, and whatever follows it is never
    // handed out.
    if (walk.StoppedBy == TMgArgumentWalk::Stop::ExtraBracket) {
        item = m_rest.substr(0, walk.At);
    } else if (walk.OpenBrackets > 0 && !walk.QuoteOpen) {
        m_open.assign(m_rest);
        m_open.push_back(',');
        item = m_open;
    } else {
        item = m_rest;
    }
    return true;
}

enum class ScanOption { None, Page, NoEof, While };

ScanOption scanOptionOf(std::string_view trimmed)
{
    if (equalsLower(trimmed, "page"))
        return ScanOption::Page;
    if (equalsLower(trimmed, "noeof"))
        return ScanOption::NoEof;
    // The length must be over 7 so that the parentheses enclose something: "while()" is 7
    // characters and is rejected, while "WHILE(x)" has 8 and passes.
    if (trimmed.size() > 7 && startsLower(trimmed, "while(") && trimmed.back() == ')')
        return ScanOption::While;
    return ScanOption::None;
}

} // namespace

void TMgRTF::compileScan(const std::string& tag, const std::string& codes)
{
    // The items are read where they stand: the options now, the other items once the block is open.
    CommandItems items(tag);
    std::string_view firstItem;
    items.next(firstItem);
    const std::string_view first = TrimView(firstItem);
    // The first item must end with ')', which also rules out an empty tag.
    if (first.empty() || first.back() != ')')
        throw EIllegalScanUse("Illegal using of \"scan\" keyword: " + std::string(firstItem));
    const size_t open = first.find('(');
    // The alias is the text between the first '(' and the final ')', trimmed. For "scan( ord )"
    // the '(' is at 4 and the length is 11, so substr(5, 5) gives " ord ", which trims to "ord".
    const std::string alias(TrimView(first.substr(open + 1, first.size() - open - 2)));
    TMgScans::Opening opening;
    opening.Kind = TMgBlockKind::Scan;
    if (!alias.empty()) {
        // The alias is looked up in upper case and must name a data set inside [0,
        // DataSetCount()). It is kept as written for m_scanAliases.
        const int index = DataSetIndexOfAlias(UpperText(alias));
        if (index < 0 || index >= DataSetCount())
            throw EIllegalScanUse("Scan Alias not found: " + alias);
        opening.DataSet = DataSet(index);
    }
    // The other items are compiled once the block is open, read where they stand: the first few
    // are kept from this reading, any more are read from the tag again.
    constexpr size_t kFewItems = 4;
    std::string_view later[kFewItems];
    size_t laterCount = 0;
    // Option items only set flags on the opening. Every other item is counted, but only the first
    // four views are kept for compiling after the block opens.
    for (std::string_view item; items.next(item);) {
        const std::string_view trimmed = TrimView(item);
        switch (scanOptionOf(trimmed)) {
        case ScanOption::Page:
            opening.PageBreak = true;
            break;
        case ScanOption::NoEof:
            opening.NoEof = true;
            break;
        case ScanOption::While:
            // A second while item is an error, even one with the same condition.
            if (opening.Conditional)
                throw EIllegalScanUse("More than one \"while\" function is not allowed in command " + tag);
            opening.Conditional = true;
            opening.Condition.assign(trimmed);
            break;
        case ScanOption::None:
            if (laterCount < kFewItems)
                later[laterCount] = item;
            ++laterCount;
            break;
        }
    }
    // The while condition is written before the block record is, under the index current before
    // this block opens. recordPos is read afterwards, so the block's position is past the
    // condition's records.
    if (opening.Conditional)
        writeCondition(opening.Condition, m_scans->CurrentIndex());
    const int32_t recordPos = static_cast<int32_t>(m_records.position());
    const std::string trail = m_scanner.TakeCommandParagraph();
    // This check runs after the condition and the paragraph trail have already been taken.
    if (!opening.DataSet && !opening.Conditional)
        throw EIllegalScanUse(
            "Either \"scan\" with DataSet or \"while\" function must be present in command " + tag);
    // A scan with a while condition opens as ScanWhile, whether or not it also names a data set.
    const uint16_t block = openBlock(opening.Conditional ? TMgRecordKind::ScanWhile : TMgRecordKind::Scan,
        recordPos, std::move(opening), { codes, trail });
    if (!alias.empty())
        m_scanAliases.emplace_back(block, alias);
    // The remaining items are compiled only after the block is open, so their call groups belong
    // to this scan's block.
    markLookAheadStart();
    for (size_t i = 0; i < std::min(laterCount, kFewItems); ++i)
        compileCommandItem(later[i], tag);
    // Past four items, the tag is split again. Non-option items are counted in the same order, and
    // those after the fourth are compiled: with six such items, numbers 5 and 6 are compiled here.
    if (laterCount <= kFewItems)
        return;
    CommandItems again(tag);
    std::string_view item;
    again.next(item); // the scan itself
    for (size_t seen = 0; again.next(item);)
        if (scanOptionOf(TrimView(item)) == ScanOption::None && ++seen > kFewItems)
            compileCommandItem(item, tag);
}

void TMgRTF::compileScanEntry(const std::string& tag, const std::string& codes)
{
    // Each check below throws; no record is written for a misplaced entry.
    TMgScanInfo* scan = m_scans->CurrentInfo();
    if (!scan)
        throw EIllegalScanUse("Error: Scanentry must be after scan: " + tag);
    if (scan->HasEntry)
        throw EIllegalScanUse("Error: Scanentry already exists for scan block: " + tag);
    if (scan->HasFooter)
        throw EIllegalScanUse("Error: Scanentry not allowed after scanfooter: " + tag);
    if (!TMgBlockRules(scan->Kind, TMgBlockCommand::ScanEntry))
        throw EIllegalScanUse("Error: Scanentry is not expected: " + tag);
    const std::string trail = m_scanner.TakeCommandParagraph();
    // The position is taken after the paragraph trail is consumed and just before the ScanEntry
    // record is written, so it is that record's start. SetEntry stores it with the reader's
    // current position.
    const int32_t recordPos = static_cast<int32_t>(m_records.position());
    m_records.writeBlock(TMgRecordKind::ScanEntry, { codes, trail, static_cast<uint16_t>(scan->Number) });
    m_scans->SetEntry(recordPos, m_reader.ReadPos);
    // The entry's own items follow its record, so their call groups come after the ScanEntry in
    // the stream.
    compileLaterItems(tag);
}

void TMgRTF::compileScanFooter(const std::string& tag, const std::string& codes)
{
    // The footer's items are compiled before the body end is written, so their records fall inside
    // the body that repeats.
    compileLaterItems(tag);
    TMgScanInfo* scan = m_scans->CurrentInfo();
    if (!scan)
        throw EIllegalScanUse("Error: Scanfooter must be after Scan: " + tag);
    if (scan->HasFooter)
        throw EIllegalScanUse("Error: Scanfooter already exists for scan block: " + tag);
    if (!TMgBlockRules(scan->Kind, TMgBlockCommand::ScanFooter))
        throw EIllegalScanUse("Error: Scanfooter is not expected: " + tag);
    // The footer writes the body end itself. EndScan then writes it only when no footer has done
    // so, so each scan gets exactly one.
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
    // Without a footer, the body runs up to ENDSCAN, so the body end goes just before the EndScan
    // record.
    if (!scan->HasFooter)
        writeBodyEnd(*scan);
    const std::string trail = m_scanner.TakeCommandParagraph();
    m_records.writeBlock(TMgRecordKind::EndScan, { codes, trail, static_cast<uint16_t>(scan->Number) });
    m_scans->Close();
}

// The items after a command's first, where its tag has any: only a comma ends an item.
void TMgRTF::compileLaterItems(const std::string& tag)
{
    // Without a comma, the tag has no item after its first.
    if (tag.find(',') == std::string::npos)
        return;
    CommandItems items(tag);
    std::string_view item;
    items.next(item); // the command itself
    while (items.next(item))
        compileCommandItem(item, tag);
}

// The end of one pass of the body, and the condition that decides on the next.
void TMgRTF::writeBodyEnd(const TMgScanInfo& scan)
{
    // The body end is followed by the scan's while condition again, so the condition is checked
    // once more after each pass.
    m_records.writeScanBodyEnd(static_cast<uint16_t>(scan.Number));
    if (scan.Conditional)
        writeCondition(scan.Condition, static_cast<uint16_t>(scan.Number));
}

// An item after a command's first: a function call such as VAR or an aggregate, an expression
// group of the innermost open block.
void TMgRTF::compileCommandItem(std::string_view itemView, const std::string& tag)
{
    const std::string item(itemView);
    std::string text = item;
    TMgFormatSpec format;
    // ClassifyTag works on its own copy of the text. The item must classify as a call with no
    // format function, so plain fields and literals are refused.
    if (ClassifyTag(text, format) != TMgTagCode::Call)
        throw EIllegalScanUse("Cannot process expression " + item + " in scan command " + tag);
    if (format.FormatId != 0)
        throw EIllegalScanUse("Format function " + item + " not allowed in scan command " + tag);
    std::vector<std::string> args;
    TMgFunctionId id;
    if (!ParseFunctionCall(UDFList(), text, args, id))
        throw EIllegalFunctionUse("Function not found: " + item);
    // Each argument is classified on a copy of itself, and any format function in it is refused.
    auto argumentCode = [&](const std::string& arg) {
        std::string a = arg;
        TMgFormatSpec argFormat;
        const TMgTagCode code = ClassifyTag(a, argFormat);
        if (argFormat.FormatId != 0)
            throw EIllegalFunctionUse("Illegal function use: " + arg
                + " - format function not allowed in scan command in expression " + item);
        return code;
    };
    // VAR accepts only report variables, however many arguments it has.
    if (id == TMgFunctionId::VAR) {
        for (const std::string& arg : args)
            if (argumentCode(arg) != TMgTagCode::Name)
                throw EIllegalFunctionUse("Illegal function use: " + arg
                    + " - report variable expected as argument in expression " + item);
    } else if (id == TMgFunctionId::SUM || id == TMgFunctionId::CTN || id == TMgFunctionId::CTS) {
        // at() throws std::out_of_range when SUM, CTN or CTS has fewer than two arguments. Only a
        // third argument is checked here, and it must read NORESET in any case after trimming.
        const TMgTagCode value = argumentCode(args.at(0));
        if (value != TMgTagCode::DotField && value != TMgTagCode::ColonField && value != TMgTagCode::Name
            && value != TMgTagCode::Call)
            throw EIllegalFunctionUse("Illegal function use: " + args[0]
                + " - datafield, variable or UDF expected as first argument in expression " + item);
        if (argumentCode(args.at(1)) != TMgTagCode::Name)
            throw EIllegalFunctionUse("Illegal function use: " + args[1]
                + " - report variable expected as second argument in expression " + item);
        if (args.size() > 2 && UpperText(TrimText(args[2])) != "NORESET")
            throw EIllegalFunctionUse("Illegal function use: " + UpperText(TrimText(args[2]))
                + " - symbol \")\" or keyword \"NORESET\" expected as third argument in "
                  "expression "
                + item);
    }
    // The call's text was read above: its arguments are compiled as they were split.
    TMgCompiledCall& call = m_compileRoom;
    // m_compileRoom is one shared member, so this call overwrites whatever the last compiled call
    // left there. The group is written with no codes, a default format, no output and no
    // condition, under the innermost open block.
    CompileParsedCall(*this, id, args, call);
    writeCallGroup(call, item, "", TMgFormatSpec(), false, false, m_scans->CurrentIndex());
}

} // namespace mg
