// Value tags: a single operand becomes one record that pass 2 writes directly; a function call
// or an expression becomes a call head, its operands and calls in postfix order, and a call end.

#include "merge/run/mgrowsteps.h"
#include "merge/mgrtf.h"
#include "merge/output/mgrtfstream.h"

namespace mg
{

namespace
{

TMgRecordKind recordKindOf(TMgOperandKind kind)
{
    return static_cast<TMgRecordKind>(static_cast<int32_t>(kind));
}

bool isFieldKind(TMgOperandKind kind)
{
    return kind == TMgOperandKind::FieldDot || kind == TMgOperandKind::FieldColon;
}

TMgCallRecord callRecordOf(const TMgCallStep& step)
{
    return { static_cast<int32_t>(step.FunctionId), step.ArgCount, step.IifId, step.ArgIndex,
        static_cast<int32_t>(step.ParentId) };
}

// A call's steps written as records as they are made, with no list of steps between.
class RecordedSteps final : public TMgStepSink
{
public:
    explicit RecordedSteps(TMgRecordStream& records)
        : m_records(records)
    {
    }

    void AddOperand(TMgOperandKind kind, std::string_view alias, std::string_view name) override
    {
        m_records.writeOperandStepView(recordKindOf(kind), alias, name);
    }

    void AddCall(const TMgCallStep& step) override { m_records.writeCall(callRecordOf(step)); }

private:
    TMgRecordStream& m_records;
};

} // namespace

// ----- pass 1 -----

void TMgRTF::compileOperandTag(TMgTagCode code, const std::string& token, std::string_view rawTag,
    const std::string& codes, const TMgFormatSpec& format)
{
    // A single operand's record kind is its token kind; the tag codes share those numbers.
    const auto kind = static_cast<TMgOperandKind>(static_cast<int>(code));
    // Each text is made once, where the record keeps it.
    const std::string_view text = token;
    std::string_view alias, name = text;
    if (kind == TMgOperandKind::String) {
        name = text.substr(1, text.size() - 2);
    } else if (isFieldKind(kind)) {
        const size_t separator = text.find(kind == TMgOperandKind::FieldColon ? ':' : '.');
        alias = text.substr(0, separator);
        name = text.substr(separator + 1);
    }
    m_records.writeOperandTag(recordKindOf(kind), rawTag, alias, name, codes, format);
}

void TMgRTF::CompileExpressionTag(
    const std::string& tagText, const std::string& codes, const TMgFormatSpec& format)
{
    TMgCompiledCall call;
    const bool known = CompileExpressionCall(*this, tagText, call);
    // The message names the call text, made only when it is needed.
    writeValueCall(
        known, call, tagText, codes, format, [&] { return CompileExpression(tagText, DotAsColon()); });
}

void TMgRTF::CompileCallTag(
    std::string_view callText, std::string_view tagText, const std::string& codes, const TMgFormatSpec& format)
{
    const auto text = [&] { return std::string(callText); };
    TMgFunctionId id {};
    std::string_view argument;
    if (!ReadSingleArgumentCall(UDFList(), callText, id, argument)) {
        TMgCompiledCall& call = m_compileRoom;
        const bool known = CompileCall(*this, std::string(callText), call);
        writeValueCall(known, call, tagText, codes, format, text);
        return;
    }
    // A call of one argument is compiled where its argument stands, as conditions are, each step
    // written as its record: a compile error or a refused format ends the compile all the same.
    m_records.writeCallHead(
        tagText, codes, static_cast<int32_t>(id), format, true, false, m_scans->CurrentIndex());
    RecordedSteps steps(m_records);
    CompileSingleArgumentCall(*this, id, argument, steps);
    m_records.writeCallEnd();
    checkFormatAllows(id, format, text);
}

void TMgRTF::checkFormatAllows(
    TMgFunctionId id, const TMgFormatSpec& format, const std::function<std::string()>& callText) const
{
    if (!FunctionAllowedInFormat(UDFList(), id, static_cast<TMgFormatId>(format.FormatId)))
        throw EIllegalFunctionUse(std::string("Format function ")
            + FormatRow(static_cast<TMgFormatId>(format.FormatId)).Name
            + " doesn't conform to it's expression: " + callText());
}

void TMgRTF::writeValueCall(bool known, const TMgCompiledCall& call, std::string_view tagText,
    const std::string& codes, const TMgFormatSpec& format, const std::function<std::string()>& callText)
{
    if (!known) {
        // A call of a function nobody knows is written back as it stands.
        if (Options().contains(TMgRTFOption::eoClearMissedFields))
            m_records.writeStringRecord(codes);
        else
            m_records.writeTextBlock();
        return;
    }
    checkFormatAllows(call.FunctionId, format, callText);
    writeCallGroup(call, tagText, codes, format, true, false, m_scans->CurrentIndex());
}

void TMgRTF::writeCallGroup(const TMgCompiledCall& call, std::string_view name, std::string_view codes,
    const TMgFormatSpec& format, bool output, bool condition, uint16_t blockIndex)
{
    m_records.writeCallHead(
        name, codes, static_cast<int32_t>(call.FunctionId), format, output, condition, blockIndex);
    writeCompiledCall(call);
    m_records.writeCallEnd();
}

void TMgRTF::writeCompiledCall(const TMgCompiledCall& call)
{
    for (const TMgCallStep& step : call.Steps) {
        if (step.StepKind == TMgCallStep::Kind::Call) {
            m_records.writeCall(callRecordOf(step));
            continue;
        }
        m_records.writeOperandStep(recordKindOf(step.OperandKind), step.Alias, step.Name);
    }
}

// ----- pass 2 -----

void TMgRTF::RunNameTag()
{
    // The row's texts stay in the string table, as for a field tag; the variable's line found once
    // is read where it stands, as a variable of its name reads it.
    const TMgRecordStream::RowView row = m_records.readExpressionView();
    const int index = VarIndexOf(*row.Name);
    if (index <= 0)
        appendOutput(Options().contains(TMgRTFOption::eoClearMissedFields) ? *row.Codes : *row.Text);
    else if (!writeKeptNumber(index, row.Format, *row.Codes))
        OutputValue(TMgBaseReport::VarList().VarText(index, FormatSettings()), row.Format, *row.Codes);
}

// The run's form of a number format (FFIX, FNUM or FCUR), made the first time the run asks for it:
// its place in m_numberForms, or -1 where no number of the format is written from its digits.
int TMgRTF::numberFormOf(TMgFormatId id)
{
    if (id != TMgFormatId::FFIX && id != TMgFormatId::FNUM && id != TMgFormatId::FCUR)
        return -1;
    const int form = id == TMgFormatId::FFIX ? 0 : id == TMgFormatId::FNUM ? 1 : 2;
    int8_t& state = m_numberFormState[form];
    if (state == 0)
        state = PrepareNumberForm(id, FormatSettings(), m_numberForms[form]) ? 1 : -1;
    return state > 0 ? form : -1;
}

// A number variable in a number format (a total under \FCUR), written from the number it keeps
// beside its text: the text would read back as the same fifteen digits, which the format takes as
// it takes a number field's. False, having written nothing, where its text is to be formatted.
bool TMgRTF::writeKeptNumber(int index, const TMgFormatSpec& format, std::string_view codes)
{
    const TMgVarList& list = TMgBaseReport::VarList();
    const TMgLocale& fs = FormatSettings();
    // A text of another separator, or of an exponent, reads its own way.
    const double* kept = fs.DecimalSeparator == '.' && list.VarDataType(index) == TMgValueType::Number
        ? list.KeptNumber(index)
        : nullptr;
    if (!kept || !(*kept == 0 || (std::fabs(*kept) >= 1e-3 && std::fabs(*kept) < 1e15)))
        return false;
    const int form = numberFormOf(static_cast<TMgFormatId>(format.FormatId));
    if (form < 0)
        return false;
    char digits[kMgNumberTextRoom];
    const bool clearZero = Options().contains(TMgRTFOption::eoNumericFormatClearZero);
    const int length = NumberFormText(*kept, format, clearZero, m_numberForms[form], digits);
    if (length < 0)
        return false;
    writeValue(std::string_view(digits, static_cast<size_t>(length)), codes);
    return true;
}

void TMgRTF::RunLiteralTag(TMgRecordKind kind)
{
    const TMgRowContent row = m_records.readExpression();
    TMgFormatSpec format = row.Format;
    std::string value = row.Name;
    switch (kind) {
    case TMgRecordKind::Number: {
        TMgReportVariable number(this);
        number.SetLocal(true);
        number.SetRaw(row.Name, TMgValueType::Number);
        value = number.GetAsString();
        break;
    }
    case TMgRecordKind::Boolean:
        // TRUE and FALSE print the report's own texts.
        if (format.FormatId == 0)
            format.FormatId = static_cast<int32_t>(TMgFormatId::FBOOL);
        break;
    case TMgRecordKind::Date:
        value = DateLiteralText(row.Name, FormatSettings());
        break;
    default:
        break;
    }
    OutputValue(value, format, row.Codes);
}

void TMgRTF::RunFieldTag()
{
    // The row's texts stay in the string table; a field tag in a scan body copies none of them.
    TMgRecordStream::RowView row = m_records.readExpressionView();
    if (!row.Resolved) {
        int dataSet = -1, field = -1;
        const bool found = FindDataSetField(*row.Alias, *row.Name, dataSet, field);
        row.Index = found ? field : -1;
        row.Missing = found ? 0 : 1;
        row.Resolved = true;
        // The lookup is kept in the record: a scan body looks each field up once.
        const int64_t next = m_records.position();
        m_records.seek(m_records.LastLink);
        m_records.updateExpression(row.Index, row.Missing, true);
        m_records.seek(next);
    }
    TMgDataSet* dataSet = row.Missing ? nullptr : DataSet(aliasDataSetIndex(row.AliasIndex, *row.Alias));
    TMgField* field = dataSet ? dataSet->Fields(row.Index) : nullptr;
    if (!field) {
        appendOutput(Options().contains(TMgRTFOption::eoClearMissedFields) ? *row.Codes : *row.Text);
        return;
    }
    if (dataSet->Eof()) {
        appendOutput(" ");
        appendOutput(*row.Codes);
        return;
    }
    OutputField(*field, row.Format, *row.Codes);
}

// A text goes into the gathered output with one look at the room: language code, text (copied
// where its data set found it plain, else escaped), codes. False, having written nothing, where
// the general way writes the value.
bool TMgRTF::writeCellValue(const FieldSlot& slot, const TMgInstruction& in, const TMgCellValue& cell)
{
    if (cell.Type == TMgCellValue::Kind::Text && slot.Way == FieldSlot::Cell::Text) {
        std::string_view text = cell.Text;
        const std::string_view& codes = *in.CodesText;
        if (cell.Plain) {
            if (char* p = leadInRoom(text.size() + codes.size())) {
                copyBytes(p, text.data(), text.size());
                p += text.size();
                if (!codes.empty()) {
                    copyBytes(p, codes.data(), codes.size());
                    p += codes.size();
                }
                m_put = p;
                return true;
            }
        } else {
            while (!text.empty() && text.back() == ' ')
                text.remove_suffix(1);
            if (char* p = leadInRoom(text.size() * kMgRtfEscapeGrowth + codes.size())) {
                p = WriteRtfText(p, text);
                if (!codes.empty()) {
                    copyBytes(p, codes.data(), codes.size());
                    p += codes.size();
                }
                m_put = p;
                return true;
            }
        }
        writeValue(text, codes);
        return true;
    }
    if (cell.Type == TMgCellValue::Kind::Number && slot.Way == FieldSlot::Cell::Number)
        return writeNumberCell(slot, in, cell.Number);
    return writeCell(slot, in, cell);
}

void TMgRTF::makeLead()
{
    m_leadOf = Lang();
    const std::string lead = "\\lang" + std::to_string(m_leadOf) + ' ';
    std::memcpy(m_lead, lead.data(), lead.size());
    m_leadSize = static_cast<uint8_t>(lead.size());
}

namespace
{

// A plain text into room that holds it: in copies of sixteen bytes, the last one ending where the
// text ends, without a call.
[[gnu::always_inline]] inline void copyCellText(char* to, const char* from, size_t size)
{
    if (size >= 8 && size <= 16) {
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + size - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + size - 8, &tail, 8);
        return;
    }
    if (size < 8) {
        if (size >= 4) {
            uint32_t head, tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + size - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + size - 4, &tail, 4);
        } else {
            for (size_t i = 0; i < size; ++i)
                to[i] = from[i];
        }
        return;
    }
    for (size_t at = 0; at + 16 < size; at += 16)
        std::memcpy(to + at, from + at, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
}

// The tag's codes after its value; where the value's output ends.
[[gnu::always_inline]] inline char* codesAfterValue(char* p, std::string_view codes)
{
    if (!codes.empty()) {
        copyCellText(p, codes.data(), codes.size());
        p += codes.size();
    }
    return p;
}

} // namespace

