#pragma once

#include <QString>

namespace tsln::db {

class Connection;

// Writes that belong together: begun on construction (as a writer at once, so a busy database is
// waited for here rather than on the first write), rolled back on destruction unless commit() ran.
// Begun inside another transaction of the connection it is a savepoint: its rollback undoes only
// its own writes, and its commit leaves them to the outer transaction.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction(); // never throws
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    bool nested() const { return !m_savepoint.isEmpty(); }

private:
    Connection& m_connection;
    QString m_savepoint; // empty for the outermost transaction
    bool m_done = false;
};

} // namespace tsln::db
