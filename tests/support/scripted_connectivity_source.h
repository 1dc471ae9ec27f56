#pragma once

#include "core/platform/connectivity_source.h"

// A connectivity source that a test scripts: what current() answers, and the change reports.
class ScriptedConnectivitySource : public ConnectivitySource
{
    Q_OBJECT
public:
    enum class Reading {
        Online,
        Offline,
        Unknown,
        Fails
    };

    explicit ScriptedConnectivitySource(Reading reading = Reading::Online, QObject *parent = nullptr)
        : ConnectivitySource(parent)
        , m_reading(reading)
    {
    }

    void setReading(Reading reading) { m_reading = reading; }
    // How often current() was asked.
    int readings() const { return m_readings; }
    // A change report, as the platform would send it.
    void report(bool online) { emit changed(online); }

    QCoro::Task<std::optional<bool>> current() override;

private:
    Reading m_reading;
    int m_readings = 0;
};
