#pragma once

#include "platform/db/FieldType.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace tsln::db {

class Query;

// A column of an open query. A field object stays valid while its query lives and its SQL text is
// unchanged: closing and opening the query again gives back the same object for the same name,
// with its presentation properties (edit mask, label, width, format, visibility, read-only).
//
// Getters read the current row (the edit buffer while editing). Setters are allowed only in Edit
// or Insert state and raise a DbError otherwise, on a read-only field, or for a text that is not a
// value of the field's type.
//
// Text forms follow the program's US profile: a date "MM/dd/yyyy", a date-time with a time of day
// "MM/dd/yyyy h:mm:ss AP", a Boolean "True"/"False", a number the shortest decimal with ".".
// A NULL reads as "", 0, 0.0, false, an invalid QDateTime and empty bytes (IsNull tells them apart).
class Field {
public:
    Field(Query* dataSet, int index, const QString& name, FieldType type);

    Query* DataSet() const { return m_dataSet; }
    QString FieldName() const { return m_name; }
    FieldType DataType() const { return m_type; }
    int Index() const { return m_index; }
    // The declared size of a text column ("TEXT(30)" -> 30); 0 when none was declared.
    int Size() const { return m_size; }

    bool IsNull() const;
    QVariant AsVariant() const; // qlonglong, double, bool, QDateTime, QDate, QString or QByteArray
    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    // The text shown in grids: AsString, or the display format applied to a number (money without
    // a format of its own shows as "$1,234.50", "($5.00)").
    QString DisplayText() const;

    // The same for a row of the data set without moving to it (0-based, as counted by RecNo - 1);
    // grids read their cells through these.
    QVariant ValueAt(int row) const;
    QString TextAt(int row) const;

    void SetAsString(const QString& value); // "" sets NULL for every type but String and Memo
    void SetAsInteger(qint64 value);
    void SetAsFloat(double value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(const QDateTime& value);
    void SetAsBytes(const QByteArray& value);
    void SetNull();
    void SetValue(const QVariant& value); // converted to the field's type; DbError when it cannot be

    // Presentation properties kept with the field (and across a reopen with the same columns).
    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString& mask) { m_editMask = mask; }
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void SetDisplayLabel(const QString& label) { m_displayLabel = label; }
    int DisplayWidth() const; // in characters
    void SetDisplayWidth(int width) { m_displayWidth = width; }
    // A number format such as "#,##0.00" or "$#,##0.00" for DisplayText.
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString& format) { m_displayFormat = format; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Where the column comes from (empty for a computed column); used to write changes back.
    QString OriginTable() const { return m_originTable; }
    QString OriginColumn() const { return m_originColumn; }

private:
    friend class Query;
    void describe(
        int index, FieldType type, int size, const QString& originTable, const QString& originColumn);
    QString textOf(const QVariant& value) const;
    QString what() const;

    Query* m_dataSet;
    int m_index;
    QString m_name;
    FieldType m_type;
    int m_size = 0;
    QString m_originTable;
    QString m_originColumn;
    QString m_editMask;
    QString m_displayLabel;
    QString m_displayFormat;
    int m_displayWidth = 0;
    bool m_visible = true;
    bool m_readOnly = false;
};

} // namespace tsln::db

// Lets queued connections and signal spies carry a field of a DataChange notification.
Q_DECLARE_METATYPE(tsln::db::Field*)
