/*
 * Runs a fixed list of template bodies through one merge each, against a one-row dataset Q and a
 * three-row dataset ITEMS. For each body it prints the body, the merged text or the thrown error,
 * the counts of the three scan events and the brace balance of the output. It asserts nothing, so
 * its result is read from the printed lines. Each body is wrapped in an RTF group before it is
 * merged.
 */
#include "MergeTestSupport.h"
#include "merge/mgmemdataset.h"
#include <iostream>
using namespace mg;
using namespace mgtest;

TEST(ZProbe, run)
{
    TempDir dir;
    TMgMemDataSet q { "Q", { { "N", TMgFieldType::ftInteger }, { "D", TMgFieldType::ftDateTime }, { "S", TMgFieldType::ftString }, { "X", TMgFieldType::ftFloat } } };
    // The date cell of the only row is a default-built TMgMemCell, so the date formats in the
    // bodies meet that cell and not a date.
    q.AppendRow({ int64_t { 2 }, TMgMemCell {}, std::string("St. Louis"), 123456789012.5 });
    TMgMemDataSet items { "ITEMS", { { "NAME", TMgFieldType::ftString }, { "AMT", TMgFieldType::ftFloat } } };
    for (auto [n, a] : std::vector<std::pair<const char*, double>> { { "x", 1.5 }, { "y", 2 }, { "z", 3 } })
        items.AppendRow({ std::string(n), a });
    const char* bodies[] = {
        "[\\\\ELS{\\b IF(a.N=2)}\\\\two\\\\ENDIF\\\\]",
        "[\\\\IF(a.N=1)\\\\one\\\\ELS{\\b IF(a.N=2)}\\\\two\\\\ENDIF\\\\]",
        "[\\\\IF(a.N=1)\\\\one\\\\ELS{\\b IF(a.N=3)}\\\\two\\\\ENDIF\\\\]",
        "[\\\\IF(a.N=1)\\\\one\\\\ELSIF(a.N=2{\\b )}\\\\two\\\\ENDIF\\\\]",
        "\\trowd\\cellx100\\cellx200 \\intbl \\\\IF(a.N=1)\\\\A\\cell B\\\\ENDIF\\\\\\cell\\row after",
        "\\trowd\\cellx100\\cellx200 \\intbl \\\\IF(a.N=1)\\\\A\\cell \\\\ELSIF(a.N=2)\\\\B\\cell \\\\ELSE\\\\C\\\\ENDIF\\\\\\cell\\row after",
        "[\\\\FDTM(a.D,'mm/dd/yyyy')\\\\]",
        "[\\\\FDTM(a.D,'dddd d mmmm yy h:nn am/pm')\\\\]",
        "[\\\\FFIXR(a.X,5)\\\\]",
        "[\\\\FNUM(a.S)\\\\]",
        "[\\\\FFIX(2.675)\\\\][\\\\FFIX(-2.675)\\\\][\\\\FFIX(0.125)\\\\][\\\\FNUM(1234567.891)\\\\][\\\\FCUR(-5)\\\\][\\\\FCUR(1234.5,10:0)\\\\][\\\\FEXP(1234.5)\\\\]",
        "[\\\\FLNK('http://a.b/\"x\"|Say \"hi\"')\\\\]",
        "\\\\SCAN(b)\\\\\\\\ENDSCAN\\\\\\\\SCAN(b),noeof\\\\<\\\\b.NAME\\\\>\\\\ENDSCAN\\\\",
        "\\\\VAR(t)\\\\\\\\SCAN(b),SUM(b.AMT,t)\\\\\\\\ENDSCAN\\\\[\\\\t\\\\]\\\\SCAN(b),SUM(b.AMT,t,NORESET)\\\\\\\\ENDSCAN\\\\[\\\\t\\\\]",
        "\\\\VAR(i)\\\\\\\\SCAN(),while(i<3)\\\\x\\\\ENDSCAN\\\\",
        "[\\\\STR(2.5,0,1)\\\\][\\\\ROUND(1250,-2)\\\\][\\\\ROUND(2.5)\\\\][\\\\ROUND(-2.5)\\\\][\\\\ROUND(3000000000.5)\\\\]",
        "[\\\\POWER(-8,0.5)\\\\]",
        "[\\\\POWER(0,-1)\\\\]",
        "[\\\\1+IIF(a.N=2,10,UPPER(3))\\\\]",
        "[\\\\FBOOL(1)\\\\][\\\\FBOOL('true')\\\\][\\\\TRUE\\\\]",
    };
    for (const char* b : bodies) {
        TMgRTF rtf;
        // Every body gets fresh counters, one per scan event handler, printed in the order before,
        // record, end of file.
        int be = 0, rec = 0, eof = 0;
        rtf.OnScanBefore = [&](TMgScanInfo&) { ++be; };
        rtf.OnScanRecord = [&](TMgScanInfo&) { ++rec; };
        rtf.OnScanEof = [&](TMgScanInfo&) { ++eof; };
        std::string out;
        // A merge that throws still yields a printed line, with the exception's message in place
        // of the text, so the loop reaches every body.
        try {
            out = mergeText(rtf, dir, std::string("{\\rtf1 ") + b + "}", { &q, &items });
        } catch (const std::exception& e) {
            out = std::string("ERROR: ") + e.what();
        }
        // Rewinds ITEMS after each merge so the next body's scans start from its first row,
        // wherever the last merge left the cursor.
        items.First();
        std::cout << "IN : " << b << "\nOUT: " << out << "\n   events " << be << "/" << rec << "/" << eof << " bal " << braceBalance(out) << "\n\n";
    }
}
