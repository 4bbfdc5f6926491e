// A run of unknown length keeps only its newest bytes in a string and moves the rest on into room
// that grows in place. Whatever the stream is asked, it must answer as one string holding every
// byte would, and a letter must come out the same whether its run spilled or not.

#include "MergeTestSupport.h"
#include "merge/mgmemdataset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace mg;
using namespace mgtest;

namespace
{

// Writes pieces at the stream's end both ways a run writes them: in place and through write().
void appendPieces(MemoryStream& stream, std::string& model, int pieces)
{
    for (int i = 0; i < pieces; ++i) {
        const std::string piece
            = std::to_string(i) + std::string(static_cast<size_t>(i % 7), 'a' + i % 26) + ';';
        if (i % 2 == 0) {
            std::string* end = stream.appendTarget();
            ASSERT_NE(end, nullptr);
            end->append(piece);
            stream.settle();
        } else {
            stream.write(piece);
        }
        model += piece;
    }
}

std::string readAll(MemoryStream& stream, int64_t from, size_t chunk)
{
    stream.seek(from);
    std::string bytes;
    std::vector<char> buffer(chunk);
    while (const size_t got = stream.read(buffer.data(), buffer.size()))
        bytes.append(buffer.data(), got);
    return bytes;
}

} // namespace

TEST(SpilledWorkStream, answersAsOneStringWould)
{
    constexpr size_t kNever = SIZE_MAX;
    for (const size_t spillAt : { kNever, size_t { 0 }, size_t { 1 }, size_t { 16 }, size_t { 4096 } }) {
        SCOPED_TRACE("spill beyond " + std::to_string(spillAt));
        MemoryStream stream;
        if (spillAt != kNever)
            stream.spillBeyond(spillAt);
        std::string model;
        appendPieces(stream, model, 3000);
        EXPECT_EQ(stream.size(), static_cast<int64_t>(model.size()));
        EXPECT_EQ(stream.position(), static_cast<int64_t>(model.size()));
        // Reads cross the point where the spilled bytes end and the string's begin.
        for (const int64_t from : { int64_t { 0 }, int64_t { 5 }, static_cast<int64_t>(model.size()) - 3 })
            for (const size_t chunk : { size_t { 1 }, size_t { 7 }, size_t { 65536 } })
                EXPECT_EQ(readAll(stream, from, chunk), model.substr(static_cast<size_t>(from)));

        const std::string released = stream.release(model.size() + 100);
        EXPECT_EQ(released, model);
        EXPECT_GE(released.capacity(), spillAt != kNever ? model.size() + 100 : model.size());
        EXPECT_EQ(stream.size(), 0);
        EXPECT_EQ(stream.position(), 0);
    }
}

TEST(SpilledWorkStream, aWriteOrCutInsideTheSpilledBytesChangesJustThose)
{
    struct Case {
        const char* name;
        int64_t at;
        std::string bytes; // written at the position; empty: the stream is cut there instead
    };
    for (const Case& c : std::vector<Case> {
             { "overwrite at the start", 0, "XYZ" },
             { "overwrite across the end", -2, "TAIL-GROWS" },
             { "overwrite in the middle", 1234, std::string(300, '#') },
             { "cut in the middle", 1234, "" },
             { "cut at the start", 0, "" },
         }) {
        SCOPED_TRACE(c.name);
        MemoryStream stream;
        stream.spillBeyond(16);
        std::string model;
        appendPieces(stream, model, 800);
        const size_t at = c.at < 0 ? model.size() + static_cast<size_t>(c.at) : static_cast<size_t>(c.at);
        stream.seek(static_cast<int64_t>(at));
        if (c.bytes.empty()) {
            stream.truncate();
            model.resize(at);
        } else {
            stream.write(c.bytes);
            model.resize(std::max(model.size(), at + c.bytes.size()));
            model.replace(at, c.bytes.size(), c.bytes);
        }
        EXPECT_EQ(stream.data(), model);
        EXPECT_EQ(stream.size(), static_cast<int64_t>(model.size()));
        // The stream goes on growing at its end afterwards.
        stream.seek(stream.size());
        appendPieces(stream, model, 50);
        EXPECT_EQ(stream.release(), model);
    }
}