// As RunFieldTag, for the decoded tag: its lookup is made once per run and kept in its slot.
// The common values first, in few steps and no call of its own: a plain text or a number of a
// data set that keeps its row, read there (a slot has a row once it is resolved to a cell way).
// The null gathered output has no room: m_stop is null with m_put.
void TMgRTF::runFieldInstruction(const TMgInstruction& in)
{
    FieldSlot& slot = m_fieldSlots[static_cast<size_t>(in.Slot)];
    if (const TMgRowCells* row = slot.Row; row && !row->Eof) {
        const TMgCellValue& cell = row->Cells[slot.Column];
        if (slot.Way == FieldSlot::Cell::Text) {
            if (cell.Plain) {
                const std::string_view& codes = *in.CodesText;
                const size_t size = cell.Text.size();
                if (m_leadOf == Lang()) {
                    if (sizeof(m_lead) + size + codes.size() > static_cast<size_t>(m_stop - m_put)) {
                        runFieldAfterFlush(in, slot);
                        return;
                    }
                    char* p = m_put;
                    std::memcpy(p, m_lead, sizeof(m_lead));
                    p += m_leadSize;
                    copyCellText(p, cell.Text.data(), size);
                    p += size;
                    m_put = codesAfterValue(p, codes);
                    return;
                }
            } else if (cell.Type == TMgCellValue::Kind::Text) {
                runTextSlot(in, slot, cell.Text);
                return;
            }
        } else if (cell.Type == TMgCellValue::Kind::Number && slot.Way == FieldSlot::Cell::Number) {
            if (slot.Cents > 0)
                runCentsSlot(in, slot, cell.Number);
            else
                runNumberSlot(in, slot, cell.Number);
            return;
        }
    }
    runFieldSlot(in, slot);
}

