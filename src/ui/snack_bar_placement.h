#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <utility>

// Marks the part of a page a notice may lie over (the workbench's menu), so that it stays off the
// buttons around it (the order's 下单送厨 / 收款 / 结账, the takeaway button):
//   Item { SnackBarLane.enabled: true; ... }
class SnackBarLane : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached: SnackBarLane.enabled")
    QML_ATTACHED(SnackBarLane)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
public:
    explicit SnackBarLane(QObject *parent = nullptr);
    ~SnackBarLane() override;
    static SnackBarLane *qmlAttachedProperties(QObject *object);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // The marked item of window that shows now, or null.
    static QQuickItem *shown(const QQuickWindow *window);
    // Tells when a marked item appears, goes, moves or changes size.
    static QObject *notifier();

signals:
    void enabledChanged();

private:
    QPointer<QQuickItem> m_item;
    bool m_enabled = false;
};

// Where the window's snack bar stands. Its place is centred near the bottom edge; but an open sheet
// or dialog that reaches down there has its buttons there, and a bar over them would hide them and
// take the taps meant for them. So the bar then stands just above the highest popup in its way, and
// at the top edge of the window when no room is left above it (over a tall sheet's title row,
// where nothing is tapped). On a page with a lane (SnackBarLane) the bar stands in the lane, as
// wide as fits, instead of across the window's middle. It follows the popups and the lane as they
// open, move and close.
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
    // The bar's left edge and width in the overlay: centred across the window at most barWidth
    // wide, or within the lane.
    Q_PROPERTY(qreal x READ x NOTIFY spanChanged)
    Q_PROPERTY(qreal width READ width NOTIFY spanChanged)
public:
    // From the bottom edge, above a popup in the way, and from the top edge.
    static constexpr qreal kBottomMargin = 32;
    static constexpr qreal kGap = 12;
    static constexpr qreal kTopMargin = 8;

    explicit SnackBarPlacement(QObject *parent = nullptr);

    // The top of a bar of size bar, centred across area, kept clear of the popups at those
    // rectangles (all in the area's coordinates).
    static qreal place(QSizeF area, QSizeF bar, const QList<QRectF> &popups);
    // The top of a bar of size bar at x, from bottom upwards, kept clear of the popups.
    static qreal lift(qreal bottom, qreal x, QSizeF bar, const QList<QRectF> &popups);
    // The bar's span across a lane: centred in it, at most width wide, 16 px clear of its sides.
    static std::pair<qreal, qreal> span(QRectF lane, qreal width);

    QQuickItem *overlay() const { return m_overlay; }
    void setOverlay(QQuickItem *overlay);
    QObject *popup() const { return m_popup; }
    void setPopup(QObject *popup);
    qreal barWidth() const { return m_barSize.width(); }
    void setBarWidth(qreal width);
    qreal barHeight() const { return m_barSize.height(); }
    void setBarHeight(qreal height);
    qreal y() const { return m_y; }
    qreal x() const { return m_x; }
    qreal width() const { return m_width; }

signals:
    void overlayChanged();
    void popupChanged();
    void barSizeChanged();
    void yChanged();
    void spanChanged();

private slots:
    // Follows every popup item of the overlay, then places the bar.
    void _watch();
    void _update();
    void _place();

private:
    QPointer<QQuickItem> m_overlay;
    QPointer<QObject> m_popup;
    QSizeF m_barSize;
    qreal m_y = 0;
    qreal m_x = 0;
    qreal m_width = 0;
    bool m_pending = false;
};
