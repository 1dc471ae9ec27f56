// The dialog service, the confirmation dialog, the snack bar and the sheet frame, shown in a real
// window offscreen and answered by taps, and the scripted answers that page tests use instead.

#include "manual_clock.h"
#include "task_outcome.h"
#include "view_test.h"

#include "core/registry/registry.h"
#include "state/state_holder.h"
#include "ui/confirm_dialog.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/navigator_key.h"
#include "ui/snack_bar_placement.h"
#include "ui/snack_bar_service.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Drives dialogs and message bars through their public calls, then checks what the window or the
// service reports. A dialog answers through a coroutine, so a test starts one, keeps its task,
// acts on the window or on a DialogScript, and waits for an optional to fill. The dialog service,
// the shared snack bar and the registry outlive a single test, so a test that lends them a local
// script or clock takes it back on its last line. Where a bar's timing is checked, time moves by
// ManualClock::advance(). Warnings heard during a test fail it in cleanup().
struct NoteState
{
    // Holds a raised message until a follower clears it, so a value still here means that nobody
    // took the message.
    std::optional<QString> toast;
};

// A holder that raises messages, as every holder does with its changes.
class NoteHolder : public StateHolder<NoteState>
{
public:
    NoteHolder()
        : StateHolder<NoteState>(NoteState{})
    {
    }
    // The text travels beside the state change, which is empty here, and can then be read as
    // state().toast.
    void say(const QString &text) { _update({}, text); }
};

} // namespace

// Qt Test runs init() and cleanup() around every data row, not just every test, so two rows of one
// test never share an engine or window.
class DialogsViewTest : public QObject
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    // Declared before the window, so that the window is destroyed first even when cleanup() did
    // not get to reset both.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    // Opens a confirmation and keeps its answer when it comes.
    QCoro::Task<> confirm(std::optional<bool> &answer, ConfirmOptions options = {})
    {
        // The answer is written through a reference after the dialog closes, so the caller's
        // optional must outlive the coroutine. Until then it stays empty, which tells a dialog
        // still waiting from one answered false.
        answer =
            co_await showConfirmDialog(QStringLiteral("退出登录"), QStringLiteral("确定要退出当前账号吗？"), options);
    }

    QQuickItem *waitForItem(const QString &name) { return ViewTest::waitForItem(m_window.get(), name); }

