/*
 * Checks how a fullscreen switch is shared between the host and the system UI. The first three
 * tests build a controller on a scripted host channel and a recording system UI, await its calls
 * with QCoro::waitFor and compare what both doubles noted. A present host gets the call and the
 * system UI stays untouched; with a missing host the same call sets a system UI mode; a failing
 * host raises an error while the flag stays set. The last test uses the real channel lookup.
 */
#include "core/platform/host_channel.h"
#include "core/window/fullscreen_controller.h"

#include "scripted_host_channel.h"

#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

using Host = ScriptedHostChannel::Host;

// The host's window channel, playing a present, a missing or a failing host.
struct FakeWindowChannel : ScriptedHostChannel
{
    explicit FakeWindowChannel(Host host)
        : ScriptedHostChannel(QStringLiteral("vantok/window"), host)
    {
        errorCode = QStringLiteral("WINDOW");
        errorMessage = QStringLiteral("窗口不可用");
    }
};

class RecordingSystemUi : public SystemUi
{
public:
    // Repeats are kept, so a mode set twice by mistake would show up in the comparison.
    void setMode(SystemUiMode mode) override { modes.append(mode); }
    QList<SystemUiMode> modes;
};

} // namespace

class FullscreenControllerTest : public QObject
{
    Q_OBJECT
private slots:
    void hostIsAskedOncePerChange()
    {
        FakeWindowChannel channel(Host::Present);
        RecordingSystemUi systemUi;
        FullscreenController controller(&channel, &systemUi);
        QSignalSpy changed(&controller, &FullscreenController::enabledChanged);

        QVERIFY(!controller.enabled());
        QCoro::waitFor(controller.setEnabled(true));
        // The flag is already true here, so this call neither reaches the host nor emits; toggle()
        // then goes from true to false. Three calls thus leave two host calls and two signals.
        QCoro::waitFor(controller.setEnabled(true));
        QCoro::waitFor(controller.toggle());

        QCOMPARE(channel.callTexts(),
                 QStringList({QStringLiteral("setFullscreen=true"), QStringLiteral("setFullscreen=false")}));
        QCOMPARE(changed.count(), 2);
        QVERIFY(!controller.enabled());
        QVERIFY(systemUi.modes.isEmpty());
    }

    void missingChannelSetsSystemUiMode()
    {
        FakeWindowChannel channel(Host::Missing);
        RecordingSystemUi systemUi;
        FullscreenController controller(&channel, &systemUi);

        QCoro::waitFor(controller.setEnabled(true));
        QVERIFY(controller.enabled());
        QCoro::waitFor(controller.setEnabled(false));

        QCOMPARE(systemUi.modes, QList<SystemUiMode>({SystemUiMode::ImmersiveSticky, SystemUiMode::EdgeToEdge}));
    }

    void flagChangesBeforeTheHostAnswersAndStaysOnFailure()
    {
        FakeWindowChannel channel(Host::Failing);
        RecordingSystemUi systemUi;
        FullscreenController controller(&channel, &systemUi);
        bool seenDuringCall = false;
        // An empty call list while the signal runs shows that the flag changes before the host is
        // asked.
        connect(&controller, &FullscreenController::enabledChanged, this,
                [&](bool value) { seenDuringCall = value && channel.calls.isEmpty(); });

        // QCoro::waitFor does not hand on an exception: catch it inside the awaited task.
        QString failure;
        // The closure is a temporary whose captures the coroutine still uses after each
        // suspension. It lives long enough because waitFor blocks until the task ends, within the
        // same full expression.
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                co_await controller.setEnabled(true);
            } catch (const HostChannelError &e) {
                failure = e.message();
            }
        }());
        QCOMPARE(failure, QStringLiteral("窗口不可用"));
        QVERIFY(seenDuringCall);
        QVERIFY(controller.enabled());
        QVERIFY(systemUi.modes.isEmpty());
    }

    void desktopHasNoWindowChannel()
    {
        bool missing = false;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                co_await hostChannel(QStringLiteral("vantok/window"))->invoke(QStringLiteral("setFullscreen"), true);
            } catch (const HostChannelMissing &) {
                missing = true;
            }
        }());
        QVERIFY(missing);
    }
};

QTEST_GUILESS_MAIN(FullscreenControllerTest)
#include "tst_fullscreen_controller.moc"
