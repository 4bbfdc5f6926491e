// The compiled form of a template: records written in pass 1 read back alike in pass 2.

#include "merge/compile/mgrecordstream.h"

#include <gtest/gtest.h>

using namespace mg;

namespace
{

// Each test starts from a reader loaded with 100 characters and a freshly created stream; at sets
// the reader's ReadPos before a write, so each record is written against that position.
struct Stream {
    TemplateReader reader;
    TMgRecordStream records { reader };
    Stream()
    {
        reader.load(std::string(100, 'x'));
        records.create();
    }
    void at(int pos) { reader.ReadPos = pos; }
};

} // namespace

TEST(RecordStream, recordsReadBackAsWritten)
{
    Stream s;
    TMgRowContent field;
    field.Text = "\\\\a.NAME\\\\";
    field.Alias = "A";
    field.Name = "NAME";
    field.Codes = "{\\b }";
    field.Format = { 3, 10, 2 };
    TMgRowContent resolved = field;
    resolved.Index = 4;
    resolved.Missing = 0;
    resolved.Resolved = true;

    s.at(1);
    s.records.writeOpenMarker();
    s.at(5);
    s.records.writeTextBlock();
    s.at(9);
    s.records.writeTextBlock(); // runs on: one record
    s.at(12);
    s.records.writeExpression(TMgRecordKind::DotField, field);
    s.records.writeExpression(TMgRecordKind::ColonField, resolved);
    s.records.writeFormattedField(resolved, true, false, 7);
    s.records.writeCall({ -62, 3, 1, 2, -16 });
    s.records.writeCallEnd();
    s.records.writeBlock(TMgRecordKind::If, { "A", "B", 3, true });
    s.records.writeBlock(TMgRecordKind::EndScan, { "C", "", 4, false });
    s.records.writeScanBodyEnd(4);
    s.records.writeStringRecord("kept");
    s.records.writeCloseMarker();

    // Reading starts over from the stream's start, and every readHeader must be followed by the
    // read call for that kind, or by skipRecord or readLink, so the next header lines up.
    s.records.rewind();
    s.at(0);
    EXPECT_EQ(s.records.readHeader(), TMgRecordKind::OpenMarker);
    s.records.skipRecord();
    EXPECT_EQ(s.records.readHeader(), TMgRecordKind::TextRun);
    // The writes at 5 and 9 come back as a single TextRun: PrevPos holds 1, where the open marker
    // was written, and the reader stands at 9, the later write's position.
    EXPECT_EQ(s.records.PrevPos, 1);
    EXPECT_EQ(s.reader.ReadPos, 9);
    s.records.readLink();
    EXPECT_EQ(s.records.readHeader(), TMgRecordKind::DotField);
    // The header just read takes 12 bytes, so this is where the DotField record starts; after its
    // payload is read, LastLink must point back to that same start.
    const int64_t fieldStart = s.records.position() - 12;
    EXPECT_EQ(s.records.readExpression(), field);
    EXPECT_EQ(s.records.LastLink, fieldStart);
    EXPECT_EQ(s.records.readHeader(), TMgRecordKind::ColonField);
    EXPECT_EQ(s.records.readExpression(), resolved);
    EXPECT_EQ(s.records.readHeader(), TMgRecordKind::CallHead);
    // The formatted field reads back as a CallHead with the row, both flags and block index 7 as
    // passed to writeFormattedField.
    const TMgRecordStream::CallHead head = s.records.readFormattedField();
    EXPECT_EQ(head.Row, resolved);
    EXPECT_TRUE(head.Output);
    EXPECT_FALSE(head.Condition);
    EXPECT_EQ(head.BlockIndex, 7);
    EXPECT_EQ(s.records.readHeader(), TMgRecordKind::Call);
    const TMgCallRecord call = s.records.readCall();
    // Negative ids such as -62 and -16 must survive the round trip unchanged.
    EXPECT_EQ(call.FunctionId, -62);
    EXPECT_EQ(call.ArgCount, 3);
    EXPECT_EQ(call.IifId, 1);
    EXPECT_EQ(call.ArgIndex, 2);
    EXPECT_EQ(call.ParentId, -16);
    EXPECT_EQ(s.records.readHeader(), TMgRecordKind::CallEnd);
    s.records.readLink();
    EXPECT_EQ(s.records.readHeader(), TMgRecordKind::If);
    const TMgBlockRecord branch = s.records.readBlock(TMgRecordKind::If);
    EXPECT_EQ(branch.Codes, "A");
    EXPECT_EQ(branch.TrailCodes, "B");
    EXPECT_EQ(branch.BlockIndex, 3);
    EXPECT_TRUE(branch.ElseBranch);
    EXPECT_EQ(s.records.readHeader(), TMgRecordKind::EndScan);
    EXPECT_EQ(s.records.readBlock(TMgRecordKind::EndScan).Codes, "C");
    EXPECT_EQ(s.records.readHeader(), TMgRecordKind::ScanBodyEnd);
    EXPECT_EQ(s.records.readScanBodyEnd(), 4);
    EXPECT_EQ(s.records.readHeader(), TMgRecordKind::String);
    EXPECT_EQ(s.records.readStringRecord(), "kept");
    EXPECT_EQ(s.records.readHeader(), TMgRecordKind::CloseMarker);

    // A field lookup is stored in its record, once.
    s.records.seek(fieldStart);
    // Index 2, missing 0 and resolved are written into the record at fieldStart; rereading it
    // still gives Name "NAME", so the rest of the record is left as it was.
    s.records.updateExpression(2, 0, true);
    s.records.seek(fieldStart);
    s.records.readHeader();
    const TMgRowContent updated = s.records.readExpression();
    EXPECT_EQ(updated.Index, 2);
    EXPECT_EQ(updated.Missing, 0);
    EXPECT_TRUE(updated.Resolved);
    EXPECT_EQ(updated.Name, "NAME");
}

TEST(RecordStream, stringIndexesOutsideTheTableReadEmpty)
{
    Stream s;
    // Adding the same text twice gives two entries, 0 and then 1, not one shared index.
    EXPECT_EQ(s.records.addString("a"), 0);
    EXPECT_EQ(s.records.addString("a"), 1);
    EXPECT_EQ(s.records.getString(1), "a");
    // Both -1 and 2, one past the last entry, fall outside the table and read as empty.
    EXPECT_EQ(s.records.getString(-1), "");
    EXPECT_EQ(s.records.getString(2), "");
}
