#pragma once

// The merge engine's view of a query: the rows of an open platform/db query, read-only, with the
// engine's field kinds and the query's component name as the alias templates may use.
//
//   tsln::db::Query query(&connection);
//   query.SetName("DataSet");
//   query.SetSQL({"SELECT * FROM PRINTUSERDISPUTE", " WHERE USERBUREAUID=5"});
//   query.Open();
//   tsln::letters::MergeDataSet data(query);
//   rtf.ExecuteToStream({&data}, out);
//
// Text reaches the engine as UTF-8, the database's own encoding; long text and blobs as their
// stored bytes. The query must outlive the adapter and stay open while the engine runs.

#include "merge/mgdataset.h"

#include <QMetaObject>

#include <memory>
#include <string>
#include <vector>

namespace tsln::db
{
class Field;
class Query;
enum class FieldType;
} // namespace tsln::db

namespace tsln::letters
{

// The engine's kind of a data-layer field type.
mg::TMgFieldType MergeFieldType(tsln::db::FieldType type);

class MergeDataSet : public mg::TMgDataSet
{
public:
    explicit MergeDataSet(tsln::db::Query& query);
    ~MergeDataSet() override;
    MergeDataSet(const MergeDataSet&) = delete;
    MergeDataSet& operator=(const MergeDataSet&) = delete;

    std::string Name() const override;

    int FieldCount() const override;
    mg::TMgField* Fields(int index) override;
    mg::TMgField* FindField(const std::string& name) override;

    void First() override;
    void Next() override;
    void Prior() override;
    void Last() override;
    bool Bof() const override;
    bool Eof() const override;
    bool IsEmpty() const override;

    void DisableControls() override;
    void EnableControls() override;

    // The cells of the fields the engine has asked for, kept for every row the query moves to
    // while it browses; others, and all while a row is edited, are Unknown.
    const mg::TMgRowCells* RowCells() const override { return &m_rowCells; }

    mg::TMgBookmark GetBookmark() override;
    void GotoBookmark(const mg::TMgBookmark& bookmark) override;

private:
    class FieldAdapter;
    // The adapter of the query's field at index; rebuilt when the query's fields changed.
    FieldAdapter* adapterAt(int index);
    // A field's cell as CellValue answers it: kept from now on where the query browses.
    mg::TMgCellValue cellValue(const tsln::db::Field& field, std::string& buffer);
    // The query opened, closed, moved or changed its state: the kept cells follow.
    void follow(bool reopened);

    tsln::db::Query& m_query;
    std::vector<std::unique_ptr<FieldAdapter>> m_fields;
    mg::TMgRowCells m_rowCells;
    std::vector<mg::TMgCellValue> m_cells; // per field index
    std::vector<std::string> m_cellTexts; // the texts the kept cells view
    std::vector<int> m_keptFields; // the indexes of the cells kept
    bool m_keeping = false; // open, browsing, with rows: kept cells are read on every move
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace tsln::letters
