#pragma once

#include <QString>
#include <QStringList>

namespace tsln::db {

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

// The table a SELECT reads when its FROM names exactly one table or view (brackets, quotes and
// an alias allowed); empty for joins, several tables, sub-queries or non-SELECT statements.
QString singleSourceTable(const QString& sql);

} // namespace tsln::db
