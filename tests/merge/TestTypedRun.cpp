// A kept template runs as decoded instructions; the same template run record by record must give
// the same letter, byte for byte, and the same errors.

#include "MergeTestSupport.h"

#include "merge/mgmemdataset.h"
#include "merge/compile/mgprogram.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace mg;
using namespace mgtest;

namespace
{

// Fresh data sets for every merge: scans leave them where they end.
struct Data {
    TMgMemDataSet a { "a",
        { { "NAME", TMgFieldType::ftString }, { "CITY", TMgFieldType::ftString },
            { "N", TMgFieldType::ftInteger }, { "D", TMgFieldType::ftDate }, { "B", TMgFieldType::ftBoolean },
            { "EMPTY", TMgFieldType::ftString }, { "TOTAL", TMgFieldType::ftFloat },
            { "MEMO", TMgFieldType::ftMemo } } };
    TMgMemDataSet b { "b",
        { { "ITEM", TMgFieldType::ftString }, { "QTY", TMgFieldType::ftInteger },
            { "PRICE", TMgFieldType::ftFloat } } };
    TMgMemDataSet c { "c", { { "X", TMgFieldType::ftString } } };
    TMgMemDataSet e { "e", { { "X", TMgFieldType::ftString }, { "F", TMgFieldType::ftFloat } } };
    // Rows enough for a scan to run most of them in its row loop: texts plain and to escape, nulls,
    // amounts and reals whose sums read back as numbers and some whose do not.
    TMgMemDataSet r { "r",
        { { "T", TMgFieldType::ftString }, { "N", TMgFieldType::ftInteger },
            { "M", TMgFieldType::ftCurrency }, { "F", TMgFieldType::ftFloat },
            { "D", TMgFieldType::ftDate } } };
    TMgMemDataSet q { "q", { { "N", TMgFieldType::ftInteger } } }; // a text that is no number
    TMgMemDataSet big { "big", { { "T", TMgFieldType::ftString } } };

