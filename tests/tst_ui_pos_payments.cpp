// The workbench page's payment flows without a window: the sheets answered by a script, the
// workbench against the fake back-end, what was sent read from its request log.

#include "pos_rig.h"
#include "state/pos_orders.h"

#include "core/registry/registry.h"
#include "core/storage/session_store.h"
#include "features/checkout/card_charge_sheet_model.h"
#include "features/checkout/coupon_sheet_model.h"
#include "features/checkout/order_discount_sheet_model.h"
#include "features/checkout/order_feature_flows.h"
#include "features/checkout/pay_input.h"
#include "features/checkout/pay_records_sheet_model.h"
#include "features/checkout/pay_sheet_model.h"
#include "features/checkout/payment_flows.h"
#include "features/checkout/points_sheet_model.h"
#include "features/checkout/refund_sheet_model.h"
#include "features/checkout/room_charge_sheet_model.h"
#include "features/checkout/wechat_qr_sheet_model.h"
#include "features/checkout/wechat_scan_sheet_model.h"
#include "features/pos/pos_page_controller.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QJsonArray>
#include <QTest>

namespace {

// Drives the page's payment and order-feature flows end to end and checks three traces they leave:
// the dialogs requested, the requests sent and the workbench state afterwards. A test first calls
// begin() on a PaymentRig, which boots the workbench and makes order 40 current, then queues
// dialog and back-end answers, and only then starts the flow. Dialogs take their answers from the
// script, which also records the requests for later inspection. The script and the order
// repository are installed in process-wide places, so the rig's destructor takes them out again
// before the next test. Reads are mostly left out of the comparisons, while writes must match
// exactly and in order.
const QString kPaySheet = QStringLiteral("PaySheet");
const QString kScanSheet = QStringLiteral("WechatScanSheet");
const QString kQrSheet = QStringLiteral("WechatQrSheet");
// The registry name under which begin() puts the rig's repository and the destructor clears it, so
// both have to use the same string.
const QString kOrderRepositoryEntry = QStringLiteral("canteenOrderRepositoryProvider");

// These are spelled as the request log spells a line, method then path. This path carries no order
// id, which is why pay() checks dish_order_id in the body, while the two paths below have order 40
// built in.
const QString kPayWrite = QStringLiteral("POST /dish_order_pay_records");
const QString kQrStart = QStringLiteral("POST /dish_orders/40/wechat_pay");
const QString kCheckout = QStringLiteral("POST /dish_orders/40/checkout");

// The page over a started workbench (the shop's automatic check-out as given) with order 40
// current; the desk's order repository is the rig's, so the records dialog reads from the fake.
struct PaymentRig : PosRig
{
    // Takes the clock of the PosRig base, which is already constructed when this member is
    // initialised.
    SnackBarService snackBar{&clock, nullptr};
    DialogScript script;
    // Declared last so that it is destroyed first, while the snack bar and the script above and
    // the workbench in the base still exist. It stays null until begin() has run.
    std::unique_ptr<PosPageController> page;

