#include "tests/resources/DeliveredDatabase.h"

#include <map>
#include <set>

namespace tsln::test {
namespace {

using Schema = DeliveredDatabase;

// The key of every table, by the names the browse forms derive (table + ID) with their two
// exceptions, and the tables that are used without a key.
TEST_F(Schema, EveryTableHasItsKeyOrNone)
{
    const std::map<std::string, std::string> keys = {
        {"BUREAU", "BUREAUID"},
        {"COLUMNTYPES", "COLUMNNAME"},
        {"CONSUMERSTATEMENT", "CONSUMERSTATEMENTID"},
        {"CREDITREPORTSECTION", "CREDITREPORTSECTIONID"},
        {"DISPUTEREASONLONG", "REASONLONGID"},
        {"DISPUTESTATUS", "STATUSID"},
        {"DOCUMENT", "DOCUMENTID"},
        {"ERRORLOG", "ERRORLOGID"},
        {"FORMSOFID", "FORMSOFIDID"},
        {"LETTER", "LETTERID"},
        {"POSACCTSTATUS", "POSACCTSTATUSID"},
        {"POSITIVEACCOUNTTYPE", "POSITIVEACCOUNTTYPEID"},
        {"PRINTDISPS", ""},
        {"QUEUE", "QUEUEID"},
        {"QUEUELETTERS", ""},
        {"RESOLVED", "RESOLVEDID"},
        {"STATE", "STATEID"},
        {"SYSINFO", ""},
        {"USER", "USERID"},
        {"USERADDRESS", "USERADDRESSID"},
        {"USERBUREAU", "USERBUREAUID"},
        {"USERCREDITOR", "USERCREDITORID"},
        {"USERCREDITORCOMM", "USERCREDITORCOMMID"},
        {"USERDISPUTEITEM", "USERDISPUTEITEMID"},
        {"USEREMPLOYER", "USEREMPLOYERID"},
        {"USERHISTORY", ""},
        {"USERPOSITIVEACCT", "USERPACCOUNTID"},
        {"USERPRINTHIST", "USERPRINTHISTID"},
        {"USERPRINTHISTITEM", ""},
        {"USERWSITEM", "USERWSITEMID"},
        {"WAITINGMOVE", "USERDISPUTEITEMID"},
    };
    EXPECT_EQ(objects("table"), namesOf(keys));

    for (const auto& [table, key] : keys) {
        SCOPED_TRACE(table);
        const auto pk = scalar("SELECT name FROM pragma_table_info('" + table + "') WHERE pk = 1");
        EXPECT_EQ(pk.value_or(""), key);
        if (!key.empty()) {
            // The key is the first column: a new row's key is read back from the first field.
            EXPECT_EQ(scalar("SELECT name FROM pragma_table_info('" + table + "') WHERE cid = 0"), key);
        }
    }
}

// Affinity decides what SQLite keeps: only these names give the data layer its field types
// without mangling values (a MEMO column would turn digit-only text into a number).
TEST_F(Schema, ColumnsUseOnlyKnownTypesAndTextIgnoresCase)
{
    const std::set<std::string> known = {"INTEGER", "BOOLEAN", "DATETIME", "CURRENCY",
                                         "REAL",    "TEXT",    "LONGTEXT", "BLOB"};
    for (const auto& table : objects("table")) {
        for (const auto& column : rows("SELECT name, type FROM pragma_table_info('" + table + "')")) {
            const std::string name = *column[0];
            const std::string declared = *column[1];
            const std::string type = declared.substr(0, declared.find('(')); // TEXT(30): a size
            SCOPED_TRACE(table + "." + name + " " + declared);
            EXPECT_TRUE(known.count(type));
            const char* collation = nullptr;
            ASSERT_EQ(sqlite3_table_column_metadata(db(), nullptr, table.c_str(), name.c_str(),
                                                    nullptr, &collation, nullptr, nullptr, nullptr),
                      SQLITE_OK);
            const bool isText = type == "TEXT" || type == "LONGTEXT";
            EXPECT_EQ(std::string(collation), isText ? "NOCASE" : "BINARY");
        }
    }
}

TEST_F(Schema, RtfBodiesAreBytes)
{
    for (const std::string table : {"LETTER", "USERPRINTHIST"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(scalar("SELECT type FROM pragma_table_info('" + table + "') WHERE name = 'BODY'"),
                  "BLOB");
    }
}

TEST_F(Schema, DigitOnlyTextStaysText)
{
    exec("INSERT INTO USERDISPUTEITEM (USERID, ACCTNO, NOTES, REASONLONG) "
         "VALUES (1, '000123', '0042', '1e5')");
    const auto row = rows("SELECT ACCTNO, typeof(ACCTNO), NOTES, typeof(NOTES), REASONLONG "
                          "FROM USERDISPUTEITEM");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0], (Row{"000123", "text", "0042", "text", "1e5"}));
}

// The wizards insert disputes and positive accounts without status, queue or resolution and
// rely on the defaults.
TEST_F(Schema, NewDisputeStartsOnTrackInFirstQueueUnresolved)
{
    exec("INSERT INTO USERDISPUTEITEM (USERID, USERBUREAUID, REPORTSECTIONID, ACCTNAME, ACCTNO, "
         "REASONLONG, CONSUMERSTATEMENT, DATEENTERED) VALUES (1, 2, 2, 'Bank', '1234', "
         "'Not mine', '', '2026-03-04 10:11:12')");
    const auto row = rows("SELECT STATUSID, QUEUEID, RESOLVEDID, DATEDUE, DATEHOLDDUE, DATECOMPLETE "
                          "FROM USERDISPUTEITEM");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0], (Row{"1", "1", "1", std::nullopt, std::nullopt, std::nullopt}));
}

TEST_F(Schema, NewPositiveAccountHasNoLetterPrinted)
{
    exec("INSERT INTO USERPOSITIVEACCT (USERID, NAME, ACCTNO) VALUES (1, 'Card', '99')");
    EXPECT_EQ(scalar("SELECT STATUSID FROM USERPOSITIVEACCT"), "1");
}

// Settings and the Print Pending scratch list are inserted without column names.
TEST_F(Schema, PositionalInsertsLandInTheirColumns)
{
    exec("INSERT INTO SYSINFO VALUES (1, 0, 'CURRENTUSERID', '7')");
    EXPECT_EQ(rows("SELECT APPID, USERID, INFOKEY, INFOVALUE FROM SYSINFO"),
              (std::vector<Row>{{"1", "0", "CURRENTUSERID", "7"}}));
    // Keys are compared in upper case by the program and without regard to case by the table.
    EXPECT_EQ(scalar("SELECT INFOVALUE FROM SYSINFO WHERE INFOKEY = 'CurrentUserId'"), "7");

    exec("INSERT INTO PRINTDISPS VALUES (8, 2, 31, 3, 0)");
    EXPECT_EQ(rows("SELECT LETTERID, USERBUREAUID, USERDISPUTEITEMID, CURRENTQID, PRINTHISTID "
                   "FROM PRINTDISPS"),
              (std::vector<Row>{{"8", "2", "31", "3", "0"}}));
}

} // namespace
} // namespace tsln::test
