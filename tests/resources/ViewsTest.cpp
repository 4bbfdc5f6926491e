/*
 * Checks the database's saved views: that the set of views and each view's column list are exactly
 * what their readers select, that every column without a declared type has an entry in
 * COLUMNTYPES, and what rows several views give for small data sets the tests insert. Tests use
 * the DeliveredDatabase fixture's helpers (exec, rows, scalar, objects, columnNames) against a
 * delivered database. DisputeView adds three user bureaus before each test so that disputes have
 * something to join to.
 */
#include "tests/resources/DeliveredDatabase.h"

#include <map>
#include <set>

namespace tsln::test {
namespace {

using Views = DeliveredDatabase;

// Every saved query answers exactly the columns its readers select, in this order.
TEST_F(Views, EveryViewGivesItsColumns)
{
    // Keyed by view name; comparing these names with the views in the file makes an added or
    // dropped view fail as well as a changed column list.
    const std::map<std::string, std::vector<std::string>> columns = {
        {"TITLEDCONSUMERSTATEMENT", {"CONSUMERSTATEMENTID", "REPORTSECTIONID", "TITLE", "DESCR"}},
        {"TITLEDDISPUTEREASONLONG", {"REASONLONGID", "REPORTSECTIONID", "TITLE", "DESCR"}},
        {"TITLEDLETTERS", {"LETTERID", "SECTIONID", "SECTIONTITLE", "TITLE", "SEQ"}},
        {"TITLEDSECTIONS", {"SUBSECTIONID", "SUBSECTIONTITLE"}},
        {"TITLEDUSER", {"USERID", "CURRSTATE"}},
        {"TITLEDUSERADDRESS",
         {"USERADDRESSID", "USERID", "ATYPE", "ISCURRENT", "ISPREVIOUS", "ADDRESS", "CITY", "STATE",
          "ZIP"}},
        {"TITLEDUSERDISPUTEITEM",
         {"USERDISPUTEITEMID", "USERID", "USERBUREAUID", "ACCTNAME", "ACCTNO", "STATUSID", "QUEUEID",
          "RESOLVEDID", "DATEENTERED", "DATEDUE", "DATEHOLDDUE", "DATECOMPLETE", "DSPBUREAUNAME",
          "BUREAUID", "RPTMAIL", "STATUSTITLE", "QUEUETITLE", "RESOLVEDTITLE"}},
        {"TITLEDUSERPOSITIVEACCT",
         {"USERPACCOUNTID", "USERID", "NAME", "ACCTNO", "ACCTTYPETITLE", "STATUSTITLE", "STATUSID"}},
        {"LETTERSENDER",
         {"USERID", "FULLNAME", "ADDRESS", "CITY", "STATE", "ZIP", "PREVADDRESS", "PREVCITY", "PREVSTATE",
          "PREVZIP", "SSN", "BDATE", "PHONE"}},
        {"PRINTCREDITORCOMM",
         {"USERCREDITORCOMMID", "USERID", "USERCREDITORID", "LETTERID", "FULLNAME", "ADDRESS", "CITY",
          "STATE", "ZIP", "PHONE", "RCPNAME", "RCPCONTACT", "RCPADDRESS", "RCPCITY", "RCPSTATE", "RCPZIP",
          "ACCNODESCR", "DEBTTOTAL", "OFFERPCT", "OFFERAMOUNT", "PAYMENTAMT", "INSTALLMENTS",
          "LASTBILLDATE", "CHARGEAMT", "RQSTREASON1", "RQSTREASON2"}},
        {"PRINTPOSITIVEACCT",
         {"USERPACCOUNTID", "USERBUREAUID", "USERID", "FULLNAME", "ADDRESS", "CITY", "STATE", "ZIP",
          "PREVADDRESS", "PREVCITY", "PREVSTATE", "PREVZIP", "SSN", "BDATE", "PHONE", "RCPNAME",
          "RCPADDRESS", "RCPCITY", "RCPSTATE", "RCPZIP", "ACCTNAME", "ACCTADDRESS", "ACCTCITY", "ACCTSTATE",
          "ACCTZIP", "ACCTPHONE", "ACCTNO", "ACCTTYPE", "ITEMNAME"}},
        {"PRINTREPORTREQUEST",
         {"USERBUREAUID", "USERID", "FULLNAME", "ADDRESS", "CITY", "STATE", "ZIP", "PREVADDRESS",
          "PREVCITY", "PREVSTATE", "PREVZIP", "SSN", "BDATE", "PHONE", "RCPNAME", "RCPADDRESS", "RCPCITY",
          "RCPSTATE", "RCPZIP", "FEE", "FIRSTFORM", "SECONDFORM"}},
        {"PRINTUSERDISPUTE",
         {"LETTERID", "USERBUREAUID", "USERDISPUTEITEMID", "CURRENTQID", "USERID", "FULLNAME", "ADDRESS",
          "CITY", "STATE", "ZIP", "PREVADDRESS", "PREVCITY", "PREVSTATE", "PREVZIP", "SSN", "BDATE",
          "PHONE", "RCPNAME", "RCPCONTACT", "RCPADDRESS", "RCPCITY", "RCPSTATE", "RCPZIP",
          "REPORTSECTION", "ACCTNAME", "ACCTNO", "REASONLONG", "CONSUMERSTATEMENT", "DATEENTERED",
          "ITEMNAME", "FIRSTLETTERDATE"}},
        {"USERBRIEF", {"USERID", "Full Name"}},
        {"USERHISTORYJOINED", {"ID", "OPENTYPE", "HISTDATE", "TITLE", "USERID", "ITEMTYPE", "ITEMID"}},
        {"USERPRINTITEMHISTORY",
         {"USERID", "ITEMTYPE", "ITEMID", "USERPRINTHISTID", "TITLE", "RCPNAME", "BODY"}},
    };
    EXPECT_EQ(objects("view"), namesOf(columns));

    for (const auto& [view, names] : columns) {
        SCOPED_TRACE(view);
        // Order and exact spelling both count, including the space in USERBRIEF's "Full Name".
        EXPECT_EQ(columnNames("SELECT * FROM " + view), names);
    }
}

// A computed column has no declared type: the data layer then takes it from COLUMNTYPES, so
// every such column must be listed there (a date shown as text would sort and edit wrongly).
TEST_F(Views, EveryViewColumnHasAType)
{
    // The same eight type names the schema test allows for table columns.
    const std::set<std::string> known = {"INTEGER", "BOOLEAN", "DATETIME", "CURRENCY",
                                         "REAL",    "TEXT",    "LONGTEXT", "BLOB"};
    // A NULL TYPENAME becomes "" and fails, as does any name outside the list.
    for (const auto& row : rows("SELECT TYPENAME FROM COLUMNTYPES"))
        EXPECT_TRUE(known.count(row[0].value_or(""))) << row[0].value_or("NULL");

    for (const auto& view : objects("view")) {
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db(), ("SELECT * FROM " + view).c_str(), -1, &stmt, nullptr),
                  SQLITE_OK);
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const std::string name = sqlite3_column_name(stmt, i);
            SCOPED_TRACE(view + "." + name);
            // SQLite gives a declared type only for a column taken straight from a table column;
            // computed columns return NULL here, and only those need a COLUMNTYPES row, looked up
            // by the column's name.
            if (sqlite3_column_decltype(stmt, i) == nullptr) {
                EXPECT_TRUE(scalar("SELECT TYPENAME FROM COLUMNTYPES WHERE COLUMNNAME = '" + name + "'"));
            }
        }
        // Each statement is finalized before the next view is prepared, so none is left open.
        sqlite3_finalize(stmt);
    }
    // The history date is a date wherever it comes from.
    EXPECT_EQ(scalar("SELECT TYPENAME FROM COLUMNTYPES WHERE COLUMNNAME = 'histdate'"), "DATETIME");
}

