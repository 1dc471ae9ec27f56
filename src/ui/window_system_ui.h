#pragma once

#include "core/window/system_ui.h"

#include <QPointer>
#include <QRect>
#include <QWindow>

// Where the application window first shows on a screen whose free area (without panels and
// docks) is available: at its preferred size, centred, when that fits; maximised when the screen
// is smaller, so nothing of the workbench falls off its edges.
struct WindowPlacement
{
    QRect geometry;
    bool maximised = false;

    static WindowPlacement initial(QSize preferred, QRect available);
    // Puts window there on its screen.
    static void apply(QWindow *window);
};

// The desktop's counterpart of the system UI mode: immersive-sticky puts the application window
// into full screen, edge-to-edge brings it back to how it was shown before (maximised or normal).
class WindowSystemUi : public SystemUi
{
public:
    explicit WindowSystemUi(QWindow *window = nullptr)
        : m_window(window)
    {
    }

    void setWindow(QWindow *window) { m_window = window; }
    void setMode(SystemUiMode mode) override;

private:
    QPointer<QWindow> m_window;
    Qt::WindowStates m_before = Qt::WindowNoState;
};
