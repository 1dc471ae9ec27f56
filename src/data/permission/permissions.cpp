/*
 * Answers whether an account may use a permission key and words the refusal when it may not.
 * adminCan leaves the decision to the profile, while permissionLockReason gets its wording from
 * permissionLabel. Nothing here changes a profile or ties the two questions together, so the
 * caller checks first and then asks for the reason.
 */
#include "data/permission/permissions.h"

#include <QHash>

bool adminCan(const std::optional<AdminSession> &profile, const QString &key)
{
    // The order matters: the profile is dereferenced only once it is known to exist.
    return !profile || profile->hasPermission(key);
}

QString permissionLabel(const QString &key)
{
    // Built on the first call and kept for the life of the process. A new permission key needs an
    // entry here to be shown by its Chinese name.
    static const QHash<QString, QString> labels{
        {QStringLiteral("dish_order.read"), QStringLiteral("订单管理-查看")},
        {QStringLiteral("dish_order.create"), QStringLiteral("订单管理-新增")},
        {QStringLiteral("dish_order.update"), QStringLiteral("订单管理-编辑")},
        {QStringLiteral("dish_order.delete"), QStringLiteral("订单管理-删除")},
        {QStringLiteral("dish_order.return_to_order"), QStringLiteral("订单管理-返回订单")},
        {QStringLiteral("dish_order.refund"), QStringLiteral("订单管理-退款")},
        {QStringLiteral("dish_order_item.create"), QStringLiteral("订单明细-新增")},
        {QStringLiteral("dish_order_item.update"), QStringLiteral("订单明细-编辑")},
        {QStringLiteral("dish_order_item.delete"), QStringLiteral("订单明细-删除")},
        {QStringLiteral("dish_order_pay_record.delete"), QStringLiteral("支付记录-删除")},
        {QStringLiteral("dish.read"), QStringLiteral("菜品管理-查看")},
        {QStringLiteral("dish.update"), QStringLiteral("菜品管理-编辑")},
        {QStringLiteral("dining_table.read"), QStringLiteral("桌位管理-查看")},
        {QStringLiteral("canteen_shift.read"), QStringLiteral("交班对账-查看")},
        {QStringLiteral("canteen_shift.create"), QStringLiteral("交班对账-新增")},
        {QStringLiteral("canteen_shift.update"), QStringLiteral("交班对账-编辑")},
        {QStringLiteral("report.read"), QStringLiteral("报表-查看")},
        {QStringLiteral("redemption_record.read"), QStringLiteral("核销记录-查看")},
        {QStringLiteral("redemption_record.create"), QStringLiteral("核销记录-新增")},
        {QStringLiteral("sub_shop.switch"), QStringLiteral("门店管理-切换门店")},
    };
    // The key doubles as the default, so a refusal text still names something for a key without an
    // entry.
    return labels.value(key, key);
}

QString permissionLockReason(const QString &key)
{
    return QStringLiteral("无权限：本账号角色缺少「%1」，请联系店主在角色权限里开通").arg(permissionLabel(key));
}
