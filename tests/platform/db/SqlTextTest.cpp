/*
 * Table-driven checks of the SQL text helpers, each case pairing an input with the exact text or
 * names expected back. What the cases share is that the helpers scan SQL as text and must pass
 * over anything inside single-quoted strings, double-quoted or bracketed identifiers, line
 * comments and block comments. Parentheses must also keep a subquery's clauses apart from the
 * outer statement's.
 */
#include "platform/db/SqlText.h"

#include <gtest/gtest.h>

namespace tsln::db::test
{
namespace
{

TEST(SqlText, ParametersBecomeNumberedPlaceholders)
{
    // A :name becomes ?n, numbered by first appearance. A repeat, even in other letter case
    // (":appid" after ":APPID"), reuses its number, and names lists each name once in its first
    // spelling. Colons inside strings, quoted or bracketed identifiers, comments or a time literal
    // such as '10:30' are left alone, and a doubled quote ('it''s :A') stays inside the string.
    const struct Case {
        const char* sql;
        const char* prepared;
        QStringList names;
    } cases[] = {
        { "SELECT * FROM T WHERE ID = :ID", "SELECT * FROM T WHERE ID = ?1", { "ID" } },
        { "VALUES(:APPID, :USERID, :appid)", "VALUES(?1, ?2, ?1)", { "APPID", "USERID" } },
        { "WHERE A = ':NOT' AND \"B:C\" = [D:E] -- :NOR\n AND X = :Y /* :Z */",
            "WHERE A = ':NOT' AND \"B:C\" = [D:E] -- :NOR\n AND X = ?1 /* :Z */", { "Y" } },
        { "WHERE T = 'it''s :A' AND B=:B_1", "WHERE T = 'it''s :A' AND B=?1", { "B_1" } },
        { "SELECT time('10:30')", "SELECT time('10:30')", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const ParsedSql parsed = parseParameters(QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.sql, QString::fromUtf8(c.prepared));
        EXPECT_EQ(parsed.names, c.names);
    }
}

TEST(SqlText, TheSingleTableOfASelect)
{
    // A name comes back only when the outer SELECT reads from one table. Brackets, double quotes
    // and a "main." prefix are stripped and an alias is ignored, and subqueries in the select list
    // or WHERE do not count. Comma lists, joins, a subquery in FROM, DISTINCT, GROUP BY, UNION and
    // anything that is not a SELECT give an empty name.
    const struct Case {
        const char* sql;
        const char* table;
    } cases[] = {
        { "SELECT * FROM USERADDRESS WHERE USERID = :ID", "USERADDRESS" },
        { "select * from usercreditor\nwhere usercreditorid = :ID", "usercreditor" },
        { "SELECT USERID, FIRSTNAME FROM [USER] ORDER BY LASTNAME", "USER" },
        { "SELECT * FROM \"USER\" U", "USER" },
        { "SELECT * FROM main.LETTER AS L;", "LETTER" },
        { "SELECT (SELECT MAX(X) FROM B) AS M FROM A", "A" },
        { "SELECT * FROM A, B", "" },
        { "SELECT * FROM A JOIN B ON A.ID = B.ID", "" },
        { "SELECT * FROM A LEFT JOIN B ON A.ID = B.ID", "" },
        { "SELECT * FROM (SELECT * FROM A)", "" },
        { "SELECT DISTINCT NAME FROM A", "" },
        { "SELECT USERID, COUNT(*) FROM A GROUP BY USERID", "" },
        { "SELECT X FROM A UNION SELECT X FROM B", "" },
        { "SELECT * FROM A WHERE ID IN (SELECT ID FROM B GROUP BY ID)", "A" },
        { "UPDATE A SET X = 1", "" },
        { "SELECT 1", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(singleSourceTable(QString::fromUtf8(c.sql)), QString::fromUtf8(c.table));
    }
}

TEST(SqlText, TheRowIdJoinsTheSelectList)
{
    // The rowid is added as the last column of the outer select list under the given alias,
    // double-quoted, just before the outer FROM and not the subquery's. A join gives empty text.
    const struct Case {
        const char* sql;
        const char* withRowId;
    } cases[] = {
        { "SELECT * FROM USERWSITEM WHERE USERID = ?1",
            "SELECT * , rowid AS \"r\" FROM USERWSITEM WHERE USERID = ?1" },
        { "SELECT NAME, (SELECT 1 FROM B) AS X FROM A",
            "SELECT NAME, (SELECT 1 FROM B) AS X , rowid AS \"r\" FROM A" },
        { "SELECT * FROM A JOIN B", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(
            selectWithRowId(QString::fromUtf8(c.sql), QStringLiteral("r")), QString::fromUtf8(c.withRowId));
    }
}

TEST(SqlText, TheFinalOrderByIsLeftOutForCounting)
{
    // Only an ORDER BY closing the outer statement is cut, together with whatever follows it, such
    // as "; -- by name", and the space before it stays. One inside parentheses, in an OVER clause
    // or inside quotes stays, and so does one followed by LIMIT, which the cut would change.
    const struct Case {
        const char* sql;
        const char* counted;
    } cases[] = {
        { "SELECT * FROM A WHERE X = ?1 ORDER BY B, C DESC", "SELECT * FROM A WHERE X = ?1 " },
        { "SELECT * FROM A ORDER BY B; -- by name", "SELECT * FROM A " },
        { "SELECT * FROM (SELECT * FROM A ORDER BY B)", "SELECT * FROM (SELECT * FROM A ORDER BY B)" },
        { "SELECT X, ROW_NUMBER() OVER (ORDER BY X) FROM A",
            "SELECT X, ROW_NUMBER() OVER (ORDER BY X) FROM A" },
        { "SELECT * FROM A ORDER BY B LIMIT 10", "SELECT * FROM A ORDER BY B LIMIT 10" },
        { "SELECT \"ORDER\" FROM A WHERE N = 'ORDER BY'", "SELECT \"ORDER\" FROM A WHERE N = 'ORDER BY'" },
        { "SELECT A FROM X UNION SELECT A FROM Y ORDER BY 1", "SELECT A FROM X UNION SELECT A FROM Y " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(withoutFinalOrderBy(QString::fromUtf8(c.sql)), QString::fromUtf8(c.counted));
    }
}

TEST(SqlText, IdentifiersAreQuotedByOneFunction)
{
    EXPECT_EQ(quoteIdentifier(QStringLiteral("USER")), QStringLiteral("\"USER\""));
    // Each double quote inside the name is doubled before the whole is wrapped in double quotes:
    // Full "Name" becomes "Full ""Name""".
    EXPECT_EQ(quoteIdentifier(QStringLiteral("Full \"Name\"")), QStringLiteral("\"Full \"\"Name\"\"\""));
}

} // namespace
} // namespace tsln::db::test