    Data()
    {
        a.AppendRow(
            { std::string("Ann {x}\\ Lee  "), std::string("\xC5\x81\xC3\xB3\x64\xC5\xBA \xE6\x9D\x8E"),
                int64_t { 3 }, 45000.0, true, std::nullopt, 1234.5, std::string("line one\r\nline\ttwo") });
        b.AppendRow({ std::string("Card"), int64_t { 1 }, 10.25 });
        b.AppendRow({ std::string("Loan {2}"), int64_t { 4 }, 900.0 });
        b.AppendRow({ std::string("   "), std::nullopt, std::nullopt });
        c.AppendRow({ std::string("x1") });
        c.AppendRow({ std::string("x2") });
        r.AppendRow({ std::string("Card"), int64_t { 1 }, 10.25, 0.5, 45000.0 });
        r.AppendRow({ std::string("Loan {2}"), int64_t { 4 }, 900.0, 1.0 / 3.0, 45001.0 });
        r.AppendRow({ std::string("  "), std::nullopt, std::nullopt, std::nullopt, std::nullopt });
        r.AppendRow({ std::string("Tab\there"), int64_t { 0 }, 0.0, -2.75, 45002.0 });
        r.AppendRow({ std::string("\xC5\x81\xC3\xB3\x64\xC5\xBA"), int64_t { -3 }, -15.5, 1e-9, 45003.0 });
        r.AppendRow({ std::string("back\\slash "), int64_t { 7 }, 1234.05, 0.1, std::nullopt });
        r.AppendRow({ std::string("x"), int64_t { 2 }, 0.1, 0.2, 45004.0 });
        r.AppendRow({ std::string("y"), int64_t { 9 }, 0.2, 0.7, 45005.0 });
        r.AppendRow({ std::string("last"), int64_t { 3 }, 99999.99, 1e15, 45006.0 });
        q.AppendRow({ int64_t { 1 } });
        q.AppendRow({ int64_t { 5 } });
        q.AppendRow({ int64_t { 0 } });
        q.AppendRow({ std::string("abc") });
        q.AppendRow({ int64_t { 2 } });
        big.AppendRow({ std::string(3000, 'v') });
        big.AppendRow({ std::string("short") });
        big.AppendRow({ std::string(5000, 'w') + "{}" });
        big.AppendRow({ std::string(1000, 'u') });
    }
    std::vector<TMgDataSet*> sets() { return { &a, &b, &c, &e, &r, &q, &big }; }
};

std::string mergeOrError(TMgRTF& rtf, const TempDir& dir, const std::string& body)
{
    Data data;
    try {
        return mergeText(rtf, dir, "{\\rtf1 " + body + "}", data.sets());
    } catch (const std::exception& error) {
        return std::string("error: ") + error.what();
    }
}

struct Case {
    const char* name;
    std::string body;
    bool clearMissed = false;
};

// Functions whose results are a picture and an RTF stream; a call's result kinds each write their
// own way.
std::shared_ptr<TMgUDFList> pictureAndStreamFunctions()
{
    auto functions = std::make_shared<TMgUDFList>();
    functions->AddFunction("SEAL", 1, 1, TMgUDFResultType::udfrTPicture,
        [](TMgEvalContext&, const TMgUDFArgs& args, int, TMgArg& result) {
            result.Picture->Bytes = args[0].Variable->GetAsString();
        });
    functions->AddFunction("BODY", 1, 1, TMgUDFResultType::udfrTMemoryStream,
        [](TMgEvalContext&, const TMgUDFArgs& args, int, TMgArg& result) {
            const TMgArg& text = args[0];
            result.Stream->Bytes
                = "{\\i " + (text.IsField() ? text.Field->AsString() : text.Variable->GetAsString()) + "}";
        });
    return functions;
}

const Case kCases[] = {
    { "plain fields of every type",
        "\\\\a.NAME\\\\|\\\\a.CITY\\\\|\\\\a.N\\\\|\\\\a.D\\\\|\\\\a.B\\\\|\\\\a.EMPTY\\\\|\\\\a.TOTAL\\\\|"
        "\\\\a.MEMO\\\\|\\\\a:NAME\\\\" },
    { "number formats of every field in every row, with codes",
        "\\\\SCAN(b)\\\\[\\\\b.ITEM\\\\|\\\\FNUM(b.PRICE,10:3)\\\\|\\\\FFIX({\\b b.QTY},4:0)\\\\|"
        "\\\\FCUR(b.PRICE)\\\\|\\\\FCUR(b.ITEM)\\\\|\\\\FNUM(a.TOTAL)\\\\|\\\\a.EMPTY\\\\]\\\\ENDSCAN\\\\" },
    { "fields with codes and formats",
        "{\\b \\\\a.{\\i NA}ME\\\\} \\\\FCUR(a.TOTAL)\\\\ \\\\FDTM(a.D,'mm/dd/yyyy')\\\\ "
        "\\\\UPPER(a.NAME)\\\\" },
    { "missing fields and aliases", "[\\\\a.NOPE\\\\][\\\\z.NAME\\\\][\\\\a.NO{\\b PE}\\\\][\\\\NOVAR\\\\]" },
    { "missing fields and aliases cleared",
        "[\\\\a.NOPE\\\\][\\\\z.NAME\\\\][\\\\a.NO{\\b PE}\\\\][\\\\NOVAR\\\\]", true },
    { "nested conditions",
        "\\\\IF(a.N>1)\\\\<\\\\IF(a.N>5)\\\\big\\\\ELSIF(a.N>2)\\\\mid "
        "\\\\a.NAME\\\\\\\\ELSE\\\\low\\\\ENDIF\\\\>"
        "\\\\ELSE\\\\small\\\\ENDIF\\\\ \\\\IF(a.N>9)\\\\{\\b no\\\\ENDIF\\\\} end" },
    { "scan with entry, footer and a condition per row",
        "\\\\SCAN(b)\\\\H\\\\SCANENTRY\\\\[\\\\b.ITEM\\\\ "
        "\\\\IF(b.QTY>1)\\\\many\\\\ELSE\\\\one\\\\ENDIF\\\\]"
        "\\\\SCANFOOTER\\\\F\\\\ENDSCAN\\\\." },
    { "scan totals in a table",
        "\\\\SCAN(b),SUM(b.PRICE,total)\\\\\\par\r\n\\trowd\\cellx2000\\pard\\intbl \\\\b.ITEM\\\\\\cell "
        "\\\\FCUR(b.PRICE)\\\\\\cell\\row\r\n\\\\ENDSCAN\\\\\\par total \\\\FCUR(total)\\\\" },
    { "scan while a condition holds",
        "\\\\VAR(i)\\\\\\\\SET(i,0)\\\\\\\\SCAN(),while(i<3)\\\\\\\\SET(i,i+1)\\\\<\\\\i\\\\ \\\\a.NAME\\\\>"
        "\\\\ENDSCAN\\\\" },
    { "nested scans",
        "\\\\SCAN(b)\\\\(\\\\b.ITEM\\\\:\\\\SCAN(c)\\\\\\\\c.X\\\\,\\\\ENDSCAN\\\\)\\\\ENDSCAN\\\\" },
    { "empty data sets",
        "\\\\SCAN(e)\\\\[\\\\e.X\\\\]\\\\ENDSCAN\\\\ \\\\SCAN(e),noeof\\\\{\\b [\\\\e.X\\\\]}\\\\ENDSCAN\\\\ "
        "after \\\\e.X\\\\" },
    { "a field after its scan ended", "\\\\SCAN(b)\\\\x\\\\ENDSCAN\\\\[\\\\b.{\\b ITEM}\\\\]" },
    { "a chain in every row, a page between passes",
        "\\\\SCAN(b),page\\\\<\\\\IF(b.QTY=1)\\\\one\\\\ELSIF(b.QTY=4)\\\\four {\\b \\\\b.ITEM\\\\}"
        "\\\\ELSE\\\\none\\\\ENDIF\\\\>\\\\ENDSCAN\\\\" },
    { "a pass that leaves a group open", "\\\\SCAN(b)\\\\{\\b \\\\b.ITEM\\\\\\\\ENDSCAN\\\\}" },
    { "a branch not shown holding scans and branches",
        "[\\\\IF(a.N>9)\\\\{\\i \\\\SCAN(b)\\\\x\\\\IF(b.QTY>1)\\\\y\\\\ENDIF\\\\\\\\ENDSCAN\\\\"
        "\\\\ELSE\\\\\\\\SCAN(c)\\\\\\\\c.X\\\\\\\\ENDSCAN\\\\\\\\ENDIF\\\\]" },
    { "text runs before every kind of instruction",
        "t\\\\a.NAME\\\\t\\\\IF(a.N>1)\\\\t\\\\a.N*2\\\\t\\\\ELSE\\\\t\\\\ENDIF\\\\t"
        "\\\\SCAN(b)\\\\t\\\\SCANENTRY\\\\t\\\\IF(b.QTY>1)\\\\t\\\\ENDIF\\\\t\\\\SCANFOOTER\\\\t"
        "\\\\ENDSCAN\\\\t\\\\SCAN(c)\\\\t\\\\c.X\\\\t\\\\ENDSCAN\\\\t" },
    { "rows passing over branches that hold chains and scans",
        "\\\\SCAN(b)\\\\<\\\\IF(b.QTY>1)\\\\{\\\\IF(b.PRICE>100)\\\\big\\\\ELSIF(b.PRICE>10)\\\\mid"
        "\\\\ELSE\\\\low\\\\ENDIF\\\\\\\\SCAN(c)\\\\\\\\c.X\\\\\\\\ENDSCAN\\\\}"
        "\\\\ELSIF(b.QTY=1)\\\\one \\\\IF(b.PRICE>10)\\\\dear\\\\ENDIF\\\\"
        "\\\\ELSE\\\\\\\\IF(b.ITEM='x')\\\\x\\\\ELSE\\\\none\\\\ENDIF\\\\\\\\ENDIF\\\\>"
        "\\\\ENDSCAN\\\\" },
    { "branches in a scan with no rows and after it",
        "\\\\SCAN(e)\\\\\\\\IF(e.X='a')\\\\a\\\\ELSE\\\\b\\\\ENDIF\\\\\\\\ENDSCAN\\\\"
        "[\\\\IF(a.N>9)\\\\x\\\\ELSIF(a.N>8)\\\\y\\\\ELSE\\\\z\\\\ENDIF\\\\]" },
    { "a scan of an unknown alias", "\\\\SCAN(q)\\\\x\\\\ENDSCAN\\\\" },
    { "an IF without its end", "\\\\IF(a.N>1)\\\\x" },
    { "calls writing text, numbers and nothing, with codes",
        "\\\\VAR(i)\\\\\\\\SET(i,{\\b 2})\\\\[\\\\i*3\\\\][\\\\UPPER({\\i a.NAME})\\\\]"
        "[\\\\FCUR(a.TOTAL*2)\\\\][\\\\a.N+a.TOTAL\\\\]" },
    { "calls as conditions and inside branches",
        "\\\\IF(UPPER(a.NAME)='X')\\\\\\\\LOWER(a.CITY)\\\\\\\\ELSIF(a.N*2=6)\\\\[\\\\a.N+1\\\\]"
        "\\\\IF(a.B)\\\\\\\\LOWER(a.NAME)\\\\\\\\ENDIF\\\\\\\\ELSE\\\\no\\\\ENDIF\\\\" },
    { "calls in scan bodies and in their branches",
        "\\\\SCAN(b),SUM(b.PRICE,t)\\\\<\\\\IF(b.QTY>1)\\\\\\\\b.QTY*b.PRICE\\\\\\\\ELSE\\\\"
        "\\\\UPPER(b.ITEM)\\\\\\\\ENDIF\\\\ \\\\t\\\\>\\\\SCAN(c)\\\\\\\\LOWER(c.X+b.ITEM)\\\\"
        "\\\\ENDSCAN\\\\\\\\ENDSCAN\\\\ \\\\FCUR(t)\\\\" },
    { "calls in a branch not shown and in an empty scan",
        "\\\\IF(a.N>9)\\\\\\\\UPPER(a.NAME)\\\\\\\\ENDIF\\\\\\\\SCAN(e)\\\\\\\\UPPER(e.X)\\\\"
        "\\\\ENDSCAN\\\\|\\\\SCAN(e),noeof\\\\[\\\\LOWER(e.X)\\\\]\\\\ENDSCAN\\\\" },
    { "calls of missing fields",
        "[\\\\UPPER(a.NOPE)\\\\]\\\\SCAN(b)\\\\\\\\LOWER(b.NOPE)\\\\\\\\ENDSCAN\\\\" },
    { "calls writing pictures and streams",
        "[\\\\SEAL('junk')\\\\][\\\\SEAL({\\b ''})\\\\][\\\\BODY(a.NAME)\\\\]"
        "\\\\SCAN(b)\\\\\\\\BODY({\\b b.ITEM})\\\\\\\\ENDSCAN\\\\" },
    { "a call of an unknown function",
        "[\\\\NOSUCH(a.NAME)\\\\]\\\\SCAN(b)\\\\\\\\NOSUCH(1)\\\\\\\\ENDSCAN\\\\" },
    // Text runs and table marks of a row are copied as one stretch of the template; a jump may land
    // inside one, and a row's end moves to the next row and back.
    { "table rows in scans of many, one and no rows",
        "\\\\SCAN(b)\\\\\\par\r\n\\trowd\\cellx100\\cellx200\r\n\\pard\\intbl \\\\b.ITEM\\\\\\cell "
        "\\\\b.QTY\\\\\\cell\\row\r\n\\\\ENDSCAN\\\\\\pard after\\par "
        "\\\\SCAN(a)\\\\\\trowd\\cellx1\\pard\\intbl[\\\\a.NAME\\\\]\\cell\\row\\\\ENDSCAN\\\\|"
        "\\\\SCAN(e)\\\\\\trowd\\cellx1\\pard\\intbl[\\\\e.X\\\\]\\cell\\row\\\\ENDSCAN\\\\ end" },
    { "a table row as a scan's entry and footer",
        "\\\\SCAN(c)\\\\\\trowd\\cellx9\\intbl H\\cell\\row\\\\SCANENTRY\\\\\\trowd\\cellx9\\intbl "
        "\\\\c.X\\\\\\cell\\row\\\\SCANFOOTER\\\\\\trowd\\intbl F\\cell\\row\\\\ENDSCAN\\\\\\pard ." },
    { "a branch as the last thing of a row",
        "\\\\SCAN(b)\\\\\\\\IF(b.QTY>1)\\\\many\\\\ELSE\\\\one\\\\ENDIF\\\\\\\\ENDSCAN\\\\|"
        "\\\\SCAN(b)\\\\\\\\IF(b.QTY>1)\\\\\\\\b.ITEM\\\\\\\\ENDIF\\\\\\\\ENDSCAN\\\\" },
    { "a row's table marks around fields and branches",
        "\\\\SCAN(b)\\\\\\trowd\\\\b.ITEM\\\\\\intbl\\\\IF(b.QTY>1)\\\\\\row\\trowd x\\\\ELSE\\\\\\row "
        "y\\\\ENDIF\\\\\\cell\\row\\\\ENDSCAN\\\\" },
    { "chains of every part in scans of scans",
        "\\\\SCAN(c)\\\\[\\\\SCAN(b)\\\\(\\\\IF(b.QTY=1)\\\\a "
        "\\\\c.X\\\\\\\\ELSIF(b.QTY=4)\\\\b\\\\ELSIF(b.QTY>9)"
        "\\\\z\\\\ELSE\\\\c\\\\ENDIF\\\\)\\\\ENDSCAN\\\\]\\\\ENDSCAN\\\\" },
    { "noeof scans of no, one and many rows holding branches",
        "\\\\SCAN(e),noeof\\\\<\\\\IF(e.X='')\\\\blank\\\\ELSE\\\\x\\\\ENDIF\\\\>\\\\ENDSCAN\\\\|"
        "\\\\SCAN(a),noeof\\\\<\\\\IF(a.N>1)\\\\\\\\a.N\\\\\\\\ENDIF\\\\>\\\\ENDSCAN\\\\|"
        "\\\\SCAN(b),noeof\\\\<\\\\IF(b.QTY>1)\\\\\\\\b.QTY\\\\\\\\ELSE\\\\-\\\\ENDIF\\\\>\\\\ENDSCAN\\\\" },
    { "branches not shown whose ends are followed by text and marks",
        "\\\\SCAN(b)\\\\\\\\IF(b.QTY>9)\\\\{\\b x}\\\\ENDIF\\\\\\trowd t\\\\IF(b.QTY<0)\\\\y\\\\ELSE\\\\{\\i "
        "\\\\ENDIF\\\\\\row}\\\\ENDSCAN\\\\" },
    { "a total and a condition per table row, the total after",
        "\\\\SCAN(b),SUM(b.PRICE,total)\\\\\\par\r\n\\trowd\\cellx2600\\cellx9300\r\n\\pard\\intbl "
        "\\\\b.ITEM\\\\\\cell \\qr \\\\FCUR(b.PRICE)\\\\\\cell \\ql \\\\IF(b.PRICE>100)\\\\\\\\b.ITEM\\\\"
        "\\\\ELSE\\\\Closed\\\\ENDIF\\\\\\cell\\row\r\n\\\\ENDSCAN\\\\\\par total \\\\FCUR(total)\\\\" },
    // Totals and comparisons of a row run in the call step, reading the row's cells: nested, with
    // nulls, past the last row, in scans of no rows and of a data set that has none.
    { "totals and comparisons of every row, nested and past the last row",
        "\\\\SCAN(b),SUM(b.PRICE,s),CTN(b.QTY,n)\\\\<\\\\IF(10<b.PRICE)\\\\hi\\\\ELSIF(b.QTY>=4)\\\\q"
        "\\\\ELSE\\\\lo\\\\ENDIF\\\\\\\\SCAN(c),SUM(b.PRICE,u)\\\\\\\\IF(b.PRICE=900)\\\\!\\\\ENDIF\\\\"
        "\\\\ENDSCAN\\\\>\\\\ENDSCAN\\\\[\\\\s\\\\|\\\\n\\\\|\\\\u\\\\]\\\\IF(b.PRICE>100)"
        "\\\\after\\\\ENDIF\\\\"
        "\\\\SCAN(e),noeof,SUM(a.TOTAL,z)\\\\\\\\IF(a.TOTAL>1)\\\\y\\\\ENDIF\\\\\\\\IF(e.F<1)"
        "\\\\f\\\\ENDIF\\\\"
        "\\\\ENDSCAN\\\\\\\\z\\\\\\\\SCAN(c),SUM(e.F,w)\\\\\\\\IF(e.F<1)"
        "\\\\f\\\\ENDIF\\\\\\\\ENDSCAN\\\\\\\\w\\\\" },
    // A stretch holding a table mark sets the mode, then runs the step after it: a field, branch,
    // block end, call, body end, footer and a record run by the record code.
    { "table marks before every kind of step",
        "\\\\SCAN(b)\\\\\\intbl \\\\b.ITEM\\\\\\row \\intbl\\\\IF(b.QTY>1)\\\\\\row many \\intbl "
        "\\\\b.QTY\\\\\\\\ELSE\\\\\\row one\\intbl\\\\ENDIF\\\\\\row \\intbl \\\\b.QTY+1\\\\\\row "
        "[\\\\a.NAME\\\\]\\intbl\\\\SCANFOOTER\\\\F\\row\\intbl\\\\ENDSCAN\\\\\\row "
        "\\intbl\\\\SCAN(c)\\\\\\\\c.X\\\\\\row\\\\ENDSCAN\\\\." },
    // A row's end runs its scan's end in the same step only where that follows and the scan is
    // over rows; a body end before a footer, or of a loop, goes its own way.
    { "rows ending before a footer, in a loop and in a scan of scans",
        "\\\\SCAN(b)\\\\<\\\\b.ITEM\\\\>\\\\SCANFOOTER\\\\|\\\\ENDSCAN\\\\"
        "\\\\VAR(i)\\\\\\\\SET(i,0)\\\\\\\\SCAN(),while(i<2)\\\\\\\\SET(i,i+1)\\\\[\\\\SCAN(c)\\\\"
        "\\\\c.X\\\\\\\\ENDSCAN\\\\]\\\\ENDSCAN\\\\" },
    // Text is copied sixteen bytes a step only while sixteen bytes of the template follow the
    // stretch: stretches ending at the template's last bytes, a byte either side of that bound.
    { "a row's text ending at the template's end", "\\\\SCAN(b)\\\\\\\\b.ITEM\\\\ row\\\\ENDSCAN\\\\ tail" },
    { "a last text of fourteen bytes", "\\\\a.NAME\\\\fourteen bytes" },
    { "a last text of fifteen bytes", "\\\\a.NAME\\\\fifteen  bytes." },
    { "a last text of sixteen bytes", "\\\\a.NAME\\\\sixteen   bytes." },
    { "a row's calls around short texts at the end",
        "\\\\SCAN(b),SUM(b.PRICE,t)\\\\\\\\IF(b.QTY>1)"
        "\\\\y\\\\ELSE\\\\n\\\\ENDIF\\\\\\\\ENDSCAN\\\\\\\\t\\\\." },
    // A scan of plain steps runs its rows from the second on in a loop of its own, which hands the
    // row to the general loop at any step it cannot take.
    { "rows of fields, totals, a count and a condition in a table",
        "\\\\SCAN(r),SUM(r.M,t),CTN(r.N,n)\\\\\\par\r\n\\trowd\\cellx100\\cellx200\r\n\\pard\\intbl "
        "\\\\r.T\\\\\\cell \\\\FCUR(r.M)\\\\\\cell \\\\IF(r.M>0)\\\\\\\\r.T\\\\\\\\ELSE\\\\Closed"
        "\\\\ENDIF\\\\\\cell\\row\r\n\\\\ENDSCAN\\\\\\par [\\\\FCUR(t)\\\\|\\\\n\\\\]" },
    { "rows whose sums do not read back as numbers, compared as reals",
        "\\\\SCAN(r),SUM(r.F,f)\\\\<\\\\r.F\\\\:\\\\IF(r.F<1)\\\\lo\\\\ELSE\\\\hi\\\\ENDIF\\\\>"
        "\\\\ENDSCAN\\\\[\\\\f\\\\]" },
    { "two totals into one variable, and a total beside a date",
        "\\\\SCAN(r),SUM(r.M,t),SUM(r.N,t)\\\\<\\\\r.N\\\\>\\\\ENDSCAN\\\\[\\\\t\\\\]"
        "\\\\SCAN(r),SUM(r.M,u)\\\\<\\\\FDTM(r.D,'yyyy')\\\\>\\\\ENDSCAN\\\\[\\\\u\\\\]" },
    { "rows with calls and records the loop hands to the general loop",
        "\\\\SCAN(r),SUM(r.M,t)\\\\<\\\\IF(r.N>2)\\\\\\\\UPPER(r.T)\\\\\\\\ELSIF(r.N=0)\\\\\\\\t\\\\"
        "\\\\ENDIF\\\\>\\\\ENDSCAN\\\\|\\\\SCAN(r)\\\\<\\\\IF(r.M<5)\\\\\\\\SCAN(c)\\\\\\\\c.X"
        "\\\\\\\\ENDSCAN\\\\\\\\ENDIF\\\\>\\\\ENDSCAN\\\\|\\\\SCAN(r)\\\\<\\\\LOWER(r.T)\\\\>\\\\ENDSCAN\\\\|"
        "\\\\SCAN(r)\\\\<\\\\r.T\\\\\\\\IF(r.N>2)\\\\\\\\r.N*2\\\\\\\\ENDIF\\\\>\\\\ENDSCAN\\\\" },
    { "a nested scan of plain rows in every row of another",
        "\\\\SCAN(c)\\\\[\\\\c.X\\\\:\\\\SCAN(r),SUM(r.M,s)\\\\\\\\r.T\\\\,\\\\IF(r.N<3)\\\\lo"
        "\\\\ENDIF\\\\\\\\ENDSCAN\\\\ \\\\FCUR(s)\\\\]\\\\ENDSCAN\\\\" },
    { "skipped branches leaving braces open or closed, and branches holding branches",
        "\\\\SCAN(r)\\\\<\\\\IF(r.N>2)\\\\{\\b \\\\r.T\\\\\\\\ENDIF\\\\}|{\\\\IF(r.M>100)\\\\}"
        "\\\\ELSE\\\\x\\\\ENDIF\\\\|\\\\IF(r.N>0)\\\\a\\\\IF(r.M>5)\\\\b\\\\ENDIF\\\\"
        "\\\\ELSE\\\\c\\\\ENDIF\\\\>\\\\ENDSCAN\\\\" },
    { "scans of two rows, one and none, each followed by its data set's fields",
        "\\\\SCAN(c)\\\\<\\\\c.X\\\\>\\\\ENDSCAN\\\\[\\\\c.X\\\\]\\\\SCAN(a)\\\\<\\\\a.NAME\\\\>"
        "\\\\ENDSCAN\\\\\\\\SCAN(e)\\\\<\\\\e.X\\\\>\\\\ENDSCAN\\\\" },
    { "a scan with entry and footer ending mid-way, its data set scanned again",
        "\\\\SCAN(r),SUM(r.M,t)\\\\H\\\\SCANENTRY\\\\<\\\\r.T\\\\>\\\\SCANFOOTER\\\\F"
        "\\\\FCUR(t)\\\\\\\\ENDSCAN\\\\[\\\\r.T\\\\]\\\\SCAN(r),page\\\\<\\\\r.N\\\\>\\\\ENDSCAN\\\\ end" },
    { "a total in a branch of every row, which takes on the scan's first pass",
        "\\\\VAR(t)\\\\\\\\SET(t,0)\\\\\\\\SCAN(r)\\\\<\\\\IF(r.N>0)\\\\\\\\SUM(r.M,t)\\\\+\\\\ENDIF\\\\>"
        "\\\\ENDSCAN\\\\[\\\\t\\\\]" },
    { "a pass leaving a group open, with a table mode in the row",
        "\\\\SCAN(r)\\\\{\\b \\intbl \\\\r.N\\\\\\row\\\\ENDSCAN\\\\}" },
    { "a comparison of a text that is no number",
        "\\\\SCAN(q)\\\\<\\\\IF(q.N>1)\\\\y\\\\ENDIF\\\\>\\\\ENDSCAN\\\\" },
    // Room: rows of long stretches (up to the gathered room and past half of it) and long values.
    { "rows of long stretches and long values",
        "\\\\SCAN(big)\\\\[\\\\big.T\\\\]" + std::string(1500, 'x') + "\\\\ENDSCAN\\\\|"
            + "\\\\SCAN(big)\\\\<\\\\big.T\\\\>" + std::string(2100, 'y') + "\\\\ENDSCAN\\\\|"
            + "\\\\SCAN(r)\\\\" + std::string(1900, 'z') + "\\\\r.T\\\\\\\\ENDSCAN\\\\" },
};

} // namespace

