#include "ui/stacked_popup_wheel.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The open popups' items of the window, the one drawn on top last.
QList<QQuickItem *> openPopups(QQuickWindow *window)
{
    QList<QQuickItem *> popups;
    const auto layers = window->contentItem()->childItems();
    for (QQuickItem *layer : layers) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        QList<QQuickItem *> children = layer->childItems();
        std::stable_sort(children.begin(), children.end(),
                         [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
        for (QQuickItem *child : children)
            if (child->inherits("QQuickPopupItem") && child->isVisible())
                popups.append(child);
    }
    return popups;
}

// The scrolling lists under scenePoint below item, the innermost first.
void flickablesAt(QQuickItem *item, const QPointF &scenePoint, QList<QQuickItem *> &out)
{
    if (!item->isVisible() || !item->isEnabled() || !item->contains(item->mapFromScene(scenePoint)))
        return;
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    // The child drawn on top first: it is the one under the pointer.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        const qsizetype before = out.size();
        flickablesAt(*it, scenePoint, out);
        if (out.size() > before)
            break;
    }
    if (item->inherits("QQuickFlickable") && item->property("interactive").toBool())
        out.append(item);
}

} // namespace

StackedPopupWheel::StackedPopupWheel(QQuickItem *parent)
    : QQuickItem(parent)
{
}

StackedPopupWheel::~StackedPopupWheel() = default;

void StackedPopupWheel::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemSceneChange) {
        m_window = data.window;
        // On the application, whose filters see an event before the window's own: the overlay
        // puts its filter on the window anew each time a popup opens.
        if (m_window)
            QCoreApplication::instance()->installEventFilter(this);
        else
            QCoreApplication::instance()->removeEventFilter(this);
    }
    QQuickItem::itemChange(change, data);
}

bool StackedPopupWheel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Wheel)
        return _deliver(*static_cast<QWheelEvent *>(event));
    return false;
}

bool StackedPopupWheel::_deliver(const QWheelEvent &wheel) const
{
    const QList<QQuickItem *> popups = openPopups(m_window);
    if (popups.size() < 2)
        return false;
    QQuickItem *top = popups.last();
    const QPointF at = wheel.position();
    if (!top->contains(top->mapFromScene(at)))
        return false;
    QList<QQuickItem *> lists;
    flickablesAt(top, at, lists);
    for (QQuickItem *list : lists) {
        QWheelEvent local(list->mapFromScene(at), wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(),
                          wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source(),
                          wheel.pointingDevice());
        local.setAccepted(false);
        QCoreApplication::sendEvent(list, &local);
        if (local.isAccepted())
            break;
    }
    // Over the topmost popup the wheel is its own, scrolled or not: nothing below takes it.
    return true;
}
