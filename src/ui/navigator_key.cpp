#include "ui/navigator_key.h"

#include <QQmlEngine>

NavigatorKey *appNavigatorKey()
{
    static auto *key = new NavigatorKey(nullptr);
    return key;
}

NavigatorKey::NavigatorKey(QObject *parent)
    : QObject(parent)
{
}

NavigatorKey *NavigatorKey::create(QQmlEngine *, QJSEngine *)
{
    auto *key = appNavigatorKey();
    QQmlEngine::setObjectOwnership(key, QQmlEngine::CppOwnership);
    return key;
}

void NavigatorKey::setOverlay(QQuickItem *overlay)
{
    if (m_overlay == overlay)
        return;
    m_overlay = overlay;
    emit overlayChanged();
}
