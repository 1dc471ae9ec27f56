#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

// The one error type of the data layer. Screens show `message` unchanged.
//
// - a transport failure carries the HTTP status of the answer (when there was one) in
//   `statusCode`, and the integer "code" of a JSON error body in `code`;
// - an envelope failure (an answer whose "code" is not 0) carries its business code in both;
// - the offline refusal and the format error carry neither.
//
// `delivery` says what the failure tells about a write: the back-end answered and refused it, it
// was never sent (offline), or nobody knows whether the back-end carried it out (no business
// answer came back: a time-out, a dropped or cut connection, an unreadable or empty body, a 5xx).
class ApiException : public std::exception
{
public:
    enum class Delivery {
        Refused,
        NotSent,
        Unknown,
    };

    explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt,
                          std::optional<int> code = std::nullopt, Delivery delivery = Delivery::Refused);

    const QString &message() const { return m_message; }
    const std::optional<int> &statusCode() const { return m_statusCode; }
    const std::optional<int> &code() const { return m_code; }
    Delivery delivery() const { return m_delivery; }
    // No business answer: the back-end may or may not have carried the request out.
    bool outcomeUnknown() const { return m_delivery == Delivery::Unknown; }

    // The message as UTF-8.
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    std::optional<int> m_statusCode;
    std::optional<int> m_code;
    Delivery m_delivery;
    QByteArray m_utf8;
};
