/*
 * Constructs the one exception type that service calls throw, and stores its failure kind.
 */
#include "platform/net/SoapError.h"

namespace tsln::net
{

SoapError::SoapError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
{
}

} // namespace tsln::net
