#pragma once

#include "core/window/system_ui.h"

#include <QObject>

#include <QCoro/QCoroTask>

class HostChannel;

// The process-wide full-screen switch of the desk's window. It asks the host through the window
// channel ("setFullscreen" with a boolean); where the host has no such channel it sets the system
// UI mode itself. The flag starts false (the window's real state is not read) and changes, with
// its notification, before the host answers, so menus show the new state at once.
class FullscreenController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
public:
    // systemUi may be null until the window exists (setSystemUi); a fallback then does nothing.
    FullscreenController(HostChannel *channel, SystemUi *systemUi, QObject *parent = nullptr);

    // Over the host's "vantok/window" channel; created on first use, lives for the run.
    static FullscreenController *instance();

    bool enabled() const { return m_enabled; }

    // Nothing when value equals enabled. Otherwise stores and notifies, then asks the host; a
    // missing window channel falls back to the system UI mode (immersive-sticky for on,
    // edge-to-edge for off). Any other failure of the host reaches the caller; the flag stays.
    QCoro::Task<> setEnabled(bool value);
    QCoro::Task<> toggle();

    void setSystemUi(SystemUi *systemUi) { m_systemUi = systemUi; }

signals:
    void enabledChanged(bool enabled);

private:
    HostChannel *m_channel;
    SystemUi *m_systemUi;
    bool m_enabled = false;
};
