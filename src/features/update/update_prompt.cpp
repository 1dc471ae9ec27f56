/*
 * Decides when an update offer is shown and carries it through to the cashier's answer. The silent
 * and the manual check both ask the service, then store the prompt time and end in show(), but
 * only the silent one lets the service hold an offer back. show() owns the dialog model from
 * opening to deletion and stores an ignored version afterwards. runManualUpdateCheck() wraps the
 * manual check and reports its outcome on the screen that asked.
 */
#include "features/update/update_prompt.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/registry/registry.h"
#include "core/update/update_service.h"
#include "features/update/update_dialog_model.h"
#include "features/update/update_service_provider.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

Q_LOGGING_CATEGORY(lcUpdate, "canteen.update")

using namespace std::chrono_literals;

namespace {

// The prompt time is bookkeeping: a storage failure must not keep the offer from showing.
QCoro::Task<> markPrompted(UpdateService *service)
{
    try {
        co_await service->markPrompted();
    } catch (const std::exception &error) {
        qCWarning(lcUpdate) << "could not store the update prompt time:" << error.what();
    }
}

} // namespace

UpdatePrompt *UpdatePrompt::instance()
{
    static auto *prompt = new UpdatePrompt();
    return prompt;
}

UpdatePrompt *UpdatePrompt::create(QQmlEngine *, QJSEngine *)
{
    auto *prompt = instance();
    // The engine must not delete this object, since instance() goes on handing out the same
    // pointer.
    QQmlEngine::setObjectOwnership(prompt, QQmlEngine::CppOwnership);
    return prompt;
}

QCoro::Task<> UpdatePrompt::silentCheck(Registry &registry)
{
    UpdateService *const service = updateServiceProvider(registry);
    // Tied to the service: if that goes away during a wait, the answer is empty and the check ends
    // without touching it.
    const Guard run(service);
    const std::optional<UpdateCheckResult> result = co_await run(service->checkUpdate());
    if (!result || !result->info)
        co_return;
    const std::optional<bool> skip = co_await run(service->shouldSkipPrompt(*result->info));
    if (!skip || *skip)
        co_return;
    // Stored before the dialog opens, because show() returns only after it has closed; an app that
    // ends with the offer on screen has then already recorded it.
    co_await markPrompted(service);
    co_await show(registry, *result->info, result->currentLabel());
}

QCoro::Task<UpdateCheckFeedback> UpdatePrompt::manualCheck(Registry &registry)
{
    QPointer<UpdateService> service = updateServiceProvider(registry);
    const UpdateCheckResult result = co_await service->checkUpdate();
    // Asked before the offer is looked at, so a failed check is not reported as being up to date.
    if (result.failed)
        co_return UpdateCheckFeedback::Failed;
    if (!result.info)
        co_return UpdateCheckFeedback::UpToDate;
    if (service)
        co_await markPrompted(service);
    co_await show(registry, *result.info, result.currentLabel());
    co_return UpdateCheckFeedback::Prompted;
}

QCoro::Task<> UpdatePrompt::show(Registry &registry, UpdateInfo info, QString currentLabel)
{
    // An offer never opens over a sheet or dialog the cashier is using: it waits for them to close.
    co_await DialogService::instance()->untilNoneOpen();
    QPointer<UpdateService> service = updateServiceProvider(registry);
    // Watched by a QPointer, as the model may be deleted while the sheet is open.
    QPointer<UpdateDialogModel> model = new UpdateDialogModel(service, info, currentLabel);
    const std::optional<int> answer = co_await DialogService::instance()->openSheet<int>(model.data());
    if (model) {
        // Stops a running download now instead of when the deferred deletion comes round.
        model->close();
        model->deleteLater();
    }
    // A dialog closed without a result gives an empty answer, which does not equal Ignored, so no
    // version is stored.
    const bool ignored = answer == int(UpdateDialogResult::Ignored);
    if (ignored && service)
        co_await service->ignoreVersion(info.versionCode);
}

QString UpdatePrompt::feedbackText(UpdateCheckFeedback feedback, const QString &label)
{
    switch (feedback) {
    case UpdateCheckFeedback::UpToDate:
        return label.isEmpty() ? QStringLiteral("当前已是最新版本") : QStringLiteral("当前已是最新版本 ") + label;
    case UpdateCheckFeedback::Failed: return QStringLiteral("检查更新失败，请检查网络后重试");
    // The dialog itself was the answer, so the snack bar has nothing to add.
    case UpdateCheckFeedback::Prompted: return QString();
    }
    return QString();
}

QString UpdatePrompt::currentVersionLabel() const
{
    return updateServiceProvider()->currentVersionLabel();
}

void UpdatePrompt::startSilentCheck()
{
    launchTask(silentCheck(Registry::instance()), QStringLiteral("silent update check"));
}

QCoro::Task<> runManualUpdateCheck(QObject *screen, Registry &registry)
{
    // Told only on the screen that asked, while it is there and shown.
    const Guard run(screen);
    // Read before the wait, so that the service is not needed once the check is over.
    const QString label = updateServiceProvider(registry)->currentVersionLabel();
    const std::optional<UpdateCheckFeedback> feedback = co_await run(UpdatePrompt::manualCheck(registry));
    if (!feedback)
        co_return;
    const QString text = UpdatePrompt::feedbackText(*feedback, label);
    if (text.isEmpty())
        co_return;
    // A screen that still exists but is hidden gets no message; one that is not a QQuickItem is
    // not tested for visibility.
    if (auto *item = qobject_cast<QQuickItem *>(screen); item && !item->isVisible())
        co_return;
    SnackBarService::instance()->show(text, 3000ms);
}
