// A pane's busy look: it goes on with the frame after the flag and off with the flag, so a flag
// undone before that frame reaches nothing on screen; without a frame to wait for it follows the
// flag at once.

#include "ui/busy_look.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <memory>

class BusyLookTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(100, 100);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_look = new BusyLook(m_window->contentItem());
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    // In a window the look goes on when the window next polishes its items, before it draws, and
    // off at once; a flag on and off again before that shows nothing.
    void theLookWaitsForTheFrameToGoOn()
    {
        QSignalSpy changes(m_look, &BusyLook::shownChanged);
        m_look->setBusy(true);
        QVERIFY(m_look->busy());
        QVERIFY(!m_look->shown());
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        QVERIFY(m_look->shown());
        m_look->setBusy(false);
        QVERIFY(!m_look->shown());
        QCOMPARE(changes.size(), 2);
    }
    void aFlagUndoneBeforeTheFrameShowsNothing()
    {
        QSignalSpy changes(m_look, &BusyLook::shownChanged);
        m_look->setBusy(true);
        m_look->setBusy(false);
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        QTest::qWait(50);
        QVERIFY(!m_look->shown());
        QCOMPARE(changes.size(), 0);
    }

    // With no frame to wait for, the look follows the flag at once.
    void withoutAWindowTheLookFollowsTheFlag_data()
    {
        QTest::addColumn<bool>("takenOut");
        QTest::newRow("never in a window") << false;
        QTest::newRow("taken out of its window while it waits") << true;
    }
    void withoutAWindowTheLookFollowsTheFlag()
    {
        QFETCH(bool, takenOut);
        BusyLook alone;
        BusyLook *look = takenOut ? m_look : &alone;
        look->setBusy(true);
        std::unique_ptr<BusyLook> owned;
        if (takenOut) {
            QVERIFY(!look->shown());
            look->setParentItem(nullptr);
            owned.reset(look);
        }
        QVERIFY(look->shown());
        look->setBusy(false);
        QVERIFY(!look->shown());
        look->setBusy(true);
        QVERIFY(look->shown());
    }

private:
    std::unique_ptr<QQuickWindow> m_window;
    BusyLook *m_look = nullptr;
};

QTEST_MAIN(BusyLookTest)
#include "tst_ui_busy_look.moc"
