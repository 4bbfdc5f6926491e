#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DatabaseLoader.h"
#include "platform/db/Query.h"
#include "tests/support/TempFolder.h"

#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QVariant& value, std::ostream* os)
{
    *os << (value.isValid() ? value.typeName() : "NULL") << ' ' << value.toString().toStdString();
}

namespace tsln::db::test {

inline QString fixtureSchema()
{
    return QStringLiteral(TSLN_FIXTURES_DIR "/db/schema");
}

// A fresh copy of the fixture database per test, built by the project's loader, and one open
// connection to it.
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        createDatabase(dbPath(), fixtureSchema());
        m_connection = Connection::openExisting(dbPath());
    }

    QString dbPath() const { return m_folder.file(QStringLiteral("test.db")); }
    Connection& connection() { return *m_connection; }

    std::unique_ptr<Query> query(const QStringList& sql, Connection* connection = nullptr)
    {
        auto q = std::make_unique<Query>(connection ? connection : m_connection.get());
        q->SetName(QStringLiteral("Query"));
        q->SetSQL(sql);
        return q;
    }

    std::unique_ptr<Query> opened(const QStringList& sql)
    {
        auto q = query(sql);
        q->Open();
        return q;
    }

    // One value read through a query of its own, as another part of the program would see it.
    QVariant scalar(const QString& sql)
    {
        auto q = opened({ sql });
        return q->IsEmpty() ? QVariant() : q->Fields(0)->AsVariant();
    }

    tsln::test::TempFolder m_folder;
    std::unique_ptr<Connection> m_connection;
};

} // namespace tsln::db::test
