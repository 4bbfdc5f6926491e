// Writing values into the letter: as text in the component's language, escaped for RTF, with
// the tag's kept codes after them; or as a whole inserted RTF document.

#include "merge/mgrtf.h"

#include "merge/output/mghyperlink.h"

#include <cstring>

namespace mg
{

const TMgValueTextOptions& TMgRTF::valueTextOptions(const TMgFormatSpec& format)
{
    // Filled in the room of the value before: a value written on every row copies into it.
    TMgValueTextOptions& options = m_textOptions;
    options.TrueValue = TrueValue();
    options.FalseValue = FalseValue();
    options.DateFormat.clear();
    options.Format = TMgFormatOptions();
    options.Format.NumericFormatClearZero = Options().contains(TMgRTFOption::eoNumericFormatClearZero);
    if (static_cast<TMgFormatId>(format.FormatId) == TMgFormatId::FDTM) {
        // A quoted format is the format itself; a name is the report variable that holds it.
        const std::string entry(TrimView(m_records.getString(format.Width)));
        if (IsQuotedLiteral(entry))
            options.DateFormat = entry.substr(1, entry.size() - 2);
        else if (!entry.empty())
            options.DateFormat = VariableByName(entry).GetAsString();
    }
    return options;
}

void TMgRTF::writeText(std::string_view text, std::string_view codes)
{
    if (m_langCodeOf != Lang()) {
        m_langCode = "\\lang" + std::to_string(Lang()) + ' ';
        m_langCodeOf = Lang();
    }
    // Into the work stream in place where it can be, else through one buffer for every value of
    // the run: the text goes out in one write, without temporaries.
    std::string* const work
        = m_output == m_workMemory && m_workMemory ? m_workMemory->appendTarget() : nullptr;
    std::string& out = work ? *work : m_valueBuffer;
    const size_t before = work ? out.size() : 0;
    if (!work)
        out.clear();
    out.append(m_langCode);
    AppendRtfText(out, text);
    if (!codes.empty())
        out.append(codes);
    if (!work) {
        WriteOutput(out);
        return;
    }
    if (static_cast<int64_t>(m_workMemory->length()) > kMgMaxRunOutput) {
        out.resize(before);
        OutputTooLong();
    }
    m_workMemory->settle();
}

void TMgRTF::writeValue(std::string_view text, std::string_view codes)
{
    if (m_langCodeOf != Lang()) {
        m_langCode = "\\lang" + std::to_string(Lang()) + ' ';
        m_langCodeOf = Lang();
    }
    // Room for the longest escape of every byte: the text is escaped where it goes.
    const size_t most = m_langCode.size() + text.size() * kMgRtfEscapeGrowth + codes.size();
    char* const end = m_pending + kPendingRoom;
    if (m_put && most > static_cast<size_t>(end - m_put))
        flushPending();
    if (!m_put || most > static_cast<size_t>(end - m_put)) {
        const bool pending = m_put != nullptr;
        if (pending)
            closePending();
        writeText(text, codes);
        if (pending)
            openPending();
        return;
    }
    char* p = m_put;
    copyBytes(p, m_langCode.data(), m_langCode.size());
    p = WriteRtfText(p + m_langCode.size(), text);
    copyBytes(p, codes.data(), codes.size());
    p += codes.size();
    if (p > m_stop)
        OutputTooLong();
    m_put = p;
}

// A cell of a text or number field in the formats the letters use, which the field tag's run does
// not write itself: a null (nothing, in each of these formats), a text, a number. False, having
// written nothing, for any other value, which the general way writes.
bool TMgRTF::writeCell(const FieldSlot& slot, const TMgInstruction& in, const TMgCellValue& cell)
{
    std::string_view text;
    switch (cell.Type) {
    case TMgCellValue::Kind::Null:
        break;
    case TMgCellValue::Kind::Text:
        if (slot.Way != FieldSlot::Cell::Text)
            return false;
        text = cell.Text;
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        break;
    case TMgCellValue::Kind::Number:
        return slot.Way == FieldSlot::Cell::Number && writeNumberCell(slot, in, cell.Number);
    case TMgCellValue::Kind::Unknown:
        return false;
    }
    writeValue(text, *in.CodesText);
    return true;
}

// A number's text goes where it belongs in the gathered output, after the language code, where its
// locale's marks need no escape; else through the escaper.
bool TMgRTF::writeNumberCell(const FieldSlot& slot, const TMgInstruction& in, double number)
{
    if (slot.Form < 0)
        return false; // no number of the format is written from its digits in this locale
    const TMgNumberForm& form = m_numberForms[slot.Form];
    const std::string_view& codes = *in.CodesText;
    if (slot.PlainNumbers) {
        if (char* p = leadInRoom(kMgNumberTextRoom + codes.size())) {
            const int length = NumberFormText(number, in.Format, slot.ClearZero, form, p);
            if (length < 0)
                return false;
            p += length;
            if (!codes.empty()) {
                copyBytes(p, codes.data(), codes.size());
                p += codes.size();
            }
            m_put = p;
            return true;
        }
    }
    char digits[kMgNumberTextRoom];
    const int length = NumberFormText(number, in.Format, slot.ClearZero, form, digits);
    if (length < 0)
        return false;
    writeValue(std::string_view(digits, static_cast<size_t>(length)), codes);
    return true;
}

void TMgRTF::OutputValue(const std::string& value, const TMgFormatSpec& format, std::string_view codes)
{
    switch (static_cast<TMgFormatId>(format.FormatId)) {
    case TMgFormatId::FRTF:
        InsertRtfText(*m_output, value);
        WriteOutput(codes);
        return;
    case TMgFormatId::FLNK:
        WriteHyperlink(value, codes);
        return;
    case TMgFormatId::FIMG:
        TMgPictureWriter(*this, *this).WritePictureFile(value, format, codes);
        return;
    default:
        writeText(ValueText(value, format, valueTextOptions(format), FormatSettings()), codes);
    }
}

void TMgRTF::OutputField(TMgField& field, const TMgFormatSpec& format, std::string_view codes)
{
    const auto id = static_cast<TMgFormatId>(format.FormatId);
    if (id == TMgFormatId::FIMG || field.DataType() == TMgFieldType::ftGraphic) {
        TMgPictureWriter(*this, *this).WritePictureField(field, format, codes);
        return;
    }
    if (id == TMgFormatId::FLNK) {
        WriteHyperlink(field.AsString(), codes);
        return;
    }
    if (id == TMgFormatId::FRTF) {
        InsertRtfText(*m_output, field.AsString());
        WriteOutput(codes);
        return;
    }
    if (id == TMgFormatId::FDTM && writeDateField(field, format, codes))
        return;
    writeText(FieldText(field, format, valueTextOptions(format), FormatSettings()), codes);
}

// The memo of a format entry, made the first time the engine meets the entry: a letter has a few
// formats; an engine that merges many templates starts its list again.
TMgRTF::DateFormatMemo& TMgRTF::dateFormatOf(std::string_view entry)
{
    for (DateFormatMemo& kept : m_dateFormats) {
        if (kept.Entry == entry)
            return kept;
    }
    constexpr size_t kMostDateFormats = 32;
    if (m_dateFormats.size() >= kMostDateFormats)
        m_dateFormats.clear();
    if (m_dateFormats.empty())
        m_dateFormats.reserve(4);
    // Made where it is kept; one that fails to be made is not kept.
    DateFormatMemo& made = m_dateFormats.emplace_back();
    try {
        readDateFormatEntry(entry, made);
    } catch (...) {
        m_dateFormats.pop_back();
        throw;
    }
    return made;
}

// As valueTextOptions reads an entry: a quoted format is the format itself, compiled here; a name
// is the report variable that holds it.
void TMgRTF::readDateFormatEntry(std::string_view entry, DateFormatMemo& memo)
{
    memo.Entry = entry;
    const std::string_view trimmed = TrimView(entry);
    const bool quoted
        = trimmed.size() == entry.size() ? IsQuotedLiteral(memo.Entry) : IsQuotedLiteral(std::string(trimmed));
    if (quoted) {
        memo.Literal = true;
        memo.Format.assign(trimmed.substr(1, trimmed.size() - 2));
    } else if (trimmed.empty()) {
        memo.Literal = true;
    } else {
        memo.Name.assign(trimmed);
    }
    if (memo.Literal)
        CompileDateFormat(memo.Format, memo.Steps);
}

// As FieldText writes a date in FDTM, the format found as valueTextOptions finds it (a variable's
// text is read on every value), read into steps once per format text.
bool TMgRTF::writeDateField(TMgField& field, const TMgFormatSpec& format, std::string_view codes)
{
    const TMgFieldType type = field.DataType();
    if (type != TMgFieldType::ftDate && type != TMgFieldType::ftDateTime)
        return false;
    DateFormatMemo* const memo = &dateFormatOf(m_records.getString(format.Width));
    if (!memo->Literal) {
        const std::string text = VariableByName(memo->Name).GetAsString();
        if (!memo->Read || text != memo->Format) {
            memo->Read = false;
            CompileDateFormat(text, memo->Steps);
            memo->Format = text;
            memo->Read = true;
        }
    }
    // Into the gathered output where it is open, else straight to the output.
    if (field.IsNull()) {
        writeValue(std::string_view(), codes);
        return true;
    }
    // Most dates are written where they are made; a longer text or a locale's pattern in a string.
    const TMgDateTime value = field.AsDateTime();
    char text[kMgDateTextRoom];
    if (const int size = WriteDateTime(text, memo->Steps, value, FormatSettings()); size >= 0) {
        writeValue(std::string_view(text, static_cast<size_t>(size)), codes);
        return true;
    }
    m_dateText.clear();
    AppendDateTime(m_dateText, memo->Steps, value, FormatSettings());
    writeValue(m_dateText, codes);
    return true;
}

// The common value, a text field without format, is written from the text as the data set holds
// it. Answers false for any other value, which OutputField writes.
bool TMgRTF::writeFieldText(TMgField& field, const TMgFormatSpec& format, std::string_view codes)
{
    if (static_cast<TMgFormatId>(format.FormatId) != TMgFormatId::NOFORMAT)
        return false;
    switch (field.DataType()) {
    case TMgFieldType::ftBoolean:
    case TMgFieldType::ftDate:
    case TMgFieldType::ftDateTime:
    case TMgFieldType::ftGraphic:
        return false;
    default:
        break;
    }
    std::string_view text = field.TextView(m_fieldText);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    writeText(text, codes);
    return true;
}

// "address" or "address|shown text" as a hyperlink field.
void TMgRTF::WriteHyperlink(const std::string& value, std::string_view codes)
{
    WriteOutput(HyperlinkField(value, Lang()).append(codes));
}

} // namespace mg
