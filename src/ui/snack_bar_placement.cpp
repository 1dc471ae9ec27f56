#include "ui/snack_bar_placement.h"

#include <QQuickWindow>

#include <algorithm>

namespace {

// Emits changed() whenever a lane shows, hides, moves or is resized.
class LaneNotifier : public QObject
{
    Q_OBJECT
signals:
    void changed();
};

LaneNotifier *laneNotifier()
{
    static LaneNotifier notifier;
    return &notifier;
}

QList<QPointer<QQuickItem>> &lanes()
{
    static QList<QPointer<QQuickItem>> items;
    return items;
}

} // namespace

SnackBarLane::SnackBarLane(QObject *parent)
    : QObject(parent)
    , m_item(qobject_cast<QQuickItem *>(parent))
{
    if (!m_item)
        return;
    const auto tell = [] { emit laneNotifier()->changed(); };
    connect(m_item, &QQuickItem::xChanged, this, tell);
    connect(m_item, &QQuickItem::yChanged, this, tell);
    connect(m_item, &QQuickItem::widthChanged, this, tell);
    connect(m_item, &QQuickItem::heightChanged, this, tell);
    connect(m_item, &QQuickItem::visibleChanged, this, tell);
}

SnackBarLane::~SnackBarLane()
{
    lanes().removeAll(m_item);
    lanes().removeAll(nullptr);
    emit laneNotifier()->changed();
}

SnackBarLane *SnackBarLane::qmlAttachedProperties(QObject *object)
{
    return new SnackBarLane(object);
}

void SnackBarLane::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_item) {
        lanes().removeAll(m_item);
        if (enabled)
            lanes().append(m_item);
        emit laneNotifier()->changed();
    }
    emit enabledChanged();
}

QQuickItem *SnackBarLane::shown(const QQuickWindow *window)
{
    for (const QPointer<QQuickItem> &item : lanes())
        if (item && item->window() == window && item->isVisible() && item->width() > 0 && item->height() > 0)
            return item;
    return nullptr;
}

QObject *SnackBarLane::notifier()
{
    return laneNotifier();
}

SnackBarPlacement::SnackBarPlacement(QObject *parent)
    : QObject(parent)
{
    connect(laneNotifier(), &LaneNotifier::changed, this, &SnackBarPlacement::_update);
}

std::pair<qreal, qreal> SnackBarPlacement::span(QRectF lane, qreal width)
{
    const qreal fits = std::max<qreal>(0, std::min(width, lane.width() - 32));
    return {lane.left() + (lane.width() - fits) / 2, fits};
}

qreal SnackBarPlacement::place(QSizeF area, QSizeF bar, const QList<QRectF> &popups)
{
    return lift(area.height(), (area.width() - bar.width()) / 2, bar, popups);
}

qreal SnackBarPlacement::lift(qreal bottom, qreal x, QSizeF bar, const QList<QRectF> &popups)
{
    qreal y = bottom - kBottomMargin - bar.height();
    // Each popup in the way lifts the bar above it; the bar only rises, so this ends.
    for (bool moved = true; moved;) {
        moved = false;
        const QRectF at(x, y, bar.width(), bar.height());
        for (const QRectF &popup : popups) {
            if (popup.intersects(at)) {
                y = popup.top() - kGap - bar.height();
                moved = true;
                break;
            }
        }
        if (y < kTopMargin)
            return kTopMargin;
    }
    return y;
}

void SnackBarPlacement::setOverlay(QQuickItem *overlay)
{
    if (overlay == m_overlay)
        return;
    if (m_overlay)
        disconnect(m_overlay, nullptr, this, nullptr);
    m_overlay = overlay;
    if (overlay) {
        connect(overlay, &QQuickItem::childrenChanged, this, &SnackBarPlacement::_watch);
        connect(overlay, &QQuickItem::widthChanged, this, &SnackBarPlacement::_update);
        connect(overlay, &QQuickItem::heightChanged, this, &SnackBarPlacement::_update);
    }
    emit overlayChanged();
    _watch();
}

void SnackBarPlacement::setPopup(QObject *popup)
{
    if (popup == m_popup)
        return;
    m_popup = popup;
    emit popupChanged();
    _update();
}

void SnackBarPlacement::setBarWidth(qreal width)
{
    if (qFuzzyCompare(width, m_barSize.width()))
        return;
    m_barSize.setWidth(width);
    emit barSizeChanged();
    _update();
}

void SnackBarPlacement::setBarHeight(qreal height)
{
    if (qFuzzyCompare(height, m_barSize.height()))
        return;
    m_barSize.setHeight(height);
    emit barSizeChanged();
    _update();
}

void SnackBarPlacement::_watch()
{
    if (!m_overlay)
        return;
    for (QQuickItem *child : m_overlay->childItems()) {
        if (!child->inherits("QQuickPopupItem") || (m_popup && child->parent() == m_popup))
            continue;
        const auto follow = [&](auto signal) {
            connect(child, signal, this, &SnackBarPlacement::_update, Qt::UniqueConnection);
        };
        follow(&QQuickItem::xChanged);
        follow(&QQuickItem::yChanged);
        follow(&QQuickItem::widthChanged);
        follow(&QQuickItem::heightChanged);
        follow(&QQuickItem::visibleChanged);
        follow(&QQuickItem::opacityChanged);
    }
    _update();
}

void SnackBarPlacement::_update()
{
    // Once per turn of the event loop: the bar's own move and resize, and the lane's, come in
    // while bindings are being written, and must not feed back into them.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &SnackBarPlacement::_place, Qt::QueuedConnection);
}

void SnackBarPlacement::_place()
{
    m_pending = false;
    if (!m_overlay)
        return;
    QList<QRectF> popups;
    for (const QQuickItem *child : m_overlay->childItems()) {
        // A popup's item belongs to its popup (the overlay's dimmers are items of their own).
        if (!child->inherits("QQuickPopupItem") || !child->isVisible() || child->opacity() <= 0
            || (m_popup && child->parent() == m_popup))
            continue;
        popups.append(QRectF(child->x(), child->y(), child->width(), child->height()));
    }
    qreal x = (m_overlay->width() - m_barSize.width()) / 2;
    qreal width = m_barSize.width();
    qreal bottom = m_overlay->height();
    if (QQuickItem *lane = SnackBarLane::shown(m_overlay->window())) {
        const QRectF rect = lane->mapRectToItem(m_overlay, QRectF(0, 0, lane->width(), lane->height()));
        std::tie(x, width) = span(rect, m_barSize.width());
        bottom = rect.bottom();
    }
    const qreal y = lift(bottom, x, QSizeF(width, m_barSize.height()), popups);
    // Apart: a new height (the text wrapped to the width) moves the bar up or down only.
    if (!qFuzzyCompare(x, m_x) || !qFuzzyCompare(width, m_width)) {
        m_x = x;
        m_width = width;
        emit spanChanged();
    }
    if (!qFuzzyCompare(y, m_y)) {
        m_y = y;
        emit yChanged();
    }
}

#include "snack_bar_placement.moc"
