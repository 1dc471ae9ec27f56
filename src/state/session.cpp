#include "state/session.h"

#include "core/api/api_client.h"
#include "core/registry/registry.h"
#include "core/storage/session_store.h"
#include "data/models/model_read_error.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/shop_repository.h"

#include "core/async/launch.h"

#include <QLoggingCategory>
#include <QScopeGuard>

#include <exception>

Q_LOGGING_CATEGORY(lcSession, "canteen.session")

namespace {

const QString kUnreadableProfile = QStringLiteral("服务端返回的账号资料无法识别");

template<typename T> QVariantList toVariantList(const QList<T> &values)
{
    QVariantList list;
    list.reserve(values.size());
    for (const T &value : values)
        list.append(QVariant::fromValue(value));
    return list;
}

bool isUnauthorized(const ApiException &e)
{
    return e.statusCode() == 401 || e.code() == 401;
}

// The account's profile. One the desk cannot read is logged with what was wrong with it and
// passed on telling the cashier that it was the account's record.
QCoro::Task<AdminSession> readProfile(ApiClient *api, SessionStore *store)
{
    AuthRepository auth(api, store);
    try {
        AdminSession profile = co_await auth.fetchProfile();
        co_return profile;
    } catch (const ModelReadError &e) {
        qCWarning(lcSession).noquote() << "the account profile cannot be read:" << e.detail();
        throw e.withUserMessage(kUnreadableProfile);
    }
}

// Forgets the stored session; a failure to do so changes nothing, since the token is gone from
// memory and the sign-in page shows either way.
QCoro::Task<> forgetStored(SessionStore *store)
{
    try {
        co_await store->clear();
    } catch (...) {
    }
}

// The task's value; the back-end's refusal gives an empty one (the switch lists: the switch then
// offers nothing, and signing in goes on).
template<typename T> QCoro::Task<T> orEmpty(QCoro::Task<T> task)
{
    try {
        co_return co_await std::move(task);
    } catch (const ApiException &) {
        co_return T();
    }
}

} // namespace

QList<ShopOption> SessionState::canteenShops() const
{
    QList<ShopOption> result;
    for (const ShopOption &shop : shops)
        if (shop.hasCanteen())
            result.append(shop);
    return result;
}

SessionState SessionState::signedOut()
{
    SessionState state;
    state.ready = true;
    return state;
}

SessionNotifier::SessionNotifier(ApiClient *api, SessionStore *session, Registry *registry, QObject *parent)
    : StateHolder(SessionState(), parent)
    , m_api(api ? api : ApiClient::instance())
    , m_store(session ? session : SessionStore::instance())
    , m_registry(registry ? registry : &Registry::instance())
{
    // Queued: the refused request's caller is still unwinding when the signal comes.
    connect(
        m_api, &ApiClient::unauthorized, this, [this] { launchTask(_expire(), QStringLiteral("session voided")); },
        Qt::QueuedConnection);
}

QString SessionNotifier::sessionLostNotice()
{
    return QStringLiteral("登录已失效，请重新登录");
}

QCoro::Task<> SessionNotifier::_expire()
{
    // Before the profile is in, the sign-in or the restore reports the refusal itself.
    if (!m_state.admin || m_signingOut)
        co_return;
    qCWarning(lcSession) << "the back-end no longer accepts the session; signing out";
    _moveOn();
    const Run run(this);
    if (!co_await run(forgetStored(m_store)))
        co_return;
    _revise([](SessionState &s) {
        s = SessionState::signedOut();
        s.notice = sessionLostNotice();
    });
    m_registry->endSession();
}

QVariant SessionNotifier::adminValue() const
{
    return m_state.admin ? QVariant::fromValue(*m_state.admin) : QVariant();
}

QVariantList SessionNotifier::shopsValue() const
{
    return toVariantList(m_state.shops);
}

QVariantList SessionNotifier::subShopsValue() const
{
    return toVariantList(m_state.subShops);
}

QVariantList SessionNotifier::canteenShopsValue() const
{
    return toVariantList(m_state.canteenShops());
}

QCoro::Task<> SessionNotifier::bootstrap()
{
    const Run run(this);
    std::optional<AdminSession> profile;
    bool failed = false;
    bool forget = false;
    try {
        if (!co_await run(m_store->load()))
            co_return;
        if (!m_store->isLoggedIn()) {
            _revise([](SessionState &s) { s.ready = true; });
            co_return;
        }
        profile = co_await _fetchProfile(run);
        if (!profile)
            co_return;
    } catch (const ApiException &e) {
        failed = true;
        forget = isUnauthorized(e);
    } catch (...) {
        // An unreadable profile or a storage failure: the stored session stays for the next start.
        failed = true;
    }

    if (failed) {
        // A failed wait gives nothing to wait through: the run is asked itself.
        if (!run.holds())
            co_return;
        if (forget) {
            if (!co_await run(forgetStored(m_store)))
                co_return;
        }
        _revise([](SessionState &s) { s = SessionState::signedOut(); });
        co_return;
    }

    _revise([&profile](SessionState &s) {
        s = SessionState::signedOut();
        s.admin = *profile;
    });
    co_await _loadSwitchOptions(*profile, run);
}

