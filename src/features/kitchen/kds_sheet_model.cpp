/*
 * Drives the kitchen board sheet: it turns the notifier's state into card rows and sends taps back
 * as launched tasks. An action or a timed refresh changes the notifier's state, stateChanged
 * reaches _sync, and that rebuilds the rows and emits changed. Which cards are expanded is kept
 * here and not in the notifier, so toggling a card calls _sync directly. showKdsSheet makes the
 * model, starts it on a later turn of the event loop and closes it when the sheet ends. After
 * close, ticks and taps no longer send the notifier anything.
 */
#include "features/kitchen/kds_sheet_model.h"

#include "core/async/launch.h"
#include "core/platform/app_clock.h"
#include "core/platform/clock.h"
#include "data/permission/permissions.h"
#include "state/kds_notifier.h"
#include "state/session.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QTimer>

#include <algorithm>

KdsSheetModel::KdsSheetModel(KdsNotifier *kds, SessionNotifier *session, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_kds(kds)
    , m_session(session)
    , m_clock(clock ? clock : appClock())
    , m_timer(m_clock->createTimer(this))
{
    // Repeats until close() stops it. The first read is left to start(), so the cards need not
    // wait out a whole interval.
    m_timer->setSingleShot(false);
    connect(m_timer, &ClockTimer::timeout, this, &KdsSheetModel::tick);
    m_timer->start(std::chrono::milliseconds(kRefreshIntervalMs));
    if (m_kds) {
        connect(m_kds, &KdsNotifier::stateChanged, this, &KdsSheetModel::_sync);
        // The board's messages show while the sheet is open; its polls go on unseen once it closed.
        SnackBarService::instance()->follow(m_kds, this, SnackBarService::Turn::Replace, [this] { return m_open; });
    }
    // The rows carry permission-dependent labels, so a change of the logged-in admin has to
    // rebuild them too.
    if (m_session)
        connect(m_session, &SessionNotifier::stateChanged, this, &KdsSheetModel::_sync);
    // Shows whatever the notifier already holds, for which no signal will come.
    _sync();
}

KdsSheetModel::~KdsSheetModel() = default;

KdsScope KdsSheetModel::_scope() const
{
    return m_kds ? m_kds->state().scope : KdsScope::Todo;
}

// The order count alone decides: 0 orders read as all handed out whatever the portions are, while
// 3 orders and 7 portions give "3 单 · 7 份待出餐".
QString KdsSheetModel::summaryFor(qint64 orders, qint64 portions)
{
    if (orders < 1)
        return QStringLiteral("全部已出餐");
    return QStringLiteral("%1 单 · %2 份待出餐").arg(orders).arg(portions);
}

double KdsSheetModel::listHeightFor(double screenHeight)
{
    // Two thirds of the screen within fixed bounds: 800 gives 528, 300 gives 198 and is raised to
    // 260, 1000 gives 660 and is cut to 640.
    return std::clamp(screenHeight * 0.66, 260.0, 640.0);
}

QString KdsSheetModel::summaryText() const
{
    if (!m_kds)
        return summaryFor(0, 0);
    return summaryFor(m_kds->state().todoOrderCount, m_kds->state().todoQuantity);
}

QVariantList KdsSheetModel::tabs() const
{
    QVariantList tabs;
    for (const KdsScope scope : kdsScopes())
        tabs.append(
            QVariantMap{{QStringLiteral("label"), kdsScopeLabel(scope)}, {QStringLiteral("scope"), int(scope)}});
    return tabs;
}

// Tab and KdsScope are converted through int here and in selectScope, so their values must stay
// the same in both enums.
KdsSheetModel::Tab KdsSheetModel::scope() const
{
    return Tab(int(_scope()));
}

void KdsSheetModel::setScreenHeight(double height)
{
    // A height that is equal but for rounding emits nothing, so bindings on it do not run again.
    if (qFuzzyCompare(height, m_screenHeight))
        return;
    m_screenHeight = height;
    emit screenHeightChanged();
}

QString KdsSheetModel::hintText() const
{
    return _scope() == KdsScope::Todo ? QStringLiteral("点「整单出餐」整单一起出") : QStringLiteral("今日已出餐");
}

bool KdsSheetModel::voiceOn() const
{
    return m_kds && m_kds->state().voiceEnabled;
}

QString KdsSheetModel::voiceText() const
{
    return voiceOn() ? QStringLiteral("语音叫号 开") : QStringLiteral("语音叫号 关");
}

QString KdsSheetModel::voiceIcon() const
{
    return voiceOn() ? QStringLiteral("volume_up") : QStringLiteral("volume_off");
}

bool KdsSheetModel::loading() const
{
    return m_kds && m_kds->state().loading;
}

bool KdsSheetModel::blank() const
{
    return !m_kds || m_kds->state().isBlank();
}

QString KdsSheetModel::blankText() const
{
    return _scope() == KdsScope::Todo ? QStringLiteral("当前没有待出餐的订单") : QStringLiteral("今天还没有出餐记录");
}

// Without a session nothing is allowed. The button labels and the tap handlers both ask here, so a
// button marked "无权限" is also one that refuses the tap.
bool KdsSheetModel::canOperate() const
{
    return m_session && adminCan(m_session->state().admin, QString::fromLatin1(kOperateKey));
}

QString KdsSheetModel::lockReason() const
{
    return permissionLockReason(QString::fromLatin1(kOperateKey));
}

void KdsSheetModel::_sync()
{
    QList<KdsOrderRow> rows;
    if (m_kds && m_kds->state().board)
        for (const KdsOrder &order : m_kds->state().board->orders)
            rows.append(orderRow(order));
    // The full list is handed over each time, empty while no board has been read. It goes in
    // before changed is emitted, so whoever reacts to the signal finds the new cards.
    m_orders.rows.set(rows);
    emit changed();
}

KdsOrderRow KdsSheetModel::orderRow(const KdsOrder &order) const
{
    const bool done = _scope() == KdsScope::Done;
    const bool expanded = !done && m_expanded.contains(order.orderId);
    const bool allowed = canOperate();
    const std::optional<qint64> busyOrder = m_kds ? m_kds->state().busyOrderId : std::nullopt;
    KdsOrderRow row;
    row.orderId = order.orderId;
    row.urgentBorder = order.urgent && !done;
    row.showNumber = order.needsCall();
    row.displayNo = order.displayNo();
    row.sourceLabel = order.sourceLabel();
    // The pill needs both the done tab and a recorded pickup time; a done order without one shows
    // no pill.
    row.pickedUpPill =
        done && !order.pickedUpAt.isEmpty() ? order.pickedUpTimeText() + QStringLiteral(" 已出餐") : QString();
    row.elapsedText = done ? QString() : order.elapsedText();
    row.elapsedUrgent = order.urgent;
    row.remarkText = order.remark.isEmpty() ? QString() : QStringLiteral("备注 ") + order.remark;
    for (const KdsItem &item : order.items)
        row.lines.append(lineRow(order, item));
    row.done = done;
    row.doneText = QStringLiteral("共 %1 份已交给顾客").arg(order.totalQuantity);
    row.expanded = expanded;
    row.expandText = expanded ? QStringLiteral("收起逐杯") : QStringLiteral("逐杯操作");
    row.pickUpLabel = allowed ? QStringLiteral("整单出餐") : QStringLiteral("整单出餐（无权限）");
    // Only the card being handed out shows as busy, though pickUpOrder takes no other order until
    // that one is finished.
    row.pickUpBusy = busyOrder && *busyOrder == order.orderId;
    return row;
}

KdsLineRow KdsSheetModel::lineRow(const KdsOrder &order, const KdsItem &item) const
{
    const bool done = _scope() == KdsScope::Done;
    const bool perCup = !done && m_expanded.contains(order.orderId);
    const bool allowed = canOperate();
    const QString spec = item.specText();
    const std::optional<qint64> busyItem = m_kds ? m_kds->state().busyItemId : std::nullopt;
    const auto label = [allowed](const QString &text) { return allowed ? text : text + QStringLiteral("（无权限）"); };
    KdsLineRow row;
    row.itemId = item.id;
    row.text = spec.isEmpty() ? item.dishName : item.dishName + QStringLiteral(" · ") + spec;
    // On the done tab a line counts as handed out whatever its own status says.
    row.handedOut = done || item.status == QLatin1String("pick_up");
    row.progressText = item.quantity >= 2 && !done ? item.progressText() + QStringLiteral(" 杯") : QString();
    row.quantityText = QStringLiteral("×%1").arg(item.quantity);
    // A line already handed out has nothing left to make or hand out.
    row.showIncrement = perCup && !row.handedOut && item.quantity >= 2;
    row.showPickUp = perCup && !row.handedOut;
    row.incrementLabel = label(QStringLiteral("做一杯"));
    row.pickUpLabel = label(QStringLiteral("出餐"));
    row.busy = busyItem && *busyItem == item.id;
    row.cooking = item.isCooking();
    return row;
}

bool KdsSheetModel::running() const
{
    return m_timer->isActive();
}

void KdsSheetModel::start()
{
    // A sheet closed before it was first drawn reads nothing.
    if (!m_open || !m_kds || m_started)
        return;
    // Makes a second call do nothing, so the opening reads go out once per sheet.
    m_started = true;
    launchTask(m_kds->loadVoicePreference(), QStringLiteral("kitchen board voice switch"));
    launchTask(m_kds->refresh(), QStringLiteral("kitchen board read"));
}

void KdsSheetModel::tick()
{
    if (!m_open || !m_kds)
        return;
    const KdsState &state = m_kds->state();
    // One read at a time: a tick while an action or an earlier read is out sends nothing.
    if (state.busyOrderId || state.busyItemId || m_kds->reading())
        return;
    launchTask(m_kds->refresh(), QStringLiteral("kitchen board refresh"));
}

// May be called more than once. The notifier's signals still reach _sync afterwards, so the rows
// follow its state, but with all cards collapsed.
void KdsSheetModel::close()
{
    m_open = false;
    m_timer->stop();
    m_expanded.clear();
    _sync();
}

void KdsSheetModel::selectScope(Tab scope)
{
    // The value may come from QML as any int, so it is checked before the cast. The check relies
    // on the scopes being numbered from 0 without gaps.
    if (!m_open || !m_kds || int(scope) < 0 || int(scope) >= kdsScopes().size())
        return;
    launchTask(m_kds->applyScope(KdsScope(scope)), QStringLiteral("kitchen board tab"));
}

void KdsSheetModel::toggleExpanded(qint64 orderId)
{
    if (m_expanded.contains(orderId))
        m_expanded.remove(orderId);
    else
        m_expanded.insert(orderId);
    // The notifier's state did not change, so no stateChanged will come to rebuild the rows.
    _sync();
}

// The result points into the notifier's current board. Use it at once and do not keep it, since
// the next read may replace that board.
const KdsOrder *KdsSheetModel::_order(qint64 orderId) const
{
    if (!m_kds || !m_kds->state().board)
        return nullptr;
    for (const KdsOrder &order : m_kds->state().board->orders)
        if (order.orderId == orderId)
            return &order;
    return nullptr;
}

const KdsItem *KdsSheetModel::_item(qint64 orderId, qint64 itemId) const
{
    const KdsOrder *order = _order(orderId);
    if (!order)
        return nullptr;
    for (const KdsItem &item : order->items)
        if (item.id == itemId)
            return &item;
    return nullptr;
}

void KdsSheetModel::pickUpOrder(qint64 orderId)
{
    if (!m_open || !m_kds)
        return;
    // Permission is checked before the lookup, so a cashier without it gets the reason even when
    // the card has just left the board.
    if (!canOperate()) {
        SnackBarService::instance()->show(lockReason());
        return;
    }
    const KdsOrder *order = _order(orderId);
    // A refresh may have dropped the order between drawing and tap; such a tap is ignored, as is
    // one while another order is being handed out.
    if (!order || m_kds->state().busyOrderId)
        return;
    launchTask(m_kds->pickUpOrder(*order), QStringLiteral("whole-order pickup"));
}

// Decides whether a tap on a line may go ahead, and shows a message where the cashier needs a
// reason. True guarantees that m_kds is set and that _item finds the line, which both callers rely
// on when they dereference it unchecked.
bool KdsSheetModel::_lineTap(qint64 orderId, qint64 itemId)
{
    if (!m_open || !m_kds)
        return false;
    if (!canOperate()) {
        SnackBarService::instance()->show(lockReason());
        return false;
    }
    const KdsItem *item = _item(orderId, itemId);
    // A tap that reaches a line handed out meanwhile says so rather than nothing.
    if (item && item->status == QLatin1String("pick_up")) {
        SnackBarService::instance()->show(item->dishName + QStringLiteral(" 已出餐，不用再点"));
        return false;
    }
    // A line that is not being cooked shows its button but takes no tap.
    return item && item->isCooking() && !m_kds->state().busyItemId;
}

void KdsSheetModel::incrementItem(qint64 orderId, qint64 itemId)
{
    // The second lookup finds the same line, because nothing runs between the check and this call
    // that could replace the board.
    if (_lineTap(orderId, itemId))
        launchTask(m_kds->incrementItem(*_item(orderId, itemId)), QStringLiteral("one more cup"));
}

void KdsSheetModel::pickUpItem(qint64 orderId, qint64 itemId)
{
    if (_lineTap(orderId, itemId))
        launchTask(m_kds->pickUpItem(*_item(orderId, itemId)), QStringLiteral("line pickup"));
}

void KdsSheetModel::toggleVoice()
{
    if (m_open && m_kds)
        launchTask(m_kds->toggleVoice(), QStringLiteral("kitchen board voice switch"));
}

QCoro::Task<> showKdsSheet(KdsNotifier *kds, SessionNotifier *session)
{
    auto *model = new KdsSheetModel(kds, session);
    // The model may be destroyed while the sheet is awaited; the pointer then reads null and
    // close() is skipped.
    QPointer<KdsSheetModel> sheet(model);
    // The voice switch and the board are read once the sheet is on its way up.
    QTimer::singleShot(0, model, &KdsSheetModel::start);
    co_await DialogService::instance()->openSheet<bool>(model);
    // Its loop ends with the sheet, also where the model outlives it (a scripted answer).
    if (sheet)
        sheet->close();
}
