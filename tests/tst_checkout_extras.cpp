// The sheets of the order pane's member and room features as models without a window: points,
// coupons, consumption cards, room charges, vouchers and room service, over a real workbench
// against the fake back-end. What they show comes as tables of cases; what they send is read from
// the fake's request log.

#include "pos_rig.h"
#include "state/pos_members.h"
#include "state/pos_rooms.h"

#include "features/checkout/card_charge_sheet_model.h"
#include "features/checkout/coupon_sheet_model.h"
#include "features/checkout/points_sheet_model.h"
#include "features/checkout/room_charge_sheet_model.h"
#include "features/checkout/room_service_sheet_model.h"
#include "features/checkout/voucher_sheet_model.h"
#include "ui/snack_bar_service.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace PosPaths;

namespace {

// The fake's queues are keyed by the full path with base in front, while its log lines leave base
// out: an answer queued under kCouponCheck is logged as "POST /coupons/verify". Expected log lines
// in the tests are therefore written without base.
const QString kCardUsers = base + QStringLiteral("/dish_orders/search_card_users");
const QString kRooms = base + QStringLiteral("/dish_orders/search_rooms");
const QString kCouponCheck = base + QStringLiteral("/coupons/verify");
// Lookup and redemption are both POSTs and differ only in the path. The lookup merely previews,
// but writes() lists it too because it goes by the HTTP method.
const QString kVoucherLookup = base + QStringLiteral("/redemption_records/lookup");
const QString kVoucherRedeem = base + QStringLiteral("/redemption_records");

// Order 40, sent to the kitchen, with ¥36.50 still owed. Fields in extra are merged over these, so
// {"not_pay", 28.5} stands for the same order as it reads after a deduction of ¥8.00.
QJsonObject confirmedOrder(const QJsonObject &extra = {})
{
    return PosJson::with(PosJson::order(40, {{"status", "confirmed"}, {"not_pay", 36.5}}), extra);
}

// Cases are written as the back-end's JSON and go through DishOrder's own parser, so a table row
// can hold the order as a QJsonObject column and still feed a sheet built without a workbench.
DishOrder orderOf(const QJsonObject &json)
{
    return DishOrder::fromJson(json);
}

QJsonObject memberBlock(qint64 points)
{
    return {{"id", 501}, {"display_name", "张伟"}, {"member_point", points}};
}

// The type decides which extra fields matter: "remaining" for count and time cards, "bonus" for
// the balance of an "amount" card. A card with no extras has neither.
QJsonObject cardJson(qint64 id, const QString &type, const QJsonObject &extra = {})
{
    return PosJson::with({{"id", id}, {"card_name", type + "卡"}, {"card_type", type}}, extra);
}

// The phone in the answer is fixed at 13800138001 whatever number was searched. An empty name
// makes the sheet's holder line fall back to the phone alone.
QJsonObject holder(const QJsonArray &cards, const QString &name = "张伟")
{
    return {{"user_name", name}, {"phone", "13800138001"}, {"user_id", 9}, {"cards", cards}};
}

// The id given here is what the sheets later send as booking_room_order_id; the room number is
// only shown.
QJsonObject roomJson(qint64 id, const QString &number, const QString &name = "王先生", const QString &phone = "139")
{
    return {{"id", id}, {"room_number", number}, {"name", name}, {"phone", phone}};
}

// The answer carries "meituan" as its source even when the sheet's own source is still "internal".
// voucherRedeemsThePreview depends on that difference to show which of the two is sent.
QJsonObject voucherJson(const QString &code, bool needTable, const QJsonArray &items = {})
{
    return {{"voucher_code", code},
            {"source", "meituan"},
            {"template", QJsonObject{{"id", 6}, {"name", "双人套餐券"}}},
            {"preview",
             QJsonObject{
                 {"order_type", "DishOrder"}, {"total_fee", 88}, {"need_dining_table", needTable}, {"items", items}}}};
}

// The workbench with order 40 current (what the sheets were opened for), and the reloads that
// follow a write answered with empty lists.
struct ExtrasRig : PosRig
{
    // When the constructor returns, the request log is empty and order 40 is current. Tests count
    // requests from there, so an extra request made in here would shift indices such as
    // requests().at(1) and break the checks for a size of 0.
    explicit ExtrasRig(const QJsonObject &current = confirmedOrder())
    {
        started();
        // Set once started() is through: from here on a request with no queued answer gets an
        // empty list, so a test queues only the answers whose content it cares about.
        backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{}));
        adopt(current);
    }
    // Keeps the order of sending and drops the GETs, so a test can compare the exact list of
    // writes without counting the reloads that follow them. Lookups made by POST, such as the
    // coupon check, stay in the list.
    QStringList writes() const
    {
        QStringList out;
        for (const QString &line : log())
            if (!line.startsWith(QLatin1String("GET")))
                out << line;
        return out;
    }
};

// What a sheet shows of the order and the member's cards, by its property names.
QString shown(const QObject *sheet, const char *name)
{
    // Lets one test read sheets of different classes through a plain QObject. A property name the
    // sheet does not have gives an invalid variant and so an empty string, not an error; a
    // misspelt name looks like an empty text.
    return sheet->property(name).toString();
}

// One of the order's charge sheets for order 40 (待收 ¥2.00), made ready to send: a balance card
// with ¥1.00 typed, 100 of the member's points, a room with ¥1.00, a checked coupon.
std::unique_ptr<QObject> readySheet(ExtrasRig &rig, const QString &which)
{
    // Needs a current order in the rig, which the ExtrasRig constructor provides. The sheet is
    // built from a copy of it, so what it owes at first is the figure before any write.
    const DishOrder current = *rig.pos->state().order;
    if (which == QLatin1String("card")) {
        auto sheet = std::make_unique<CardChargeSheetModel>(rig.pos.get(), current);
        // The holder has a single balance card, which the lookup picks by itself, so no select()
        // follows. The amount has to be typed after the lookup, since that pick leaves the field
        // empty.
        rig.backend.enqueue("GET", kCardUsers, FakeAnswer::ok(holder({cardJson(2, "amount", {{"bonus", 320.5}})})));
        sheet->setPhoneText("13800138001");
        finish(sheet->lookUp());
        sheet->setAmountText("1.00");
        return sheet;
    }
    if (which == QLatin1String("points")) {
        auto sheet = std::make_unique<PointsSheetModel>(rig.pos.get(), current);
        // The 100 points match the figures of lostAnswerRedrawsTheSheet: a member with 1200 points
        // who reads back with 1100 has had this deduction, one who reads back with 1150 has not.
        sheet->setPointsText("100");
        return sheet;
    }
    if (which == QLatin1String("room")) {
        rig.backend.enqueue("GET", kRooms, FakeAnswer::ok(QJsonArray{roomJson(31, "808")}));
        // The room list belongs to the workbench and has to be read before the sheet can pick room
        // 31 from it.
        finish(rig.pos->rooms().refreshRooms());
        auto sheet = std::make_unique<RoomChargeSheetModel>(rig.pos.get(), current);
        sheet->select(31);
        sheet->setAmountText("1.00");
        return sheet;
    }
    // Whatever name is left ends up here, so a misspelt sheet name in a data row would quietly
    // test the coupon sheet. The coupon's discount of 1 takes the owed ¥2.00 to ¥1.00 when it goes
    // through.
    auto sheet = std::make_unique<CouponSheetModel>(rig.pos.get(), current);
    sheet->setCodeText("CP2026A");
    rig.backend.enqueue("POST", kCouponCheck, FakeAnswer::ok(QJsonObject{{"coupon_id", 31}, {"discount", 1}}));
    finish(sheet->check());
    return sheet;
}

