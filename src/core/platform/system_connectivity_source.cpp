/*
 * Turns Qt's reachability into online, offline or unknown. The first call of _connectivity() loads
 * a backend and connects to its signal; until then no change is reported. After that, changes
 * arrive through _onReachabilityChanged(), while current() reads the value of the moment.
 */
#include "core/platform/system_connectivity_source.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcConnectivity, "canteen.network")

SystemConnectivitySource::SystemConnectivitySource(QObject *parent)
    : ConnectivitySource(parent)
{
}

QNetworkInformation *SystemConnectivitySource::_connectivity()
{
    if (m_loaded)
        return m_connectivity;
    // Set before loading, so a failure is remembered too and later calls return null without
    // another try.
    m_loaded = true;
    // instance() is null until a backend is loaded; one that is already loaded in this process is
    // used as it is.
    bool loaded = QNetworkInformation::instance() != nullptr;
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    // GLib's network monitor follows NetworkManager where it runs and the kernel's routes where it
    // does not; asking for it by name spares the NetworkManager backend's blocking bus call.
    loaded = loaded || QNetworkInformation::loadBackendByName(u"glib");
#endif
    // Elsewhere, whichever backend of the platform tells reachability.
    loaded = loaded || QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    m_connectivity = loaded ? QNetworkInformation::instance() : nullptr;
    if (!m_connectivity) {
        qCInfo(lcConnectivity) << "no connectivity backend; the desk counts as online";
        return nullptr;
    }
    connect(m_connectivity, &QNetworkInformation::reachabilityChanged, this,
            &SystemConnectivitySource::_onReachabilityChanged);
    return m_connectivity;
}

QCoro::Task<std::optional<bool>> SystemConnectivitySource::current()
{
    QNetworkInformation *connectivity = _connectivity();
    if (!connectivity)
        co_return std::nullopt;
    co_return onlineFor(connectivity->reachability());
}

std::optional<bool> SystemConnectivitySource::onlineFor(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Disconnected: return false;
    // Local and Site count as online even though the internet may be out of reach.
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online: return true;
    case QNetworkInformation::Reachability::Unknown: break;
    }
    return std::nullopt;
}

void SystemConnectivitySource::_onReachabilityChanged(QNetworkInformation::Reachability reachability)
{
    // Unknown gives no value and emits nothing, so listeners hear only a definite true or false.
    if (const auto online = onlineFor(reachability))
        emit changed(*online);
}
