// Members and marketing: member search, card holders and consumption cards (with the member's
// verification code for issuing one), coupon templates and grants, points records, hotel rooms and
// vouchers.
#include "dev_shop.h"

#include <QRandomGenerator>
#include <QTextStream>

namespace {

// Answers the member, card, coupon, points, room and voucher calls from the tables held in the
// shared DevShop. Handlers read the parsed call, stop through refuse when a check fails, and
// otherwise return a DevResponse; refuse does not return, which is why some functions end with it.
// Two flows take two calls: sendIssueCode stores a code that issueCard later checks and uses up,
// and lookupVoucher previews what redeemVoucher turns into an order. The table at the end ties the
// handlers to their paths.
struct IssueCode
{
    QString code;
    // Last moment the code is accepted: issueCard refuses once this lies before the shop's clock.
    QDateTime expires;
};

// Keyed by member id, so a member has at most one live code. The static is built on first use and
// lasts until the process ends; codes do not survive a restart.
QHash<qint64, IssueCode> &issueCodes()
{
    static QHash<qint64, IssueCode> codes;
    return codes;
}

DevResponse searchMembers(DevShop &shop, const DevCall &call)
{
    // Trimmed so that a key of blanks counts as empty, and an empty key lists all members.
    const QString key = call.query(QStringLiteral("search_key")).trimmed();
    QList<QJsonObject> rows;
    for (const QJsonObject &member : shop.members) {
        const auto matches = [&](const char *field) {
            return member.value(QLatin1String(field)).toString().contains(key, Qt::CaseInsensitive);
        };
        // One matching field is enough. The key may sit anywhere in the field and case is ignored,
        // so "138" also finds a phone number with those digits in the middle.
        if (key.isEmpty() || matches("phone") || matches("nickname") || matches("real_name"))
            rows.append(shop.memberJson(member));
    }
    return pageOf(rows, call.page(), call.perPage(QStringLiteral("per"), 20));
}

// Joins a stored card with its product when answering, so the card itself keeps just the product
// id. If the product is unknown, the name is undefined and inserting it leaves "card_name" out of
// the answer, while the type falls back to "amount", the same default issueCard uses.
QJsonObject userCardJson(const DevShop &shop, const QJsonObject &card)
{
    const QJsonObject product = shop.cardProducts.value(card.value(QStringLiteral("card_id")).toInteger());
    QJsonObject json = card;
    json.insert(QStringLiteral("card_name"), product.value(QStringLiteral("name")));
    json.insert(QStringLiteral("card_type"),
                product.value(QStringLiteral("card_type")).toString(QStringLiteral("amount")));
    return json;
}

// Finds one holder by the exact phone number, unlike the substring search in searchMembers. The
// first member with that number is answered, and an empty number matches nobody and ends in the
// refusal below.
DevResponse searchCardUsers(DevShop &shop, const DevCall &call)
{
    const QString phone = call.query(QStringLiteral("phone")).trimmed();
    for (const QJsonObject &member : shop.members) {
        if (phone.isEmpty() || member.value(QStringLiteral("phone")).toString() != phone)
            continue;
        const qint64 id = member.value(QStringLiteral("id")).toInteger();
        // A member the seed marks with "card_user_id" (an old account never bound to a card
        // holder) answers that id, 0 included, so the desk's refusal of such a holder shows.
        const qint64 userId = member.value(QStringLiteral("card_user_id")).toInteger(id);
        QJsonArray cards;
        // Cards are matched on the member's own id, not on the answered userId, so a member marked
        // with 0 still shows the cards stored for it.
        for (const QJsonObject &card : shop.userCards)
            if (card.value(QStringLiteral("user_id")).toInteger() == id)
                cards.append(userCardJson(shop, card));
        return DevResponse::ok(QJsonObject{
            {QStringLiteral("user_name"), DevShop::memberName(member)},
            {QStringLiteral("phone"), phone},
            {QStringLiteral("user_id"), userId},
            {QStringLiteral("cards"), cards},
        });
    }
    refuse(QStringLiteral("没有找到手机号为 %1 的会员").arg(phone));
}

DevResponse cardProducts(DevShop &shop, const DevCall &call)
{
    QList<QJsonObject> rows;
    // Each product is copied, so the count added below goes into the answer and not into the shop.
    for (QJsonObject product : shop.cardProducts) {
        const qint64 id = product.value(QStringLiteral("id")).toInteger();
        // Counted afresh from the issued cards on each call, so issueCard has no counter to keep
        // up to date. Three user cards with card_id 7 give product 7 a count of 3.
        const auto issued = std::count_if(shop.userCards.cbegin(), shop.userCards.cend(), [id](const QJsonObject &c) {
            return c.value(QStringLiteral("card_id")).toInteger() == id;
        });
        product.insert(QStringLiteral("user_cards_count"), qint64(issued));
        rows.append(product);
    }
    return pageOf(rows, call.page(), call.perPage(QStringLiteral("per"), 50));
}

// The member receives a code by text message; here it is written to the dev back-end's log.
DevResponse sendIssueCode(DevShop &shop, const DevCall &call)
{
    if (call.bodyText(QStringLiteral("type")) != QLatin1String("user_cards"))
        refuse(QStringLiteral("不支持的验证码类型"));
    const qint64 userId = call.requireInt(QStringLiteral("user_id"));
    const QJsonObject &member = shop.member(userId);
    // The draw runs from 0 to 999999 and is padded to six digits, so 42 becomes "000042".
    const QString code =
        QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    // Valid for 300 seconds. Asking again replaces the member's entry, so the code sent before
    // stops working.
    issueCodes().insert(userId, IssueCode{code, shop.now().addSecs(300)});
    QTextStream(stdout) << "[sms] " << member.value(QStringLiteral("phone")).toString() << " 开卡验证码 " << code
                        << Qt::endl;
    return DevResponse::ok();
}

// Issues a card once the member, the product, the code and the amount have all been checked.
// Nothing is changed before the last check has passed, so a refused request can be sent again with
// the same code while it is still valid.
DevResponse issueCard(DevShop &shop, const DevCall &call)
{
    const QJsonObject userCard = call.value(QStringLiteral("user_card")).toObject();
    const qint64 userId = userCard.value(QStringLiteral("user_id")).toInteger();
    const qint64 cardId = userCard.value(QStringLiteral("card_id")).toInteger();
    // The amount put on the card, or its number of uses for a times card, in the same form.
    const Fen bonus = requestFen(userCard.value(QStringLiteral("bonus")), QStringLiteral("bonus")).value_or(-1);
    // The returned member is not used; the call is here for its check of the id.
    shop.member(userId);
    if (!shop.cardProducts.contains(cardId))
        refuse(QStringLiteral("消费卡不存在"));
    // A member with no stored code yields an empty IssueCode, so "never sent" and "expired" end in
    // the same refusal.
    const IssueCode sent = issueCodes().value(userId);
    if (sent.code.isEmpty() || sent.expires < shop.now())
        refuse(QStringLiteral("请先发送验证码"));
    // A mistyped code leaves the stored one in place, so the cashier can correct it until it
    // expires.
    if (call.bodyText(QStringLiteral("vcode")).trimmed() != sent.code)
        refuse(QStringLiteral("验证码错误，请核对短信后重试"));
    const QJsonObject product = shop.cardProducts[cardId];
    const QString type = product.value(QStringLiteral("card_type")).toString(QStringLiteral("amount"));
    // Amount and times cards need something on them; for a duration card the bonus is not looked
    // at.
    if (type != QLatin1String("duration") && bonus <= 0)
        refuse(type == QLatin1String("times") ? QStringLiteral("充值次数需大于 0")
                                              : QStringLiteral("充值金额需大于 0"));
    // Removed once all checks have passed: one code issues one card.
    issueCodes().remove(userId);
    // A duration card runs to the last second of the day this many days from today, so 30 days
    // issued on the 1st of a 31-day month end on the 31st at 23:59:59. With 0 or no days, the
    // product's own "end_at" is copied, as for the other types.
    const int days = product.value(QStringLiteral("duration_days")).toInt();
    // The bonus is held in hundredths whatever the type. Ten uses are therefore held as 1000, and
    // yuan turns them back into 10 for "remaining". An amount card carries its value in "bonus"
    // and leaves "remaining" at 0, and a duration card has a fixed 1 there.
    QJsonObject card{
        {QStringLiteral("id"), shop.nextId()},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("card_id"), cardId},
        {QStringLiteral("bonus"), type == QLatin1String("amount") ? yuan(bonus) : 0.0},
        {QStringLiteral("remaining"), type == QLatin1String("times")      ? yuan(bonus)
                                      : type == QLatin1String("duration") ? 1.0
                                                                          : 0.0},
        {QStringLiteral("end_at"), type == QLatin1String("duration") && days > 0
                                       ? stamp(QDateTime(QDate::currentDate().addDays(days), QTime(23, 59, 59)))
                                       : product.value(QStringLiteral("end_at")).toString()},
    };
    shop.userCards.insert(card.value(QStringLiteral("id")).toInteger(), card);
    return DevResponse::ok(userCardJson(shop, card));
}

