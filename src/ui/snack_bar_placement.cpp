#include "snack_bar_placement.h"

SnackBarPlacement::SnackBarPlacement(QObject *parent)
    : QObject(parent)
{
}

qreal SnackBarPlacement::place(QSizeF area, QSizeF bar, const QList<QRectF> &popups)
{
    const qreal x = (area.width() - bar.width()) / 2;
    qreal y = area.height() - kBottomMargin - bar.height();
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
        if (!child->inherits("QQuickPopupItem"))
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
    const qreal y = place(m_overlay->size(), m_barSize, popups);
    if (qFuzzyCompare(y, m_y))
        return;
    m_y = y;
    emit yChanged();
}
