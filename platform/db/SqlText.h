#pragma once

#include <QString>
#include <QStringList>

namespace tsln::db
{

// The one way an identifier (a table or column name) enters generated SQL: in double quotes,
// inner double quotes doubled.
QString quoteIdentifier(const QString& name);

// SQL with its ":NAME" parameters replaced by numbered placeholders ("?1", "?2", ...): a name
// used twice, in any letter case, is one parameter. Literals, quoted names and comments are
// left alone.
struct ParsedSql {
    QString sql;
    QStringList names; // in order of first appearance; index i is placeholder ?(i+1)
};
ParsedSql parseParameters(const QString& sql);

// The table a SELECT reads when its rows are rows of exactly one table or view: its FROM names
// one (brackets, quotes and an alias allowed) and it neither groups, nor picks distinct rows, nor
// combines selects. Empty otherwise, and for anything but a SELECT.
QString singleSourceTable(const QString& sql);

// Such a SELECT with the rowid of its table added as the last result column named `alias`;
// empty when the SQL is no such SELECT.
QString selectWithRowId(const QString& sql, const QString& alias);

// The SQL without the ORDER BY that ends it, to count its rows more cheaply; as it is when no
// ORDER BY ends it or a LIMIT follows one (the order then picks the rows).
QString withoutFinalOrderBy(const QString& sql);

} // namespace tsln::db