// Disabled templates are listed too; their status is enforced in batchSend.
DevResponse couponTemplates(DevShop &shop, const DevCall &call)
{
    QList<QJsonObject> rows;
    for (const QJsonObject &tpl : shop.couponTemplates)
        rows.append(tpl);
    return pageOf(rows, call.page(), call.perPage(QStringLiteral("size"), 50));
}

// Grants one coupon for each listed member, or none at all: template, members and stock are all
// checked before the first coupon is inserted.
DevResponse batchSend(DevShop &shop, const DevCall &call)
{
    const qint64 templateId = call.pathId();
    if (!shop.couponTemplates.contains(templateId))
        refuse(QStringLiteral("优惠券模板不存在"));
    // A reference, because the new "sent_count" is written back into the stored template at the
    // end.
    QJsonObject &tpl = shop.couponTemplates[templateId];
    if (tpl.value(QStringLiteral("status")).toString() == QLatin1String("disabled"))
        refuse(QStringLiteral("该优惠券已停用"));
    const QList<qint64> memberIds = call.bodyIds(QStringLiteral("user_weixin_ids"));
    if (memberIds.isEmpty())
        refuse(QStringLiteral("请先选择会员"));
    // A separate pass ahead of the grants, so a bad id late in the list cannot leave the members
    // before it with coupons.
    for (qint64 id : memberIds)
        shop.member(id);
    const int total = tpl.value(QStringLiteral("total_qty")).toInt();
    const int sent = tpl.value(QStringLiteral("sent_count")).toInt();
    // A total of 0 or a missing one means no limit. With 100 in total and 98 sent, three members
    // make 101 and are refused with 2 left, while two members just fit.
    if (total > 0 && sent + memberIds.size() > total)
        refuse(QStringLiteral("库存不足：还剩 %1 张").arg(std::max(0, total - sent)));
    // A missing validity counts as 30 days, and 0 or less is raised to 1. Coupons last to the end
    // of their final day, so 1 day runs until the end of tomorrow.
    const int validDays = std::max(1, tpl.value(QStringLiteral("valid_days")).toInt(30));
    for (qint64 id : memberIds) {
        // The id also makes the coupon's code: id 501 gives "CP501".
        const qint64 couponId = shop.nextId();
        shop.coupons.insert(couponId,
                            QJsonObject{
                                {QStringLiteral("id"), couponId},
                                {QStringLiteral("code"), QStringLiteral("CP%1").arg(couponId)},
                                {QStringLiteral("template_id"), templateId},
                                {QStringLiteral("user_weixin_id"), id},
                                {QStringLiteral("status"), QStringLiteral("unused")},
                                {QStringLiteral("expires_at"),
                                 stamp(QDateTime(QDate::currentDate().addDays(validDays), QTime(23, 59, 59)))},
                            });
    }
    // Raised by the length of the list, which is the number of coupons the loop inserted.
    tpl.insert(QStringLiteral("sent_count"), sent + int(memberIds.size()));
    return DevResponse::ok(
        QJsonObject{{QStringLiteral("msg"), QStringLiteral("已向 %1 位会员发放「%2」")
                                                .arg(memberIds.size())
                                                .arg(tpl.value(QStringLiteral("name")).toString())}});
}

