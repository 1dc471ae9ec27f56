/*
 * Reads one order and serves it as finished texts and maps, with the reprints and the return to
 * order as actions on it. After construction load() alone writes the order, the error and the
 * loading flag, and its changed signal makes the getters be read again. The invokable methods only
 * launch coroutines, which wait through a Guard on the model because it can go away with its
 * dialog in the meantime. A successful return to order ends in load(), so the new status comes
 * from the back-end and is not set here.
 */
#include "features/orders/history_detail_model.h"

#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/utils/money.h"
#include "data/models/model_read_error.h"
#include "data/permission/permissions.h"
#include "data/permission/profile_source.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"
#include "features/orders/order_rows.h"
#include "features/pos/panes/order_pane_model.h"
#include "state/pos_notifier.h"
#include "state/pos_orders.h"
#include "state/repositories.h"
#include "ui/confirm_dialog.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QVariantMap>

HistoryDetailModel::HistoryDetailModel(qint64 orderId, CanteenRepository *catalog, CanteenOrderRepository *orders,
                                       PosNotifier *pos, ProfileSource *profiles, QObject *parent)
    : QObject(parent)
    , m_orderId(orderId)
    , m_catalog(catalog)
    , m_orders(orders)
    , m_pos(pos)
    , m_profiles(profiles ? profiles : currentProfileSource())
{
    // returnAllowed depends on the profile and not on the order, so a change of profile has to be
    // passed on as a change of this model.
    if (m_profiles)
        connect(m_profiles, &ProfileSource::profileChanged, this, &HistoryDetailModel::changed);
}

QString HistoryDetailModel::title() const
{
    QString title = QStringLiteral("订单明细");
    // A failed later read keeps m_order, so the status stays in the title even while shown() is
    // false.
    if (m_order)
        title += QStringLiteral(" · ") + m_order->statusZh();
    return title;
}

QString HistoryDetailModel::headLine() const
{
    return m_order ? detailHeadLine(*m_order) : QString();
}

QVariantList HistoryDetailModel::lines() const
{
    QVariantList out;
    if (!m_order)
        return out;
    // Cancelled items stay in the list with their flag set, so the view can mark them.
    for (const DishOrderItem &item : m_order->dishOrderItems)
        out.append(QVariantMap{{QStringLiteral("lineId"), item.id},
                               {QStringLiteral("name"), detailItemName(item)},
                               {QStringLiteral("comboLines"), item.comboContentLines()},
                               {QStringLiteral("quantity"), QStringLiteral("×%1").arg(item.quantity)},
                               {QStringLiteral("amount"), Money::markedText(item.amount())},
                               {QStringLiteral("cancelled"), item.isCancelled()}});
    return out;
}

QVariantList HistoryDetailModel::sums() const
{
    QVariantList out;
    if (!m_order)
        return out;
    // The order pane's lines, so both add up alike.
    for (const TotalsLine &line : OrderPaneModel::totalsLines(*m_order, QStringLiteral("折前")))
        out.append(QVariantMap{{QStringLiteral("label"), line.label},
                               {QStringLiteral("value"), line.amount},
                               {QStringLiteral("emphasised"), line.emphasised}});
    return out;
}

QStringList HistoryDetailModel::payRecords() const
{
    QStringList out;
    if (!m_order)
        return out;
    for (const DishOrderPayRecord &record : m_order->payRecords)
        out << record.methodZh() + QStringLiteral(" ¥") + Money::text(record.amount);
    return out;
}

bool HistoryDetailModel::returnAllowed() const
{
    // With no profile source, or one that has since been destroyed, the permission is judged on an
    // absent profile.
    return adminCan(m_profiles ? m_profiles->profile() : std::nullopt, kReturnPermission);
}

QString HistoryDetailModel::returnReason()
{
    // Depends on the permission's name alone, which is why the property can be CONSTANT.
    return permissionLockReason(kReturnPermission);
}

QCoro::Task<> HistoryDetailModel::load()
{
    if (!m_catalog)
        co_return;
    // A refusal or an unreadable answer is shown in place of the order.
    ReadAnswer<DishOrder> answer = co_await awaitRead(Guard(this), m_catalog->order(m_orderId));
    // The model may be gone by now, so no member may be touched before this test.
    if (answer.dropped())
        co_return;
    // An exception leaving here ends the read before any member changes.
    answer.rethrow();
    if (answer.value) {
        m_order = std::move(answer.value);
        m_error = std::nullopt;
    } else {
        // The order read earlier is kept; the error alone makes shown() false.
        m_error = answer.toast();
    }
    // Cleared after a failure too, and set before the one signal, so the view sees the flag
    // together with the order or the error.
    m_loading = false;
    emit changed();
}

QCoro::Task<> HistoryDetailModel::reprint(bool label)
{
    // Made before the first wait, so that it can tell afterwards whether the model is still there.
    const Guard run(this);
    if (!m_order || !m_orders)
        co_return;
    // Stays false when the model went away during the wait; the message is then dropped.
    bool held = false;
    QString said;
    try {
        if (label)
            held = co_await run(m_orders->printLabel(m_orderId));
        else
            held = co_await run(m_orders->printOrder(m_orderId));
        said = label ? QStringLiteral("标签已下发打印") : QStringLiteral("小票已下发打印");
    } catch (const ApiException &e) {
        // The refusal is said while the detail is still there.
        held = run.holds();
        said = e.message();
    }
    if (held)
        SnackBarService::instance()->show(said);
}

QCoro::Task<> HistoryDetailModel::takeBack()
{
    const Guard run(this);
    if (!m_order)
        co_return;
    // Checked before the question is put, so a user without the permission gets the reason and no
    // dialog.
    if (!returnAllowed()) {
        SnackBarService::instance()->show(returnReason());
        co_return;
    }
    const QString title = QStringLiteral("撤回结账");
    const QString question = returnToOrderQuestion(*m_order);
    ConfirmOptions options;
    options.confirmText = title;
    options.danger = true;
    const std::optional<bool> yes = co_await run(showConfirmDialog(title, question, options));
    // The order of the tests matters: m_pos is a member and may be read only once an answer has
    // come through the guard. It is tested after the wait because the workbench can go away while
    // the dialog is open.
    if (!yes || !*yes || !m_pos)
        co_return;
    QPointer<PosNotifier> pos = m_pos;
    const std::optional<bool> reopened = co_await run(pos->orders().returnToOrder(m_orderId));
    // No result and a refused return both leave the detail as it was, without a new read.
    if (!reopened || !*reopened)
        co_return;
    // Brings the title, the sums and showReturn in line with the reopened order. m_loading stays
    // false, so the old content remains on view during the read.
    co_await load();
}

void HistoryDetailModel::reprintLabel()
{
    launchTask(reprint(true), QStringLiteral("order detail label reprint"));
}

void HistoryDetailModel::reprintReceipt()
{
    launchTask(reprint(false), QStringLiteral("order detail receipt reprint"));
}

void HistoryDetailModel::returnToOrder()
{
    launchTask(takeBack(), QStringLiteral("order detail return to order"));
}

QCoro::Task<> showHistoryOrderDetail(qint64 orderId, PosNotifier *pos)
{
    auto *model =
        new HistoryDetailModel(orderId, canteenRepositoryProvider(), canteenOrderRepositoryProvider(), pos, nullptr);
    // Started but not awaited, so the sheet opens at once in its loading state and fills when
    // load() emits changed.
    launchTask(model->load(), QStringLiteral("order detail read"));
    co_await DialogService::instance()->openSheet<bool>(model);
}
