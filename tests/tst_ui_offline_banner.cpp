// The offline banner offscreen, fed by a scripted monitor through the registry as the workbench
// page will see it: the bar follows the flag and restored() runs once per return, after a frame.

#include "view_test.h"

#include "app/app_setup.h"

#include "core/network/network_monitor.h"
#include "core/registry/registry.h"
#include "scripted_connectivity_source.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <QCoro/QCoroTask>

#include <functional>

using Reading = ScriptedConnectivitySource::Reading;
// Lets a test table hold the scripted reading: addColumn and QFETCH look a type up in Qt's
// meta-type system.
Q_DECLARE_METATYPE(Reading)

class OfflineBannerTest : public QObject
{
    Q_OBJECT
private slots:
    // Each step is a report from the platform; after each, whether the bar shows and how often
    // restored() has run.
    void followsTheMonitor_data()
    {
        QTest::addColumn<Reading>("firstReading");
        // The three lists run in parallel, one entry per step, and must be equally long, since the
        // loop indexes shown and restored by the position in reports. restored is the running
        // total, not the calls of that step.
        QTest::addColumn<QList<bool>>("reports");
        QTest::addColumn<QList<bool>>("shown");
        QTest::addColumn<QList<int>>("restored");

        QTest::newRow("online throughout")
            << Reading::Online << QList<bool>{true} << QList<bool>{false} << QList<int>{0};
        QTest::newRow("one return") << Reading::Online << QList<bool>{false, true} << QList<bool>{true, false}
                                    << QList<int>{0, 1};
        QTest::newRow("further online report does not restore again")
            << Reading::Online << QList<bool>{false, true, true} << QList<bool>{true, false, false}
            << QList<int>{0, 1, 1};
        // The second offline report changes nothing, and the return after two of them counts once:
        // 0, 0, 1.
        QTest::newRow("duplicate offline reports") << Reading::Online << QList<bool>{false, false, true}
                                                   << QList<bool>{true, true, false} << QList<int>{0, 0, 1};
        QTest::newRow("two returns") << Reading::Online << QList<bool>{false, true, false, true}
                                     << QList<bool>{true, false, true, false} << QList<int>{0, 1, 1, 2};
        // start() already puts the bar up here, so the first online report is itself a return and
        // brings the total to 1.
        QTest::newRow("offline from the first reading")
            << Reading::Offline << QList<bool>{true} << QList<bool>{false} << QList<int>{1};
        QTest::newRow("failing first reading shows no bar")
            << Reading::Fails << QList<bool>{false, true} << QList<bool>{true, false} << QList<int>{0, 1};
    }
    void followsTheMonitor()
    {
        QFETCH(Reading, firstReading);
        QFETCH(QList<bool>, reports);
        QFETCH(QList<bool>, shown);
        QFETCH(QList<int>, restored);

        ViewTest::WarningCatcher warnings;
        ScriptedConnectivitySource source(firstReading);
        NetworkMonitor monitor(&source);
        // The registry is handed the address of a local, so the entry is set back to null before
        // the monitor goes out of scope.
        Registry::instance().put(QStringLiteral("networkMonitorProvider"), Registry::Scope::Process, &monitor);

        QQmlEngine engine;
        ViewTest::prepareEngine(engine);
        QQuickWindow *window = ViewTest::createThemedWindow(engine);
        QVERIFY(window);
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import CanteenDesk
OfflineBanner { objectName: "banner"; width: 1280 }
)",
                          QUrl(QStringLiteral("qrc:/view-test/Banner.qml")));
        auto *banner = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(banner, qPrintable(component.errorString()));
        banner->setParentItem(window->contentItem());

        int frames = 0;
        // A direct connection counts during the emission itself, so framesAtLastCall compares
        // against frames really swapped and not against queued notices.
        connect(
            window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
        int calls = 0;
        int framesAtLastCall = -1;
        // QQuickItem has no restored() member to point at, so the signal is connected by name;
        // that needs a named slot, which passes the call on to m_onRestored.
        connect(banner, SIGNAL(restored()), this, SLOT(_countRestored()));
        m_onRestored = [&] {
            ++calls;
            framesAtLastCall = frames;
        };

        // Before the first reading the desk counts as online: no bar, and it takes no space.
        QVERIFY(!banner->isVisible());
        QCOMPARE(banner->height(), 0.0);

        QCoro::waitFor(monitor.start());
        // A failing first reading is expected to look like an online one: the bar stays hidden.
        QCOMPARE(banner->isVisible(), firstReading == Reading::Offline);
        for (int i = 0; i < reports.size(); ++i) {
            const int framesBefore = frames;
            const int callsBefore = calls;
            // The bar is checked straight after the report with no wait, so it has to change
            // within report(); the restored() call must not have come by then.
            source.report(reports[i]);
            QCOMPARE(banner->isVisible(), shown[i]);
            QCOMPARE(banner->height() > 0, shown[i]);
            if (shown[i]) {
                auto *text = ViewTest::findItem(banner, QStringLiteral("offlineText"));
                QVERIFY(text);
                QCOMPARE(text->property("text").toString(),
                         QStringLiteral("网络已断开：收银操作已暂停，未提交的操作请等网络恢复后重试"));
                ViewTest::saveScreenshot(window, QStringLiteral("offline_banner"));
            }
            // Never from within the change itself: only after a frame has been drawn.
            QCOMPARE(calls, callsBefore);
            // Waits just for steps that raise the total. In "two returns" the totals are 0, 1, 1,
            // 2, so the second and fourth steps wait.
            if (restored[i] > callsBefore) {
                QTRY_COMPARE(calls, restored[i]);
                QVERIFY(framesAtLastCall > framesBefore);
            }
            // Let further frames pass: nothing more is called.
            window->update();
            QTRY_VERIFY(frames > framesBefore);
            QTest::qWait(50);
            QCOMPARE(calls, restored[i]);
        }

        // The lambda refers to locals of this function, so it is dropped before they go.
        m_onRestored = nullptr;
        // setParentItem() sets the visual parent, not the owner, so the banner is deleted by hand,
        // before its window and the engine.
        delete banner;
        delete window;
        Registry::instance().put(QStringLiteral("networkMonitorProvider"), Registry::Scope::Process, nullptr);
        // Taken after the deletions, so that warnings from taking the scene down count too.
        const QString heard = warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // A banner that goes away before the frame (the page was closed) calls nothing.
    void gonePageIsNotCalled()
    {
        ViewTest::WarningCatcher warnings;
        ScriptedConnectivitySource source(Reading::Offline);
        NetworkMonitor monitor(&source);
        Registry::instance().put(QStringLiteral("networkMonitorProvider"), Registry::Scope::Process, &monitor);
        QCoro::waitFor(monitor.start());

        QQmlEngine engine;
        ViewTest::prepareEngine(engine);
        QQuickWindow *window = ViewTest::createThemedWindow(engine);
        QVERIFY(window);
        QQmlComponent component(&engine);
        component.setData("import CanteenDesk\nOfflineBanner {}\n", QUrl(QStringLiteral("qrc:/view-test/Banner.qml")));
        auto *banner = qobject_cast<QQuickItem *>(component.create());
        QVERIFY(banner);
        banner->setParentItem(window->contentItem());
        QVERIFY(banner->isVisible());

        int calls = 0;
        m_onRestored = [&] { ++calls; };
        connect(banner, SIGNAL(restored()), this, SLOT(_countRestored()));
        // The return is reported and the banner deleted with no event loop in between, so the call
        // is still pending when its object goes.
        source.report(true);
        delete banner;
        int frames = 0;
        connect(
            window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
        window->update();
        // A frame does get drawn after the deletion, so a call still waiting for one would have
        // had its chance before the count is read.
        QTRY_VERIFY(frames > 0);
        QTest::qWait(50);
        QCOMPARE(calls, 0);

        m_onRestored = nullptr;
        delete window;
        Registry::instance().put(QStringLiteral("networkMonitorProvider"), Registry::Scope::Process, nullptr);
        const QString heard = warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

public slots:
    // Qt Test runs private slots as tests; as a public slot this one can be connected to without
    // being run as a test.
    void _countRestored()
    {
        if (m_onRestored)
            m_onRestored();
    }

private:
    // Empty outside the tests' counting phase, hence the check before the call: calling an empty
    // std::function throws.
    std::function<void()> m_onRestored;
};

int main(int argc, char **argv)
{
    // Has to come before the application object exists, which is why main() is written out here
    // instead of using QTEST_MAIN.
    AppSetup::beforeApplication();
    QGuiApplication app(argc, argv);
    OfflineBannerTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_offline_banner.moc"
