/*
 * Holds a database row as ordered NAME=value text lines, together with a baseline copy taken at
 * load. Typed getters and setters convert to and from the text, and empty text and null are both
 * stored as "NULL". Update writes only those of the six queue columns of USERDISPUTEITEM whose
 * text differs from the baseline. It does so in one transaction together with the caller's extra
 * writes, and resets the baseline only after the commit. TDispute adds the in-memory lines
 * CurrentQId and NeedsPrinting and moves a dispute between queues, onto and off hold, and to
 * resolved; some moves hold back the save until a letter is printed. TLetter keeps BODY as bytes,
 * apart from the lines.
 */
#include "core/uTSLNObjects.h"

#include "core/Clock.h"
#include "core/uConsts.h"
#include "core/uData.h"
#include "core/uDataStatus.h"
#include "core/uError.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/MessageBox.h"

#include <QTreeWidgetItem>

#include <stdexcept>

namespace
{

const QString NullText = QStringLiteral("NULL");

// Every lookup and conversion failure in this file leaves as a std::runtime_error carrying this
// message.
[[noreturn]] void raise(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// The day a null date-time stands for, as the old date arithmetic counted it.
const QDate DayZero(1899, 12, 30);

// An empty text and a null value both become "NULL", so SetString(name, "") makes IsNull true.
QString storedText(const QString& text)
{
    return text.isEmpty() ? NullText : text;
}

int integerOf(const QString& text)
{
    bool ok = false;
    // Surrounding whitespace is accepted and only base 10 is read. For example, " 12 " gives 12,
    // while "12abc" raises with the text in the message.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        raise(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

QDateTime dateTimeOf(const QString& text, const QString& name)
{
    // Parsing is left to the db layer's text conversion; anything that does not yield a valid
    // date-time raises.
    const QVariant value = tsln::db::valueOfText(tsln::db::FieldType::DateTime, text, name);
    QDateTime result = value.toDateTime();
    if (!result.isValid())
        raise(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return result;
}

// The six columns a queue move may change, as they are bound in the update.
enum class QueueFieldKind { Integer, DateTime };
struct QueueField {
    const char* name;
    QueueFieldKind kind;
};
// The entries fix the order of the SET assignments, and each name is also its parameter name in
// the update.
constexpr QueueField QueueFields[] = {
    { "StatusId", QueueFieldKind::Integer },
    { "QueueId", QueueFieldKind::Integer },
    { "DateDue", QueueFieldKind::DateTime },
    { "DateHoldDue", QueueFieldKind::DateTime },
    { "DateComplete", QueueFieldKind::DateTime },
    { "ResolvedId", QueueFieldKind::Integer },
};

} // namespace

// For example, the table "USERDISPUTEITEM" with no key name gets "USERDISPUTEITEMId" as its key
// field.
TIndependantRecord::TIndependantRecord(const QString& tableName, const QString& keyField)
    : TableName(tableName)
    , KeyField(keyField.isEmpty() ? tableName + QStringLiteral("Id") : keyField)
{
}

void TIndependantRecord::LoadFromDataSet(const tsln::db::Query& dataSet, const QString& exclude)
{
    if (!dataSet.Active())
        raise(QStringLiteral("TIndependantRecord.LoadFromDataSet: DataSet Not Open"));
    m_baseline.clear();
    m_lines.clear();
    // A list such as "BODY;NOTES" is compared without regard to case; the kept names are stored in
    // upper case.
    const QStringList excluded = exclude.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const tsln::db::Field* field = dataSet.Fields(i);
        if (excluded.contains(field->FieldName(), Qt::CaseInsensitive))
            continue;
        m_lines.emplace_back(field->FieldName().toUpper(), storedText(field->AsString()));
    }
    // The baseline covers only the loaded columns. Lines appended later with AddValue have no
    // baseline entry, and baselineValue answers an empty string for them.
    m_baseline = m_lines;
}

// A linear scan without regard to case, in which the first match wins; a later line with the same
// name is never reached.
int TIndependantRecord::indexOf(const QString& name) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void TIndependantRecord::CheckField(const QString& name) const
{
    if (indexOf(name) < 0)
        raise(QStringLiteral("TIndependantRecord.CheckField: Field Not Found \"%1\"").arg(name));
}

QString TIndependantRecord::Value(const QString& name) const
{
    CheckField(name);
    // CheckField has already raised for an unknown name, so indexOf cannot answer -1 here.
    return m_lines[indexOf(name)].second;
}

QString& TIndependantRecord::valueRef(const QString& name)
{
    CheckField(name);
    return m_lines[indexOf(name)].second;
}

bool TIndependantRecord::IsNull(const QString& name) const
{
    return Value(name) == NullText;
}

QString TIndependantRecord::AsString(const QString& name) const
{
    const QString value = Value(name);
    return value == NullText ? QString() : value;
}

int TIndependantRecord::AsInteger(const QString& name) const
{
    // A null value gives 0; any other text that is not an integer raises.
    return IsNull(name) ? 0 : integerOf(Value(name));
}

bool TIndependantRecord::AsBoolean(const QString& name) const
{
    // The boolean text is parsed by the db layer; this accepts the "-1"/"0" written by SetBoolean
    // as well as the "False" that TDispute starts with.
    return !IsNull(name) && tsln::db::valueOfText(tsln::db::FieldType::Boolean, Value(name), name).toBool();
}

QDate TIndependantRecord::AsDateTime(const QString& name) const
{
    return IsNull(name) ? DayZero : dateTimeOf(Value(name), name).date();
}

QDateTime TIndependantRecord::fullDateTime(const QString& name) const
{
    return IsNull(name) ? QDateTime() : dateTimeOf(Value(name), name);
}

void TIndependantRecord::SetString(const QString& name, const QString& value)
{
    valueRef(name) = storedText(value);
}

void TIndependantRecord::SetInteger(const QString& name, int value)
{
    valueRef(name) = QString::number(value);
}

void TIndependantRecord::SetBoolean(const QString& name, bool value)
{
    // True is stored as "-1" and false as "0".
    valueRef(name) = value ? QStringLiteral("-1") : QStringLiteral("0");
}

void TIndependantRecord::SetDateTime(const QString& name, const QDateTime& value)
{
    // Milliseconds are dropped so the text holds whole seconds; for example, 10:15:30.750 is
    // stored as 10:15:30.
    const QDateTime seconds = value.addMSecs(-value.time().msec());
    valueRef(name) = storedText(tsln::db::textOfValue(tsln::db::FieldType::DateTime, seconds));
}

void TIndependantRecord::AddValue(const QString& name, const QString& value)
{
    // Appends even when the name exists, and indexOf keeps finding the first line of that name.
    m_lines.emplace_back(name, value);
}

int TIndependantRecord::IncField(const QString& name)
{
    const int value = AsInteger(name) + 1;
    SetInteger(name, value);
    return value;
}

int TIndependantRecord::DecField(const QString& name)
{
    const int value = AsInteger(name) - 1;
    SetInteger(name, value);
    return value;
}

int TIndependantRecord::KeyValue() const
{
    // The key is read through AsInteger, so a null key reads as 0.
    return AsInteger(KeyField);
}

QStringList TIndependantRecord::textOf(const std::vector<Line>& lines)
{
    QStringList text;
    for (const auto& [name, value] : lines)
        text << name + QLatin1Char('=') + value;
    return text;
}

QStringList TIndependantRecord::Lines() const
{
    return textOf(m_lines);
}

QStringList TIndependantRecord::Baseline() const
{
    return textOf(m_baseline);
}

QString TIndependantRecord::baselineValue(const QString& name) const
{
    for (const auto& [lineName, value] : m_baseline)
        if (lineName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    // A name missing from the baseline gives an empty string, which never equals the "NULL" or
    // other stored text of a line.
    return QString();
}

bool TIndependantRecord::Update(const std::function<void()>& AlongWith)
{
    try {
        // The row and what is written along with it (its history) are saved together or not at all.
        tsln::db::Transaction transaction(Data->DatabaseConnection());
        writeChangedQueueFields();
        if (AlongWith)
            AlongWith();
        transaction.commit();
        // The baseline is moved forward only after the commit, so after a failure the changed
        // values still differ from it and are written by the next Update.
        m_baseline = m_lines;
        return true;
    } catch (const std::exception&) {
        tsln::ui::showError(DisputeText::UpdateFailed);
        ShowError(ClassName(), QStringLiteral("TIndependantRecord.Update"));
        return false;
    }
}

// The statement names only fixed columns; every value travels as a bound parameter.
void TIndependantRecord::writeChangedQueueFields()
{
    QStringList assignments;
    std::vector<std::pair<QString, QVariant>> values;
    for (const QueueField& column : QueueFields) {
        const QString name = QString::fromLatin1(column.name);
        // The comparison is on the stored text. For example, StatusId "2" against a baseline of
        // "2" is skipped.
        if (Value(name) == baselineValue(name))
            continue;
        QVariant value;
        // A null line binds an empty QVariant, so the column is set to NULL.
        if (!IsNull(name))
            value = column.kind == QueueFieldKind::Integer ? QVariant(AsInteger(name))
                                                           : QVariant(fullDateTime(name));
        assignments << name + QStringLiteral("=:") + name;
        values.emplace_back(name, value);
    }
    // When no queue column changed, no statement runs; AlongWith is still called inside the
    // transaction.
    if (assignments.isEmpty())
        return;

    const int key = KeyValue();
    std::unique_ptr<tsln::db::Query> query = NewTempQuery();
    query->SetSQL({ QStringLiteral("UPDATE USERDISPUTEITEM SET"), assignments.join(QLatin1Char(',')),
        QStringLiteral("WHERE USERDISPUTEITEMID = :USERDISPUTEITEMID") });
    for (const auto& [name, value] : values)
        query->ParamByName(name)->SetValue(value);
    query->ParamByName(QStringLiteral("USERDISPUTEITEMID"))->SetAsInteger(key);
    // Exactly one row must be updated. Zero rows raise inside Update's try, so the user sees the
    // update failure.
    if (query->ExecSQL() != 1)
        raise(QStringLiteral("Dispute # %1 was not found in the database.").arg(key));
}

TLetter::TLetter(const tsln::db::Query& dataSet)
    : TIndependantRecord(QString(), QString())
{
    // BODY is kept out of the lines and read separately as raw bytes.
    LoadFromDataSet(dataSet, QStringLiteral("BODY"));
    Body = dataSet.FieldByName(QStringLiteral("BODY"))->AsBytes();
}

// ---------------------------------------------------------------------------------------------
// Disputes

namespace
{

const QString CurrentQId = QStringLiteral("CurrentQId");
const QString NeedsPrintingLine = QStringLiteral("NeedsPrinting");
const QString ListDateFormat = QStringLiteral("MM/dd/yy");
constexpr int DisputeRole = Qt::UserRole + 1;

} // namespace

TDispute::TDispute(const tsln::db::Query& dataSet)
    : TIndependantRecord(QStringLiteral("USERDISPUTEITEM"), QString())
{
    LoadFromDataSet(dataSet);
    // CurrentQId starts as the loaded QueueId. The moves change it first and copy it back into
    // QueueId when they save.
    AddValue(CurrentQId, Value(QStringLiteral("QueueId")));
    // Starts as "False", a text that AsBoolean reads through the db layer.
    AddValue(NeedsPrintingLine, QStringLiteral("False"));
}

QStringList TDispute::ListTexts() const
{
    const auto date
        = [this](const char* name) { return AsDateTime(QString::fromLatin1(name)).toString(ListDateFormat); };
    const auto text = [this](const char* name) { return AsString(QString::fromLatin1(name)); };
    // The first queue shows bureau, date entered and account; the resolved queue shows completion
    // date, account and resolution; every other queue shows bureau, due date and account. A null
    // date appears as 12/30/99.
    switch (CurrentQueue()) {
    case FirstQueue:
        return { text("dspBureauName"), date("DateEntered"), text("AcctName") };
    case ResolvedQueue:
        return { date("DateComplete"), text("AcctName"), text("ResolvedTitle") };
    default:
        return { text("dspBureauName"), date("DateDue"), text("AcctName") };
    }
}

int TDispute::StateImageIndex() const
{
    // A dispute waiting for its letter shows image 2 whatever its status.
    if (NeedsPrinting())
        return 2;
    switch (AsInteger(QStringLiteral("StatusId"))) {
    case StatusHold:
        return 0;
    case StatusDue:
        return 1;
    case StatusOverDue:
        return 3;
    default:
        return -1;
    }
}

void TDispute::FillListItem(QTreeWidgetItem& item, const QList<QIcon>& stateImages) const
{
    const QStringList texts = ListTexts();
    for (int column = 0; column < texts.size(); ++column)
        item.setText(column, texts[column]);
    // The row stores a raw pointer, so FromListItem gives a usable dispute only while this object
    // exists.
    item.setData(0, DisputeRole, QVariant::fromValue(static_cast<void*>(const_cast<TDispute*>(this))));
    UpdateStatusImage(item, stateImages);
}

void TDispute::UpdateStatusImage(QTreeWidgetItem& item, const QList<QIcon>& stateImages) const
{
    const int index = StateImageIndex();
    // An index of -1, or one past the end of the given images, clears the icon.
    item.setIcon(0, index >= 0 && index < stateImages.size() ? stateImages[index] : QIcon());
}

TDispute* TDispute::FromListItem(const QTreeWidgetItem& item)
{
    // A row that was never filled holds no data and converts to nullptr.
    return static_cast<TDispute*>(item.data(0, DisputeRole).value<void*>());
}

void TDispute::setDueDate(const QString& name)
{
    // A month ahead: the same day of the next month, clamped to its last day, time of day kept.
    SetDateTime(name, Clock::now().addMonths(1));
}

void TDispute::setOnTrack()
{
    SetInteger(QStringLiteral("StatusId"), StatusOnTrack);
    SetString(QStringLiteral("StatusTitle"), QStringLiteral("On Track"));
}

void TDispute::addHistory(const QString& title) const
{
    Data->AddUserHistory(QStringLiteral("DISPUTE"), KeyValue(), title, QString());
}

int TDispute::MoveToNextQueue(bool printLetter)
{
    // In demonstration mode an unprinted dispute may still move on.
    if (NeedsPrinting() && !DemonstrationMode)
        throw TNonReportableException(DisputeText::NotPrinted);
    if (CurrentQueue() >= ResolvedQueue)
        throw TNonReportableException(DisputeText::AlreadyResolved);
    // For example, from queue 5 the next queue is 6, so the dispute is resolved instead of
    // incremented.
    if (CurrentQueue() + 1 == ResolvedQueue)
        return Resolve();

    // CurrentQId moves, for example from 2 to 3, in memory only. While a letter is awaited,
    // QueueId keeps its old value and nothing is saved here, although DateDue has already changed.
    IncField(CurrentQId);
    setDueDate(QStringLiteral("DateDue"));
    if (AsBoolean(QStringLiteral("RPTMail")) && printLetter) {
        // Saved by Print Pending once the letter is printed.
        SetBoolean(NeedsPrintingLine, true);
        SetString(QStringLiteral("StatusTitle"), QStringLiteral("Needs Printing"));
        return CurrentQueue();
    }
    // No letter to wait for: the move is saved now, with a fresh due date and so on track.
    SetBoolean(NeedsPrintingLine, false);
    setOnTrack();
    SetInteger(QStringLiteral("QueueId"), CurrentQueue());
    // The result of Update is not checked. After a failure the new values stay in memory and the
    // user has already been shown the error.
    Update();
    return CurrentQueue();
}

int TDispute::MoveToPreviousQueue()
{
    if (CurrentQueue() <= FirstQueue)
        throw TNonReportableException(DisputeText::InFirstQueue);
    DecField(CurrentQId);
    SetBoolean(NeedsPrintingLine, false);
    setDueDate(QStringLiteral("DateDue"));
    setOnTrack();
    // Moving back clears the completion date and sets ResolvedId to NotResolved (1), so a dispute
    // leaving the resolved queue carries no resolution.
    SetNull(QStringLiteral("DateComplete"));
    SetInteger(QStringLiteral("ResolvedId"), NotResolved);
    SetInteger(QStringLiteral("QueueId"), CurrentQueue());
    Update();
    return CurrentQueue();
}

int TDispute::PutOnHold()
{
    SetInteger(QStringLiteral("StatusId"), StatusHold);
    setDueDate(QStringLiteral("DateHoldDue"));
    SetBoolean(NeedsPrintingLine, false);
    // The history row is written in the same transaction as the status and hold date.
    Update([this] { addHistory(QStringLiteral("Dispute Put on Hold")); });
    return AsInteger(QStringLiteral("StatusId"));
}

int TDispute::TakeOffHold()
{
    const QDateTime dateDue = fullDateTime(QStringLiteral("DateDue"));
    // The status is worked out again from the due date rather than restored. For example, a due
    // date four days past gives over due.
    SetInteger(QStringLiteral("StatusId"), StatusByDueDate(dateDue, Clock::today()));
    SetBoolean(NeedsPrintingLine, false);
    SetNull(QStringLiteral("DateHoldDue"));
    Update([this] { addHistory(QStringLiteral("Dispute Taken off Hold")); });
    return AsInteger(QStringLiteral("StatusId"));
}

int TDispute::ToggleHold()
{
    return AsInteger(QStringLiteral("StatusId")) == StatusHold ? TakeOffHold() : PutOnHold();
}

int TDispute::Resolve()
{
    const tsln::ui::Answer answer = tsln::ui::askYesNoCancel(DisputeText::ResolvedQuestion);
    // Any answer other than Yes or No (cancel) returns 0 and changes nothing.
    if (answer != tsln::ui::Answer::Yes && answer != tsln::ui::Answer::No)
        return 0;
    if (answer == tsln::ui::Answer::Yes) {
        SetInteger(QStringLiteral("ResolvedId"), ResolvedYes);
    } else {
        SetInteger(QStringLiteral("ResolvedId"), ResolvedNo);
        // On No the user is asked about a consumer statement; agreeing sets NeedsPrinting, which
        // holds back the save below.
        SetBoolean(NeedsPrintingLine, tsln::ui::confirm(DisputeText::StatementQuestion));
    }

    QString resolvedTitle;
    GetResolvedTitle(AsInteger(QStringLiteral("ResolvedId")), resolvedTitle);
    SetInteger(QStringLiteral("StatusId"), StatusResolved);
    SetString(QStringLiteral("ResolvedTitle"), resolvedTitle);
    SetNull(QStringLiteral("DateDue"));
    // A hold date left behind would bring the dispute back out of hold on the next sweep.
    SetNull(QStringLiteral("DateHoldDue"));
    SetDateTime(QStringLiteral("DateComplete"), Clock::now());
    SetInteger(QStringLiteral("QueueId"), ResolvedQueue);
    SetInteger(CurrentQId, ResolvedQueue);

    // With a consumer statement to print, Print Pending saves the resolution after printing it.
    if (!NeedsPrinting())
        Update([this, resolvedTitle] { addHistory(QStringLiteral("Dispute Resolved ") + resolvedTitle); });
    // This is ResolvedQueue (6) whether the resolution was saved here or is left for printing.
    return AsInteger(QStringLiteral("QueueId"));
}
