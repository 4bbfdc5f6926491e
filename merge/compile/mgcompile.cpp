// Pass 1: the template is read once, from tag to tag, into the record stream.

#include "merge/mgrtf.h"

namespace mg
{

namespace
{

// What a plain field tag may hold, asked for every character of most tags: letters, "_" and bytes
// from 192 start a name; digits may follow.
constexpr uint8_t kNameStart = 1;
constexpr uint8_t kNameChar = 2;
struct NameCharTable {
    uint8_t Class[256] = {};
    constexpr NameCharTable()
    {
        for (int c = 0; c < 256; ++c) {
            const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 192 || c == '_';
            Class[c] = static_cast<uint8_t>(
                (start ? kNameStart | kNameChar : 0) | (c >= '0' && c <= '9' ? kNameChar : 0));
        }
    }
};
constexpr NameCharTable kNameChars;

bool startsWithUpper(std::string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k) {
        const char c = text[k] >= 'a' && text[k] <= 'z' ? static_cast<char>(text[k] - 'a' + 'A') : text[k];
        if (c != word[k])
            return false;
    }
    return true;
}

// Most tags are "alias.FIELD": name characters around one dot or colon, nothing else. Such a tag
// reads as one field reference whatever else the readers would try, so it is classified here
// without them; the separator's place is answered, 0 for every other tag. The words TRUE and
// FALSE are read before names, so tags starting with them go the general way.
size_t plainFieldSeparator(std::string_view tag)
{
    const auto* const data = reinterpret_cast<const unsigned char*>(tag.data());
    const size_t size = tag.size();
    if (size < 3 || !(kNameChars.Class[data[0]] & kNameStart))
        return 0;
    size_t sep = 1;
    while (sep < size && (kNameChars.Class[data[sep]] & kNameChar))
        ++sep;
    if (sep + 1 >= size || (data[sep] != '.' && data[sep] != ':'))
        return 0;
    for (size_t i = sep + 1; i < size; ++i)
        if (!(kNameChars.Class[data[i]] & kNameChar))
            return 0;
    if ((data[0] | 0x20) == 't' || (data[0] | 0x20) == 'f')
        if (startsWithUpper(tag, "TRUE") || startsWithUpper(tag, "FALSE"))
            return 0;
    return sep;
}

// The record kind of a field reference by its separator.
TMgRecordKind fieldKind(char separator, bool dotAsColon)
{
    return separator == ':' || dotAsColon ? TMgRecordKind::ColonField : TMgRecordKind::DotField;
}

// A tag ClassifyTag reads as one call and leaves as it stands: a call operand from its first byte
// to its last, no format function around it.
bool isWholeCall(std::string_view tag, bool dotAsColon)
{
    size_t consumed = 0;
    return ReadOperandInPlace(tag, dotAsColon, consumed) == TMgOperandKind::Call && consumed == tag.size()
        && !IsFormatCall(tag);
}

// An operand whose token is its text as written (a name, a number or a date), read whole as
// ClassifyTag reads it; None for any other text.
TMgOperandKind wholeTokenOperand(std::string_view text, bool dotAsColon)
{
    if (text.empty() || TrimView(text).size() != text.size())
        return TMgOperandKind::None;
    size_t consumed = 0;
    const TMgOperandKind kind = ReadOperandInPlace(text, dotAsColon, consumed);
    const bool asWritten
        = kind == TMgOperandKind::Name || kind == TMgOperandKind::Number || kind == TMgOperandKind::Date;
    return asWritten && consumed == text.size() ? kind : TMgOperandKind::None;
}

} // namespace

void TMgRTF::resetRunState()
{
    m_tables.clear();
    m_segments.clear();
    m_scanner.reset();
    m_scanner.setCharset(Charset());
    m_tableMode = false;
    m_output = nullptr;
    m_elsifChains.clear();
    m_scanAliases.clear();
    m_conditionResult = false;
}

void TMgRTF::ProcessTemplate()
{
    try {
        resetRunState();
        LoadTemplate();
        if (m_reader.text().compare(0, 5, "{\\rtf") != 0)
            throw EBadRtfFormat("Template is not RTF file.");
        if (!reuseCompiled()) {
            compileTemplate();
            keepCompiled();
        }
        executeRecords();
        assembleOutput();
        keepPreparedBlocks();
    } catch (...) {
        publishCompiled();
        cleanUp();
        throw;
    }
    cleanUp();
}

void TMgRTF::compileTemplate()
{
    m_scans = std::make_unique<TMgScans>(this);
    m_records.create();
    m_records.writeOpenMarker();
    while (!m_reader.atEnd())
        compileTag(m_scanner.ReadUpToTag());
    m_records.writeCloseMarker();
    checkNesting();
}