    // Must come before anything is queued for the flow: it clears the back-end after the boot, so
    // that request 0 in the log is the first one the test itself caused. The repository is
    // registered as a plain pointer to a rig member, so the rig has to outlive its use.
    void begin(bool autoCheckout, double owed)
    {
        queueBoot({}, {}, {}, FakeAnswer::ok(QJsonObject{{"pos_auto_checkout", autoCheckout}}));
        start();
        backend.clear();
        // Whatever is not queued (the reloads after a write) reads as an empty list.
        backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{}));
        adopt(order(owed));
        DialogService::instance()->setScript(&script);
        Registry::instance().put(kOrderRepositoryEntry, Registry::Scope::Process, &orders);
        page = std::make_unique<PosPageController>(pos.get(), nullptr, &snackBar);
    }
    // Runs before the members go, so neither the dialog service nor the registry is left pointing
    // at a script or a repository that has been destroyed.
    ~PaymentRig()
    {
        DialogService::instance()->setScript(nullptr);
        Registry::instance().put(kOrderRepositoryEntry, Registry::Scope::Process, nullptr);
    }

    // Keeps the amounts consistent from the one figure given: the total is 30, so owed 12 gives
    // paid 18 and not_pay 12. The original total of 36 is what the discount sheet's note shows. It
    // serves both as the starting order and as the answer to a later read.
    static QJsonObject order(double owed)
    {
        return PosJson::order(40, {{"status", "confirmed"},
                                   {"total_fee", 30},
                                   {"origin_total_fee", 36},
                                   {"paid_amount", 30 - owed},
                                   {"not_pay", owed}});
    }
    // Keeps the order of sending and drops the reads, so a reload added or removed by a flow does
    // not disturb the expected lists.
    QStringList writes() const
    {
        QStringList out;
        for (const QString &line : log())
            if (!line.startsWith(QLatin1String("GET")))
                out << line;
        return out;
    }
    // Finds the nth sending of the same line, counting from 0, and relies on the log and the
    // request list sharing their indexes. The counter moves only on a matching line: with three QR
    // starts, nth 2 gives the third. With too few matches the result is an empty object, whose
    // amount reads as 0.
    QJsonObject body(const QString &write, int nth = 0) const
    {
        int seen = 0;
        const QStringList lines = log();
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i) == write && seen++ == nth)
                return backend.requests().at(i).json();
        return {};
    }
    // The index counts dialogs in the order they were requested, so 0 is the first sheet opened.
    // The cast gives null when the sheet's model is of another type, so callers compare
    // requestedTypes() before they look at a model.
    template<typename Model> Model *model(int request) const
    {
        return qobject_cast<Model *>(
            script.requests().at(request)->properties().value(QStringLiteral("model")).value<QObject *>());
    }
};

// Runs a flow to its end; what it raised fails the test instead of hanging it.
#define RUN(task) QVERIFY2(!waitForFailure(task), "the flow raised")

// Wraps the input as the pay sheet's result. Method and mode are set independently, which lets a
// row combine a method other than WeChat with a WeChat mode.
QVariant payAnswer(const QString &method, WxPayMode mode, double amount)
{
    PayInput input;
    input.method = method;
    input.wxMode = mode;
    input.amount = amount;
    return QVariant::fromValue(input);
}

// Derives the code and the trade number from the record id, so payments can be told apart: 91
// gives a code ending in pr=91 and trade number T91.
FakeAnswer qrStarted(qint64 recordId)
{
    return FakeAnswer::ok(QJsonObject{{"pay_record_id", recordId},
                                      {"code_url", QStringLiteral("weixin://wxpay/bizpayurl?pr=%1").arg(recordId)},
                                      {"trade_no", QStringLiteral("T%1").arg(recordId)}});
}

} // namespace

