#include "platform/db/Connection.h"

#include "platform/db/DbError.h"
#include "platform/db/FieldValues.h"
#include "platform/db/Statement.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tsln::db
{

namespace
{

constexpr int BusyTimeoutMs = 5000;
// After a checkpoint the write-ahead log is cut back to this size, so that it never keeps the
// room a large write once took.
constexpr int WalSizeLimitBytes = 4 * 1024 * 1024;

// UCase/LCase of the program's SQL: letter case of any letter, NULL stays NULL.
template <bool Upper> void changeCase(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString value = QString::fromUtf8(text, sqlite3_value_bytes(argv[0]));
    const QByteArray result = (Upper ? value.toUpper() : value.toLower()).toUtf8();
    sqlite3_result_text(context, result.constData(), static_cast<int>(result.size()), SQLITE_TRANSIENT);
}

// The file holds social security numbers: it is made readable by its owner only before SQLite
// ever writes to it (SQLite gives its -wal and -shm files the same mode).
void createPrivateFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw DbError(QStringLiteral("Unable to create the database file %1: %2")
                          .arg(path, QString::fromLocal8Bit(strerror(errno))));
    ::fchmod(fd, 0600); // whatever the umask left
    ::close(fd);
}

// An existing file (and the -wal and -shm that SQLite keeps beside it) may have been made readable
// by others since it was created: it is made owner-only again on every open. A file of another
// owner stays as it is.
void restrictToOwner(const QString& path)
{
    for (const QString& file : { path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm") })
        ::chmod(QFile::encodeName(file).constData(), S_IRUSR | S_IWUSR);
}

// The file keeps its journal mode in its header (bytes 18 and 19 are 2 in WAL mode).
bool inWalMode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.at(18) == 2 && header.at(19) == 2;
}

} // namespace

void SqliteCloser::operator()(sqlite3* db) const
{
    sqlite3_close_v2(db);
}

std::unique_ptr<Connection> Connection::open(const QString& path)
{
    return openFile(path, true);
}

std::unique_ptr<Connection> Connection::openExisting(const QString& path)
{
    return openFile(path, false);
}

bool Connection::hasLongLog(const QString& path)
{
    return QFileInfo(path + QStringLiteral("-wal")).size() > WalSizeLimitBytes;
}

std::unique_ptr<Connection> Connection::openFile(const QString& path, bool create, bool reader)
{
    if (!QFile::exists(path)) {
        if (!create)
            throw DbError(QStringLiteral("The database file %1 does not exist.").arg(path));
        createPrivateFile(path);
    }
    restrictToOwner(path);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    std::unique_ptr<sqlite3, SqliteCloser> db(raw);
    if (rc != SQLITE_OK) {
        const QString reason = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("out of memory");
        throw DbError(QStringLiteral("Unable to open the database %1: %2").arg(path, reason), rc & 0xff,
            raw ? sqlite3_extended_errcode(raw) : rc);
    }
    std::unique_ptr<Connection> connection(new Connection(path, std::move(db)));
    connection->m_reader = reader;
    connection->configure();
    // A run that was killed left its log behind: it goes into the database file now.
    if (!reader)
        connection->checkpointLog();
    return connection;
}

Connection::Connection(const QString& path, std::unique_ptr<sqlite3, SqliteCloser> db)
    : m_path(path)
    , m_db(std::move(db))
{
}

Connection::~Connection()
{
    m_idleReaders.clear(); // their read locks would keep the log from being cut back
    // At exit the log goes back into the database file, so the next start reads no long log.
    if (!m_reader)
        checkpointLog();
}

std::unique_ptr<Connection> Connection::takeReader()
{
    if (m_idleReaders.empty())
        return openFile(m_path, false, true);
    std::unique_ptr<Connection> reader = std::move(m_idleReaders.back());
    m_idleReaders.pop_back();
    return reader;
}

void Connection::returnReader(std::unique_ptr<Connection> reader)
{
    // A few are enough: lists that read at the same time are few.
    constexpr size_t KeptReaders = 4;
    if (reader && !reader->inTransaction() && m_idleReaders.size() < KeptReaders)
        m_idleReaders.push_back(std::move(reader));
}

void Connection::checkpointLog() noexcept
{
    if (!handle())
        return;
    // Without waiting: a connection still reading or writing keeps the log, and a later
    // checkpoint takes it.
    sqlite3_busy_timeout(handle(), 0);
    if (sqlite3_wal_checkpoint_v2(handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr)
        != SQLITE_OK)
        sqlite3_wal_checkpoint_v2(handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_busy_timeout(handle(), BusyTimeoutMs);
}

void Connection::configure()
{
    check(sqlite3_extended_result_codes(handle(), 1));
    check(sqlite3_busy_timeout(handle(), BusyTimeoutMs));
    // Setting the mode again would read the whole schema, which a connection that only asks the
    // file's version never needs; reading the header opens the log just as well (the checkpoint
    // at open needs it open).
    exec(inWalMode(m_path) ? QStringLiteral("PRAGMA user_version") : QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA foreign_keys=OFF; PRAGMA journal_size_limit=%1;").arg(WalSizeLimitBytes));
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    check(sqlite3_create_function_v2(
        handle(), "UCase", 1, flags, nullptr, &changeCase<true>, nullptr, nullptr, nullptr));
    check(sqlite3_create_function_v2(
        handle(), "LCase", 1, flags, nullptr, &changeCase<false>, nullptr, nullptr, nullptr));
}

int Connection::check(int rc) const
{
    const int primary = rc & 0xff;
    if (primary == SQLITE_OK || primary == SQLITE_ROW || primary == SQLITE_DONE)
        return rc;
    throw DbError(QString::fromUtf8(sqlite3_errmsg(handle())), primary, sqlite3_extended_errcode(handle()));
}

void Connection::exec(const QString& sql)
{
    check(sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr));
}

int Connection::changes() const
{
    return sqlite3_changes(handle());
}

qint64 Connection::totalChanges() const
{
    return sqlite3_total_changes64(handle());
}

qint64 Connection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(handle());
}

bool Connection::inTransaction() const
{
    return sqlite3_get_autocommit(handle()) == 0;
}

std::optional<FieldType> Connection::mappedColumnType(const QString& columnName) const
{
    if (!m_columnTypesLoaded)
        loadColumnTypes();
    const auto it = m_columnTypes.constFind(columnName.toUpper());
    if (it == m_columnTypes.constEnd())
        return std::nullopt;
    return *it;
}

void Connection::loadColumnTypes() const
{
    Statement exists(*this,
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                       "name = 'COLUMNTYPES' COLLATE NOCASE"));
    if (exists.step()) {
        Statement rows(*this, QStringLiteral("SELECT COLUMNNAME, TYPENAME FROM COLUMNTYPES"));
        while (rows.step()) {
            const FieldType type = fieldTypeOfDeclared(rows.columnValue(1).toString());
            if (type != FieldType::Unknown)
                m_columnTypes.insert(rows.columnValue(0).toString().toUpper(), type);
        }
    }
    m_columnTypesLoaded = true;
}

} // namespace tsln::db