// An amount in cents of a slot made for it: the lead, then the amount with its sides and codes,
// each stored whole. What it leaves (2^32 cents and more, a half cent too near, a cleared zero),
// the number's way.
void TMgRTF::runCentsSlot(const TMgInstruction& in, FieldSlot& slot, double number)
{
    char* const put = m_put;
    if (m_leadOf == Lang()) {
        if (sizeof(m_lead) + kMgCentsTextRoom > static_cast<size_t>(m_stop - put)) {
            runFieldAfterFlush(in, slot);
            return;
        }
        std::memcpy(put, m_lead, sizeof(m_lead));
        if (char* const end = WriteCentsText(put + m_leadSize, number, slot.ClearZero, slot.CentsForm)) {
            m_put = end;
            return;
        }
    }
    runNumberSlot(in, slot, number);
}

// A value's short step short of room in the gathered output: what it holds goes out and the step
// is taken again. With nothing gathered, or no more room after it (the run's bound on output),
// the general way.
void TMgRTF::runFieldAfterFlush(const TMgInstruction& in, FieldSlot& slot)
{
    if (m_put && m_put != m_pending) {
        flushPending();
        runFieldInstruction(in);
        return;
    }
    runFieldSlot(in, slot);
}

// A number of a number format, as writeNumberCell writes it where its text needs no escape. A
// slot's first number decides whether its amounts in cents take their own step from then on.
void TMgRTF::runNumberSlot(const TMgInstruction& in, FieldSlot& slot, double number)
{
    if (slot.Cents == 0 && prepareCentsSlot(in, slot)) {
        runCentsSlot(in, slot, number);
        return;
    }
    const std::string_view& codes = *in.CodesText;
    if (slot.Form >= 0 && slot.PlainNumbers && m_leadOf == Lang()
        && sizeof(m_lead) + kMgNumberTextRoom + codes.size() <= static_cast<size_t>(m_stop - m_put)) {
        char* p = m_put;
        std::memcpy(p, m_lead, sizeof(m_lead));
        p += m_leadSize;
        const TMgNumberForm& form = m_numberForms[slot.Form];
        // An amount in cents first, the letters' common number; what it leaves, the general writer.
        int length = in.Format.Decimals == 2 && in.Format.Width >= 12
            ? CentsFormText(number, slot.ClearZero, form, p)
            : -1;
        if (length < 0)
            length = NumberFormText(number, in.Format, slot.ClearZero, form, p);
        if (length >= 0) {
            p += length;
            m_put = codesAfterValue(p, codes);
            return;
        }
    }
    runFieldSlot(in, slot);
}

