#pragma once

// The record stream of a compiled template decoded once into instructions run by index: text runs
// and plain field tags run here; every other record is handed to the record code at its position
// in the stream, and the run goes on at the instruction where the stream then stands.

#include "merge/mgconsts.h"
#include "merge/mgrecordstream.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace mg
{

struct TMgInstruction {
    enum class Op : uint8_t {
        Skip, // a record that writes nothing: only its template position counts
        Text, // template text up to TemplatePos
        Mode, // a table's start or end
        Field, // a single field tag
        Record, // any other record: run by the record code
        Branch, // IF, ELSIF or ELSE, with the end of its block
        BlockEnd,
        BodyEnd, // a scan body's end: the next row
        ScanEnd, // a scan's footer or end: the next pass, or on
        End,
    };
    Op Code = Op::Record;
    TMgRecordKind Kind = TMgRecordKind::OpenMarker;
    int32_t Record = 0; // where the record starts in the stream
    int32_t TemplatePos = 0;
    // A field tag: string-table indexes of its texts, its format and its slot of the run's field
    // lookups.
    int32_t Text = -1;
    int32_t Alias = -1;
    int32_t Name = -1;
    int32_t Codes = -1;
    int32_t Slot = -1;
    TMgFormatSpec Format;
    // A block record: its kept codes (in Codes), the codes after its paragraph, its block and for
    // a branch the instruction of the record that ends it (-1 when the stream has none).
    int32_t Trail = -1;
    int32_t Close = -1;
    uint16_t BlockIndex = 0;
    bool ElseBranch = false;

    bool isBlock() const; // a record of an IF chain or a scan
};

struct TMgProgram {
    std::vector<TMgInstruction> Code;
    int32_t FieldSlots = 0;

    static constexpr size_t npos = static_cast<size_t>(-1);

    // The instruction of the record starting at recordPos, npos when none starts there; a record
    // run by the record code mostly leaves the stream at the next one, tried first.
    size_t indexOf(int64_t recordPos, size_t after) const
    {
        if (after + 1 < Code.size() && Code[after + 1].Record == recordPos)
            return after + 1;
        return search(recordPos);
    }

    // Null for a stream that is not framed as the compiler writes it: such a stream is run record
    // by record, which reports what is wrong with it.
    static std::shared_ptr<const TMgProgram> decode(std::string_view records);

private:
    size_t search(int64_t recordPos) const;
};

} // namespace mg
