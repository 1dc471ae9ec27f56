#pragma once

#include "core/platform/connectivity_source.h"

#include <QNetworkInformation>

// Connectivity as the operating system reports it, through QNetworkInformation's reachability.
// Disconnected is offline; local, site and online are online; unknown says nothing (the monitor
// keeps its flag). Where no backend can be loaded, current() says nothing and no change arrives,
// so the desk counts as online.
//
// The backend is loaded at the first current(), not when the source is made: loading it maps a
// plugin and may ask the system bus, which the desk's first frame must not wait for.
class SystemConnectivitySource : public ConnectivitySource
{
    Q_OBJECT
public:
    explicit SystemConnectivitySource(QObject *parent = nullptr);

    QCoro::Task<std::optional<bool>> current() override;

    // The online flag for a reachability; none for Unknown.
    static std::optional<bool> onlineFor(QNetworkInformation::Reachability reachability);

private:
    QNetworkInformation *_connectivity();
    void _onReachabilityChanged(QNetworkInformation::Reachability reachability);

    bool m_loaded = false;
    QNetworkInformation *m_connectivity = nullptr;
};