TEST(TypedRun, writesWhatTheRecordByRecordRunWrites)
{
    TempDir dir;
    const std::shared_ptr<TMgUDFList> functions = pictureAndStreamFunctions();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const TMgRTFOptions options
            = c.clearMissed ? TMgRTFOptions { TMgRTFOption::eoClearMissedFields } : TMgRTFOptions {};
        TMgRTF::ForgetCompiledTemplates();
        TMgRTF generic;
        generic.SetUDFList(functions);
        generic.SetOptions(options);
        generic.SetTypedRun(false);
        const std::string expected = mergeOrError(generic, dir, c.body);
        ASSERT_FALSE(expected.empty());

        // Compiling, then on the kept form with the same engine and with a fresh one.
        TMgRTF::ForgetCompiledTemplates();
        TMgRTF typed;
        typed.SetUDFList(functions);
        typed.SetOptions(options);
        EXPECT_EQ(mergeOrError(typed, dir, c.body), expected);
        EXPECT_EQ(mergeOrError(typed, dir, c.body), expected);
        TMgRTF fresh;
        fresh.SetUDFList(functions);
        fresh.SetOptions(options);
        EXPECT_EQ(mergeOrError(fresh, dir, c.body), expected);
        // And record by record on the kept form.
        generic.SetTypedRun(false);
        EXPECT_EQ(mergeOrError(generic, dir, c.body), expected);
    }
}

