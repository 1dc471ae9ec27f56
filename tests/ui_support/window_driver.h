#pragma once

// What the end-to-end tests do to a real window: find its items by objectName, wait for them,
// tap them once they can be used, read their texts and take pictures. A test class derives from
// it and says which window it drives.

#include "view_test.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QTest>

namespace ViewTest {

class WindowDriver
{
protected:
    virtual ~WindowDriver() = default;
    virtual QQuickWindow *window() const = 0;

    // How long a step of the desk may take on a loaded machine.
    static constexpr int kStepMs = 20000;

    QQuickItem *item(const QString &name) const { return findItem(window(), name); }
    QQuickItem *waitFor(const QString &name) const { return waitForItem(window(), name, kStepMs); }
    void tap(const QString &name)
    {
        QVERIFY2(waitFor(name), qPrintable(name));
        // Found again once enabled: a pane may have rebuilt the control meanwhile.
        QQuickItem *target = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((target = item(name)) && target->isEnabled(), kStepMs);
        click(target);
    }
    QString textOf(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // Lines of the order pane, -1 while it shows none.
    int lineCount() const
    {
        QQuickItem *lines = item(QStringLiteral("orderLines"));
        return lines ? lines->property("count").toInt() : -1;
    }
    void checkAccessible() const
    {
        const QStringList faults = accessibilityFaults(window()->contentItem());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
    void shoot(const QString &name) const
    {
        QTest::qWait(200);
        QVERIFY(saveScreenshot(window(), name));
    }
};

} // namespace ViewTest
