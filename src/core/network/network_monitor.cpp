#include "core/network/network_monitor.h"

#include "core/async/guard.h"

namespace {

// The source's reading; none when it has none or could not be read.
QCoro::Task<std::optional<bool>> readingOf(ConnectivitySource *source)
{
    try {
        co_return co_await source->current();
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace

NetworkMonitor::NetworkMonitor(ConnectivitySource *source, QObject *parent)
    : QObject(parent)
    , m_source(source)
{
}

NetworkMonitor *NetworkMonitor::instance()
{
    static NetworkMonitor *monitor = new NetworkMonitor(defaultConnectivitySource());
    return monitor;
}

QCoro::Task<> NetworkMonitor::start()
{
    if (m_started || !m_source)
        co_return;
    m_started = true;
    // Disposed (or destroyed) while the reading ran: follow nothing.
    const Guard run = Guard(this).watch(m_source).require([this] { return m_started; });
    // No reading: keep the flag and still follow the changes.
    const std::optional<std::optional<bool>> now = co_await run(readingOf(m_source));
    if (!now)
        co_return;
    if (*now)
        _setOnline(**now);
    // A second start after a dispose may have subscribed while this reading ran.
    if (!m_subscription)
        m_subscription = connect(m_source, &ConnectivitySource::changed, this, &NetworkMonitor::_setOnline);
}

void NetworkMonitor::dispose()
{
    disconnect(m_subscription);
    m_subscription = {};
    m_started = false;
}

void NetworkMonitor::_setOnline(bool value)
{
    if (value == m_online)
        return;
    m_online = value;
    emit onlineChanged(value);
}