// A body that rewinds its scan's data set stops at the rows' bound, after as many passes both ways.
TEST(TypedRun, aScanThatRewindsItsRowsStopsAtTheRowsBound)
{
    TempDir dir;
    const std::string body = "\\\\SCAN(a)\\\\\\\\FIRST(a)\\\\\\\\ENDSCAN\\\\";
    int passes[2] = { 0, 0 };
    for (const bool typed : { true, false }) {
        SCOPED_TRACE(typed ? "typed" : "record by record");
        TMgMemDataSet rows("a", { { "N", TMgFieldType::ftInteger } });
        rows.AppendRow({ int64_t { 1 } });
        rows.AppendRow({ int64_t { 2 } });
        TMgRTF::ForgetCompiledTemplates();
        TMgRTF rtf;
        rtf.SetTypedRun(typed);
        mergeError(rtf, dir, body, { &rows }); // compiles and keeps the template
        int& count = passes[typed ? 0 : 1];
        rtf.OnScanRecord = [&count](TMgScanInfo&) { ++count; };
        EXPECT_EQ(mergeError(rtf, dir, body, { &rows }),
            "Scans stopped after 1000000 passes in one run, the last in the scan of a");
    }
    EXPECT_EQ(passes[0], passes[1]);
    EXPECT_EQ(passes[0], kMgMaxRowPasses - 1);
}

