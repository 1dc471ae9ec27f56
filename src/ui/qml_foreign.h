#pragma once

// Process-wide services of the core library, made known to QML under their own names.

#include "core/window/fullscreen_controller.h"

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
