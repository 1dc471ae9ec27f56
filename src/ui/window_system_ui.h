#pragma once

#include "core/window/system_ui.h"

#include <QPointer>
#include <QWindow>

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