// A letter of a few megabytes spills while it is merged the first time; merged again on its kept
// form it fits the room made for it, and merged into a stream that is no memory stream it goes
// through a work file. The three letters are one.
TEST(SpilledWorkStream, aLongLetterComesOutTheSameEveryWay)
{
    TempDir dir;
    TMgMemDataSet items("b", { { "NAME", TMgFieldType::ftString }, { "PRICE", TMgFieldType::ftFloat } });
    for (int row = 0; row < 30000; ++row)
        items.AppendRow({ "Item \xC5\x81\xC3\xB3"
                          "d\xC5\xBA "
                + std::to_string(row),
            row * 1.25 });
    const std::string body
        = "{\\rtf1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
          "\\\\SCAN(b)\\\\{\\f0\\cf1 \\\\b.NAME\\\\} costs \\\\FCUR(b.PRICE)\\\\\\par\r\n"
          "\\\\ENDSCAN\\\\}";
    const std::string name = dir.file("long.rtf");
    writeFile(name, body);

    TMgRTF::ForgetCompiledTemplates();
    TMgRTF first;
    first.SetInFile(name);
    MemoryStream spilled;
    first.ExecuteToStream({ &items }, spilled);
    ASSERT_GT(spilled.size(), static_cast<int64_t>(2 * kWorkSpillBytes));

    TMgRTF again;
    again.SetInFile(name);
    MemoryStream reserved;
    again.ExecuteToStream({ &items }, reserved);

    TMgRTF throughFile;
    throughFile.SetInFile(name);
    StringStream viaWorkFile;
    throughFile.ExecuteToStream({ &items }, viaWorkFile);

    // Compared whole, not printed: a difference in megabytes of text would bury the report.
    EXPECT_TRUE(spilled.data() == reserved.data());
    EXPECT_TRUE(spilled.data() == viaWorkFile.data());
    EXPECT_EQ(braceBalance(spilled.data()), 0);
    EXPECT_NE(
        spilled.data().find("Item \\u321?\\'F3d\\u378? 29999} costs \\lang0 $37,498.75"), std::string::npos);
    EXPECT_TRUE(dir.workFiles().empty());
}

// Pieces smaller than the run's gathering room reach the work stream in batches; the bound on a
// run's output counts the bytes already spilled, on a first merge and on the kept form, run by
// instructions or record by record.
TEST(SpilledWorkStream, aRunOfSmallPiecesStopsAtTheOutputBound)
{
    TempDir dir;
    TMgMemDataSet rows("a", { { "TEXT", TMgFieldType::ftString } });
    for (int row = 0; row < 25000; ++row)
        rows.AppendRow({ std::string(300, 'y') });
    std::string body = "\\\\SCAN(a)\\\\";
    for (int piece = 0; piece < 4; ++piece)
        body += std::string(500, 'x') + "\\\\a.TEXT\\\\";
    body += "\\\\ENDSCAN\\\\";
    for (const bool typed : { true, false }) {
        SCOPED_TRACE(typed ? "by instructions" : "record by record");
        TMgRTF::ForgetCompiledTemplates();
        TMgRTF rtf;
        rtf.SetTypedRun(typed);
        for (const char* run : { "first merge", "kept form" }) {
            SCOPED_TRACE(run);
            EXPECT_EQ(mergeError(rtf, dir, body, { &rows }),
                "The merged letter would exceed 64 MB: the template repeats without end");
        }
    }
}

// The work stream's segments are held in place up to a few and in room of their own beyond: either
// way they read back in the order they were added, and a cleared list starts again in place.
TEST(WorkStreamSegments, readBackInOrderHoweverMany)
{
    TMgOutSegments segments;
    for (const size_t count : { 0, 1, 8, 9, 20, 3 }) {
        SCOPED_TRACE(std::to_string(count) + " segments");
        segments.clear();
        for (size_t i = 0; i < count; ++i)
            segments.push_back({ static_cast<int64_t>(i), static_cast<int64_t>(i + 1),
                i % 2 ? TMgRecordKind::FontTableMark : TMgRecordKind::OpenMarker });
        ASSERT_EQ(segments.size(), count);
        EXPECT_EQ(segments.empty(), count == 0);
        size_t i = 0;
        for (const TMgOutSegment& segment : segments) {
            EXPECT_EQ(segment.Start, static_cast<int64_t>(i));
            EXPECT_EQ(segments[i].Finish, static_cast<int64_t>(i + 1));
            EXPECT_EQ(segment.Kind, i % 2 ? TMgRecordKind::FontTableMark : TMgRecordKind::OpenMarker);
            ++i;
        }
        EXPECT_EQ(i, count);
        if (count > 0) {
            EXPECT_EQ(segments.back().Finish, static_cast<int64_t>(count));
        }
    }
}
