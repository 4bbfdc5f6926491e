/*
 * Packs the current row of a Statement into one QByteArray and reads single columns back out of
 * it. Each column is a tag byte holding SQLite's storage class, then an 8-byte number, or a 4-byte
 * length and the text or blob bytes; a NULL is the tag alone. pack measures every column before
 * writing, and unpack finds a column by skipping the earlier ones with sizeAt, so both depend on
 * this one layout.
 */
#include "platform/db/PackedRow.h"

#include "platform/db/Statement.h"

#include <QVarLengthArray>

#include <sqlite3.h>

#include <cstring>

namespace tsln::db::packedrow
{

namespace
{

// Each column: a tag byte (SQLite's storage class), then 8 bytes for a number, or a length of
// 4 bytes and the bytes for text and blobs.
template <typename T> T read(const char* at)
{
    // memcpy rather than a cast: packed values sit at any byte offset, so a direct load could be
    // misaligned.
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

qsizetype sizeAt(const char* at)
{
    switch (static_cast<unsigned char>(*at)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return 1 + 8;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        // Example: a 3-byte text takes 1 tag + 4 length + 3 bytes = 8.
        return 1 + 4 + read<quint32>(at + 1);
    default:
        return 1;
    }
}

} // namespace

QByteArray pack(const Statement& statement, int columns)
{
    // Sizes first, so the row is allocated once: thousands of rows are packed per list.
    QVarLengthArray<int, 32> types(columns);
    QVarLengthArray<QByteArrayView, 32> bytes(columns);
    qsizetype size = 0;
    for (int i = 0; i < columns; ++i) {
        types[i] = statement.columnType(i);
        switch (types[i]) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            size += 1 + 8;
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            bytes[i] = statement.columnBytes(i);
            size += 1 + 4 + bytes[i].size();
            break;
        default:
            size += 1;
            break;
        }
    }
    // Left uninitialized because the second loop writes exactly the size summed above, one tag
    // plus payload per column.
    QByteArray row(size, Qt::Uninitialized);
    char* at = row.data();
    const auto put = [&at](const auto& value) {
        std::memcpy(at, &value, sizeof value);
        at += sizeof value;
    };
    for (int i = 0; i < columns; ++i) {
        *at++ = static_cast<char>(types[i]);
        switch (types[i]) {
        case SQLITE_INTEGER:
            put(statement.columnInt64(i));
            break;
        case SQLITE_FLOAT:
            put(statement.columnDouble(i));
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            put(static_cast<quint32>(bytes[i].size()));
            // The copy is skipped for empty values, whose data pointer can be null; the length 0
            // already written marks them.
            if (!bytes[i].isEmpty())
                std::memcpy(at, bytes[i].data(), size_t(bytes[i].size()));
            at += bytes[i].size();
            break;
        default:
            break;
        }
    }
    return row;
}

QVariant unpack(const QByteArray& row, int column, bool rawText)
{
    const char* at = row.constData();
    // Reading column n walks over the n columns before it; e.g. column 2 after an integer and a
    // NULL starts 9 + 1 = 10 bytes in.
    for (int i = 0; i < column; ++i)
        at += sizeAt(at);
    switch (static_cast<unsigned char>(*at)) {
    case SQLITE_INTEGER:
        return static_cast<qlonglong>(read<qint64>(at + 1));
    case SQLITE_FLOAT:
        return read<double>(at + 1);
    case SQLITE_TEXT: {
        const auto size = static_cast<qsizetype>(read<quint32>(at + 1));
        // rawText leaves the UTF-8 bytes undecoded; Query asks for this on Memo fields.
        if (rawText)
            return QByteArray(at + 5, size);
        return QString::fromUtf8(at + 5, size);
    }
    case SQLITE_BLOB:
        return QByteArray(at + 5, static_cast<qsizetype>(read<quint32>(at + 1)));
    default:
        // A NULL tag gives an invalid QVariant, which reads as null.
        return {};
    }
}

} // namespace tsln::db::packedrow
