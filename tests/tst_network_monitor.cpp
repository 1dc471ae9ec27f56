/*
 * Drives the online flag from a scripted source in place of the real system: start() takes a first
 * reading and subscribes, later reports move the flag, and each real change is notified once. The
 * spy is attached before start(), because the first reading may already notify. A separate table
 * checks how Qt's reachability values map to online, offline or no statement.
 */
#include "core/network/network_monitor.h"
#include "core/platform/system_connectivity_source.h"
#include "scripted_connectivity_source.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>

using Reading = ScriptedConnectivitySource::Reading;
// Test table columns are stored as QVariant, so the types used in them are declared to the
// meta-type system.
Q_DECLARE_METATYPE(Reading)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {
// Flattens the spy's recorded emissions into their first argument, in order of arrival, so a whole
// history compares with one list.
QList<bool> notified(const QSignalSpy &spy)
{
    QList<bool> flags;
    for (const auto &args : spy)
        flags.append(args.at(0).toBool());
    return flags;
}
} // namespace

class NetworkMonitorTest : public QObject
{
    Q_OBJECT
private slots:
    // The first reading, then change reports, against the flag and the notifications seen.
    void rules_data()
    {
        QTest::addColumn<Reading>("firstReading");
        QTest::addColumn<QList<bool>>("reports");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QList<bool>>("notifications");

        QTest::newRow("first reading online") << Reading::Online << QList<bool>{} << true << QList<bool>{};
        QTest::newRow("first reading offline") << Reading::Offline << QList<bool>{} << false << QList<bool>{false};
        // With no usable reading the flag keeps its initial online value, and nothing is notified
        // because nothing changed.
        QTest::newRow("unknown or no backend keeps online")
            << Reading::Unknown << QList<bool>{} << true << QList<bool>{};
        QTest::newRow("unknown, then reports")
            << Reading::Unknown << QList<bool>{false, true} << true << QList<bool>{false, true};
        // Traced from online: true is no change, false notifies, the second false is dropped, true
        // notifies, the last true is dropped. That leaves {false, true}.
        QTest::newRow("duplicates notify once")
            << Reading::Online << QList<bool>{true, false, false, true, true} << true << QList<bool>{false, true};
        QTest::newRow("offline first, back online")
            << Reading::Offline << QList<bool>{false, true} << true << QList<bool>{false, true};
        QTest::newRow("failing first reading keeps online") << Reading::Fails << QList<bool>{} << true << QList<bool>{};
        // A failed first reading must not end start() before it subscribes, or these reports would
        // be lost.
        QTest::newRow("failing first reading, reports still arrive")
            << Reading::Fails << QList<bool>{false, false, true} << true << QList<bool>{false, true};
    }
    void rules()
    {
        QFETCH(Reading, firstReading);
        QFETCH(QList<bool>, reports);
        QFETCH(bool, online);
        QFETCH(QList<bool>, notifications);

        // Declared before the monitor, so it is destroyed after the monitor that holds its
        // address.
        ScriptedConnectivitySource source(firstReading);
        NetworkMonitor monitor(&source);
        QSignalSpy spy(&monitor, &NetworkMonitor::onlineChanged);
        QVERIFY(monitor.online()); // online until the first reading says otherwise

        // Blocks until the coroutine has finished, so the reports below meet a monitor that is
        // already subscribed.
        QCoro::waitFor(monitor.start());
        for (bool report : reports)
            source.report(report);

        QCOMPARE(monitor.online(), online);
        QCOMPARE(notified(spy), notifications);
    }

    void startsOnceAndDisposeStopsFollowing()
    {
        ScriptedConnectivitySource source(Reading::Online);
        NetworkMonitor monitor(&source);
        QSignalSpy spy(&monitor, &NetworkMonitor::onlineChanged);

        QCoro::waitFor(monitor.start());
        // A second start while running neither reads again nor subscribes again.
        QCoro::waitFor(monitor.start());
        QCOMPARE(source.readings(), 1);
        source.report(false);
        QCOMPARE(spy.count(), 1); // one subscription, not two

        monitor.dispose();
        source.report(true);
        // Dispose leaves the flag at its last value, offline here, and the later report no longer
        // reaches it.
        QVERIFY(!monitor.online());
        QCOMPARE(spy.count(), 1);

        // Started again after a dispose: reads afresh and follows once more.
        QCoro::waitFor(monitor.start());
        QCOMPARE(source.readings(), 2);
        // The source still reads Online, so the restart itself flips the flag from false to true
        // and accounts for the middle notification below.
        QVERIFY(monitor.online());
        source.report(false);
        QCOMPARE(notified(spy), (QList<bool>{false, true, false}));
    }

    void reachabilityToFlag_data()
    {
        QTest::addColumn<QNetworkInformation::Reachability>("reachability");
        QTest::addColumn<std::optional<bool>>("online");

        using R = QNetworkInformation::Reachability;
        // Disconnected alone means offline. Local and Site count as online even though neither
        // promises internet access.
        QTest::newRow("disconnected") << R::Disconnected << std::optional<bool>(false);
        QTest::newRow("local") << R::Local << std::optional<bool>(true);
        QTest::newRow("site") << R::Site << std::optional<bool>(true);
        QTest::newRow("online") << R::Online << std::optional<bool>(true);
        // An empty optional differs from false: it lets the caller keep the flag it has.
        QTest::newRow("unknown says nothing") << R::Unknown << std::optional<bool>();
    }
    void reachabilityToFlag()
    {
        QFETCH(QNetworkInformation::Reachability, reachability);
        QFETCH(std::optional<bool>, online);
        QCOMPARE(SystemConnectivitySource::onlineFor(reachability), online);
    }
};

// Waiting on a coroutine may spin an event loop, which needs a core application but no GUI.
QTEST_GUILESS_MAIN(NetworkMonitorTest)
#include "tst_network_monitor.moc"
