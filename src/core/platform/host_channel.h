#pragma once

#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <stdexcept>

// A named method channel to the native host that wraps the desk on a device ("vantok/window",
// "vantok/installer"). The host side is not part of the desk: where the host offers no
// implementation of a channel, every call fails with HostChannelMissing and the caller falls back
// to what the toolkit can do itself.
class HostChannel
{
public:
    explicit HostChannel(QString name)
        : m_name(std::move(name))
    {
    }
    virtual ~HostChannel() = default;

    const QString &name() const { return m_name; }

    // Calls method with argument; completes with the host's answer. Fails with HostChannelMissing
    // when the host has no implementation of this channel, HostChannelError when the host reports
    // a failure.
    virtual QCoro::Task<QVariant> invoke(const QString &method, const QVariant &argument) = 0;

private:
    QString m_name;
};

// The host has no implementation of the channel.
class HostChannelMissing : public std::runtime_error
{
public:
    explicit HostChannelMissing(const QString &channel)
        : std::runtime_error(("no host implementation of channel " + channel).toStdString())
    {
    }
};

// The host ran the call and reported a failure: a code and, when it gave one, a message.
class HostChannelError : public std::runtime_error
{
public:
    HostChannelError(QString code, QString message)
        : std::runtime_error((message.isEmpty() ? code : message).toStdString())
        , m_code(std::move(code))
        , m_message(std::move(message))
    {
    }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }

private:
    QString m_code;
    QString m_message;
};

// The process-wide channel of that name. The desktop builds have no host around them, so every
// channel given here is missing.
HostChannel *hostChannel(const QString &name);
