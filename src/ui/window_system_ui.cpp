#include "ui/window_system_ui.h"

void WindowSystemUi::setMode(SystemUiMode mode)
{
    if (!m_window)
        return;
    if (mode == SystemUiMode::ImmersiveSticky) {
        if (!(m_window->windowStates() & Qt::WindowFullScreen))
            m_before = m_window->windowStates();
        m_window->showFullScreen();
        return;
    }
    if (!(m_window->windowStates() & Qt::WindowFullScreen))
        return;
    if (m_before & Qt::WindowMaximized)
        m_window->showMaximized();
    else
        m_window->showNormal();
}
