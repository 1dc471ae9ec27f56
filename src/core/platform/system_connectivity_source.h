#pragma once

#include "core/platform/connectivity_source.h"

#include <QNetworkInformation>

// Connectivity as the operating system reports it, through QNetworkInformation's reachability.
// Disconnected is offline; local, site and online are online; unknown says nothing (the monitor
// keeps its flag). Where no backend can be loaded, current() says nothing and no change arrives,
// so the desk counts as online.
class SystemConnectivitySource : public ConnectivitySource
{
    Q_OBJECT
public:
    explicit SystemConnectivitySource(QObject *parent = nullptr);

    QCoro::Task<std::optional<bool>> current() override;

    // The online flag for a reachability; none for Unknown.
    static std::optional<bool> onlineFor(QNetworkInformation::Reachability reachability);

private:
    void _onReachabilityChanged(QNetworkInformation::Reachability reachability);

    QNetworkInformation *m_connectivity = nullptr;
};
