#pragma once

#include "platform/db/FieldType.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tsln::db
{
class Query;
class Statement;
}

// One database row taken out of its data set: lines NAME=value (names compared without regard to
// case, empty and null values held as "NULL"), typed getters and setters, the values as they were
// read (the baseline), and an update that writes back the queue fields that changed.
//
// A value read by a bound statement (TDispute::LoadUserDisputes) is kept as SQLite stored it, with
// its column's type, and becomes the line's text only when the text is asked for: the typed
// getters read it directly. Names are shared by the records read together.
class TIndependantRecord
{
    friend class TDisputeReader;

public:
    // An empty key name becomes the table name + "Id".
    TIndependantRecord(const QString& TableName, const QString& KeyField);
    virtual ~TIndependantRecord() = default;

    QString TableName;
    QString KeyField;

    // Fills the lines from the current row; Exclude is a ";" list of field names left out.
    void LoadFromDataSet(const tsln::db::Query& DataSet, const QString& Exclude = QString());

    // Raises when no line has the name.
    void CheckField(const QString& Name) const;

    QString AsString(const QString& Name) const;
    int AsInteger(const QString& Name) const;
    bool AsBoolean(const QString& Name) const;
    // The whole day of the value; a null value is day zero (30 December 1899).
    QDate AsDateTime(const QString& Name) const;
    bool IsNull(const QString& Name) const;

    void SetString(const QString& Name, const QString& Value);
    void SetInteger(const QString& Name, int Value);
    void SetBoolean(const QString& Name, bool Value);
    void SetDateTime(const QString& Name, const QDateTime& Value);
    void SetNull(const QString& Name) { SetString(Name, QString()); }

    // Appends a line without any check (lines that live in memory only).
    void AddValue(const QString& Name, const QString& Value);
    int IncField(const QString& Name);
    int DecField(const QString& Name);
    int KeyValue() const;

    // Writes those queue fields of the dispute row that differ from the baseline, and AlongWith's
    // rows (its history), in one transaction. A failure is shown to the user and answered false;
    // nothing is written and the new values stay, so a later update retries them.
    bool Update(const std::function<void()>& AlongWith = {});

    // The raw text of a line ("NULL" included), and all lines as NAME=value.
    QString Value(const QString& Name) const;
    QStringList Lines() const;
    QStringList Baseline() const;

protected:
    // A line's name with a key that finds it without regard to case.
    struct LineName {
        QString text;
        quint32 key = 0;
    };
    // A line's value: text as set, or a value as SQLite stored it in a column of the given type.
    // Sixteen bytes: a text is kept in the record's texts, and the cell holds its place there.
    struct Cell {
        enum class Kind : quint8 {
            Text, // the line's text itself (number: its place)
            StoredNull,
            StoredInteger, // number
            StoredFloat, // number holds the double's bits
            StoredText, // number: the text's place
            StoredDateTime, // "YYYY-MM-DD HH:MM:SS" packed into number (day * 86400 + second of day)
            StoredDay, // "YYYY-MM-DD" packed into number (day * 86400)
        };
        qint64 number = 0;
        Kind kind = Kind::Text;
        tsln::db::FieldType type = tsln::db::FieldType::Unknown;
    };

    static LineName lineName(const QString& Name);
    // A cell of the text, kept in Texts.
    static Cell textCell(
        std::vector<QString>& Texts, const QString& Text, Cell::Kind Kind = Cell::Kind::Text);
    // Takes the lines as read by a statement; the first BaselineSize of them are the baseline.
    void setCells(const QList<LineName>& Names, std::vector<Cell>&& Cells, std::vector<QString>&& Texts,
        size_t BaselineSize);
    // The lines as they are become the baseline: they are what the database holds now.
    void acceptAsStored();
    // Runs Save in a transaction; a failure is shown to the user and answered false.
    bool saveReported(const std::function<void()>& Save);

    virtual QString ClassName() const { return QStringLiteral("TIndependantRecord"); }
    // The value with its time of day; invalid for a null value.
    QDateTime fullDateTime(const QString& Name) const;

private:
    // The value as SQLite stored it, as the data set reads it.
    QVariant storedValue(const Cell& Stored) const;
    const QString& textAt(const Cell& Cell) const { return m_texts[size_t(Cell.number)]; }
    QString textOf(const Cell& Cell) const;
    QStringList textOf(const std::vector<Cell>& Cells, size_t Count) const;
    int indexOf(const QString& Name) const;
    // The line's position; raises when there is none.
    int checkedIndex(const QString& Name) const;
    // The line about to change: the baseline is copied first if it is still the lines themselves.
    Cell& cellToChange(const QString& Name);
    void setText(const QString& Name, const QString& Text);
    QString baselineValue(const QString& Name) const;
    void writeChangedQueueFields();

    QList<LineName> m_names;
    std::vector<Cell> m_cells;
    // Only ever appended to: the baseline's cells may still point at a text a line has replaced.
    std::vector<QString> m_texts;
    // Empty while the baseline is the first m_baselineSize lines as they are.
    std::optional<std::vector<Cell>> m_baseline;
    size_t m_baselineSize = 0;
};

// A letter template row: every column but BODY as lines, BODY kept as RTF bytes.
class TLetter : public TIndependantRecord
{
public:
    explicit TLetter(const tsln::db::Query& DataSet);

    QByteArray Body;

protected:
    QString ClassName() const override { return QStringLiteral("TLetter"); }
};