// A text that is not known plain: escaped where it goes. Most such texts need an escape; a short
// one whose marks are braces or backslashes is escaped in line, any other by the general escaper.
void TMgRTF::runTextSlot(const TMgInstruction& in, FieldSlot& slot, std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const std::string_view& codes = *in.CodesText;
    char* const put = m_put;
    if (m_leadOf == Lang()) {
        if (sizeof(m_lead) + kMgShortEscapeRoom + codes.size() > static_cast<size_t>(m_stop - put)) {
            runFieldAfterFlush(in, slot);
            return;
        }
        std::memcpy(put, m_lead, sizeof(m_lead));
        if (char* p = EscapeShortRtfText(put + m_leadSize, text)) {
            m_put = codesAfterValue(p, codes);
            return;
        }
    }
    runEscapedTextSlot(in, slot, text);
}

// Any text to escape whose way is a cell's, through the general escaper where it goes.
void TMgRTF::runEscapedTextSlot(const TMgInstruction& in, FieldSlot& slot, std::string_view text)
{
    const std::string_view& codes = *in.CodesText;
    if (m_leadOf == Lang()
        && sizeof(m_lead) + text.size() * kMgRtfEscapeGrowth + codes.size()
            <= static_cast<size_t>(m_stop - m_put)) {
        char* p = m_put;
        std::memcpy(p, m_lead, sizeof(m_lead));
        p = WriteRtfText(p + m_leadSize, text);
        m_put = codesAfterValue(p, codes);
        return;
    }
    runFieldSlot(in, slot);
}

// A number tag in cents whose sides and codes are short enough is written by runCentsSlot.
bool TMgRTF::prepareCentsSlot(const TMgInstruction& in, FieldSlot& slot)
{
    const bool cents = slot.Way == FieldSlot::Cell::Number && slot.Form >= 0 && slot.PlainNumbers
        && in.Format.Decimals == 2 && in.Format.Width >= 12
        && PrepareCentsForm(m_numberForms[slot.Form], *in.CodesText, slot.CentsForm);
    slot.Cents = cents ? 1 : -1;
    return cents;
}

void TMgRTF::runFieldSlot(const TMgInstruction& in, FieldSlot& slot)
{
    if (!slot.Resolved)
        resolveFieldSlot(in, slot);
    // The common value: a text or number field on a row, written from its cell, read where the
    // data set keeps the row or else asked for. A kept cell the data set has not read is asked for.
    if (slot.Way != FieldSlot::Cell::None) {
        if (const TMgRowCells* row = slot.Row) {
            if (!row->Eof) {
                const TMgCellValue& cell = row->Cells[slot.Column];
                if (cell.Type != TMgCellValue::Kind::Unknown
                        ? writeCellValue(slot, in, cell)
                        : writeCellValue(slot, in, slot.Field->CellValue(m_fieldText)))
                    return;
            }
        } else if (!slot.DataSet->Eof() && writeCellValue(slot, in, slot.Field->CellValue(m_fieldText))) {
            return;
        }
    }
    const std::string_view& codes = *in.CodesText;
    if (!slot.Field) {
        appendOutput(
            Options().contains(TMgRTFOption::eoClearMissedFields) ? codes : m_records.getString(in.Text));
        return;
    }
    if (slot.DataSet->Eof()) {
        appendOutput(" ");
        appendOutput(codes);
        return;
    }
    // A date is written where the gathered output stands; the other values close it first.
    if (static_cast<TMgFormatId>(in.Format.FormatId) == TMgFormatId::FDTM
        && writeDateField(*slot.Field, in.Format, codes))
        return;
    const bool pending = m_put != nullptr;
    if (pending)
        closePending();
    if (!writeFieldText(*slot.Field, in.Format, codes))
        OutputField(*slot.Field, in.Format, codes);
    if (pending)
        openPending();
}

