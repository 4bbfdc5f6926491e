#include "tests/resources/DeliveredDatabase.h"

#include <sstream>

namespace tsln::test {
namespace {

using Reference = DeliveredDatabase;

// Rows the program uses by id (titles shown, looked up or written into history).
TEST_F(Reference, ConstantRowsHoldTheirTitles)
{
    struct Case {
        std::string table;
        std::string key;
        int id;
        std::string title;
    };
    const std::vector<Case> cases = {
        {"DISPUTESTATUS", "STATUSID", 1, "On Track"},
        {"DISPUTESTATUS", "STATUSID", 2, "Due"},
        {"DISPUTESTATUS", "STATUSID", 3, "Over Due"},
        {"DISPUTESTATUS", "STATUSID", 4, "On Hold"},
        {"DISPUTESTATUS", "STATUSID", 5, "Resolved"},
        {"RESOLVED", "RESOLVEDID", 1, "Not Resolved"},
        {"RESOLVED", "RESOLVEDID", 2, "Favorably"},
        {"RESOLVED", "RESOLVEDID", 3, "Unfavorably"},
        {"QUEUE", "QUEUEID", 1, "First Letter"},
        {"QUEUE", "QUEUEID", 2, "Follow Up Letter"},
        {"QUEUE", "QUEUEID", 3, "Demand Letter"},
        {"QUEUE", "QUEUEID", 4, "FTC Letter"},
        {"QUEUE", "QUEUEID", 5, "Consumer Statement"},
        {"QUEUE", "QUEUEID", 6, "Resolved"},
        {"POSACCTSTATUS", "POSACCTSTATUSID", 1, "Letter Not Printed"},
        {"POSACCTSTATUS", "POSACCTSTATUSID", 2, "Letter Printed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table + " " + std::to_string(c.id));
        // Compared in binary: the status bar matches "Due" and "Over Due" exactly.
        EXPECT_EQ(scalar("SELECT TITLE FROM " + c.table + " WHERE " + c.key + " = " + std::to_string(c.id)),
                  c.title);
    }
    for (const std::string table : {"DISPUTESTATUS", "RESOLVED", "QUEUE", "POSACCTSTATUS"}) {
        SCOPED_TRACE(table);
        int count = 0;
        for (const auto& c : cases)
            count += c.table == table;
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + table), std::to_string(count));
    }
}

// Print Pending looks up one letter for every queue a dispute can enter while it needs
// printing (2 to 5 by Next, 6 by a resolution with a consumer statement), none for queue 1.
// The letters must not be ones the other features own (1-6 creditor, 12-15 wizards).
TEST_F(Reference, EveryPrintingQueueHasOneLetter)
{
    EXPECT_EQ(rows("SELECT QUEUEID, LETTERID FROM QUEUELETTERS ORDER BY QUEUEID"),
              (std::vector<Row>{{"2", "7"}, {"3", "8"}, {"4", "9"}, {"5", "10"}, {"6", "11"}}));
}

TEST_F(Reference, ListsOfferedInTheDialogs)
{
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM STATE"), "51");
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT ABRV) FROM STATE WHERE length(ABRV) = 2 AND ABRV = upper(ABRV)"), "51");
    EXPECT_EQ(scalar("SELECT NAME FROM STATE WHERE ABRV = 'DC'"), "District of Columbia");

    for (const std::string table : {"CREDITREPORTSECTION", "POSITIVEACCOUNTTYPE", "FORMSOFID"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + table + " WHERE TITLE IS NULL OR TITLE = '' OR SEQ IS NULL"), "0");
        EXPECT_NE(scalar("SELECT COUNT(*) FROM " + table), "0");
    }
}

// The nationwide bureaus take mail, and every address block is complete: copying one into a
// user's bureau must give a letter a full address.
TEST_F(Reference, BureausHaveCompleteAddresses)
{
    EXPECT_EQ(rows("SELECT NAME, RPTMAIL FROM BUREAU ORDER BY NAME"),
              (std::vector<Row>{{"Equifax Information Services LLC", "1"}, {"Experian", "1"},
                                {"TransUnion LLC", "1"}}));
    for (const std::string block : {"RPT", "DSP", "PST"}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM BUREAU B JOIN STATE S ON S.STATEID = B." + block + "STATEID "
                         "WHERE B." + block + "ADDRESS <> '' AND B." + block + "CITY <> '' AND length(B." + block
                         + "ZIP) = 5 AND B." + block + "PHONE GLOB '[0-9][0-9][0-9]-[0-9][0-9][0-9]-[0-9][0-9][0-9][0-9]'"),
                  "3");
    }
}

// Each report section offers reasons and statements to pick from; a statement stays within
// the 100 words a bureau has to accept into a file.
TEST_F(Reference, LibraryCoversEverySection)
{
    for (const std::string table : {"DISPUTEREASONLONG", "CONSUMERSTATEMENT"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM CREDITREPORTSECTION C WHERE NOT EXISTS "
                         "(SELECT 1 FROM " + table + " T WHERE T.REPORTSECTIONID = C.CREDITREPORTSECTIONID)"),
                  "0");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + table + " WHERE TRIM(COALESCE(TITLE, '')) = '' "
                         "OR TRIM(COALESCE(DESCR, '')) = '' OR REPORTSECTIONID NOT IN "
                         "(SELECT CREDITREPORTSECTIONID FROM CREDITREPORTSECTION)"),
                  "0");
    }
    for (const auto& row : rows("SELECT TITLE, DESCR FROM CONSUMERSTATEMENT")) {
        std::istringstream words(*row[1]);
        int count = 0;
        for (std::string w; words >> w;)
            ++count;
        EXPECT_LE(count, 100) << *row[0];
    }
}

} // namespace
} // namespace tsln::test
