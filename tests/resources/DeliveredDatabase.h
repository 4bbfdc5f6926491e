#pragma once

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tsln::test {

using Cell = std::optional<std::string>; // nullopt is SQL NULL
using Row = std::vector<Cell>;

// The names a table of cases is keyed by, in order.
template <typename Map>
std::vector<std::string> namesOf(const Map& cases)
{
    std::vector<std::string> names;
    for (const auto& entry : cases)
        names.push_back(entry.first);
    return names;
}

// A fresh database built from resources/db by the program's loader, opened with the plain
// SQLite API so the tests see exactly what the scripts made.
class DeliveredDatabase : public ::testing::Test {
protected:
    void SetUp() override;

    void exec(const std::string& sql);
    std::vector<Row> rows(const std::string& sql);
    // The first column of the first row; nullopt when it is NULL or there is no row.
    Cell scalar(const std::string& sql);
    std::vector<std::string> columnNames(const std::string& sql);
    // Names of the tables (not views, not SQLite's own) or of the views.
    std::vector<std::string> objects(const std::string& kind);

    sqlite3* db() const { return m_db.get(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    TempFolder m_folder;
    std::unique_ptr<sqlite3, Closer> m_db;
};

} // namespace tsln::test
