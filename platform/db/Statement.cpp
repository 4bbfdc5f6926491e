/*
 * Wraps one SQLite prepared statement of a Connection. The constructor compiles the SQL as UTF-8
 * and checks whether a second statement follows the first. bind turns a QVariant, through
 * storageValue, into SQLite's integer, float, null, blob or text binding. The column readers
 * return either Qt values or SQLite's own numbers and bytes. Codes from preparing, binding,
 * stepping and resetting pass through the connection's check. The statement keeps a reference to
 * the connection, so the connection must outlive it.
 */
#include "platform/db/Statement.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldValues.h"

#include <sqlite3.h>

namespace tsln::db
{

void StatementFinalizer::operator()(sqlite3_stmt* stmt) const
{
    sqlite3_finalize(stmt);
}

Statement::Statement(const Connection& connection, const QString& sql)
    : m_connection(connection)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // Passing the byte size lets SQLite stop at the end of the text without a terminator; tail is
    // left just past the first statement.
    m_connection.check(sqlite3_prepare_v2(
        connection.handle(), text.constData(), static_cast<int>(text.size()), &raw, &tail));
    m_stmt.reset(raw);
    // SQL that is empty, or holds only comments, prepares without error but yields no statement.
    // That case is rejected here, so later calls never get a null handle.
    if (!m_stmt)
        throw DbError(QStringLiteral("The SQL text holds no statement."));
    // Anything but blanks and comments after the statement is a second statement.
    sqlite3_stmt* next = nullptr;
    // The rest is prepared only to learn whether it holds a statement. A prepare error or a
    // non-null next statement both clear m_single: "SELECT 1; -- end" keeps it true, "SELECT 1;
    // SELECT 2" clears it. Finalizing a null statement does nothing.
    const int remaining = static_cast<int>(text.constData() + text.size() - tail);
    if (sqlite3_prepare_v2(connection.handle(), tail, remaining, &next, nullptr) != SQLITE_OK || next)
        m_single = false;
    sqlite3_finalize(next);
}

bool Statement::isReadOnly() const
{
    return sqlite3_stmt_readonly(m_stmt.get()) != 0;
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt.get());
}

void Statement::bind(int index, const QVariant& value, bool asText)
{
    sqlite3_stmt* stmt = m_stmt.get();
    // The variant is first turned into its stored form, so the branches below test what
    // storageValue returns, integers before floats. An invalid or nullptr variant binds null.
    const QVariant stored = storageValue(FieldType::Unknown, value);
    int rc = SQLITE_OK;
    if (isIntegerVariant(stored)) {
        rc = sqlite3_bind_int64(stmt, index, stored.toLongLong());
    } else if (isFloatVariant(stored)) {
        rc = sqlite3_bind_double(stmt, index, stored.toDouble());
    } else if (stored.typeId() == QMetaType::UnknownType || stored.typeId() == QMetaType::Nullptr) {
        rc = sqlite3_bind_null(stmt, index);
    } else if (stored.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = stored.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the QByteArray is
        // a local that is gone when bind returns.
        rc = asText
            ? sqlite3_bind_text64(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8)
            : sqlite3_bind_blob64(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
    } else {
        const QByteArray utf8 = stored.toString().toUtf8();
        rc = sqlite3_bind_text64(stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    m_connection.check(rc);
}

void Statement::clearBindings()
{
    m_connection.check(sqlite3_clear_bindings(m_stmt.get()));
}

bool Statement::step()
{
    // The code is compared only after check has seen it; true for SQLITE_ROW alone, so any other
    // code check returns reads as the end of the statement.
    return m_connection.check(sqlite3_step(m_stmt.get())) == SQLITE_ROW;
}

void Statement::reset()
{
    m_connection.check(sqlite3_reset(m_stmt.get()));
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt.get());
}

namespace
{
QString textOrEmpty(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}
} // namespace

QString Statement::columnName(int column) const
{
    return textOrEmpty(sqlite3_column_name(m_stmt.get(), column));
}

QString Statement::columnDeclaredType(int column) const
{
    return textOrEmpty(sqlite3_column_decltype(m_stmt.get(), column));
}

QString Statement::columnTableName(int column) const
{
    return textOrEmpty(sqlite3_column_table_name(m_stmt.get(), column));
}

QString Statement::columnOriginName(int column) const
{
    return textOrEmpty(sqlite3_column_origin_name(m_stmt.get(), column));
}

QVariant Statement::columnValue(int column, bool rawText) const
{
    sqlite3_stmt* stmt = m_stmt.get();
    // The storage class is read first, so each value is fetched in its own class and SQLite
    // converts nothing.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return static_cast<qlonglong>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        const int size = sqlite3_column_bytes(stmt, column);
        if (rawText)
            return QByteArray(text, size);
        return QString::fromUtf8(text, size);
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        // A zero-length blob may give a null pointer; it still becomes an empty QByteArray.
        return QByteArray(data ? data : "", sqlite3_column_bytes(stmt, column));
    }
    default:
        return {};
    }
}

int Statement::columnType(int column) const
{
    return sqlite3_column_type(m_stmt.get(), column);
}

qint64 Statement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt.get(), column);
}

double Statement::columnDouble(int column) const
{
    return sqlite3_column_double(m_stmt.get(), column);
}

// Blobs are read as blobs and every other class as text, so an integer or float comes back as its
// text form. A null value gives a null pointer and size 0.
QByteArrayView Statement::columnBytes(int column) const
{
    // The pointer first, then the size: asking for text may convert the value.
    const auto* data = sqlite3_column_type(m_stmt.get(), column) == SQLITE_BLOB
        ? static_cast<const char*>(sqlite3_column_blob(m_stmt.get(), column))
        : reinterpret_cast<const char*>(sqlite3_column_text(m_stmt.get(), column));
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt.get(), column));
}

} // namespace tsln::db
