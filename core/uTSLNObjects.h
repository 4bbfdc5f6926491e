#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QTreeWidgetItem;

namespace tsln::db
{
class Query;
}

// One database row taken out of its data set: lines NAME=value (names compared without regard to
// case, empty and null values held as "NULL"), typed getters and setters, the values as they were
// read (the baseline), and an update that writes back the queue fields that changed.
class TIndependantRecord
{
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
    virtual QString ClassName() const { return QStringLiteral("TIndependantRecord"); }
    // The value with its time of day; invalid for a null value.
    QDateTime fullDateTime(const QString& Name) const;

private:
    using Line = std::pair<QString, QString>;

    static QStringList textOf(const std::vector<Line>& lines);
    int indexOf(const QString& Name) const;
    QString& valueRef(const QString& Name);
    QString baselineValue(const QString& Name) const;
    void writeChangedQueueFields();

    std::vector<Line> m_lines;
    std::vector<Line> m_baseline;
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
public:
    explicit TDispute(const tsln::db::Query& DataSet);

    static constexpr int FirstQueue = 1;
    static constexpr int ResolvedQueue = 6;
    static constexpr int NotResolved = 1;

    // The texts of the row in the list of its "CurrentQId", column by column.
    QStringList ListTexts() const;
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

protected:
    QString ClassName() const override { return QStringLiteral("TDispute"); }

private:
    void setOnTrack();
    void setDueDate(const QString& Name);
    void addHistory(const QString& Title) const;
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
