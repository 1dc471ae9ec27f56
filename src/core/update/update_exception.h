#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure of the self-update that the update dialog shows to the cashier as it is.
class UpdateException : public std::exception
{
public:
    explicit UpdateException(QString message)
        : m_message(std::move(message))
        , m_what(m_message.toUtf8())
    {
    }

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
