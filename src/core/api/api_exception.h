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
class ApiException : public std::exception
{
public:
    explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt,
                          std::optional<int> code = std::nullopt);

    const QString &message() const { return m_message; }
    const std::optional<int> &statusCode() const { return m_statusCode; }
    const std::optional<int> &code() const { return m_code; }

    // The message as UTF-8.
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    std::optional<int> m_statusCode;
    std::optional<int> m_code;
    QByteArray m_utf8;
};
