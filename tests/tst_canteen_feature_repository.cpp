// Requests of the shop's optional features: exact method, path, query and body, and the reading
// of the answer, including "data" that is none or of another kind.

#include "data/repositories/canteen_feature_repository.h"

#include "repository_rig.h"

#include <QJsonArray>
#include <QTest>

using Repo = CanteenFeatureRepository;
using Op = RepositoryOp<Repo>;
// Lets an Op travel in a QVariant, and so in a column of test data. It stands at global scope,
// outside any namespace, as the macro requires.
Q_DECLARE_METATYPE(Op)

class TestCanteenFeatureRepository : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this with operations() by the _data suffix and calls it first, so renaming one
    // of the two without the other would leave the test without its rows.
    void operations_data();
    // Runs once for each row added in operations_data(), so a new case needs a row there and no
    // new slot.
    void operations() { checkRepositoryRow<Repo>(); }
};

namespace {

// kOrder is built from kBase when the program starts. Within one source file such constants are
// initialised in the order they are written, so kBase has to stay first.
const QString kBase = QStringLiteral("/api/merchant/canteen/v1");
const QString kOrder = kBase + QStringLiteral("/dish_orders/7");

} // namespace

// Each row gives a name, the call to make, the expected method and path, the answer to feed back,
// the expected query and body, and the text the call should end in. An Op boils its result down to
// that text, so results of different types can share one table.
void TestCanteenFeatureRepository::operations_data()
{
    // Qt Test needs the columns to exist before the first row is added.
    addRepositoryColumns<Repo>();
    const QByteArray post("POST");

    // The Ops capture nothing and hold their arguments as literals. They run after this function
    // has returned, so a reference to one of its locals would dangle by then. The two flags print
    // as 1 or 0, because arg() takes a bool as an integer.
    const Op features{[](Repo &r) -> QCoro::Task<QString> {
        const ShopFeatures f = co_await r.shopFeatures();
        co_return QStringLiteral("card %1, manual %2, default %3")
            .arg(f.cardChargeEnabled)
            .arg(f.posManualPayEnabled)
            .arg(f.posDefaultPaymentMethod);
    }};
    const QString featuresPath = kBase + QStringLiteral("/shop_features");
    // The answer leaves out the flag for manual payment, and 1 is still expected: a missing key
    // keeps its default even when other keys are present.
    addRepositoryRow(
        "shopFeatures", features, "GET", featuresPath,
        FakeAnswer::ok(QJsonObject{{"card_charge_enabled", true}, {"pos_default_payment_method", "wxpay"}}), {}, {},
        QStringLiteral("card 1, manual 1, default wxpay"));
    addRepositoryRow("shopFeatures: no data gives the defaults", features, "GET", featuresPath, FakeAnswer::ok(), {},
                     {}, QStringLiteral("card 0, manual 1, default cash"));
    // An empty list is not the same as no data. The Op cannot produce this text itself; it names
    // the error that reading the answer should end in.
    addRepositoryRow("shopFeatures: a list as data is malformed", features, "GET", featuresPath,
                     FakeAnswer::ok(QJsonArray{}), {}, {}, QStringLiteral("ModelReadError"));

    // The coupon code has a space inside, which must reach the body unchanged. An empty result is
    // turned into "none", so that it can be told from a coupon.
    const Op verify{[](Repo &r) -> QCoro::Task<QString> {
        const auto preview = co_await r.verifyCoupon(QStringLiteral("CP 88"), 50);
        co_return preview ? QStringLiteral("coupon %1").arg(preview->couponId) : QStringLiteral("none");
    }};
    const QString verifyPath = kBase + QStringLiteral("/coupons/verify");
    // The amount is passed as the whole number 50 but must be written as 50.0. The body is matched
    // exactly, so this form counts.
    const QByteArray verifyBody(R"({"coupon_code":"CP 88","order_amount":50.0})");
    addRepositoryRow("verifyCoupon: a write, the amount with a fraction part", verify, post, verifyPath,
                     FakeAnswer::ok(QJsonObject{{"coupon_id", 31}}), {}, verifyBody, QStringLiteral("coupon 31"));
    // Here missing data is a valid outcome, an empty optional, and not a set of defaults as for
    // shopFeatures.
    addRepositoryRow("verifyCoupon: no data is none", verify, post, verifyPath, FakeAnswer::ok(), {}, verifyBody,
                     QStringLiteral("none"));
    addRepositoryRow("verifyCoupon: a text as data is malformed", verify, post, verifyPath, FakeAnswer::ok("ok"), {},
                     verifyBody, QStringLiteral("ModelReadError"));
    // The order id 7 goes into the path and the coupon id 31 into the body.
    const Op redeemCoupon{[](Repo &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("discount %1").arg((co_await r.redeemCoupon(7, 31)).discountAmount);
    }};
    addRepositoryRow("redeemCoupon", redeemCoupon, post, kOrder + QStringLiteral("/redeem_coupon"),
                     FakeAnswer::ok(QJsonObject{{"discount_amount", 5}}), {}, R"({"coupon_id":31})",
                     QStringLiteral("discount 5"));
    addRepositoryRow("redeemCoupon: an amount as text", redeemCoupon, post, kOrder + QStringLiteral("/redeem_coupon"),
                     FakeAnswer::ok(QJsonObject{{"discount_amount", "2.5"}}), {}, R"({"coupon_id":31})",
                     QStringLiteral("discount 2.5"));
    // Amounts are read leniently: "2.5" in the row above becomes 2.5, and "-" becomes 0 without an
    // error. The strict check concerns the kind of "data" as a whole.
    addRepositoryRow("redeemCoupon: a text that is no number counts as 0", redeemCoupon, post,
                     kOrder + QStringLiteral("/redeem_coupon"), FakeAnswer::ok(QJsonObject{{"discount_amount", "-"}}),
                     {}, R"({"coupon_id":31})", QStringLiteral("discount 0"));
    const Op templates{[](Repo &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("templates ") + idsOf(co_await r.couponTemplates());
    }};
    // The null between the two objects is skipped and does not fail the list, so ids 2 and 3
    // remain. Page 1 and size 50 come from the repository, as the Op passes neither.
    addRepositoryRow("couponTemplates: page size under \"size\", object entries only", templates, "GET",
                     kBase + QStringLiteral("/coupon_templates"),
                     FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 2}}, QJsonValue::Null, QJsonObject{{"id", 3}}}),
                     "page=1&size=50", {}, QStringLiteral("templates 2,3"));
    // The template id 2 ends up in the path, the member ids in the body. The "msg " prefix keeps a
    // row with an empty message from expecting an entirely empty text.
    const Op grant{[](Repo &r) -> QCoro::Task<QString> {
        QList<qint64> members; // no braced list inside a coroutine: g++ 12 rejects it
        members << 88 << 89;
        co_return QStringLiteral("msg ") + co_await r.batchSendCoupon(2, members);
    }};
    const QString grantPath = kBase + QStringLiteral("/coupon_templates/2/batch_send");
    addRepositoryRow("batchSendCoupon: the data's msg", grant, post, grantPath,
                     FakeAnswer::ok(QJsonObject{{"msg", "已发放 2 张"}}), {}, R"({"user_weixin_ids":[88,89]})",
                     QStringLiteral("msg 已发放 2 张"));
    addRepositoryRow("batchSendCoupon: no msg gives empty", grant, post, grantPath,
                     FakeAnswer::ok(QJsonObject{{"sent", 2}}), {}, R"({"user_weixin_ids":[88,89]})",
                     QStringLiteral("msg "));

    const Op cardUsers{[](Repo &r) -> QCoro::Task<QString> {
        const CardQueryResult found = co_await r.searchCardUsers(QStringLiteral("138 0013"));
        co_return QStringLiteral("user %1 with %2 cards").arg(found.userId).arg(found.cards.size());
    }};
    // The last segment stands where kOrder has its order id, so this path must be built from the
    // fixed word and not from a number.
    const QString cardUsersPath = kBase + QStringLiteral("/dish_orders/search_card_users");
    // The space inside the phone number is kept and encoded as %20.
    addRepositoryRow("searchCardUsers: literal route, phone unchanged", cardUsers, "GET", cardUsersPath,
                     FakeAnswer::ok(QJsonObject{{"user_id", 41}, {"cards", QJsonArray{QJsonObject{{"id", 1}}}}}),
                     "phone=138%200013", {}, QStringLiteral("user 41 with 1 cards"));
    // The same empty answer that gives shopFeatures its defaults is an error here, so a caller can
    // tell a broken answer from a user without cards.
    addRepositoryRow("searchCardUsers: null data is malformed", cardUsers, "GET", cardUsersPath, FakeAnswer::ok(),
                     "phone=138%200013", {}, QStringLiteral("ModelReadError"));
    const QString chargePath = kOrder + QStringLiteral("/card_charge");
    const Op cardCharge{[](Repo &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("not pay %1")
            .arg((co_await r.cardCharge(7, QStringLiteral("13800138000"), 5, 30)).notPay);
    }};
    // Leaves out the last argument. The expected body then has no "amount" key at all, neither
    // null nor 0.
    const Op cardChargeWhole{[](Repo &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("not pay %1").arg((co_await r.cardCharge(7, QStringLiteral("13800138000"), 5)).notPay);
    }};
    addRepositoryRow("cardCharge: with an amount", cardCharge, post, chargePath,
                     FakeAnswer::ok(QJsonObject{{"not_pay", 12.5}}), {},
                     R"({"phone":"13800138000","user_card_id":5,"amount":30.0})", QStringLiteral("not pay 12.5"));
    addRepositoryRow("cardCharge: without an amount, null data owes 0", cardChargeWhole, post, chargePath,
                     FakeAnswer::ok(), {}, R"({"phone":"13800138000","user_card_id":5})", QStringLiteral("not pay 0"));

    const QString pointsPath = kBase + QStringLiteral("/dish_point_records");
    const Op memberPoints{[](Repo &r) -> QCoro::Task<QString> {
        const PointRecordPage page = co_await r.dishPointRecords(88, QStringLiteral("spend"), 3);
        co_return QStringLiteral("%1 records of %2").arg(page.items.size()).arg(page.total);
    }};
    // Uses json() because total_count sits beside "data", not inside it. The entry 1 is no object
    // and is dropped, which leaves one record, while the total of 45 is taken from the answer and
    // not counted.
    addRepositoryRow(
        "dishPointRecords: member and type", memberPoints, "GET", pointsPath,
        FakeAnswer::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"points", -20}}, 1}}, {"total_count", 45}}),
        "user_weixin_id=88&change_type=spend&page=3&size=20", {}, QStringLiteral("1 records of 45"));
    // No member and an empty type must each remove their key from the query, not send it with an
    // empty value.
    const Op allPoints{[](Repo &r) -> QCoro::Task<QString> {
        const PointRecordPage page = co_await r.dishPointRecords(std::nullopt, QString(), 1);
        co_return QStringLiteral("%1 records of %2").arg(page.items.size()).arg(page.total);
    }};
    // Empty objects still count as records. No total is passed with this answer, and the number of
    // entries, 2, is expected in its place.
    addRepositoryRow("dishPointRecords: all members and types", allPoints, "GET", pointsPath,
                     FakeAnswer::ok(QJsonArray{QJsonObject{}, QJsonObject{}}), "page=1&size=20", {},
                     QStringLiteral("2 records of 2"));
    const Op deduct{[](Repo &r) -> QCoro::Task<QString> {
        const PointsDeductionResult result = co_await r.deductPoints(7, 0);
        co_return QStringLiteral("deducted %1, owed %2").arg(result.pointsDeducted).arg(result.notPay);
    }};
    const QString deductPath = kOrder + QStringLiteral("/deduct_points");
    // The 0 has to be sent explicitly. Treating it as "nothing given" and dropping the key would
    // lose the cancellation.
    addRepositoryRow("deductPoints: 0 cancels", deduct, post, deductPath,
                     FakeAnswer::ok(QJsonObject{{"points_deducted", 0}, {"not_pay", 38.5}}), {}, R"({"points":0})",
                     QStringLiteral("deducted 0, owed 38.5"));
    addRepositoryRow("deductPoints: no data gives the defaults", deduct, post, deductPath, FakeAnswer::noContent(), {},
                     R"({"points":0})", QStringLiteral("deducted 0, owed 0"));

    const Op rooms{
        [](Repo &r) -> QCoro::Task<QString> { co_return QStringLiteral("rooms ") + idsOf(co_await r.searchRooms()); }};
    const QString roomsPath = kBase + QStringLiteral("/dish_orders/search_rooms");
    addRepositoryRow("searchRooms: literal route, object entries only", rooms, "GET", roomsPath,
                     FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 301}, {"room_number", "808"}}, "x"}), {}, {},
                     QStringLiteral("rooms 301"));
    // This list is read leniently: an object where a list belongs gives no rooms instead of
    // ModelReadError, so just the prefix is left.
    addRepositoryRow("searchRooms: an object as data gives none", rooms, "GET", roomsPath,
                     FakeAnswer::ok(QJsonObject{{"id", 301}}), {}, {}, QStringLiteral("rooms "));
    // In the body the booking id stays a whole number, 301, while the amount 88 is written as
    // 88.0.
    const Op roomCharge{[](Repo &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("charged %1").arg((co_await r.roomCharge(7, 301, 88)).amount);
    }};
    addRepositoryRow("roomCharge", roomCharge, post, kOrder + QStringLiteral("/room_charge"),
                     FakeAnswer::ok(QJsonObject{{"amount", 88}}), {}, R"({"booking_room_order_id":301,"amount":88.0})",
                     QStringLiteral("charged 88"));

    // The remark is two spaces, which must count as no remark. The " reused" suffix appears only
    // when the flag was read as true.
    const Op roomService{[](Repo &r) -> QCoro::Task<QString> {
        const RoomServiceResult result = co_await r.createRoomServiceOrder(301, QStringLiteral("  "));
        co_return QStringLiteral("order %1%2")
            .arg(result.order.id)
            .arg(result.reused ? QStringLiteral(" reused") : QString());
    }};
    const QString orders = kBase + QStringLiteral("/dish_orders");
    // The order's id and the reused flag are read from the same flat object.
    addRepositoryRow("createRoomServiceOrder: no sub-shop, a blank remark left out", roomService, post, orders,
                     FakeAnswer::ok(QJsonObject{{"id", 9}, {"reused", true}}), {},
                     R"({"order_type":"room_service","booking_room_order_id":301})", QStringLiteral("order 9 reused"));
    const Op roomServiceRemark{[](Repo &r) -> QCoro::Task<QString> {
        const RoomServiceResult result = co_await r.createRoomServiceOrder(301, QStringLiteral(" 送到门口 "));
        co_return QStringLiteral("order %1%2")
            .arg(result.order.id)
            .arg(result.reused ? QStringLiteral(" reused") : QString());
    }};
    // The number 1 does not count as true, so the suffix is missing. Spaces around the remark go,
    // the text itself stays.
    addRepositoryRow("createRoomServiceOrder: remark trimmed, reused only for true", roomServiceRemark, post, orders,
                     FakeAnswer::ok(QJsonObject{{"id", 10}, {"reused", 1}}), {},
                     R"({"order_type":"room_service","booking_room_order_id":301,"remark":"送到门口"})",
                     QStringLiteral("order 10"));
    addRepositoryRow("createRoomServiceOrder: null data is malformed", roomService, post, orders, FakeAnswer::ok(), {},
                     R"({"order_type":"room_service","booking_room_order_id":301})", QStringLiteral("ModelReadError"));

    const Op lookup{[](Repo &r) -> QCoro::Task<QString> {
        const auto preview = co_await r.lookupVoucher(QStringLiteral("MT-001"), QStringLiteral("meituan"));
        co_return preview ? QStringLiteral("template %1").arg(preview->templateId) : QStringLiteral("none");
    }};
    const QString lookupPath = kBase + QStringLiteral("/redemption_records/lookup");
    const QByteArray lookupBody(R"({"voucher_code":"MT-001","source":"meituan"})");
    // The id is nested one level down, inside "template".
    addRepositoryRow("lookupVoucher", lookup, post, lookupPath,
                     FakeAnswer::ok(QJsonObject{{"template", QJsonObject{{"id", 4}}}}), {}, lookupBody,
                     QStringLiteral("template 4"));
    addRepositoryRow("lookupVoucher: no data is none", lookup, post, lookupPath, FakeAnswer::ok(), {}, lookupBody,
                     QStringLiteral("none"));
    addRepositoryRow("lookupVoucher: a list as data is malformed", lookup, post, lookupPath,
                     FakeAnswer::ok(QJsonArray{}), {}, lookupBody, QStringLiteral("ModelReadError"));
    const QString redeemPath = kBase + QStringLiteral("/redemption_records");
    // The order id is optional, so it is printed as "none" when absent; the fee is a plain number.
    const Op redeemAtTable{[](Repo &r) -> QCoro::Task<QString> {
        const VoucherRedeemAnswer a =
            co_await r.redeemVoucher(QStringLiteral("MT-001"), 4, QStringLiteral("meituan"), 5);
        co_return QStringLiteral("order %1 total %2")
            .arg(a.orderId ? QString::number(*a.orderId) : QStringLiteral("none"))
            .arg(a.totalFee);
    }};
    const QByteArray atTableBody =
        R"({"voucher_code":"MT-001","redemption_template_id":4,"source":"meituan","dining_table_id":5})";
    // The fee arrives as text and is still read as 38.5.
    addRepositoryRow("redeemVoucher: with a table", redeemAtTable, post, redeemPath,
                     FakeAnswer::ok(QJsonObject{{"order_id", 9}, {"total_fee", "38.5"}}), {}, atTableBody,
                     QStringLiteral("order 9 total 38.5"));
    // 9.5 is not cut down to order 9, which could point at an unrelated order. The missing fee
    // counts as 0.
    addRepositoryRow("redeemVoucher: only a whole number names an order", redeemAtTable, post, redeemPath,
                     FakeAnswer::ok(QJsonObject{{"order_id", 9.5}}), {}, atTableBody,
                     QStringLiteral("order none total 0"));
    // The result is dropped on purpose: "redeemed" could appear only if the call came through, and
    // the row below expects an error instead. Without the fourth argument the body has no
    // dining_table_id.
    const Op redeemAnywhere{[](Repo &r) -> QCoro::Task<QString> {
        co_await r.redeemVoucher(QStringLiteral("A1"), 4, QStringLiteral("internal"));
        co_return QStringLiteral("redeemed");
    }};
    addRepositoryRow("redeemVoucher: without a table, a text as data is malformed", redeemAnywhere, post, redeemPath,
                     FakeAnswer::ok("9"), {}, R"({"voucher_code":"A1","redemption_template_id":4,"source":"internal"})",
                     QStringLiteral("ModelReadError"));
}

// Starts the test with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCanteenFeatureRepository)
#include "tst_canteen_feature_repository.moc"
