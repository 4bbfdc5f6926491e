// Pass 1: the template is read once, from tag to tag, into the record stream.

#include "merge/mgrtf.h"

namespace mg
{

void TMgRTF::resetRunState()
{
    m_tables.clear();
    m_segments.clear();
    m_scanner.reset();
    m_scanner.setCharset(Charset());
    m_tableMode = false;
    m_output = nullptr;
    m_elsifCounts.clear();
    m_scanAliases.clear();
    m_conditionResult = false;
}

void TMgRTF::ProcessTemplate()
{
    // Any exception runs publishCompiled and cleanUp before it is rethrown, so the caller gets the
    // original error; on success cleanUp runs after the try, so both paths end with the same
    // release of run state.
    try {
        resetRunState();
        LoadTemplate();
        // compare(0, 5, ...) on a text shorter than five bytes compares what is there and is
        // nonzero, so an empty or truncated template throws EBadRtfFormat here.
        if (m_reader.text().compare(0, 5, "{\\rtf") != 0)
            throw EBadRtfFormat("Template is not RTF file.");
        // reuseCompiled answers true only when the kept form matches this template text and
        // settings; keepCompiled stores a form only after a fresh compile, so a reused form is
        // never stored again.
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
    // The open marker is written before any tag, and the close marker written after the last tag
    // is what ends the record loop in executeRecords.
    m_records.create();
    m_records.writeOpenMarker();
    while (!m_reader.atEnd())
        compileTag(m_scanner.ReadUpToTag());
    m_records.writeCloseMarker();
    checkNesting();
}

void TMgRTF::compileTag(const std::string& rawTag)
{
    // The clean tag and the token taken from it live in the scanner's room, reused tag after tag.
    TMgCleanTag& clean = m_scanner.cleanRoom();
    CleanTagInto(rawTag, clean);
    std::string& tag = m_scanner.tokenRoom();
    // ClassifyTag takes the token by non-const reference, so it works on this copy while clean.Tag
    // stays as cleaned; CompileCallTag is handed both.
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
    // Name, Number, String, Boolean, Date, DotField, ColonField and any other code land here; only
    // this path also gets the raw tag.
    default:
        compileOperandTag(code, tag, rawTag, clean.Codes, format);
        break;
    }
}

// compileTag sends only the eight command codes here, so the default case handles EndIf, the one
// command code not listed above.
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
    // The spec is reset first, so a command or an empty token leaves the default spec (FormatId 0,
    // Width 18, Decimals 2) for the caller.
    format = TMgFormatSpec();
    if (const auto command = classifyCommand(tag))
        return *command;
    // Commands are tested before emptiness; an empty token counts as NotExpression, which
    // compileTag writes as a plain text block.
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
    // A tag that starts with an operator compiles as a whole expression; any operand kind not
    // mapped above counts as NotExpression.
    case TMgOperandKind::OperatorFirst:
        return TMgTagCode::Expression;
    default:
        return TMgTagCode::NotExpression;
    }
}

} // namespace mg
