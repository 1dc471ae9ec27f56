/*
 * Works out the window's first geometry from the free area of its screen, and switches the window
 * into full screen and back. The way in stores the window states that the way out reads.
 */
#include "ui/window_system_ui.h"

#include <QScreen>

WindowPlacement WindowPlacement::initial(QSize preferred, QRect available)
{
    if (!available.isValid() || preferred.isEmpty())
        return {QRect(QPoint(0, 0), preferred), false};
    // One side too long is enough: 1280x800 on a free area of 1366x728 is maximised.
    if (preferred.width() > available.width() || preferred.height() > available.height())
        return {available, true};
    QRect geometry(QPoint(0, 0), preferred);
    geometry.moveCenter(available.center());
    return {geometry, false};
}

void WindowPlacement::apply(QWindow *window)
{
    if (!window || !window->screen())
        return;
    const WindowPlacement place = initial(window->size(), window->screen()->availableGeometry());
    window->setGeometry(place.geometry);
    if (place.maximised)
        window->showMaximized();
}

void WindowSystemUi::setMode(SystemUiMode mode)
{
    if (!m_window)
        return;
    if (mode == SystemUiMode::ImmersiveSticky) {
        // A repeated request must not store the full-screen state over the remembered one.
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