class DisputeView : public DeliveredDatabase {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first so there is a database to insert into.
        DeliveredDatabase::SetUp();
        // Bureau 1 copied from a system bureau that takes mail, 2 and 3 typed in by hand.
        exec("INSERT INTO USERBUREAU (USERBUREAUID, USERID, BUREAUID, DSPBUREAUNAME) VALUES "
             "(1, 1, 2, 'Experian'), (2, 1, NULL, 'Local Bureau'), (3, 1, 0, 'Other Bureau')");
    }
};

TEST_F(DisputeView, ShowsEveryDisputeWithItsBureauAndTitles)
{
    struct Case {
        std::string bureauId;
        Row expected; // DSPBUREAUNAME, BUREAUID, RPTMAIL, STATUSTITLE, QUEUETITLE, RESOLVEDTITLE
    };
    // No status, queue or resolution is inserted, so every case shows the column defaults' titles.
    // Bureau 1 links to system bureau 2 and picks up its RPTMAIL of 1; bureau 2's NULL and bureau
    // 3's 0 match no system bureau, so RPTMAIL is NULL while BUREAUID keeps the stored value.
    const std::vector<Case> cases = {
        {"1", {"Experian", "2", "1", "On Track", "First Letter", "Not Resolved"}},
        {"2", {"Local Bureau", std::nullopt, std::nullopt, "On Track", "First Letter", "Not Resolved"}},
        {"3", {"Other Bureau", "0", std::nullopt, "On Track", "First Letter", "Not Resolved"}},
        // A bureau deleted after the dispute was filed: the dispute is still listed.
        {"99", {std::nullopt, std::nullopt, std::nullopt, "On Track", "First Letter", "Not Resolved"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("user bureau " + c.bureauId);
        // Cleared for each case so the view returns exactly the one dispute just inserted.
        exec("DELETE FROM USERDISPUTEITEM");
        exec("INSERT INTO USERDISPUTEITEM (USERID, USERBUREAUID, ACCTNAME) VALUES (1, " + c.bureauId
             + ", 'Acct')");
        EXPECT_EQ(rows("SELECT DSPBUREAUNAME, BUREAUID, RPTMAIL, STATUSTITLE, QUEUETITLE, RESOLVEDTITLE "
                       "FROM TITLEDUSERDISPUTEITEM WHERE USERID = 1"),
                  (std::vector<Row>{c.expected}));
    }
}

// The status sweep counts due and over-due disputes per title, "Due" before "Over Due".
TEST_F(DisputeView, CountsDueAndOverDueByTitle)
{
    // For user 1 this gives status 3 once, status 2 twice (under bureaus 2 and 1) and status 1
    // once; user 2's row is filtered out. Expected counts are therefore Due 2 and Over Due 1, even
    // though the two Due rows are under different bureaus.
    exec("INSERT INTO USERDISPUTEITEM (USERID, USERBUREAUID, STATUSID) VALUES "
         "(1, 1, 3), (1, 2, 2), (1, 1, 2), (1, 1, 1), (2, 1, 2)");
    EXPECT_EQ(rows("SELECT STATUSTITLE,COUNT(*) FROM TITLEDUSERDISPUTEITEM WHERE STATUSID in (2,3) "
                   "AND USERID = 1 GROUP BY STATUSTITLE"),
              (std::vector<Row>{{"Due", "2"}, {"Over Due", "1"}}));
}

TEST_F(Views, UserBriefJoinsTheNames)
{
    // Parts are joined with single spaces, and a NULL or empty part is skipped together with its
    // space: Bob with no middle name gives "Bob Ray", Cy with an empty one gives "Cy Dole", and a
    // NULL first name leaves "Solo".
    exec("INSERT INTO [USER] (USERID, FIRSTNAME, MIDDLENAME, LASTNAME) VALUES "
         "(1, 'Ann', 'Q', 'Lee'), (2, 'Bob', NULL, 'Ray'), (3, 'Cy', '', 'Dole'), (4, NULL, NULL, 'Solo')");
    EXPECT_EQ(rows("SELECT USERID, \"Full Name\" FROM USERBRIEF ORDER BY USERID"),
              (std::vector<Row>{{"1", "Ann Q Lee"}, {"2", "Bob Ray"}, {"3", "Cy Dole"}, {"4", "Solo"}}));
}

TEST_F(Views, UserAddressesAndCurrentState)
{
    exec("INSERT INTO [USER] (USERID, LASTNAME) VALUES (1, 'A'), (2, 'B')");
    // ISCURRENT 1 gives ATYPE "Current", ISPREVIOUS 1 gives "Last", neither gives "Old". STATE is
    // the abbreviation, and an address with no state is still listed, with a NULL state.
    exec("INSERT INTO USERADDRESS (USERADDRESSID, USERID, ISCURRENT, ISPREVIOUS, STATEID) VALUES "
         "(1, 1, 0, 1, (SELECT STATEID FROM STATE WHERE ABRV = 'OH')), "
         "(2, 1, 1, 0, (SELECT STATEID FROM STATE WHERE ABRV = 'TX')), "
         "(3, 1, 0, 0, NULL), "
         "(4, 2, 0, 0, (SELECT STATEID FROM STATE WHERE ABRV = 'NY'))");
    // User 2's only address is not current, so CURRSTATE is NULL, while user 1 takes TX from
    // address 2.
    EXPECT_EQ(rows("SELECT USERADDRESSID, ATYPE, STATE FROM TITLEDUSERADDRESS ORDER BY USERADDRESSID"),
              (std::vector<Row>{{"1", "Last", "OH"}, {"2", "Current", "TX"}, {"3", "Old", std::nullopt},
                                {"4", "Old", "NY"}}));
    // The exemptions tool finds the state of the current address by its abbreviation.
    EXPECT_EQ(rows("SELECT USERID, CURRSTATE FROM TITLEDUSER ORDER BY USERID"),
              (std::vector<Row>{{"1", "TX"}, {"2", std::nullopt}}));
}

TEST_F(Views, PositiveAccountsShowTypeAndStatus)
{
    // Type 77 has no POSITIVEACCOUNTTYPE row; the account is still listed with a NULL type title.
    exec("INSERT INTO USERPOSITIVEACCT (USERID, NAME, ACCTTYPEID, STATUSID) VALUES "
         "(1, 'Card', 1, 1), (1, 'Car', 2, 2), (1, 'Odd', 77, 1)");
    EXPECT_EQ(rows("SELECT NAME, ACCTTYPETITLE, STATUSTITLE, STATUSID FROM TITLEDUSERPOSITIVEACCT "
                   "ORDER BY USERPACCOUNTID"),
              (std::vector<Row>{{"Card", "Credit Card", "Letter Not Printed", "1"},
                                {"Car", "Auto Loan", "Letter Printed", "2"},
                                {"Odd", std::nullopt, "Letter Not Printed", "1"}}));
}

TEST_F(Views, LetterSectionsIncludeCreditorLettersAndOrderLetters)
{
    EXPECT_EQ(scalar("SELECT SUBSECTIONTITLE FROM TITLEDSECTIONS WHERE SUBSECTIONID = 320"), "Creditors");
    exec("DELETE FROM LETTER"); // in place of the shipped letters, a few that show the order
    // Inserted out of id order to show that SEQ numbers letters by LETTERID within each section:
    // 320 holds 2, 3 and 5 as 1, 2 and 3, and 310's only letter is 1. Section 12345 has no title,
    // so its letter is listed with a NULL SECTIONTITLE.
    exec("INSERT INTO LETTER (LETTERID, SECTIONID, TITLE) VALUES "
         "(5, 320, 'E'), (2, 320, 'B'), (9, 310, 'X'), (3, 320, 'C'), (40, 12345, 'Lost')");
    EXPECT_EQ(rows("SELECT LETTERID, SECTIONTITLE, TITLE, SEQ FROM TITLEDLETTERS ORDER BY SECTIONID, SEQ"),
              (std::vector<Row>{{"9", "Bureau Disputes", "X", "1"},
                                {"2", "Creditors", "B", "1"},
                                {"3", "Creditors", "C", "2"},
                                {"5", "Creditors", "E", "3"},
                                {"40", std::nullopt, "Lost", "1"}}));
}

// An item's history lists its own lines and the letters printed for it, and nothing of other
// items; a printed letter opens by its print-history key.
TEST_F(Views, ItemHistoryJoinsLinesAndPrintedLetters)
{
    // Only the first line is item 10 as a DISPUTE; the second belongs to item 11, and the third is
    // item 10 as a BUREAU, so neither of those may appear in item 10's dispute history.
    exec("INSERT INTO USERHISTORY (USERID, ITEMID, TYPE, TITLE, ITEMDATE) VALUES "
         "(1, 10, 'DISPUTE', 'Dispute Added', '2026-01-02 09:00:00'), "
         "(1, 11, 'DISPUTE', 'Dispute Added', '2026-01-02 09:05:00'), "
         "(1, 10, 'BUREAU', 'Bureau Added', '2026-01-01 08:00:00')");
    exec("INSERT INTO USERPRINTHIST (USERPRINTHISTID, USERID, BODY, TITLE, ITEMTYPE, RCPNAME, PRINTDATE) "
         "VALUES (5, 1, X'7B5C72746631207D', 'First Dispute Letter', 'DISPUTE', 'Experian', "
         "'2026-01-03 10:00:00')");
    // Columns in order: print-history key, item id, item type. One printed letter is linked to
    // bureau 3 and disputes 10 and 11.
    exec("INSERT INTO USERPRINTHISTITEM VALUES (5, 3, 'BUREAU'), (5, 10, 'DISPUTE'), (5, 11, 'DISPUTE')");

    // The printed letter appears as a row whose ID is the print-history key, with OPENTYPE
    // USERPRINTHIST, its print date, and "Letter Printed: " before its title; the history line
    // keeps its own ID and OPENTYPE USERHISTORY. Sorting newest first puts the letter, printed a
    // day later, before it.
    EXPECT_EQ(rows("SELECT ID, OPENTYPE, HISTDATE, TITLE FROM USERHISTORYJOINED WHERE USERID = 1 "
                   "AND ITEMTYPE = 'DISPUTE' AND ITEMID = 10 ORDER BY HISTDATE DESC"),
              (std::vector<Row>{{"5", "USERPRINTHIST", "2026-01-03 10:00:00", "Letter Printed: First Dispute Letter"},
                                {"1", "USERHISTORY", "2026-01-02 09:00:00", "Dispute Added"}}));

    // The stored letter comes back byte for byte, with its recipient, for attaching.
    EXPECT_EQ(rows("SELECT USERPRINTHISTID, TITLE, RCPNAME, BODY FROM USERPRINTITEMHISTORY "
                   "WHERE USERID = 1 AND ITEMTYPE = 'DISPUTE' AND ITEMID = 11"),
              (std::vector<Row>{{"5", "First Dispute Letter", "Experian", "{\\rtf1 }"}}));
    // Item 3 is linked only as a BUREAU, so asking for it as a DISPUTE gives no rows.
    EXPECT_TRUE(rows("SELECT * FROM USERPRINTITEMHISTORY WHERE ITEMTYPE = 'DISPUTE' AND ITEMID = 3").empty());
}

} // namespace
} // namespace tsln::test
