/*
 * Keeps records as named lines. TIndependantRecord holds each line as a name with a folded hash
 * key, plus a cell: either a typed value read from the database or a text set by the program, held
 * in a per-record text pool. The first change to a loaded line copies the loaded cells as a
 * baseline. Update writes only the queue columns whose text differs from it, in one transaction
 * with the removal of any waiting move. TDisputeReader reads TitledUserDisputeItem rows through
 * one prepared statement, packing dates and sharing joined texts. TDispute moves disputes between
 * queues; a move that needs a letter waits in WAITINGMOVE, is reapplied on every load, and is
 * written by SaveWaitingMoves after printing.
 */
#include "core/data/uTSLNObjects.h"

#include "core/data/Clock.h"
#include "core/data/uConsts.h"
#include "core/data/uData.h"
#include "core/data/uDataStatus.h"
#include "core/data/ErrorReporting.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/ui/MessageBox.h"

#include <QTreeWidgetItem>

#include <sqlite3.h>

#include <bit>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace
{

// Stands for null in the lines: storedText turns an empty text into it, and the readers turn it
// back into an empty string, 0 or false.
const QString NullText = QStringLiteral("NULL");

// Every failure in this file is a std::runtime_error, the kind saveReported catches around a save.
[[noreturn]] void raise(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// The day a null date-time stands for, as the old date arithmetic counted it.
const QDate DayZero(1899, 12, 30);

// The texts the boolean setters write, and those a data set shows.
const QString SetTrueText = QStringLiteral("-1");
// AsBoolean accepts both the setter pair "-1"/"0" and the shown pair "True"/"False".
const QString SetFalseText = QStringLiteral("0");
const QString TrueText = QStringLiteral("True");
const QString FalseText = QStringLiteral("False");

constexpr qint64 SecondsPerDay = 86400;

// Finds a line without regard to case: equal names (ignoring case) have equal keys.
quint32 foldedKey(QStringView name)
{
    // ASCII letters are lowered directly and other units case-folded, then each unit is mixed into
    // a 32-bit key, so "UserId" and "USERID" get the same key. Different names may also share a
    // key, which is why indexOf still compares the text.
    quint32 key = 2166136261u;
    for (const QChar c : name) {
        char16_t unit = c.unicode();
        if (unit >= u'A' && unit <= u'Z')
            unit = char16_t(unit + (u'a' - u'A'));
        else if (unit >= 0x80)
            unit = c.toCaseFolded().unicode();
        key = (key ^ unit) * 16777619u;
    }
    return key;
}

QString storedText(const QString& text)
{
    return text.isEmpty() ? NullText : text;
}

// Trims and parses in base 10: " 12 " gives 12, while "12.5", an empty text or a value beyond int
// raises.
int integerOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        raise(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

QDateTime dateTimeOf(const QString& text, const QString& name)
{
    // Goes through the data layer's DateTime text conversion; a result that is not a valid
    // date-time raises.
    const QVariant value = tsln::db::valueOfText(tsln::db::FieldType::DateTime, text, name);
    QDateTime result = value.toDateTime();
    if (!result.isValid())
        raise(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return result;
}

// The six columns a queue move may change, as they are bound in the update.
enum class QueueFieldKind { Integer, DateTime };
// Update compares each of these lines with the baseline and binds it as an integer or a full
// date-time.
struct QueueField {
    const char* name;
    QueueFieldKind kind;
};
// The names double as line names and as parameter and column names in the UPDATE.
constexpr QueueField QueueFields[] = {
    { "StatusId", QueueFieldKind::Integer },
    { "QueueId", QueueFieldKind::Integer },
    { "DateDue", QueueFieldKind::DateTime },
    { "DateHoldDue", QueueFieldKind::DateTime },
    { "DateComplete", QueueFieldKind::DateTime },
    { "ResolvedId", QueueFieldKind::Integer },
};

} // namespace

// An empty keyField means the table name plus "Id", so "USERDISPUTEITEM" gets the key
// "USERDISPUTEITEMId".
TIndependantRecord::TIndependantRecord(const QString& tableName, const QString& keyField)
    : TableName(tableName)
    , KeyField(keyField.isEmpty() ? tableName + QStringLiteral("Id") : keyField)
{
}

TIndependantRecord::LineName TIndependantRecord::lineName(const QString& name)
{
    return { name, foldedKey(name) };
}

void TIndependantRecord::LoadFromDataSet(const tsln::db::Query& dataSet, const QString& exclude)
{
    // Raises before anything is cleared, so a closed data set leaves the record as it was.
    if (!dataSet.Active())
        raise(QStringLiteral("TIndependantRecord.LoadFromDataSet: DataSet Not Open"));
    m_baseline.reset();
    m_names.clear();
    m_cells.clear();
    m_texts.clear();
    // Semicolon-separated and compared without case, so "body;info" skips both columns.
    const QStringList excluded = exclude.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const tsln::db::Field* field = dataSet.Fields(i);
        if (excluded.contains(field->FieldName(), Qt::CaseInsensitive))
            continue;
        // Names are stored upper case; lookups ignore case anyway.
        m_names.append(lineName(field->FieldName().toUpper()));
        m_cells.push_back(textCell(m_texts, storedText(field->AsString())));
    }
    // Every loaded line forms the baseline; lines added later with AddValue lie past it.
    m_baselineSize = m_cells.size();
}

TIndependantRecord::Cell TIndependantRecord::textCell(
    std::vector<QString>& texts, const QString& text, Cell::Kind kind)
{
    // The cell keeps the index into the pool. A replaced text stays in the pool until the record
    // is loaded again or given new cells.
    texts.push_back(text);
    return { qint64(texts.size() - 1), kind, tsln::db::FieldType::Unknown };
}

void TIndependantRecord::setCells(const QList<LineName>& names, std::vector<Cell>&& cells,
    std::vector<QString>&& texts, size_t baselineSize)
{
    m_names = names;
    m_cells = std::move(cells);
    m_texts = std::move(texts);
    m_baseline.reset();
    m_baselineSize = baselineSize;
}

int TIndependantRecord::indexOf(const QString& name) const
{
    const quint32 key = foldedKey(name);
    // The key check skips most string compares; the first equal name wins when a name appears
    // twice.
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (m_names[i].key == key && m_names[i].text.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    // A name whose case folds beyond what the key knows is still found by comparing.
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (m_names[i].text.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

int TIndependantRecord::checkedIndex(const QString& name) const
{
    const int index = indexOf(name);
    if (index < 0)
        raise(QStringLiteral("TIndependantRecord.CheckField: Field Not Found \"%1\"").arg(name));
    return index;
}

void TIndependantRecord::CheckField(const QString& name) const
{
    checkedIndex(name);
}

QVariant TIndependantRecord::storedValue(const Cell& cell) const
{
    switch (cell.kind) {
    case Cell::Kind::StoredInteger:
        return qlonglong(cell.number);
    case Cell::Kind::StoredFloat:
        return std::bit_cast<double>(cell.number);
    case Cell::Kind::StoredDateTime:
    case Cell::Kind::StoredDay: {
        // number packs Julian day times 86400 plus the second of the day, so a remainder of 37800
        // prints as 10:30:00.
        const QDate day = QDate::fromJulianDay(cell.number / SecondsPerDay);
        const int second = int(cell.number % SecondsPerDay);
        QString text = QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
        // A StoredDay cell prints the day alone.
        if (cell.kind == Cell::Kind::StoredDateTime)
            text += QString::asprintf(" %02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
        return text;
    }
    case Cell::Kind::StoredText:
    case Cell::Kind::Text:
        return textAt(cell);
    case Cell::Kind::StoredNull:
        break;
    }
    return {};
}

QString TIndependantRecord::textOf(const Cell& cell) const
{
    using Kind = Cell::Kind;
    if (cell.kind == Kind::Text)
        return textAt(cell);
    if (cell.kind == Kind::StoredNull)
        return NullText;
    // As a data set's field shows the stored value.
    QVariant typed = tsln::db::typedValue(cell.type, storedValue(cell));
    if (typed.typeId() == QMetaType::QByteArray)
        typed = QString::fromUtf8(typed.toByteArray());
    // An empty formatted value reads as "NULL".
    return storedText(tsln::db::textOfValue(cell.type, typed));
}

QString TIndependantRecord::Value(const QString& name) const
{
    return textOf(m_cells[size_t(checkedIndex(name))]);
}

TIndependantRecord::Cell& TIndependantRecord::cellToChange(const QString& name)
{
    const auto index = size_t(checkedIndex(name));
    // The baseline is copied only on the first change to a loaded line. Lines added after load
    // (index at or past m_baselineSize) never cause the copy.
    if (!m_baseline && index < m_baselineSize)
        m_baseline.emplace(m_cells.begin(), m_cells.begin() + qsizetype(m_baselineSize));
    return m_cells[index];
}

void TIndependantRecord::setText(const QString& name, const QString& text)
{
    Cell& cell = cellToChange(name);
    // The cell becomes a plain Text cell and loses its stored type, so later reads parse the text.
    cell = textCell(m_texts, text);
}

bool TIndependantRecord::IsNull(const QString& name) const
{
    const Cell& cell = m_cells[size_t(checkedIndex(name))];
    switch (cell.kind) {
    case Cell::Kind::StoredNull:
        return true;
    case Cell::Kind::StoredInteger:
    case Cell::Kind::StoredFloat:
    case Cell::Kind::StoredDateTime:
    case Cell::Kind::StoredDay:
        return false; // never shown as an empty text
    default:
        // A text cell is null when it holds "NULL"; a stored text cell is null when it formats to
        // empty or "NULL".
        return textOf(cell) == NullText;
    }
}

QString TIndependantRecord::AsString(const QString& name) const
{
    const QString value = Value(name);
    // "NULL" becomes an empty string; any other text is returned as shown.
    return value == NullText ? QString() : value;
}

int TIndependantRecord::AsInteger(const QString& name) const
{
    const Cell& cell = m_cells[size_t(checkedIndex(name))];
    if (cell.kind == Cell::Kind::StoredNull)
        return 0;
    // The fast path takes only an integer column whose value fits in int. A stored 5000000000
    // falls through to the text and raises in integerOf.
    if (cell.kind == Cell::Kind::StoredInteger && cell.type == tsln::db::FieldType::Integer
        && cell.number >= std::numeric_limits<int>::min() && cell.number <= std::numeric_limits<int>::max())
        return static_cast<int>(cell.number);
    const QString text = textOf(cell);
    return text == NullText ? 0 : integerOf(text);
}

bool TIndependantRecord::AsBoolean(const QString& name) const
{
    const Cell& cell = m_cells[size_t(checkedIndex(name))];
    if (cell.kind == Cell::Kind::StoredNull)
        return false;
    // A boolean column stored as an integer is true for any nonzero value.
    if (cell.kind == Cell::Kind::StoredInteger && cell.type == tsln::db::FieldType::Boolean)
        return cell.number != 0;
    // The texts the setters and the loaders write.
    if (cell.kind == Cell::Kind::Text) {
        const QString& text = textAt(cell);
        if (text == TrueText || text == SetTrueText)
            return true;
        if (text == FalseText || text == SetFalseText || text == NullText)
            return false;
    }
    const QString text = textOf(cell);
    // Texts other than the four known ones go through the data layer's boolean conversion.
    return text != NullText && tsln::db::valueOfText(tsln::db::FieldType::Boolean, text, name).toBool();
}

QDate TIndependantRecord::AsDateTime(const QString& name) const
{
    const Cell& cell = m_cells[size_t(checkedIndex(name))];
    switch (cell.kind) {
    case Cell::Kind::StoredNull:
        // Null reads as DayZero, not as an invalid date.
        return DayZero;
    case Cell::Kind::StoredDateTime:
    case Cell::Kind::StoredDay:
        // The time of day is dropped.
        return QDate::fromJulianDay(cell.number / SecondsPerDay);
    default:
        break;
    }
    const QString text = textOf(cell);
    return text == NullText ? DayZero : dateTimeOf(text, name).date();
}

QDateTime TIndependantRecord::fullDateTime(const QString& name) const
{
    // Unlike AsDateTime, keeps the time of day and returns an invalid QDateTime for null.
    const QString text = Value(name);
    return text == NullText ? QDateTime() : dateTimeOf(text, name);
}

void TIndependantRecord::SetString(const QString& name, const QString& value)
{
    setText(name, storedText(value));
}

void TIndependantRecord::SetInteger(const QString& name, int value)
{
    setText(name, QString::number(value));
}

void TIndependantRecord::SetBoolean(const QString& name, bool value)
{
    setText(name, value ? SetTrueText : SetFalseText);
}

void TIndependantRecord::SetDateTime(const QString& name, const QDateTime& value)
{
    // Milliseconds are dropped before formatting: a value at 10:30:00.250 is written as 10:30:00.
    const QDateTime seconds = value.addMSecs(-value.time().msec());
    setText(name, storedText(tsln::db::textOfValue(tsln::db::FieldType::DateTime, seconds)));
}

void TIndependantRecord::AddValue(const QString& name, const QString& value)
{
    // Appends even when the name already exists; indexOf then finds the earlier line, so the new
    // one cannot be reached by name.
    m_names.append(lineName(name));
    m_cells.push_back(textCell(m_texts, value));
}

int TIndependantRecord::IncField(const QString& name)
{
    // A null line counts as 0, so IncField on it writes 1, as a Text cell.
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
    return AsInteger(KeyField);
}

QStringList TIndependantRecord::textOf(const std::vector<Cell>& cells, size_t count) const
{
    QStringList text;
    text.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        text << m_names[qsizetype(i)].text + QLatin1Char('=') + textOf(cells[i]);
    return text;
}

QStringList TIndependantRecord::Lines() const
{
    return textOf(m_cells, m_cells.size());
}

QStringList TIndependantRecord::Baseline() const
{
    // Before any change, the baseline is simply the first m_baselineSize current cells.
    return m_baseline ? textOf(*m_baseline, m_baseline->size()) : textOf(m_cells, m_baselineSize);
}

QString TIndependantRecord::baselineValue(const QString& name) const
{
    // The baseline holds the first lines, so the first line of the name is its line there too.
    const int index = indexOf(name);
    if (index < 0 || size_t(index) >= m_baselineSize)
        return QString();
    return textOf(m_baseline ? (*m_baseline)[size_t(index)] : m_cells[size_t(index)]);
}

bool TIndependantRecord::Update(const std::function<void()>& AlongWith)
{
    // The row and what is written along with it (its history) are saved together or not at all.
    const bool saved = saveReported([this, &AlongWith] {
        // The queue columns are written first, then any waiting move is deleted, then AlongWith
        // runs. A throw at any step skips the commit of all three.
        writeChangedQueueFields();
        // A move saved now replaces one that waited for its letter.
        tsln::db::Statement dropWaiting(Data->DatabaseConnection(),
            QStringLiteral("DELETE FROM WAITINGMOVE WHERE USERDISPUTEITEMID = ?1"));
        dropWaiting.bind(1, KeyValue());
        dropWaiting.step();
        if (AlongWith)
            AlongWith();
    });
    // The baseline moves only on success, so after a failure the changed lines are still written
    // by the next Update.
    if (saved)
        acceptAsStored();
    return saved;
}

bool TIndependantRecord::saveReported(const std::function<void()>& Save)
{
    try {
        // A throw from Save skips commit; the user sees the update error, the failure is reported,
        // and false is returned. Only std::exception is caught.
        tsln::db::Transaction transaction(Data->DatabaseConnection());
        Save();
        transaction.commit();
        return true;
    } catch (const std::exception&) {
        tsln::ui::showError(DisputeText::UpdateFailed);
        ShowError(ClassName(), QStringLiteral("TIndependantRecord.Update"));
        return false;
    }
}

void TIndependantRecord::acceptAsStored()
{
    m_baseline.reset();
    // The current lines, including ones added after load such as CurrentQId, become the new
    // baseline.
    m_baselineSize = m_cells.size();
}

// The statement names only fixed columns; every value travels as a bound parameter.
void TIndependantRecord::writeChangedQueueFields()
{
    QStringList assignments;
    std::vector<std::pair<QString, QVariant>> values;
    for (const QueueField& column : QueueFields) {
        const QString name = QString::fromLatin1(column.name);
        // Compares the shown texts, so a line set back to the text it loaded with (QueueId set to
        // 2 when it loaded as 2) is not written.
        if (Value(name) == baselineValue(name))
            continue;
        QVariant value;
        // A null line binds an empty QVariant, which writes NULL.
        if (!IsNull(name))
            value = column.kind == QueueFieldKind::Integer ? QVariant(AsInteger(name))
                                                           : QVariant(fullDateTime(name));
        assignments << name + QStringLiteral("=:") + name;
        values.emplace_back(name, value);
    }
    if (assignments.isEmpty())
        return;

    const int key = KeyValue();
    std::unique_ptr<tsln::db::Query> query = NewTempQuery();
    query->SetSQL({ QStringLiteral("UPDATE USERDISPUTEITEM SET"), assignments.join(QLatin1Char(',')),
        QStringLiteral("WHERE USERDISPUTEITEMID = :USERDISPUTEITEMID") });
    for (const auto& [name, value] : values)
        query->ParamByName(name)->SetValue(value);
    query->ParamByName(QStringLiteral("USERDISPUTEITEMID"))->SetAsInteger(key);
    // Exactly one row must change; zero rows raises inside the save's transaction, so nothing of
    // that save is committed.
    if (query->ExecSQL() != 1)
        raise(QStringLiteral("Dispute # %1 was not found in the database.").arg(key));
}

TLetter::TLetter(const tsln::db::Query& dataSet)
    : TIndependantRecord(QString(), QString())
{
    // BODY stays out of the lines and is kept as raw bytes in Body.
    LoadFromDataSet(dataSet, QStringLiteral("BODY"));
    Body = dataSet.FieldByName(QStringLiteral("BODY"))->AsBytes();
}

// ---------------------------------------------------------------------------------------------
// Disputes

namespace
{

const QString DisputeTable = QStringLiteral("USERDISPUTEITEM");
// The name the key takes by default, made once for all disputes.
const QString DisputeKey = DisputeTable + QStringLiteral("Id");
const QString CurrentQId = QStringLiteral("CurrentQId");
const QString NeedsPrintingLine = QStringLiteral("NeedsPrinting");
const QString ListDateFormat = QStringLiteral("MM/dd/yy");
// The item data role under which column 0 holds the dispute pointer.
constexpr int DisputeRole = Qt::UserRole + 1;

// The transparent hash, with std::equal_to<> in the map, lets sharedTexts be searched by
// string_view without building a std::string.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// A date-time stored as the program writes it ("YYYY-MM-DD HH:MM:SS", or a day alone), read
// without Qt's parser and the time zone; anything else is kept as text and read the long way.
struct PackedDate {
    qint64 seconds; // Julian day * 86400 + second of the day
    bool withTime;
};

// Only 19-character date-times and 10-character days are packed; "10:30:00" adds 37800 seconds to
// the day's count.
std::optional<PackedDate> packedDate(QByteArrayView text)
{
    if (text.size() != 19 && text.size() != 10)
        return std::nullopt;
    // Returns -1 when any of the digits is not one.
    const auto number = [&text](qsizetype at, qsizetype digits) {
        int value = 0;
        for (qsizetype i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const QDate day(number(0, 4), number(5, 2), number(8, 2));
    // A non-digit month or day gives -1 and is rejected here.
    if (!day.isValid() || number(5, 2) < 0 || number(8, 2) < 0)
        return std::nullopt;
    if (text.size() == 10)
        return PackedDate { day.toJulianDay() * SecondsPerDay, false };
    if (text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    // Rejects non-digit parts and out-of-range times such as 24:00:00.
    if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    return PackedDate { day.toJulianDay() * SecondsPerDay + hour * 3600 + minute * 60 + second, true };
}

} // namespace

TDispute::TDispute(const tsln::db::Query& dataSet)
    : TIndependantRecord(DisputeTable, DisputeKey)
{
    // Two lines follow the loaded columns: CurrentQId starts as the loaded QueueId text and
    // NeedsPrinting as False. Both lie past the baseline.
    LoadFromDataSet(dataSet);
    AddValue(CurrentQId, Value(QStringLiteral("QueueId")));
    AddValue(NeedsPrintingLine, FalseText);
}

TDispute::TDispute(const QList<LineName>& names, std::vector<Cell>&& cells, std::vector<QString>&& texts,
    size_t baselineSize)
    : TIndependantRecord(DisputeTable, DisputeKey)
{
    // Used by the reader; baselineSize is the column count, so the two extra lines are outside the
    // baseline as in the data set constructor.
    setCells(names, std::move(cells), std::move(texts), baselineSize);
}

// The columns of a dispute, looked at once for every row a statement reads: their names as the
// lines show them, the types a data set would give them, and the texts of the joined tables,
// shared between rows.
struct TDisputeReader::Columns {
    explicit Columns(const QString& condition);

    std::unique_ptr<TDispute> readRow();
    TIndependantRecord::Cell cellOf(int column, std::vector<QString>& texts);
    QString textOf(int column, QByteArrayView bytes);

    tsln::db::Statement statement;
    int count = 0;
    QList<TIndependantRecord::LineName> names;
    std::vector<tsln::db::FieldType> types;
    std::vector<bool> shared;
    int queueColumn = -1;
    size_t textColumns = 0; // those that hold text, for reserving
    // Keyed by the raw UTF-8 bytes: one QString per distinct text of a shared column, kept across
    // every row this reader reads.
    std::unordered_map<std::string, QString, TextHash, std::equal_to<>> sharedTexts;
};

// The condition is appended as SQL text; its ?1 is bound by ReadAll or ReadFirst.
TDisputeReader::Columns::Columns(const QString& condition)
    : statement(Data->DatabaseConnection(),
          QStringLiteral("select UserDisputeItemId, AcctName, DateComplete, DateDue, DateEntered, "
                         "dspBureauName, QueueId, QueueTitle, ResolvedId, ResolvedTitle, StatusId, "
                         "StatusTitle, UserBureauId, DateHoldDue,BureauId,RPTMail "
                         "from TitledUserDisputeItem Where ")
              + condition)
    , count(statement.columnCount())
{
    const tsln::db::Connection& connection = Data->DatabaseConnection();
    for (int i = 0; i < count; ++i) {
        const QString name = statement.columnName(i).toUpper();
        const QString declared = statement.columnDeclaredType(i);
        tsln::db::FieldType type = tsln::db::fieldTypeOfDeclared(declared);
        // A column with no declared type, such as an expression, takes the type the connection
        // maps to its name.
        if (type == tsln::db::FieldType::Unknown && declared.isEmpty())
            type = connection.mappedColumnType(name).value_or(tsln::db::FieldType::Unknown);
        names.append(TIndependantRecord::lineName(name));
        types.push_back(type);
        // Titles and bureau names come from the joined tables and repeat from row to row.
        shared.push_back(type == tsln::db::FieldType::String
            && statement.columnTableName(i).compare(QStringLiteral("USERDISPUTEITEM"), Qt::CaseInsensitive)
                != 0);
        // Remembered so readRow can copy the queue cell into CurrentQId.
        if (name == u"QUEUEID")
            queueColumn = i;
        // Counts the columns likely to hold text, to size each row's pool.
        if (type == tsln::db::FieldType::String || type == tsln::db::FieldType::Memo
            || type == tsln::db::FieldType::Unknown)
            ++textColumns;
    }
    // Same order in which readRow pushes the two extra cells.
    names.append(TIndependantRecord::lineName(CurrentQId));
    names.append(TIndependantRecord::lineName(NeedsPrintingLine));
}

QString TDisputeReader::Columns::textOf(int column, QByteArrayView bytes)
{
    // Texts of unshared columns are decoded anew for every row.
    if (!shared[size_t(column)])
        return QString::fromUtf8(bytes);
    const std::string_view key(bytes.data(), size_t(bytes.size()));
    auto found = sharedTexts.find(key);
    if (found == sharedTexts.end())
        found = sharedTexts.emplace(std::string(key), QString::fromUtf8(bytes)).first;
    return found->second;
}

TIndependantRecord::Cell TDisputeReader::Columns::cellOf(int column, std::vector<QString>& texts)
{
    using Cell = TIndependantRecord::Cell;
    Cell cell;
    cell.type = types[size_t(column)];
    // The storage class of this row's value picks the cell kind, not the declared type. A DateTime
    // column whose text is in the program's format becomes a packed date; any other form stays
    // text.
    switch (statement.columnType(column)) {
    case SQLITE_INTEGER:
        cell.kind = Cell::Kind::StoredInteger;
        cell.number = statement.columnInt64(column);
        break;
    case SQLITE_FLOAT:
        cell.kind = Cell::Kind::StoredFloat;
        // The double's bits are kept in the 64-bit number, and storedValue casts them back.
        cell.number = std::bit_cast<qint64>(statement.columnDouble(column));
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // A blob reads as its UTF-8 text: no column of the list holds bytes.
        const QByteArrayView bytes = statement.columnBytes(column);
        if (cell.type == tsln::db::FieldType::DateTime) {
            if (const std::optional<PackedDate> date = packedDate(bytes)) {
                cell.kind = date->withTime ? Cell::Kind::StoredDateTime : Cell::Kind::StoredDay;
                cell.number = date->seconds;
                break;
            }
        }
        // textCell leaves the type Unknown, so the column's type is set again.
        cell = TIndependantRecord::textCell(texts, textOf(column, bytes), Cell::Kind::StoredText);
        cell.type = types[size_t(column)];
        break;
    }
    default:
        // Also covers SQLITE_NULL.
        cell.kind = Cell::Kind::StoredNull;
        break;
    }
    return cell;
}

std::unique_ptr<TDispute> TDisputeReader::Columns::readRow()
{
    std::vector<TIndependantRecord::Cell> cells;
    std::vector<QString> texts;
    cells.reserve(size_t(count) + 2);
    texts.reserve(textColumns + 1);
    for (int i = 0; i < count; ++i)
        cells.push_back(cellOf(i, texts));
    // "CurrentQId" starts as the stored queue; the move waits for no letter yet.
    cells.push_back(queueColumn >= 0 ? cells[size_t(queueColumn)] : TIndependantRecord::textCell(texts, NullText));
    cells.push_back(TIndependantRecord::textCell(texts, FalseText));
    return std::unique_ptr<TDispute>(new TDispute(names, std::move(cells), std::move(texts), size_t(count)));
}

TDisputeReader::TDisputeReader(const QString& condition)
    : m(std::make_unique<Columns>(condition))
{
}

TDisputeReader::~TDisputeReader() = default;

std::vector<std::unique_ptr<TDispute>> TDisputeReader::ReadAll(qint64 parameter)
{
    // Reset before binding so the same prepared statement can run again; every call reads from the
    // first row.
    m->statement.reset();
    m->statement.bind(1, parameter);
    std::vector<std::unique_ptr<TDispute>> disputes;
    while (m->statement.step())
        disputes.push_back(m->readRow());
    return disputes;
}

std::unique_ptr<TDispute> TDisputeReader::ReadFirst(qint64 parameter)
{
    m->statement.reset();
    m->statement.bind(1, parameter);
    std::unique_ptr<TDispute> dispute = m->statement.step() ? m->readRow() : nullptr;
    // No read stays open between disputes: the moves write on the same connection.
    m->statement.reset();
    // Applied after the reset, because applyWaitingMove runs its own statement on the same
    // connection.
    if (dispute)
        dispute->applyWaitingMove();
    return dispute;
}

std::vector<std::unique_ptr<TDispute>> TDispute::LoadUserDisputes(int userId)
{
    std::vector<std::unique_ptr<TDispute>> disputes
        = TDisputeReader(QStringLiteral("UserId = ?1 Order By DateDue, DateEntered")).ReadAll(userId);
    applyWaitingMoves(userId, disputes);
    return disputes;
}

namespace
{
// The columns of WAITINGMOVE after its key, with the lines they keep.
struct WaitingColumn {
    // Order matches WAITINGMOVE's columns after the key: applyWaitingRow reads column i+1 and
    // writeWaitingMove binds i+2, so both depend on this order.
    const char* line;
    bool dateTime;
};
constexpr WaitingColumn WaitingColumns[] = {
    { "CurrentQId", false },
    { "StatusId", false },
    { "StatusTitle", false },
    { "QueueId", false },
    { "ResolvedId", false },
    { "ResolvedTitle", false },
    { "DateDue", true },
    { "DateHoldDue", true },
    { "DateComplete", true },
};
} // namespace

void TDispute::applyWaitingMoves(int userId, const std::vector<std::unique_ptr<TDispute>>& disputes)
{
    tsln::db::Statement waiting(Data->DatabaseConnection(),
        QStringLiteral("SELECT W.* FROM WAITINGMOVE W JOIN USERDISPUTEITEM D "
                       "ON D.USERDISPUTEITEMID = W.USERDISPUTEITEMID WHERE D.USERID = ?1"));
    waiting.bind(1, userId);
    std::unordered_map<int, TDispute*> byKey;
    while (waiting.step()) {
        // The map is built only once a first waiting row is found; rows whose dispute is not in
        // the list are ignored.
        if (byKey.empty())
            for (const auto& dispute : disputes)
                byKey.emplace(dispute->KeyValue(), dispute.get());
        const auto found = byKey.find(int(waiting.columnInt64(0)));
        if (found != byKey.end())
            found->second->applyWaitingRow(waiting);
    }
}

void TDispute::applyWaitingMove()
{
    tsln::db::Statement waiting(Data->DatabaseConnection(),
        QStringLiteral("SELECT * FROM WAITINGMOVE WHERE USERDISPUTEITEMID = ?1"));
    waiting.bind(1, KeyValue());
    if (waiting.step())
        applyWaitingRow(waiting);
}

void TDispute::applyWaitingRow(const tsln::db::Statement& waiting)
{
    for (int i = 0; i < int(std::size(WaitingColumns)); ++i) {
        const QString line = QString::fromLatin1(WaitingColumns[i].line);
        const QString text = waiting.columnValue(i + 1).toString();
        // A NULL column sets the line null; dates are parsed from their stored text, everything
        // else is set as text.
        if (waiting.columnType(i + 1) == SQLITE_NULL)
            SetNull(line);
        else if (WaitingColumns[i].dateTime)
            SetDateTime(line, tsln::db::parseStoredDateTime(text));
        else
            SetString(line, text);
    }
    // Marks the dispute as waiting for its letter: the print-pending picture shows, and
    // MoveToNextQueue refuses it outside demonstration mode.
    SetBoolean(NeedsPrintingLine, true);
}

void TDispute::writeWaitingMove() const
{
    tsln::db::Statement keep(Data->DatabaseConnection(),
        QStringLiteral("INSERT OR REPLACE INTO WAITINGMOVE VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
    keep.bind(1, KeyValue());
    for (int i = 0; i < int(std::size(WaitingColumns)); ++i) {
        const QString line = QString::fromLatin1(WaitingColumns[i].line);
        if (IsNull(line))
            keep.bind(i + 2, QVariant());
        else if (WaitingColumns[i].dateTime)
            keep.bind(i + 2, tsln::db::storedDateTime(fullDateTime(line)));
        else
            keep.bind(i + 2, AsString(line));
    }
    keep.step();
}

void TDispute::waitForLetter()
{
    SetBoolean(NeedsPrintingLine, true);
    // Only the waiting row is written, in its own transaction; USERDISPUTEITEM and the baseline
    // are untouched, so the changed lines stay pending in memory. A failure is shown and reported,
    // and nothing is returned.
    saveReported([this] { writeWaitingMove(); });
}

void TDispute::SaveWaitingMoves(int printHistId)
{
    tsln::db::Connection& connection = Data->DatabaseConnection();
    // The waiting moves of the disputes printed under one print history.
    const QString moves = QStringLiteral(
        "(SELECT W.* FROM WAITINGMOVE W JOIN USERPRINTHISTITEM H ON H.ITEMID = W.USERDISPUTEITEMID "
        "WHERE H.USERPRINTHISTID = ?1 AND H.ITEMTYPE = 'DISPUTE')");
    // History rows are written first, one for each resolved move in key order, while the waiting
    // rows still exist to read.
    tsln::db::Statement history(connection,
        QStringLiteral("INSERT INTO USERHISTORY (USERID, ITEMID, TYPE, TITLE, DESCR, ITEMDATE) "
                       "SELECT ?2, M.USERDISPUTEITEMID, 'DISPUTE', 'Dispute Resolved ' || IFNULL(M.RESOLVEDTITLE, ''), "
                       "'', ?3 FROM %1 M WHERE M.STATUSID = ?4 ORDER BY M.USERDISPUTEITEMID")
            .arg(moves));
    history.bind(1, printHistId);
    history.bind(2, CurrentUserId);
    history.bind(3, tsln::db::storedDateTime(Clock::now()));
    history.bind(4, StatusResolved);
    history.step();

    // Each moved dispute takes its queue from CURRENTQID; a resolved status is kept and any other
    // becomes on track.
    tsln::db::Statement move(connection,
        QStringLiteral("UPDATE USERDISPUTEITEM SET QUEUEID = M.CURRENTQID, "
                       "STATUSID = CASE WHEN M.STATUSID = ?2 THEN M.STATUSID ELSE ?3 END, "
                       "RESOLVEDID = M.RESOLVEDID, DATEDUE = M.DATEDUE, DATEHOLDDUE = M.DATEHOLDDUE, "
                       "DATECOMPLETE = M.DATECOMPLETE FROM %1 M "
                       "WHERE USERDISPUTEITEM.USERDISPUTEITEMID = M.USERDISPUTEITEMID")
            .arg(moves));
    move.bind(1, printHistId);
    move.bind(2, StatusResolved);
    move.bind(3, StatusOnTrack);
    move.step();

    // Deleted last, since the two statements above read these rows.
    tsln::db::Statement done(connection,
        QStringLiteral("DELETE FROM WAITINGMOVE WHERE USERDISPUTEITEMID IN (SELECT ITEMID FROM "
                       "USERPRINTHISTITEM WHERE USERPRINTHISTID = ?1 AND ITEMTYPE = 'DISPUTE')"));
    done.bind(1, printHistId);
    done.step();
}

// Repeats in memory what SaveWaitingMoves wrote, then takes it as stored so the next Update does
// not write it again.
void TDispute::WaitingMoveSaved()
{
    if (AsInteger(QStringLiteral("StatusId")) != StatusResolved)
        setOnTrack();
    SetInteger(QStringLiteral("QueueId"), CurrentQueue());
    SetBoolean(NeedsPrintingLine, false);
    acceptAsStored();
}

QString TDispute::listDateName() const
{
    // Picks the date by queue: the first queue shows the entry date, the resolved queue the
    // completion date, others the due date.
    switch (CurrentQueue()) {
    case FirstQueue:
        return QStringLiteral("DateEntered");
    case ResolvedQueue:
        return QStringLiteral("DateComplete");
    default:
        return QStringLiteral("DateDue");
    }
}

QDate TDispute::ListDate() const
{
    return AsDateTime(listDateName());
}

QString TDispute::ListText(int column) const
{
    // Resolved: date, account, resolved title. Otherwise: bureau, date, account.
    const bool resolved = CurrentQueue() == ResolvedQueue;
    const int dateColumn = resolved ? 0 : 1;
    if (column == dateColumn)
        return ListDate().toString(ListDateFormat);
    switch (column) {
    case 0:
        return AsString(QStringLiteral("dspBureauName"));
    case 1:
        return AsString(QStringLiteral("AcctName"));
    case 2:
        return AsString(resolved ? QStringLiteral("ResolvedTitle") : QStringLiteral("AcctName"));
    default:
        return QString();
    }
}

QStringList TDispute::ListTexts() const
{
    return { ListText(0), ListText(1), ListText(2) };
}

int TDispute::StateImageIndex() const
{
    // Print pending comes before any status picture; the indexes 0 to 3 match the state words in
    // TDisputeListItem::data.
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
    // A raw pointer: the item does not own the dispute, and FromListItem casts it back.
    item.setData(0, DisputeRole, QVariant::fromValue(static_cast<void*>(const_cast<TDispute*>(this))));
    UpdateStatusImage(item, stateImages);
}

void TDispute::UpdateStatusImage(QTreeWidgetItem& item, const QList<QIcon>& stateImages) const
{
    const int index = StateImageIndex();
    // An index outside the picture list shows no icon.
    item.setIcon(0, index >= 0 && index < stateImages.size() ? stateImages[index] : QIcon());
}

TDispute* TDispute::FromListItem(const QTreeWidgetItem& item)
{
    return static_cast<TDispute*>(item.data(0, DisputeRole).value<void*>());
}

TDisputeListItem::TDisputeListItem(TDispute& dispute, const QList<QIcon>& stateImages)
    : QTreeWidgetItem(UserType)
    , m_dispute(&dispute)
    , m_stateImages(stateImages)
{
}

TDisputeListItem::TDisputeListItem(const QList<QIcon>& stateImages)
    : QTreeWidgetItem(UserType)
    , m_stateImages(stateImages)
{
}

// Each call reads the dispute again, so the item always shows the dispute's current state without
// refilling.
QVariant TDisputeListItem::data(int column, int role) const
{
    // Only the first three columns have text.
    const bool text = (role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0 && column < 3;
    const bool image = column == 0 && role == Qt::DecorationRole;
    const bool pointer = column == 0 && role == DisputeRole;
    // The state picture in words, for the pointer's hint and for screen readers.
    const bool stateWords = column == 0 && (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole);
    // Any other role or column is left to the base item.
    if (!text && !image && !pointer && !stateWords)
        return QTreeWidgetItem::data(column, role);
    // Nothing may throw into the drawing: a date that cannot be read, or a dispute that cannot be
    // read, shows as an empty cell.
    try {
        if (text)
            return dispute().ListText(column);
        if (pointer)
            return QVariant::fromValue(static_cast<void*>(&dispute()));
        const int index = dispute().StateImageIndex();
        if (stateWords) {
            // Indexed by StateImageIndex: 0 hold, 1 due, 2 print pending, 3 over due.
            static const char* const states[] = { "On hold", "Due", "Waiting for its letter (Print Pending)",
                "Overdue" };
            const QString state = index >= 0 && index < 4 ? QString::fromLatin1(states[index]) : QString();
            if (role == Qt::ToolTipRole)
                return state.isEmpty() ? QVariant() : QVariant(state);
            const QString shown = dispute().ListText(0);
            // Screen readers get the state followed by column 0's text, or that text alone when
            // there is no state.
            return state.isEmpty() ? shown : state + QStringLiteral(", ") + shown;
        }
        return index >= 0 && index < m_stateImages.size() ? m_stateImages[index] : QIcon();
    } catch (const std::exception&) {
        return QVariant();
    }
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
    // Checked in this order: an unprinted letter, then an already resolved dispute.
    if (NeedsPrinting() && !DemonstrationMode)
        throw TNonReportableException(DisputeText::NotPrinted);
    if (CurrentQueue() >= ResolvedQueue)
        throw TNonReportableException(DisputeText::AlreadyResolved);
    // The move into the resolved queue goes through Resolve and returns its result, which is 0
    // when cancelled.
    if (CurrentQueue() + 1 == ResolvedQueue)
        return Resolve();

    // Only CurrentQId advances here; QueueId keeps the stored queue until the move is saved.
    IncField(CurrentQId);
    setDueDate(QStringLiteral("DateDue"));
    // A letter is awaited only when the dispute's RPTMail is true and the caller asks for one.
    if (AsBoolean(QStringLiteral("RPTMail")) && printLetter) {
        // Saved by Print Pending once the letter is printed.
        SetString(QStringLiteral("StatusTitle"), QStringLiteral("Needs Printing"));
        waitForLetter();
        return CurrentQueue();
    }
    // No letter to wait for: the move is saved now, with a fresh due date and so on track.
    SetBoolean(NeedsPrintingLine, false);
    setOnTrack();
    SetInteger(QStringLiteral("QueueId"), CurrentQueue());
    Update();
    return CurrentQueue();
}

int TDispute::MoveToPreviousQueue()
{
    if (CurrentQueue() <= FirstQueue)
        throw TNonReportableException(DisputeText::InFirstQueue);
    // Update also deletes any waiting move of this dispute, so stepping back drops a move that
    // waited for its letter.
    DecField(CurrentQId);
    SetBoolean(NeedsPrintingLine, false);
    setDueDate(QStringLiteral("DateDue"));
    setOnTrack();
    SetNull(QStringLiteral("DateComplete"));
    SetInteger(QStringLiteral("ResolvedId"), NotResolved);
    SetInteger(QStringLiteral("QueueId"), CurrentQueue());
    Update();
    return CurrentQueue();
}

int TDispute::PutOnHold()
{
    SetInteger(QStringLiteral("StatusId"), StatusHold);
    // The hold ends a month from now; the status sweep ends holds once this date has passed.
    setDueDate(QStringLiteral("DateHoldDue"));
    SetBoolean(NeedsPrintingLine, false);
    Update([this] { addHistory(QStringLiteral("Dispute Put on Hold")); });
    return AsInteger(QStringLiteral("StatusId"));
}

int TDispute::TakeOffHold()
{
    const QDateTime dateDue = fullDateTime(QStringLiteral("DateDue"));
    // Recomputed by the sweep's rule; a due date three days or more before today's midnight gives
    // over due.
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
    // Cancel or any other answer returns 0 with nothing changed.
    if (answer != tsln::ui::Answer::Yes && answer != tsln::ui::Answer::No)
        return 0;
    if (answer == tsln::ui::Answer::Yes) {
        SetInteger(QStringLiteral("ResolvedId"), ResolvedYes);
    } else {
        SetInteger(QStringLiteral("ResolvedId"), ResolvedNo);
        // On No, the dispute waits for a letter only if the user wants a consumer statement
        // printed.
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
    // Both queue lines are set, so a waiting move and the saved row agree on the queue.
    SetInteger(CurrentQId, ResolvedQueue);

    // With a consumer statement to print, Print Pending saves the resolution after printing it.
    if (NeedsPrinting())
        waitForLetter();
    else
        Update([this, resolvedTitle] { addHistory(QStringLiteral("Dispute Resolved ") + resolvedTitle); });
    // Returns the resolved queue whether the resolution was saved now or waits for its letter.
    return AsInteger(QStringLiteral("QueueId"));
}
