#pragma once

// Process-wide services of the core library, made known to QML under their own names.

#include "core/network/network_monitor.h"
#include "core/window/fullscreen_controller.h"
#include "state/network.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

struct FullscreenControllerForeign
{
    Q_GADGET
    QML_FOREIGN(FullscreenController)
    QML_NAMED_ELEMENT(FullscreenController)
    QML_SINGLETON
public:
    static FullscreenController *create(QQmlEngine *, QJSEngine *)
    {
        auto *controller = FullscreenController::instance();
        QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
        return controller;
    }
};

// The online flag for views: the registry's networkMonitorProvider entry (a test puts a scripted
// monitor there before it loads QML).
struct NetworkMonitorForeign
{
    Q_GADGET
    QML_FOREIGN(NetworkMonitor)
    QML_NAMED_ELEMENT(NetworkMonitor)
    QML_SINGLETON
public:
    static NetworkMonitor *create(QQmlEngine *, QJSEngine *)
    {
        auto *monitor = networkMonitorProvider();
        QQmlEngine::setObjectOwnership(monitor, QQmlEngine::CppOwnership);
        return monitor;
    }
};
