/*
 * Offers the member tools as tiles and opens the sheet behind the tapped one. A tile's key travels
 * from tiles() through open() to runOpen(), which waits for the matching sheet and then emits
 * sheetClosed with the same key. The coupon and point sheets are given the workbench, the card and
 * seckill sheets just their own holders.
 */
#include "features/members/member_hub_sheet_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "features/members/card_issue_sheet_model.h"
#include "features/members/coupon_grant_sheet_model.h"
#include "features/members/point_records_sheet_model.h"
#include "features/members/seckill_sheet_model.h"
#include "state/card_issue_notifier.h"
#include "state/point_records_notifier.h"
#include "state/pos_notifier.h"
#include "state/seckill_manage_notifier.h"
#include "ui/dialog_service.h"

#include <QVariantMap>

MemberHubSheetModel::MemberHubSheetModel(PosNotifier *pos, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
{
}

QVariantList MemberHubSheetModel::tiles() const
{
    const auto tile = [](const char *key, const char *icon, const QString &title, const QString &subtitle) {
        return QVariantMap{{QStringLiteral("key"), QLatin1String(key)},
                           {QStringLiteral("icon"), QLatin1String(icon)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("subtitle"), subtitle}};
    };
    // Each key must equal one that runOpen() compares with; a tile with another key would open
    // nothing and emit nothing.
    return {
        tile("couponGrant", "card_giftcard", QStringLiteral("优惠券发放"), QStringLiteral("选券后批量发给本店会员")),
        tile("pointRecords", "stars", QStringLiteral("积分明细"), QStringLiteral("查会员积分变动与当前余额")),
        tile("cardIssue", "credit_card", QStringLiteral("开卡 / 充值"),
             QStringLiteral("给会员开通次卡、金额卡或时长卡")),
        tile("seckill", "bolt", QStringLiteral("秒杀活动"), QStringLiteral("建活动、看销量、随时停用")),
    };
}

void MemberHubSheetModel::open(const QString &key)
{
    launchTask(runOpen(key), QStringLiteral("member hub ") + key);
}

// The key is held by value because it is used again after the sheet closes, when the caller's
// string may be gone.
QCoro::Task<> MemberHubSheetModel::runOpen(QString key)
{
    const Guard run(this);
    // What a sheet returns (a grant's true) changes nothing here: the hub only hears it closed.
    bool held = false;
    // This sheet returns a value, so the guarded result is an optional around it: has_value() is
    // true even when the sheet closed without a grant, and false when the hub went away. The other
    // sheets return nothing and give a plain bool.
    if (key == QLatin1String("couponGrant"))
        held = (co_await run(showCouponGrantSheet(m_pos))).has_value();
    else if (key == QLatin1String("pointRecords"))
        held = co_await run(showPointRecordsSheet(pointRecordsProvider(), m_pos));
    else if (key == QLatin1String("cardIssue"))
        held = co_await run(showCardIssueSheet(cardIssueProvider()));
    else if (key == QLatin1String("seckill"))
        held = co_await run(showSeckillSheet(seckillManageProvider()));
    else
        co_return;
    if (held)
        emit sheetClosed(key);
}

QCoro::Task<> showMemberHubSheet(PosNotifier *pos)
{
    auto *model = new MemberHubSheetModel(pos);
    co_await DialogService::instance()->openSheet<bool>(model);
}
