/*
 * Lists the workbench's held orders and hands back the one tapped. The rows are whole DishOrder
 * values, and static functions work out their texts. setWorkbench() connects to the PosNotifier,
 * whose stateChanged then runs _reload() to take over the current holds; refresh() just starts a
 * read and relies on that signal. choose() finishes the request with a DishOrder, which
 * showHoldsSheet() returns to its caller.
 */
#include "features/pos/dialogs/holds_box_model.h"

#include "core/async/launch.h"
#include "core/utils/money.h"
#include "state/pos_notifier.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"

#include <QStringList>

HoldsBoxModel::HoldsBoxModel(QObject *parent)
    : KeyedListModel(parent)
    , m_holds(this, &DishOrder::id,
              {{TableRole, "table", &HoldsBoxModel::tableText},
               {TitleRole, "title", &HoldsBoxModel::titleText},
               {SubtitleRole, "subtitle", &HoldsBoxModel::subtitleText},
               {OrderIdRole, "orderId", &DishOrder::id}})
{
}

QObject *HoldsBoxModel::workbench() const
{
    return m_pos;
}

void HoldsBoxModel::setWorkbench(QObject *workbench)
{
    // An object that is no PosNotifier casts to null, which counts as no workbench and empties the
    // rows.
    auto *pos = qobject_cast<PosNotifier *>(workbench);
    // Setting the same workbench again must not connect twice, or each change would reload the
    // rows twice.
    if (pos == m_pos)
        return;
    if (m_pos)
        disconnect(m_pos, nullptr, this, nullptr);
    m_pos = pos;
    if (pos)
        connect(pos, &PosNotifier::stateChanged, this, &HoldsBoxModel::_reload);
    _reload();
    emit workbenchChanged();
}

void HoldsBoxModel::_reload()
{
    const qsizetype count = m_holds.size();
    m_holds.set(m_pos ? m_pos->state().holds : QList<DishOrder>());
    // Comparing sizes is enough, as count and countText depend on nothing else; changed orders are
    // a matter for the rows.
    if (m_holds.size() != count)
        emit countChanged();
}

QString HoldsBoxModel::countText() const
{
    return QString::number(m_holds.size()) + QStringLiteral(" 单");
}

QString HoldsBoxModel::tableText(const DishOrder &order)
{
    return order.diningTableName.isEmpty() ? QStringLiteral("—") : order.diningTableName;
}

QString HoldsBoxModel::titleText(const DishOrder &order)
{
    return QStringLiteral("%1 · %2 件 · 应收 ¥%3")
        .arg(order.statusZh())
        .arg(order.dishQuantity())
        .arg(Money::text(order.totalFee));
}

QString HoldsBoxModel::subtitleText(const DishOrder &order)
{
    QString text = QStringLiteral("单号 ") + order.tradeNo;
    if (!order.pickupNo.isEmpty())
        text += QStringLiteral(" · 取餐号 ") + order.pickupNo;
    // A count below 1 is left out. Trade number T1 with 3 diners, no pickup number and no member
    // gives "单号 T1 · 3 人".
    if (order.peopleCount >= 1)
        text += QStringLiteral(" · %1 人").arg(order.peopleCount);
    if (order.member)
        text += QStringLiteral(" · 会员 ") + order.member->displayName;
    return text;
}

void HoldsBoxModel::refresh()
{
    if (m_pos)
        launchTask(m_pos->refreshHolds(), QStringLiteral("held-orders box: refresh"));
}

void HoldsBoxModel::choose(DialogRequest *request, int row) const
{
    // The rows follow the workbench live, so a row number may be out of date when it arrives; out
    // of range, the request stays open.
    if (request && row >= 0 && row < m_holds.size())
        request->finish(QVariant::fromValue(m_holds.at(row)));
}

QCoro::Task<std::optional<DishOrder>> showHoldsSheet(PosNotifier *pos)
{
    auto *model = new HoldsBoxModel;
    model->setWorkbench(pos);
    co_return co_await DialogService::instance()->openSheet<DishOrder>(model);
}
