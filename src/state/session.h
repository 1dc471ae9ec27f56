#pragma once

#include "data/models/admin_session.h"
#include "state/state_holder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ApiClient;
class Registry;
class SessionStore;
class ShopRepository;

// Who is signed in, whether the start-up restore has finished, whether a sign-in or a switch is
// running, and which shops and sub-shops the account may switch to.
struct SessionState
{
    // None while nobody is signed in.
    std::optional<AdminSession> admin;
    // A sign-in, shop switch or sub-shop switch is running.
    bool busy = false;
    // The start-up restore has finished; stays true from then on.
    bool ready = false;
    // Every shop the back-end lists for the account, in its order.
    QList<ShopOption> shops;
    // The sub-shops of the current shop, in the back-end's order.
    QList<SubShopOption> subShops;
    // Why the desk signed out by itself, for the sign-in page; empty otherwise.
    QString notice;

    // The shops with the canteen module, in order: the only ones the shop switch offers.
    QList<ShopOption> canteenShops() const;

    // Nobody signed in after the restore: no profile, not busy, ready, no lists.
    static SessionState signedOut();

    friend bool operator==(const SessionState &, const SessionState &) = default;
};

// The one owner of SessionState: restores a stored session at start-up, signs in and out, switches
// shop and sub-shop on the back-end and re-reads the profile afterwards, and picks the only
// sub-shop when the account has none chosen.
//
// Operations may overlap (a switch while an auto-selection still waits for the back-end); each
// step changes only its own fields of the state as it is at that moment, through _revise() (the
// screens hear only of real changes). Every operation waits through its run (StateHolder::Run):
// signing out ends the session (the holder's context moves on), and every operation still waiting
// for the back-end stops at its next step without touching the state or the store; the registry
// drops the session's state holders so the next sign-in starts them afresh.
//
// The screens bind to the properties below (all notify through stateChanged) and call the
// operations from C++ view-models; the operations' failures reach the caller as thrown errors
// (ApiException carries the message to show).
class SessionNotifier : public StateHolder<SessionState>
{
    Q_OBJECT
    // The profile (an AdminSession) while signed in; undefined otherwise.
    Q_PROPERTY(QVariant admin READ adminValue NOTIFY stateChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    // Lists of ShopOption / SubShopOption values.
    Q_PROPERTY(QVariantList shops READ shopsValue NOTIFY stateChanged)
    Q_PROPERTY(QVariantList subShops READ subShopsValue NOTIFY stateChanged)
    Q_PROPERTY(QVariantList canteenShops READ canteenShopsValue NOTIFY stateChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY stateChanged)

public:
    // The process-wide client, store and registry unless others are given (tests).
    explicit SessionNotifier(ApiClient *api = nullptr, SessionStore *session = nullptr, Registry *registry = nullptr,
                             QObject *parent = nullptr);

    QVariant adminValue() const;
    bool signedIn() const { return m_state.admin.has_value(); }
    bool busy() const { return m_state.busy; }
    bool ready() const { return m_state.ready; }
    QString notice() const { return m_state.notice; }
    QVariantList shopsValue() const;
    QVariantList subShopsValue() const;
    QVariantList canteenShopsValue() const;

    // Restores the stored session at start-up; ends with `ready` true whatever happens and raises
    // nothing, except a failure of a kind other than ApiException while loading the switch lists
    // after the profile was restored. A 401 (HTTP status or business code) forgets the stored
    // session; any other failure keeps it for the next start.
    QCoro::Task<> bootstrap();

    // Signs in. Failures are passed on after `busy` is cleared; a failure after the token was
    // stored (the profile cannot be read, the shop cannot be saved) forgets it again first.
    QCoro::Task<> login(QString username, QString password);

    // Tells the back-end (ignoring its answer), forgets the stored session, shows the signed-out
    // state and ends the session's state holders. Only a storage failure is passed on.
    QCoro::Task<> logout();

    // Switches on the back-end and re-reads the profile and the lists; failures are passed on
    // after `busy` is cleared.
    QCoro::Task<> switchShop(qint64 shopId);
    // None leaves the account without a chosen sub-shop.
    QCoro::Task<> switchSubShop(std::optional<qint64> subShopId);

    // Re-reads the profile and the switch lists; failures are passed on.
    QCoro::Task<> refreshProfile();

    // The sign-in page's line after the back-end voided the session.
    static QString sessionLostNotice();

private:
    QCoro::Task<> _switch(std::function<QCoro::Task<>(ShopRepository &)> request, Run run);
    // Reads the profile and stores its shop id; none when the session ended meanwhile.
    QCoro::Task<std::optional<AdminSession>> _fetchProfile(Run run);
    QCoro::Task<> _refreshProfile(Run run);
    QCoro::Task<> _loadSwitchOptions(AdminSession admin, Run run);
    QCoro::Task<> _autoSelectOnlySubShop(qint64 subShopId, Run run);
    // The back-end answered 401 to a request of this session: the session is void. Forgets the
    // stored session, shows the sign-in page with the notice and ends the session's holders.
    QCoro::Task<> _expire();

    ApiClient *m_api;
    SessionStore *m_store;
    Registry *m_registry;
    // A sign-out is telling the back-end; its own 401 voids nothing more.
    bool m_signingOut = false;
};

// Registry entry of the session holder; lives for the whole run.
SessionNotifier *sessionProvider();