DevResponse pointRecords(DevShop &shop, const DevCall &call)
{
    const auto memberId = call.queryInt(QStringLiteral("user_weixin_id"));
    const QString type = call.query(QStringLiteral("change_type"));
    QList<QJsonObject> rows;
    // Walks the stored records from the end, so the last ones in the list come first on page one.
    // Both filters are optional, and a record must pass each one that is given.
    for (auto it = shop.pointRecords.crbegin(); it != shop.pointRecords.crend(); ++it) {
        if (memberId && it->value(QStringLiteral("user_weixin_id")).toInteger() != *memberId)
            continue;
        if (!type.isEmpty() && it->value(QStringLiteral("change_type")).toString() != type)
            continue;
        rows.append(*it);
    }
    return pageOf(rows, call.page(), call.perPage(QStringLiteral("size"), 20));
}

// Answers all rooms in one list, without paging or reading the query.
DevResponse searchRooms(DevShop &shop, const DevCall &)
{
    QJsonArray rows;
    for (const QJsonObject &room : shop.rooms)
        rows.append(room);
    return DevResponse::ok(rows);
}

// Finds a voucher that can still be redeemed. A wrong source is reported before a used voucher.
// The result refers to the stored voucher, not a copy, so that redeemVoucher can mark it as used.
QJsonObject &voucherOf(DevShop &shop, const QString &code, const QString &source)
{
    for (QJsonObject &voucher : shop.vouchers) {
        if (voucher.value(QStringLiteral("code")).toString() != code.trimmed())
            continue;
        if (voucher.value(QStringLiteral("source")).toString() != source)
            refuse(QStringLiteral("券码来源不符，请换一个渠道再查"));
        if (voucher.value(QStringLiteral("status")).toString() == QLatin1String("used"))
            refuse(QStringLiteral("该券码已核销"));
        return voucher;
    }
    refuse(QStringLiteral("券码不存在"));
}