// A scan's events see the same passes, and the letter is the same, whether the rows run in the
// row loop or record by record; a handler of the passes keeps the rows in the general loop.
TEST(TypedRun, scanEventsSeeEveryRowOfALoopOfPlainRows)
{
    TempDir dir;
    const std::string body = "\\\\SCAN(r),SUM(r.M,t)\\\\<\\\\r.T\\\\ \\\\IF(r.M>0)\\\\+\\\\ELSE\\\\-"
                             "\\\\ENDIF\\\\>\\\\ENDSCAN\\\\[\\\\t\\\\]";
    enum Handlers { Before, Record, Eof };
    for (const Handlers handlers : { Before, Record, Eof }) {
        SCOPED_TRACE(handlers);
        std::string letters[2];
        std::vector<int> seen[2]; // the passes each event saw
        for (const bool typed : { true, false }) {
            Data data;
            std::vector<int>& passes = seen[typed ? 0 : 1];
            const auto note = [&passes](TMgScanInfo& scan) { passes.push_back(scan.Passes); };
            TMgRTF::ForgetCompiledTemplates();
            TMgRTF rtf;
            rtf.SetTypedRun(typed);
            if (handlers == Before)
                rtf.OnScanBefore = note;
            else if (handlers == Record)
                rtf.OnScanRecord = note;
            else
                rtf.OnScanEof = note;
            std::string& letter = letters[typed ? 0 : 1];
            // Compiled, then again on the kept form.
            letter = mergeText(rtf, dir, "{\\rtf1 " + body + "}", data.sets());
            Data again;
            EXPECT_EQ(mergeText(rtf, dir, "{\\rtf1 " + body + "}", again.sets()), letter);
        }
        EXPECT_EQ(letters[0], letters[1]);
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_NE(letters[0].find("102129.09]"), std::string::npos) << letters[0];
    }
}

