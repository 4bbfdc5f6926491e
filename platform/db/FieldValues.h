#pragma once

#include "platform/db/FieldType.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Conversions between the database's storage, the fields' typed values and the program's text
// forms. Storage: date-times as local ISO text "YYYY-MM-DD HH:MM:SS", Booleans 1/0, money REAL,
// text UTF-8, bytes as BLOB.
namespace tsln::db {

// The field type of a declared column type such as "INTEGER", "TEXT(30)", "YESNO", "CURRENCY".
FieldType fieldTypeOfDeclared(const QString& declared);
// The size in a declared type ("VARCHAR(30)" -> 30), 0 when none.
int sizeOfDeclared(const QString& declared);

// Stored text of a date-time and back (a date alone, or with a "T" separator, reads too).
QString storedDateTime(const QDateTime& value);
QDateTime parseStoredDateTime(const QString& text); // invalid when the text is no date-time

// A value read from the database as the field type's value (see Field::AsVariant); values that do
// not convert (text in an integer column) are kept as they are.
// Whether a variant holds a whole number (of any width) or a floating-point number.
bool isIntegerVariant(const QVariant& value);
bool isFloatVariant(const QVariant& value);

QVariant typedValue(FieldType type, const QVariant& stored);
// A field value as it is written to the database.
QVariant storageValue(FieldType type, const QVariant& value);
// Any value converted to the field type; DbError naming the field when it cannot be.
QVariant convertForField(FieldType type, const QVariant& value, const QString& fieldName);

// The program's text form of a typed value (the US profile) and its reverse.
QString textOfValue(FieldType type, const QVariant& value);
QVariant valueOfText(FieldType type, const QString& text, const QString& fieldName);

// Reading any stored or typed value as one kind; `what` names the value in the DbError raised
// when it is not of that kind. A NULL reads as 0, 0.0, false, an invalid QDateTime, empty bytes.
qint64 integerOf(const QVariant& value, const QString& what);
double floatOf(const QVariant& value, const QString& what);
bool booleanOf(const QVariant& value, const QString& what);
QDateTime dateTimeOf(const QVariant& value, const QString& what);
QByteArray bytesOf(const QVariant& value);

// A number in a display format such as "#,##0.00", "0.00", "$#,##0.00" or "0%".
QString formatNumber(double value, const QString& format);

} // namespace tsln::db
