/*
 * Switches full screen by asking the host, and uses the system UI only when the host reports that
 * the channel is missing.
 */
#include "core/window/fullscreen_controller.h"

#include "core/platform/host_channel.h"

FullscreenController::FullscreenController(HostChannel *channel, SystemUi *systemUi, QObject *parent)
    : QObject(parent)
    , m_channel(channel)
    , m_systemUi(systemUi)
{
}

FullscreenController *FullscreenController::instance()
{
    static auto *controller = new FullscreenController(hostChannel(QStringLiteral("vantok/window")), nullptr);
    return controller;
}

QCoro::Task<> FullscreenController::setEnabled(bool value)
{
    if (value == m_enabled)
        co_return;
    // Stored before the await, so a call that arrives while the host is still answering compares
    // with the new value, and toggle() flips that one.
    m_enabled = value;
    emit enabledChanged(value);
    bool missing = false;
    try {
        co_await m_channel->invoke(QStringLiteral("setFullscreen"), value);
    } catch (const HostChannelMissing &) {
        missing = true;
    }
    if (missing && m_systemUi)
        m_systemUi->setMode(value ? SystemUiMode::ImmersiveSticky : SystemUiMode::EdgeToEdge);
}

QCoro::Task<> FullscreenController::toggle()
{
    co_await setEnabled(!m_enabled);
}