class PosPaymentsTest : public QObject
{
    Q_OBJECT
private slots:
    // "收款": the route by method and WeChat mode, and the automatic check-out after it.
    void pay_data()
    {
        QTest::addColumn<QVariant>("input"); // the pay sheet's answer; invalid: cancelled
        QTest::addColumn<bool>("autoCheckout"); // the shop's switch
        QTest::addColumn<double>("owed"); // owed on the current order when the flow starts
        QTest::addColumn<FakeAnswer>("payAnswer"); // the manual payment's answer
        QTest::addColumn<double>("owedAfter"); // owed on the order read again after a manual payment
        QTest::addColumn<QStringList>("sheetAnswers"); // of the WeChat sheets, in order
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<QStringList>("writes");

        const FakeAnswer ok = FakeAnswer::ok(QJsonObject{});
        const FakeAnswer refused = FakeAnswer::envelope(1, "收款失败");
        const QStringList none;
        const QStringList pay{kPaySheet};
        // The order starts owing 30 and is read again owing 0, so the check-out here depends on
        // the fresh read and not on the order held before.
        QTest::newRow("cash settles the order: checked out")
            << payAnswer("cash", WxPayMode::Manual, 30) << true << 30.0 << ok << 0.0 << none << pay
            << QStringList{kPayWrite, kCheckout};
        // 30 owed less 18 paid leaves the 12 that the order read again reports, and an order still
        // owing is not checked out.
        QTest::newRow("cash of part: still owed, stays open")
            << payAnswer("cash", WxPayMode::Manual, 18) << true << 30.0 << ok << 12.0 << none << pay
            << QStringList{kPayWrite};
        QTest::newRow("cash settles, automatic check-out off")
            << payAnswer("cash", WxPayMode::Manual, 30) << false << 30.0 << ok << 0.0 << none << pay
            << QStringList{kPayWrite};
        // Owed is 0 from the start, so the check-out condition already holds although this payment
        // of 5 is refused. Both writes are therefore expected.
        QTest::newRow("payment refused: the check-out test still runs")
            << payAnswer("cash", WxPayMode::Manual, 5) << true << 0.0 << refused << 0.0 << none << pay
            << QStringList{kPayWrite, kCheckout};
        // The scan mode counts only together with the wxpay method. With alipay no scan sheet
        // opens and the payment is written like cash.
        QTest::newRow("another method with a WeChat mode left set is manual")
            << payAnswer("alipay", WxPayMode::Scan, 30) << true << 30.0 << ok << 0.0 << none << pay
            << QStringList{kPayWrite, kCheckout};
        QTest::newRow("WeChat recorded by hand") << payAnswer("wxpay", WxPayMode::Manual, 30) << true << 30.0 << ok
                                                 << 0.0 << none << pay << QStringList{kPayWrite, kCheckout};
        // A scripted "success" changes no order data, so the order owes 0 from the start to stand
        // for one that is settled. No pay record is written by the page on this route; the
        // check-out is the only write.
        QTest::newRow("scanner gun paid, settled: checked out")
            << payAnswer("wxpay", WxPayMode::Scan, 50) << true << 0.0 << ok << 0.0 << QStringList{"success"}
            << QStringList{kPaySheet, kScanSheet} << QStringList{kCheckout};
        // The 10 owed on the current order blocks the check-out, even though the queued order
        // answer says 0. That answer is meant for the read after a manual payment.
        QTest::newRow("scanner gun paid, still owed")
            << payAnswer("wxpay", WxPayMode::Scan, 20) << true << 10.0 << ok << 0.0 << QStringList{"success"}
            << QStringList{kPaySheet, kScanSheet} << none;
        QTest::newRow("scanner gun paid, automatic check-out off")
            << payAnswer("wxpay", WxPayMode::Scan, 50) << false << 0.0 << ok << 0.0 << QStringList{"success"}
            << QStringList{kPaySheet, kScanSheet} << none;
        QTest::newRow("scanner gun sheet closed: nothing more")
            << payAnswer("wxpay", WxPayMode::Scan, 50) << true << 0.0 << ok << 0.0 << QStringList{"closed"}
            << QStringList{kPaySheet, kScanSheet} << none;
        QTest::newRow("QR paid, settled: checked out")
            << payAnswer("wxpay", WxPayMode::Qrcode, 50) << true << 0.0 << ok << 0.0 << QStringList{"success"}
            << QStringList{kPaySheet, kQrSheet} << QStringList{kQrStart, kCheckout};
        QTest::newRow("QR paid, automatic check-out off")
            << payAnswer("wxpay", WxPayMode::Qrcode, 50) << false << 0.0 << ok << 0.0 << QStringList{"success"}
            << QStringList{kPaySheet, kQrSheet} << QStringList{kQrStart};
        QTest::newRow("QR closed: the loop stops")
            << payAnswer("wxpay", WxPayMode::Qrcode, 50) << true << 0.0 << ok << 0.0 << QStringList{"closed"}
            << QStringList{kPaySheet, kQrSheet} << QStringList{kQrStart};
        // Each refresh starts a new payment and opens a new sheet: two refreshes and one success
        // make three starts and three sheets, followed by a single check-out.
        QTest::newRow("QR refreshed twice, then paid")
            << payAnswer("wxpay", WxPayMode::Qrcode, 50) << true << 0.0 << ok << 0.0
            << QStringList{"refresh", "refresh", "success"} << QStringList{kPaySheet, kQrSheet, kQrSheet, kQrSheet}
            << QStringList{kQrStart, kQrStart, kQrStart, kCheckout};
        QTest::newRow("QR refreshed, then closed")
            << payAnswer("wxpay", WxPayMode::Qrcode, 50) << true << 0.0 << ok << 0.0 << QStringList{"refresh", "closed"}
            << QStringList{kPaySheet, kQrSheet, kQrSheet} << QStringList{kQrStart, kQrStart};
        // Owed is 0 and the switch is on, so a check-out would go out if the flow went on after
        // the cancelled sheet.
        QTest::newRow("pay sheet cancelled: nothing sent, no check-out")
            << QVariant() << true << 0.0 << ok << 0.0 << none << pay << none;
    }
    void pay()
    {
        QFETCH(QVariant, input);
        QFETCH(bool, autoCheckout);
        QFETCH(double, owed);
        // From here on this local hides the payAnswer() helper of the same name within the slot.
        QFETCH(FakeAnswer, payAnswer);
        QFETCH(double, owedAfter);
        QFETCH(QStringList, sheetAnswers);
        QFETCH(QStringList, sheets);
        QFETCH(QStringList, writes);

        PaymentRig rig;
        rig.begin(autoCheckout, owed);
        if (input.isValid())
            rig.script.answer(kPaySheet, input);
        else
            rig.script.answerNone(kPaySheet);
        // For the cancelled row the variant is invalid and this is a default PayInput. That row
        // expects no writes and no WeChat sheet, so the amount and method checks below are
        // skipped.
        const PayInput chosen = input.value<PayInput>();
        // Manual routes also fall to the QR name here, without effect, because their rows have no
        // sheet answers to queue.
        const QString wechatSheet = chosen.route() == WxPayMode::Scan ? kScanSheet : kQrSheet;
        for (const QString &answer : sheetAnswers)
            rig.script.answer(wechatSheet, answer);
        // Queued for every row, whether its route asks for it or not; the expected writes decide
        // what should really have been sent.
        rig.backend.enqueue("POST", PosPaths::payRecords, payAnswer);
        rig.backend.enqueue("GET", PosPaths::order(40), FakeAnswer::ok(PaymentRig::order(owedAfter)));
        // Three starts cover the longest row, two refreshes and then paid, with record ids 91, 92
        // and 93 in the order of the sheets.
        for (int i = 0; i < 3; ++i)
            rig.backend.enqueue("POST", PosPaths::order(40, "/wechat_pay"), qrStarted(91 + i));

        RUN(rig.page->payments()->_pay());

        QCOMPARE(rig.script.requestedTypes(), sheets);
        QCOMPARE(rig.writes(), writes);
        QCOMPARE(rig.model<PaySheetModel>(0)->order().id, 40);
        // A check-out leaves the workbench without a current order, and in the other rows order 40
        // must still be there.
        QCOMPARE(rig.pos->state().order.has_value(), !writes.contains(kCheckout));
        if (writes.contains(kPayWrite)) {
            const QJsonObject body = rig.body(kPayWrite);
            QCOMPARE(body.value("dish_order_id").toInt(), 40);
            QCOMPARE(body.value("amount").toDouble(), chosen.amount);
            QCOMPARE(body.value("payment_method").toString(), chosen.method);
        }
        // Every QR sheet shows the payment just created, each for the amount chosen.
        for (int i = 0; i < sheets.count(kQrSheet); ++i) {
            QCOMPARE(rig.body(kQrStart, i).value("amount").toDouble(), chosen.amount);
            // Request 0 is the pay sheet, so QR sheet i is request 1 + i. The second sheet, for
            // example, has to show the code of payment 92, not the first one's.
            QCOMPARE(rig.model<WechatQrSheetModel>(1 + i)->codeUrl(),
                     QStringLiteral("weixin://wxpay/bizpayurl?pr=%1").arg(91 + i));
        }
        if (sheets.contains(kScanSheet))
            QCOMPARE(rig.model<WechatScanSheetModel>(1)->amountText(), QStringLiteral("¥%1.00").arg(chosen.amount));
    }

