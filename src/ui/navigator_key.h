#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The anchor of every dialog, sheet and snack bar: the application window's overlay. The root
// window installs it once (AppNavigatorKey.overlay = Overlay.overlay), so the dialog service can
// open a dialog over whatever page shows, including from code that has no page of its own (the
// update prompt). Before it is installed, or after the window is gone, there is no anchor.
class NavigatorKey : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppNavigatorKey)
    QML_SINGLETON
    Q_PROPERTY(QQuickItem *overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)
public:
    // No default constructor: QML then takes the one process-wide key from create().
    explicit NavigatorKey(QObject *parent);

    static NavigatorKey *create(QQmlEngine *, QJSEngine *);

    QQuickItem *overlay() const { return m_overlay; }
    void setOverlay(QQuickItem *overlay);

signals:
    void overlayChanged();

private:
    QPointer<QQuickItem> m_overlay;
};

// The process-wide key.
NavigatorKey *appNavigatorKey();