// Scans nested so that their rows reach the rows' bound inside the inner scan's row loop: the run
// stops after as many passes both ways, with the inner scan's total added up to the same number.
TEST(TypedRun, rowsOfALoopStopAtTheRowsBound)
{
    TempDir dir;
    const std::string body
        = "\\\\SCAN(outer)\\\\\\\\SCAN(inner),SUM(inner.N,t)\\\\\\\\IF(inner.N>500)\\\\x\\\\ENDIF\\\\"
          "\\\\ENDSCAN\\\\\\\\ENDSCAN\\\\";
    std::string totals[2];
    for (const bool typed : { true, false }) {
        SCOPED_TRACE(typed ? "typed" : "record by record");
        TMgMemDataSet outer("outer", { { "N", TMgFieldType::ftInteger } });
        TMgMemDataSet inner("inner", { { "N", TMgFieldType::ftInteger } });
        // 1002 passes an outer row: its own and the inner scan's, whose rows reach the bound.
        for (int64_t n = 1; n <= 1001; ++n) {
            if (n <= 1000)
                outer.AppendRow({ n });
            inner.AppendRow({ n });
        }
        TMgRTF::ForgetCompiledTemplates();
        TMgRTF rtf;
        rtf.SetTypedRun(typed);
        EXPECT_EQ(mergeError(rtf, dir, body, { &outer, &inner }),
            "Scans stopped after 1000000 passes in one run, the last in the scan of inner");
        const int line = rtf.VarList().VarIndexOf("t");
        ASSERT_GT(line, 0);
        totals[typed ? 0 : 1] = rtf.VarList().VarText(line, rtf.FormatSettings());
    }
    EXPECT_EQ(totals[0], totals[1]);
    EXPECT_FALSE(totals[0].empty());
}

// Rows of long stretches reach the output limit in the row loop: the same error both ways.
TEST(TypedRun, rowsOfALoopStopAtTheOutputLimit)
{
    TempDir dir;
    const std::string body = "\\\\SCAN(rows)\\\\" + std::string(2000, 's') + "\\\\rows.N\\\\\\\\ENDSCAN\\\\";
    TMgMemDataSet rows("rows", { { "N", TMgFieldType::ftInteger } });
    for (int64_t n = 0; n < 34000; ++n)
        rows.AppendRow({ n });
    std::string errors[2];
    for (const bool typed : { true, false }) {
        TMgRTF::ForgetCompiledTemplates();
        TMgRTF rtf;
        rtf.SetTypedRun(typed);
        errors[typed ? 0 : 1] = mergeError(rtf, dir, body, { &rows });
    }
    EXPECT_EQ(errors[0], errors[1]);
    EXPECT_NE(errors[0].find("The merged letter would exceed 64 MB"), std::string::npos) << errors[0];
}

// An engine keeps the row loops it made for its next run of the same compiled template only: runs
// of another template of the same length, of the same template compiled anew and on other data
// set objects each write what the record by record run writes.
TEST(TypedRun, rowLoopsServeOnlyTheTemplateTheyWereMadeFor)
{
    TempDir dir;
    const std::string first = "\\\\SCAN(r),SUM(r.M,t)\\\\<\\\\r.T\\\\|\\\\IF(r.N>2)\\\\a\\\\ELSE\\\\b"
                              "\\\\ENDIF\\\\>\\\\ENDSCAN\\\\[\\\\t\\\\] and text after the rows";
    const std::string second = "\\\\SCAN(r),SUM(r.N,u)\\\\(\\\\r.N\\\\|\\\\IF(r.M>5)\\\\c\\\\ELSE\\\\d"
                               "\\\\ENDIF\\\\)\\\\ENDSCAN\\\\[\\\\u\\\\] and text after the rows";
    ASSERT_EQ(first.size(), second.size());
    const auto expected = [&dir](const std::string& body) {
        TMgRTF generic;
        generic.SetTypedRun(false);
        return mergeOrError(generic, dir, body);
    };
    const std::string letters[2] = { expected(first), expected(second) };
    ASSERT_NE(letters[0], letters[1]);
    TMgRTF::ForgetCompiledTemplates();
    TMgRTF typed;
    for (const int which : { 0, 0, 1, 0, 1, 1, -1, 0, 0 }) {
        if (which < 0) {
            TMgRTF::ForgetCompiledTemplates();
            continue;
        }
        EXPECT_EQ(mergeOrError(typed, dir, which == 0 ? first : second), letters[which]) << which;
    }
}

// The output limit holds for values written straight into the work stream too.
TEST(TypedRun, aFieldRepeatedWithoutEndStopsAtTheOutputLimit)
{
    TempDir dir;
    TMgMemDataSet big("a", { { "TEXT", TMgFieldType::ftString } });
    big.AppendRow({ std::string(1024 * 1024, 'x') });
    TMgRTF typed;
    const std::string error
        = mergeError(typed, dir, "\\\\SCAN(),while(TRUE)\\\\\\\\a.TEXT\\\\\\\\ENDSCAN\\\\", { &big });
    EXPECT_NE(error.find("The merged letter would exceed 64 MB"), std::string::npos) << error;
}

namespace
{

struct Stream {
    TemplateReader reader;
    TMgRecordStream records { reader };
    Stream()
    {
        reader.load(std::string(40, 'x'));
        records.create();
        reader.ReadPos = 1;
        records.writeOpenMarker();
        reader.ReadPos = 10;
        records.writeTextBlock();
        TMgRowContent field;
        field.Text = "\\\\a.NAME\\\\";
        field.Alias = "A";
        field.Name = "NAME";
        field.Codes = "{\\b }";
        field.Format = { 0, 18, 2 };
        reader.ReadPos = 20;
        records.writeExpression(TMgRecordKind::DotField, field);
        reader.ReadPos = 30;
        records.writeTextBlock();
        records.writeCloseMarker();
    }
};

} // namespace

