#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A pane's busy look as its frames show it. `shown` follows `busy`, but it goes on only when the
// window next polishes its items, right before it draws a frame, and off at once. So a busy flag
// that goes on and off again before that frame (a tap whose answers are in by then) changes
// nothing on screen: no button is recoloured, no card dimmed and nothing drawn again for it.
//
// A control drawn from `shown` still decides from `busy` whether a tap acts: between the flag
// going on and that frame it looks idle, and must not start a second operation meanwhile.
//
//   BusyLook { id: orderBusy; busy: order.busy }
//   PaneActionButton { spec: ...; busyLook: orderBusy }
//
// Without a window, or before it is complete, it shows `busy` at once: there is no frame to wait
// for, and the first frame shows the flag as it is.
class BusyLook : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    explicit BusyLook(QQuickItem *parent = nullptr);

    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    bool shown() const { return m_shown; }

signals:
    void busyChanged();
    void shownChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void updatePolish() override;

private:
    void show(bool shown);

    bool m_busy = false;
    bool m_shown = false;
};
