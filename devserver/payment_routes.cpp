// Money on orders: manual payments and their records, WeChat payments by the customer's payment
// code and by a QR code the desk shows, and refunds.
//
// The demo WeChat channel: a payment code ending in 0000 is declined, one ending in 9999 keeps the
// customer confirming for two status queries before it is paid, any other 18-digit code starting
// with 10 to 15 is paid at once. A QR payment is paid after its third status query.
#include "dev_shop.h"
#include "qr_image.h"

#include <QRegularExpression>

namespace {

// The methods the desk may record by hand; pay refuses others. "wxpay" is also the method of the
// scanned and QR payments below, so it is the record's kind ("manual", "scan" or "qrcode") that
// tells them apart.
const QStringList kManualMethods{QStringLiteral("cash"),   QStringLiteral("abpay"),   QStringLiteral("wxpay"),
                                 QStringLiteral("alipay"), QStringLiteral("bankpay"), QStringLiteral("card"),
                                 QStringLiteral("coupon")};

// Gate for the three handlers that take money: pay, scanPay and startQrPay. Status queries and
// cancelling use shop.order directly, so they still answer for an order that is no longer active.
DevOrder &payableOrder(DevShop &shop, qint64 orderId)
{
    DevOrder &order = shop.order(orderId);
    if (!order.isActive())
        refuse(QStringLiteral("该订单当前状态不能收款"));
    return order;
}

// Reads the amount and holds it to what is still owed. With 5000 fen outstanding, 5000 passes and
// 5001 is refused. Call it before adding the new record, because the limit comes from the order's
// totals as they stand.
Fen payableAmount(DevShop &shop, const DevOrder &order, const DevCall &call)
{
    const Fen amount = call.requireMoney(QStringLiteral("amount"));
    const Fen notPay = shop.totals(order).notPay;
    if (amount <= 0)
        refuse(QStringLiteral("收款金额需大于 0"));
    if (amount > notPay)
        refuse(QStringLiteral("收款金额超过待收 ¥%1").arg(yuanText(notPay)));
    return amount;
}

// Finds a payment within this one order, so an id belonging to another order is refused. It relies
// on refuse not returning, as there is nothing to return after it. The reference points into
// order.pays, so do not keep it across an insertion or removal there.
DevPay &orderPay(DevOrder &order, qint64 payId)
{
    for (DevPay &pay : order.pays)
        if (pay.id == payId)
            return pay;
    refuse(QStringLiteral("收款记录不存在"));
}

// The shared last step of a successful WeChat payment, reached at once from scanPay or later from
// a status query. The status is set before settle so that the order is settled with this payment
// marked as successful.
void markPaid(DevShop &shop, DevOrder &order, DevPay &pay)
{
    pay.status = QStringLiteral("success");
    // The id is padded with zeros to 12 digits: id 57 gives 42000000000000057.
    pay.transactionId = QStringLiteral("42000%1").arg(pay.id, 12, 10, QLatin1Char('0'));
    pay.message = QStringLiteral("支付成功");
    shop.touch(order);
    shop.settle(order);
}

// The common answer of the scan handlers. Totals are computed here, so call it after any markPaid
// to report the new paid and outstanding amounts.
QJsonObject scanResult(DevShop &shop, const DevOrder &order, const DevPay &pay)
{
    const DevTotals t = shop.totals(order);
    return QJsonObject{
        {QStringLiteral("pay_record_id"), pay.id},           {QStringLiteral("out_trade_no"), pay.outTradeNo},
        {QStringLiteral("pay_record_status"), pay.status},   {QStringLiteral("message"), pay.message},
        {QStringLiteral("amount"), yuan(pay.amount)},        {QStringLiteral("transaction_id"), pay.transactionId},
        {QStringLiteral("dish_order_status"), order.status}, {QStringLiteral("paid_amount"), yuan(t.paidNet)},
        {QStringLiteral("not_pay"), yuan(t.notPay)},
    };
}

DevResponse pay(DevShop &shop, const DevCall &call)
{
    DevOrder &order = payableOrder(shop, call.requireInt(QStringLiteral("dish_order_id")));
    const QString method = call.bodyText(QStringLiteral("payment_method"));
    if (!kManualMethods.contains(method))
        refuse(QStringLiteral("不支持的收款方式：%1").arg(method));
    // payableAmount runs before addPay is entered, so a refused amount leaves no record behind.
    DevPay &record = shop.addPay(order, payableAmount(shop, order, call), method, QStringLiteral("manual"));
    const QJsonObject answer = shop.payJson(record);
    shop.touch(order);
    shop.settle(order);
    return DevResponse::ok(answer);
}

DevResponse payRecords(DevShop &shop, const DevCall &call)
{
    const auto orderId = call.queryInt(QStringLiteral("dish_order_id"));
    if (!orderId)
        refuse(QStringLiteral("缺少参数 dish_order_id"));
    QList<QJsonObject> rows;
    // Rows are filtered before paging, so page sizes and positions refer only to records that
    // count.
    for (const DevPay &record : shop.order(*orderId).pays)
        if (record.counts())
            rows.append(shop.payJson(record));
    return pageOf(rows, call.page(), call.perPage(QStringLiteral("per"), 50));
}

// Takes back a manual payment while its order is still active. The checks run from the special
// cases to the general one: a room charge is also not "manual", so it must be tested first to get
// its own message.
DevResponse deletePayRecord(DevShop &shop, const DevCall &call)
{
    DevPay *record = nullptr;
    DevOrder &order = shop.orderOfPay(call.pathId(), &record);
    if (!record->counts() || record->amount < 0)
        refuse(QStringLiteral("退款记录不能撤销"));
    if (record->online)
        refuse(QStringLiteral("线上扫码收款不能撤销，请用「退款」原路退回"));
    if (record->kind == QLatin1String("room"))
        refuse(QStringLiteral("已挂房账：先在客房账单中处理"));
    if (record->kind != QLatin1String("manual"))
        refuse(QStringLiteral("这笔是卡券核销，不能在这里撤销"));
    if (!order.isActive())
        refuse(QStringLiteral("订单已结账：先用「反结账」撤回，再撤销收款"));
    // The id is copied because record points into order.pays, whose elements move during the
    // removal.
    const qint64 id = record->id;
    order.pays.removeIf([id](const DevPay &p) { return p.id == id; });
    shop.touch(order);
    shop.settle(order);
    return DevResponse::ok();
}

// A declined or malformed code still leaves a "failed" record on the order and gets a normal
// answer; the caller must read pay_record_status to learn the result.
DevResponse scanPay(DevShop &shop, const DevCall &call)
{
    DevOrder &order = payableOrder(shop, call.pathId());
    const Fen amount = payableAmount(shop, order, call);
    const QString code = call.bodyText(QStringLiteral("auth_code")).trimmed();
    DevPay &record = shop.addPay(order, amount, QStringLiteral("wxpay"), QStringLiteral("scan"));
    // The pattern is 1, then 0 to 5, then 16 digits, 18 in all. It is tested before the endings,
    // so a short code ending in 0000 is reported as invalid, not as declined.
    static const QRegularExpression wechatCode(QStringLiteral("^1[0-5][0-9]{16}$"));
    if (!wechatCode.match(code).hasMatch()) {
        record.status = QStringLiteral("failed");
        record.message = QStringLiteral("付款码无效，请让顾客刷新微信付款码后重扫");
    } else if (code.endsWith(QLatin1String("0000"))) {
        record.status = QStringLiteral("failed");
        record.message = QStringLiteral("顾客零钱余额不足，请换一张卡支付");
    } else if (code.endsWith(QLatin1String("9999"))) {
        record.status = QStringLiteral("user_paying");
        record.message = QStringLiteral("等待顾客输入支付密码");
    } else {
        markPaid(shop, order, record);
    }
    return DevResponse::ok(scanResult(shop, order, record));
}

DevResponse scanPayStatus(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.pathId());
    const auto payId = call.queryInt(QStringLiteral("pay_record_id"));
    DevPay &record = orderPay(order, payId.value_or(0));
    // The count rises only while the customer is confirming. Starting from 0, the first query
    // makes it 1 and still waits; the second makes it 2 and pays. Later queries find another
    // status and do not pay again.
    if (record.status == QLatin1String("user_paying") && ++record.polls >= 2)
        markPaid(shop, order, record);
    return DevResponse::ok(scanResult(shop, order, record));
}