// Shows what a voucher would bring without changing anything: the voucher stays unused and no
// order is made. Prices are the dishes' present ones, read again when redeeming.
DevResponse lookupVoucher(DevShop &shop, const DevCall &call)
{
    const QString source = call.bodyText(QStringLiteral("source"));
    const QJsonObject &voucher = voucherOf(shop, call.bodyText(QStringLiteral("voucher_code")), source);
    // An unknown template yields an empty object, and the preview then has no items and a total of
    // 0.
    const QJsonObject tpl = shop.voucherTemplates.value(voucher.value(QStringLiteral("template_id")).toInteger());
    QJsonArray items;
    Fen total = 0;
    for (const QJsonValue &entry : tpl.value(QStringLiteral("items")).toArray()) {
        const QJsonObject item = entry.toObject();
        const QJsonObject dish = shop.dishes.value(item.value(QStringLiteral("dish_id")).toInteger());
        const int quantity = item.value(QStringLiteral("quantity")).toInt(1);
        const Fen price = fenOf(dish.value(QStringLiteral("sales_price"))).value_or(0);
        // Summed in fen to stay exact: two portions at 1800 and one at 600 make 4200, turned into
        // yuan for the answer.
        total += price * quantity;
        items.append(QJsonObject{{QStringLiteral("name"), dish.value(QStringLiteral("name"))},
                                 {QStringLiteral("quantity"), quantity},
                                 {QStringLiteral("price"), yuan(price)}});
    }
    return DevResponse::ok(QJsonObject{
        {QStringLiteral("voucher_code"), voucher.value(QStringLiteral("code"))},
        {QStringLiteral("source"), source},
        {QStringLiteral("template"), QJsonObject{{QStringLiteral("id"), tpl.value(QStringLiteral("id"))},
                                                 {QStringLiteral("name"), tpl.value(QStringLiteral("name"))}}},
        {QStringLiteral("preview"),
         QJsonObject{{QStringLiteral("order_type"), QStringLiteral("DishOrder")},
                     {QStringLiteral("total_fee"), yuan(total)},
                     {QStringLiteral("need_dining_table"), tpl.value(QStringLiteral("need_dining_table")).toBool()},
                     {QStringLiteral("items"), items}}},
    });
}

