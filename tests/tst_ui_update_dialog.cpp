// The update dialog's model (stages, texts and buttons, cancellation, failures, forced offers),
// the update prompt's bookkeeping with scripted dialog answers, and the dialog drawn in a window.
// With CANTEEN_SCREENSHOT_DIR set, the window is saved there in the downloading and error stages.

#include "manual_clock.h"
#include "task_outcome.h"
#include "view_test.h"

#include "core/api/api_transport.h"
#include "core/platform/memory_secure_store.h"
#include "core/registry/registry.h"
#include "core/storage/session_store.h"
#include "core/update/update_exception.h"
#include "core/update/update_service.h"
#include "features/update/update_dialog_model.h"
#include "features/update/update_prompt.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/navigator_key.h"
#include "ui/snack_bar_service.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <memory>

using Stage = UpdateDialogModel::Stage;
using Action = UpdateDialogModel::Action;

namespace {

// One download (or installer start) of the fake service, settled by the test.
class Pending : public QObject
{
    Q_OBJECT
public:
    // The two callbacks are the model's own, handed over in downloadAndVerify(). A test calls them
    // to play the part of the network: progress(received, total) in bytes, then verifying().
    // Entries made by installApk() leave both empty, so calling them there would throw
    // std::bad_function_call.
    UpdateService::Progress progress;
    std::function<void()> verifying;
    // For a download this is the result, filled in by succeed(). For an installer start it is the
    // path the model passed in, and succeed() overwrites it, so a test must read it before
    // settling.
    QString path;
    // Null means success. The awaiting coroutine checks this after it resumes and rethrows what it
    // finds.
    std::exception_ptr error;
    bool settledOnce = false;

    void succeed(const QString &result = QStringLiteral("/tmp/packages/vantok-canteen-1.4.0-31.apk"))
    {
        path = result;
        settle();
    }
    // make_exception_ptr() copies by the static type E, so pass the concrete exception. A
    // reference to a base class would be sliced and would reach a different catch branch in the
    // model.
    template<typename E> void fail(const E &e)
    {
        error = std::make_exception_ptr(e);
        settle();
    }
    void cancelled() { fail(TransportError(TransportFailure::Cancelled, QUrl(), QStringLiteral("cancelled"))); }

signals:
    // A signal has no memory: an emission before the coroutine awaits would be lost. That cannot
    // happen here, because the fake methods append the entry and reach their co_await without
    // going back to the event loop in between.
    void settled();

private:
    // Path or error must be set before this is called, since the coroutine reads them once it
    // resumes. Several passes of the event loop are made because one resumed coroutine may finish
    // another that awaits it. After this returns, tests compare the model's stage directly,
    // without waiting.
    void settle()
    {
        settledOnce = true;
        emit settled();
        // The awaiting coroutines resume from the event loop.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
};

// The update service with its network work scripted; the prompt bookkeeping is the real one, on
// storage in memory and a driven clock.
class FakeUpdateService : public UpdateService
{
public:
    // Only the session and the clock are real. The remaining collaborators are null, which works
    // because the overrides below replace the calls that the tests make to the network and the
    // installer.
    FakeUpdateService(SessionStore *session, Clock *clock)
        : UpdateService(nullptr, session, clock, nullptr, nullptr, options())
    {
    }

    // Static, because it is called in the argument list of the base constructor, before this
    // object exists.
    static UpdateServiceOptions options()
    {
        UpdateServiceOptions options;
        options.packageDir = QDir::tempPath() + QStringLiteral("/canteen-desk-updates-test");
        // This is where the label "1.3.0(25)" comes from when a test runs the manual check and
        // passes no label itself. Changing it means changing the expected snack bar text too.
        options.readVersion = [] { return InstalledVersion{QStringLiteral("1.3.0"), QStringLiteral("25")}; };
        return options;
    }

    QCoro::Task<UpdateCheckResult> checkUpdate() override
    {
        ++checks;
        // The suspension also hands control back to the caller while the check is running. The
        // test that destroys its screen during a check depends on that gap.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1)); // an answer takes a moment
        // Read after the pause and not at the call, so a test has to set checkResult before the
        // answer is due.
        co_return checkResult;
    }

