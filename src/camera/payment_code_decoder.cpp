/*
 * Reads Code 128 texts out of pictures and works out which pixels of a camera frame lie under the
 * on-screen scan window. FrameDecoder passes each accepted picture to a Worker living on a second
 * thread, and the texts come back to the owner's thread through a queued signal. The two share one
 * atomic busy flag: offer sets it, and the worker clears it once the picture is read.
 */
#include "camera/payment_code_decoder.h"

#include <QThread>

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>

namespace PaymentCodeImage {

QStringList decode(const QImage &image)
{
    QStringList texts;
    if (image.isNull())
        return texts;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only points at the pixels, so grey must outlive it. The row length is passed
    // because QImage pads rows to four bytes: a width of 641 takes 644 bytes a row.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    hints.setTryHarder(true);
    hints.setTryRotate(false);
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints))
        if (result.isValid())
            texts.append(QString::fromStdString(result.text()));
    return texts;
}

QRect frameWindow(const QRectF &window, const QSizeF &viewSize, const QSize &frameSize, int rotationDegrees)
{
    if (frameSize.isEmpty() || viewSize.isEmpty())
        return {};
    // In C++ the remainder keeps the sign, so -90 needs the added turn to become 270.
    const int rotation = ((rotationDegrees % 360) + 360) % 360;
    const bool turned = rotation == 90 || rotation == 270;
    const double fw = frameSize.width();
    const double fh = frameSize.height();
    // The picture as shown, before scaling.
    const double dw = turned ? fh : fw;
    const double dh = turned ? fw : fh;
    // The larger ratio makes the picture cover the view, with the excess cut off evenly. A 1280 ×
    // 720 frame turned by 90 is shown as 720 × 1280; in a 360 × 800 view the ratios are 0.5 and
    // 0.625, so it is drawn 450 wide and ox is -45. A window at x 0 then starts at 45 / 0.625 = 72
    // in the unscaled picture.
    const double scale = std::max(viewSize.width() / dw, viewSize.height() / dh);
    const double ox = (viewSize.width() - dw * scale) / 2;
    const double oy = (viewSize.height() - dh * scale) / 2;
    const QRectF shown((window.x() - ox) / scale, (window.y() - oy) / scale, window.width() / scale,
                       window.height() / scale);
    // Back from the shown picture to the frame: undo the clockwise turn.
    const auto toFrame = [&](QPointF d) {
        switch (rotation) {
        case 90: return QPointF(d.y(), fh - d.x());
        case 180: return QPointF(fw - d.x(), fh - d.y());
        case 270: return QPointF(fw - d.y(), d.x());
        default: return d;
        }
    };
    const QPointF a = toFrame(shown.topLeft());
    const QPointF b = toFrame(shown.bottomRight());
    // A turn moves the corners, so a need not be the top left any more; normalized puts them back
    // in order.
    const QRectF inFrame = QRectF(a, b).normalized();
    // Rounded outwards so that no partly covered pixel is lost, and less 1 because the corner of a
    // QRect is inclusive: 10.2 to 19.6 becomes pixels 10 to 19.
    const QRect pixels(QPoint(int(std::floor(inFrame.left())), int(std::floor(inFrame.top()))),
                       QPoint(int(std::ceil(inFrame.right())) - 1, int(std::ceil(inFrame.bottom())) - 1));
    return pixels.intersected(QRect(QPoint(0, 0), frameSize));
}

} // namespace PaymentCodeImage

class FrameDecoder::Worker : public QObject
{
    Q_OBJECT
public:
    explicit Worker(std::atomic_bool *busy)
        : m_busy(busy)
    {
    }

    Q_INVOKABLE void read(const QImage &image)
    {
        const QStringList texts = PaymentCodeImage::decode(image);
        // Cleared before the signal, so whoever receives the texts can offer the next picture
        // straight away.
        m_busy->store(false);
        emit decoded(texts);
    }

signals:
    void decoded(const QStringList &texts);

private:
    std::atomic_bool *m_busy;
};

FrameDecoder::FrameDecoder(QObject *parent)
    : QObject(parent)
    , m_thread(new QThread)
    , m_worker(new Worker(&m_busy))
{
    // The worker is made without a parent because Qt does not move an object that has one; the
    // destructor has to delete it.
    m_worker->moveToThread(m_thread);
    connect(m_worker, &Worker::decoded, this, &FrameDecoder::decoded, Qt::QueuedConnection);
    m_thread->start();
}

FrameDecoder::~FrameDecoder()
{
    // The thread must have ended before the worker goes, since a read may still be under way and
    // writes to m_busy at its end.
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    delete m_thread;
}

bool FrameDecoder::offer(const QImage &image)
{
    bool expected = false;
    // Testing and setting the flag is one atomic step, so two offers can never both get through.
    if (!m_busy.compare_exchange_strong(expected, true))
        return false;
    QMetaObject::invokeMethod(m_worker, "read", Qt::QueuedConnection, Q_ARG(QImage, image));
    return true;
}

#include "payment_code_decoder.moc"
