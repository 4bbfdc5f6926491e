#include "core/data/uDataStatus.h"
#include "tests/resources/DeliveredDatabase.h"

#include <map>
#include <set>

namespace tsln::test
{
namespace
{

// The statements the program runs against a user's rows must find them through an index or a
// key: a table read whole costs seconds once a user has thousands of disputes and letters.
class IndexUse : public DeliveredDatabase
{
protected:
    static bool isUsersTable(const std::string& table)
    {
        return table.rfind("USER", 0) == 0 || table == "PRINTDISPS";
    }

    // The users' tables a statement reads from start to end. The statement's program tells it
    // without regard to aliases: a cursor on a table (or one of its indexes) that is rewound to
    // its first row walks all of it.
    std::set<std::string> fullScans(const std::string& sql)
    {
        std::map<std::string, std::string> tableOfRootPage;
        for (const auto& row : rows("SELECT rootpage, tbl_name FROM sqlite_master WHERE rootpage > 0"))
            tableOfRootPage[*row[0]] = *row[1];
        std::map<std::string, std::string> tableOfCursor;
        std::set<std::string> scanned;
        // EXPLAIN columns: addr, opcode, p1, p2, p3, p4, p5, comment.
        for (const auto& op : rows("EXPLAIN " + sql)) {
            const std::string& opcode = *op[1];
            if (opcode == "OpenRead" || opcode == "OpenWrite") {
                const auto table = tableOfRootPage.find(*op[3]);
                if (table != tableOfRootPage.end())
                    tableOfCursor[*op[2]] = table->second;
            } else if (opcode == "Rewind" || opcode == "Last") {
                const auto table = tableOfCursor.find(*op[2]);
                if (table != tableOfCursor.end() && isUsersTable(table->second))
                    scanned.insert(table->second);
            }
        }
        return scanned;
    }

    std::vector<std::string> columnsOf(const std::string& object)
    {
        std::vector<std::string> names;
        for (const auto& row : rows("SELECT name FROM pragma_table_info('" + object + "')"))
            names.push_back(*row.front());
        return names;
    }

    bool hasColumn(const std::string& object, const std::string& column)
    {
        for (const auto& name : columnsOf(object))
            if (name == column)
                return true;
        return false;
    }

    void expectNoFullScan(const std::string& sql)
    {
        SCOPED_TRACE(sql);
        EXPECT_EQ(fullScans(sql), std::set<std::string>());
    }
};

TEST_F(IndexUse, TheCheckSeesAFullScanBehindAnAlias)
{
    EXPECT_EQ(fullScans("SELECT * FROM USERDISPUTEITEM D WHERE D.ACCTNAME = ?"),
        std::set<std::string> { "USERDISPUTEITEM" });
    EXPECT_EQ(fullScans("SELECT COUNT(*) FROM USERHISTORY WHERE ITEMDATE < ?"),
        std::set<std::string> { "USERHISTORY" });
    EXPECT_EQ(
        fullScans("SELECT * FROM USERDISPUTEITEM D WHERE D.USERDISPUTEITEMID = ?"), std::set<std::string>());
}

// Lists show a user's rows; dialogs open one row by its key.
TEST_F(IndexUse, ListsAndDialogsFindAUsersRows)
{
    std::vector<std::string> objects = this->objects("table");
    for (const auto& view : this->objects("view"))
        objects.push_back(view);
    for (const auto& object : objects) {
        if (hasColumn(object, "USERID"))
            expectNoFullScan("SELECT * FROM [" + object + "] WHERE USERID = ?");
        if (!isUsersTable(object))
            continue;
        const auto key = scalar("SELECT name FROM pragma_table_info('" + object + "') WHERE pk = 1");
        if (key) {
            expectNoFullScan("SELECT * FROM [" + object + "] WHERE " + *key + " = ?");
            expectNoFullScan("DELETE FROM [" + object + "] WHERE " + *key + " = ?");
        }
    }
    // A dispute's, bureau's or letter's history, and the letters printed for an item.
    for (const char* sql : {
             "SELECT * FROM USERHISTORYJOINED WHERE USERID = ? AND ITEMTYPE = ? AND ITEMID = ?",
             "SELECT * FROM USERPRINTITEMHISTORY WHERE USERID = ? AND ITEMTYPE = ? AND ITEMID = ?",
             "SELECT * FROM USERPRINTITEMHISTORY WHERE ITEMTYPE = ? AND ITEMID = ?",
             "SELECT * FROM TITLEDUSERDISPUTEITEM WHERE USERID = ? AND USERBUREAUID = ?",
             "SELECT * FROM TITLEDUSERDISPUTEITEM WHERE USERID = ? ORDER BY USERDISPUTEITEMID",
             "SELECT USERBUREAUID, DSPBUREAUNAME FROM USERBUREAU WHERE USERID = ? ORDER BY DSPBUREAUNAME",
             "SELECT * FROM PRINTDISPS WHERE USERBUREAUID = ?",
         })
        expectNoFullScan(sql);
}

// A list refuses to delete a row that other rows still refer to; the rule counts them by the
// list's key.
TEST_F(IndexUse, DeleteRulesCountByAnIndex)
{
    const std::map<std::string, std::string> keyOfList = {
        { "frmBrwsUser", "USERID" },
        { "frmBrwsBureau", "BUREAUID" },
        { "FrmBrwsUserBureau", "USERBUREAUID" },
        { "frmBrwsLetter", "LETTERID" },
    };
    const auto rules = rows("SELECT TYPE, SUMMARY FROM DOCUMENT WHERE TITLE = 'DELETERECORD'");
    ASSERT_FALSE(rules.empty());
    for (const auto& rule : rules) {
        SCOPED_TRACE(*rule[0]);
        const auto key = keyOfList.find(*rule[0]);
        ASSERT_NE(key, keyOfList.end()) << "a delete rule of a list this test does not know";
        std::string tables = *rule[1];
        for (size_t start = 0; start <= tables.size();) {
            const size_t comma = std::min(tables.find(',', start), tables.size());
            const std::string table = tables.substr(start, comma - start);
            start = comma + 1;
            if (!table.empty())
                expectNoFullScan("SELECT COUNT(*) FROM [" + table + "] WHERE " + key->second + " = ?");
        }
    }
}

// The status sweep runs at every start over every user's disputes; the status bar's count after it.
TEST_F(IndexUse, TheStatusSweepAndCountFindTheirRowsByIndex)
{
    for (const QString& sql : StatusStatements())
        expectNoFullScan(sql.toStdString());
}

} // namespace
} // namespace tsln::test
