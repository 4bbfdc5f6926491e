#pragma once

// An in-memory data set for tests and benchmarks: typed columns, rows of optional values (an
// empty optional is NULL), navigation with the usual Bof/Eof flags and bookmarks.

#include "merge/mgdataset.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mg
{

// A cell: text (UTF-8; raw bytes for blobs), a whole number, a real (also dates: days since
// 1899-12-30) or a boolean.
using TMgMemValue = std::variant<std::string, int64_t, double, bool>;
using TMgMemCell = std::optional<TMgMemValue>;

class TMgMemDataSet : public TMgDataSet
{
public:
    struct Column {
        std::string Name;
        TMgFieldType Type;
    };

    TMgMemDataSet(std::string name, std::vector<Column> columns);
    ~TMgMemDataSet() override;
    // Its fields point back at it: it stays where it was made.
    TMgMemDataSet(const TMgMemDataSet&) = delete;
    TMgMemDataSet& operator=(const TMgMemDataSet&) = delete;

    // Throws std::invalid_argument when the row has another number of cells than columns.
    void AppendRow(std::vector<TMgMemCell> row);
    int RecordCount() const { return static_cast<int>(m_rows.size()); }
    int RecNo() const { return m_current + 1; } // 1-based; 0 when empty

    std::string Name() const override { return m_name; }
    int FieldCount() const override { return static_cast<int>(m_fields.size()); }
    TMgField* Fields(int index) override;
    TMgField* FindField(const std::string& name) override;

    void First() override;
    void Next() override;
    void Prior() override;
    void Last() override;
    bool Bof() const override { return m_bof; }
    bool Eof() const override { return m_eof; }
    bool IsEmpty() const override { return m_rows.empty(); }

    void DisableControls() override { ++m_disableCount; }
    void EnableControls() override;
    int DisableCount() const { return m_disableCount; }

    const TMgRowCells* RowCells() const override { return &m_rowCells; }
    // Its columns are fixed when it is made.
    uint64_t FieldsStamp() const override { return m_fieldsStamp; }

    TMgBookmark GetBookmark() override;
    void GotoBookmark(const TMgBookmark& bookmark) override;

    const TMgMemCell& Cell(int field) const; // of the current row

private:
    class MemField;
    // Points at the current row's cells, or is null: fields read their cell through it.
    void moved();
    static const TMgMemCell s_null;

    std::string m_name;
    std::vector<std::unique_ptr<MemField>> m_fields;
    std::vector<std::vector<TMgMemCell>> m_rows;
    // Each row's cells as the fields answer CellValue, row after row; texts view m_rows' strings,
    // which stay where they are while their row lives.
    std::vector<TMgCellValue> m_cellValues;
    TMgRowCells m_rowCells;
    int m_current = -1;
    const TMgMemCell* m_row = nullptr;
    bool m_bof = true;
    bool m_eof = true;
    int m_disableCount = 0;
    uint64_t m_fieldsStamp = 0;
};

} // namespace mg
