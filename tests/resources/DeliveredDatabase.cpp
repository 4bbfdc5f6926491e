/*
 * Gives the fixture raw SQLite access. SetUp builds a fresh database file in the temp folder with
 * the program's loader, then opens it read-write, and every helper runs its SQL on that handle.
 * Statements are held by a unique_ptr that finalizes them, so they are released even when a read
 * throws. Each SQLite failure becomes a runtime_error carrying SQLite's message and the SQL. rows
 * reads every value as text, or nullopt for NULL, and scalar and objects build on it.
 */
#include "tests/resources/DeliveredDatabase.h"

#include "platform/db/DatabaseLoader.h"

#include <stdexcept>

namespace tsln::test {

namespace {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

Statement prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* raw = nullptr;
    // A length of -1 makes SQLite read the SQL up to its terminating zero.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db) + std::string(" in: ") + sql);
    return Statement(raw);
}

} // namespace

void DeliveredDatabase::SetUp()
{
    const QString path = m_folder.file("TSLN.MDB");
    db::createDatabase(path, QStringLiteral(TSLN_SOURCE_DIR "/resources/db"));
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // The handle is stored before the check, so the Closer also closes a handle that
    // sqlite3_open_v2 returns on failure.
    m_db.reset(raw);
    ASSERT_EQ(rc, SQLITE_OK) << sqlite3_errstr(rc);
}

void DeliveredDatabase::exec(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite may leave the message null, so a text is put in its place before the message is
        // freed.
        const std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(text + " in: " + sql);
    }
}

std::vector<Row> DeliveredDatabase::rows(const std::string& sql)
{
    Statement stmt = prepare(db(), sql);
    std::vector<Row> result;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < sqlite3_column_count(stmt.get()); ++i) {
            const auto* text = sqlite3_column_text(stmt.get(), i);
            // NULL becomes nullopt. Any other value is copied as text with its byte count, so a
            // stored 1300 comes back as "1300".
            if (sqlite3_column_type(stmt.get(), i) == SQLITE_NULL)
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(std::string(reinterpret_cast<const char*>(text),
                                             sqlite3_column_bytes(stmt.get(), i)));
        }
        result.push_back(std::move(row));
    }
    // The loop also stops on an error code, and anything but SQLITE_DONE means the read did not
    // finish.
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db()) + std::string(" in: ") + sql);
    return result;
}

Cell DeliveredDatabase::scalar(const std::string& sql)
{
    const auto all = rows(sql);
    if (all.empty() || all.front().empty())
        return std::nullopt;
    return all.front().front();
}

std::vector<std::string> DeliveredDatabase::columnNames(const std::string& sql)
{
    Statement stmt = prepare(db(), sql);
    std::vector<std::string> names;
    // The names come from the prepared statement without stepping it, so they are known even for
    // an empty result.
    for (int i = 0; i < sqlite3_column_count(stmt.get()); ++i)
        names.emplace_back(sqlite3_column_name(stmt.get(), i));
    return names;
}

std::vector<std::string> DeliveredDatabase::objects(const std::string& kind)
{
    std::vector<std::string> names;
    // Names starting with sqlite_ are left out and the list is sorted; kind is pasted into the
    // query as given.
    for (const auto& row : rows("SELECT name FROM sqlite_master WHERE type = '" + kind
                                + "' AND name NOT LIKE 'sqlite_%' ORDER BY name"))
        names.push_back(*row.front());
    return names;
}

} // namespace tsln::test
