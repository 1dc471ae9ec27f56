#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

// Where the desk learns whether the terminal has a network. The real source sits on
// QNetworkInformation; tests use a scripted one.
class ConnectivitySource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The online flag now; std::nullopt when the platform cannot tell.
    // May raise when the platform has no connectivity service at all.
    virtual QCoro::Task<std::optional<bool>> current() = 0;

signals:
    // One report per change the platform announces.
    void changed(bool online);
};

// The process-wide connectivity source of this platform. Created on first use.
ConnectivitySource *defaultConnectivitySource();