// The sheets share no base class with a sending method: cards and rooms use send(), points and
// coupons submit(). An object of another class is passed over and the task ends without a request.
// The sheet must outlive the task, which holds a bare pointer to it.
QCoro::Task<> sendSheet(QObject *sheet)
{
    if (auto *card = qobject_cast<CardChargeSheetModel *>(sheet))
        co_await card->send();
    else if (auto *points = qobject_cast<PointsSheetModel *>(sheet))
        co_await points->submit();
    else if (auto *room = qobject_cast<RoomChargeSheetModel *>(sheet))
        co_await room->send();
    else if (auto *coupon = qobject_cast<CouponSheetModel *>(sheet))
        co_await coupon->submit();
}

} // namespace

// A slot ending in _data fills the table for the test of the same name, which then runs once per
// row, with init() before each run. Rigs and sheets are locals of the test, so no order or queue
// carries over from one row to the next; the snack bar is the state they share.
class CheckoutExtrasTest : public QObject
{
    Q_OBJECT
private slots:
    // The snack bar is one instance for the whole process. Hiding it first keeps a message from an
    // earlier test or row out of the next one.
    void init() { SnackBarService::instance()->hide(); }

    // ---- points ------------------------------------------------------------------------------

    void pointsTyped_data()
    {
        // "typed" is what goes into the field and "kept" the text left in it; "points" is the
        // number read from that text. They are checked apart because a text can be kept although
        // no number can be read from it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<QString>("label");
        QTest::newRow("opened with 0") << "0"
                                       << "0" << qint64(0) << "取消抵扣";
        // An emptied field stays empty instead of jumping back to "0", so the cashier can type a
        // new number, while the value counts as 0.
        QTest::newRow("emptied by hand") << ""
                                         << "" << qint64(0) << "取消抵扣";
        QTest::newRow("1200") << "1200"
                              << "1200" << qint64(1200) << "确认抵扣 1200 积分";
        QTest::newRow("letters are dropped") << "12ab3"
                                             << "123" << qint64(123) << "确认抵扣 123 积分";
        QTest::newRow("the largest 64-bit number")
            << "9223372036854775807"
            << "9223372036854775807" << qint64(9223372036854775807LL) << "确认抵扣 9223372036854775807 积分";
        // One more than a qint64 can hold. The digits stay in the field, but the number reads as 0
        // and the label turns to cancelling, so an overflow does not wrap into some other number
        // of points.
        QTest::newRow("2^63 is beyond it") << "9223372036854775808"
                                           << "9223372036854775808" << qint64(0) << "取消抵扣";
    }
    void pointsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(qint64, points);
        QFETCH(QString, label);
        // No workbench is needed here: the text, the number, the label and canConfirm() have to
        // work with a null notifier. The same holds for pointsMember.
        PointsSheetModel sheet(nullptr, orderOf(confirmedOrder()));
        QCOMPARE(sheet.pointsText(), "0");
        sheet.setPointsText(typed);
        QCOMPARE(sheet.pointsText(), kept);
        QCOMPARE(sheet.points(), points);
        QCOMPARE(sheet.confirmText(), label);
        // Holds for 0 as well: confirming 0 points is how a deduction is taken back, which is what
        // the label "取消抵扣" says.
        QVERIFY(sheet.canConfirm());
    }

    void pointsMember_data()
    {
        QTest::addColumn<QJsonObject>("order");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("available");
        QTest::addColumn<QString>("all");
        QTest::newRow("a member with 1200 points") << confirmedOrder({{"member", memberBlock(1200)}}) << "张伟"
                                                   << "可用积分 1200"
                                                   << "确认抵扣 1200 积分";
        // Without a member there is nothing to fill in, so "全部" leaves 0 points and the label
        // stays on cancelling.
        QTest::newRow("no member") << confirmedOrder() << "未挂会员"
                                   << "可用积分 0"
                                   << "取消抵扣";
    }
    void pointsMember()
    {
        QFETCH(QJsonObject, order);
        QFETCH(QString, name);
        QFETCH(QString, available);
        QFETCH(QString, all);
        PointsSheetModel sheet(nullptr, orderOf(order));
        QCOMPARE(sheet.owedNote(), "待收 ¥36.50");
        QCOMPARE(sheet.memberName(), name);
        QCOMPARE(sheet.availableText(), available);
        sheet.fillAll();
        QCOMPARE(sheet.confirmText(), all);
    }

    // Sent as typed and closed on the back-end's answer; a refusal (the workbench's or the
    // back-end's) keeps the sheet open with the points; "全部" and confirming wait while busy.
    void pointsSent()
    {
        ExtrasRig rig(confirmedOrder({{"member", memberBlock(1200)}}));
        PointsSheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        QSignalSpy done(&sheet, &PointsSheetModel::done);
        sheet.setPointsText("800");

        // An answer with code 1 is a refusal by the back-end, not a lost answer: its message
        // becomes the toast, and the sheet stays open with the 800 points for another try.
        rig.backend.enqueue("POST", order(40, "/deduct_points"), FakeAnswer::envelope(1, "超过单笔上限"));
        finish(sheet.submit());
        QCOMPARE(done.size(), 0);
        QCOMPARE(sheet.pointsText(), "800");
        QCOMPARE(rig.pos->state().toast, QStringLiteral("超过单笔上限"));

        // Held back for 60 ms so that the test can look at the sheet while the write is still
        // running. The figures fit together: 800 points take ¥8.00 off, from 36.50 to 28.50.
        rig.backend.enqueue("POST", order(40, "/deduct_points"),
                            FakeAnswer::ok(QJsonObject{{"points_deducted", 800}, {"not_pay", 28.5}}).after(60));
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(confirmedOrder({{"not_pay", 28.5}})));
        // Started but not yet awaited. QTRY_VERIFY turns the event loop until the workbench
        // reports busy, and the checks below fall into that window.
        auto running = sheet.submit();
        QTRY_VERIFY(rig.pos->busy());
        QVERIFY(!sheet.canConfirm());
        // Must be ignored while busy. If it worked, the field would jump to the member's 1200
        // points although 800 are on their way.
        sheet.fillAll();
        QCOMPARE(sheet.pointsText(), "800");
        finish(std::move(running));
        QCOMPARE(done.size(), 1);
        // Index 0 is the refused attempt, index 1 the accepted one; it still carries the 800 typed
        // before the refusal.
        QCOMPARE(rig.backend.requests().at(1).json().value("points").toInteger(), 800);
    }

    void pointsWithoutMemberAsksTheWorkbench()
    {
        ExtrasRig rig;
        PointsSheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        QSignalSpy done(&sheet, &PointsSheetModel::done);
        // The button is not switched off for want of a member. The workbench refuses with a toast
        // that tells the cashier what to do, and it does so before any request goes out.
        QVERIFY(sheet.canConfirm());
        finish(sheet.submit());
        QCOMPARE(rig.pos->state().toast, QStringLiteral("请先给本单挂上会员，再使用积分抵扣"));
        QCOMPARE(rig.backend.requests().size(), 0);
        QCOMPARE(done.size(), 0);
    }

    // A sheet sends nothing for an order that is no longer the current one.
    void sheetOfAnotherOrderSendsNothing()
    {
        ExtrasRig rig(confirmedOrder({{"member", memberBlock(1200)}}));
        PointsSheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        // Order 41 has a member too, so the missing member cannot be the reason that nothing is
        // sent. The sheet was built for order 40, and it is the change of the current order that
        // stops it, with a snack bar message instead of the workbench's toast.
        rig.adopt(PosJson::order(41, {{"status", "confirmed"}, {"member", memberBlock(50)}}));
        finish(sheet.submit());
        QCOMPARE(rig.backend.requests().size(), 0);
        QCOMPARE(SnackBarService::instance()->text(), QStringLiteral("本单已不是当前订单，请关闭后重新打开"));
    }

    // ---- coupons -----------------------------------------------------------------------------

    void couponPreview_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("label");
        QTest::newRow("every line")
            << QJsonObject{{"coupon_id", 3}, {"name", "满50减10"},         {"threshold", 50},
                           {"discount", 10}, {"expires_at", "2026-12-31"}, {"scope", "全部菜品"}}
            << "满50减10"
            << "满 ¥50.00 减 ¥10.00"
            << "有效期至 2026-12-31"
            << "适用范围 全部菜品"
            << "确认核销 -¥10.00";
        // Shows the fallbacks: a general name, a threshold of ¥0.00, and empty strings for expiry
        // and scope, not their labels with nothing behind them.
        QTest::newRow("no name, expiry or scope") << QJsonObject{{"coupon_id", 4}, {"discount", 5}} << "优惠券"
                                                  << "满 ¥0.00 减 ¥5.00"
                                                  << ""
                                                  << ""
                                                  << "确认核销 -¥5.00";
    }
    void couponPreview()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, name);
        QFETCH(QString, summary);
        QFETCH(QString, expiry);
        QFETCH(QString, scope);
        QFETCH(QString, label);
        ExtrasRig rig;
        CouponSheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        QCOMPARE(sheet.owedNote(), "待收 ¥36.50");
        // Until a check has succeeded there is no coupon id to redeem, so the label asks for the
        // check and confirming is off.
        QCOMPARE(sheet.confirmText(), "请先校验");
        QVERIFY(!sheet.canConfirm());
        // The blanks around the code are cut off before sending; a pasted or scanned code with
        // stray spaces is still found.
        sheet.setCodeText(" CP2026A ");
        rig.backend.enqueue("POST", kCouponCheck, FakeAnswer::ok(answer));
        finish(sheet.check());
        QCOMPARE(rig.backend.last().json().value("coupon_code").toString(), "CP2026A");
        QCOMPARE(sheet.previewName(), name);
        QCOMPARE(sheet.previewSummary(), summary);
        QCOMPARE(sheet.previewExpiry(), expiry);
        QCOMPARE(sheet.previewScope(), scope);
        QCOMPARE(sheet.confirmText(), label);
        QVERIFY(sheet.canConfirm());
    }

    // The code edited after the check: the previewed coupon is redeemed by its id. A refusal on a
    // pending order keeps the preview; a failed new check clears it.
    void couponRedeemsThePreview()
    {
        ExtrasRig rig;
        CouponSheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        QSignalSpy done(&sheet, &CouponSheetModel::done);
        sheet.setCodeText("CP2026A");
        rig.backend.enqueue("POST", kCouponCheck, FakeAnswer::ok(QJsonObject{{"coupon_id", 31}, {"discount", 10}}));
        finish(sheet.check());
        // Editing the code leaves the preview standing, unlike the card sheet, where editing the
        // phone drops the result. It is harmless here because the redemption goes by the previewed
        // coupon's id and not by the text.
        sheet.setCodeText("CP2026B");
        QVERIFY(sheet.hasPreview());
        rig.backend.enqueue("POST", order(40, "/redeem_coupon"), FakeAnswer::ok(QJsonObject{{"discount_amount", 10}}));
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(confirmedOrder({{"coupon_fee", 10}})));
        finish(sheet.submit());
        QCOMPARE(rig.writes(), QStringList({"POST /coupons/verify", "POST /dish_orders/40/redeem_coupon"}));
        // Index 0 is the check and index 1 the redemption. 31 is the id from the check's answer
        // for CP2026A, although the field now reads CP2026B.
        QCOMPARE(rig.backend.requests().at(1).json().value("coupon_id").toInteger(), 31);
        QCOMPARE(done.size(), 1);
    }

    void couponOnAPendingOrderIsRefused()
    {
        // The order is still pending, so the check may run and show its preview, but the workbench
        // turns the redemption down.
        ExtrasRig rig(PosJson::order(40, {{"status", "pending"}}));
        CouponSheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        QSignalSpy done(&sheet, &CouponSheetModel::done);
        rig.backend.enqueue("POST", kCouponCheck, FakeAnswer::ok(QJsonObject{{"coupon_id", 31}}));
        sheet.setCodeText("CP2026A");
        finish(sheet.check());
        finish(sheet.submit());
        QCOMPARE(rig.pos->state().toast, QStringLiteral("请先下单送厨再核销优惠券"));
        QVERIFY(sheet.hasPreview());
        QCOMPARE(done.size(), 0);

        // Blanks are refused before sending, and leave no preview.
        sheet.setCodeText("   ");
        finish(sheet.check());
        QCOMPARE(rig.pos->state().toast, QStringLiteral("请输入优惠券码"));
        QVERIFY(!sheet.hasPreview());
        // The one request is the first check. Neither the redemption of the pending order nor the
        // check of a blank code reached the back-end.
        QCOMPARE(rig.backend.requests().size(), 1);
    }

    // Lookups that preview: an answer that arrives after a newer lookup started is dropped.
    void lateLookupDropped_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::newRow("coupon check") << "coupon";
        QTest::newRow("voucher lookup") << "voucher";
    }
    // Both sheets are built in each run, but only the one named by the row is driven. The lambdas
    // choose the call, the answer and the preview, so both sheets go through the same steps.
    void lateLookupDropped()
    {
        QFETCH(QString, sheet);
        ExtrasRig rig;
        CouponSheetModel coupon(rig.pos.get(), *rig.pos->state().order);
        VoucherSheetModel voucher(rig.pos.get());
        const bool isCoupon = sheet == "coupon";
        const QString path = isCoupon ? kCouponCheck : kVoucherLookup;
        auto answer = [&](const QString &name) {
            return isCoupon
                       ? QJsonObject{{"coupon_id", 1}, {"name", name}}
                       : PosJson::with(voucherJson("X", false), {{"template", QJsonObject{{"id", 6}, {"name", name}}}});
        };
        auto check = [&] { return isCoupon ? coupon.check() : voucher.check(); };
        auto shown = [&] { return isCoupon ? coupon.previewName() : voucher.previewName(); };
        coupon.setCodeText("A");
        voucher.setCodeText("A");
        // The older lookup takes 200 ms and the newer one 20 ms, so the answers arrive in the
        // reverse order of the questions.
        rig.backend.enqueue("POST", path, FakeAnswer::ok(answer("旧")).after(200));
        rig.backend.enqueue("POST", path, FakeAnswer::ok(answer("新")).after(20));
        auto first = check();
        // The queued answers are handed out in order, so the first request has to be at the fake
        // before the second lookup starts. Otherwise the two could swap answers and the test would
        // prove nothing.
        QTRY_COMPARE(rig.backend.requests().size(), 1);
        auto second = check();
        finish(std::move(second));
        QCOMPARE(shown(), "新");
        // Now the old answer has come in as well. Without the check for a newer lookup it would
        // overwrite the preview, and the cashier would confirm something other than what was asked
        // for last.
        finish(std::move(first));
        QCOMPARE(shown(), "新");
    }

    // ---- consumption cards -------------------------------------------------------------------

    void cardRows_data()
    {
        // "balance" says whether the card needs an amount. In these rows that is true for the type
        // "amount" alone; the others are charged without one.
        QTest::addColumn<QJsonObject>("card");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("balance");
        QTest::newRow("times card with three uses")
            << cardJson(1, "times", {{"remaining", 3}}) << "次卡 · 剩 3 次" << false;
        QTest::newRow("balance card with an end date")
            << cardJson(2, "amount", {{"bonus", 320.5}, {"end_at", "2027-06-30"}})
            << "积分卡 · 余额 ¥320.50 · 有效期至 2027-06-30" << true;
        QTest::newRow("unused time card") << cardJson(3, "duration", {{"remaining", 1}}) << "时长卡 · 未使用" << false;
        // An unknown type is shown by its raw name, followed by the separator and nothing else, so
        // the card still appears in the list.
        QTest::newRow("a type the desk does not know") << cardJson(4, "gift") << "gift · " << false;
    }
    void cardRows()
    {
        QFETCH(QJsonObject, card);
        QFETCH(QString, subtitle);
        QFETCH(bool, balance);
        const UserCardOption option = UserCardOption::fromJson(card);
        QCOMPARE(CardChargeSheetModel::subtitleOf(option), subtitle);
        QCOMPARE(option.needsAmount(), balance);
    }

    // An earlier search is not shown; one balance card is picked at once with the amount left
    // empty, so confirming asks for it; tapping the card fills what is owed, but not over text.
    void cardSingleBalanceCard()
    {
        ExtrasRig rig;
        rig.backend.enqueue("GET", kCardUsers, FakeAnswer::ok(holder({cardJson(1, "times")})));
        // Made through the workbench before the sheet exists, so its result is already in the
        // shared state when the sheet opens. The sheet must start empty all the same, or it would
        // offer another customer's cards.
        finish(rig.pos->members().searchCards("13800138002"));
        QVERIFY(rig.pos->state().cardResult);
        CardChargeSheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        // Watches the model for the rest of the test and fails it when row signals and row counts
        // do not agree, as when rows are replaced without a reset.
        QAbstractItemModelTester tester(&sheet, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(sheet.emptyText(), "先查卡");
        QCOMPARE(sheet.rowCount(), 0);
        QCOMPARE(sheet.confirmText(), "请先选卡");

        rig.backend.enqueue("GET", kCardUsers, FakeAnswer::ok(holder({cardJson(2, "amount", {{"bonus", 50}})})));
        sheet.setPhoneText("13800138001");
        finish(sheet.lookUp());
        QCOMPARE(sheet.rowCount(), 1);
        QVERIFY(sheet.selected());
        QVERIFY(sheet.needsAmount());
        QCOMPARE(sheet.amountText(), "");
        QCOMPARE(sheet.confirmText(), "确认核销");
        QCOMPARE(sheet.holderLine(), "会员：张伟 13800138001");
        QSignalSpy refused(&sheet, &CardChargeSheetModel::refused);
        // The missing amount is reported by the refused signal and nothing is sent. The label
        // already reads "确认核销" at this point, so the message is what tells the cashier what is
        // lacking.
        sheet.confirm();
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.at(0).at(0).toString(), "积分卡需填写核销金额");
        QCOMPARE(rig.writes(), QStringList{});

        // The card was already picked by the lookup. Tapping it again fills the empty field with
        // the ¥36.50 owed; the second tap below finds "20" there and leaves it.
        sheet.select(2);
        QCOMPARE(sheet.amountText(), "36.50");
        sheet.setAmountText("20");
        sheet.select(2);
        QCOMPARE(sheet.amountText(), "20");
    }

    // A count card sends no amount, the phone of the search that found it, and closes the sheet.
    void cardChargeSent()
    {
        ExtrasRig rig;
        CardChargeSheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        QSignalSpy done(&sheet, &CardChargeSheetModel::done);
        rig.backend.enqueue("GET", kCardUsers,
                            FakeAnswer::ok(holder({cardJson(1, "times", {{"remaining", 3}}), cardJson(2, "amount")})));
        sheet.setPhoneText(" 13800138001 ");
        finish(sheet.lookUp());
        // With two cards found nothing is picked for the cashier; only a single balance card is.
        QVERIFY(!sheet.selected());
        QCOMPARE(sheet.rowCount(), 2);
        sheet.select(1);
        QVERIFY(!sheet.needsAmount());
        QCOMPARE(sheet.data(sheet.index(0), CardChargeSheetModel::SelectedRole).toBool(), true);
        // Blanks around the same number are still that number.
        sheet.setPhoneText("13800138001 ");
        QVERIFY(sheet.selected());
        rig.backend.enqueue("POST", order(40, "/card_charge"), FakeAnswer::ok(QJsonObject{{"not_pay", 20}}));
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(confirmedOrder({{"not_pay", 20}})));
        finish(sheet.send());
        // Index 0 is the search and index 1 the charge. The phone goes out without the blanks it
        // was typed with, and the amount key is absent, not sent as 0.
        const QJsonObject body = rig.backend.requests().at(1).json();
        QCOMPARE(body.value("phone").toString(), "13800138001");
        QCOMPARE(body.value("user_card_id").toInteger(), 1);
        QVERIFY(!body.contains("amount"));
        QCOMPARE(done.size(), 1);
    }

    // The phone edited after a search: the cards found are dropped, so a card is never charged
    // under another number. A new search clears the pick even when it finds the same cards.
    void cardPhoneEditedDropsTheResult()
    {
        ExtrasRig rig;
        CardChargeSheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        // Both searches answer with these same two cards, so the pick that is lost after the
        // second one is lost because of the search and not because card 2 has gone.
        const QJsonObject found = holder({cardJson(1, "times"), cardJson(2, "times")});
        rig.backend.enqueue("GET", kCardUsers, FakeAnswer::ok(found));
        sheet.setPhoneText("13800138001");
        finish(sheet.lookUp());
        sheet.select(2);
        QVERIFY(sheet.canConfirm());

        rig.backend.enqueue("GET", kCardUsers, FakeAnswer::ok(found));
        finish(sheet.lookUp());
        QVERIFY(!sheet.selected());
        sheet.select(2);

        // Takes effect on the edit itself, without waiting for a new search: the rows, the pick
        // and the right to confirm are gone at once.
        sheet.setPhoneText("13900139000");
        QVERIFY(!sheet.selected());
        QVERIFY(!sheet.canConfirm());
        QCOMPARE(sheet.rowCount(), 0);
        QCOMPARE(sheet.emptyText(), "先查卡");
        // Called directly, past the disabled button, to show that send() checks for a picked card
        // itself.
        finish(sheet.send());
        QCOMPARE(rig.writes(), QStringList{});
    }

    void cardHolderWithoutCards()
    {
        ExtrasRig rig;
        CardChargeSheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        // An empty card list is told apart from no search at all: the text says that this member
        // has no usable card, where an unsearched sheet says "先查卡".
        rig.backend.enqueue("GET", kCardUsers, FakeAnswer::ok(holder({}, "")));
        sheet.setPhoneText("13800138001");
        finish(sheet.lookUp());
        QCOMPARE(sheet.emptyText(), "该会员没有可核销的卡券");
        QCOMPARE(sheet.holderLine(), "会员：13800138001");
    }

    // ---- room charge -------------------------------------------------------------------------

    void roomChargeRules_data()
    {
        // "over" and "enabled" are separate because an amount can be unusable without being too
        // high: zero switches the button off but shows no limit line.
        QTest::addColumn<double>("owed");
        QTest::addColumn<bool>("pick");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("over");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("label");
        QTest::newRow("opened: no room yet") << 36.5 << false << "36.50" << false << false << "请先选房间";
        QTest::newRow("what is owed") << 36.5 << true << "36.50" << false << true << "确认挂账 ¥36.50";
        QTest::newRow("part of it") << 36.5 << true << "20" << false << true << "确认挂账 ¥20.00";
        // 36.5009 is 0.0009 above what is owed and passes, with a label that shows ¥36.50. The
        // next row is 0.01 above and is refused, so the tolerance is smaller than a fen.
        QTest::newRow("within the tolerance") << 36.5 << true << "36.5009" << false << true << "确认挂账 ¥36.50";
        QTest::newRow("a fen over") << 36.5 << true << "36.51" << true << false << "确认挂账 ¥36.51";
        QTest::newRow("zero") << 36.5 << true << "0" << false << false << "确认挂账 ¥0.00";
        // 0.001 shows as ¥0.00 and cannot be confirmed, while 0.01 in the next row can: the
        // smallest charge is one fen.
        QTest::newRow("less than a fen") << 36.5 << true << "0.001" << false << false << "确认挂账 ¥0.00";
        QTest::newRow("a fen") << 36.5 << true << "0.01" << false << true << "确认挂账 ¥0.01";
        // An empty field and one that is not a number both count as 0, so they are disabled
        // without being reported as over the limit.
        QTest::newRow("empty") << 36.5 << true << "" << false << false << "确认挂账 ¥0.00";
        QTest::newRow("not a number") << 36.5 << true << "abc" << false << false << "确认挂账 ¥0.00";
        // With nothing owed even one fen is over the limit, so a settled order cannot be charged
        // to a room.
        QTest::newRow("nothing owed: not a fen") << 0.0 << true << "0.01" << true << false << "确认挂账 ¥0.01";
    }
    void roomChargeRules()
    {
        QFETCH(double, owed);
        QFETCH(bool, pick);
        QFETCH(QString, amount);
        QFETCH(bool, over);
        QFETCH(bool, enabled);
        QFETCH(QString, label);
        ExtrasRig rig(confirmedOrder({{"not_pay", owed}}));
        rig.backend.enqueue("GET", kRooms, FakeAnswer::ok(QJsonArray{roomJson(31, "808")}));
        finish(rig.pos->rooms().refreshRooms());
        RoomChargeSheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        if (pick)
            sheet.select(31);
        // The sheet opens with the owed amount already filled in. A row with that same text leaves
        // the field untouched; the others type over it.
        if (amount != sheet.amountText())
            sheet.setAmountText(amount);
        QCOMPARE(sheet.overLimit(), over);
        QCOMPARE(sheet.limitLine(), over ? "挂账金额不能超过本单待收金额" : "");
        QCOMPARE(sheet.canConfirm(), enabled);
        QCOMPARE(sheet.confirmText(), label);
    }

    void roomTexts_data()
    {
        QTest::addColumn<QJsonObject>("room");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("number, guest and phone") << roomJson(1, "808", "王先生", "13900001111") << "808"
                                                 << "王先生 · 13900001111";
        // A room without a number takes the guest's name as its title, so no row is left with an
        // empty heading. The name then appears in the subtitle too.
        QTest::newRow("no number: the guest's name") << roomJson(2, "", "李女士", "139") << "李女士"
                                                     << "李女士 · 139";
        QTest::newRow("no phone") << roomJson(3, "605", "赵先生", "") << "605"
                                  << "赵先生";
    }
    void roomTexts()
    {
        QFETCH(QJsonObject, room);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        const RoomOption option = RoomOption::fromJson(room);
        QCOMPARE(RoomListModel::titleOf(option), title);
        QCOMPARE(RoomListModel::subtitleOf(option), subtitle);
    }

    // The pick is kept by id across "刷新" and dropped once the room is no longer listed, in both
    // room sheets; "刷新" cannot be pressed while a read runs.
    void roomPickAcrossRefresh_data()
    {
        QTest::addColumn<bool>("charge");
        QTest::newRow("room charge") << true;
        QTest::newRow("room service") << false;
    }
    void roomPickAcrossRefresh()
    {
        QFETCH(bool, charge);
        ExtrasRig rig;
        // Both sheets derive from RoomListModel, which holds the list, the pick and the refresh,
        // so one pointer to the base runs the same steps for each.
        std::unique_ptr<RoomListModel> sheet;
        if (charge)
            sheet = std::make_unique<RoomChargeSheetModel>(rig.pos.get(), *rig.pos->state().order);
        else
            sheet = std::make_unique<RoomServiceSheetModel>(rig.pos.get());
        QAbstractItemModelTester tester(sheet.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        rig.backend.enqueue("GET", kRooms, FakeAnswer::ok(QJsonArray{roomJson(31, "808"), roomJson(32, "1203")}));
        // refresh() returns while the read is still running, so loading() has to be true at once.
        // That is what blocks a second press.
        sheet->refresh();
        QVERIFY(sheet->loading());
        QVERIFY(!sheet->canRefresh());
        QTRY_VERIFY(!sheet->loading());
        sheet->select(32);
        QVERIFY(sheet->hasSelection());

        // Room 32 comes back with another guest. The pick stays on the id, and selected() must
        // give the new guest's name, not a copy kept from the time of picking.
        rig.backend.enqueue("GET", kRooms,
                            FakeAnswer::ok(QJsonArray{roomJson(30, "605"), roomJson(32, "1203", "新客人")}));
        finish(rig.pos->rooms().refreshRooms());
        QCOMPARE(sheet->selected()->name, "新客人");
        QCOMPARE(sheet->data(sheet->index(1), RoomListModel::SelectedRole).toBool(), true);

        // Room 32 is no longer listed. The pick must go and not slide to the room now in the list,
        // or the charge would land on a stranger's bill.
        rig.backend.enqueue("GET", kRooms, FakeAnswer::ok(QJsonArray{roomJson(30, "605")}));
        finish(rig.pos->rooms().refreshRooms());
        QVERIFY(!sheet->hasSelection());
        QCOMPARE(sheet->rowCount(), 1);

        // A failed read empties the list: nothing stays picked.
        sheet->select(30);
        rig.backend.enqueue("GET", kRooms, FakeAnswer::envelope(1, "酒店系统不可用"));
        finish(rig.pos->rooms().refreshRooms());
        QVERIFY(!sheet->hasSelection());
        QVERIFY(sheet->empty());
    }

    void roomChargeSent()
    {
        ExtrasRig rig;
        rig.backend.enqueue("GET", kRooms, FakeAnswer::ok(QJsonArray{roomJson(31, "808")}));
        finish(rig.pos->rooms().refreshRooms());
        RoomChargeSheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        QSignalSpy done(&sheet, &RoomChargeSheetModel::done);
        sheet.select(31);
        sheet.setAmountText("30");
        // After the refusal the room and the amount stay, so the second send() below needs no new
        // input. The accepted charge of 30 leaves 6.50 of the 36.50.
        rig.backend.enqueue("POST", order(40, "/room_charge"), FakeAnswer::envelope(1, "该房间已退房"));
        finish(sheet.send());
        QCOMPARE(done.size(), 0);
        QCOMPARE(rig.pos->state().toast, QStringLiteral("该房间已退房"));
        rig.backend.enqueue("POST", order(40, "/room_charge"), FakeAnswer::ok(QJsonObject{{"amount", 30}}));
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(confirmedOrder({{"not_pay", 6.5}})));
        finish(sheet.send());
        QCOMPARE(done.size(), 1);
        QCOMPARE(rig.writes(), QStringList(2, "POST /dish_orders/40/room_charge"));
        // Index 0 is the room list, 1 the refused charge and 2 the accepted one.
        const QJsonObject body = rig.backend.requests().at(2).json();
        QCOMPARE(body.value("booking_room_order_id").toInteger(), 31);
        // Looks at the raw bytes on purpose: once parsed, 30 and 30.0 are the same number, and the
        // check is that the amount is written with its decimal.
        QVERIFY2(rig.backend.requests().at(2).body.contains("\"amount\":30.0"), rig.backend.requests().at(2).body);
    }

    // ---- room service ------------------------------------------------------------------------

    void roomServiceOpened_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::addColumn<bool>("reused");
        QTest::addColumn<QString>("toast");
        QTest::newRow("a new order with a remark") << " 不放辣 " << false << "已为「808」开送餐单";
        // The back-end's "reused" flag decides the toast: an order already running for the room is
        // switched to and is not announced as new.
        QTest::newRow("blanks only: no remark, the running order") << "   " << true << "「808」已有送餐单，已切换过去";
    }
    void roomServiceOpened()
    {
        QFETCH(QString, remark);
        QFETCH(bool, reused);
        QFETCH(QString, toast);
        // A plain PosRig, since room service opens an order of its own and needs no current one.
        PosRig rig;
        rig.started();
        rig.backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{}));
        RoomServiceSheetModel sheet(rig.pos.get());
        QSignalSpy done(&sheet, &RoomServiceSheetModel::done);
        QCOMPARE(sheet.confirmText(), "请先选房间");
        QVERIFY(!sheet.canConfirm());
        rig.backend.enqueue("GET", kRooms, FakeAnswer::ok(QJsonArray{roomJson(31, "808")}));
        finish(rig.pos->rooms().refreshRooms());
        sheet.select(31);
        sheet.setRemarkText(remark);
        QCOMPARE(sheet.confirmText(), "开送餐单");
        rig.backend.enqueue("POST", orders,
                            FakeAnswer::ok(PosJson::order(90, {{"order_type", "room_service"}, {"reused", reused}})));
        finish(sheet.send());
        QCOMPARE(done.size(), 1);
        const QJsonObject body = rig.backend.requests().at(1).json();
        QCOMPARE(body.value("booking_room_order_id").toInteger(), 31);
        // The key is left out when the remark is blank after trimming; an empty string is not sent
        // in its place. " 不放辣 " goes out as "不放辣".
        QCOMPARE(body.contains("remark"), !remark.trimmed().isEmpty());
        if (body.contains("remark"))
            QCOMPARE(body.value("remark").toString(), "不放辣");
        QCOMPARE(rig.pos->state().toast, toast);
        // The order from the answer, 90, becomes the current one, whether it was newly opened or
        // already running.
        QCOMPARE(rig.pos->state().order->id, 90);
    }

    // ---- a charge whose answer is lost ---------------------------------------------------------

    // The charge reached the back-end, its answer never came (the workbench reads the order once,
    // the sheet once more for itself). The sheet draws what it owes (and the member's points, the
    // card's balance) from its own read: shown charged, it ends as done and says so; not shown, it
    // offers its confirm on the new figures with the notice; with the read failing as well, it
    // offers none and says where to look.
    void lostAnswerRedrawsTheSheet_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeAnswer>("reread");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("canConfirm");
        QTest::addColumn<QString>("owed");
        QTest::addColumn<QString>("notice");
        const QString redrawn = "上面已是重新读取的数字";
        // One answer carries both figures that can betray the write, the amount owed and the
        // member's points.
        const auto orderAt = [](double notPay, qint64 points) {
            return FakeAnswer::ok(confirmedOrder({{"not_pay", notPay}, {"member", memberBlock(points)}}));
        };
        // Code 1 on the rereads means the read itself is refused, so the sheet learns nothing
        // about the charge and keeps its old ¥2.00.
        const FakeAnswer broken = FakeAnswer::envelope(1, "服务繁忙");
        struct Sheet
        {
            const char *name;
            const char *path;
            // What is owed after a change that is not this write (a charge by amount shows as its
            // amount; points and coupons as any change).
            double otherChange;
            // The word the notice must contain when the reread fails, that is, where the cashier
            // can find out whether the charge went through.
            const char *lookHere;
        };
        // ¥2.00 is owed at first and the card and room charges are for ¥1.00. Reading 1.50 means
        // someone else paid 0.50, so the charge is not taken as done. Points and coupons accept
        // any change as theirs, so their case has to stay at 2.00.
        const QList<Sheet> sheets{{"card", "/card_charge", 1.5, "收款记录"},
                                  {"points", "/deduct_points", 2.0, "历史订单"},
                                  {"room", "/room_charge", 1.5, "收款记录"},
                                  {"coupon", "/redeem_coupon", 2.0, "历史订单"}};
        for (const Sheet &sheet : sheets) {
            const QString name = QString::fromLatin1(sheet.name);
            // 2.00 less 1.00 leaves 1.00, and 1200 points less 100 leave 1100. The last three
            // columns are not compared in these rows, because the test ends once the sheet is
            // done.
            QTest::addRow("%s: went through", sheet.name)
                << name << sheet.path << orderAt(1.0, 1100) << true << false << "待收 ¥1.00"
                << "";
            QTest::addRow("%s: not shown", sheet.name)
                << name << sheet.path << orderAt(sheet.otherChange, 1150) << false << true
                << QStringLiteral("待收 ¥%1").arg(sheet.otherChange, 0, 'f', 2) << redrawn;
            QTest::addRow("%s: the read fails", sheet.name)
                << name << sheet.path << broken << false << false << "待收 ¥2.00" << sheet.lookHere;
        }
    }
    void lostAnswerRedrawsTheSheet()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, path);
        QFETCH(FakeAnswer, reread);
        QFETCH(bool, done);
        QFETCH(bool, canConfirm);
        QFETCH(QString, owed);
        QFETCH(QString, notice);
        ExtrasRig rig(confirmedOrder({{"not_pay", 2}, {"member", memberBlock(1200)}}));
        const std::unique_ptr<QObject> model = readySheet(rig, sheet);
        // The model is known only as a QObject here, so the signal is named by its string; each of
        // the four sheets has a done().
        QSignalSpy closed(model.get(), SIGNAL(done()));
        QVERIFY(model->property("canConfirm").toBool());
        // The request is logged but gets no answer, which leaves the desk unable to tell a charge
        // that was booked from one that was not.
        rig.backend.enqueue("POST", order(40, path), FakeAnswer::drop());
        rig.backend.enqueue("GET", order(40), reread);
        rig.backend.enqueue("GET", order(40), reread);
        // The card holder's cards as the back-end holds them after it.
        rig.backend.enqueue("GET", kCardUsers, FakeAnswer::ok(holder({cardJson(2, "amount", {{"bonus", 300}})})));
        // The history grows with the process, so the place is noted and only messages added after
        // it are looked at.
        const qsizetype said = SnackBarService::instance()->history().size();
        finish(sendSheet(model.get()));

        // Exactly one write to the order: a lost answer must not make the desk send the charge
        // again. The filter leaves out the coupon check, which is a POST to another path.
        QCOMPARE(rig.writes().filter("POST /dish_orders/"), QStringList{"POST /dish_orders/40" + path});
        QCOMPARE(closed.size(), done ? 1 : 0);
        if (done) {
            const QStringList told = SnackBarService::instance()->history().mid(said);
            QVERIFY2(!told.isEmpty() && told.last().contains("重新读取后确认已"), qPrintable(told.join(" | ")));
            return;
        }
        QCOMPARE(shown(model.get(), "owedNote"), owed);
        QCOMPARE(model->property("canConfirm").toBool(), canConfirm);
        QVERIFY2(shown(model.get(), "notice").contains(notice), qPrintable(shown(model.get(), "notice")));
        // 1150 is neither the 1200 the sheet opened with nor the 1100 of a completed deduction, so
        // it can only come from the sheet's own read.
        if (sheet == QLatin1String("points") && canConfirm)
            QCOMPARE(shown(model.get(), "availableText"), "可用积分 1150");
        if (sheet == QLatin1String("card") && canConfirm) {
            // The cast holds because readySheet() builds this class for "card". The balance has
            // moved from 320.50 to 300.00, which shows that the cards were looked up again along
            // with the order.
            auto *cards = static_cast<CardChargeSheetModel *>(model.get());
            QCOMPARE(cards->data(cards->index(0), CardChargeSheetModel::SubtitleRole).toString(),
                     "积分卡 · 余额 ¥300.00");
        }
    }

    // ---- vouchers ----------------------------------------------------------------------------

    // Tables switched off are not offered; a dine-in voucher waits for a table; a source change
    // drops the preview and keeps the table, a new lookup drops both.
    void voucherTables()
    {
        PosRig rig;
        // Of the four tables only the disabled one is left out, which gives three rows with A03 at
        // index 1. Tables in use or being cleaned are still offered.
        rig.started({PosJson::table(1, "A01"), PosJson::table(2, "C02", "disable"), PosJson::table(3, "A03", "using"),
                     PosJson::table(4, "A04", "cleaning")});
        VoucherSheetModel sheet(rig.pos.get());
        QAbstractItemModelTester tester(&sheet, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(sheet.rowCount(), 3);
        QCOMPARE(sheet.data(sheet.index(1), VoucherSheetModel::NameRole).toString(), "A03");
        QCOMPARE(sheet.source(), "internal");
        QCOMPARE(sheet.confirmText(), "请先查券");

        sheet.setCodeText("MT88886666");
        sheet.setSource("meituan");
        rig.backend.enqueue("POST", kVoucherLookup, FakeAnswer::ok(voucherJson("MT88886666", true)));
        finish(sheet.check());
        QCOMPARE(rig.backend.last().json().value("source").toString(), "meituan");
        QVERIFY(sheet.needsTable());
        QCOMPARE(sheet.confirmText(), "确认核销");
        QVERIFY(!sheet.canConfirm());
        // Table 2 is the disabled one. Picking it by id does nothing, although it is not in the
        // list to be tapped.
        sheet.pickTable(2);
        QVERIFY(!sheet.canConfirm());
        // Picked twice on purpose: a second tap on the same table keeps it and does not take the
        // pick back.
        sheet.pickTable(3);
        sheet.pickTable(3);
        QVERIFY(sheet.canConfirm());
        QCOMPARE(sheet.data(sheet.index(1), VoucherSheetModel::PickedRole).toBool(), true);

        sheet.setSource("douyin");
        QVERIFY(!sheet.hasPreview());
        QCOMPARE(sheet.tableId(), std::optional<qint64>(3));
        rig.backend.enqueue("POST", kVoucherLookup, FakeAnswer::ok(voucherJson("MT88886666", true)));
        finish(sheet.check());
        // The new voucher needs a table again, and the old pick does not count for it, so the
        // cashier has to choose before confirming.
        QVERIFY(!sheet.tableId());
        QVERIFY(!sheet.canConfirm());
    }

    void voucherPreviewTexts()
    {
        PosRig rig;
        rig.started();
        VoucherSheetModel sheet(rig.pos.get());
        sheet.setCodeText("DY12345678");
        rig.backend.enqueue(
            "POST", kVoucherLookup,
            FakeAnswer::ok(
                voucherJson("DY12345678", false, {QJsonObject{{"name", "宫保鸡丁"}, {"quantity", 2}, {"price", 14}}})));
        finish(sheet.check());
        QCOMPARE(sheet.previewName(), "双人套餐券");
        QCOMPARE(sheet.previewTotal(), "订单金额 ¥88.00");
        // The price is shown as the back-end gives it, 14.00, not multiplied by the quantity of 2.
        // No table is needed for this voucher, so it can be confirmed straight away.
        QCOMPARE(sheet.itemLines(), QStringList{"宫保鸡丁 × 2  ¥14.00"});
        QVERIFY(sheet.canConfirm());

        // A template without a name falls back to "券码", and the dishes of the previous voucher
        // must be gone from the lines.
        rig.backend.enqueue("POST", kVoucherLookup,
                            FakeAnswer::ok(PosJson::with(voucherJson("X", false), {{"template", QJsonObject{}}})));
        finish(sheet.check());
        QCOMPARE(sheet.previewName(), "券码");
        QCOMPARE(sheet.itemLines(), QStringList{});
    }

    // The code edited after the lookup: the previewed voucher is redeemed (its own code, template
    // and source), and the order it makes becomes the current one.
    void voucherRedeemsThePreview()
    {
        PosRig rig;
        rig.started();
        rig.backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{}));
        VoucherSheetModel sheet(rig.pos.get());
        QSignalSpy done(&sheet, &VoucherSheetModel::done);
        sheet.setCodeText("DY12345678");
        rig.backend.enqueue("POST", kVoucherLookup, FakeAnswer::ok(voucherJson("DY12345678", false)));
        finish(sheet.check());
        // Changed after the lookup: if the field were sent, the back-end would redeem a voucher
        // the cashier has not seen.
        sheet.setCodeText("OTHER");
        rig.backend.enqueue("POST", kVoucherRedeem, FakeAnswer::ok(QJsonObject{{"order_id", 77}, {"total_fee", 88}}));
        rig.backend.enqueue("GET", order(77), FakeAnswer::ok(PosJson::order(77)));
        finish(sheet.send());
        const QJsonObject body = rig.backend.requests().at(1).json();
        QCOMPARE(body.value("voucher_code").toString(), "DY12345678");
        // Taken from the lookup's answer; the sheet's own source was left at "internal".
        QCOMPARE(body.value("source").toString(), "meituan");
        QCOMPARE(body.value("redemption_template_id").toInteger(), 6);
        QCOMPARE(done.size(), 1);
        QCOMPARE(rig.pos->state().order->id, 77);
        QCOMPARE(rig.pos->state().toast, QStringLiteral("券码已核销，生成订单 88.00 元"));
    }

    // A redemption whose answer is lost may have used the voucher and made its order: the sheet
    // sends the cashier to the order history, which lists that order, and offers no confirm until
    // the code is looked up again.
    void voucherWhoseAnswerIsLost()
    {
        PosRig rig;
        rig.started();
        rig.backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{}));
        VoucherSheetModel sheet(rig.pos.get());
        sheet.setCodeText("DY12345678");
        rig.backend.enqueue("POST", kVoucherLookup, FakeAnswer::ok(voucherJson("DY12345678", false)));
        finish(sheet.check());
        rig.backend.enqueue("POST", kVoucherRedeem, FakeAnswer::drop());
        finish(sheet.send());
        // The toast is optional. With value_or a missing one becomes an empty text, so the check
        // below fails with a message where a plain dereference would be undefined.
        const QString toast = rig.pos->state().toast.value_or(QString());
        QVERIFY2(toast.contains("「历史订单」") && !toast.contains("挂单"), qPrintable(toast));
        QVERIFY(!sheet.canConfirm());
        QCOMPARE(sheet.property("notice").toString(), "没收到核销结果：请到「历史订单」里核对，不要直接重新核销");
        // A fresh lookup tells whether the voucher can still be used. Once it succeeds, the notice
        // goes and confirming is offered again.
        rig.backend.enqueue("POST", kVoucherLookup, FakeAnswer::ok(voucherJson("DY12345678", false)));
        finish(sheet.check());
        QVERIFY(sheet.canConfirm());
        QCOMPARE(sheet.property("notice").toString(), "");
    }
};

// The application object is made first and outlives the test, because the waits in the tests need
// its event loop. The exit code is that of qExec, 0 when no test failed.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    CheckoutExtrasTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_checkout_extras.moc"
