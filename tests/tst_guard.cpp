// The one guard of a run that waits: a run that went stale while it waited writes nothing, whether
// its holder went, its session was replaced, a newer request of its kind was made or the order it
// works on changed; a fresh run writes, and an error passes on either way.

#include "core/api/api_exception.h"
#include "core/async/guard.h"
#include "state/request_serial.h"
#include "state/state_holder.h"

#include "task_outcome.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Answers every wait when the test opens it, or raises when told to.
class Gate : public QObject
{
    Q_OBJECT
public:
    QCoro::Task<int> value(int answer)
    {
        co_await qCoro(this, &Gate::opened);
        if (m_fail)
            throw ApiException(QStringLiteral("网络异常"));
        co_return answer;
    }
    QCoro::Task<> done()
    {
        co_await qCoro(this, &Gate::opened);
        if (m_fail)
            throw ApiException(QStringLiteral("网络异常"));
    }
    void open(bool fail = false)
    {
        m_fail = fail;
        emit opened();
        QCoreApplication::processEvents();
    }

signals:
    void opened();

private:
    bool m_fail = false;
};

struct ProbeState
{
    std::optional<int> written;
    bool busy = false;
    std::optional<QString> toast;
};

// A holder whose one operation reads a value and writes it, the way every holder's operations do.
class ProbeHolder : public StateHolder<ProbeState>
{
public:
    explicit ProbeHolder(Gate *gate)
        : StateHolder<ProbeState>(ProbeState{})
        , m_gate(gate)
    {
    }

    QCoro::Task<> load(std::function<bool()> orderSame)
    {
        Run run(this, &ProbeState::busy);
        run.require(std::move(orderSame));
        try {
            const std::optional<int> value = co_await run(m_gate->value(7));
            if (!value)
                co_return;
            _update([&](ProbeState &s) { s.written = *value; });
        } catch (...) {
            run.failed();
        }
    }
    // A sign-out or a switch of shop.
    void replaceSession() { _moveOn(); }

private:
    Gate *m_gate;
};

} // namespace