QCoro::Task<> SessionNotifier::login(QString username, QString password)
{
    const Run run(this);
    _revise([](SessionState &s) {
        s.busy = true;
        s.notice.clear();
    });

    // From the moment the token is handed to the store until the profile is in, a failure must
    // forget it again: otherwise the next start would sign in silently after a failed sign-in.
    bool tokenPending = false;
    std::exception_ptr failure;
    try {
        AuthRepository auth(m_api, m_store);
        const std::optional<QString> token = co_await run(auth.login(username, password));
        if (!token)
            co_return;
        tokenPending = true;
        if (!co_await run(m_store->save(*token)))
            co_return;
        const std::optional<AdminSession> profile = co_await _fetchProfile(run);
        if (!profile)
            co_return;
        tokenPending = false;
        _revise([&profile](SessionState &s) {
            s = SessionState::signedOut();
            s.admin = profile;
        });
        if (!co_await run(_loadSwitchOptions(*profile, run)))
            co_return;
        _revise([](SessionState &s) { s.busy = false; });
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;

    // A failed wait gives nothing to wait through: the run is asked itself. A failure to forget
    // the token changes nothing: the sign-in's own failure is what the page must show.
    bool current = run.holds();
    if (tokenPending && current)
        current = co_await run(forgetStored(m_store));
    if (current)
        _revise([](SessionState &s) { s.busy = false; });
    std::rethrow_exception(failure);
}

QCoro::Task<> SessionNotifier::logout()
{
    // The session ends now: whatever of it still waits for the back-end stops at its next step.
    _moveOn();
    const Run run(this);
    m_signingOut = true;
    const auto done = qScopeGuard([this, lives = run.lives] {
        if (lives.holds())
            m_signingOut = false;
    });
    AuthRepository auth(m_api, m_store);
    if (!co_await run(auth.logout()))
        co_return;
    _revise([](SessionState &s) { s = SessionState::signedOut(); });
    // After the store is cleared, so that the holders made for the next sign-in see only it.
    m_registry->endSession();
}

QCoro::Task<> SessionNotifier::switchShop(qint64 shopId)
{
    return _switch([shopId](ShopRepository &shops) { return shops.switchShop(shopId); }, Run(this));
}

QCoro::Task<> SessionNotifier::switchSubShop(std::optional<qint64> subShopId)
{
    return _switch([subShopId](ShopRepository &shops) { return shops.switchSubShop(subShopId); }, Run(this));
}

QCoro::Task<> SessionNotifier::_switch(std::function<QCoro::Task<>(ShopRepository &)> request, Run run)
{
    _revise([](SessionState &s) { s.busy = true; });
    ShopRepository shops(m_api);
    std::exception_ptr failure;
    bool current = false;
    try {
        if (!co_await run(request(shops)))
            co_return;
        current = co_await run(_refreshProfile(run));
    } catch (...) {
        // A failed wait gives nothing to wait through: the run is asked itself.
        failure = std::current_exception();
        current = run.holds();
    }
    if (!current)
        co_return;
    _revise([](SessionState &s) { s.busy = false; });
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> SessionNotifier::refreshProfile()
{
    return _refreshProfile(Run(this));
}

QCoro::Task<std::optional<AdminSession>> SessionNotifier::_fetchProfile(Run run)
{
    const std::optional<AdminSession> profile = co_await run(readProfile(m_api, m_store));
    if (!profile)
        co_return std::nullopt;
    if (profile->currentShopId) {
        if (!co_await run(m_store->saveShopId(*profile->currentShopId)))
            co_return std::nullopt;
    }
    co_return profile;
}

QCoro::Task<> SessionNotifier::_refreshProfile(Run run)
{
    const std::optional<AdminSession> profile = co_await _fetchProfile(run);
    if (!profile)
        co_return;
    _revise([&profile](SessionState &s) { s.admin = profile; });
    co_await _loadSwitchOptions(*profile, run);
}

QCoro::Task<> SessionNotifier::_loadSwitchOptions(AdminSession admin, Run run)
{
    if (!co_await run(m_store->saveSubShopId(admin.currentSubShopId)))
        co_return;

    ShopRepository repository(m_api);
    const std::optional<QList<ShopOption>> shops = co_await run(orEmpty(repository.shops()));
    if (!shops)
        co_return;
    _revise([&shops](SessionState &s) { s.shops = *shops; });

    const std::optional<SubShopSelection> selection = co_await run(orEmpty(repository.subShops()));
    if (!selection)
        co_return;
    _revise([&selection](SessionState &s) { s.subShops = selection->subShops; });

    // With two or more the workbench asks the cashier.
    if (!admin.currentSubShopId && selection->subShops.size() == 1)
        co_await _autoSelectOnlySubShop(selection->subShops.first().id, run);
}

QCoro::Task<> SessionNotifier::_autoSelectOnlySubShop(qint64 subShopId, Run run)
{
    try {
        ShopRepository shops(m_api);
        if (!co_await run(shops.switchSubShop(subShopId)))
            co_return;
        const std::optional<AdminSession> profile = co_await run(readProfile(m_api, m_store));
        if (!profile)
            co_return;
        _revise([&profile](SessionState &s) { s.admin = profile; });
        co_await m_store->saveSubShopId(profile->currentSubShopId);
    } catch (const ApiException &) {
        // The cashier can still choose the sub-shop by hand.
    }
}

SessionNotifier *sessionProvider()
{
    return Registry::instance().get<SessionNotifier>(QStringLiteral("sessionProvider"), Registry::Scope::Process,
                                                     [] { return new SessionNotifier(); });
}
