#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace tsln::db {

enum class ParamType {
    Null,
    Integer,
    Text,
    Real,
    DateTime,
    Bytes,
};

// A named parameter (":ID" in the SQL). Its value is always bound, never spliced into the text.
// A Boolean is stored as the integer 1 or 0, a date-time as the database's date-time text.
class Param {
public:
    explicit Param(const QString& name);

    QString Name() const { return m_name; }
    ParamType DataType() const { return m_type; }

    QVariant Value() const { return m_value; }
    // Takes the type from the variant: integers, bool, double, QString, QDateTime, QDate,
    // QByteArray; a null or invalid variant makes the parameter NULL.
    void SetValue(const QVariant& value);
    bool IsNull() const { return m_type == ParamType::Null; }
    void Clear();

    void SetAsInteger(qint64 value);
    void SetAsString(const QString& value);
    void SetAsFloat(double value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(const QDateTime& value);
    void SetAsDate(const QDate& value);
    void SetAsBytes(const QByteArray& value);

    qint64 AsInteger() const;
    QString AsString() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;

private:
    QString m_name;
    ParamType m_type = ParamType::Null;
    QVariant m_value;
};

// The parameters of a query in order of first appearance in its SQL; a name used twice is one
// parameter. Names are matched without regard to case.
class ParamList {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    Param* Items(int index) const; // DbError when out of range
    Param* ParamByName(const QString& name) const; // DbError when there is none
    Param* FindParam(const QString& name) const; // nullptr when there is none
    int IndexOf(const QString& name) const; // -1 when there is none

    // Replaces the list by these names; a name that was there before keeps its value.
    void Rebuild(const QStringList& names);

private:
    std::vector<std::unique_ptr<Param>> m_items;
};

} // namespace tsln::db
