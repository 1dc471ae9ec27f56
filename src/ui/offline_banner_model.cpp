#include "ui/offline_banner_model.h"

#include <QMetaObject>

OfflineBannerModel::OfflineBannerModel(QObject *parent)
    : QObject(parent)
{
}

QString OfflineBannerModel::message()
{
    return QStringLiteral("网络已断开：收银操作已暂停，未提交的操作请等网络恢复后重试");
}

void OfflineBannerModel::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    emit onlineChanged();
    if (!online) {
        m_wasOffline = true;
    } else if (m_wasOffline) {
        m_wasOffline = false;
        _restoreAfterFrame();
    }
}

void OfflineBannerModel::setWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    m_window = window;
    emit windowChanged();
}

void OfflineBannerModel::_restoreAfterFrame()
{
    // The connection's context is this controller: a banner destroyed before the frame calls nothing.
    // frameSwapped may come from the render thread; the queued call runs on this object's thread.
    if (m_window) {
        connect(m_window, &QQuickWindow::frameSwapped, this, &OfflineBannerModel::restored,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        m_window->update();
    } else {
        QMetaObject::invokeMethod(this, &OfflineBannerModel::restored, Qt::QueuedConnection);
    }
}
