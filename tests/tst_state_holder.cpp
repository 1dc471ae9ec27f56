#include "core/api/api_exception.h"
#include "state/state_holder.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

namespace {

struct Probe
{
    bool busy = false;
    bool saving = false;
    std::optional<qint64> handing;
    int note = 0;
    std::optional<QString> toast;

    friend bool operator==(const Probe &, const Probe &) = default;
};

// A holder whose runs the test makes by hand.
class ProbeHolder : public StateHolder<Probe>
{
public:
    ProbeHolder()
        : StateHolder(Probe())
    {
    }

    Run plain() { return Run(this); }
    Run busy() { return Run(this, &Probe::busy); }
    Run saving() { return Run(this, &Probe::saving); }
    Run handing(qint64 id) { return Run(this, &Probe::handing, id); }
    void moveOn() { _moveOn(); }
    void revise(int note)
    {
        _revise([note](Probe &s) { s.note = note; });
    }
};

} // namespace

class StateHolderTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs on one flag nest and overlap: the flag goes off with the last, however each ended, and
    // another flag counts apart.
    void countedFlagGoesOffWithTheLastRun()
    {
        ProbeHolder holder;
        auto first = std::make_unique<ProbeHolder::Run>(holder.busy());
        auto second = std::make_unique<ProbeHolder::Run>(holder.busy());
        {
            const ProbeHolder::Run other = holder.saving();
            QVERIFY(holder.state().saving);
        }
        QVERIFY(!holder.state().saving);
        QVERIFY(holder.state().busy);

        // Released early and then gone: counted once.
        first->release();
        first.reset();
        QVERIFY(holder.state().busy);
        second.reset();
        QVERIFY(!holder.state().busy);

        // The count starts again from nothing.
        {
            const ProbeHolder::Run again = holder.busy();
            QVERIFY(holder.state().busy);
        }
        QVERIFY(!holder.state().busy);
    }

    // A copy (handed to a coroutine by value) holds no busy part; a move takes it along.
    void copyHoldsNoBusyPartAndMoveTakesIt()
    {
        ProbeHolder holder;
        auto original = std::make_unique<ProbeHolder::Run>(holder.handing(7));
        {
            const ProbeHolder::Run copy(*original);
            QVERIFY(copy.holds());
        }
        QCOMPARE(holder.state().handing, std::optional<qint64>(7));

        auto moved = std::make_unique<ProbeHolder::Run>(std::move(*original));
        original.reset();
        QCOMPARE(holder.state().handing, std::optional<qint64>(7));
        moved.reset();
        QCOMPARE(holder.state().handing, std::nullopt);
    }

    // The busy part ends with the last change and the message in one step, once.
    void releaseWritesItsChangeInTheSameStep()
    {
        ProbeHolder holder;
        ProbeHolder::Run run = holder.handing(3);
        QSignalSpy changed(&holder, &StateHolderSignals::stateChanged);
        QSignalSpy toasts(&holder, &StateHolderSignals::toastRaised);

        run.release([](Probe &s) { s.note = 1; }, QStringLiteral("已出餐"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(holder.state().handing, std::nullopt);
        QCOMPARE(holder.state().note, 1);

        run.release([](Probe &s) { s.note = 2; });
        QCOMPARE(changed.count(), 1);
        QCOMPARE(holder.state().note, 1);
    }

    // A run noted before the context moved on is no longer current: its refusal says nothing, while
    // its busy part still ends.
    void movedOnContextWritesNoMessage()
    {
        ProbeHolder holder;
        const ApiException refusal(QStringLiteral("桌台已被占用"));
        const ProbeHolder::Run before = holder.plain();
        before.failed(refusal);
        QCOMPARE(holder.state().toast, std::optional<QString>(QStringLiteral("桌台已被占用")));
        holder.clearToast();

        {
            const ProbeHolder::Run busy = holder.busy();
            holder.moveOn();
            QVERIFY(busy.lives.holds());
            QVERIFY(!busy.holds());
            busy.failed(refusal);
            QCOMPARE(holder.state().toast, std::nullopt);
            QVERIFY(holder.plain().holds());
        }
        QVERIFY(!holder.state().busy);
        QVERIFY(!before.holds());
    }

    // Once the holder is gone a run says so and touches nothing on its way out.
    void goneHolderIsNotTouched()
    {
        auto holder = std::make_unique<ProbeHolder>();
        auto run = std::make_unique<ProbeHolder::Run>(holder->busy());
        const ProbeHolder::Run copy(*run);
        holder.reset();
        QVERIFY(!run->lives.holds());
        QVERIFY(!copy.holds());
        copy.failed(ApiException(QStringLiteral("网络异常")));
        run.reset();
    }

    // _revise tells the screens only of a real change.
    void reviseEmitsOnlyOnAChange()
    {
        ProbeHolder holder;
        QSignalSpy changed(&holder, &StateHolderSignals::stateChanged);
        holder.revise(0);
        QCOMPARE(changed.count(), 0);
        holder.revise(5);
        holder.revise(5);
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(StateHolderTest)
#include "tst_state_holder.moc"