// Tags of the same texts share their lookup for the run; each takes the field objects anew.
void TMgRTF::resolveFieldSlot(const TMgInstruction& in, FieldSlot& slot)
{
    FieldLookup unshared;
    FieldLookup& lookup = in.FieldRef >= 0 && static_cast<size_t>(in.FieldRef) < m_tagLookups.size()
        ? m_tagLookups[static_cast<size_t>(in.FieldRef)]
        : unshared;
    if (!lookup.Looked) {
        lookup.Found = FindDataSetField(m_records.getString(in.Alias), m_records.getString(in.Name),
            lookup.DataSet, lookup.Field);
        lookup.Looked = true;
    }
    // The run's data set of the alias (the one the lookup found), as DataSet answers it, read
    // where the run keeps them.
    const std::span<TMgDataSet* const> dataSets = DataSets();
    if (lookup.Found && lookup.DataSet >= 0 && static_cast<size_t>(lookup.DataSet) < dataSets.size()) {
        slot.DataSet = dataSets[static_cast<size_t>(lookup.DataSet)];
        slot.Field = slot.DataSet ? slot.DataSet->Fields(lookup.Field) : nullptr;
    }
    if (slot.Field) {
        switch (slot.Field->DataType()) {
        case TMgFieldType::ftBoolean:
        case TMgFieldType::ftDate:
        case TMgFieldType::ftDateTime:
        case TMgFieldType::ftGraphic:
            break;
        default:
            slot.Plain = true;
        }
    }
    if (slot.Plain) {
        switch (static_cast<TMgFormatId>(in.Format.FormatId)) {
        case TMgFormatId::NOFORMAT:
            slot.Way = FieldSlot::Cell::Text;
            break;
        case TMgFormatId::FFIX:
        case TMgFormatId::FNUM:
        case TMgFormatId::FCUR: {
            slot.Way = FieldSlot::Cell::Number;
            slot.ClearZero = Options().contains(TMgRTFOption::eoNumericFormatClearZero);
            if (const int form = numberFormOf(static_cast<TMgFormatId>(in.Format.FormatId)); form >= 0) {
                slot.Form = form;
                slot.PlainNumbers = NumberTextsNeedNoEscape(FormatSettings());
            }
            break;
        }
        default:
            break;
        }
    }
    // A data set that keeps its row's cells is read there, the field's cell at its index.
    if (slot.Way != FieldSlot::Cell::None) {
        slot.Row = slot.DataSet->RowCells();
        slot.Column = lookup.Field;
    }
    slot.Resolved = true;
}

// An alias names the same data set for the whole run: it is looked up once per alias text.
int TMgRTF::aliasDataSetIndex(int32_t stringIndex, std::string_view alias)
{
    if (stringIndex < 0)
        return DataSetIndexOfAlias(alias);
    const size_t at = static_cast<size_t>(stringIndex);
    if (at >= m_aliasIndexes.size())
        m_aliasIndexes.resize(at + 1, kAliasUnknown);
    if (m_aliasIndexes[at] == kAliasUnknown)
        m_aliasIndexes[at] = DataSetIndexOfAlias(alias);
    return m_aliasIndexes[at];
}

void TMgRTF::RunCall()
{
    // The head's texts stay in the string table: a call in a scan body copies none of them.
    const TMgRecordStream::CallHeadView head = m_records.readFormattedFieldView();
    m_scans->SelectRun(head.BlockIndex);
    std::vector<std::pair<int64_t, size_t>> unresolved;
    TMgCompiledCall& call = decodedCall(unresolved);
    const int64_t next = m_records.position();
    const int32_t link = m_records.LastLink;
    runDecodedCall(
        call, unresolved, *head.Row.Name, *head.Row.Codes, head.Row.Format, head.Output, head.Condition);
    m_records.seek(next);
    m_records.LastLink = link;
}

// As RunCall, for a decoded call: its head and steps are read once per template, and the run goes
// on after its call end.
size_t TMgRTF::runCallAt(const TMgProgram& program, size_t at)
{
    // The run loop has tried the call's typed step (rowCallStep) already.
    selectCallBlock(program.Code[at]);
    return runPreparedCall(program, at);
}

// SelectRun for a call, its block from the run's table of blocks.
void TMgRTF::selectCallBlock(const TMgInstruction& in)
{
    TMgScans& scans = *m_scans;
    const TMgScanInfo* const block
        = in.BlockIndex < m_blockInfos.size() ? m_blockInfos[in.BlockIndex] : scans.Info(in.BlockIndex);
    scans.RunIndex = in.BlockIndex;
    scans.Level = block ? static_cast<uint16_t>(block->Depth) : 0;
}

