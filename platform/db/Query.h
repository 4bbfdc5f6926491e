#pragma once

#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/Param.h"

#include <QFlags>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace tsln::db
{

class Connection;
class DataSource;
class Statement;
struct ColumnValue;
struct WriteTarget;

enum class LocateOption {
    CaseInsensitive = 0x1,
    PartialKey = 0x2, // the field's text starts with the value's text
};
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

// Remembers a row of an open query; 0 is no row. Valid until the query is closed.
using Bookmark = quint64;

using DataSetHandler = std::function<void(class Query&)>;

// A query and its result: SQL lines with named parameters (":ID"), a static snapshot of the rows
// as they were at Open, navigation with the component library's Bof/Eof flags, typed fields, and
// the editing states. A long result is read as its rows are reached: until its last row is read
// (or the query closes) it holds a read transaction on a connection of its own, so the rows read
// later are still those of Open; inside a transaction of its connection a query reads everything
// at Open, as it must see the transaction's own rows. Post writes only the changed columns to the query's
// base table by its key; Delete deletes by the key. The base table is the single table named after FROM (a
// view cannot be written), or the one given by SetUpdateTable; the key is the first field (the table's
// primary key) unless one is given. Rows of a table without any key are found by their rowid, which Open
// reads along without making it a field.
//
// Each event (DataSetEvent) first calls its handler, which may throw to abort the operation
// (BeforeOpen, BeforePost and BeforeDelete handlers stop it), and then emits the signal of the
// same name, whose slots must not throw. The notifications StateChange, DataChange and
// DataSetChanged are for data-aware controls and pause while the controls are disabled.
class Query : public QObject
{
    Q_OBJECT
public:
    explicit Query(Connection* connection = nullptr, QObject* parent = nullptr);
    ~Query() override;

    Connection* GetConnection() const;
    void SetConnection(Connection* connection); // closes the query first

    // Component properties: Name is the object name.
    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    qint64 Tag() const { return m_tag; }
    void SetTag(qint64 tag) { m_tag = tag; }

    // SQL lines; changing them closes the query and re-reads the parameter names.
    QStringList SQL() const;
    void SetSQL(const QStringList& lines);
    void AddSQL(const QString& line);
    void ClearSQL();
    QString SQLText() const; // the lines joined by "\n"

    ParamList& Params();
    const ParamList& Params() const;
    Param* ParamByName(const QString& name) const; // DbError when there is none
    Param* FindParam(const QString& name) const; // nullptr when there is none

    // A master data source: on Open, parameters named like one of the master's fields take that
    // field's value, and an open query is opened again when the master moves to another row.
    DataSource* MasterSource() const;
    void SetMasterSource(DataSource* source);

    // Where Post and Delete write; keyField empty = the first field of the result.
    void SetUpdateTable(const QString& table, const QString& keyField = {});
    QString UpdateTable() const; // as set, or as found from the SQL after Open

    void Open();
    void Close();
    bool Active() const;
    void SetActive(bool active);
    // Runs the SQL as a statement that returns no rows; answers the rows it changed.
    int ExecSQL();

    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance); // answers the distance moved
    bool Bof() const;
    bool Eof() const;
    // A long result is read as its rows are reached and counted when RecordCount is first asked.
    int RecordCount() const;
    // For grids that show rows as they come, without counting: the rows read so far (those the
    // filter lets through), whether the result has more, and reading up to `count` more.
    int RowsRead() const;
    bool AllRowsRead() const;
    void ReadMoreRows(int count);
    bool IsEmpty() const;
    int RecNo() const; // 1-based; 0 when there is no current row
    void SetRecNo(int recNo);
    // Moves to the first row whose field equals the value; false (and no move) when none does.
    bool Locate(const QString& fieldName, const QVariant& value, LocateOptions options = {});
    Bookmark GetBookmark() const;
    bool BookmarkValid(Bookmark bookmark) const;
    void GotoBookmark(Bookmark bookmark); // DbError when the row is gone

    int FieldCount() const;
    Field* Fields(int index) const; // DbError when out of range
    Field* FieldByName(const QString& name) const; // DbError when missing
    Field* FindField(const QString& name) const; // nullptr when missing

    DataSetState State() const;
    bool Modified() const;
    void Append();
    void Insert();
    void Edit(); // on an empty data set it inserts, as the component library does
    void Post();
    void Cancel();
    void Delete();
    // Posts a modified row, cancels an unmodified one; nothing in Browse state.
    void CheckBrowseMode();
    // Asks the data-aware controls to write their pending input into the fields.
    void UpdateRecord();

    // A filter of the form "FIELD = 12" or "FIELD <> 'text'", joined by AND; shown rows only.
    QString Filter() const;
    void SetFilter(const QString& filter);
    bool Filtered() const;
    void SetFiltered(bool filtered);

    void DisableControls();
    void EnableControls(); // when the count returns to 0, controls are told everything changed
    bool ControlsDisabled() const;

    void SetHandler(DataSetEvent event, DataSetHandler handler);
    DataSetHandler Handler(DataSetEvent event) const;

signals:
    void BeforeOpen(tsln::db::Query* dataSet);
    void AfterOpen(tsln::db::Query* dataSet);
    void AfterClose(tsln::db::Query* dataSet);
    void OnNewRecord(tsln::db::Query* dataSet);
    void AfterInsert(tsln::db::Query* dataSet);
    void AfterEdit(tsln::db::Query* dataSet);
    void BeforePost(tsln::db::Query* dataSet);
    void AfterPost(tsln::db::Query* dataSet);
    void AfterCancel(tsln::db::Query* dataSet);
    void BeforeDelete(tsln::db::Query* dataSet);
    void AfterDelete(tsln::db::Query* dataSet);
    void AfterScroll(tsln::db::Query* dataSet);

    void StateChange(tsln::db::Query* dataSet);
    // A field's value changed (field set) or the whole current row did (field nullptr).
    void DataChange(tsln::db::Field* field);
    // Rows came, went or were re-read: grids reload.
    void DataSetChanged(tsln::db::Query* dataSet);

private:
    friend class Field;
    friend class DataSource;
    struct Private;

    // An error of this data set: the message after its name, as "Query: Field 'X' not found."
    DbError failure(const QString& message) const;

    // reading
    QString sqlToOpen();
    void describeFields(const Statement& statement);
    void startReading(const QString& sql);
    // Rows are read from the result as they are reached; these may read on from a const call,
    // which changes nothing that the query shows.
    bool readNextRow() const; // false when the result has no more rows
    bool hasRow(int shownIndex) const; // reads up to that row
    void readAll() const;
    int unreadRows() const;
    void finishReading() const;
    void inferTypes();
    std::unique_ptr<Field> takeRetiredField(const QString& name);
    void retireFields();
    std::vector<int> shownRows() const;
    void refilter();
    int shownIndexOf(Bookmark bookmark) const;
    void requireActive() const;
    void scrolled(int cursor, bool bof, bool eof);
    QVariant currentValue(int fieldIndex) const;
    QVariant rowValue(int row, int fieldIndex) const;

    // writing
    void setCurrentValue(Field* field, const QVariant& value);
    void beginNewRow(bool appending);
    void endEditing();
    int keyFieldIndex() const;
    WriteTarget writeTarget() const;
    QVariant keyValue(const WriteTarget& target) const;
    std::vector<ColumnValue> changedColumns(const WriteTarget& target, bool inserting) const;
    void postEdit(const WriteTarget& target, const std::vector<ColumnValue>& values);
    void postInsert(const WriteTarget& target, const std::vector<ColumnValue>& values);

    // events and notifications
    void fire(DataSetEvent event);
    void notifyState();
    void notifyRecord(Field* field);
    void notifyDataSet();
    std::vector<DataSource*> liveSources() const;
    void attachSource(DataSource* source);
    void detachSource(DataSource* source);

    std::unique_ptr<Private> d;
    qint64 m_tag = 0;
};

} // namespace tsln::db

Q_DECLARE_OPERATORS_FOR_FLAGS(tsln::db::LocateOptions)
