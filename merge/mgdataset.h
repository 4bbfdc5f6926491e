#pragma once

// The read-only view of a data set that the merge engine works on. The program hands the engine
// its query results through an adapter; tests use the in-memory implementation (mgmemdataset.h).
// Text crosses this boundary as UTF-8 (database text is UTF-8); the engine writes each character
// the letter's code page 1252 lacks as \uN?, so names in any alphabet reach the letter whole.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace mg {

// Field types the engine distinguishes (they decide a value's report-variable type).
enum class TMgFieldType {
    ftUnknown,
    ftString,    // also fixed and wide strings
    ftMemo,      // long text
    ftSmallint,
    ftInteger,
    ftWord,
    ftAutoInc,
    ftLargeint,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob,      // bytes
    ftGraphic,   // picture bytes
};

// A cell of the current row read in one call: what a value written on every row needs.
struct TMgCellValue {
    enum class Kind : uint8_t {
        Unknown, // the data set does not say: the field is read through its other calls
        Null,    // IsNull(); AsString() is ""
        Text,    // AsString() is Text and NumberValue() answers false
        Number,  // NumberValue() answers Number; AsString() is a text of it
    };
    Kind Type = Kind::Unknown;
    // A Text that RTF takes as it is (no byte of 127 or more, control byte, backslash or brace) and
    // that ends in no blank: a letter copies it without a look at its bytes. False says nothing.
    bool Plain = false;
    double Number = 0;
    std::string_view Text; // valid as TextView's text is
};

// A byte that RTF takes as it is: printable ASCII but a backslash or a brace. Every other byte is
// escaped by the letter's writer.
inline bool MgRtfPlainByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 32 && b < 127 && c != '\\' && c != '{' && c != '}';
}

// Plain for a cell's text: a data set that keeps its cells tests each text once, when it is read.
inline bool MgPlainCellText(std::string_view text)
{
    if (!text.empty() && text.back() == ' ')
        return false;
    for (const char c : text) {
        if (!MgRtfPlainByte(c))
            return false;
    }
    return true;
}

class TMgField {
public:
    virtual ~TMgField() = default;

    virtual std::string FieldName() const = 0;
    // FieldName without a copy, where the data set keeps its fields' names: valid as long as the
    // data set answers the same FieldsStamp (not 0). False, the default, has the engine copy
    // FieldName().
    virtual bool FieldNameView(std::string_view& name) const
    {
        (void)name;
        return false;
    }
    virtual TMgFieldType DataType() const = 0;
    virtual bool IsNull() const = 0;
    // The value of the current row. A null answers "", 0, false, 0.0 and empty bytes.
    virtual std::string AsString() const = 0;   // UTF-8; numbers with "." as separator
    virtual double AsFloat() const = 0;
    virtual int64_t AsInteger() const = 0;
    virtual bool AsBoolean() const = 0;
    virtual double AsDateTime() const = 0;      // days since 1899-12-30, fraction = time of day
    virtual std::string AsBytes() const = 0;    // raw bytes of blobs and pictures
    // AsString without a copy where the data set holds the text: valid until the row moves or the
    // field or buffer is read again. Others make the text in buffer.
    virtual std::string_view TextView(std::string& buffer) const
    {
        buffer = AsString();
        return buffer;
    }
    // The current value as a number, where AsString() is by contract a text of exactly it: the
    // double's fifteen-digit text (FloatToStr), or a text that reads back as the very same double.
    // Number formats then take the digits from the number and need not make and read the text.
    // False, the default, for nulls, texts, dates and whatever a data set cannot vouch for.
    virtual bool NumberValue(double& value) const
    {
        (void)value;
        return false;
    }
    // The current value as one of the kinds above, for a data set that can tell them apart
    // cheaply; a text it has to make goes into buffer. Unknown, the default, keeps the other calls.
    virtual TMgCellValue CellValue(std::string& buffer) const
    {
        (void)buffer;
        return {};
    }
};

// The current row's cells in one array the data set keeps current on every move, for a data set
// that holds its rows so: a value written on every row is then read without a call. Cells has one
// cell per field index, each as that field's CellValue answers it, while Eof is false. A cell may
// be Unknown where the data set has not read it: the engine then asks the field's CellValue, and
// the data set may keep that cell for the rows that follow.
struct TMgRowCells {
    const TMgCellValue* Cells = nullptr;
    bool Eof = true; // as Eof() answers
};

// A bookmark remembers a row; only the data set that made it can go back to it.
using TMgBookmark = std::shared_ptr<void>;

class TMgDataSet {
public:
    virtual ~TMgDataSet() = default;

    // The data set's component name: templates use it as the alias in field references.
    virtual std::string Name() const = 0;

    virtual int FieldCount() const = 0;
    virtual TMgField* Fields(int index) = 0;               // 0-based; nullptr when out of range
    virtual TMgField* FindField(const std::string& name) = 0; // letter case ignored; nullptr when none

    // Navigation with the component library's flags: First sets Bof; Next past the last row sets
    // Eof and stays on the last row; Prior before the first sets Bof; an empty set is Bof and Eof.
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual void Last() = 0;
    virtual bool Bof() const = 0;
    virtual bool Eof() const = 0;
    virtual bool IsEmpty() const = 0;

    // Optional: data sets shown in controls may pause their notifications while a merge moves them.
    virtual void DisableControls() {}
    virtual void EnableControls() {}

    // Optional: the row's cells as above, valid as long as the data set and its field objects
    // live. nullptr, the default, has the engine ask the data set and its fields (Eof, CellValue).
    virtual const TMgRowCells* RowCells() const { return nullptr; }

    // Optional: a number that stays the same exactly as long as the data set's fields keep their
    // count, order and names, and that no other data set object ever answers. The engine then
    // keeps the names it read from run to run instead of reading them again. 0, the default,
    // vouches for nothing: the names are read again in every run.
    virtual uint64_t FieldsStamp() const { return 0; }

    // Optional bookmarks; a data set without them answers nullptr and ignores GotoBookmark.
    virtual TMgBookmark GetBookmark() { return nullptr; }
    virtual void GotoBookmark(const TMgBookmark&) {}
};

} // namespace mg
