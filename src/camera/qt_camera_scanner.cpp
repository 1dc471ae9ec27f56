/*
 * Runs the camera and reports the codes that newly come into view. start joins the camera and a
 * video sink in the capture session; each frame of the sink reaches _onFrame, which cuts out the
 * scan window and offers it to the decoder, and the texts return to _onDecoded. Frames that come
 * while the decoder is busy are skipped. The running and stopped signals follow what the camera
 * really does, not the calls of start and stop.
 */
#include "camera/qt_camera_scanner.h"

#include "camera/payment_code_decoder.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMetaEnum>
#include <QTransform>
#include <QVideoFrame>
#include <QVideoSink>

#include <limits>

namespace {

QCameraDevice backCamera()
{
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    for (const QCameraDevice &camera : cameras)
        if (camera.position() == QCameraDevice::BackFace)
            return camera;
    // Without a back camera, as on a desktop with a webcam, the first one listed is taken. With
    // none at all the device is null, which start reports as NoCamera.
    return cameras.isEmpty() ? QCameraDevice() : cameras.first();
}

// The format nearest 1280 × 720.
QCameraFormat preferredFormat(const QCameraDevice &device)
{
    QCameraFormat best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QCameraFormat &format : device.videoFormats()) {
        const QSize size = format.resolution();
        // The distance is the difference in width plus that in height: 1920 × 1080 is 640 + 360 =
        // 1000 away and 640 × 480 is 640 + 240 = 880, so the smaller one wins. On a tie the format
        // listed first stays. A device that lists none leaves best null, and start then sets no
        // format.
        const qint64 distance = qAbs(size.width() - 1280) + qAbs(size.height() - 720);
        if (distance < bestDistance) {
            best = format;
            bestDistance = distance;
        }
    }
    return best;
}

int rotationOf(const QVideoFrame &frame)
{
    switch (frame.rotationAngle()) {
    case QVideoFrame::Rotation90: return 90;
    case QVideoFrame::Rotation180: return 180;
    case QVideoFrame::Rotation270: return 270;
    case QVideoFrame::Rotation0: break;
    }
    return 0;
}

} // namespace

QtCameraScanner::QtCameraScanner(QObject *parent)
    : QObject(parent)
    , m_session(std::make_unique<QMediaCaptureSession>())
    , m_decoder(new FrameDecoder(this))
{
    connect(m_decoder, &FrameDecoder::decoded, this, &QtCameraScanner::_onDecoded);
}

QtCameraScanner::~QtCameraScanner()
{
    // The camera is a child object, deleted only after m_session has gone, so it is stopped while
    // the session still exists.
    if (m_camera)
        m_camera->stop();
}

void QtCameraScanner::start()
{
    if (m_camera)
        return;
    const QCameraDevice device = backCamera();
    if (device.isNull()) {
        emit failed(QStringLiteral("NoCamera"), QString());
        return;
    }
    m_camera = new QCamera(device, this);
    if (const QCameraFormat format = preferredFormat(device); !format.isNull())
        m_camera->setCameraFormat(format);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &text) {
        if (error == QCamera::NoError)
            return;
        // valueToKey gives null for a value the enum does not name, hence the general name as a
        // fallback.
        const char *name = QMetaEnum::fromType<QCamera::Error>().valueToKey(error);
        emit failed(QString::fromLatin1(name ? name : "CameraError"), text);
    });
    // This also covers a camera that stops by itself. Clearing the flag lets the next first frame
    // report running again.
    connect(m_camera, &QCamera::activeChanged, this, [this](bool active) {
        if (!active) {
            m_reportedRunning = false;
            emit stopped();
        }
    });
    connect(m_camera, &QCamera::torchModeChanged, this, &QtCameraScanner::_updateTorch);
    m_session->setCamera(m_camera);
    // Frames come only through a sink, so one is made here when no view has supplied its own.
    if (!m_sink)
        setVideoSink(new QVideoSink(this));
    m_camera->start();
    _updateTorch();
}

