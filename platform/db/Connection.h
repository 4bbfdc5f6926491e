#pragma once

#include "platform/db/FieldType.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace tsln::db
{

struct SqliteCloser {
    void operator()(sqlite3* db) const;
};

// One connection to the program's database file. It is used by one thread only; a worker thread
// opens a connection of its own. Queries keep a plain pointer to their connection, so the
// connection outlives them. Every connection runs in WAL mode with a busy time-out, has the
// functions the program's SQL calls by name (UCase, LCase), and reads the COLUMNTYPES map once.
class Connection
{
public:
    // Opens the file, creating it (readable by its owner only) when it does not exist.
    static std::unique_ptr<Connection> open(const QString& path);
    // Opens a file that must exist already; a missing file is a DbError, never a new empty database.
    static std::unique_ptr<Connection> openExisting(const QString& path);
    // True when the file's write-ahead log is longer than a closed connection leaves it: a run was
    // killed before its checkpoint, and the next open reads the whole log back in (and then
    // checkpoints it), which takes as long as the log is.
    static bool hasLongLog(const QString& path);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QString path() const { return m_path; }
    sqlite3* handle() const { return m_db.get(); }

    // Runs one or more statements that return no rows.
    void exec(const QString& sql);
    // Rows changed by the last INSERT, UPDATE or DELETE of this connection.
    int changes() const;
    // Rows changed by every statement since the connection opened (to tell whether one changed any).
    qint64 totalChanges() const;
    qint64 lastInsertRowId() const;
    bool inTransaction() const;

    // Moves the write-ahead log into the database file and cuts the log back, without waiting
    // for other connections (one that is reading keeps its part for a later checkpoint). Opening
    // and closing a connection do it; it never throws.
    void checkpointLog() noexcept;

    // A connection of its own to the same file for a list that reads its rows as they are shown:
    // its read transaction keeps the rows as they were when the list opened, whatever this
    // connection writes meanwhile. Idle ones are kept for the next list; DbError when the file
    // cannot be opened again.
    std::unique_ptr<Connection> takeReader();
    // Takes back a reader that holds no transaction and no statement.
    void returnReader(std::unique_ptr<Connection> reader);

    // The type a result column without a declared type takes from the COLUMNTYPES table
    // (names compared without regard to case); empty when the table or the entry is missing.
    std::optional<FieldType> mappedColumnType(const QString& columnName) const;

    // The funnel for every SQLite result code of this connection: an error code becomes a DbError
    // with sqlite3_errmsg and the extended code; any other code is returned.
    int check(int rc) const;

private:
    Connection(const QString& path, std::unique_ptr<sqlite3, SqliteCloser> db);
    static std::unique_ptr<Connection> openFile(const QString& path, bool create, bool reader = false);
    void configure();
    void loadColumnTypes() const;

    QString m_path;
    std::unique_ptr<sqlite3, SqliteCloser> m_db;
    mutable QHash<QString, FieldType> m_columnTypes; // keys in upper case
    mutable bool m_columnTypesLoaded = false;
    bool m_reader = false; // only reads: the connection it serves checkpoints the log
    std::vector<std::unique_ptr<Connection>> m_idleReaders;
};

} // namespace tsln::db
