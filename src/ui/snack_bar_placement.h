#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// Where the window's snack bar stands. Its place is centred near the bottom edge; but an open sheet
// or dialog that reaches down there has its buttons there, and a bar over them would hide them and
// take the taps meant for them. So the bar then stands just above the highest popup in its way, and
// at the top edge of the window when no room is left above it (over a tall sheet's title row,
// where nothing is tapped). It follows the popups as they open, move and close.
class SnackBarPlacement : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The window's overlay, whose popups the bar keeps clear of.
    Q_PROPERTY(QQuickItem *overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)
    // The bar's own popup, left out.
    Q_PROPERTY(QObject *popup READ popup WRITE setPopup NOTIFY popupChanged)
    Q_PROPERTY(qreal barWidth READ barWidth WRITE setBarWidth NOTIFY barSizeChanged)
    Q_PROPERTY(qreal barHeight READ barHeight WRITE setBarHeight NOTIFY barSizeChanged)
    // The bar's top in the overlay.
    Q_PROPERTY(qreal y READ y NOTIFY yChanged)
public:
    // From the bottom edge, above a popup in the way, and from the top edge.
    static constexpr qreal kBottomMargin = 32;
    static constexpr qreal kGap = 12;
    static constexpr qreal kTopMargin = 8;

    explicit SnackBarPlacement(QObject *parent = nullptr);

    // The top of a bar of size bar, centred across area, kept clear of the popups at those
    // rectangles (all in the area's coordinates).
    static qreal place(QSizeF area, QSizeF bar, const QList<QRectF> &popups);

    QQuickItem *overlay() const { return m_overlay; }
    void setOverlay(QQuickItem *overlay);
    QObject *popup() const { return m_popup; }
    void setPopup(QObject *popup);
    qreal barWidth() const { return m_barSize.width(); }
    void setBarWidth(qreal width);
    qreal barHeight() const { return m_barSize.height(); }
    void setBarHeight(qreal height);
    qreal y() const { return m_y; }

signals:
    void overlayChanged();
    void popupChanged();
    void barSizeChanged();
    void yChanged();

private slots:
    // Follows every popup item of the overlay, then places the bar.
    void _watch();
    void _update();

private:
    QPointer<QQuickItem> m_overlay;
    QPointer<QObject> m_popup;
    QSizeF m_barSize;
    qreal m_y = 0;
};
