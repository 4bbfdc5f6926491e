// What letters carry beyond text and plain tables: each small fixture is read, written back and
// read again, and must keep its structure every time.
#include "DocProbe.h"

#include "platform/rtf/RtfWriter.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace tsln::rtf;
using namespace tsln::rtf::test;

namespace
{

// One fixture's expectations: the file read from the structure/ folder, the exact dump structureOf
// must give for it, and a fragment the writer's output has to contain.
struct StructureCase {
    const char* fixture;
    // Newline-separated lines, with each extra leading space marking one level deeper: rows under
    // a table, cells under a row, and paragraphs or nested tables under a cell.
    const char* structure;
    const char* written; // a word the written RTF must hold for other readers
};

// Seven cases, one feature each. In merged-cells, row 0 holds a single cell 0 with span=1x3 over
// all three 960-wide columns. Row 2 lists cell 0 with span=1x2 and then cell 2, because column 1
// is covered and gets no entry.
const StructureCase kCases[] = {
    { "header-footer.rtf",
        "footer: P left item=1./0 «Page footer»\n"
        "header: P center «Acme Credit Help»\n"
        "P left «Body text»",
        "{\\header" },
    { "nested-lists.rtf",
        "P left item=1./0 «First»\n"
        "P left item=a./1 «Sub one»\n"
        "P left item=b./1 «Sub two»\n"
        "P left item=2./0 «Second»\n"
        "P left item=a./1 «Sub again»",
        "\\ls1\\ilvl1" },
    { "merged-cells.rtf",
        "P left «»\n"
        "TABLE 3x3 widths=960,960,960\n"
        " ROW 0\n"
        "  CELL 0 span=1x3\n"
        "   P left «Across three»\n"
        " ROW 1\n"
        "  CELL 0\n"
        "   P left «A»\n"
        "  CELL 1\n"
        "   P left «B»\n"
        "  CELL 2\n"
        "   P left «C»\n"
        " ROW 2\n"
        "  CELL 0 span=1x2\n"
        "   P left «Two wide»\n"
        "  CELL 2\n"
        "   P left «D»\n"
        "P left «After»",
        "\\clmgf" },
    { "nested-table.rtf",
        "P left «»\n"
        "TABLE 1x2 widths=4320,4320\n"
        " ROW 0\n"
        "  CELL 0\n"
        "   P left «Outer one»\n"
        "   P left «»\n"
        "   TABLE 2x2 widths=2000,2000\n"
        "    ROW 0\n"
        "     CELL 0\n"
        "      P left «Inner A»\n"
        "     CELL 1\n"
        "      P left «Inner B»\n"
        "    ROW 1\n"
        "     CELL 0\n"
        "      P left «Inner C»\n"
        "     CELL 1\n"
        "      P left «Inner D»\n"
        "   P left «Outer tail»\n"
        "  CELL 1\n"
        "   P left «Outer two»\n"
        "P left «After»",
        "\\nestrow" },
    { "page-setup.rtf",
        "PAGE 11906x16838 margins=1800,1700,1440,1300\n"
        "P left «On A4 paper»",
        "\\paperw11906\\paperh16838\\margl1800\\margr1700\\margt1440\\margb1300" },
    { "raised-text.rtf", "P left «Plain raised and lowered text» raise6«raised» raise-4«lowered»", "\\dn4" },
    { "right-to-left.rtf",
        "P rtl left «Starts at the right»\n"
        "P rtl left! «Aligned left»\n"
        "P left «Left to right»",
        "\\rtlpar" },
};

TEST(RtfStructure, EveryFixtureKeepsItsStructureWrittenAndReadBack)
{
    // Every case runs the same four checks, so a new feature needs only a fixture and a row in
    // kCases.
    for (const StructureCase& c : kCases) {
        // Each failure message names the fixture that caused it.
        SCOPED_TRACE(c.fixture);
        QTextDocument first;
        readRtf(readFixture(QStringLiteral("structure/") + QLatin1String(c.fixture)), &first);
        // The reader alone must already give the expected structure, before any writing.
        EXPECT_EQ(structureOf(first).toStdString(), c.structure);
        // Writes from the parsed document rather than copying the fixture bytes, so the later
        // checks test the writer together with the reader.
        const QByteArray written = RtfWriter().write(first);
        // Checks that the feature is spelled with its own control word, so the file makes sense to
        // readers other than this one. The whole output is printed if the check fails.
        EXPECT_TRUE(written.contains(c.written)) << written.toStdString();
        QTextDocument second;
        readRtf(written, &second);
        // Reading the writer's output must give the very same dump as reading the fixture.
        EXPECT_EQ(structureOf(second).toStdString(), c.structure) << written.toStdString();
        // After one round trip the output must be a fixed point: writing the re-read document
        // gives byte-identical RTF.
        EXPECT_EQ(written, RtfWriter().write(second)) << "a second write differs from the first";
    }
}

} // namespace
