#include "top_bar_flows.h"

#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/permission/permissions.h"
#include "holds_box_model.h"
#include "state/pos_notifier.h"
#include "state/session.h"
#include "switch_context_dialog_model.h"
#include "ui/snack_bar_service.h"

#include <QStringList>

#include <optional>

TopBarFlows::TopBarFlows(PosNotifier *pos, SessionNotifier *session, SnackBarService *snackBar,
                         std::function<bool()> shown, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_session(session)
    , m_snackBar(snackBar)
    , m_shown(std::move(shown))
{
}

bool TopBarFlows::_still(const QPointer<TopBarFlows> &self)
{
    return self && (!self->m_shown || self->m_shown());
}

bool TopBarFlows::_can(const QString &key)
{
    const std::optional<AdminSession> admin = m_session ? m_session->state().admin : std::nullopt;
    if (adminCan(admin, key))
        return true;
    _say(permissionLockReason(key));
    return false;
}

void TopBarFlows::_say(const QString &text)
{
    if (!m_snackBar)
        return;
    m_snackBar->hide();
    m_snackBar->show(text);
}

QString TopBarFlows::contextName(const AdminSession &admin)
{
    QStringList parts;
    for (const QString &name : {admin.currentShopName, admin.currentSubShopName})
        if (!name.isEmpty())
            parts.append(name);
    return parts.join(QStringLiteral(" · "));
}

QCoro::Task<> TopBarFlows::openHolds()
{
    QPointer<TopBarFlows> self(this);
    if (!m_pos)
        co_return;
    co_await m_pos->refreshHolds();
    if (!_still(self) || !m_pos)
        co_return;
    const std::optional<DishOrder> order = co_await showHoldsSheet(m_pos);
    if (!order || !_still(self) || !m_pos)
        co_return;
    launchTask(m_pos->pickUpHold(*order), QStringLiteral("held-orders box: pick up"));
}

QCoro::Task<> TopBarFlows::switchContext()
{
    QPointer<TopBarFlows> self(this);
    if (!_can(QStringLiteral("sub_shop.switch")) || !m_session)
        co_return;
    const SessionState state = m_session->state();
    if (!state.admin)
        co_return;
    const std::optional<SwitchContextChoice> choice = co_await showSwitchContextDialog(
        state.admin->currentShopId, state.admin->currentSubShopId, state.canteenShops(), state.subShops);
    if (!choice || !_still(self) || !m_session)
        co_return;

    std::optional<QString> failure;
    try {
        if (choice->isShop) {
            if (!choice->shopId)
                co_return;
            co_await m_session->switchShop(*choice->shopId);
        } else {
            co_await m_session->switchSubShop(choice->subShopId);
        }
        if (!_still(self) || !m_pos)
            co_return;
        co_await m_pos->reloadForContextChange();
        if (!_still(self) || !m_session || !m_session->state().admin)
            co_return;
        const QString label = contextName(*m_session->state().admin);
        _say(QStringLiteral("已切换到「%1」").arg(label));
    } catch (const ApiException &e) {
        failure = e.message();
    }
    if (failure && _still(self))
        _say(*failure);
}
