#pragma once

#include <QByteArray>
#include <QVariant>

namespace tsln::db
{

class Statement;

// A result row kept as SQLite gave it, packed into one block of bytes: a list reads thousands of
// rows but shows a screenful, so values are made into Qt values only when they are read.
namespace packedrow
{

// The first `columns` columns of the statement's current row.
QByteArray pack(const Statement& statement, int columns);

// The stored value of a column as Statement::columnValue gives it: qlonglong, double, QString
// (QByteArray when rawText), QByteArray for a blob, or null.
QVariant unpack(const QByteArray& row, int column, bool rawText = false);

} // namespace packedrow

} // namespace tsln::db
