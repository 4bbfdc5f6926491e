#include "platform/db/PackedRow.h"

#include "platform/db/Statement.h"

#include <sqlite3.h>

#include <cstring>

namespace tsln::db::packedrow
{

namespace
{

// Each column: a tag byte (SQLite's storage class), then 8 bytes for a number, or a length of
// 4 bytes and the bytes for text and blobs.
template <typename T> void append(QByteArray& row, T value)
{
    row.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T> T read(const char* at)
{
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
        return 1 + 4 + read<quint32>(at + 1);
    default:
        return 1;
    }
}

} // namespace

QByteArray pack(const Statement& statement, int columns)
{
    QByteArray row;
    for (int i = 0; i < columns; ++i) {
        const int type = statement.columnType(i);
        row.append(static_cast<char>(type));
        switch (type) {
        case SQLITE_INTEGER:
            append<qint64>(row, statement.columnInt64(i));
            break;
        case SQLITE_FLOAT:
            append<double>(row, statement.columnDouble(i));
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const QByteArrayView bytes = statement.columnBytes(i);
            append<quint32>(row, static_cast<quint32>(bytes.size()));
            row.append(bytes);
            break;
        }
        default:
            break;
        }
    }
    row.squeeze();
    return row;
}

QVariant unpack(const QByteArray& row, int column, bool rawText)
{
    const char* at = row.constData();
    for (int i = 0; i < column; ++i)
        at += sizeAt(at);
    switch (static_cast<unsigned char>(*at)) {
    case SQLITE_INTEGER:
        return static_cast<qlonglong>(read<qint64>(at + 1));
    case SQLITE_FLOAT:
        return read<double>(at + 1);
    case SQLITE_TEXT: {
        const auto size = static_cast<qsizetype>(read<quint32>(at + 1));
        if (rawText)
            return QByteArray(at + 5, size);
        return QString::fromUtf8(at + 5, size);
    }
    case SQLITE_BLOB:
        return QByteArray(at + 5, static_cast<qsizetype>(read<quint32>(at + 1)));
    default:
        return {};
    }
}

} // namespace tsln::db::packedrow
