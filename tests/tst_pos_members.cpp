/*
 * Drives the member, card, coupon, points, room and voucher actions of a point-of-sale client
 * against a scripted fake back-end. Tests build their own rig, start it, queue answers per method
 * and path, put an order in place where the case needs one, and run the action's coroutine to its
 * end. They then compare three things: the published state, the toast shown to the cashier, and
 * the log of requests in the order sent. Answers must be queued before the action runs, and
 * delayed answers hold a request open so that flags and overtaking can be observed. Small builders
 * at the top supply the order, card, room and voucher that the cases share.
 */
#include "pos_rig.h"
#include "state/pos_members.h"
#include "state/pos_rooms.h"
#include "task_outcome.h"

using namespace PosPaths;

namespace {

// Serves both as an entry of a search answer and as the member nested in an order, so the same id
// 501 turns up in either place.
const QJsonObject kMember{{"id", 501}, {"nick_name", "阿明"}};

// Order 40 past the kitchen step, which the card, coupon and points gates ask for. Fields in
// `extra` are laid over it, so `confirmed({{"lock_version", 9}})` is the same order with a
// recognisable version.
QJsonObject confirmed(const QJsonObject &extra = {})
{
    return PosJson::with(PosJson::order(40, {{"status", "confirmed"}}), extra);
}

// The name matters as much as the id: the success toast of a card charge quotes it.
UserCardOption card()
{
    UserCardOption c;
    c.id = 8;
    c.cardName = "午餐次卡";
    return c;
}

// The room number is quoted in the toast of a room charge.
RoomOption room()
{
    RoomOption r;
    r.id = 31;
    r.roomNumber = "808";
    return r;
}

// The two parameters steer separate rules: `orderType` decides whether an order named in the
// answer is opened, `needTable` whether redeeming without a table is refused before sending.
RedemptionPreview voucher(const QString &orderType, bool needTable)
{
    RedemptionPreview p;
    p.voucherCode = "MT123";
    p.source = "meituan";
    p.templateId = 6;
    p.orderType = orderType;
    p.needDiningTable = needTable;
    return p;
}

// One of the writes on the current order that report whether they were taken.
QCoro::Task<bool> orderWrite(PosNotifier *pos, QString action)
{
    // `action` is taken by value, so the coroutine frame owns its copy and the text stays valid
    // across suspensions, whatever becomes of the caller's string.
    if (action == "card")
        co_return co_await pos->members().chargeCard(std::nullopt, card(), "13800000000");
    if (action == "coupon")
        co_return co_await pos->members().redeemCoupon(3);
    // Points return an optional result rather than a bool. Reducing it to "has a value" lets all
    // four writes share one task type.
    if (action == "points")
        co_return (co_await pos->members().deductPoints(100)).has_value();
    // Every other name ends here, so a further action needs its own branch above, or its rows
    // would run a room charge.
    co_return co_await pos->rooms().roomCharge(room(), 20);
}

} // namespace