    QCoro::Task<QString> downloadAndVerify(UpdateInfo, Progress onProgress, std::function<void()> onVerifying) override
    {
        // Shared by this coroutine's frame and the downloads list. A test can therefore still
        // reach a download that has ended, and the object outlives the signal being awaited.
        auto pending = std::make_shared<Pending>();
        pending->progress = onProgress;
        pending->verifying = onVerifying;
        downloads.append(pending);
        co_await qCoro(pending.get(), &Pending::settled);
        if (pending->error)
            std::rethrow_exception(pending->error);
        co_return pending->path;
    }

    // Counts the call but does not settle the running download. The test decides when the
    // cancelled download ends, which lets it end late, after a new one has begun.
    void cancelDownload() override { ++cancels; }

    QCoro::Task<> installApk(QString path) override
    {
        auto pending = std::make_shared<Pending>();
        pending->path = path;
        installs.append(pending);
        co_await qCoro(pending.get(), &Pending::settled);
        if (pending->error)
            std::rethrow_exception(pending->error);
    }

    // Left as it is, it means a check that worked and found nothing newer. Tests set failed or
    // info to get the other outcomes.
    UpdateCheckResult checkResult;
    int checks = 0;
    int cancels = 0;
    // In order of the calls, so last() is the current attempt and first() the oldest. Entries are
    // not removed, so the size is also the number of downloads started.
    QList<std::shared_ptr<Pending>> downloads;
    QList<std::shared_ptr<Pending>> installs;
};

UpdateInfo offer(bool force = false)
{
    UpdateInfo info;
    info.versionName = QStringLiteral("1.4.0");
    // Tests that store an ignored version use this same number, 31. If one changes without the
    // other, the offer no longer counts as ignored.
    info.versionCode = 31;
    info.force = force;
    info.downloadUrl = QStringLiteral("https://dl.example.com/canteen-1.4.0.apk");
    info.changelog = QStringLiteral("1. 新增会员积分抵扣\n2. 修复厨房单重复打印");
    // 13107200 bytes, which the dialog shows as 12.5MB. 5MB received of it gives the 40% expected
    // in the window test.
    info.fileSize = 12 * 1024 * 1024 + 512 * 1024;
    info.sha256 = QStringLiteral("ab");
    return info;
}

// The buttons as "text" with a "*" for the main one.
QStringList buttonTexts(const UpdateDialogModel &model)
{
    QStringList texts;
    for (const auto &button : model.buttonList())
        texts.append(button.text + (button.filled ? QStringLiteral("*") : QString()));
    return texts;
}

// The one line the stage shows below the changelog.
QString stageLine(const UpdateDialogModel &model)
{
    // Joining the three texts checks more than reading one: if two of them were set at once, the
    // result would be longer than the expected line and the comparison would fail.
    return model.progressText() + model.statusText() + model.errorText();
}

// Order of the members matters. The session points to the storage, the service to the session and
// the clock, and the registry to the service, so each is built after what it uses and destroyed
// before it. The addresses also mean that a rig must not be copied or moved.
struct Rig
{
    ManualClock clock;
    MemorySecureStore storage;
    SessionStore session{&storage};
    FakeUpdateService service{&session, &clock};
    Registry registry;