// runCallAt for a call its typed step does not take. A short form prepared for this run that
// writes nothing leaves the gathered output open. Any other call may write another way or look at
// the output: it is closed around it.
size_t TMgRTF::runPreparedCall(const TMgProgram& program, size_t at)
{
    const TMgInstruction& in = program.Code[at];
    const TMgKeptCall* const kept = keptCallOf(program, in);
    if (kept) {
        CallSlot& own = m_callSlots[static_cast<size_t>(in.Slot)];
        // A call run by its short form runs from the kept steps, not copied.
        if (!own.Made && runKeptShortForm(program, in, *kept, own))
            return static_cast<size_t>(in.Close) + 1;
        if (!in.Output && own.Made && own.Run == m_runNumber
            && own.Call.Fast.Built == TMgFastProgram::State::Ready) {
            runUnwrittenCall(program, in, own.Call);
            return static_cast<size_t>(in.Close) + 1;
        }
    }
    closedAround([&] { runCallItsWay(program, at, kept); });
    return static_cast<size_t>(in.Close) + 1;
}

// The kept call of an instruction of the program this run runs; null where the stream's records
// are to be decoded.
const TMgKeptCall* TMgRTF::keptCallOf(const TMgProgram& program, const TMgInstruction& in) const
{
    const auto slot = static_cast<size_t>(in.Slot);
    if (&program != m_runProgram || slot >= program.Calls.size() || !program.Calls[slot].Decoded)
        return nullptr;
    return &program.Calls[slot];
}

// A kept call that writes nothing: a condition needs only its truth and any other call (a total)
// only its effect, without a result handed over; a kept call has no records to update.
void TMgRTF::runUnwrittenCall(const TMgProgram& program, const TMgInstruction& in, TMgCompiledCall& call)
{
    m_reader.ReadPos = program.Code[static_cast<size_t>(in.Close)].TemplatePos;
    const std::string_view& name = m_records.getString(in.Name);
    if (in.Condition)
        m_conditionResult = ExecuteCondition(*this, call, name);
    else
        ExecuteUnwritten(*this, call, name);
}

// A call the general way runs: a kept one from its copied steps, any other decoded from the stream.
void TMgRTF::runCallItsWay(const TMgProgram& program, size_t at, const TMgKeptCall* kept)
{
    const TMgInstruction& in = program.Code[at];
    std::vector<std::pair<int64_t, size_t>> unresolved;
    TMgCompiledCall* call = nullptr;
    if (kept) {
        // Prepared for this run already from the second row on.
        call = &runCall(in.Slot, *kept);
        if (!in.Output) {
            runUnwrittenCall(program, in, *call);
            return;
        }
    } else {
        m_records.seek(program.Code[at + 1].Record);
        call = &decodedCall(unresolved);
    }
    m_reader.ReadPos = program.Code[static_cast<size_t>(in.Close)].TemplatePos;
    runDecodedCall(
        *call, unresolved, m_records.getString(in.Name), *in.CodesText, in.Format, in.Output, in.Condition);
}

// A kept call that writes nothing, of a shape its short form takes, run by it from the kept steps
// with the fields of this run's lookups: nothing is copied. The short form is made on the call's
// first run, its fields placed again on the first use in each later run. False where the general
// runner must run the call: it is then made and run the usual way.
bool TMgRTF::runKeptShortForm(
    const TMgProgram& program, const TMgInstruction& in, const TMgKeptCall& kept, CallSlot& own)
{
    TMgCompiledCall& call = own.Call;
    if (in.Output || kept.Steps.size() > TMgFastOps::kCapacity
        || call.Fast.Built == TMgFastProgram::State::None)
        return false;
    TMgStepField fields[TMgFastOps::kCapacity];
    keptFields(kept, fields);
    if (own.Run != m_runNumber) {
        if (call.KeptSteps.empty()) {
            call.FunctionId = kept.FunctionId;
            call.KeptSteps = kept.Steps;
            BuildFastProgram(*this, call, fields);
        } else if (!PlaceKeptFields(*this, call, fields)) {
            return false;
        }
        // Made for this run: its copy, if it must be made, keeps the short form as it stands.
        own.Run = m_runNumber;
    }
    if (call.Fast.Built != TMgFastProgram::State::Ready)
        return false;
    m_reader.ReadPos = program.Code[static_cast<size_t>(in.Close)].TemplatePos;
    if (!in.Condition)
        return RunKeptUnwritten(*this, call, fields, m_records.getString(in.Name));
    bool truth = false;
    if (!RunFastCondition(*this, call, truth))
        return false;
    m_conditionResult = truth;
    return true;
}

// The fields of a kept call's steps as this run's lookups found them; a field step the kept call
// does not list reads as not found.
void TMgRTF::keptFields(const TMgKeptCall& kept, TMgStepField* fields)
{
    for (size_t i = 0; i < kept.Steps.size(); ++i)
        fields[i] = { nullptr, nullptr };
    // The run's data sets, as DataSet answers them, read where the run keeps them.
    const std::span<TMgDataSet* const> dataSets = DataSets();
    for (size_t k = 0; k < kept.FieldSteps.size(); ++k) {
        FieldLookup unshared;
        const FieldLookup& lookup = callFieldLookup(kept, k, unshared);
        TMgDataSet* ds = lookup.Found && lookup.Field >= 0 && lookup.DataSet >= 0
                && static_cast<size_t>(lookup.DataSet) < dataSets.size()
            ? dataSets[static_cast<size_t>(lookup.DataSet)]
            : nullptr;
        fields[kept.FieldSteps[k]] = { ds, ds ? ds->Fields(lookup.Field) : nullptr, lookup.Field };
    }
}