// Qt Test runs a slot's `_data` partner first and then the slot once per row. The rig is a local
// of each test, so no order, toast or queued answer carries over from one row to the next.
class PosMembersTest : public QObject
{
    Q_OBJECT
private slots:
    // The sheets' loaders: their own flag (never `busy`), an empty result and the message on failure.
    void loaders_data()
    {
        QTest::addColumn<QString>("loader");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("data");
        QTest::newRow("members") << "members" << base + "/user_weixins" << QJsonValue(QJsonArray{kMember});
        QTest::newRow("coupon templates") << "templates" << base + "/coupon_templates"
                                          << QJsonValue(QJsonArray{QJsonObject{{"id", 3}, {"name", "满50减5"}}});
        QTest::newRow("rooms") << "rooms" << base + "/dish_orders/search_rooms"
                               << QJsonValue(QJsonArray{QJsonObject{{"id", 31}, {"room_number", "808"}}});
    }
    void loaders()
    {
        QFETCH(QString, loader);
        QFETCH(QString, path);
        QFETCH(QJsonValue, data);
        PosRig rig;
        rig.started();
        // The lambda's return type is deduced, so the three loaders have to return the same task
        // type.
        auto run = [&] {
            if (loader == "members")
                return rig.pos->members().searchMembers(" 阿明 ");
            if (loader == "templates")
                return rig.pos->members().loadCouponTemplates();
            return rig.pos->rooms().refreshRooms();
        };
        // Reads the state afresh at each call, which lets the same lambda check the flag before,
        // during and after the load.
        auto flag = [&] {
            const PosState &s = rig.pos->state();
            return loader == "members"     ? s.searchingMembers
                   : loader == "templates" ? s.loadingCouponTemplates
                                           : s.loadingRooms;
        };
        auto count = [&] {
            const PosState &s = rig.pos->state();
            return loader == "members"     ? s.members.size()
                   : loader == "templates" ? s.couponTemplates.size()
                                           : s.rooms.size();
        };
        // The delay keeps the answer outstanding while the flag is checked below.
        rig.backend.enqueue("GET", path, FakeAnswer::ok(data).after(60));
        auto running = run();
        // The event loop is not run between the call and this check, so a loader has to raise its
        // flag before it first suspends.
        QVERIFY(flag());
        QVERIFY(!rig.pos->state().busy);
        finish(std::move(running));
        QVERIFY(!flag());
        QCOMPARE(count(), 1);
        // A load that works is silent; the failing round below is what produces a message.
        QVERIFY(!rig.pos->state().toast);

        // The list still holds one entry from the first round, so a count of 0 afterwards shows
        // that the failure emptied it.
        rig.backend.enqueue("GET", path, FakeAnswer::envelope(1, "查询失败"));
        finish(run());
        QVERIFY(!flag());
        QCOMPARE(count(), 0);
        QCOMPARE(rig.pos->state().toast, QStringLiteral("查询失败"));
    }

    // A slow answer of an older search never replaces the list of a newer one, and the spinner
    // stays until the newer one has answered.
    void searchMembersKeepsTheLatestAnswer()
    {
        PosRig rig;
        rig.started();
        const QString path = base + "/user_weixins";
        QJsonObject other{{"id", 502}, {"nick_name", "小王"}};
        // The first answer is held back and the second is not, so the answers arrive in the
        // opposite order to the searches.
        rig.backend.enqueue("GET", path, FakeAnswer::ok(QJsonArray{kMember}).after(250));
        rig.backend.enqueue("GET", path, FakeAnswer::ok(QJsonArray{other}));
        auto older = rig.pos->members().searchMembers("阿");
        // Waiting until the first request has reached the back-end before starting the next search
        // settles which search gets which queued answer.
        QVERIFY(rig.backend.waitForRequests(1));
        auto newer = rig.pos->members().searchMembers("小王");
        QVERIFY(rig.backend.waitForRequests(2));
        finish(std::move(newer));
        // The older request is still open here, yet the flag is down: it follows the newest
        // search, not the number of requests in flight.
        QVERIFY(!rig.pos->state().searchingMembers);
        QCOMPARE(rig.pos->state().members.size(), 1);
        QCOMPARE(rig.pos->state().members.first().id, 502);
        // Lets the late answer with member 501 arrive; the list has to stay at 502.
        finish(std::move(older));
        QCOMPARE(rig.pos->state().members.size(), 1);
        QCOMPARE(rig.pos->state().members.first().id, 502);
        QVERIFY(!rig.pos->state().searchingMembers);

        // A newer search that fails empties the list even when an older one answers after it.
        rig.backend.enqueue("GET", path, FakeAnswer::ok(QJsonArray{kMember}).after(250));
        rig.backend.enqueue("GET", path, FakeAnswer::envelope(1, "查询失败"));
        auto slow = rig.pos->members().searchMembers("阿");
        // The count runs on from the first half: two requests were made there, and this slow
        // search is the third.
        QVERIFY(rig.backend.waitForRequests(3));
        finish(rig.pos->members().searchMembers("x"));
        finish(std::move(slow));
        // Before this round the list held member 502. Empty now means both that the failure
        // cleared it and that the late 501 was dropped.
        QCOMPARE(rig.pos->state().members.size(), 0);
        QCOMPARE(rig.pos->state().toast, QStringLiteral("查询失败"));
    }