void TMgRTF::compileTag(std::string_view rawTag)
{
    // The clean tag and the token taken from it live in the scanner's room, reused tag after tag.
    // A tag the scanner found plain is its own clean tag: it is read where it stands.
    TMgCleanTag& clean = m_scanner.cleanRoom();
    const bool plain = m_scanner.isOwnCleanTag(rawTag);
    if (plain)
        clean.Codes.clear();
    else
        CleanTagInto(rawTag, clean);
    const std::string_view cleanTag = plain ? rawTag : std::string_view(clean.Tag);
    if (mayBeCommand(cleanTag))
        if (const std::optional<TMgTagCode> command = classifyCommand(cleanTag)) {
            // A block command as ClassifyTag would name it, without a token to classify.
            if (plain)
                clean.Tag.assign(rawTag);
            compileCommand(*command, clean);
            return;
        }
    // The common value tags, from views of the clean tag: a field reference, a format call of one
    // operand, a call.
    if (const size_t sep = plainFieldSeparator(cleanTag); sep > 0) {
        m_records.writeOperandTag(fieldKind(cleanTag[sep], DotAsColon()), rawTag, cleanTag.substr(0, sep),
            cleanTag.substr(sep + 1), clean.Codes, TMgFormatSpec());
        return;
    }
    TMgFormatId formatId {};
    std::string_view items[2];
    int count = 0;
    if (ReadShortFormatCall(cleanTag, formatId, items, count)) {
        const std::string_view operand = items[0];
        const size_t sep = plainFieldSeparator(operand);
        const TMgOperandKind kind = sep > 0 ? TMgOperandKind::None : wholeTokenOperand(operand, DotAsColon());
        if (sep > 0 || kind != TMgOperandKind::None) {
            TMgFormatSpec format;
            ApplyFormatArguments(*this, formatId, cleanTag, items, count, format);
            if (sep > 0)
                m_records.writeOperandTag(fieldKind(operand[sep], DotAsColon()), rawTag, operand.substr(0, sep),
                    operand.substr(sep + 1), clean.Codes, format);
            else
                m_records.writeOperandTag(static_cast<TMgRecordKind>(static_cast<int>(kind)), rawTag, {},
                    operand, clean.Codes, format);
            return;
        }
    } else if (isWholeCall(cleanTag, DotAsColon())) {
        CompileCallTag(cleanTag, cleanTag, clean.Codes, TMgFormatSpec());
        return;
    }
    if (plain)
        clean.Tag.assign(rawTag);
    compileOtherTag(rawTag, clean);
}

void TMgRTF::compileOtherTag(std::string_view rawTag, const TMgCleanTag& clean)
{
    std::string& tag = m_scanner.tokenRoom();
    tag.assign(clean.Tag);
    TMgFormatSpec format;
    const TMgTagCode code = ClassifyTag(tag, format);
    switch (code) {
    case TMgTagCode::Scan:
    case TMgTagCode::EndScan:
    case TMgTagCode::ScanEntry:
    case TMgTagCode::ScanFooter:
    case TMgTagCode::If:
    case TMgTagCode::ElsIf:
    case TMgTagCode::Else:
    case TMgTagCode::EndIf:
        compileCommand(code, clean);
        break;
    case TMgTagCode::NotExpression:
        // The text run goes on over the tag: it reaches the output as it was written.
        m_records.writeTextBlock();
        break;
    case TMgTagCode::Expression:
        CompileExpressionTag(tag, clean.Codes, format);
        break;
    case TMgTagCode::Call:
        CompileCallTag(tag, clean.Tag, clean.Codes, format);
        break;
    default:
        compileOperandTag(code, tag, rawTag, clean.Codes, format);
        break;
    }
}

void TMgRTF::compileCommand(TMgTagCode code, const TMgCleanTag& clean)
{
    switch (code) {
    case TMgTagCode::Scan:
        compileScan(clean.Tag, clean.Codes);
        break;
    case TMgTagCode::ScanEntry:
        compileScanEntry(clean.Tag, clean.Codes);
        break;
    case TMgTagCode::ScanFooter:
        compileScanFooter(clean.Tag, clean.Codes);
        break;
    case TMgTagCode::EndScan:
        compileEndScan(clean.Tag, clean.Codes);
        break;
    case TMgTagCode::If:
        compileIf(clean.Tag, clean.Codes);
        break;
    case TMgTagCode::ElsIf:
        compileElsIf(clean.Tag, clean.Codes);
        break;
    case TMgTagCode::Else:
        compileElse(clean.Tag, clean.Codes);
        break;
    default:
        compileEndIf(clean.Tag, clean.Codes);
        break;
    }
}

TMgTagCode TMgRTF::ClassifyTag(std::string& tag, TMgFormatSpec& format)
{
    format = TMgFormatSpec();
    if (const auto command = classifyCommand(tag))
        return *command;
    if (tag.empty())
        return TMgTagCode::NotExpression;
    switch (ClassifyExpression(*this, tag, format)) {
    case TMgOperandKind::Name:
        return TMgTagCode::Name;
    case TMgOperandKind::Call:
        return TMgTagCode::Call;
    case TMgOperandKind::Number:
        return TMgTagCode::Number;
    case TMgOperandKind::String:
        return TMgTagCode::String;
    case TMgOperandKind::Boolean:
        return TMgTagCode::Boolean;
    case TMgOperandKind::Date:
        return TMgTagCode::Date;
    case TMgOperandKind::FieldDot:
        return TMgTagCode::DotField;
    case TMgOperandKind::FieldColon:
        return TMgTagCode::ColonField;
    case TMgOperandKind::OperatorFirst:
        return TMgTagCode::Expression;
    default:
        return TMgTagCode::NotExpression;
    }
}

} // namespace mg
