#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

// The camera barcode scanner the camera page drives: started with fixed options, it reports the
// texts of the barcodes it detects in batches, toggles the torch and reports its errors. The desk
// runs the camera plugin's scanner (CameraPluginScanner); tests put a scripted one in its place.
class BarcodeScanner : public QObject
{
    Q_OBJECT
public:
    enum class Torch {
        Off,
        On,
        Unavailable,
    };
    Q_ENUM(Torch)

    using QObject::QObject;

    // Opens the back camera at 1280 × 720 and starts detecting Code 128 codes; duplicates of a
    // code still in view are not reported again.
    virtual void start() = 0;
    // Stops detecting; done() follows once the camera has stopped (at once when it never ran).
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // Detection is limited to this rectangle of the view (view coordinates).
    virtual void setScanWindow(const QRectF &window, const QSizeF &viewSize) = 0;
    // Where the camera picture is shown: the view's QVideoSink, or null for none.
    virtual void setVideoSink(QObject *sink) = 0;
    virtual Torch torch() const = 0;
    virtual void toggleTorch() = 0;
    // Asks the camera to focus at a point of the view, where it can.
    virtual void focusAt(const QPointF &point, const QSizeF &viewSize) = 0;

signals:
    // One batch of detected codes, in the order found.
    void detected(const QStringList &texts);
    void torchChanged();
    // The camera started delivering pictures.
    void running();
    void stopped();
    // code: a short name of the error kind ("NoCamera", "PermissionDenied", ...).
    void failed(const QString &code, const QString &message);
};
