/*
 * Asks what to do with a table that already has an order, and words the sheet that asks.
 * showUsingTableDialog fills a model through its setters, hands it to the dialog service and turns
 * the sheet's int answer into a choice. The texts are worked out from the stored order, table and
 * minutes at each read, stale() picking between two wordings, and every setter emits the one
 * changed signal so that QML reads them all again.
 */
#include "features/pos/dialogs/using_table_dialog_model.h"

#include "core/utils/money.h"
#include "ui/dialog_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVariantMap>

QCoro::Task<std::optional<UsingTableChoice::Value>> showUsingTableDialog(std::optional<qint64> occupiedMinutes,
                                                                         DishOrder order, DiningTable table)
{
    auto *model = new UsingTableDialogModel;
    model->setOccupiedMinutes(occupiedMinutes);
    model->setOrder(order);
    model->setTable(table);
    const std::optional<int> value = co_await DialogService::instance()->openSheet<int>(model);
    // A dismissed sheet and a number outside the enum both end as none: createNew is 0 and cancel
    // 2, so -1 or 3 never reaches the cast. An answer of cancel is a value of its own, not none.
    if (!value || *value < UsingTableChoice::createNew || *value > UsingTableChoice::cancel)
        co_return std::nullopt;
    co_return UsingTableChoice::Value(*value);
}

QVariant UsingTableDialogModel::occupiedMinutesValue() const
{
    // Unknown minutes become an invalid QVariant, which QML sees as undefined rather than 0.
    return m_minutes ? QVariant(*m_minutes) : QVariant();
}

void UsingTableDialogModel::setOccupiedMinutes(std::optional<qint64> minutes)
{
    m_minutes = minutes;
    emit changed();
}

void UsingTableDialogModel::setOrder(const DishOrder &order)
{
    m_order = order;
    emit changed();
}

void UsingTableDialogModel::setTable(const DiningTable &table)
{
    m_table = table;
    emit changed();
}

QString UsingTableDialogModel::title() const
{
    return m_table.name + QStringLiteral(" 使用中");
}

QString UsingTableDialogModel::lead() const
{
    // stale() is true only with minutes set, so the dereference is never reached without them: 12
    // gives the first wording, 9 or none the second.
    return stale() ? QStringLiteral("该桌台有一张 %1 分钟未动的订单：").arg(*m_minutes)
                   : QStringLiteral("该桌台已有进行中的订单：");
}

QString UsingTableDialogModel::staleNote() const
{
    return stale() ? QStringLiteral("超过 10 分钟没人操作，接着用或者另开一张都行") : QString();
}

QString UsingTableDialogModel::summary() const
{
    QString text = m_order.statusZh() + QStringLiteral(" · ¥") + Money::text(m_order.totalFee);
    const qint64 quantity = m_order.dishQuantity();
    if (quantity >= 1)
        text += QStringLiteral(" · %1 件").arg(quantity);
    return text;
}

QVariantList UsingTableDialogModel::lines() const
{
    QVariantList rows;
    // mid gives fewer rows when the order has fewer than three items.
    for (const DishOrderItem &item : m_order.dishOrderItems.mid(0, 3)) {
        QString text = item.dishName;
        if (!item.specText().isEmpty())
            text += QStringLiteral("（") + item.specText() + QStringLiteral("）");
        text += QStringLiteral(" × %1").arg(item.quantity);
        rows.append(QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("cancelled"), item.isCancelled()}});
    }
    return rows;
}

QString UsingTableDialogModel::moreLine() const
{
    const auto count = m_order.dishOrderItems.size();
    // The number is the whole count, not the rest: 5 items show three rows and then 5, not 2.
    return count > 3 ? QStringLiteral("等 %1 项").arg(count) : QString();
}

QString UsingTableDialogModel::continueText() const
{
    return stale() ? QStringLiteral("继续这张单") : QStringLiteral("继续之前的单（加菜 / 退菜）");
}

QString UsingTableDialogModel::createText() const
{
    return stale() ? QStringLiteral("新建一张单") : QStringLiteral("创建新的单");
}

QString UsingTableDialogModel::createNote() const
{
    return stale() ? QStringLiteral("新建后两张单各自结算，原来那张不会自动作废")
                   : QStringLiteral("两单独立结算，注意别漏账");
}

void UsingTableDialogModel::copyTradeNo() const
{
    // The bare number, without the # that tradeNo() puts before it.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_order.tradeNo);
}
