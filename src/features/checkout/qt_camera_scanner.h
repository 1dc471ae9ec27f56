#pragma once

#include "features/checkout/barcode_scanner.h"

#include <QPointer>
#include <QString>

#include <memory>

class FrameDecoder;
class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

// The desk's camera scanner over Qt Multimedia: the back camera's pictures go to the view's sink,
// and the part under the scan window is read by a FrameDecoder off the UI thread (pictures that
// come while it is busy are dropped). A code is reported once while it stays in view.
class QtCameraScanner : public BarcodeScanner
{
    Q_OBJECT
public:
    explicit QtCameraScanner(QObject *parent = nullptr);
    ~QtCameraScanner() override;

    void start() override;
    void stop() override;
    bool isActive() const override;
    void setScanWindow(const QRectF &window, const QSizeF &viewSize) override;
    void setVideoSink(QVideoSink *sink) override;
    Torch torch() const override { return m_torch; }
    void toggleTorch() override;
    void focusAt(const QPointF &point, const QSizeF &viewSize) override;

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
    Torch m_torch = Torch::Unavailable;
    bool m_reportedRunning = false;
    // The codes of the last picture read: a code still in view is not reported again.
    QStringList m_inView;
};