    void attachMember_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("toast");
        // The fee 5 is shown with two decimals as 5.00, next to the level name.
        QTest::newRow("discount applies") << QJsonObject{{"eligible", true},
                                                         {"member_name", "阿明"},
                                                         {"level_name", "金卡"},
                                                         {"member_discount_fee", 5}}
                                          << "已挂「阿明」金卡，优惠 5.00 元";
        // When the discount does not apply, the back-end's reason takes the place of level and
        // fee, while the member is attached all the same.
        QTest::newRow("discount does not apply")
            << QJsonObject{{"eligible", false}, {"member_name", "阿明"}, {"reason", "会员价不适用于套餐"}}
            << "已挂「阿明」，会员价不适用于套餐";
    }
    void attachMember()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        const CanteenMember member = CanteenMember::fromJson(kMember);
        // No order has been adopted yet, so attaching must end without a request.
        finish(rig.pos->members().attachMember(member));
        QCOMPARE(rig.backend.requests().size(), 0);

        // Fills the search list first, so that finding it empty after the attach proves something.
        rig.backend.enqueue("GET", base + "/user_weixins", FakeAnswer::ok(QJsonArray{kMember}));
        finish(rig.pos->members().searchMembers("阿明"));
        // Drops the recorded search request, so the log compared below starts with the attach.
        rig.backend.clear();
        rig.adopt(PosJson::order(40));
        rig.backend.enqueue("POST", order(40, "/attach_member"), FakeAnswer::ok(answer));
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"member", kMember}})));
        finish(rig.pos->members().attachMember(member));
        QCOMPARE(rig.log(), QStringList({"POST /dish_orders/40/attach_member", "GET /dish_orders/40"}));
        QCOMPARE(rig.pos->state().toast, toast);
        QVERIFY(rig.pos->state().members.isEmpty());
        // The attach answer carries names and figures but no member object; the member seen here
        // comes from the order read afterwards.
        QVERIFY(rig.pos->state().order->member);
    }

    void detachMember()
    {
        PosRig rig;
        rig.started();
        // Starts with a member on the order, so its absence at the end is a change. The POST
        // answer has no data, which leaves the re-read order as the source of that change.
        rig.adopt(PosJson::order(40, {{"member", kMember}}));
        rig.backend.enqueue("POST", order(40, "/detach_member"), FakeAnswer::ok());
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40)));
        finish(rig.pos->members().detachMember());
        QCOMPARE(rig.pos->state().toast, QStringLiteral("已摘除会员"));
        QVERIFY(!rig.pos->state().order->member);
    }

    void searchCards()
    {
        PosRig rig;
        rig.started();
        rig.backend.enqueue(
            "GET", base + "/dish_orders/search_card_users",
            FakeAnswer::ok(QJsonObject{{"user_name", "阿明"}, {"cards", QJsonArray{QJsonObject{{"id", 8}}}}})
                .after(60));
        auto running = rig.pos->members().searchCards(" 13800000000 ");
        // Card searches have a flag of their own, raised before the first suspension just like
        // those of the loaders.
        QVERIFY(rig.pos->state().queryingCards);
        finish(std::move(running));
        QVERIFY(!rig.pos->state().queryingCards);
        // The blanks around the typed phone are trimmed before it is sent.
        QCOMPARE(rig.backend.last().queryValue("phone"), "13800000000");
        QCOMPARE(rig.pos->state().cardResult->cards.size(), 1);

        // Blanks: refused, nothing sent, the earlier result kept.
        finish(rig.pos->members().searchCards("   "));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("请输入会员手机号"));
        // Still the one request of the first search.
        QCOMPARE(rig.backend.requests().size(), 1);
        QVERIFY(rig.pos->state().cardResult);

        rig.backend.enqueue("GET", base + "/dish_orders/search_card_users", FakeAnswer::envelope(1, "未找到会员"));
        finish(rig.pos->members().searchCards("139"));
        // Unlike a refused blank input, a search that the back-end answers with an error drops the
        // earlier result, so one holder's cards do not remain under another phone.
        QVERIFY(!rig.pos->state().cardResult);
        QCOMPARE(rig.pos->state().toast, QStringLiteral("未找到会员"));
    }

    // A slow answer for an earlier phone never shows that holder's cards under a later search, and
    // a result cleared meanwhile (a sheet opening) stays cleared.
    void searchCardsKeepsTheLatestAnswer()
    {
        PosRig rig;
        rig.started();
        const QString path = base + "/dish_orders/search_card_users";
        // With delays of 150 and 20 the second search is answered first, and the first one comes
        // in late with the old holder.
        rig.backend.enqueue("GET", path, FakeAnswer::ok(QJsonObject{{"user_name", "旧"}}).after(150));
        rig.backend.enqueue("GET", path, FakeAnswer::ok(QJsonObject{{"user_name", "新"}}).after(20));
        auto first = rig.pos->members().searchCards("13800000001");
        auto second = rig.pos->members().searchCards("13800000002");
        finish(std::move(second));
        QCOMPARE(rig.pos->state().cardResult->userName, "新");
        finish(std::move(first));
        QCOMPARE(rig.pos->state().cardResult->userName, "新");
        QVERIFY(!rig.pos->state().queryingCards);

        rig.backend.enqueue("GET", path, FakeAnswer::ok(QJsonObject{{"user_name", "迟到"}}).after(60));
        auto late = rig.pos->members().searchCards("13800000003");
        rig.pos->members().clearCardResult();
        // Clearing lowers the flag at once, although the request is still open.
        QVERIFY(!rig.pos->state().queryingCards);
        // Runs until the late answer has been handled; it must not bring back a result that was
        // cleared after the search began.
        finish(std::move(late));
        QVERIFY(!rig.pos->state().cardResult);
    }

    // Cards, coupons and points need an order sent to the kitchen; each gate speaks before sending.
    void gates_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QJsonObject>("current");
        QTest::addColumn<QString>("toast");
        // An empty object stands for "no current order"; the test adopts an order only when this
        // is filled.
        const QJsonObject none;
        QTest::newRow("card, no order") << "card" << none << "请先选择桌台开台";
        // Order 40 without overrides is still pending: it gets past the check for an order and
        // stops at the status check.
        QTest::newRow("card, pending") << "card" << PosJson::order(40) << "请先下单送厨再核销卡券";
        QTest::newRow("coupon, no order") << "coupon" << none << "请先选择桌台开台";
        QTest::newRow("coupon, pending") << "coupon" << PosJson::order(40) << "请先下单送厨再核销优惠券";
        QTest::newRow("verify, no order") << "verify" << none << "请先选择桌台开台";
        QTest::newRow("verify, blank code") << "verify-blank" << PosJson::order(40) << "请输入优惠券码";
        QTest::newRow("points, no order") << "points" << none << "请先选择桌台开台";
        // Pins the order of the checks. This order lacks a member and is not confirmed either, so
        // both gates would refuse it, and the toast shows that the member is asked for first.
        QTest::newRow("points, no member before the status gate")
            << "points" << PosJson::order(40) << "请先给本单挂上会员，再使用积分抵扣";
        QTest::newRow("points, pending") << "points" << PosJson::order(40, {{"member", kMember}})
                                         << "请先下单送厨再使用积分抵扣";
        QTest::newRow("room, no order") << "room" << none << "请先选择桌台开台";
        // The test passes 0.001, which is above zero but comes to 0.00 in two decimals. Comparing
        // the raw figure with zero would let it through.
        QTest::newRow("room, zero") << "room-zero" << confirmed() << "挂账金额需大于 0";
        // Granting and the two voucher rows need no current order, so they run without one and
        // fail on their own input: an empty member list, a blank code, a missing table.
        QTest::newRow("grant to nobody") << "grant" << none << "请先选择会员";
        QTest::newRow("voucher, blank code") << "lookup" << none << "请输入券码";
        QTest::newRow("dine-in voucher without a table") << "redeem" << none << "该券码需指定堂食桌台";
    }
    void gates()
    {
        QFETCH(QString, action);
        QFETCH(QJsonObject, current);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        if (!current.isEmpty())
            rig.adopt(current);
        // The calls return different types, a bool or an optional-like result, but each reads as
        // false when refused. The last branch takes the `redeem` row.
        if (action == "card")
            QVERIFY(!finish(rig.pos->members().chargeCard(std::nullopt, card(), "138")));
        else if (action == "coupon")
            QVERIFY(!finish(rig.pos->members().redeemCoupon(3)));
        else if (action == "verify")
            QVERIFY(!finish(rig.pos->members().verifyCoupon("C1")));
        else if (action == "verify-blank")
            QVERIFY(!finish(rig.pos->members().verifyCoupon("  ")));
        else if (action == "points")
            QVERIFY(!finish(rig.pos->members().deductPoints(100)));
        else if (action == "room")
            QVERIFY(!finish(rig.pos->rooms().roomCharge(room(), 20)));
        else if (action == "room-zero")
            QVERIFY(!finish(rig.pos->rooms().roomCharge(room(), 0.001)));
        else if (action == "grant")
            QVERIFY(!finish(rig.pos->members().batchSendCoupon(3, {})));
        else if (action == "lookup")
            QVERIFY(!finish(rig.pos->rooms().lookupVoucher(" ", "internal")));
        else
            QVERIFY(!finish(rig.pos->rooms().redeemVoucher(voucher("DishOrder", true), std::nullopt)));
        QCOMPARE(rig.pos->state().toast, toast);
        // Refusal happens entirely on the client: no request leaves, and the busy flag is not left
        // raised.
        QCOMPARE(rig.backend.requests().size(), 0);
        QVERIFY(!rig.pos->state().busy);
    }

    // What each write sends and says, and that it re-reads the order and the held orders.
    void orderWrites_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("toast");
        // The amount arrives as the text "12.5" and is shown as 12.50, so figures in strings have
        // to be read as numbers too.
        QTest::newRow("card charge") << "card"
                                     << "/card_charge" << QJsonObject{{"not_pay", "12.5"}}
                                     << "已核销「午餐次卡」，本单待收 12.50 元";
        QTest::newRow("coupon") << "coupon"
                                << "/redeem_coupon" << QJsonObject{{"discount_amount", 5}}
                                << "优惠券已核销，本单优惠 5.00 元";
        QTest::newRow("points") << "points"
                                << "/deduct_points" << QJsonObject{{"points_deducted", 100}, {"not_pay", 19}}
                                << "已抵扣 100 积分，本单待收 19.00 元";
        // The call still asks for 100 points, but the answer reports 0 deducted. The toast follows
        // the answer, not the request.
        QTest::newRow("points cancelled")
            << "points"
            << "/deduct_points" << QJsonObject{{"points_deducted", 0}, {"not_pay", 20}} << "已取消积分抵扣";
        QTest::newRow("room charge") << "room"
                                     << "/room_charge" << QJsonObject{{"amount", 20}} << "已挂「808」房账 20.00 元";
        // Without this rule the text could turn into a floating-point NaN and reach the cashier as
        // an amount.
        QTest::newRow("a figure that is no number reads 0")
            << "card"
            << "/card_charge" << QJsonObject{{"not_pay", "nan"}} << "已核销「午餐次卡」，本单待收 0.00 元";
    }
    void orderWrites()
    {
        QFETCH(QString, action);
        QFETCH(QString, path);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        // Confirmed and with a member, the order passes the gates of all four writes, so one setup
        // serves every row.
        rig.adopt(confirmed({{"member", kMember}}));
        rig.backend.enqueue("POST", order(40, path), FakeAnswer::ok(answer).after(60));
        // Version 9 is the marker of the re-read order; finding it in the state below shows that
        // the fresh copy replaced the adopted one.
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(confirmed({{"lock_version", 9}})));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        auto running = orderWrite(rig.pos.get(), action);
        // Polls while running the event loop, and the delayed POST answer leaves time to see the
        // flag raised.
        QTRY_VERIFY(rig.pos->state().busy);
        QVERIFY(finish(std::move(running)));
        QVERIFY(!rig.pos->state().busy);
        // The order is read before the tables and held orders, and all of it happens within the
        // awaited write.
        QCOMPARE(rig.log(), QStringList({"POST /dish_orders/40" + path, "GET /dish_orders/40", "GET /dining_tables",
                                         "GET /dish_orders"}));
        QCOMPARE(rig.pos->state().toast, toast);
        QCOMPARE(rig.pos->state().order->lockVersion, 9);
        // The card row passes no amount. The field must then be left out of the body altogether,
        // not sent as zero.
        if (action == "card")
            QVERIFY(!rig.backend.requests().at(0).json().contains("amount"));
    }

    void writeRefusedByTheBackEnd()
    {
        PosRig rig;
        rig.started();
        rig.adopt(confirmed());
        // A non-zero code in a readable envelope is a definite refusal: its words are shown as
        // they are and nothing is read again, unlike the unknown outcomes tested next.
        rig.backend.enqueue("POST", order(40, "/card_charge"), FakeAnswer::envelope(1, "余额不足"));
        QVERIFY(!finish(rig.pos->members().chargeCard(15.0, card(), "138")));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("余额不足"));
        QCOMPARE(rig.log().size(), 1);
        // The counterpart of the charge without an amount: a given one is sent unchanged.
        QCOMPARE(rig.backend.requests().at(0).json().value("amount").toDouble(), 15.0);
    }

    // Without a business answer a charge may have gone through: the order is read again and the
    // cashier told to look before charging again, never that nothing was charged.
    void chargeOutcomeUnknown_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("toast");
        // These two locals hide the helper functions `card()` and `room()` inside this function.
        const QString card = "没收到核销结果，已重新读取订单，请看「待收」再决定是否重新核销";
        const QString room = "没收到挂账结果，已重新读取订单，请看「待收」再决定是否重新挂账";
        QTest::newRow("card: connection dropped") << "card"
                                                  << "/card_charge" << FakeAnswer::drop() << card;
        QTest::newRow("card: empty body") << "card"
                                          << "/card_charge" << FakeAnswer::raw(200, "") << card;
        // An HTML page from a gateway says nothing about what the back-end did, so its text must
        // not be shown as a refusal.
        QTest::newRow("coupon: gateway page") << "coupon"
                                              << "/redeem_coupon" << FakeAnswer::raw(502, "<html>Bad Gateway</html>")
                                              << "没收到优惠券核销结果，已重新读取订单，请看「待收」再决定是否重新核销";
        // The body breaks off after a code of 0 and the HTTP status is 200. Neither may count as
        // success, because the answer as a whole cannot be parsed.
        QTest::newRow("points: broken JSON") << "points"
                                             << "/deduct_points" << FakeAnswer::raw(200, "{\"code\":0,")
                                             << "没收到积分抵扣结果，已重新读取订单，请看「待收」再决定是否重新抵扣";
        QTest::newRow("room: connection dropped") << "room"
                                                  << "/room_charge" << FakeAnswer::drop() << room;
        // The answer came but cannot be read: what the charge did is not known either.
        QTest::newRow("card: data that is no object") << "card"
                                                      << "/card_charge" << FakeAnswer::ok(QJsonValue(42)) << card;
        // The number is valid JSON, but it is too large to hold, so the whole outcome counts as
        // unknown and no made-up amount is shown.
        QTest::newRow("room: an amount beyond what the desk holds")
            << "room"
            << "/room_charge" << FakeAnswer::ok(QJsonObject{{"amount", 1e17}}) << room;
    }
    void chargeOutcomeUnknown()
    {
        QFETCH(QString, action);
        QFETCH(QString, path);
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        rig.adopt(confirmed({{"member", kMember}}));
        rig.backend.enqueue("POST", order(40, path), answer);
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(confirmed({{"lock_version", 9}, {"not_pay", 0}})));
        // The task is started and watched rather than finished directly, so an exception escaping
        // from it can be reported with its text.
        auto run = startTask(orderWrite(rig.pos.get(), action));
        QTRY_VERIFY(run->done);
        QVERIFY2(!run->error, qPrintable(run->errorText()));
        // Expects a value that is present and false. An empty optional would mean that the task
        // ended without a result, which is not the same as a write reported as not taken.
        QCOMPARE(run->value, std::optional<bool>(false));
        QVERIFY(!rig.pos->state().busy);
        // The order is the last thing read. A successful write would go on to the tables and held
        // orders.
        QCOMPARE(rig.log().last(), QStringLiteral("GET /dish_orders/40"));
        QCOMPARE(rig.pos->state().toast, toast);
        QCOMPARE(rig.pos->state().order->lockVersion, 9);
    }

    // A voucher redemption without an answer may have made its order: tables and held orders are
    // read again, and the cashier is sent to the order history, which lists the order whatever its
    // status (held orders show only pending and confirmed ones).
    void voucherOutcomeUnknown_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::newRow("connection dropped") << FakeAnswer::drop();
        QTest::newRow("an answer that cannot be read") << FakeAnswer::ok(QJsonValue(42));
    }
    void voucherOutcomeUnknown()
    {
        QFETCH(FakeAnswer, answer);
        PosRig rig;
        rig.started();
        rig.backend.enqueue("POST", base + "/redemption_records", answer);
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        // Order 77 plays the order that the unanswered redemption may have created.
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{PosJson::order(77)}));
        // This voucher needs no table, so the missing table id does not stop it at the gate.
        auto run = startTask(rig.pos->rooms().redeemVoucher(voucher("DishOrder", false), std::nullopt));
        QTRY_VERIFY(run->done);
        QVERIFY2(!run->error, qPrintable(run->errorText()));
        QCOMPARE(run->value, std::optional<bool>(false));
        // Compares just the last two entries: the reloads must close the sequence, tables before
        // held orders.
        QCOMPARE(rig.log().mid(rig.log().size() - 2), QStringList({"GET /dining_tables", "GET /dish_orders"}));
        QCOMPARE(rig.pos->state().toast,
                 QStringLiteral("没收到券码核销结果，可能已生成订单：请到「历史订单」里核对，不要直接重新核销"));
        QCOMPARE(rig.pos->state().holds.size(), 1);
        // Order 77 shows up among the held orders but is not opened, since nothing ties it to this
        // voucher for certain.
        QVERIFY(!rig.pos->state().order);
    }

    void verifyCoupon()
    {
        PosRig rig;
        rig.started();
        // The order is still pending: checking a coupon is possible before the kitchen step,
        // whereas redeeming one is refused. The 48 is expected back as the order amount in the
        // request.
        rig.adopt(PosJson::order(40, {{"not_pay", 48}}));
        rig.backend.enqueue("POST", base + "/coupons/verify",
                            FakeAnswer::ok(QJsonObject{{"coupon_id", 3}, {"name", "满40减5"}}));
        const auto preview = finish(rig.pos->members().verifyCoupon(" C1 "));
        QVERIFY(preview);
        QCOMPARE(preview->couponId, 3);
        // The code goes out without the blanks typed around it.
        QCOMPARE(rig.backend.last().json().value("coupon_code").toString(), "C1");
        QCOMPARE(rig.backend.last().json().value("order_amount").toDouble(), 48.0);
        // Checking is a preview and changes nothing, so neither the order nor the lists are read
        // again.
        QCOMPARE(rig.log().size(), 1);
    }

    void batchSendCoupon_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("toast");
        QTest::newRow("the back-end's words") << "已发放 2 张"
                                              << "已发放 2 张";
        QTest::newRow("no words") << ""
                                  << "发放成功";
    }
    void batchSendCoupon()
    {
        QFETCH(QString, words);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        rig.backend.enqueue("POST", base + "/coupon_templates/3/batch_send",
                            FakeAnswer::ok(QJsonObject{{"msg", words}}));
        rig.backend.enqueue("GET", base + "/coupon_templates", FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 3}}}));
        const auto text = finish(rig.pos->members().batchSendCoupon(3, {501, 502}));
        // The returned text and the toast have to be the same, whichever wording the row leads to.
        QCOMPARE(text, toast);
        QCOMPARE(rig.pos->state().toast, toast);
        // The templates are loaded again after the grant, and the list checked below comes from
        // that load.
        QCOMPARE(rig.log(), QStringList({"POST /coupon_templates/3/batch_send", "GET /coupon_templates"}));
        QCOMPARE(rig.pos->state().couponTemplates.size(), 1);
    }

    void redeemVoucher_data()
    {
        QTest::addColumn<QString>("orderType");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<qint64>("current");
        QTest::newRow("creates an order: it becomes current, tables and held orders reload")
            << "DishOrder" << QJsonObject{{"order_id", 77}, {"total_fee", 39}}
            << QStringList{"POST /redemption_records", "GET /dish_orders/77", "GET /dining_tables", "GET /dish_orders"}
            << qint64(77);
        // The answer is the same as in the row above, order id included. The voucher's order type
        // alone keeps order 77 from being opened.
        QTest::newRow("no order: the current one stays") << "Coupon" << QJsonObject{{"order_id", 77}, {"total_fee", 39}}
                                                         << QStringList{"POST /redemption_records"} << qint64(40);
        // Ids are stricter than amounts: "12.5" as text is accepted as a figure, but "77" as text
        // is not an order id.
        QTest::newRow("order id not a number") << "DishOrder" << QJsonObject{{"order_id", "77"}, {"total_fee", 39}}
                                               << QStringList{"POST /redemption_records"} << qint64(40);
        // Cutting off the fraction would open order 77, which may belong to someone else.
        QTest::newRow("order id a fraction") << "DishOrder" << QJsonObject{{"order_id", 77.5}, {"total_fee", 39}}
                                             << QStringList{"POST /redemption_records"} << qint64(40);
        // The value is far above the largest 64-bit integer, about 9.2e18. Converting such a
        // double to an integer is undefined in C++, so the range has to be checked first.
        QTest::newRow("order id beyond the id range")
            << "DishOrder" << QJsonObject{{"order_id", 1e300}, {"total_fee", 39}}
            << QStringList{"POST /redemption_records"} << qint64(40);
    }
    void redeemVoucher()
    {
        QFETCH(QString, orderType);
        QFETCH(QJsonObject, answer);
        QFETCH(QStringList, log);
        QFETCH(qint64, current);
        PosRig rig;
        rig.started();
        // Order 40 is current beforehand, so the rows that open nothing can show that it stays.
        rig.adopt(PosJson::order(40));
        rig.backend.enqueue("POST", base + "/redemption_records", FakeAnswer::ok(answer));
        // The follow-up answers are queued for every row; rows whose log ends after the POST leave
        // them unused.
        rig.backend.enqueue("GET", order(77), FakeAnswer::ok(PosJson::order(77)));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        // True in all rows: an order id that cannot be used does not undo the redemption, so it
        // must not be reported as failed, which would invite a second attempt.
        QVERIFY(finish(rig.pos->rooms().redeemVoucher(voucher(orderType, true), 3)));
        QCOMPARE(rig.log(), log);
        QCOMPARE(rig.pos->state().order->id, current);
        // The total of 39 is announced in the same words whether or not an order is opened.
        QCOMPARE(rig.pos->state().toast, QStringLiteral("券码已核销，生成订单 39.00 元"));
        const QJsonObject body = rig.backend.requests().at(0).json();
        QCOMPARE(body.value("voucher_code").toString(), "MT123");
        QCOMPARE(body.value("redemption_template_id").toInt(), 6);
        QCOMPARE(body.value("source").toString(), "meituan");
        QCOMPARE(body.value("dining_table_id").toInt(), 3);
    }

    void lookupVoucher()
    {
        PosRig rig;
        rig.started();
        // The template id and the order type sit in separate nested objects of the answer and are
        // gathered into one flat preview.
        rig.backend.enqueue("POST", base + "/redemption_records/lookup",
                            FakeAnswer::ok(QJsonObject{{"voucher_code", "MT123"},
                                                       {"template", QJsonObject{{"id", 6}}},
                                                       {"preview", QJsonObject{{"order_type", "DishOrder"}}}}));
        const auto preview = finish(rig.pos->rooms().lookupVoucher(" MT123 ", "meituan"));
        QVERIFY(preview);
        QCOMPARE(preview->templateId, 6);
        QCOMPARE(rig.backend.last().json().value("voucher_code").toString(), "MT123");
        // Looking a voucher up opens no order; that is left to the redemption.
        QVERIFY(!rig.pos->state().order);
    }
};

// Runs the tests on a core application without a GUI, which still supplies the event loop that the
// coroutines and delays need. The moc output is included below because the `Q_OBJECT` class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(PosMembersTest)
#include "tst_pos_members.moc"