TEST(TypedRun, decodesRecordsOneInstructionEach)
{
    Stream s;
    const auto program = TMgProgram::decode(s.records.bytes());
    ASSERT_TRUE(program);
    using Op = TMgInstruction::Op;
    ASSERT_EQ(program->Code.size(), 5u);
    const Op ops[] = { Op::Skip, Op::Text, Op::Field, Op::Text, Op::End };
    const int32_t positions[] = { 1, 10, 20, 30, 30 };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(program->Code[i].Code, ops[i]) << i;
        EXPECT_EQ(program->Code[i].TemplatePos, positions[i]) << i;
    }
    const TMgInstruction& field = program->Code[2];
    EXPECT_EQ(s.records.getString(field.Alias), "A");
    EXPECT_EQ(s.records.getString(field.Name), "NAME");
    EXPECT_EQ(s.records.getString(field.Codes), "{\\b }");
    EXPECT_EQ(field.Slot, 0);
    EXPECT_EQ(program->FieldSlots, 1);
    // Only record starts are instructions.
    EXPECT_EQ(program->indexOf(program->Code[3].Record, 0), 3u);
    EXPECT_EQ(program->indexOf(program->Code[3].Record + 1, 0), TMgProgram::npos);
}

TEST(TypedRun, aMalformedStreamDecodesToNothing)
{
    Stream s;
    const std::string good = s.records.bytes();
    const size_t field = 32; // the field record follows the open marker and the text run
    auto with = [&](size_t at, int32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)]
                = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "cut inside a record", good.substr(0, good.size() - 3) },
        { "cut before the close marker", good.substr(0, good.size() - 16) },
        { "an unknown kind", with(field, 77) },
        { "a size that is not its kind's", with(field + 8, 10) },
        { "a negative size", with(field + 8, -40) },
        { "nothing at all", std::string() },
    };
    int32_t kind = 0;
    std::memcpy(&kind, good.data() + field, 4);
    ASSERT_EQ(static_cast<TMgRecordKind>(kind), TMgRecordKind::DotField);
    for (const auto& c : cases)
        EXPECT_FALSE(TMgProgram::decode(c.bytes)) << c.name;
}

// A call head becomes one instruction that knows its texts, its block and its call end; a group
// broken by any record but its steps stays a record, whose run reports it.
TEST(TypedRun, aCallGroupDecodesToOneInstruction)
{
    auto group = [](bool broken) {
        auto s = std::make_unique<Stream>();
        s->records.create();
        s->reader.ReadPos = 1;
        s->records.writeOpenMarker();
        TMgRowContent head;
        head.Name = "UPPER(a.NAME)";
        head.Codes = "{\\i }";
        head.Format = { 7, 2, 1 };
        s->reader.ReadPos = 12;
        s->records.writeFormattedField(head, true, false, 3);
        TMgRowContent operand;
        operand.Alias = "A";
        operand.Name = "NAME";
        s->records.writeExpression(TMgRecordKind::DotField, operand);
        if (broken)
            s->records.writeTextBlock();
        s->records.writeCall({ 1, 1, 0, 0, 0 });
        s->reader.ReadPos = 25;
        s->records.writeCallEnd();
        s->records.writeCloseMarker();
        return s;
    };
    using Op = TMgInstruction::Op;
    const auto whole = group(false);
    const auto strings = whole->records.freezeStrings();
    const auto program = TMgProgram::decode(whole->records.bytes(), strings.get());
    ASSERT_TRUE(program);
    ASSERT_EQ(program->Code.size(), 6u);
    const TMgInstruction& call = program->Code[1];
    EXPECT_EQ(call.Code, Op::Call);
    EXPECT_EQ(call.Close, 4);
    EXPECT_EQ(program->Code[4].TemplatePos, 25);
    EXPECT_TRUE(call.Output);
    EXPECT_FALSE(call.Condition);
    EXPECT_EQ(call.BlockIndex, 3);
    EXPECT_EQ(call.Format.FormatId, 7);
    EXPECT_EQ(call.Format.Width, 2);
    EXPECT_EQ(call.Format.Decimals, 1);
    EXPECT_EQ(whole->records.getString(call.Name), "UPPER(a.NAME)");
    EXPECT_EQ(*call.CodesText, "{\\i }");
    EXPECT_EQ(program->CallSlots, 1);
    EXPECT_TRUE(program->HasTexts);

    const auto broken = group(true);
    const auto kept = TMgProgram::decode(broken->records.bytes());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Code[1].Code, Op::Record);
    EXPECT_FALSE(kept->HasTexts); // without its strings a program is not run
}

namespace
{

enum Piece { Text, Copy, On, Off, Field };

// The program of pieces written at their template positions after the open marker at 1, and a
// close marker.
std::shared_ptr<const TMgProgram> programOfPieces(const std::vector<std::pair<Piece, int>>& pieces)
{
    TemplateReader reader;
    TMgRecordStream records { reader };
    reader.load(std::string(40, 'x'));
    records.create();
    reader.ReadPos = 1;
    records.writeOpenMarker();
    for (const auto& [piece, pos] : pieces) {
        reader.ReadPos = pos;
        switch (piece) {
        case Text:
            records.writeTextBlock();
            break;
        case Copy:
            records.writeCopyBlock();
            break;
        case On:
            records.writeModeOn();
            break;
        case Off:
            records.writeModeOff();
            break;
        case Field: {
            TMgRowContent field;
            field.Alias = "A";
            field.Name = "NAME";
            records.writeExpression(TMgRecordKind::DotField, field);
            break;
        }
        }
    }
    records.writeCloseMarker();
    return TMgProgram::decode(records.bytes());
}

} // namespace

