#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "tests/support/TempFolder.h"

#include <QStringList>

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
    if (value.isNull())
        *os << "NULL";
    else
        PrintTo(value.toString(), os);
}

namespace tsln::test
{

// A fresh database file per test with a small table of people and a lookup list of states, a
// query on one person and a data source over it, and the exception hook collecting messages
// instead of showing them.
class DataAwareFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        connection = db::Connection::open(folder.file("dataaware.db"));
        connection->exec(QStringLiteral(
            "CREATE TABLE STATE (STATEID INTEGER PRIMARY KEY AUTOINCREMENT, ABRV TEXT(2) COLLATE NOCASE);"
            "INSERT INTO STATE (ABRV) VALUES ('CA'), ('NY'), ('TX');"
            "CREATE TABLE PERSON (PERSONID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT(30) COLLATE NOCASE,"
            " PHONE TEXT(20), FLAG TEXT(1), ACTIVE YESNO, STATEID INTEGER, BDATE DATETIME, NOTES MEMO);"
            "INSERT INTO PERSON (NAME, PHONE, FLAG, ACTIVE, STATEID, BDATE) VALUES"
            " ('Ann', '555-000-1111', 'Y', 1, 2, '1980-03-07 00:00:00'),"
            " ('Bob', NULL, NULL, 0, NULL, NULL),"
            " ('Cy', '555-222-3333', 'N', 1, 3, '1975-11-30 00:00:00');"));
        person.SetConnection(connection.get());
        person.SetName(QStringLiteral("Query"));
        person.SetSQL({ QStringLiteral("SELECT * FROM PERSON"), QStringLiteral("WHERE PERSONID = :ID") });
        source.SetDataSet(&person);
        ui::Application::setExceptionHook([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                errors << QString::fromUtf8(ex.what());
            }
        });
    }

    void TearDown() override { ui::Application::setExceptionHook(nullptr); }

    void openPerson(int id)
    {
        person.Close();
        person.ParamByName(QStringLiteral("ID"))->SetAsInteger(id);
        person.Open();
    }

    // A value as the database holds it now (as text; NULL as an invalid QVariant), read past
    // every query of the test.
    QVariant stored(const QString& column, int personId)
    {
        db::Query q(connection.get());
        q.SetSQL({ QStringLiteral("SELECT CAST(%1 AS TEXT) AS V FROM PERSON").arg(column),
            QStringLiteral("WHERE PERSONID = :ID") });
        q.ParamByName(QStringLiteral("ID"))->SetAsInteger(personId);
        q.Open();
        return q.Fields(0)->IsNull() ? QVariant() : QVariant(q.Fields(0)->AsString());
    }

    TempFolder folder;
    std::unique_ptr<db::Connection> connection;
    db::Query person { nullptr };
    db::DataSource source;
    QStringList errors;
};

} // namespace tsln::test
