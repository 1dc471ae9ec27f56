#pragma once

#include "core/platform/host_channel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

// A native host channel as a test scripts it: a host that answers, one without the channel, or
// one that reports a failure. Every call is recorded.
class ScriptedHostChannel : public HostChannel
{
public:
    enum class Host {
        Present,
        Missing,
        Failing
    };

    explicit ScriptedHostChannel(QString name, Host host = Host::Missing)
        : HostChannel(std::move(name))
        , host(host)
    {
    }

    QCoro::Task<QVariant> invoke(const QString &method, const QVariant &argument) override
    {
        calls.append({method, argument});
        if (host == Host::Missing)
            throw HostChannelMissing(name());
        if (host == Host::Failing)
            throw HostChannelError(errorCode, errorMessage);
        co_return QVariant(true);
    }

    // "method=argument" for each call, in order.
    QStringList callTexts() const
    {
        QStringList texts;
        for (const auto &[method, argument] : calls)
            texts.append(method + QLatin1Char('=') + argument.toString());
        return texts;
    }

    Host host;
    QString errorCode; // of a failing host
    QString errorMessage; // of a failing host; may be empty
    QList<std::pair<QString, QVariant>> calls;
};
