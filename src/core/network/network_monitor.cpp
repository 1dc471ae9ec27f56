#include "core/network/network_monitor.h"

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
    QPointer<NetworkMonitor> self(this);
    std::optional<bool> now;
    try {
        now = co_await m_source->current();
    } catch (...) {
        // No reading: keep the flag and still follow the changes.
    }
    // Disposed (or destroyed) while the reading ran: follow nothing.
    if (!self || !m_started || !m_source)
        co_return;
    if (now)
        _setOnline(*now);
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
