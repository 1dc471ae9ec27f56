#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The rules of the offline banner (OfflineBanner.qml): the bar shows while the monitor says
// offline, and when the network comes back the banner reports restored() once, after the frame
// that removed the bar. Bind online to NetworkMonitor.online and window to the banner's window.
class OfflineBannerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool online READ online WRITE setOnline NOTIFY onlineChanged)
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY onlineChanged)
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    explicit OfflineBannerModel(QObject *parent = nullptr);

    bool online() const { return m_online; }
    void setOnline(bool online);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    bool shown() const { return !m_online; }
    static QString message();

signals:
    void onlineChanged();
    void windowChanged();
    // Once per offline-to-online change seen, after the next frame; never after the banner is gone.
    void restored();

private:
    void _restoreAfterFrame();

    bool m_online = true;
    bool m_wasOffline = false;
    QPointer<QQuickWindow> m_window;
};
