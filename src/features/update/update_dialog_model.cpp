/*
 * Runs the update dialog as a small state machine over m_stage. A tap enters through trigger(),
 * which starts a coroutine under a fresh run; _start() downloads and verifies, then passes the
 * same run to _install(), which in turn goes back to _start() when no package path is kept. Texts,
 * progress and buttons are worked out on demand from the stage, the offer and the counters, so the
 * steps that move the stage emit changed() afterwards. Cancelling and closing drop the run first,
 * which shuts out whatever the service still reports.
 */
#include "features/update/update_dialog_model.h"

#include "core/api/api_transport.h"
#include "core/async/launch.h"
#include "core/update/update_exception.h"
#include "core/update/update_service.h"

#include <QVariantMap>

#include <algorithm>

namespace {

// What a download came to: the verified package's path, the cashier's cancel, or what the
// cashier is told of a failure.
struct Downloaded
{
    QString path;
    bool cancelled = false;
    std::optional<QString> failure;
};

// Turns the exceptions of a download into a value, so that _start() can check its run first and
// the outcome second. The specific handlers stand before std::exception, which would otherwise
// take the kinds derived from it.
QCoro::Task<Downloaded> downloadedOf(QCoro::Task<QString> download)
{
    Downloaded done;
    try {
        done.path = co_await std::move(download);
    } catch (const TransportError &error) {
        // A cancel is kept apart from a failure: _start() answers it with the idle stage and does
        // not raise m_failCount.
        if (error.kind() == TransportFailure::Cancelled)
            done.cancelled = true;
        else
            done.failure = QStringLiteral("下载失败");
    } catch (const UpdateException &error) {
        done.failure = error.message();
    } catch (const std::exception &error) {
        done.failure = QStringLiteral("更新失败：") + QString::fromUtf8(error.what());
    }
    co_return done;
}

// What the cashier is told of an installer that could not be started, or none.
QCoro::Task<std::optional<QString>> installFailureOf(QCoro::Task<> install)
{
    try {
        co_await std::move(install);
    } catch (const UpdateException &error) {
        co_return error.message();
    } catch (const std::exception &error) {
        co_return QStringLiteral("无法调起安装器：") + QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

} // namespace

UpdateDialogModel::UpdateDialogModel(UpdateService *service, UpdateInfo info, QString currentLabel, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_info(std::move(info))
    , m_currentLabel(std::move(currentLabel))
{
}

UpdateDialogModel::~UpdateDialogModel()
{
    // Covers an owner that deletes the model without closing it; after an earlier close() this
    // returns at once.
    close();
}

QString UpdateDialogModel::title() const
{
    return QStringLiteral("发现新版本 ") + m_info.versionName;
}

QString UpdateDialogModel::versionLine() const
{
    // The package size hangs on the label: without a label the whole line is empty, even when the
    // size is known.
    if (m_currentLabel.isEmpty())
        return QString();
    QString line = QStringLiteral("当前版本 ") + m_currentLabel;
    const QString size = m_info.fileSizeLabel();
    if (!size.isEmpty())
        line += QStringLiteral("  ·  安装包 ") + size;
    return line;
}

double UpdateDialogModel::progress() const
{
    if (m_total <= 0)
        return 0.0;
    // The clamp keeps a count that overshoots the announced size at full: 13 received of 12 gives
    // 1.0, not 1.08.
    return std::clamp(double(m_received) / double(m_total), 0.0, 1.0);
}

QString UpdateDialogModel::progressText() const
{
    if (m_stage != Stage::Downloading)
        return QString();
    // With 3 of 12.5 received, progress() is 0.24 and the text ends in "24%". While the total is
    // unknown the second size is left out, but the text still ends in "0%".
    QString text = QStringLiteral("正在下载 ") + megabytesText(m_received);
    if (m_total >= 1)
        text += QStringLiteral(" / ") + megabytesText(m_total);
    return text + QStringLiteral("  ") + QString::number(progress() * 100.0, 'f', 0) + QLatin1Char('%');
}

QString UpdateDialogModel::statusText() const
{
    switch (m_stage) {
    case Stage::Verifying: return QStringLiteral("正在校验安装包…");
    case Stage::Launching: return QStringLiteral("正在启动安装程序，请在系统弹窗中完成安装…");
    default: return QString();
    }
}

QString UpdateDialogModel::errorText() const
{
    if (m_stage != Stage::Error)
        return QString();
    return m_error.value_or(QStringLiteral("更新失败"));
}

QString UpdateDialogModel::forceNotice() const
{
    return m_info.force ? QStringLiteral("此版本为强制更新，更新前无法继续收银") : QString();
}

QList<UpdateDialogModel::Button> UpdateDialogModel::buttonList() const
{
    const Button later{QStringLiteral("稍后再说"), Action::Later};
    switch (m_stage) {
    case Stage::Idle:
        if (m_info.force)
            return {{QStringLiteral("立即更新"), Action::Start, true}};
        return {
            later, {QStringLiteral("忽略此版本"), Action::Ignore}, {QStringLiteral("立即更新"), Action::Start, true}};
    case Stage::Downloading: return {{QStringLiteral("取消下载"), Action::CancelDownload}};
    case Stage::Verifying:
    case Stage::Launching: return {};
    case Stage::Error: {
        QList<Button> buttons;
        // After the first and second failure a forced offer shows only the retry button; from the
        // third on, the skip button stands before it.
        if (!m_info.force)
            buttons.append(later);
        else if (m_failCount >= 3)
            buttons.append({QStringLiteral("暂时跳过"), Action::Skip});
        buttons.append({QStringLiteral("重试"), Action::Retry, true});
        return buttons;
    }
    }
    return {};
}

QVariantList UpdateDialogModel::buttons() const
{
    QVariantList list;
    for (const Button &button : buttonList())
        list.append(QVariantMap{{QStringLiteral("text"), button.text},
                                {QStringLiteral("action"), int(button.action)},
                                {QStringLiteral("filled"), button.filled}});
    return list;
}

bool UpdateDialogModel::canClose() const
{
    return !m_info.force && (m_stage == Stage::Idle || m_stage == Stage::Error);
}

void UpdateDialogModel::trigger(Action action)
{
    // The buttons are worked out again at the moment of the tap, so an action that the current
    // stage does not offer has no effect. A quick second tap on start is dropped this way, because
    // the first has already moved the stage to Downloading.
    const QList<Button> shown = buttonList();
    if (!m_shown || std::none_of(shown.begin(), shown.end(), [action](const Button &b) { return b.action == action; }))
        return;
    switch (action) {
    case Action::Later:
    case Action::Skip: emit closeRequested(int(UpdateDialogResult::Dismissed)); break;
    case Action::Ignore: emit closeRequested(int(UpdateDialogResult::Ignored)); break;
    case Action::Start: _launch(_start(_newRun())); break;
    case Action::CancelDownload: _cancelDownload(); break;
    case Action::Retry:
        // Without a verified package the install step downloads first.
        _launch(_install(_newRun()));
        break;
    }
}

void UpdateDialogModel::close()
{
    if (!m_shown)
        return;
    // The flag and the run go before the download is cancelled, so a report that the cancel sets
    // off finds its run ended.
    m_shown = false;
    m_runs.drop();
    // Nothing may keep downloading for a dialog nobody sees.
    if (m_stage == Stage::Downloading && m_service)
        m_service->cancelDownload();
}

void UpdateDialogModel::_launch(QCoro::Task<> task)
{
    launchTask(std::move(task), QStringLiteral("update dialog"));
}

Guard UpdateDialogModel::_newRun()
{
    return Guard(this).follow(m_runs.next()).require([this] { return m_shown; });
}

QCoro::Task<> UpdateDialogModel::_start(Guard run)
{
    // Clears what an earlier attempt left, so a retry begins at 0 without an old error or package
    // path. m_failCount stays, since it has to add up over retries.
    m_stage = Stage::Downloading;
    m_received = 0;
    m_total = 0;
    m_error.reset();
    m_apkPath.reset();
    emit changed();
    if (!m_service) {
        _fail(QStringLiteral("更新失败"));
        co_return;
    }

    // The run is asked before each report: the model writes the reports of its current run only.
    auto onProgress = [this, run](qint64 received, qint64 total) {
        if (!run.holds())
            return;
        m_received = received;
        m_total = total;
        emit changed();
    };
    // The stage moves on while the download task is still awaited. From here buttonList() is
    // empty, so the cancel button is gone during verification.
    auto onVerifying = [this, run] {
        if (!run.holds())
            return;
        m_stage = Stage::Verifying;
        emit changed();
    };

    // A run that was cancelled, replaced or closed meanwhile writes nothing.
    const std::optional<Downloaded> done =
        co_await run(downloadedOf(m_service->downloadAndVerify(m_info, onProgress, onVerifying)));
    if (!done)
        co_return;
    if (done->cancelled) {
        m_stage = Stage::Idle;
        emit changed();
        co_return;
    }
    if (done->failure) {
        _fail(*done->failure);
        co_return;
    }
    // Kept in the model so that a retry after a failed installer start can skip the download. The
    // run is passed on unchanged, so a close still ends the install step.
    m_apkPath = done->path;
    co_await _install(run);
}

QCoro::Task<> UpdateDialogModel::_install(Guard run)
{
    // The two coroutines call each other, but only for one round: _start() comes back here only
    // after it has set the path.
    if (!m_apkPath) {
        co_await _start(run);
        co_return;
    }
    m_stage = Stage::Launching;
    emit changed();
    if (!m_service) {
        _fail(QStringLiteral("无法调起安装器：更新服务不可用"));
        co_return;
    }
    // Two layers of optional: an empty outer one means the run no longer holds, an empty inner one
    // means the installer was started, and a text is the failure to show.
    const std::optional<std::optional<QString>> failure =
        co_await run(installFailureOf(m_service->installApk(*m_apkPath)));
    if (!failure)
        co_return;
    if (*failure)
        _fail(**failure);
    // On success the dialog stays in the launching stage while the system installer takes over.
}

void UpdateDialogModel::_cancelDownload()
{
    // The running download's late cancellation belongs to a finished run.
    m_runs.drop();
    if (m_service)
        m_service->cancelDownload();
    // Set here because the dropped run no longer reaches the cancelled branch of _start().
    m_stage = Stage::Idle;
    m_received = 0;
    m_total = 0;
    emit changed();
}

void UpdateDialogModel::_fail(const QString &message)
{
    if (!m_shown)
        return;
    m_stage = Stage::Error;
    m_error = message;
    // Download and installer failures count alike towards the three that let a forced offer be
    // skipped.
    ++m_failCount;
    emit changed();
}