// Text runs, copied groups and table marks that follow on in the template are one stretch, copied
// in one piece; a mark that drops template text, or a position that goes back, ends it there.
TEST(TypedRun, aStretchOfTextEndsWhereItsPiecesStopFollowingOn)
{
    const struct {
        const char* name;
        std::vector<std::pair<Piece, int>> pieces; // after the open marker at 1
        int32_t textTo;
        int32_t then;
        int8_t tableMode;
    } cases[] = {
        { "a run alone before a field", { { Text, 5 }, { Field, 9 } }, 5, 2, -1 },
        { "runs and marks at their ends", { { Text, 5 }, { On, 5 }, { Copy, 8 }, { Off, 8 }, { Field, 9 } },
            8, 5, 0 },
        { "a mark past the run's end", { { Text, 5 }, { On, 7 }, { Text, 9 }, { Field, 9 } }, 5, 2, -1 },
        { "a run that goes back", { { Text, 5 }, { Copy, 4 }, { Field, 9 } }, 5, 2, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto program = programOfPieces(c.pieces);
        ASSERT_TRUE(program);
        ASSERT_EQ(program->Code.size(), c.pieces.size() + 2);
        const TMgInstruction& first = program->Code[1];
        EXPECT_EQ(first.TextFrom, 1);
        EXPECT_EQ(first.TextTo, c.textTo);
        EXPECT_EQ(first.Then, c.then);
        EXPECT_EQ(first.TableMode, c.tableMode);
        EXPECT_EQ(first.Run,
            program->Code[static_cast<size_t>(c.then)].Code == TMgInstruction::Op::Field
                ? TMgInstruction::Op::TextField
                : TMgInstruction::Op::Text);
    }
}

// Every run of a stretch copies from where it stands to the stretch's end, and sets the mode of
// the last table mark after it; a run the reader reaches from a later position copies its own
// piece alone.
TEST(TypedRun, everyRunOfAStretchRunsToItsEnd)
{
    struct Run {
        size_t at; // its instruction
        int32_t textFrom;
        int32_t textTo;
        int32_t then;
        int8_t tableMode;
    };
    const struct {
        const char* name;
        std::vector<std::pair<Piece, int>> pieces; // after the open marker at 1
        std::vector<Run> runs;
    } cases[] = {
        { "runs around a mark",
            { { Text, 5 }, { Copy, 8 }, { On, 8 }, { Text, 12 }, { Copy, 15 }, { Field, 16 } },
            { { 1, 1, 15, 6, 1 }, { 2, 5, 15, 6, 1 }, { 4, 8, 15, 6, -1 }, { 5, 12, 15, 6, -1 } } },
        { "a later mark sets the mode",
            { { Text, 5 }, { On, 5 }, { Text, 9 }, { Off, 9 }, { Text, 12 }, { Field, 12 } },
            { { 1, 1, 12, 6, 0 }, { 3, 5, 12, 6, 0 }, { 5, 9, 12, 6, -1 } } },
        { "a run that goes back stands alone",
            { { Text, 5 }, { Copy, 8 }, { Copy, 7 }, { Text, 9 }, { Field, 10 } },
            { { 1, 1, 8, 3, -1 }, { 2, 5, 8, 3, -1 }, { 3, INT32_MIN, 7, 4, -1 }, { 4, 7, 9, 5, -1 } } },
        { "runs split by a field",
            { { Text, 5 }, { Field, 6 }, { Copy, 9 }, { On, 9 }, { Field, 9 } },
            { { 1, 1, 5, 2, -1 }, { 3, 6, 9, 5, 1 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto program = programOfPieces(c.pieces);
        ASSERT_TRUE(program);
        for (const Run& run : c.runs) {
            SCOPED_TRACE(run.at);
            ASSERT_LT(run.at, program->Code.size());
            const TMgInstruction& in = program->Code[run.at];
            EXPECT_EQ(in.Code, TMgInstruction::Op::Text);
            EXPECT_EQ(in.TextFrom, run.textFrom);
            EXPECT_EQ(in.TextTo, run.textTo);
            EXPECT_EQ(in.Then, run.then);
            EXPECT_EQ(in.TableMode, run.tableMode);
        }
    }
}

// A date in FDTM is written into the gathered output where it stands. Every way of naming its
// format, null dates, a text field and missing fields in FDTM, in and out of scans, and dates
// beside the edge of the gathered room (a long text before them) must give what the record by
// record run gives, compiling and on the kept form.
TEST(TypedRun, datesWrittenWhereTheOutputIsGathered)
{
    TempDir dir;
    const TMgDateTime day = EncodeDate(2024, 3, 5);
    const TMgDateTime moment = EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 58, 0);
    const auto mergeWith = [&](TMgRTF& rtf, const std::string& body) {
        TMgMemDataSet a("a",
            { { "D", TMgFieldType::ftDate }, { "T", TMgFieldType::ftDateTime },
                { "S", TMgFieldType::ftString } });
        a.AppendRow({ day, moment, std::string("03/05/2024") });
        TMgMemDataSet rows("rows", { { "D", TMgFieldType::ftDate }, { "T", TMgFieldType::ftDateTime } });
        rows.AppendRow({ day, moment });
        rows.AppendRow({ std::nullopt, day });
        rows.AppendRow({ moment, std::nullopt });
        TMgMemDataSet none("none", { { "D", TMgFieldType::ftDate } });
        try {
            return mergeText(rtf, dir, "{\\rtf1 " + body + "}", { &a, &rows, &none });
        } catch (const std::exception& error) {
            return std::string("error: ") + error.what();
        }
    };
    const std::string every
        = "\\\\FDTM(a.D,'mmmm d, yyyy')\\\\|\\\\FDTM(a.T, 'hh:nn:ss am/pm' )\\\\|"
          "\\\\FDTM(a.D,'dddd \"the\" d')\\\\|\\\\FDTM(a.T,fmt)\\\\|"
          "\\\\FDTM({\\b a.T},'yy-m-d')\\\\|\\\\FDTM(a.S,'yyyy')\\\\|\\\\FDTM(a.NOPE,'yyyy')\\\\|"
          "\\\\FDTM(z.D,'yyyy')\\\\|\\\\FDTM(A.D,'ddd d mmm')\\\\";
    const std::string rows = "\\\\SCAN(b)\\\\[\\\\FDTM(b.D,'mm/dd/yyyy')\\\\|\\\\FDTM({\\i b.T},fmt)\\\\|"
                             "\\\\FDTM(b.T,'c')\\\\|\\\\FDTM(c.D,'yyyy')\\\\]\\\\ENDSCAN\\\\";
    const std::string empty = "\\\\SCAN(c),noeof\\\\<\\\\FDTM(c.D,'yyyy')\\\\>\\\\ENDSCAN\\\\";
    std::vector<std::pair<std::string, std::string>> cases = {
        { "every format outside a scan", every },
        { "dates in rows, nulls among them", every + rows },
        { "a date of a scan of no rows", every + empty },
        { "all of them", every + rows + empty + every },
        { "a format of an unknown variable", "text \\\\FDTM(a.D,nosuch)\\\\" },
    };
    // A text long enough that the dates after it reach past the gathered room.
    for (const size_t length : { 4060, 4075, 4085, 4090, 4100 })
        cases.emplace_back("after " + std::to_string(length) + " bytes",
            std::string(length, 'p') + every + std::string(length, 'q') + rows);
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        TMgRTF::ForgetCompiledTemplates();
        const auto withFormat
            = [](TMgRTF& rtf) { rtf.VarList().AddVariable("fmt", std::string("dd.mm.yyyy hh:nn")); };
        TMgRTF generic;
        withFormat(generic);
        generic.SetTypedRun(false);
        const std::string expected = mergeWith(generic, body);
        ASSERT_FALSE(expected.empty());
        if (body.find("nosuch") == std::string::npos) {
            EXPECT_NE(expected.find("March 5, 2024"), std::string::npos) << expected;
        }
        TMgRTF::ForgetCompiledTemplates();
        TMgRTF typed;
        withFormat(typed);
        EXPECT_EQ(mergeWith(typed, body), expected);
        EXPECT_EQ(mergeWith(typed, body), expected);
        TMgRTF fresh;
        withFormat(fresh);
        EXPECT_EQ(mergeWith(fresh, body), expected);
    }
}
