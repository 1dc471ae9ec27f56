#include "features/auth/login_page_controller.h"

#include "core/api/api_exception.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/config/app_config.h"
#include "core/registry/registry.h"
#include "data/models/model_read_error.h"
#include "features/update/update_prompt.h"
#include "state/session.h"

#include <QScopeGuard>

namespace {

// What the page says of a sign-in that failed; empty once it succeeded.
QCoro::Task<QString> signInFailureOf(QCoro::Task<> signIn)
{
    try {
        co_await std::move(signIn);
    } catch (const ApiException &e) {
        co_return e.message();
    } catch (const ModelReadError &e) {
        // Its English detail is for the log (the session holder wrote it there).
        co_return QStringLiteral("登录异常：") + e.userMessage();
    } catch (const std::exception &e) {
        co_return QStringLiteral("登录异常：") + QString::fromUtf8(e.what());
    } catch (...) {
        co_return QStringLiteral("登录异常：未知错误");
    }
    co_return QString();
}

} // namespace

LoginPageController::LoginPageController(QObject *parent)
    : QObject(parent)
    , m_session(sessionProvider())
{
    m_busy = m_session && m_session->state().busy;
    // Why the desk came back to this page by itself, until the next sign-in attempt.
    if (m_session)
        m_error = m_session->state().notice;
    connect(m_session, &SessionNotifier::stateChanged, this, [this] {
        if (m_session && !m_session->state().notice.isEmpty())
            _setError(m_session->state().notice);
        const bool busy = m_session && m_session->state().busy;
        if (busy == m_busy)
            return;
        m_busy = busy;
        emit busyChanged();
    });
    m_versionLabel = UpdatePrompt::instance()->currentVersionLabel();
}

bool LoginPageController::busy() const
{
    return m_busy;
}

QString LoginPageController::baseUrl() const
{
    return AppConfig::baseUrl();
}

QString LoginPageController::versionLine() const
{
    return m_versionLabel.isEmpty() ? QStringLiteral("　") : QStringLiteral("当前版本 ") + m_versionLabel;
}

QString LoginPageController::checkButtonText() const
{
    return m_checking ? QStringLiteral("正在检查更新…") : QStringLiteral("检查更新");
}

void LoginPageController::submit(const QString &username, const QString &password)
{
    launchTask(_submit(username, password), QStringLiteral("sign-in"));
}

QCoro::Task<> LoginPageController::_submit(QString username, QString password)
{
    const QString account = username.trimmed();
    if (account.isEmpty() || password.isEmpty()) {
        _setError(QStringLiteral("请输入账号和密码"));
        co_return;
    }
    _setError(QString());
    if (!m_session)
        co_return;
    // The page may have gone while the sign-in ran (for instance, it succeeded).
    const Guard run(this);
    const std::optional<QString> failure = co_await run(signInFailureOf(m_session->login(account, password)));
    if (failure && !failure->isEmpty())
        _setError(*failure);
}

void LoginPageController::checkForUpdate()
{
    if (m_checking)
        return;
    m_checking = true;
    emit checkingChanged();
    launchTask(_check(), QStringLiteral("manual update check"));
}

QCoro::Task<> LoginPageController::_check()
{
    const Guard run(this);
    // However the check ends, the button is usable again (if the page is still there).
    const auto done = qScopeGuard([this, run] {
        if (run.holds() && m_checking) {
            m_checking = false;
            emit checkingChanged();
        }
    });
    co_await runManualUpdateCheck(this, Registry::instance());
}

void LoginPageController::_setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}