private slots:
    // Listening starts inside qExec, when Qt Test has already installed its own message handler.
    void initTestCase() { m_warnings.listen(); }
    void init()
    {
        m_engine = std::make_unique<QQmlEngine>();
        ViewTest::prepareEngine(*m_engine);
        // The engine is prepared before the window is made from it; the unique_ptr then takes
        // ownership of the returned window.
        m_window.reset(ViewTest::createThemedWindow(*m_engine));
        QVERIFY(m_window);
        // Dialogs need this overlay. Without it a confirmation answers false by itself, and tests
        // that expect false could pass with no dialog shown.
        QCOMPARE(appNavigatorKey()->overlay() != nullptr, true);
    }

    void cleanup()
    {
        // The shared bar outlives the window, so a message still showing would otherwise carry
        // over into the next test.
        SnackBarService::instance()->hide();
        // The window's items belong to the engine's QML world, so the window goes first. The
        // warnings are read after both are gone, so those logged during teardown count too.
        m_window.reset();
        m_engine.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // The catcher these tests hold as a member hears what the process logs while they run, where
    // Qt Test's own handler would otherwise take it.
    void memberCatcherHearsWarnings()
    {
        // Qt Test fails a test whose announced message never arrives, so this also requires the
        // catcher to pass on what it hears.
        QTest::ignoreMessage(QtWarningMsg, "a warning of the view");
        qWarning("a warning of the view");
        QCOMPARE(m_warnings.warnings(), QStringList{QStringLiteral("a warning of the view")});
        // Without this, cleanup() would fail the test for the warning it raised on purpose.
        m_warnings.clear();
    }

    void confirmationAnswersOnlyByItsConfirmButton_data()
    {
        // "how" is either one of the words escape, enter and outside, or the object name of the
        // button to click; the test's last branch takes any other word as such a name.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirm button") << QStringLiteral("confirmAccept") << true;
        QTest::newRow("cancel button") << QStringLiteral("confirmCancel") << false;
        QTest::newRow("escape key") << QStringLiteral("escape") << false;
        // Enter stands for the confirm button, so it is the one row besides that button which
        // expects true.
        QTest::newRow("enter key") << QStringLiteral("enter") << true;
        QTest::newRow("tap outside") << QStringLiteral("outside") << false;
    }
    void confirmationAnswersOnlyByItsConfirmButton()
    {
        QFETCH(QString, how);
        QFETCH(bool, answer);
        std::optional<bool> result;
        // The coroutine runs up to its first wait and returns here with result still empty; the
        // rest happens as events are processed.
        auto task = confirm(result);

        // Only the confirm button is waited for. The title and the cancel button belong to the
        // same dialog, so they are then looked up once, without waiting.
        QQuickItem *accept = waitForItem(QStringLiteral("confirmAccept"));
        QVERIFY(accept);
        QCOMPARE(ViewTest::findItem(m_window.get(), QStringLiteral("dialogTitle"))->property("text").toString(),
                 QStringLiteral("退出登录"));
        QCOMPARE(accept->property("text").toString(), QStringLiteral("确认"));
        QCOMPARE(ViewTest::findItem(m_window.get(), QStringLiteral("confirmCancel"))->property("text").toString(),
                 QStringLiteral("取消"));

        // Keys go to the window rather than to a button, so the dialog must have taken the focus
        // by itself. The outside tap lands at (10, 10), in the window's corner and away from the
        // dialog.
        if (how == QLatin1String("escape"))
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(m_window.get(), Qt::Key_Return);
        else if (how == QLatin1String("outside"))
            QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        else
            ViewTest::click(ViewTest::findItem(m_window.get(), how));

        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, answer);
        // The dialog goes once closed.
        QTRY_VERIFY(!ViewTest::findItem(m_window.get(), QStringLiteral("confirmAccept")));
        // The service is shared by all tests, so a request left open here would still be counted
        // in later ones.
        QVERIFY(DialogService::instance()->openRequests().isEmpty());
    }

    void dangerousConfirmationIsRedAndNamed()
    {
        std::optional<bool> result;
        // Options not named keep their defaults, which is why the cancel button is still expected
        // to read 取消 below.
        auto task = confirm(result, {.confirmText = QStringLiteral("退出"), .danger = true});
        QQuickItem *accept = waitForItem(QStringLiteral("confirmAccept"));
        QVERIFY(accept);
        QCOMPARE(accept->property("text").toString(), QStringLiteral("退出"));
        // The literal is alpha, red, green, blue: FF is opaque, then DC, 26 and 26 give red 220
        // with green and blue at 38.
        QCOMPARE(accept->property("tone").value<QColor>(), QColor::fromRgba(0xFFDC2626));
        // A screen reader reads both buttons by their titles.
        QCOMPARE(ViewTest::misreadControls(m_window->contentItem()), QStringList());
        QStringList names;
        for (const auto &control : ViewTest::tappableControls(m_window->contentItem()))
            names.append(control.name);
        // contains() on a list compares whole names, so a name with anything added before or after
        // the title does not pass.
        QVERIFY2(names.contains(QStringLiteral("退出")) && names.contains(QStringLiteral("取消")),
                 qPrintable(names.join(QLatin1Char(','))));
        ViewTest::saveScreenshot(m_window.get(), QStringLiteral("confirm-danger"));
        ViewTest::click(accept);
        // Comparing the optional itself keeps waiting while it is empty and also fails on false,
        // so one check covers both a missing and a wrong answer.
        QTRY_COMPARE(result, std::optional<bool>(true));
    }

    void noWindowMeansNoDialog()
    {
        // Taking the window down takes the overlay with it. The reset in cleanup() then finds an
        // empty pointer and does nothing.
        m_window.reset();
        QVERIFY(!appNavigatorKey()->overlay());
        std::optional<bool> result;
        auto task = confirm(result);
        // With nowhere to show the question the answer is false, the same as a cancel, so the
        // caller neither hangs nor goes ahead unconfirmed.
        QTRY_COMPARE(result, std::optional<bool>(false));
    }

    void scriptedAnswersNeedNoWindow()
    {
        m_window.reset();
        DialogScript script;
        // The service is given the address of a local, so the script has to be taken out again
        // before this test returns.
        DialogService::instance()->setScript(&script);
        // Queues one answer for this type. The first request uses it up, which is what leaves the
        // second one waiting.
        script.answer(QStringLiteral("ConfirmDialog"), true);

        std::optional<bool> first;
        std::optional<bool> second;
        auto a = confirm(first, {.confirmText = QStringLiteral("作废"), .danger = true});
        // Compared without waiting: a queued answer completes the coroutine before confirm()
        // returns, with no turn of the event loop.
        QCOMPARE(first, std::optional<bool>(true));
        auto b = confirm(second);
        // No answer queued: it waits for the test.
        QVERIFY(!second);
        QVERIFY(script.pending());
        // Dismissing gives the request no value at all; the confirmation turns that into false.
        script.pending()->dismiss();
        QTRY_COMPARE(second, std::optional<bool>(false));

        // Both requests are recorded, the one answered from the queue and the one dismissed by
        // hand. Their properties stay readable after they have completed.
        QCOMPARE(script.requestedTypes(),
                 QStringList({QStringLiteral("ConfirmDialog"), QStringLiteral("ConfirmDialog")}));
        QCOMPARE(script.requests().first()->properties().value(QStringLiteral("confirmText")).toString(),
                 QStringLiteral("作废"));
        QCOMPARE(script.requests().first()->properties().value(QStringLiteral("danger")).toBool(), true);
        DialogService::instance()->setScript(nullptr);
    }

    void snackBarShowsOneAtATimeForItsDuration()
    {
        ManualClock clock;
        // Put in before the first show(), so that the bar's 3 s run on this clock and not on real
        // time.
        Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, &clock);
        auto *bar = SnackBarService::instance();

        bar->show(QStringLiteral("第一条"), 3000ms);
        QQuickItem *text = waitForItem(QStringLiteral("snackBarText"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QStringLiteral("第一条"));

        // The first bar starts at 0 and would end at 3000. The second starts at 2000 and so ends
        // at 5000: at 4000 it still shows, at 5000 it is gone.
        clock.advance(2000);
        bar->show(QStringLiteral("第二条"), 3000ms);
        // The text item found for the first bar is read again: replacing a bar changes its text in
        // place and at once.
        QCOMPARE(text->property("text").toString(), QStringLiteral("第二条"));
        // The first bar's time no longer counts: the second shows its full 3 s.
        clock.advance(2000);
        QVERIFY(bar->showing());
        clock.advance(1000);
        QVERIFY(!bar->showing());
        // showing() turns false at the moment the time is up, while the item may take a little
        // longer to leave the window, hence the wait.
        QTRY_VERIFY(!ViewTest::findItem(m_window.get(), QStringLiteral("snackBarText")));
        // cleanup() still calls hide() on the shared bar after this local clock is destroyed, so
        // the registry must not keep pointing to it.
        Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, nullptr);
    }

    // Queued bars wait for the one showing and then each shows its full time; a bar shown the
    // ordinary way still replaces the one showing.
    void snackBarQueueShowsEachInTurn()
    {
        ManualClock clock;
        // A service of its own, so that serial, queue and history hold nothing from other tests.
        // It is declared after the clock it uses and is therefore destroyed before it.
        SnackBarService bar(&clock, nullptr);
        bar.enqueue(QStringLiteral("验证码已发送至 13800138001"), 3000ms);
        bar.enqueue(QStringLiteral("验证码错误"), 3000ms);
        bar.enqueue(QStringLiteral("验证码错误"), 3000ms);
        QCOMPARE(bar.text(), QStringLiteral("验证码已发送至 13800138001"));
        // The first message shows at once because nothing else does, and queued() counts only
        // those still waiting. Equal texts are not merged, so two wait.
        QCOMPARE(bar.queued(), 2);
        clock.advance(2999);
        QCOMPARE(bar.text(), QStringLiteral("验证码已发送至 13800138001"));
        // At exactly 3000 ms the first bar ends and the next begins within the same step, so
        // showing() does not drop to false between them.
        clock.advance(1);
        QVERIFY(bar.showing());
        QCOMPARE(bar.text(), QStringLiteral("验证码错误"));
        // The next message has the same text, so the text cannot tell whether the bar moved on.
        // The serial can: it grows by one for the new bar.
        const int serial = bar.serial();
        clock.advance(3000);
        QCOMPARE(bar.serial(), serial + 1);
        QCOMPARE(bar.text(), QStringLiteral("验证码错误"));
        clock.advance(3000);
        QVERIFY(!bar.showing());
        QCOMPARE(bar.history().size(), 3);

        bar.enqueue(QStringLiteral("一"), 3000ms);
        bar.enqueue(QStringLiteral("二"), 3000ms);
        // Hiding ends only the bar that shows; the next in the queue takes its place at once.
        bar.hide();
        QCOMPARE(bar.text(), QStringLiteral("二"));
        bar.show(QStringLiteral("三"), 3000ms);
        QCOMPARE(bar.text(), QStringLiteral("三"));
    }

    // The one road of a holder's messages: while the screen lives each shows once, in the screen's
    // turn, and is cleared; a closed sheet's are cleared unseen; a screen gone shows nothing.
    void snackBarFollowsAHolder_data()
    {
        // "turn" picks how messages are shown, "shown" is what the screen's predicate returns, and
        // "screenGone" destroys the screen before the first message. The other three are
        // expectations after two equal messages.
        QTest::addColumn<QString>("turn");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("screenGone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("queued");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("replace") << "replace" << true << false << "会员已绑定" << 0 << true;
        // The earlier bar keeps showing, so both messages wait behind it.
        QTest::newRow("queue") << "queue" << true << false << "先前" << 2 << true;
        QTest::newRow("sheet closed") << "replace" << false << false << "先前" << 0 << true;
        // Following ended with the screen, so nobody takes the message and it stays in the holder.
        QTest::newRow("screen gone") << "replace" << true << true << "先前" << 0 << false;
    }
    void snackBarFollowsAHolder()
    {
        QFETCH(QString, turn);
        QFETCH(bool, shown);
        QFETCH(bool, screenGone);
        QFETCH(QString, text);
        QFETCH(int, queued);
        QFETCH(bool, cleared);
        ManualClock clock;
        SnackBarService bar(&clock, nullptr);
        NoteHolder holder;
        // Held by pointer because one row destroys it early: follow() ties its life to this
        // object, not to the holder's.
        auto screen = std::make_unique<QObject>();
        bar.follow(&holder, screen.get(),
                   turn == "queue" ? SnackBarService::Turn::Queue : SnackBarService::Turn::Replace,
                   [shown] { return shown; });
        bar.show(QStringLiteral("先前"), 3000ms);
        if (screenGone)
            screen.reset();

        holder.say(QStringLiteral("会员已绑定"));
        QCOMPARE(holder.state().toast.has_value(), !cleared);
        // Said twice with the same text: as the first was cleared, the second is a new message and
        // has to be shown as well.
        holder.say(QStringLiteral("会员已绑定"));
        QCOMPARE(bar.text(), text);
        QCOMPARE(bar.queued(), queued);
        const qsizetype told = bar.history().count(QStringLiteral("会员已绑定"));
        // History counts bars that have begun to show. Replacing shows both messages at once,
        // giving 2; queued ones have not begun yet, giving 0.
        QCOMPARE(told, qsizetype(text == QStringLiteral("会员已绑定") ? 2 : 0));
        // Queued, each shows once in its turn.
        clock.advance(3000);
        // By 3000 ms the earlier bar has ended and the first queued one has begun; these 4000 ms
        // let that one end and the second begin.
        clock.advance(4000);
        QCOMPARE(bar.history().count(QStringLiteral("会员已绑定")), qsizetype(shown && !screenGone ? 2 : 0));
    }

    void snackBarLetsTapsThrough()
    {
        std::optional<bool> result;
        SnackBarService::instance()->show(QStringLiteral("已保存"));
        auto task = confirm(result);
        QQuickItem *accept = waitForItem(QStringLiteral("confirmAccept"));
        // The bar has to be up at the moment of the click, otherwise the click would prove nothing
        // about taps passing it.
        QVERIFY(ViewTest::findItem(m_window.get(), QStringLiteral("snackBarText")));
        ViewTest::click(accept);
        QTRY_COMPARE(result, std::optional<bool>(true));
    }

    // The bar stands near the bottom edge unless a popup reaches down there; then above the
    // highest popup in its way, or at the top edge when no room is left (bar 560 × 48).
    void snackBarKeepsClearOfPopups_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QList<QRectF>>("popups");
        QTest::addColumn<qreal>("top");
        const QSizeF wide(1366, 768);
        // The bar ends 32 px above the bottom edge: 768 - 32 - 48 = 688.
        QTest::newRow("nothing open") << wide << QList<QRectF>{} << 688.0;
        // This dialog ends at y 600, above the bar's top at 688, so the bar stays where it is.
        QTest::newRow("a dialog that ends above it") << wide << QList<QRectF>{QRectF(433, 200, 500, 400)} << 688.0;
        // The popup reaches the bottom edge but covers x 0 to 300, while the centred bar spans 403
        // to 963, so they do not meet.
        QTest::newRow("a dialog beside it") << wide << QList<QRectF>{QRectF(0, 300, 300, 468)} << 688.0;
        // Above a popup the bar keeps 12 px clear: 368 - 12 - 48 = 308.
        QTest::newRow("a bottom sheet") << wide << QList<QRectF>{QRectF(0, 368, 1366, 400)} << 308.0;
        // The picker ends at y 618 and would not touch a bar at 688. Raised over the sheet to 308,
        // though, the bar lands on the picker and has to move again: 150 - 12 - 48 = 90.
        QTest::newRow("a centred picker over the sheet")
            << wide << QList<QRectF>{QRectF(0, 368, 1366, 400), QRectF(433, 150, 500, 468)} << 90.0;
        // Above this sheet the top would be 24 - 12 - 48 = -36, outside the window, so the bar
        // goes 8 px below the top edge and overlaps the sheet.
        QTest::newRow("a sheet almost as tall as the window")
            << QSizeF(1024, 768) << QList<QRectF>{QRectF(0, 24, 1024, 744)} << 8.0;
    }
    void snackBarKeepsClearOfPopups()
    {
        QFETCH(QSizeF, area);
        QFETCH(QList<QRectF>, popups);
        QFETCH(qreal, top);
        QCOMPARE(SnackBarPlacement::place(area, QSizeF(560, 48), popups), top);
    }

    // On a page with a lane (the workbench's menu) the bar is centred in it, as wide as fits.
    void snackBarStandsInTheLane_data()
    {
        QTest::addColumn<QRectF>("lane");
        QTest::addColumn<qreal>("x");
        QTest::addColumn<qreal>("width");
        // The lane's middle is 300 + 400 = 700, and half of 560 to its left gives 420.
        QTest::newRow("a wide lane: 560 in its middle") << QRectF(300, 64, 800, 704) << 420.0 << 560.0;
        // 560 does not fit, so the width is 368 - 2 × 16 = 336, starting at 272 + 16 = 288.
        QTest::newRow("the menu at 1024 px: 16 px clear of each side") << QRectF(272, 64, 368, 704) << 288.0 << 336.0;
        // 20 - 32 is negative, so the width stops at 0 and the position is the lane's middle, 10.
        QTest::newRow("a lane narrower than its margins") << QRectF(0, 0, 20, 100) << 10.0 << 0.0;
    }
    void snackBarStandsInTheLane()
    {
        QFETCH(QRectF, lane);
        QFETCH(qreal, x);
        QFETCH(qreal, width);
        const auto [left, wide] = SnackBarPlacement::span(lane, 560);
        QCOMPARE(left, x);
        QCOMPARE(wide, width);
    }

    // The type goes into a line of QML source: only a module path and a type name pass.
    void dialogTypeNames_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("name");
        // A name without a slash gets the module CanteenDesk.
        QTest::newRow("bare") << "PaySheet"
                              << "CanteenDesk"
                              << "PaySheet";
        QTest::newRow("module") << "CanteenDesk.Kitchen/KdsSheet"
                                << "CanteenDesk.Kitchen"
                                << "KdsSheet";
        // In this and the rows below, an empty name means that the type is refused; the test reads
        // that from the name alone.
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("lower-case type") << "paySheet"
                                         << ""
                                         << "";
        QTest::newRow("no type") << "CanteenDesk/"
                                 << ""
                                 << "";
        QTest::newRow("no module") << "/PaySheet"
                                   << ""
                                   << "";
        QTest::newRow("two slashes") << "A/B/PaySheet"
                                     << ""
                                     << "";
        QTest::newRow("empty module part") << "CanteenDesk..Kitchen/KdsSheet"
                                           << ""
                                           << "";
        QTest::newRow("source text") << "Item {} PaySheet"
                                     << ""
                                     << "";
        // Put into an import line, this text would break it into two lines of QML.
        QTest::newRow("line break") << "CanteenDesk\nimport Evil/PaySheet"
                                    << ""
                                    << "";
        // The match must cover the whole text: in a regular expression a closing $ also matches
        // before a final line break and would let this one through.
        QTest::newRow("trailing line break") << "PaySheet\n"
                                             << ""
                                             << "";
    }
    void dialogTypeNames()
    {
        QFETCH(QString, type);
        QFETCH(QString, module);
        QFETCH(QString, name);
        const auto parsed = DialogService::parseType(type);
        QCOMPARE(parsed.has_value(), !name.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->module, module);
            QCOMPARE(parsed->name, name);
        }
    }

    // openSheet reads the answer as the type its caller wants; what does not convert is no answer.
    void openSheetReadsTheAnswer_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<std::optional<int>>("read");
        QTest::newRow("a number") << QVariant(3) << std::optional<int>(3);
        QTest::newRow("a number as text") << QVariant(QStringLiteral("2")) << std::optional<int>(2);
        // A plain QVariant::toInt() gives 0 here, which a caller could take for a real answer; an
        // empty optional keeps the two apart.
        QTest::newRow("a text that is no number") << QVariant(QStringLiteral("abc")) << std::optional<int>();
        // An invalid variant marks the row whose sheet closes without an answer; the test scripts
        // it with answerNone() instead.
        QTest::newRow("dismissed") << QVariant() << std::optional<int>();
    }
    void openSheetReadsTheAnswer()
    {
        QFETCH(QVariant, answer);
        QFETCH(std::optional<int>, read);
        DialogScript script;
        DialogService::instance()->setScript(&script);
        if (answer.isValid())
            script.answer(QStringLiteral("CanteenDesk.Kitchen/KdsSheet"), answer);
        else
            script.answerNone(QStringLiteral("CanteenDesk.Kitchen/KdsSheet"));
        // A QPointer turns null if the object is deleted, so the comparison at the end never uses
        // a stale address.
        QPointer<QObject> model = new QObject;
        auto out =
            startTask(DialogService::instance()->openSheet<int>(QStringLiteral("CanteenDesk.Kitchen/KdsSheet"), model));
        QTRY_VERIFY(out->done);
        // Two layers: the outer value says that the task delivered something, the inner optional
        // whether the sheet's answer could be read as an int.
        QCOMPARE(*out->value, read);
        // The model went with the request, which the script keeps for the test to read.
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first()->model(), model.data());
        DialogService::instance()->setScript(nullptr);
    }

    void unknownDialogTypeCompletesWithNone()
    {
        // Announces the warning that the refused type logs; unannounced, it would fail the test in
        // cleanup().
        m_warnings.expect(QRegularExpression(QStringLiteral("not a dialog type")));
        auto out = startTask(DialogService::instance()->open(QStringLiteral("Item {} SheetFrame")));
        QTRY_VERIFY(out->done);
        // A refused type is not raised as an error. The caller gets an empty answer, just as when
        // a dialog is dismissed.
        QVERIFY(!out->error);
        QVERIFY(!*out->value);
    }

    void sheetFrameButtons_data()
    {
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<bool>("hideCancel");
        QTest::newRow("no action") << false << false;
        QTest::newRow("with action") << true << false;
        QTest::newRow("confirm only") << true << true;
    }
    void sheetFrameButtons()
    {
        QFETCH(bool, withAction);
        QFETCH(bool, hideCancel);
        QQmlComponent component(m_engine.get());
        // The sheet counts its accepted signals in "confirmed", so that the test can read from C++
        // how often the button took effect.
        component.setData(R"(
import QtQuick
import QtQuick.Controls.Material
import CanteenDesk
SheetFrame {
    id: sheet
    property bool withAction
    property int confirmed: 0
    title: "整单折扣"
    trailing: "共 3 项"
    confirmText: "确认折扣"
    canConfirm: withAction
    onAccepted: confirmed++
    Label { text: "正文" }
}
)",
                          QUrl(QStringLiteral("qrc:/view-test/Sheet.qml")));
        DialogRequest request(QStringLiteral("Sheet"), {});
        QObject model;
        // These values are set while the object is being created, so the sheet's bindings already
        // see them when it completes.
        QVariantMap initial{{QStringLiteral("withAction"), withAction},
                            {QStringLiteral("hideCancel"), hideCancel},
                            {QStringLiteral("request"), QVariant::fromValue(&request)},
                            {QStringLiteral("model"), QVariant::fromValue(&model)},
                            {QStringLiteral("parent"), QVariant::fromValue(appNavigatorKey()->overlay())}};
        QPointer<QObject> sheet = component.createWithInitialProperties(initial);
        QVERIFY2(sheet, qPrintable(component.errorString()));
        // The "parent" property above places the sheet visually; this call gives it an owner among
        // the QObjects.
        sheet->setParent(appNavigatorKey()->overlay());
        QMetaObject::invokeMethod(sheet.get(), "open");

        QQuickItem *confirm = waitForItem(QStringLiteral("sheetConfirm"));
        QVERIFY(confirm);
        QQuickItem *row = ViewTest::findItem(m_window.get(), QStringLiteral("sheetButtons"));
        QQuickItem *cancel = ViewTest::findItem(m_window.get(), QStringLiteral("sheetCancel"));
        QCOMPARE(confirm->property("text").toString(), QStringLiteral("确认折扣"));
        QCOMPARE(ViewTest::findItem(m_window.get(), QStringLiteral("sheetTrailing"))->property("text").toString(),
                 QStringLiteral("共 3 项"));
        QCOMPARE(confirm->isEnabled(), withAction);
        QCOMPARE(confirm->height(), 50.0);
        if (hideCancel) {
            QVERIFY(!cancel);
            QCOMPARE(confirm->width(), row->width());
        } else {
            QVERIFY(cancel);
            QCOMPARE(cancel->property("text").toString(), QStringLiteral("取消"));
            // Confirm is twice as wide as cancel, give or take less than a pixel of rounding. With
            // the 12 px gap, a row of 312 would split into 100 + 12 + 200.
            QVERIFY(qAbs(confirm->width() - 2 * cancel->width()) < 1);
            QCOMPARE(cancel->width() + 12 + confirm->width(), row->width());
        }

        ViewTest::click(confirm);
        // Without the action the button is disabled, so the same click must leave the count at 0.
        QCOMPARE(sheet->property("confirmed").toInt(), withAction ? 1 : 0);
        // The request and the model are locals that this sheet refers to, while the overlay would
        // keep it until cleanup(), so it is deleted before they go out of scope.
        delete sheet.data();
    }

    // A bare name is a type of the desk's own module; an area's module names itself.
    void sheetCancelClosesWithoutResult_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("bare name") << QStringLiteral("SheetFrame");
        QTest::newRow("with its module") << QStringLiteral("CanteenDesk/SheetFrame");
    }
    void sheetCancelClosesWithoutResult()
    {
        QFETCH(QString, type);
        const QVariantMap properties{{QStringLiteral("title"), QStringLiteral("备注")},
                                     {QStringLiteral("model"), QVariant::fromValue(new QObject)}};
        auto out = startTask(DialogService::instance()->open(type, properties));
        QQuickItem *cancel = waitForItem(QStringLiteral("sheetCancel"));
        QVERIFY(cancel);
        ViewTest::click(cancel);
        QTRY_VERIFY(out->done);
        QVERIFY(!out->error);
        QVERIFY(!*out->value);
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // Declared after the application, so that a window or engine it still holds is destroyed while
    // the application exists.
    DialogsViewTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_dialogs.moc"
