#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"

#include <sqlite3.h>

namespace tsln::db {

Transaction::Transaction(Connection& connection)
    : m_connection(connection)
{
    m_connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction()
{
    if (!m_done)
        sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr); // nothing to report here
}

void Transaction::commit()
{
    m_connection.exec(QStringLiteral("COMMIT"));
    m_done = true;
}

} // namespace tsln::db
