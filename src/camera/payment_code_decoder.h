#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <atomic>

// Reading Code 128 codes out of camera pictures.
namespace PaymentCodeImage {

// The texts of the Code 128 codes in the picture, in the order found.
QStringList decode(const QImage &image);

// The part of a camera frame (frameSize, as delivered, before rotation) that lies under the scan
// window of the view: the frame is shown rotated clockwise by rotationDegrees (0, 90, 180, 270)
// and scaled to cover the whole view, centred. Clipped to the frame; empty when outside it.
QRect frameWindow(const QRectF &window, const QSizeF &viewSize, const QSize &frameSize, int rotationDegrees);

} // namespace PaymentCodeImage

// Decodes pictures on its own thread, one at a time: a picture offered while the previous one is
// still being read is dropped, so a slow read never makes the camera's pictures queue up.
class FrameDecoder : public QObject
{
    Q_OBJECT
public:
    explicit FrameDecoder(QObject *parent = nullptr);
    ~FrameDecoder() override;

    // False (and the picture dropped) while a read is under way.
    bool offer(const QImage &image);
    bool isBusy() const { return m_busy.load(); }

signals:
    // On the thread of the decoder's owner, for every picture read (empty when nothing found).
    void decoded(const QStringList &texts);

private:
    class Worker;
    QThread *m_thread;
    Worker *m_worker;
    std::atomic_bool m_busy{false};
};