DevResponse cancelScanPay(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.pathId());
    DevPay &record = orderPay(order, call.requireInt(QStringLiteral("pay_record_id")));
    // Only a waiting payment can be closed; one already paid or failed keeps its status, and the
    // answer shows it. Once closed, further status queries no longer move it towards paid.
    if (record.status == QLatin1String("user_paying") || record.status == QLatin1String("pending")) {
        record.status = QStringLiteral("closed");
        record.message = QStringLiteral("已撤销这笔支付");
    }
    return DevResponse::ok(scanResult(shop, order, record));
}

DevResponse startQrPay(DevShop &shop, const DevCall &call)
{
    DevOrder &order = payableOrder(shop, call.pathId());
    const Fen amount = payableAmount(shop, order, call);
    // This runs after the amount is accepted, so a refused request leaves the old code usable, and
    // before addPay, so the new record is not among those closed.
    for (DevPay &earlier : order.pays) // a new code replaces the one still waiting
        if (earlier.kind == QLatin1String("qrcode") && earlier.status == QLatin1String("pending"))
            earlier.status = QStringLiteral("closed");
    DevPay &record = shop.addPay(order, amount, QStringLiteral("wxpay"), QStringLiteral("qrcode"));
    record.status = QStringLiteral("pending");
    const QString codeUrl = QStringLiteral("weixin://wxpay/bizpayurl?pr=%1").arg(record.outTradeNo);
    return DevResponse::ok(QJsonObject{
        {QStringLiteral("pay_record_id"), record.id},
        {QStringLiteral("out_trade_no"), record.outTradeNo},
        {QStringLiteral("amount"), yuan(record.amount)},
        {QStringLiteral("code_url"), codeUrl},
        {QStringLiteral("qr_image"), qrImageDataText(codeUrl)},
    });
}

