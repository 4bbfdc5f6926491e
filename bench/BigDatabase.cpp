/*
 * Builds the benchmark databases. Each call creates a fresh file with the program's loader in one
 * temporary folder shared by the whole process, then fills it through the raw SQLite API inside a
 * single WAL transaction. Inserter wraps one prepared statement per table: its << operators bind
 * parameters left to right, and run() steps, resets and returns the new rowid, which later inserts
 * take as their foreign keys. shapeOf sets each dispute's status, queue and dates relative to
 * BenchToday, and the Bench constants set how many history and letter rows each dispute gets.
 */
#include "bench/BigDatabase.h"

#include "platform/db/DatabaseLoader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace tsln::bench
{

namespace
{

QTemporaryDir& folder()
{
    // Created on the first call and removed with its contents when the static is destroyed at
    // process exit, so every generated file lives only for the run.
    static QTemporaryDir dir;
    return dir;
}

struct DbCloser {
    // sqlite3_close_v2 defers the close until outstanding statements are finalized, so the order
    // in which a Db and its Stmts are destroyed does not matter.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtCloser {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtCloser>;

void check(sqlite3* db, int rc)
{
    // SQLITE_DONE and SQLITE_ROW are what sqlite3_step returns on success, so step results pass
    // through the same check as the other calls.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql)
{
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

Stmt prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr));
    return Stmt(stmt);
}

// Binds the values in order, runs the statement and resets it.
class Inserter
{
public:
    Inserter(sqlite3* db, const char* sql)
        : m_db(db)
        , m_stmt(prepare(db, sql))
    {
    }
    // Parameters are numbered from 1, so the pre-increment makes the first << bind slot 1.
    Inserter& operator<<(long long value)
    {
        check(m_db, sqlite3_bind_int64(m_stmt.get(), ++m_index, value));
        return *this;
    }
    Inserter& operator<<(const std::string& text)
    {
        // An empty string is stored as NULL, so the empty date fields of a DisputeShape end up
        // NULL in the database.
        if (text.empty())
            check(m_db, sqlite3_bind_null(m_stmt.get(), ++m_index));
        else
            check(m_db,
                sqlite3_bind_text(m_stmt.get(), ++m_index, text.data(), int(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // Separate from operator<< so that text and binary values can be told apart; an empty string
    // is still bound as a blob here, not as NULL.
    Inserter& blob(const std::string& bytes)
    {
        check(m_db,
            sqlite3_bind_blob(m_stmt.get(), ++m_index, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }
    long long run()
    {
        check(m_db, sqlite3_step(m_stmt.get()));
        // sqlite3_reset keeps the bound values, but every column is bound again on the next use
        // because m_index starts over at 1.
        check(m_db, sqlite3_reset(m_stmt.get()));
        m_index = 0;
        // This is the rowid of the most recent insert on the connection, which is the row just
        // stepped.
        return sqlite3_last_insert_rowid(m_db);
    }

private:
    sqlite3* m_db;
    Stmt m_stmt;
    int m_index = 0;
};

std::string stored(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

std::string dayAt(int days, int hour)
{
    // For example, dayAt(-1, 10) gives "2026-03-09 10:00:00", one day before BenchToday.
    return stored(QDateTime(BenchToday.addDays(days), QTime(hour, 0)));
}

std::string letterBody(int n)
{
    std::string body
        = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\\pard\\f0\\fs24 ";
    for (int line = 0; line < 12; ++line)
        body += "Letter " + std::to_string(n)
            + ": I dispute the account listed below and ask that it be "
              "investigated and removed from my credit report.\\par ";
    return body + "}";
}

struct DisputeShape {
    int status;
    int queue;
    std::string dateDue;
    std::string dateHoldDue;
    std::string dateComplete;
};

// Spread over the kinds of dispute a long-used database holds.
DisputeShape shapeOf(int i)
{
    const int kind = i % 20;
    // Checked before kind, so i = 99 (whose kind of 19 would otherwise make it resolved) becomes
    // status 1 with a due date one day back.
    if (i % 100 == 99) // due since yesterday: the sweep on BenchToday marks it due
        return { 1, 2, dayAt(-1, 10), {}, {} };
    // For example, i = 3 gives status 1, queue 4, and a due date 4 days after BenchToday.
    if (kind < 8) // on track, due in the next weeks
        return { 1, 1 + i % 5, dayAt(1 + i % 30, 10), {}, {} };
    if (kind < 10) // due since yesterday or the day before
        return { 2, 2, dayAt(-1 - i % 2, 9), {}, {} };
    // For example, i = 12 gives status 3, queue 2, and a due date 16 days before BenchToday.
    if (kind < 14) // over due by days or months
        return { 3, 2 + i % 3, dayAt(-4 - i % 90, 11), {}, {} };
    if (kind < 16) // on hold past its due date
        return { 4, 3, dayAt(-10 - i % 20, 10), dayAt(5 + i % 20, 10), {} };
    return { 5, 6, {}, {}, dayAt(-30 - i % 300, 15) }; // resolved
}

} // namespace

namespace
{

QString generateDatabase(int users, int disputesPerUser)
{
    static int count = 0;
    if (!folder().isValid())
        throw std::runtime_error("no temporary folder");
    // The counter gives each call its own file (big1.db, big2.db, and so on), so benchmarks that
    // write never share a file.
    const QString path = QDir(folder().path()).filePath(QStringLiteral("big%1.db").arg(++count));
    tsln::db::createDatabase(path, QStringLiteral(TSLN_SOURCE_DIR "/resources/db"));

    sqlite3* raw = nullptr;
    check(raw, sqlite3_open(QFile::encodeName(path).constData(), &raw));
    Db db(raw);
    // One transaction for every insert keeps the build fast; COMMIT at the end makes all the rows
    // visible at once.
    exec(raw, "PRAGMA journal_mode=WAL; BEGIN");
    Inserter user(raw, "INSERT INTO [USER] (FIRSTNAME, LASTNAME, BDATE, SSN) VALUES (?, ?, ?, ?)");
    Inserter bureau(raw,
        "INSERT INTO USERBUREAU (USERID, BUREAUID, DSPBUREAUNAME, DSPADDRESS, DSPCITY, DSPSTATEID, DSPZIP) "
        "VALUES (?, ?, ?, '1 Bureau Way', 'Springfield', 12, '62701')");
    Inserter dispute(raw,
        "INSERT INTO USERDISPUTEITEM (USERID, USERBUREAUID, REPORTSECTIONID, ACCTNAME, ACCTNO, REASONLONG, "
        "STATUSID, QUEUEID, RESOLVEDID, DATEENTERED, DATEDUE, DATEHOLDDUE, DATECOMPLETE) "
        "VALUES (?, ?, 1, ?, ?, 'This account is not mine.', ?, ?, ?, ?, ?, ?, ?)");
    Inserter history(raw,
        "INSERT INTO USERHISTORY (USERID, ITEMID, TYPE, TITLE, DESCR, ITEMDATE) VALUES (?, ?, 'DISPUTE', ?, "
        "?, ?)");
    Inserter letter(raw,
        "INSERT INTO USERPRINTHIST (USERID, BODY, TITLE, ITEMTYPE, RCPNAME, PRINTDATE) "
        "VALUES (?, ?, 'First Letter', 'DISPUTE', ?, ?)");
    Inserter letterItem(
        raw, "INSERT INTO USERPRINTHISTITEM (USERPRINTHISTID, ITEMID, ITEMTYPE) VALUES (?, ?, 'DISPUTE')");

    // Each database keeps the proportions of the big one: two history rows per dispute and a
    // printed letter for one dispute in five.
    const int historyPerDispute = BenchHistoryRows / (BenchUsers * BenchDisputesPerUser);
    // With the constants, historyPerDispute is 200000 / 100000 = 2, and lettersPerUser is 10000 *
    // 20000 / 100000 = 2000 for the big database, or one fifth of the dispute count for a one-user
    // database.
    const int lettersPerUser = disputesPerUser * BenchLetters / (BenchUsers * BenchDisputesPerUser);
    for (int u = 0; u < users; ++u) {
        const long long userId = (user << ("First" + std::to_string(u)) << ("Last" + std::to_string(u))
                                       << std::string("1970-05-0" + std::to_string(1 + u % 9) + " 00:00:00")
                                       << std::string("123-45-67" + std::to_string(10 + u)))
                                     .run();
        // Each user gets three bureaus with BUREAUID 1 to 3, and bureaus[i % 3] spreads the
        // disputes evenly over them.
        long long bureaus[3];
        for (int b = 0; b < 3; ++b)
            bureaus[b] = (bureau << userId << (b + 1) << ("Bureau " + std::to_string(b + 1))).run();
        for (int i = 0; i < disputesPerUser; ++i) {
            const DisputeShape shape = shapeOf(i);
            const long long id
                = (dispute << userId << bureaus[i % 3] << ("Creditor " + std::to_string(i % 250))
                           << ("ACCT-" + std::to_string(u) + "-" + std::to_string(i)) << shape.status
                           << shape.queue << (shape.status == 5 ? 2 : 1) << dayAt(-100 - i % 200, 9)
                           << shape.dateDue << shape.dateHoldDue << shape.dateComplete)
                      .run();
            for (int h = 0; h < historyPerDispute; ++h)
                (history << userId << id
                         << std::string(h == 0 ? "Dispute entered" : "Moved to the next queue")
                         << std::string("Queue move") << dayAt(-100 + h * 20 - i % 50, 12))
                    .run();
            // Only the first lettersPerUser disputes of each user get a printed letter and the
            // link row that ties it to the dispute.
            if (i < lettersPerUser) {
                (letter << userId).blob(letterBody(i))
                    << ("Bureau " + std::to_string(i % 3 + 1)) << dayAt(-60 + i % 50, 14);
                // The letter's rowid becomes USERPRINTHISTID in the link row.
                const long long printed = letter.run();
                (letterItem << printed << id).run();
            }
        }
    }
    // TRUNCATE moves the log into the main file and empties it, so a copied or freshly opened file
    // does not start with a pending WAL.
    exec(raw, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
    return path;
}

} // namespace

QString generateBigDatabase()
{
    return generateDatabase(BenchUsers, BenchDisputesPerUser);
}

QString generateOneUserDatabase(int disputes)
{
    return generateDatabase(1, disputes);
}

QString sharedBigDatabase()
{
    // Generated once per process, on the first call, and the same path is returned after that.
    static const QString path = generateBigDatabase();
    return path;
}

int firstUserId()
{
    // Fixed at 1, the id that the first [USER] row inserted by generateDatabase is expected to
    // get.
    return 1;
}

} // namespace tsln::bench