    Rig()
    {
        // A fixed start time, so that the pause between prompts depends on clock.advance() and not
        // on the machine's clock.
        clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        // The prompt functions get nothing but the registry, so this entry is how they reach the
        // fake. The service remains a member of the rig.
        registry.put(QStringLiteral("updateServiceProvider"), Registry::Scope::Process, &service);
    }
};

// Brings a fresh model to a stage, with failures failed attempts behind it in the error stage.
void driveTo(UpdateDialogModel &model, FakeUpdateService &service, Stage stage, int failures)
{
    if (stage == Stage::Idle)
        return;
    // Needs failures of at least 1; with 0 the model would be left downloading. With 3 the
    // sequence is Start, fail, Retry, fail, Retry, fail. A failed download leaves no package
    // behind, so each Retry adds a new entry and last() is the one to fail.
    if (stage == Stage::Error) {
        model.trigger(Action::Start);
        for (int i = 0; i < failures; ++i) {
            if (i > 0)
                model.trigger(Action::Retry);
            service.downloads.last()->fail(UpdateException(QStringLiteral("下载超时，请检查网络后重试")));
        }
        return;
    }
    // Downloading needs no more than this, because the fake download stays open until it is
    // settled.
    model.trigger(Action::Start);
    // Reports the verification without settling the download, so the model stays in this stage.
    if (stage == Stage::Verifying)
        service.downloads.last()->verifying();
    // Success makes the model go on to installApk(), whose entry nobody settles here. That holds
    // the model at Launching.
    if (stage == Stage::Launching)
        service.downloads.last()->succeed();
}

} // namespace

class UpdateDialogTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test and each data row, also when a check failed and the test returned
    // early. The scripts are local variables of the tests, so the shared service must not keep a
    // pointer to one that is gone.
    void cleanup() { DialogService::instance()->setScript(nullptr); }

    void showsStageTextsAndButtons_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("failures");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("canClose");

        // No progress has been reported at this point, so the total is 0 and the text has neither
        // a size after " / " nor a percentage above 0.
        const QString downloading = QStringLiteral("正在下载 0.0MB  0%");
        const QString verifying = QStringLiteral("正在校验安装包…");
        const QString launching = QStringLiteral("正在启动安装程序，请在系统弹窗中完成安装…");
        const QString timeout = QStringLiteral("下载超时，请检查网络后重试");
        const QStringList idle{"稍后再说", "忽略此版本", "立即更新*"};
        const QStringList error{"稍后再说", "重试*"};

