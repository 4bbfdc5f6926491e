#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3_stmt;

namespace tsln::db
{

class Connection;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
};

// One prepared statement of a connection. Values are bound by 1-based index; QString binds as
// UTF-8 text, QByteArray as a blob (or as text when asText), integers, doubles and null as such.
class Statement
{
public:
    Statement(const Connection& connection, const QString& sql);

    // True when the SQL held nothing but this one statement (and comments or blanks after it).
    bool isSingle() const { return m_single; }

    // True when the statement writes nothing (a SELECT).
    bool isReadOnly() const;

    int parameterCount() const;
    void bind(int index, const QVariant& value, bool asText = false);
    void clearBindings();

    // Steps once: true when a row is ready, false when the statement is done.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QString columnDeclaredType(int column) const; // empty for a computed column
    QString columnTableName(int column) const; // empty for a computed column
    QString columnOriginName(int column) const; // empty for a computed column
    // The stored value as SQLite holds it: qlonglong, double, QString, QByteArray or null.
    // Text is read as QByteArray when rawText, keeping bytes that are not UTF-8.
    QVariant columnValue(int column, bool rawText = false) const;
    // The column as it is, without making a Qt value: SQLite's storage class (SQLITE_INTEGER,
    // ...), and the number or the bytes of text and blobs (valid until the next step).
    int columnType(int column) const;
    qint64 columnInt64(int column) const;
    double columnDouble(int column) const;
    QByteArrayView columnBytes(int column) const;

private:
    const Connection& m_connection;
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> m_stmt;
    bool m_single = true;
};

} // namespace tsln::db