// The lookup of a kept call's k-th field step in this run, made once for all steps of the same
// texts (into unshared where the step shares none).
const TMgRTF::FieldLookup& TMgRTF::callFieldLookup(const TMgKeptCall& kept, size_t k, FieldLookup& unshared)
{
    const TMgCallStep& step = kept.Steps[kept.FieldSteps[k]];
    const auto ref = static_cast<size_t>(kept.FieldRefs[k]);
    FieldLookup& lookup = ref < m_callLookups.size() ? m_callLookups[ref] : unshared;
    if (!lookup.Looked) {
        lookup.Found = FindDataSetField(step.Alias, step.Name, lookup.DataSet, lookup.Field);
        lookup.Looked = true;
    }
    return lookup;
}

// The kept program's calls belong to this engine as long as it runs the same program; a run
// starts counting anew, so each call is prepared for it the first time it runs.
void TMgRTF::prepareCallSlots(const std::shared_ptr<const TMgProgram>& program)
{
    ++m_runNumber;
    takeCallsOf(program);
    if (program)
        m_callSlots.resize(program->Calls.size());
}

void TMgRTF::takeCallsOf(const std::shared_ptr<const TMgProgram>& program)
{
    if (m_callSlotsOf == program)
        return;
    handCallsOn();
    m_callSlotsOf = program;
    if (!program)
        return;
    if (std::unique_ptr<TMgEngineCalls> calls = program->EngineCalls.take()) {
        // Another engine's calls of the program: prepared for none of this engine's runs.
        m_callSlots.swap(calls->Slots);
        swap(m_sharedCallRoom, calls->Room);
        for (CallSlot& slot : m_callSlots)
            slot.Run = 0;
        if (auto* room = dynamic_cast<RunRoom*>(calls.get()))
            swapRunRoom(*room);
        m_callsBox = std::move(calls);
    }
}

// The calls of the program this engine ran, with their room and the rest of its runs' room, go to
// the next engine that runs it.
void TMgRTF::handCallsOn() noexcept
{
    bool handed = false;
    if (m_callSlotsOf) {
        try {
            if (!m_callsBox)
                m_callsBox = std::make_unique<RunRoom>();
        } catch (...) {
        }
        if (m_callsBox) {
            m_callsBox->Slots.swap(m_callSlots);
            swap(m_callsBox->Room, m_sharedCallRoom);
            if (auto* room = dynamic_cast<RunRoom*>(m_callsBox.get()))
                swapRunRoom(*room);
            m_callSlotsOf->EngineCalls.give(m_callsBox);
            handed = true;
        }
    }
    // Handed on, the engine holds the room the set held when it was taken, which serves any program.
    m_callSlots.clear();
    if (!handed)
        m_sharedCallRoom = TMgCallRoom();
    m_callSlotsOf.reset();
}

// Every run sets these up anew before it reads them: another engine's serve as they are.
void TMgRTF::swapRunRoom(RunRoom& room) noexcept
{
    std::swap(m_runArrays, room.Arrays);
    m_fieldSlots = {};
    m_landings = {};
    m_tagLookups = {};
    m_callLookups = {};
    m_blockInfos = {};
    m_spareScans.swap(room.Scans);
    std::swap(m_spareTables, room.Tables);
}

TMgCompiledCall& TMgRTF::runCall(int32_t slot, const TMgKeptCall& kept)
{
    CallSlot& own = m_callSlots[static_cast<size_t>(slot)];
    if (own.Run == m_runNumber && own.Made)
        return own.Call;
    // A short form made or tried in place for this run stays as it is (runKeptShortForm).
    const bool triedInPlace = own.Run == m_runNumber;
    own.Run = m_runNumber;
    TMgCompiledCall& call = own.Call;
    if (!own.Made) {
        call.FunctionId = kept.FunctionId;
        call.Steps.assign(kept.Steps.begin(), kept.Steps.end());
        call.KeptSteps = {};
        own.Made = true;
    }
    if (!triedInPlace && call.Fast.Built != TMgFastProgram::State::Ready) {
        // Made for the last run's data sets, or not made for them: tried again for this run's.
        call.Fast = TMgFastProgram();
    }
    // A short form made in an earlier run stays: a run starts a new field epoch (unique to it),
    // so its first use finds its fields again, and it declines where they are gone or of
    // another type.
    // The data sets may be others than the last run's: the fields are looked up again, once
    // for all steps of the same texts.
    for (size_t k = 0; k < kept.FieldSteps.size(); ++k) {
        TMgCallStep& step = call.Steps[kept.FieldSteps[k]];
        FieldLookup unshared;
        const FieldLookup& lookup = callFieldLookup(kept, k, unshared);
        step.Resolved = true;
        step.DataSetIndex = lookup.Found ? lookup.DataSet : -1;
        step.FieldIndex = lookup.Found ? lookup.Field : -1;
    }
    // Its fields are found before it runs: its first run may take the short form already (a
    // shape that declares or starts anything declines to the general way, as on any row).
    if (call.Fast.Built == TMgFastProgram::State::Unbuilt)
        call.Fast.Built = TMgFastProgram::State::RanOnce;
    return call;
}