// Redeeming a voucher makes an order of its dishes, paid by the voucher, and sends it to the kitchen.
DevResponse redeemVoucher(DevShop &shop, const DevCall &call)
{
    QJsonObject &voucher =
        voucherOf(shop, call.bodyText(QStringLiteral("voucher_code")), call.bodyText(QStringLiteral("source")));
    // The caller names the template it saw in the preview, and it must be the voucher's own.
    const qint64 templateId = call.requireInt(QStringLiteral("redemption_template_id"));
    if (voucher.value(QStringLiteral("template_id")).toInteger() != templateId
        || !shop.voucherTemplates.contains(templateId))
        refuse(QStringLiteral("券码与核销模板不符"));
    const QJsonObject tpl = shop.voucherTemplates[templateId];
    // A table may be given even when the template does not need one; the order then becomes a
    // dine-in order instead of a pickup.
    const auto tableId = call.bodyInt(QStringLiteral("dining_table_id"));
    if (tpl.value(QStringLiteral("need_dining_table")).toBool() && !tableId)
        refuse(QStringLiteral("该券码需指定堂食桌台"));
    QString tableName;
    if (tableId) {
        const QJsonObject &table = shop.table(*tableId);
        tableName = table.value(QStringLiteral("name")).toString();
        if (shop.activeOrderOfTable(*tableId))
            refuse(QStringLiteral("「%1」已有未结账的订单，请换一张桌").arg(tableName), kCodeTableInUse);
    }
    // Made after the voucher and table checks, so those refusals leave no empty order behind.
    DevOrder &order = shop.newOrder(tableId ? QStringLiteral("hall_food") : QStringLiteral("pickup"));
    order.tableId = tableId;
    order.tableName = tableName;
    order.remark = QStringLiteral("券码核销：%1").arg(tpl.value(QStringLiteral("name")).toString());
    for (const QJsonValue &entry : tpl.value(QStringLiteral("items")).toArray()) {
        const QJsonObject item = entry.toObject();
        const QJsonObject &dish = shop.dish(item.value(QStringLiteral("dish_id")).toInteger());
        DevLine line;
        line.id = shop.nextId();
        line.dishId = dish.value(QStringLiteral("id")).toInteger();
        line.dishName = dish.value(QStringLiteral("name")).toString();
        // The price is copied into the line, so a later change to the dish does not alter this
        // line's price.
        line.price = fenOf(dish.value(QStringLiteral("sales_price"))).value_or(0);
        line.quantity = item.value(QStringLiteral("quantity")).toInt(1);
        order.lines.append(line);
    }
    // Must follow the loop, because the payment equals the total of the lines just added. The
    // returned payment is then given its display name.
    shop.addPay(order, shop.totals(order).total, QStringLiteral("coupon"), QStringLiteral("voucher")).methodZh =
        QStringLiteral("券码核销");
    order.status = QStringLiteral("confirmed");
    shop.settle(order);
    shop.touchTable(tableId);
    // Marked after the order is built, so a refusal in the steps above leaves the voucher unused.
    voucher.insert(QStringLiteral("status"), QStringLiteral("used"));
    return DevResponse::ok(QJsonObject{{QStringLiteral("order_id"), order.id},
                                       {QStringLiteral("total_fee"), yuan(shop.totals(order).total)}});
}

} // namespace

// A static object that holds the installer, which main runs through installAll. An ":id" part of a
// path is what a handler reads with pathId.
static DevRoutes memberRoutes([](DevServer &server) {
    shopRoute(server, "GET", canteenPath(QStringLiteral("/user_weixins")), searchMembers);
    shopRoute(server, "GET", canteenPath(QStringLiteral("/dish_orders/search_card_users")), searchCardUsers);
    shopRoute(server, "GET", QStringLiteral("/api/merchant/consumption_card/v1/cards"), cardProducts);
    shopRoute(server, "POST", QStringLiteral("/api/merchant/common/v1/verification_codes"), sendIssueCode);
    shopRoute(server, "POST", QStringLiteral("/api/merchant/consumption_card/v1/user_cards"), issueCard);
    shopRoute(server, "GET", canteenPath(QStringLiteral("/coupon_templates")), couponTemplates);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/coupon_templates/:id/batch_send")), batchSend);
    shopRoute(server, "GET", canteenPath(QStringLiteral("/dish_point_records")), pointRecords);
    shopRoute(server, "GET", canteenPath(QStringLiteral("/dish_orders/search_rooms")), searchRooms);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/redemption_records/lookup")), lookupVoucher);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/redemption_records")), redeemVoucher);
});
