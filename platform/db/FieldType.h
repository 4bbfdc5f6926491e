#pragma once

namespace tsln::db {

// What a field holds, decided from the declared column type (or the COLUMNTYPES map for columns
// without one). It decides how values are read, shown and written.
enum class FieldType {
    Unknown,
    String,
    Memo,
    Integer,
    Float,
    Currency,
    Boolean,
    Date,
    DateTime,
    Bytes,
};

enum class DataSetState {
    Inactive,
    Browse,
    Edit,
    Insert,
};

// Events of a data set, in the order of their usual occurrence. Each has an optional handler
// (which may throw to abort the operation) and a Qt signal of the same name (whose slots must not).
enum class DataSetEvent {
    BeforeOpen,
    AfterOpen,
    AfterClose,
    OnNewRecord,
    AfterInsert,
    AfterEdit,
    BeforePost,
    AfterPost,
    AfterCancel,
    BeforeDelete,
    AfterDelete,
    AfterScroll,
};

} // namespace tsln::db