        QTest::newRow("idle") << Stage::Idle << false << 0 << idle << "" << true;
        QTest::newRow("idle, forced") << Stage::Idle << true << 0 << QStringList{"立即更新*"} << "" << false;
        QTest::newRow("downloading") << Stage::Downloading << false << 0 << QStringList{"取消下载"} << downloading
                                     << false;
        // A forced offer can still have its download cancelled. It returns to idle, where updating
        // is the sole choice, so the user gains no way past the update.
        QTest::newRow("downloading, forced")
            << Stage::Downloading << true << 0 << QStringList{"取消下载"} << downloading << false;
        QTest::newRow("verifying") << Stage::Verifying << false << 0 << QStringList() << verifying << false;
        QTest::newRow("verifying, forced") << Stage::Verifying << true << 0 << QStringList() << verifying << false;
        QTest::newRow("launching") << Stage::Launching << false << 0 << QStringList() << launching << false;
        QTest::newRow("launching, forced") << Stage::Launching << true << 0 << QStringList() << launching << false;
        QTest::newRow("error") << Stage::Error << false << 1 << error << timeout << true;
        QTest::newRow("error, third failure") << Stage::Error << false << 3 << error << timeout << true;
        QTest::newRow("error, forced") << Stage::Error << true << 1 << QStringList{"重试*"} << timeout << false;
        QTest::newRow("error, forced, second failure")
            << Stage::Error << true << 2 << QStringList{"重试*"} << timeout << false;
        // The way out of a forced offer appears with the third failure; the row above pins that
        // two are not enough. canClose stays false even then, so the skip button is the exit and
        // the back action is not.
        QTest::newRow("error, forced, third failure")
            << Stage::Error << true << 3 << QStringList{"暂时跳过", "重试*"} << timeout << false;
    }
    void showsStageTextsAndButtons()
    {
        QFETCH(Stage, stage);
        QFETCH(bool, force);
        QFETCH(int, failures);
        Rig rig;
        UpdateDialogModel model(&rig.service, offer(force), QStringLiteral("1.3.0(25)"));
        driveTo(model, rig.service, stage, failures);

        QCOMPARE(model.stage(), stage);
        QCOMPARE(model.failCount(), failures);
        // QTEST compares with the column of that name in the current row, which is why buttons,
        // line and canClose are not fetched above.
        QTEST(buttonTexts(model), "buttons");
        QTEST(stageLine(model), "line");
        QTEST(model.canClose(), "canClose");
        QCOMPARE(model.title(), QStringLiteral("发现新版本 1.4.0"));
        QCOMPARE(model.versionLine(), QStringLiteral("当前版本 1.3.0(25)  ·  安装包 12.5MB"));
        QCOMPARE(model.forceNotice(), force ? QStringLiteral("此版本为强制更新，更新前无法继续收银") : QString());
    }

    void versionLineNeedsACurrentLabel()
    {
        Rig rig;
        UpdateInfo info = offer();
        // Without a label the whole line is empty, even though the size is known. Below, a size of
        // 0 drops just the package part.
        QCOMPARE(UpdateDialogModel(&rig.service, info, QString()).versionLine(), QString());
        info.fileSize = 0;
        QCOMPARE(UpdateDialogModel(&rig.service, info, QStringLiteral("1.3.0")).versionLine(),
                 QStringLiteral("当前版本 1.3.0"));
    }

    void showsDownloadProgress()
    {
        Rig rig;
        UpdateDialogModel model(&rig.service, offer(), QString());
        model.trigger(Action::Start);
        QCOMPARE(model.progress(), 0.0);
        // 0.5MB of 2MB gives 0.25 and "25%".
        rig.service.downloads.last()->progress(512 * 1024, 2 * 1024 * 1024);
        QCOMPARE(model.progress(), 0.25);
        QCOMPARE(model.progressText(), QStringLiteral("正在下载 0.5MB / 2.0MB  25%"));
        // More received than announced: 3MB of 2MB would be 1.5, and the bar must stop at 1.0.
        rig.service.downloads.last()->progress(3 * 1024 * 1024, 2 * 1024 * 1024);
        QCOMPARE(model.progress(), 1.0);
        rig.service.downloads.last()->progress(1536 * 1024, 0); // size unknown: empty bar, no " / "
        QCOMPARE(model.progress(), 0.0);
        QCOMPARE(model.progressText(), QStringLiteral("正在下载 1.5MB  0%"));
    }

    void cancelReturnsToIdleWithoutAFailure()
    {
        Rig rig;
        UpdateDialogModel model(&rig.service, offer(true), QString());
        model.trigger(Action::Start);
        rig.service.downloads.last()->progress(100, 200);
        // The model goes to idle at once and clears its counters, without waiting for the download
        // to end. The fake has not settled it yet when the checks below run.
        model.trigger(Action::CancelDownload);
        QCOMPARE(rig.service.cancels, 1);
        QCOMPARE(model.stage(), Stage::Idle);
        QCOMPARE(model.received(), qint64(0));
        QCOMPARE(model.total(), qint64(0));
        QCOMPARE(model.failCount(), 0);

        // The cancelled download ends late, after a new one started: the new one goes on.
        model.trigger(Action::Start);
        QCOMPARE(rig.service.downloads.size(), 2);
        // The old callback reports 150 bytes, yet received() must stay 0. The model therefore has
        // to tell its current attempt from earlier ones and cannot just accept whatever callback
        // arrives.
        rig.service.downloads.first()->progress(150, 200);
        rig.service.downloads.first()->cancelled();
        QCOMPARE(model.stage(), Stage::Downloading);
        QCOMPARE(model.received(), qint64(0));
        rig.service.downloads.last()->progress(10, 200);
        QCOMPARE(model.received(), qint64(10));

        // And a cancellation of the running one itself, however it arrives, means idle.
        rig.service.downloads.last()->cancelled();
        QCOMPARE(model.stage(), Stage::Idle);
        QCOMPARE(model.failCount(), 0);
    }

    void failuresReachTheErrorStage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        // Three sources of text: an UpdateException is shown word for word, a transport error gets
        // a general text that hides its own "boom", and other exceptions get a prefix followed by
        // what().
        QTest::newRow("update failure") << 0 << "安装包校验失败，请稍后重试";
        QTest::newRow("other transport failure") << 1 << "下载失败";
        QTest::newRow("anything else") << 2 << "更新失败：disk full";
    }
    void failuresReachTheErrorStage()
    {
        // The kind is a number because the exceptions have unrelated types and fail() needs the
        // concrete one at compile time.
        QFETCH(int, kind);
        Rig rig;
        UpdateDialogModel model(&rig.service, offer(), QString());
        model.trigger(Action::Start);
        auto &download = *rig.service.downloads.last();
        if (kind == 0)
            download.fail(UpdateException(QStringLiteral("安装包校验失败，请稍后重试")));
        else if (kind == 1)
            download.fail(TransportError(TransportFailure::Other, QUrl(), QStringLiteral("boom")));
        else
            download.fail(std::runtime_error("disk full"));
        QCOMPARE(model.stage(), Stage::Error);
        QTEST(model.errorText(), "error");
        QCOMPARE(model.failCount(), 1);
        // No package was obtained, so a later Retry has to download again. Compare the test below,
        // where the package exists.
        QVERIFY(!model.apkPath());
    }

    void retryAfterAFailedInstallerStartSkipsTheDownload()
    {
        Rig rig;
        UpdateDialogModel model(&rig.service, offer(), QString());
        model.trigger(Action::Start);
        rig.service.downloads.last()->verifying();
        QCOMPARE(model.stage(), Stage::Verifying);
        rig.service.downloads.last()->succeed(QStringLiteral("/pk/a.apk"));
        QCOMPARE(model.stage(), Stage::Launching);
        QCOMPARE(rig.service.installs.size(), 1);
        QCOMPARE(rig.service.installs.last()->path, QStringLiteral("/pk/a.apk"));
        rig.service.installs.last()->fail(UpdateException(QStringLiteral("无法调起安装器：权限不足")));
        QCOMPARE(model.stage(), Stage::Error);
        QCOMPARE(model.errorText(), QStringLiteral("无法调起安装器：权限不足"));

        // The verified package is kept after the installer failed, so Retry goes straight to
        // Launching: still one download, but a second installer start with the same model.
        model.trigger(Action::Retry);
        QCOMPARE(model.stage(), Stage::Launching);
        QCOMPARE(rig.service.downloads.size(), 1);
        QCOMPARE(rig.service.installs.size(), 2);
        rig.service.installs.last()->fail(std::runtime_error("no activity"));
        // An exception that is not an UpdateException gets the installer prefix here, not the one
        // used for a failed download. The prefix depends on the step that failed.
        QCOMPARE(model.errorText(), QStringLiteral("无法调起安装器：no activity"));
        // Failed installer starts count like failed downloads, so they also bring a forced offer
        // closer to its skip button.
        QCOMPARE(model.failCount(), 2);

        rig.service.installs.last()->settledOnce = false;
        model.trigger(Action::Retry);
        rig.service.installs.last()->succeed();
        QCOMPARE(model.stage(), Stage::Launching); // the system installer takes over
        QVERIFY(buttonTexts(model).isEmpty());
        QVERIFY(!model.canClose());
    }

    void buttonsAnswerTheDialog()
    {
        Rig rig;
        UpdateDialogModel model(&rig.service, offer(), QString());
        QSignalSpy closed(&model, &UpdateDialogModel::closeRequested);
        // The model only emits its answer and does not lock itself afterwards, so one model can be
        // asked twice here: Ignore, then Later.
        model.trigger(Action::Ignore);
        model.trigger(Action::Later);
        model.trigger(Action::Retry); // not shown while idle: nothing happens
        QCOMPARE(closed.size(), 2);
        QCOMPARE(closed.at(0).at(0).toInt(), int(UpdateDialogResult::Ignored));
        QCOMPARE(closed.at(1).at(0).toInt(), int(UpdateDialogResult::Dismissed));
        QVERIFY(rig.service.downloads.isEmpty());

        // On a forced offer these actions are refused by the model itself, and not merely left out
        // of the buttons.
        UpdateDialogModel forced(&rig.service, offer(true), QString());
        QSignalSpy forcedClosed(&forced, &UpdateDialogModel::closeRequested);
        forced.trigger(Action::Ignore);
        forced.trigger(Action::Later);
        QCOMPARE(forcedClosed.size(), 0);
    }

    void closingTheDialogStopsItsDownload()
    {
        Rig rig;
        UpdateDialogModel model(&rig.service, offer(), QString());
        model.trigger(Action::Start);
        model.close();
        // Closing asks the service to stop, but the fake download is still open. Its failure then
        // arrives at a closed model, which must keep its stage and its failure count.
        QCOMPARE(rig.service.cancels, 1);
        rig.service.downloads.last()->fail(UpdateException(QStringLiteral("下载失败，请稍后重试")));
        QCOMPARE(model.stage(), Stage::Downloading); // a closed dialog is not written to
        QCOMPARE(model.failCount(), 0);
    }

    void feedbackTexts_data()
    {
        QTest::addColumn<UpdateCheckFeedback>("feedback");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("up to date") << UpdateCheckFeedback::UpToDate << "1.3.0(25)"
                                    << "当前已是最新版本 1.3.0(25)";
        QTest::newRow("up to date, no label") << UpdateCheckFeedback::UpToDate << ""
                                              << "当前已是最新版本";
        QTest::newRow("failed") << UpdateCheckFeedback::Failed << "1.3.0"
                                << "检查更新失败，请检查网络后重试";
        // An empty text stands for no snack bar: the dialog was the feedback.
        QTest::newRow("prompted") << UpdateCheckFeedback::Prompted << "1.3.0"
                                  << "";
    }
    void feedbackTexts()
    {
        QFETCH(UpdateCheckFeedback, feedback);
        QFETCH(QString, label);
        QTEST(UpdatePrompt::feedbackText(feedback, label), "text");
    }

    // The silent check: which offers open the dialog, and what the answers store.
    void silentCheckOpensTheDialogOnlyWhenDue_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("ignoredBefore");
        QTest::addColumn<bool>("shown");
        QTest::newRow("new offer") << false << true << false << false << true;
        QTest::newRow("check failed") << true << false << false << false << false;
        QTest::newRow("nothing newer") << false << false << false << false << false;
        QTest::newRow("ignored version") << false << true << false << true << false;
        // Force wins over a stored ignored version. The row above has the same stored code without
        // force and stays quiet.
        QTest::newRow("ignored but forced") << false << true << true << true << true;
    }
    void silentCheckOpensTheDialogOnlyWhenDue()
    {
        QFETCH(bool, failed);
        QFETCH(bool, offered);
        QFETCH(bool, force);
        QFETCH(bool, ignoredBefore);
        QFETCH(bool, shown);
        Rig rig;
        DialogScript script;
        DialogService::instance()->setScript(&script);
        // Prepared before the check starts, so the dialog is answered as soon as it is requested.
        // In the rows that show no dialog the answer goes unused.
        script.answer(QStringLiteral("UpdateDialog"), int(UpdateDialogResult::Ignored));
        rig.service.checkResult.failed = failed;
        if (offered)
            rig.service.checkResult.info = offer(force);
        if (ignoredBefore)
            QCoro::waitFor(rig.session.saveIgnoredUpdateCode(31));

        // The prompt deletes the dialog's model once the dialog has answered: read the offer while
        // the dialog is asked.
        std::optional<UpdateInfo> shownOffer;
        connect(&script, &DialogScript::requested, &script, [&](DialogRequest *request) {
            if (auto *model = request->properties().value("model").value<UpdateDialogModel *>())
                shownOffer = model->info();
        });
        auto out = startTask(UpdatePrompt::silentCheck(rig.registry));
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 3000));
        QCOMPARE(out->errorText(), QString());
        QCOMPARE(script.requests().size(), shown ? 1 : 0);
        // The time of the prompt is stored only if the dialog was shown. A failed or empty check
        // must not start the pause, or the next real offer would be held back.
        QCOMPARE(QCoro::waitFor(rig.session.lastUpdatePromptAt()).has_value(), shown);
        if (shown) {
            // The "new offer" row is the telling one, since nothing was stored beforehand and 31
            // can only come from the answer.
            QCOMPARE(QCoro::waitFor(rig.session.ignoredUpdateCode()), std::optional<qint64>(31));
            QVERIFY(shownOffer);
            QCOMPARE(*shownOffer, offer(force));
        }
    }

    // An offer found while a sheet is open waits until it closes.
    void anOfferWaitsForTheOpenSheet()
    {
        Rig rig;
        DialogScript script;
        DialogService::instance()->setScript(&script);
        rig.service.checkResult.info = offer();
        script.answer(QStringLiteral("UpdateDialog"), int(UpdateDialogResult::Dismissed));
        // No answer is prepared for this type, so the request stays pending and the sheet counts
        // as open.
        auto sheet = startTask(DialogService::instance()->open(QStringLiteral("PaySheet")));
        QVERIFY(script.pending());

        auto out = startTask(UpdatePrompt::silentCheck(rig.registry));
        // The fake check answers after about 1 ms, so after 50 ms the offer is known and only the
        // open sheet can be holding the dialog back.
        QTest::qWait(50);
        QVERIFY(!out->done);
        QCOMPARE(script.requestedTypes(), QStringList{"PaySheet"});

        script.pending()->dismiss();
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 3000));
        QCOMPARE(script.requestedTypes(), (QStringList{"PaySheet", "UpdateDialog"}));
    }

    void silentCheckStaysQuietForADayAfterLater()
    {
        Rig rig;
        DialogScript script;
        DialogService::instance()->setScript(&script);
        rig.service.checkResult.info = offer();
        for (int start = 0; start < 3; ++start) {
            script.answer(QStringLiteral("UpdateDialog"), int(UpdateDialogResult::Dismissed));
            QCoro::waitFor(UpdatePrompt::silentCheck(rig.registry));
            // The clock counts in milliseconds, so this is 13 hours. The second check comes 13 h
            // after the prompt and is too early; the third comes at 26 h, past the day.
            rig.clock.advance(13LL * 3600 * 1000);
        }
        // Shown at 0 h and at 26 h, not at 13 h; "稍后再说" stores no ignored version.
        QCOMPARE(script.requests().size(), 2);
        QVERIFY(!QCoro::waitFor(rig.session.ignoredUpdateCode()));
    }

    void manualCheckAlwaysTellsTheOutcome_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("snack"); // "" for none
        QTest::newRow("failed") << true << false << "检查更新失败，请检查网络后重试";
        QTest::newRow("up to date") << false << false << "当前已是最新版本 1.3.0(25)";
        QTest::newRow("offer, despite the pause and the ignored code") << false << true << "";
    }
    void manualCheckAlwaysTellsTheOutcome()
    {
        QFETCH(bool, failed);
        QFETCH(bool, offered);
        QFETCH(QString, snack);
        Rig rig;
        DialogScript script;
        DialogService::instance()->setScript(&script);
        rig.service.checkResult.failed = failed;
        if (offered)
            rig.service.checkResult.info = offer();
        // Both reasons for the silent check to stay quiet are set up: this version is ignored, and
        // a prompt was shown just now. A manual check must open the dialog all the same.
        QCoro::waitFor(rig.session.saveIgnoredUpdateCode(31));
        QCoro::waitFor(rig.session.saveLastUpdatePromptAt(rig.clock.now()));
        SnackBarService::instance()->hide();
        // The snack bar service is shared by the tests in this process, so its history may already
        // hold texts. Only the entries after this position belong to this test.
        const qsizetype before = SnackBarService::instance()->history().size();

        QObject screen;
        auto out = startTask(runManualUpdateCheck(&screen, rig.registry));
        if (offered) {
            QVERIFY(QTest::qWaitFor([&] { return script.pending() != nullptr; }, 3000));
            QVERIFY(!out->done); // waits for the dialog
            script.pending()->dismiss();
        }
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 3000));
        QCOMPARE(out->errorText(), QString());
        QCOMPARE(script.requests().size(), offered ? 1 : 0);
        const QStringList shown = SnackBarService::instance()->history().mid(before);
        QCOMPARE(shown, snack.isEmpty() ? QStringList() : QStringList{snack});
    }

    void manualCheckSaysNothingWhenTheScreenIsGone()
    {
        Rig rig;
        rig.service.checkResult.failed = true;
        const qsizetype before = SnackBarService::instance()->history().size();
        auto screen = std::make_unique<QObject>();
        auto out = startTask(runManualUpdateCheck(screen.get(), rig.registry));
        // Destroyed while the check is in its short pause. The task must still finish, without
        // using the screen and without a message, although the failed check would normally show
        // one.
        screen.reset();
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 3000));
        QCOMPARE(SnackBarService::instance()->history().size(), before);
    }

    // The dialog drawn over a window: its texts, its buttons, a tap, and no QML warning.
    void drawsTheDialogInAWindow()
    {
        // Declared before the engine and the window, so it also covers warnings given while they
        // are created. The collected list is compared at the end.
        ViewTest::WarningCatcher warnings;
        QQmlEngine engine;
        ViewTest::prepareEngine(engine);
        std::unique_ptr<QQuickWindow> window(ViewTest::createThemedWindow(engine));
        QVERIFY(window);
        Rig rig;
        // No script is set in this test, so the request goes to the real dialog in the window and
        // waits there for clicks.
        auto out = startTask(UpdatePrompt::show(rig.registry, offer(true), QStringLiteral("1.3.0(25)")));
        QVERIFY(QTest::qWaitFor([&] { return !DialogService::instance()->openRequests().isEmpty(); }, 3000));
        auto *model =
            DialogService::instance()->openRequests().last()->properties().value("model").value<UpdateDialogModel *>();
        QVERIFY(model);
        // Waits for the item, because QML creates the dialog's parts some time after the request.
        // Use it for things that should appear.
        auto item = [&](const QString &name) { return ViewTest::waitForItem(window.get(), name); };
        auto text = [&](const QString &name) {
            QQuickItem *found = item(name);
            // A missing item yields a text with its name, so the failed comparison says what was
            // not found.
            return found ? found->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
        };
        QCOMPARE(text("dialogTitle"), QStringLiteral("发现新版本 1.4.0"));
        QCOMPARE(text("updateVersionLine"), QStringLiteral("当前版本 1.3.0(25)  ·  安装包 12.5MB"));
        QCOMPARE(text("updateForceNotice"), QStringLiteral("此版本为强制更新，更新前无法继续收银"));
        // findItem() rather than the waiting lookup, because absence is expected. It comes after
        // the title was found, so the dialog is already drawn.
        QVERIFY(!ViewTest::findItem(window.get(), "updateButton_稍后再说"));

        ViewTest::click(item("updateButton_立即更新"));
        QVERIFY(QTest::qWaitFor([&] { return !rig.service.downloads.isEmpty(); }, 3000));
        rig.service.downloads.last()->progress(5 * 1024 * 1024, offer().fileSize);
        QCOMPARE(text("updateProgressText"), QStringLiteral("正在下载 5.0MB / 12.5MB  40%"));
        QVERIFY(item("updateButton_取消下载"));
        QVERIFY(ViewTest::saveScreenshot(window.get(), QStringLiteral("update-dialog-downloading")));

        // The first round fails the download started by the click above. The next two click retry
        // first, and the list must grow to 2 and then 3 before the failure, because a click takes
        // effect through the event loop and last() would otherwise be the old download.
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                ViewTest::click(item("updateButton_重试"));
            QVERIFY(QTest::qWaitFor([&] { return rig.service.downloads.size() == i + 1; }, 3000));
            rig.service.downloads.last()->fail(UpdateException(QStringLiteral("下载超时，请检查网络后重试")));
        }
        QCOMPARE(text("updateErrorText"), QStringLiteral("下载超时，请检查网络后重试"));
        QVERIFY(item("updateButton_暂时跳过"));
        QVERIFY(ViewTest::saveScreenshot(window.get(), QStringLiteral("update-dialog-error")));

        // Escape (the back action) does nothing on a forced offer; "暂时跳过" closes it.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(!out->done);
        ViewTest::click(item("updateButton_暂时跳过"));
        QVERIFY(QTest::qWaitFor([&] { return out->done; }, 3000));
        QCOMPARE(out->errorText(), QString());
        // Skipping is not ignoring: no version code is stored, so the offer is not marked as
        // ignored.
        QVERIFY(!QCoro::waitFor(rig.session.ignoredUpdateCode()));
        QCOMPARE(warnings.warnings(), QStringList());
    }
};

// The moc file is included below because this source declares classes with Q_OBJECT itself, and it
// must come after them.
QTEST_MAIN(UpdateDialogTest)
#include "tst_ui_update_dialog.moc"