    // A QR payment that cannot be started opens no sheet; the workbench says why.
    void qrStartRefusedOpensNoSheet()
    {
        PaymentRig rig;
        // With nothing owed and the switch on, a check-out after the refused start would show up
        // in the writes.
        rig.begin(true, 0);
        rig.script.answer(kPaySheet, payAnswer("wxpay", WxPayMode::Qrcode, 30));
        rig.backend.enqueue("POST", PosPaths::order(40, "/wechat_pay"), FakeAnswer::envelope(1, "商户未开通微信支付"));
        RUN(rig.page->payments()->_pay());
        QCOMPARE(rig.script.requestedTypes(), QStringList{kPaySheet});
        QCOMPARE(rig.writes(), QStringList{kQrStart});
        QCOMPARE(rig.snackBar.history(), QStringList{"商户未开通微信支付"});
    }

    // An earlier WeChat payment of the order, noted before a restart, turns out paid when "收款"
    // asks after it: with nothing left owed no pay sheet opens, and the shop's check-out follows.
    void earlierPaymentFoundPaid_data()
    {
        QTest::addColumn<bool>("autoCheckout");
        QTest::addColumn<double>("owedAfter"); // on the order read again after the status
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<QStringList>("writes");
        QTest::newRow("settled: checked out") << true << 0.0 << QStringList{} << QStringList{kCheckout};
        QTest::newRow("settled, automatic check-out off") << false << 0.0 << QStringList{} << QStringList{};
        QTest::newRow("part still owed: the pay sheet opens")
            << true << 10.0 << QStringList{kPaySheet} << QStringList{};
    }
    void earlierPaymentFoundPaid()
    {
        QFETCH(bool, autoCheckout);
        QFETCH(double, owedAfter);
        QFETCH(QStringList, sheets);
        QFETCH(QStringList, writes);
        PaymentRig rig;
        // The order starts owing 30, so skipping the pay sheet can only come from the order read
        // again after the status answer.
        rig.begin(autoCheckout, 30);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Waits until the note is stored, because the flow looks for it as soon as it starts. The
        // note names order 40 and pay record 77, the record the status answer reports as paid.
        QCoro::waitFor(rig.session.rememberPayment(PendingPayment{40, 77, PendingPayment::Kind::Scan, now}));
        rig.backend.enqueue("GET", PosPaths::order(40, "/scan_pay/status"),
                            FakeAnswer::ok(QJsonObject{{"pay_record_id", 77}, {"pay_record_status", "success"}}));
        rig.backend.enqueue("GET", PosPaths::order(40), FakeAnswer::ok(PaymentRig::order(owedAfter)));
        rig.script.answerNone(kPaySheet);

        RUN(rig.page->payments()->_pay());
        QCOMPARE(rig.script.requestedTypes(), sheets);
        QCOMPARE(rig.writes(), writes);
        // The only write a row can expect here is the check-out, so an empty list means the order
        // is still current.
        QCOMPARE(rig.pos->state().order.has_value(), writes.isEmpty());
        QVERIFY(rig.snackBar.history().first().contains(QStringLiteral("已到账")));
    }

