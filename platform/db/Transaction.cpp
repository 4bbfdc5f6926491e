#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"

#include <sqlite3.h>

namespace tsln::db {
namespace {
// Savepoint names only need to differ between the levels that are open at once.
int& savepointDepth()
{
    static thread_local int depth = 0;
    return depth;
}
} // namespace

Transaction::Transaction(Connection& connection)
    : m_connection(connection)
{
    if (m_connection.inTransaction()) {
        const QString name = QStringLiteral("tsln_sp%1").arg(++savepointDepth());
        try {
            m_connection.exec(QStringLiteral("SAVEPOINT ") + name);
        } catch (...) {
            --savepointDepth();
            throw;
        }
        m_savepoint = name;
    } else {
        m_connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
}

Transaction::~Transaction()
{
    if (!m_done) {
        // Nothing to report here: a failed rollback leaves the outer transaction to end it.
        if (nested()) {
            const QByteArray name = m_savepoint.toLatin1();
            sqlite3_exec(m_connection.handle(), ("ROLLBACK TO " + name + "; RELEASE " + name).constData(), nullptr,
                         nullptr, nullptr);
        } else {
            sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    if (nested())
        --savepointDepth();
}

void Transaction::commit()
{
    m_connection.exec(nested() ? QStringLiteral("RELEASE ") + m_savepoint : QStringLiteral("COMMIT"));
    m_done = true;
}

} // namespace tsln::db
