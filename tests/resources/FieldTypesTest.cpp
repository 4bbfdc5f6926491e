/*
 * Checks, through the program's own data layer, that columns of the delivered tables and saved
 * views come out with the field type the program relies on, and for some the size too. The test
 * opens a Connection on the very file the fixture built. For each case it runs SELECT * on the
 * source with a fresh Query, finds the column by name and compares DataType, and Size where one is
 * given. Since the tables start empty, the types must come from the column declarations and the
 * COLUMNTYPES map alone.
 */
#include "tests/resources/DeliveredDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace tsln::test {
namespace {

using FieldTypes = DeliveredDatabase;
using tsln::db::FieldType;

// The program reads every saved query through its data layer: a column's field type, from
// its declared type or the COLUMNTYPES map, decides how grids show it and editors write it.
TEST_F(FieldTypes, SavedQueriesAndTablesGiveTheirFieldTypes)
{
    // A size of 0 means the case does not check the size.
    struct Case {
        std::string source;
        std::string column;
        FieldType type;
        int size;
    };
    const std::vector<Case> cases = {
        {"USERHISTORYJOINED", "ID", FieldType::Integer, 0},
        {"USERHISTORYJOINED", "OPENTYPE", FieldType::String, 0},
        {"USERHISTORYJOINED", "HISTDATE", FieldType::DateTime, 0},
        {"USERHISTORYJOINED", "TITLE", FieldType::String, 0},
        {"TITLEDUSERDISPUTEITEM", "RPTMAIL", FieldType::Boolean, 0},
        {"TITLEDUSERDISPUTEITEM", "DATEDUE", FieldType::DateTime, 0},
        {"TITLEDUSERDISPUTEITEM", "QUEUEID", FieldType::Integer, 0},
        {"TITLEDUSERDISPUTEITEM", "STATUSTITLE", FieldType::String, 0},
        {"USERPRINTITEMHISTORY", "BODY", FieldType::Bytes, 0},
        {"TITLEDLETTERS", "SEQ", FieldType::Integer, 0},
        {"USERBRIEF", "Full Name", FieldType::String, 0},
        {"TITLEDUSER", "CURRSTATE", FieldType::String, 2},
        {"TITLEDUSERADDRESS", "ATYPE", FieldType::String, 0},
        {"TITLEDUSERADDRESS", "ISCURRENT", FieldType::Boolean, 0},
        {"TITLEDUSERADDRESS", "ZIP", FieldType::String, 10},
        {"TITLEDDISPUTEREASONLONG", "DESCR", FieldType::Memo, 0},
        {"USERBUREAU", "FEE", FieldType::Currency, 0},
        {"USERCREDITORCOMM", "LASTBILLDATE", FieldType::DateTime, 0},
        {"LETTER", "BODY", FieldType::Bytes, 0},
        // The letters' views: dates stay dates and money stays money for the format functions.
        {"PRINTUSERDISPUTE", "BDATE", FieldType::DateTime, 0},
        {"PRINTUSERDISPUTE", "FULLNAME", FieldType::String, 0},
        {"PRINTUSERDISPUTE", "REASONLONG", FieldType::Memo, 0},
        {"PRINTCREDITORCOMM", "LASTBILLDATE", FieldType::DateTime, 0},
        {"PRINTCREDITORCOMM", "OFFERAMOUNT", FieldType::Currency, 0},
        {"PRINTCREDITORCOMM", "INSTALLMENTS", FieldType::Integer, 0},
        {"PRINTREPORTREQUEST", "FEE", FieldType::Currency, 0},
        {"PRINTREPORTREQUEST", "RCPSTATE", FieldType::String, 2},
        {"PRINTPOSITIVEACCT", "BDATE", FieldType::DateTime, 0},
        {"LETTER", "SYSTEMLETTER", FieldType::Boolean, 0},
        {"DOCUMENT", "TITLE", FieldType::String, 50},
        {"DOCUMENT", "BODY", FieldType::Memo, 0},
    };
    // The path is read from the fixture's own handle for its "main" schema, so the data layer
    // opens the same database on a second connection.
    const auto connection = db::Connection::openExisting(QString::fromUtf8(sqlite3_db_filename(db(), "main")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + "." + c.column);
        // A new Query for each case, so nothing carries over from the previous source.
        db::Query query(connection.get());
        query.SetSQL({QString::fromStdString("SELECT * FROM " + c.source)});
        query.Open(); // no rows: the types come from the columns alone
        // Names are matched exactly as written, spaces included, as in USERBRIEF's "Full Name".
        const db::Field* field = query.FieldByName(QString::fromStdString(c.column));
        EXPECT_EQ(field->DataType(), c.type);
        // The size is checked only for string columns whose length is fixed in the schema, such as
        // a two-letter state or a ten-character ZIP.
        if (c.size > 0) {
            EXPECT_EQ(field->Size(), c.size);
        }
    }
}

} // namespace
} // namespace tsln::test