    // A scanner-gun payment of the order whose answer never came, the order still owing: "收款"
    // asks the cashier to check with the customer first. Declined, nothing opens and the note
    // stays; confirmed, the note goes and the pay sheet opens.
    void lostAnswerIsCheckedWithTheCustomer_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("declined") << false;
        QTest::newRow("confirmed") << true;
    }
    void lostAnswerIsCheckedWithTheCustomer()
    {
        QFETCH(bool, confirmed);
        PaymentRig rig;
        rig.begin(true, 30);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The record id is 0, as no answer ever supplied one, unlike the 77 in the test above.
        QCoro::waitFor(rig.session.rememberPayment(PendingPayment{40, 0, PendingPayment::Kind::Scan, now}));
        // The order still owes its full 30 when read again, so the read does not settle what
        // became of the payment and the cashier has to be asked.
        rig.backend.enqueue("GET", PosPaths::order(40), FakeAnswer::ok(PaymentRig::order(30)));
        if (confirmed)
            rig.script.answer(QStringLiteral("ConfirmDialog"), true);
        else
            rig.script.answerNone(QStringLiteral("ConfirmDialog"));
        rig.script.answerNone(kPaySheet);

        RUN(rig.page->payments()->_pay());
        // The inner parentheses keep the comma inside the braces from being taken as a separator
        // of macro arguments.
        QCOMPARE(rig.script.requestedTypes(),
                 confirmed ? (QStringList{"ConfirmDialog", kPaySheet}) : QStringList{"ConfirmDialog"});
        const DialogRequest *asked = rig.script.requests().first();
        QCOMPARE(asked->openedWith("title").toString(), QStringLiteral("上次扫码收款没收到结果"));
        QVERIFY(asked->openedWith("message").toString().contains(QStringLiteral("请先和顾客核对")));
        QCOMPARE(rig.writes(), QStringList{});
        // One note left means the question comes up again the next time; confirming has to remove
        // it.
        QCOMPARE(QCoro::waitFor(rig.session.pendingPayments()).size(), confirmed ? 0 : 1);
    }

    // The page left while a sheet was open or a payment was being started: nothing further opens
    // or is sent.
    void pageLeftMidwayStops_data()
    {
        QTest::addColumn<bool>("duringStart"); // left while the QR payment is being created
        QTest::addColumn<QStringList>("writes");
        QTest::newRow("left with the pay sheet open") << false << QStringList{};
        QTest::newRow("left while the QR payment is created") << true << QStringList{kQrStart};
    }
    void pageLeftMidwayStops()
    {
        QFETCH(bool, duringStart);
        QFETCH(QStringList, writes);
        PaymentRig rig;
        // Nothing is owed and the QR sheet has a "success" ready, so a flow that carried on after
        // the page was left would end in a check-out and be caught by the writes.
        rig.begin(true, 0);
        rig.script.answer(kQrSheet, QStringLiteral("success"));
        // The delay keeps the start request open long enough for the page to be left before its
        // answer arrives.
        rig.backend.enqueue("POST", PosPaths::order(40, "/wechat_pay"), qrStarted(91).after(100));
        if (duringStart)
            rig.script.answer(kPaySheet, payAnswer("wxpay", WxPayMode::Qrcode, 30));

        // Started without waiting for it, so the test can act while the flow is suspended at the
        // sheet or at the request.
        auto running = rig.page->payments()->_pay();
        if (duringStart) {
            // The back-end was cleared in begin(), so one request means the QR start has been sent
            // but the flow has not finished.
            QTRY_COMPARE(rig.backend.requests().size(), 1);
            rig.page->setShown(false);
        } else {
            // No answer was queued for the pay sheet in this case, so it is still open. It is
            // finished by hand after the page is hidden, and its valid QR choice must then be
            // ignored.
            QVERIFY(rig.script.pending());
            rig.page->setShown(false);
            rig.script.pending()->finish(payAnswer("wxpay", WxPayMode::Qrcode, 30));
        }
        // The task is handed over by move, as it cannot be copied, and run to its end so that a
        // late sheet or request would already be recorded.
        RUN(std::move(running));
        QCOMPARE(rig.script.requestedTypes(), QStringList{kPaySheet});
        QCOMPARE(rig.writes(), writes);
        QVERIFY(rig.pos->state().order);
    }

    // The order pane's keys open their sheets for the current order; without one nothing opens.
    void orderFeatureKeysOpenTheirSheets_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("收款") << "pay" << kPaySheet;
        QTest::newRow("收款记录") << "payRecords"
                                  << "PayRecordsSheet";
        QTest::newRow("退款") << "refund"
                              << "RefundSheet";
        QTest::newRow("整单折扣") << "orderDiscount"
                                  << "OrderDiscountSheet";
        QTest::newRow("积分抵扣") << "deductPoints"
                                  << "PointsDeductionSheet";
        QTest::newRow("优惠券") << "redeemCoupon"
                                << "CouponSheet";
        QTest::newRow("卡券核销") << "chargeCard"
                                  << "CardChargeSheet";
        QTest::newRow("挂房账") << "roomCharge"
                                << "RoomChargeSheet";
    }
    void orderFeatureKeysOpenTheirSheets()
    {
        QFETCH(QString, key);
        QFETCH(QString, sheet);
        PaymentRig rig;
        // Owed 12 of 30 gives the figures checked below: 18.00 received and 12.00 still to
        // collect.
        rig.begin(true, 12);
        rig.script.answerNone(sheet);
        // trigger() gives back nothing to wait on, so the checks that follow poll until the sheet
        // has been requested.
        rig.page->trigger(key);
        QTRY_COMPARE(rig.script.requestedTypes(), QStringList{sheet});
        if (sheet == kPaySheet) {
            QCOMPARE(rig.model<PaySheetModel>(0)->order().id, 40);
        } else if (sheet == "PayRecordsSheet") {
            QCOMPARE(rig.model<PayRecordsSheetModel>(0)->subtitle(), QStringLiteral("A1 · 已收 ¥18.00"));
            QTRY_COMPARE(rig.log(), QStringList{"GET /dish_order_pay_records"});
            QVERIFY(rig.backend.requests().at(0).rawQuery.contains("dish_order_id=40"));
        } else if (sheet == "RefundSheet") {
            QCOMPARE(rig.model<RefundSheetModel>(0)->order().id, 40);
        } else if (sheet == "OrderDiscountSheet") {
            QCOMPARE(rig.model<OrderDiscountSheetModel>(0)->originNote(), QStringLiteral("折前 ¥36.00"));
        } else if (sheet == "PointsDeductionSheet") {
            QCOMPARE(rig.model<PointsSheetModel>(0)->owedNote(), QStringLiteral("待收 ¥12.00"));
        } else if (sheet == "CouponSheet") {
            QCOMPARE(rig.model<CouponSheetModel>(0)->owedNote(), QStringLiteral("待收 ¥12.00"));
        } else if (sheet == "CardChargeSheet") {
            QCOMPARE(rig.model<CardChargeSheetModel>(0)->owedNote(), QStringLiteral("待收 ¥12.00"));
        } else {
            QCOMPARE(rig.model<RoomChargeSheetModel>(0)->amountText(), QStringLiteral("12.00"));
            // The rooms are read as it opens.
            QTRY_COMPARE(rig.log(), QStringList{"GET /dish_orders/search_rooms"});
        }
        // Gives a stray write time to reach the log before its absence is checked.
        QTest::qWait(50);
        QCOMPARE(rig.writes(), QStringList{});

        // The second trigger comes without a current order. The request count has to stay at the 1
        // from the first trigger.
        rig.pos->orders().closeOrder();
        rig.page->trigger(key);
        QTest::qWait(50);
        QCOMPARE(rig.script.requests().size(), 1);
    }

    // "券码核销" and "送餐到房" open with or without a current order; the room list is read as the
    // room-service sheet opens.
    void voucherAndRoomServiceNeedNoOrder_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("reads");
        QTest::newRow("券码核销") << "redeemVoucher"
                                  << "VoucherSheet" << QStringList{};
        QTest::newRow("送餐到房") << "roomService"
                                  << "RoomServiceSheet" << QStringList{"GET /dish_orders/search_rooms"};
    }
    void voucherAndRoomServiceNeedNoOrder()
    {
        QFETCH(QString, key);
        QFETCH(QString, sheet);
        QFETCH(QStringList, reads);
        PaymentRig rig;
        rig.begin(true, 12);
        // begin() has made order 40 current, so it is closed first to test the keys without an
        // order.
        rig.pos->orders().closeOrder();
        rig.script.answerNone(sheet);
        rig.page->trigger(key);
        QTRY_COMPARE(rig.script.requestedTypes(), QStringList{sheet});
        // Compares the whole log, so for room service the room list must be the one and only
        // request.
        QTRY_COMPARE(rig.log(), reads);
    }
};

// The application object has to exist before the tests run, since timers and waiting need its
// event loop. The result of qExec becomes the exit code, which is not 0 when a test fails.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    PosPaymentsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_pos_payments.moc"
