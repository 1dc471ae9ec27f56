#pragma once

// What the end-to-end tests do to a real window: find its items by objectName, wait for them,
// tap them once they can be used, read their texts and take pictures. A test class derives from
// it and says which window it drives. Items are looked up in the topmost open popup first (a sheet
// opened over another has its own "sheetConfirm"), then below it; a tap waits until nothing lies
// over the item (a modal popup above it, a snack bar over its centre).

#include "view_test.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QtQuickTest/quicktest.h>

namespace ViewTest {

class WindowDriver
{
protected:
    virtual ~WindowDriver() = default;
    virtual QQuickWindow *window() const = 0;

    // How long a step of the desk may take on a loaded machine.
    static constexpr int kStepMs = 20000;

    QQuickItem *item(const QString &name) const { return findTopmostItem(window(), name); }
    // Signs in on the sign-in page as a cashier does, at the keyboard: the account's "username",
    // Enter, its "password", Enter.
    void typeAccount(const QJsonObject &account)
    {
        QTRY_VERIFY(item("usernameField") && item("usernameField")->hasActiveFocus());
        typeText(window(), account.value("username").toString());
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_VERIFY(item("passwordField")->hasActiveFocus());
        typeText(window(), account.value("password").toString());
        QTest::keyClick(window(), Qt::Key_Return);
    }
    // The item once it shows and every popup has finished opening (or closing): found again
    // then, as a popup still opening may hold one of the same name.
    QQuickItem *waitFor(const QString &name) const
    {
        QQuickItem *found = nullptr;
        (void)QTest::qWaitFor([&] { return popupsSettled(window()) && (found = item(name)) != nullptr; }, kStepMs);
        return found;
    }
    void tap(const QString &name)
    {
        QVERIFY2(waitFor(name), qPrintable(name));
        // Found again once every popup has settled and the control can take the tap: a pane may
        // have rebuilt it meanwhile, and a closing sheet's control goes with the sheet.
        QQuickItem *target = nullptr;
        QString why;
        const bool ready = QTest::qWaitFor(
            [&] {
                target = popupsSettled(window()) ? item(name) : nullptr;
                const QQuickItem *over = target ? coveringPopup(target) : nullptr;
                why = !target                ? QStringLiteral("not shown")
                      : !target->isEnabled() ? QStringLiteral("disabled")
                      : over
                          ? QStringLiteral("covered by ") + (over->parent() ? over->parent()->objectName() : QString())
                          : QString();
                return why.isEmpty();
            },
            kStepMs);
        QVERIFY2(ready, qPrintable(name + QStringLiteral(" cannot be tapped: ") + why));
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
    // The amount the order pane shows beside a line of its totals ("已收", "已退", "待收"); "" without that line.
    QString paneTotal(const QString &label) const
    {
        QQuickItem *pane = item(QStringLiteral("orderPane"));
        QList<QQuickItem *> todo{pane};
        while (!todo.isEmpty()) {
            QQuickItem *at = todo.takeFirst();
            if (!at)
                continue;
            if (at->isVisible() && at->property("text").toString() == label && at->parentItem()) {
                const QList<QQuickItem *> row = at->parentItem()->childItems();
                const qsizetype next = row.indexOf(at) + 1;
                if (next < row.size())
                    return row.at(next)->property("text").toString();
            }
            todo.append(at->childItems());
        }
        return QString();
    }
    void checkAccessible() const
    {
        const QStringList faults = accessibilityFaults(window()->contentItem());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
    // Every shown control inside the window and at least 40 px high (scrolling lists aside).
    void checkLayout() const
    {
        (void)QTest::qWaitFor([this] { return popupsSettled(window()); }, 3000);
        (void)QQuickTest::qWaitForPolish(window(), 3000);
        const QStringList faults = layoutFaults(window());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
    void shoot(const QString &name) const
    {
        QTest::qWait(200);
        QVERIFY(saveScreenshot(window(), name));
    }
};

} // namespace ViewTest
