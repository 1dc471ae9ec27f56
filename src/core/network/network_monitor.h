#pragma once

#include "core/platform/connectivity_source.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

// The process-wide online flag. It starts online, so the desk counts as online until the first
// reading says otherwise; the HTTP client reads it before every attempt and sends nothing while
// it is false.
class NetworkMonitor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool online READ online NOTIFY onlineChanged)
public:
    explicit NetworkMonitor(ConnectivitySource *source, QObject *parent = nullptr);

    // The monitor over defaultConnectivitySource(); lives for the whole run.
    static NetworkMonitor *instance();

    bool online() const { return m_online; }

    // Reads the current state once, then follows the source's changes. Does nothing when already
    // started. A failing first reading leaves the flag as it was; changes still arrive.
    QCoro::Task<> start();

    // Stops following the source.
    void dispose();

signals:
    void onlineChanged(bool online);

private:
    void _setOnline(bool value);

    QPointer<ConnectivitySource> m_source;
    QMetaObject::Connection m_subscription;
    bool m_started = false;
    bool m_online = true;
};