class TestGuard : public QObject
{
    Q_OBJECT

private slots:
    // What may happen while a run waits, and whether its answer is still taken.
    void staleRunGetsNothing_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("taken");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("holder gone") << "holder gone" << false;
        QTest::newRow("session replaced") << "session replaced" << false;
        QTest::newRow("newer request") << "newer request" << false;
        QTest::newRow("order changed") << "order changed" << false;
    }
    void staleRunGetsNothing()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, taken);
        Gate gate;
        auto holder = std::make_unique<QObject>();
        RequestSerial session;
        RequestSerial lookups;
        qint64 order = 12;
        const Guard run = Guard(holder.get()).follow(session.latest()).follow(lookups.next()).require([&order] {
            return order == 12;
        });
        QVERIFY(run.holds());

        auto value = startTask(run(gate.value(5)));
        auto done = startTask(run(gate.done()));
        if (meanwhile == "holder gone")
            holder.reset();
        else if (meanwhile == "session replaced")
            session.drop();
        else if (meanwhile == "newer request")
            lookups.next();
        else if (meanwhile == "order changed")
            order = 13;
        gate.open();

        QVERIFY(value->done && done->done);
        QCOMPARE(run.holds(), taken);
        QCOMPARE(value->value->has_value(), taken);
        if (taken)
            QCOMPARE(**value->value, 5);
        QCOMPARE(*done->value, taken);
    }

    // A guard with nothing noted holds; one that watches nothing alive never does.
    void emptyAndNullGuards()
    {
        QVERIFY(Guard().holds());
        QVERIFY(!Guard(static_cast<QObject *>(nullptr)).holds());
        RequestTicket ticket = [] {
            RequestSerial gone;
            return gone.next();
        }();
        QVERIFY(!Guard(ticket).holds());
    }

    // The task's error passes on, fresh or stale: the caller's catch decides whether it is told.
    void errorsPassOn_data()
    {
        QTest::addColumn<bool>("stale");
        QTest::newRow("fresh") << false;
        QTest::newRow("stale") << true;
    }
    void errorsPassOn()
    {
        QFETCH(bool, stale);
        Gate gate;
        RequestSerial lookups;
        const Guard run(lookups.next());
        auto value = startTask(run(gate.value(1)));
        auto done = startTask(run(gate.done()));
        if (stale)
            lookups.next();
        gate.open(true);
        QVERIFY(value->done && done->done);
        QCOMPARE(value->apiError()->message(), QStringLiteral("网络异常"));
        QCOMPARE(done->apiError()->message(), QStringLiteral("网络异常"));
    }

    // A numbered read waits through the same guard: its failure is its answer, and a stale one is
    // dropped, failure and all.
    void numberedReadWaitsThroughTheGuard_data()
    {
        QTest::addColumn<bool>("stale");
        QTest::addColumn<bool>("fail");
        QTest::newRow("answered") << false << false;
        QTest::newRow("failed") << false << true;
        QTest::newRow("overtaken") << true << false;
        QTest::newRow("overtaken failure") << true << true;
    }
    void numberedReadWaitsThroughTheGuard()
    {
        QFETCH(bool, stale);
        QFETCH(bool, fail);
        Gate gate;
        RequestSerial lookups;
        auto answer = startTask(awaitRead<int>(lookups.next(), gate.value(3)));
        if (stale)
            lookups.next();
        gate.open(fail);
        QVERIFY(answer->done);
        QCOMPARE(answer->value->dropped(), stale);
        if (!stale) {
            QCOMPARE(answer->value->value.has_value(), !fail);
            QCOMPARE(answer->value->toast(), fail ? std::optional<QString>(QStringLiteral("网络异常")) : std::nullopt);
        }
    }

    // A holder's run is such a guard: a stale one writes nothing and tells nothing, busy ends
    // either way, and a fresh one writes its answer or its failure.
    void holderRunWritesOnlyWhileItCounts_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<std::optional<int>>("written");
        QTest::addColumn<std::optional<QString>>("toast");
        const std::optional<QString> none;
        QTest::newRow("fresh") << "nothing" << false << std::optional<int>(7) << none;
        QTest::newRow("fresh failure") << "nothing" << true << std::optional<int>()
                                       << std::optional<QString>("网络异常");
        QTest::newRow("session replaced") << "session replaced" << false << std::optional<int>() << none;
        QTest::newRow("session replaced, failure") << "session replaced" << true << std::optional<int>() << none;
        QTest::newRow("order changed") << "order changed" << false << std::optional<int>() << none;
    }
    void holderRunWritesOnlyWhileItCounts()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, fail);
        QFETCH(std::optional<int>, written);
        QFETCH(std::optional<QString>, toast);
        Gate gate;
        ProbeHolder holder(&gate);
        qint64 order = 12;
        auto load = startTask(holder.load([&order] { return order == 12; }));
        QVERIFY(holder.state().busy);
        if (meanwhile == "session replaced")
            holder.replaceSession();
        else if (meanwhile == "order changed")
            order = 13;
        gate.open(fail);
        QVERIFY(load->done);
        QVERIFY(!load->error);
        QCOMPARE(holder.state().written, written);
        QCOMPARE(holder.state().toast, toast);
        QVERIFY(!holder.state().busy);
    }

    // A run whose holder went while it waited touches nothing on its way out.
    void holderGoneWhileWaiting()
    {
        Gate gate;
        auto holder = std::make_unique<ProbeHolder>(&gate);
        auto load = startTask(holder->load([] { return true; }));
        holder.reset();
        gate.open();
        QVERIFY(load->done);
        QVERIFY(!load->error);
    }
};

QTEST_GUILESS_MAIN(TestGuard)
#include "tst_guard.moc"
