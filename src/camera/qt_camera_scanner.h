#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

class FrameDecoder;
class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

// The desk's camera scanner over Qt Multimedia: the back camera's pictures go to the view's sink,
// and the part under the scan window is read by a FrameDecoder off the UI thread (pictures that
// come while it is busy are dropped). A code is reported once while it stays in view.
//
// It lives in the camera plugin, which the desk maps only when the camera page first opens, and
// is driven through its meta-object (CameraPluginScanner): the desk's scanner interface is not
// linked into the plugin, so the methods and signals below are the whole contract between them.
class QtCameraScanner : public QObject
{
    Q_OBJECT
    // "Off", "On", or "Unavailable" where the camera has no torch or is not open.
    Q_PROPERTY(QString torch READ torch NOTIFY torchChanged)
    Q_PROPERTY(bool active READ isActive)
public:
    explicit QtCameraScanner(QObject *parent = nullptr);
    ~QtCameraScanner() override;

    // Opens the back camera at 1280 × 720 and starts detecting Code 128 codes.
    Q_INVOKABLE void start();
    // Stops detecting; stopped() follows once the camera has stopped (at once when it never ran).
    Q_INVOKABLE void stop();
    bool isActive() const;
    // Detection is limited to this rectangle of the view (view coordinates).
    Q_INVOKABLE void setScanWindow(const QRectF &window, const QSizeF &viewSize);
    // Where the camera picture is shown: a QVideoSink, or null for none.
    Q_INVOKABLE void setVideoSink(QObject *sink);
    QString torch() const { return m_torch; }
    Q_INVOKABLE void toggleTorch();
    // Asks the camera to focus at a point of the view, where it can.
    Q_INVOKABLE void focusAt(const QPointF &point, const QSizeF &viewSize);

signals:
    void detected(const QStringList &texts);
    void torchChanged();
    void running();
    void stopped();
    // code: a short name of the error kind ("NoCamera", "PermissionDenied", ...).
    void failed(const QString &code, const QString &message);

private:
    void _onFrame(const QVideoFrame &frame);
    void _onDecoded(const QStringList &texts);
    void _updateTorch();

    std::unique_ptr<QMediaCaptureSession> m_session;
    QCamera *m_camera = nullptr;
    FrameDecoder *m_decoder;
    QPointer<QVideoSink> m_sink;
    QRectF m_window;
    QSizeF m_viewSize;
    QString m_torch = QStringLiteral("Unavailable");
    bool m_reportedRunning = false;
    // The codes of the last picture read: a code still in view is not reported again.
    QStringList m_inView;
};
