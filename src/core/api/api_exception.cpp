/*
 * Builds the exception and stores the message's UTF-8 bytes, so what() needs no conversion.
 */
#include "core/api/api_exception.h"

ApiException::ApiException(QString message, std::optional<int> statusCode, std::optional<int> code, Delivery delivery)
    : m_message(std::move(message))
    , m_statusCode(statusCode)
    , m_code(code)
    , m_delivery(delivery)
    , m_utf8(m_message.toUtf8())
{
}
