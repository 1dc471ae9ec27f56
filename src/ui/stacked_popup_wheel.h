#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QWheelEvent;

// Mouse wheels for a sheet or dialog opened over another one. Qt Quick Controls 6.4 hands a wheel
// turned over the topmost of two or more open popups to nothing (one popup alone takes it), so a
// list in a sheet opened over a sheet (the points records over the member hub) scrolls only by a
// drag. Placed once in the window, this takes such a wheel first and gives it to the list under it
// in the topmost popup, or to the list around that one where the inner one does not take it (a
// row of chips that scrolls sideways). Wheels anywhere else go on as Qt delivers them.
class StackedPopupWheel : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit StackedPopupWheel(QQuickItem *parent = nullptr);
    ~StackedPopupWheel() override;

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool _deliver(const QWheelEvent &wheel) const;

    QPointer<QQuickWindow> m_window;
};
