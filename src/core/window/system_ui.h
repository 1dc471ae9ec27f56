#pragma once

// How the platform shows its own bars around the desk's window. The full-screen switch falls back
// to it when the host offers no window channel.
enum class SystemUiMode {
    // System bars hidden; they come back briefly on a swipe and hide again.
    ImmersiveSticky,
    // System bars shown, the window drawn edge to edge behind them.
    EdgeToEdge,
};

class SystemUi
{
public:
    virtual ~SystemUi() = default;
    virtual void setMode(SystemUiMode mode) = 0;
};
