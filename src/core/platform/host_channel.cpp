/*
 * Hands out one lasting channel object per name, each of them a MissingHostChannel, so every
 * invoke() fails.
 */
#include "core/platform/host_channel.h"

#include <QHash>

#include <memory>

namespace {

class MissingHostChannel : public HostChannel
{
public:
    using HostChannel::HostChannel;

    QCoro::Task<QVariant> invoke(const QString &, const QVariant &) override
    {
        throw HostChannelMissing(name());
        // Unreachable, yet it makes invoke() a coroutine: the exception then surfaces when the
        // task is awaited.
        co_return QVariant();
    }
};

} // namespace

HostChannel *hostChannel(const QString &name)
{
    static QHash<QString, std::shared_ptr<HostChannel>> channels;
    auto &channel = channels[name];
    if (!channel)
        channel = std::make_shared<MissingHostChannel>(name);
    return channel.get();
}
