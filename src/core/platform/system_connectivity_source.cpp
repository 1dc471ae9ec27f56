#include "core/platform/system_connectivity_source.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcConnectivity, "canteen.network")

SystemConnectivitySource::SystemConnectivitySource(QObject *parent)
    : ConnectivitySource(parent)
{
    // The reachability feature loads the glib backend where NetworkManager does not run.
    if (QNetworkInformation::instance()
        || QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        m_connectivity = QNetworkInformation::instance();
    if (!m_connectivity) {
        qCInfo(lcConnectivity) << "no connectivity backend; the desk counts as online";
        return;
    }
    connect(m_connectivity, &QNetworkInformation::reachabilityChanged, this,
            &SystemConnectivitySource::_onReachabilityChanged);
}

QCoro::Task<std::optional<bool>> SystemConnectivitySource::current()
{
    if (!m_connectivity)
        co_return std::nullopt;
    co_return onlineFor(m_connectivity->reachability());
}

std::optional<bool> SystemConnectivitySource::onlineFor(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Disconnected: return false;
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online: return true;
    case QNetworkInformation::Reachability::Unknown: break;
    }
    return std::nullopt;
}

void SystemConnectivitySource::_onReachabilityChanged(QNetworkInformation::Reachability reachability)
{
    if (const auto online = onlineFor(reachability))
        emit changed(*online);
}
