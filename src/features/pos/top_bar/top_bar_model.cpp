/*
 * Turns the session state, three order counts and the full-screen state into what the top bar
 * draws, and routes its taps. Values are computed on read rather than cached, so the change
 * signals are what make the bar read them again. The static functions hold the rules on a
 * SessionState; the getters apply them to the live session and answer false or empty without one.
 * Taps enter through activate, which runs two keys here and emits the others for the page.
 */
#include "features/pos/top_bar/top_bar_model.h"

#include "core/async/launch.h"
#include "core/registry/registry.h"
#include "core/window/fullscreen_controller.h"
#include "features/pos/page_action.h"
#include "features/update/update_prompt.h"
#include "state/session.h"

#include <QStringList>
#include <QVariantMap>

namespace {

const QString kCanteen = QStringLiteral("canteen");

QVariantMap entry(const QString &key, const QString &label, const QString &icon, int badge = 0, bool danger = false)
{
    return {{QStringLiteral("key"), key},
            {QStringLiteral("label"), label},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("badge"), badge},
            {QStringLiteral("danger"), danger}};
}

// A menu entry for a page action, with the title and icon its area declares.
QVariantMap actionEntry(const QString &key, int badge = 0, bool danger = false)
{
    const PageAction *action = PageActions::find(PageActions::all(), key);
    // The assert stops debug builds only; where it is compiled out, the check below keeps the
    // entry usable with its key as label and no icon.
    Q_ASSERT_X(action, "TopBarModel", "a menu names a key no area declares");
    if (!action)
        return entry(key, key, QString(), badge, danger);
    return entry(key, action->title, action->icon, badge, danger);
}

} // namespace

TopBarModel::TopBarModel(QObject *parent)
    : TopBarModel(sessionProvider(), FullscreenController::instance(), parent)
{
}

// Either pointer may be null: its signal is then not connected and its getters fall back to false
// or empty.
TopBarModel::TopBarModel(SessionNotifier *session, FullscreenController *fullscreen, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_fullscreen(fullscreen)
{
    if (session)
        connect(session, &SessionNotifier::stateChanged, this, &TopBarModel::sessionChanged);
    if (fullscreen)
        connect(fullscreen, &FullscreenController::enabledChanged, this, &TopBarModel::fullscreenChanged);
}

void TopBarModel::setHoldsCount(int count)
{
    // An unchanged count stays silent, because countsChanged makes bindings rebuild orderEntries
    // and ordersBadge.
    if (count == m_holds)
        return;
    m_holds = count;
    emit countsChanged();
}

void TopBarModel::setTakeoutWaiting(int count)
{
    if (count == m_takeout)
        return;
    m_takeout = count;
    emit countsChanged();
}

void TopBarModel::setKdsTodo(int count)
{
    if (count == m_kds)
        return;
    m_kds = count;
    emit countsChanged();
}

QString TopBarModel::contextLabelOf(const SessionState &state)
{
    if (!state.admin)
        return QString();
    const AdminSession &admin = *state.admin;
    QString middle;
    // The middle part tells why no sub-shop name is there: with an empty name, one sub-shop gives
    // "未分门店（全店共用）" and three give "未指定门店".
    if (admin.businessModules.contains(kCanteen)) {
        if (!admin.currentSubShopName.isEmpty())
            middle = admin.currentSubShopName;
        else if (state.subShops.size() < 2)
            middle = QStringLiteral("未分门店（全店共用）");
        else
            middle = QStringLiteral("未指定门店");
    } else {
        middle = QStringLiteral("未开通餐饮");
    }
    QStringList parts;
    for (const QString &part : {admin.currentShopName, middle, admin.displayName()})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(QStringLiteral(" · "));
}

bool TopBarModel::needsAttentionOf(const SessionState &state)
{
    if (!state.admin)
        return false;
    // A single sub-shop left unchosen is no reason for attention, in line with the label, which
    // then calls the shop shared.
    return !state.admin->hasCanteen() || (state.subShops.size() >= 2 && !state.admin->currentSubShopId);
}

bool TopBarModel::canSwitchOf(const SessionState &state)
{
    // One canteen shop without sub-shops gives false; one sub-shop is already enough for true.
    return state.canteenShops().size() >= 2 || !state.subShops.isEmpty();
}

bool TopBarModel::contextShown() const
{
    return m_session && m_session->state().admin.has_value();
}

QString TopBarModel::contextLabel() const
{
    return m_session ? contextLabelOf(m_session->state()) : QString();
}

bool TopBarModel::needsAttention() const
{
    return m_session && needsAttentionOf(m_session->state());
}

bool TopBarModel::canSwitch() const
{
    return m_session && canSwitchOf(m_session->state());
}

bool TopBarModel::switching() const
{
    return m_session && m_session->state().busy;
}

int TopBarModel::ordersBadge() const
{
    return m_takeout + m_kds + m_holds;
}

QVariantList TopBarModel::businessEntries() const
{
    return {actionEntry(QStringLiteral("shift")), actionEntry(QStringLiteral("dailyReport"))};
}

QVariantList TopBarModel::orderEntries() const
{
    // The badges are copied into the maps, so a new count shows only once the list is read again.
    return {actionEntry(QStringLiteral("takeout"), m_takeout), actionEntry(QStringLiteral("kds"), m_kds),
            actionEntry(QStringLiteral("holds"), m_holds), actionEntry(QStringLiteral("history"))};
}

QVariantList TopBarModel::moreEntries() const
{
    // Read once, so label and icon agree: while full screen is on, both offer leaving it.
    const bool on = fullscreen();
    // 更新 and 全屏 are the bar's own (activate); the others are page actions.
    return {actionEntry(QStringLiteral("refresh")),
            entry(QStringLiteral("update"), QStringLiteral("更新"), QStringLiteral("system_update")),
            entry(QStringLiteral("fullscreen"), on ? QStringLiteral("退出全屏") : QStringLiteral("全屏"),
                  on ? QStringLiteral("fullscreen_exit") : QStringLiteral("fullscreen")),
            actionEntry(QStringLiteral("logout"), 0, true)};
}

bool TopBarModel::fullscreen() const
{
    return m_fullscreen && m_fullscreen->enabled();
}

void TopBarModel::activate(const QString &key, QObject *screen)
{
    if (key == QLatin1String("update")) {
        launchTask(runManualUpdateCheck(screen, Registry::instance()), QStringLiteral("top bar: update check"));
        return;
    }
    if (key == QLatin1String("fullscreen")) {
        // Without a controller the tap ends here and is not handed to the page.
        if (m_fullscreen)
            launchTask(m_fullscreen->toggle(), QStringLiteral("top bar: full screen"));
        return;
    }
    // Tested again at the tap, as the session may have become busy since the chip was drawn; a
    // second switch must not start during the first.
    if (key == QLatin1String("switchContext") && (!canSwitch() || switching()))
        return;
    emit requested(key);
}
