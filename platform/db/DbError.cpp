/*
 * Keeps the message twice: as UTF-8 bytes for what(), and as a QString for message().
 */
#include "platform/db/DbError.h"

namespace tsln::db {

DbError::DbError(const QString& message, int code, int extendedCode)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_code(code)
    , m_extendedCode(extendedCode)
{
}

} // namespace tsln::db