// A call group is decoded the first time it runs; a scan body runs the decoded form again. A run
// of the kept program takes the group the program decoded.
TMgCompiledCall& TMgRTF::decodedCall(std::vector<std::pair<int64_t, size_t>>& unresolvedFields)
{
    const int64_t steps = m_records.position();
    int32_t slot = -1;
    if (const TMgKeptCall* kept = m_runProgram ? m_runProgram->callAt(steps, &slot) : nullptr) {
        m_records.seek(kept->AfterPosition);
        m_records.LastLink = kept->AfterLink;
        m_records.RecordSize = kept->AfterSize;
        m_records.PrevPos = kept->AfterPrevPos;
        m_reader.ReadPos = kept->AfterReadPos;
        m_records.LastKind = TMgRecordKind::CallEnd;
        return runCall(slot, *kept);
    }
    auto decoded = m_decodedCalls.find(steps);
    if (decoded == m_decodedCalls.end()) {
        TMgCompiledCall read = readCompiledCall(unresolvedFields);
        decoded = m_decodedCalls.emplace(steps, DecodedCall { std::move(read), cursor() }).first;
    } else {
        restore(decoded->second.After);
    }
    return decoded->second.Call;
}

void TMgRTF::runDecodedCall(TMgCompiledCall& call,
    const std::vector<std::pair<int64_t, size_t>>& unresolvedFields, std::string_view name,
    std::string_view codes, const TMgFormatSpec& format, bool output, bool condition)
{
    // A condition that writes nothing needs only the truth of its result.
    const bool testOnly = condition && !output;
    TMgCallResult result;
    if (testOnly)
        m_conditionResult = ExecuteCondition(*this, call, name);
    else
        result = ExecuteCall(*this, call, name);
    // Field lookups made by this run are kept in their records.
    for (const auto& [recordStart, stepIndex] : unresolvedFields) {
        const TMgCallStep& step = call.Steps[stepIndex];
        if (!step.Resolved)
            continue;
        m_records.seek(recordStart);
        m_records.updateExpression(step.FieldIndex, step.FieldIndex < 0 ? 1 : 0, true);
    }
    if (output)
        writeHeldResult(result, name, codes, format);
    if (testOnly)
        return;
    if (condition)
        m_conditionResult = result.Value && result.Value->GetAsBoolean();
    RecycleCallResult(call, TMgCallResult(std::move(result)));
}

void TMgRTF::writeHeldResult(const TMgCallResult& result, std::string_view name, std::string_view codes,
    const TMgFormatSpec& format)
{
    // A text result without format goes out as it is held, not copied twice on its way.
    const std::string* held = result.Kind == TMgUDFResultType::udfrTMgReportVariable && result.Value
            && static_cast<TMgFormatId>(format.FormatId) == TMgFormatId::NOFORMAT
        ? result.Value->HeldText()
        : nullptr;
    if (held) {
        writeValue(*held, codes);
        return;
    }
    // Any other result may be written another way: what was gathered goes first.
    closedAround([&] { writeCallResult(result, name, codes, format); });
}

// Reads the records of a call up to its end back into the evaluator's form.
TMgCompiledCall TMgRTF::readCompiledCall(std::vector<std::pair<int64_t, size_t>>& unresolvedFields)
{
    TMgCompiledCall call;
    for (;;) {
        const int64_t recordStart = m_records.position();
        const TMgRecordKind kind = m_records.readHeader();
        if (kind == TMgRecordKind::CallEnd) {
            m_records.readLink();
            break;
        }
        TMgCallStep step;
        if (kind == TMgRecordKind::Call) {
            const TMgCallRecord record = m_records.readCall();
            step.StepKind = TMgCallStep::Kind::Call;
            step.FunctionId = static_cast<TMgFunctionId>(record.FunctionId);
            step.ArgCount = record.ArgCount;
            step.IifId = record.IifId;
            step.ArgIndex = record.ArgIndex;
            step.ParentId = static_cast<TMgFunctionId>(record.ParentId);
            call.FunctionId = step.FunctionId;
        } else if (isOperandKind(kind)) {
            const TMgRecordStream::RowView row = m_records.readExpressionView();
            step.OperandKind = static_cast<TMgOperandKind>(static_cast<int32_t>(kind));
            step.Alias = *row.Alias;
            step.Name = *row.Name;
            if (isFieldKind(step.OperandKind)) {
                step.Resolved = row.Resolved;
                step.FieldIndex = row.Missing ? -1 : row.Index;
                step.DataSetIndex = row.Missing ? -1 : DataSetIndexOfAlias(*row.Alias);
                if (!row.Resolved)
                    unresolvedFields.emplace_back(recordStart, call.Steps.size());
            }
        } else {
            throw EIOError("Undefined argument in UDF");
        }
        call.Steps.push_back(std::move(step));
    }
    return call;
}

void TMgRTF::writeCallResult(const TMgCallResult& result, std::string_view name, std::string_view codes,
    const TMgFormatSpec& format)
{
    switch (result.Kind) {
    case TMgUDFResultType::udfrNil:
        appendOutput(codes);
        break;
    case TMgUDFResultType::udfrTMgReportVariable:
        OutputValue(result.Value->GetAsString(), format, codes);
        break;
    case TMgUDFResultType::udfrTPicture:
        TMgPictureWriter(*this, *this).WritePicture(result.Picture.get(), format, std::string(name));
        WriteOutput(codes);
        break;
    case TMgUDFResultType::udfrTMemoryStream:
        if (result.Stream)
            WriteOutput(result.Stream->Bytes);
        WriteOutput(codes);
        break;
    }
}

} // namespace mg
