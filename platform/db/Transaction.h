#pragma once

namespace tsln::db {

class Connection;

// Writes that belong together: begun on construction (as a writer at once, so a busy database is
// waited for here rather than on the first write), rolled back on destruction unless commit() ran.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction(); // never throws
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& m_connection;
    bool m_done = false;
};

} // namespace tsln::db