DevResponse qrPayStatus(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.pathId());
    DevPay &record = orderPay(order, call.queryInt(QStringLiteral("pay_record_id")).value_or(0));
    // Starting from 0, queries one and two leave the payment pending and the third pays it. A
    // closed code fails the first test and never advances.
    if (record.status == QLatin1String("pending") && ++record.polls >= 3)
        markPaid(shop, order, record);
    return DevResponse::ok(QJsonObject{{QStringLiteral("pay_record_status"), record.status}});
}

// Refunds are added as negative payments; the original records stay unchanged. The amount may not
// exceed the net sum received, so earlier refunds reduce what can still go back.
DevResponse refund(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.pathId());
    if (order.status != QLatin1String("checkouted") && order.status != QLatin1String("completed"))
        refuse(QStringLiteral("只有已收款或已结账的订单可以退款"));
    const Fen amount = call.requireMoney(QStringLiteral("amount"));
    const DevTotals t = shop.totals(order);
    if (amount <= 0)
        refuse(QStringLiteral("退款金额需大于 0"));
    if (amount > t.paidNet)
        refuse(QStringLiteral("退款金额超过已收 ¥%1").arg(yuanText(t.paidNet)));
    // WeChat money goes back first and the rest is recorded as cash. Refunding 3000 fen with 2000
    // refundable through WeChat gives 2000 online and 1000 offline. Either part may be zero, and
    // then gets no record.
    const Fen online = std::min(amount, t.wechatRefundable);
    const Fen offline = amount - online;
    if (online > 0) {
        DevPay &back = shop.addPay(order, -online, QStringLiteral("wxpay"), QStringLiteral("refund"));
        back.online = true;
        back.methodZh = QStringLiteral("微信退款");
    }
    if (offline > 0)
        shop.addPay(order, -offline, QStringLiteral("cash"), QStringLiteral("refund")).methodZh =
            QStringLiteral("线下退款");
    shop.touch(order);
    shop.settle(order);
    // The outstanding amount is computed again here, since t was taken before the refund records
    // were added.
    return DevResponse::ok(QJsonObject{
        {QStringLiteral("refund_amount"), yuan(amount)},
        {QStringLiteral("not_pay"), yuan(shop.totals(order).notPay)},
        {QStringLiteral("wx_refund"), yuan(online)},
        {QStringLiteral("offline_refund"), yuan(offline)},
        {QStringLiteral("wx_refund_status"), online > 0 ? QStringLiteral("SUCCESS") : QString()},
    });
}

} // namespace

// In the pay record route :id is the payment's id, while in the dish_orders routes it is the
// order's id and the payment comes as pay_record_id.
static DevRoutes paymentRoutes([](DevServer &server) {
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_order_pay_records")), pay);
    shopRoute(server, "GET", canteenPath(QStringLiteral("/dish_order_pay_records")), payRecords);
    shopRoute(server, "DELETE", canteenPath(QStringLiteral("/dish_order_pay_records/:id")), deletePayRecord);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/scan_pay")), scanPay);
    shopRoute(server, "GET", canteenPath(QStringLiteral("/dish_orders/:id/scan_pay/status")), scanPayStatus);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/scan_pay/cancel")), cancelScanPay);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/wechat_pay")), startQrPay);
    shopRoute(server, "GET", canteenPath(QStringLiteral("/dish_orders/:id/wechat_pay/status")), qrPayStatus);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/refund")), refund);
});