// One dispute of the current user as the queue screen holds it: the row of TITLEDUSERDISPUTEITEM
// plus "CurrentQId" (the queue it is shown in) and "NeedsPrinting" (its move waits for a letter).
class TDispute : public TIndependantRecord
{
    friend class TDisputeReader;

public:
    explicit TDispute(const tsln::db::Query& DataSet);

    static constexpr int FirstQueue = 1;
    static constexpr int ResolvedQueue = 6;
    static constexpr int NotResolved = 1;

    // The user's disputes in load order (due date, then date entered), as the constructor reads
    // them from TITLEDUSERDISPUTEITEM, read by one bound statement with their values as stored.
    static std::vector<std::unique_ptr<TDispute>> LoadUserDisputes(int UserId);

    // The texts of the row in the list of its "CurrentQId", column by column.
    QStringList ListTexts() const;
    QString ListText(int Column) const;
    // The date the row shows; raises, as ListTexts does, for a date that cannot be read.
    QDate ListDate() const;
    // Index into the list's state images; -1 for none.
    int StateImageIndex() const;
    // Fills a row of a queue list: texts, the state image, and a pointer back to this dispute.
    void FillListItem(QTreeWidgetItem& Item, const QList<QIcon>& StateImages) const;
    void UpdateStatusImage(QTreeWidgetItem& Item, const QList<QIcon>& StateImages) const;
    // The dispute a row was filled from; nullptr for a row of no dispute.
    static TDispute* FromListItem(const QTreeWidgetItem& Item);

    // The new "CurrentQId", or what Resolve answers when the next queue is the resolved one.
    int MoveToNextQueue(bool PrintLetter);
    int MoveToPreviousQueue();
    int PutOnHold();
    int TakeOffHold();
    int ToggleHold();
    // 6, or 0 when the user cancels.
    int Resolve();

    int CurrentQueue() const { return AsInteger(QStringLiteral("CurrentQId")); }
    bool NeedsPrinting() const { return AsBoolean(QStringLiteral("NeedsPrinting")); }

    // Saves the moves that waited for the letter of the history row: the disputes it was printed
    // for take their new queue (with a history row when resolved) and wait no longer. Run in the
    // transaction that records the letter, so a letter and its moves are stored together.
    static void SaveWaitingMoves(int PrintHistId);
    // The screen's side of SaveWaitingMoves: the dispute shows its move as saved.
    void WaitingMoveSaved();

protected:
    QString ClassName() const override { return QStringLiteral("TDispute"); }

private:
    TDispute(const QList<LineName>& Names, std::vector<Cell>&& Cells, std::vector<QString>&& Texts,
        size_t BaselineSize);
    // The name of the date column shown in the list of the dispute's queue.
    QString listDateName() const;
    void setOnTrack();
    void setDueDate(const QString& Name);
    // The move waits for its letter; it is kept in the database so that it outlives the program.
    void waitForLetter();
    void writeWaitingMove() const;
    // Shows the moves kept waiting for their letters on the disputes they belong to.
    static void applyWaitingMoves(int UserId, const std::vector<std::unique_ptr<TDispute>>& Disputes);
    // The same for this dispute alone, read on its own.
    void applyWaitingMove();
    // Takes the move of a WAITINGMOVE row, its key first.
    void applyWaitingRow(const tsln::db::Statement& Waiting);
    void addHistory(const QString& Title) const;
};

// Reads disputes of TITLEDUSERDISPUTEITEM with their values as stored: the statement and its
// columns are looked at once, then each dispute costs only its row.
class TDisputeReader
{
public:
    // Condition follows "where" and has one parameter, ?1.
    explicit TDisputeReader(const QString& Condition);
    ~TDisputeReader();

    // Every dispute the condition finds, as stored: LoadUserDisputes adds the waiting moves of
    // them all at once.
    std::vector<std::unique_ptr<TDispute>> ReadAll(qint64 Parameter);
    // The first dispute the condition finds, with its waiting move; nullptr for none.
    std::unique_ptr<TDispute> ReadFirst(qint64 Parameter);

private:
    struct Columns;
    std::unique_ptr<Columns> m;
};

// A row of a queue list that shows its dispute: texts and state image are made from the dispute
// when the list asks for them (it draws a screenful of its thousands of rows), so they always
// show the dispute as it is now. Redraw tells the list that the dispute changed.
class TDisputeListItem : public QTreeWidgetItem
{
public:
    TDisputeListItem(TDispute& Dispute, const QList<QIcon>& StateImages);

    QVariant data(int Column, int Role) const override;
    void Redraw() { emitDataChanged(); }

protected:
    // For a row whose dispute is read when the list first asks for it.
    explicit TDisputeListItem(const QList<QIcon>& StateImages);
    virtual TDispute& dispute() const { return *m_dispute; }

private:
    TDispute* m_dispute = nullptr;
    const QList<QIcon>& m_stateImages;
};

// Texts the user sees from the dispute moves.
namespace DisputeText
{
inline const QString NotPrinted
    = QStringLiteral("This Dispute cannot be moved to the next Queue until it's been printed to a printer.");
inline const QString InFirstQueue
    = QStringLiteral("This Dispute is in the first Queue and cannot be moved back.");
inline const QString AlreadyResolved
    = QStringLiteral("This Dispute is resolved and cannot be moved to a next Queue.");
inline const QString ResolvedQuestion = QStringLiteral("Was this Dispute Resolved to your Satisfaction?");
inline const QString StatementQuestion = QStringLiteral("Would you like to submit a Consumer Statement?");
inline const QString UpdateFailed
    = QStringLiteral("An error has occurred and the item was not able to be updated.");
} // namespace DisputeText
