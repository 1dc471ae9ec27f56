/*
 * Delays only the switch to busy; all paths meet in show, which drops repeats.
 */
#include "ui/busy_look.h"

BusyLook::BusyLook(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void BusyLook::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
    if (busy && window() && isComponentComplete())
        polish();
    else
        show(busy);
}

void BusyLook::componentComplete()
{
    QQuickItem::componentComplete();
    show(m_busy);
}

void BusyLook::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    // An item without a window gets no polish, so a flag still waiting for one is shown here.
    if (change == ItemSceneChange && !data.window)
        show(m_busy);
}

void BusyLook::updatePolish()
{
    // Reads the flag as it is now, not as it was when polish was requested.
    show(m_busy);
}

void BusyLook::show(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
}