void QtCameraScanner::stop()
{
    // A camera that is not active sends no activeChanged, so the signal is given here and the
    // caller still gets its answer.
    if (!m_camera || !m_camera->isActive()) {
        emit stopped();
        return;
    }
    m_camera->stop();
}

bool QtCameraScanner::isActive() const
{
    return m_camera && m_camera->isActive();
}

void QtCameraScanner::setScanWindow(const QRectF &window, const QSizeF &viewSize)
{
    m_window = window;
    m_viewSize = viewSize;
}

void QtCameraScanner::setVideoSink(QObject *object)
{
    auto *sink = qobject_cast<QVideoSink *>(object);
    if (m_sink == sink)
        return;
    // Frames of the former sink must no longer reach _onFrame. The test above keeps a sink that is
    // set twice from being connected twice.
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
    m_sink = sink;
    m_session->setVideoSink(sink);
    if (sink)
        connect(sink, &QVideoSink::videoFrameChanged, this, &QtCameraScanner::_onFrame);
}

void QtCameraScanner::toggleTorch()
{
    if (!m_camera || m_torch == QLatin1String("Unavailable"))
        return;
    // m_torch is not changed here; it follows through torchModeChanged, once the camera has really
    // switched.
    m_camera->setTorchMode(m_torch == QLatin1String("On") ? QCamera::TorchOff : QCamera::TorchOn);
}

void QtCameraScanner::focusAt(const QPointF &point, const QSizeF &viewSize)
{
    if (!m_camera || viewSize.isEmpty() || !m_camera->supportedFeatures().testFlag(QCamera::Feature::CustomFocusPoint))
        return;
    m_camera->setFocusMode(QCamera::FocusModeAuto);
    // The camera wants the point as fractions of the picture: a tap at (320, 120) in a 640 × 480
    // view becomes (0.5, 0.25).
    m_camera->setCustomFocusPoint(QPointF(point.x() / viewSize.width(), point.y() / viewSize.height()));
}

void QtCameraScanner::_updateTorch()
{
    QString torch = QStringLiteral("Unavailable");
    if (m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn))
        torch = m_camera->torchMode() == QCamera::TorchOn ? QStringLiteral("On") : QStringLiteral("Off");
    if (torch != m_torch) {
        m_torch = torch;
        emit torchChanged();
    }
}

void QtCameraScanner::_onFrame(const QVideoFrame &frame)
{
    // A frame may still arrive after the camera has stopped; without this test it would report
    // running after stopped.
    if (!frame.isValid() || !m_camera || !m_camera->isActive())
        return;
    if (!m_reportedRunning) {
        m_reportedRunning = true;
        emit running();
    }
    // The picture is converted only when the decoder can take it.
    if (m_decoder->isBusy())
        return;
    QImage image = frame.toImage();
    if (!m_window.isEmpty()) {
        // The crop comes before the turn because frameWindow answers in coordinates of the frame
        // as delivered.
        const QRect crop = PaymentCodeImage::frameWindow(m_window, m_viewSize, image.size(), rotationOf(frame));
        if (crop.isEmpty())
            return;
        // Upright as the cashier sees it, so the bars run across the window.
        image = image.copy(crop).transformed(QTransform().rotate(rotationOf(frame)));
    }
    m_decoder->offer(image);
}

void QtCameraScanner::_onDecoded(const QStringList &texts)
{
    QStringList fresh;
    for (const QString &text : texts)
        if (!m_inView.contains(text))
            fresh.append(text);
    // Only the previous reading is remembered, so a code held still is reported once. If four
    // pictures in a row read A, A, nothing, A, detected is sent for the first and the fourth. This
    // needs the decoder to report empty readings too.
    m_inView = texts;
    if (!fresh.isEmpty())
        emit detected(fresh);
}
