// The sheets that change what an order owes or has received: refund (limit, the online and
// offline split, the confirmation), the whole-order discount (rules, restore, values sent) and
// the payment records dialog (row kinds, permission, revoke), over a real workbench against the
// fake back-end and with the dialogs answered by a script.

#include "pos_rig.h"
#include "row_signal_log.h"

#include "data/permission/permissions.h"
#include "data/permission/profile_source.h"
#include "features/checkout/order_discount_sheet_model.h"
#include "features/checkout/pay_records_sheet_model.h"
#include "features/checkout/refund_sheet_model.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace PosPaths;

namespace {

// The paid amount is the upper limit of a refund; the second figure caps the part of it that can
// go back through WeChat.
DishOrder paidOrder(double paid, double wechat)
{
    return DishOrder::fromJson(
        PosJson::order(40, {{"status", "checkouted"}, {"paid_amount", paid}, {"wechat_refundable", wechat}}));
}

// The total of 100 makes results easy to follow: a rate of 8 has to give ¥80.00. The extra fields
// add a stored discount or a sum already paid.
DishOrder discountOrder(const QJsonObject &extra = {})
{
    return DishOrder::fromJson(
        PosJson::order(40, PosJson::with({{"origin_total_fee", 100}, {"total_fee", 100}}, extra)));
}

// The fixed time is what recordRows() expects back from the model. A negative amount stands for a
// refund.
QJsonObject record(qint64 id, double amount, const QString &method, bool online = false)
{
    return {{"id", id},
            {"amount", amount},
            {"payment_method", method},
            {"online", online},
            {"created_at", "2026-12-15 12:00:00"}};
}

// A signed-in account that holds exactly the listed permissions.
AdminSession cashier(const QStringList &permissions)
{
    AdminSession admin;
    admin.permissions = permissions;
    return admin;
}

} // namespace

class CheckoutAdjustmentsTest : public QObject
{
    Q_OBJECT
private:
    // The fixture owns the script, while DialogService works with a plain pointer to it, set in
    // init() and taken back in cleanup().
    std::unique_ptr<DialogScript> m_script;

private slots:
    void init()
    {
        // QtTest calls init() before each test function and each data row, so every run starts
        // with a new script and requests().at(0) is the first dialog of that run.
        m_script = std::make_unique<DialogScript>();
        DialogService::instance()->setScript(m_script.get());
    }
    void cleanup()
    {
        // The service lets go of the script before it is destroyed; the other way round it would
        // hold a dangling pointer.
        DialogService::instance()->setScript(nullptr);
        m_script.reset();
    }

    // ---- refund ----------------------------------------------------------------------------

    void refundSplit_data()
    {
        QTest::addColumn<double>("wechat");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("online");
        // An empty value means that the offline line is hidden, not that it shows an empty text.
        QTest::addColumn<QString>("offline");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("sentence");
        // WeChat takes as much as it can, here 60 of the 80, and the remaining 80 - 60 = 20 is
        // handed back offline.
        QTest::newRow("more than WeChat can take back")
            << 60.0 << "80"
            << "¥60.00"
            << "¥20.00"
            << "本单微信可退 ¥60.00"
            << "其中：微信原路退回 ¥60.00（退到顾客微信）；线下退给顾客 ¥20.00（需自己经手）。";
        // 50 is below the 60 that WeChat can return, so nothing is left for the offline part and
        // the sentence has only its first half.
        QTest::newRow("all through WeChat") << 60.0 << "50"
                                            << "¥50.00"
                                            << ""
                                            << "本单微信可退 ¥60.00"
                                            << "其中：微信原路退回 ¥50.00（退到顾客微信）。";
        // With nothing refundable through WeChat the online figure stays visible as ¥0.00, and the
        // note explains why.
        QTest::newRow("paid only in cash") << 0.0 << "30"
                                           << "¥0.00"
                                           << "¥30.00"
                                           << "本单没有扫码支付，退不了微信"
                                           << "其中：线下退给顾客 ¥30.00（需自己经手）。";
        // An empty field counts as an amount of zero: no offline line and no sentence, while the
        // note on the order remains.
        QTest::newRow("nothing typed") << 60.0 << ""
                                       << "¥0.00"
                                       << ""
                                       << "本单微信可退 ¥60.00"
                                       << "";
    }
    void refundSplit()
    {
        QFETCH(double, wechat);
        QFETCH(QString, amount);
        QFETCH(QString, online);
        QFETCH(QString, offline);
        QFETCH(QString, note);
        QFETCH(QString, sentence);
        // The split depends only on the order and the typed amount, so no workbench is needed.
        RefundSheetModel sheet(nullptr, paidOrder(100, wechat));
        sheet.setAmountText(amount);
        QCOMPARE(sheet.onlineText(), online);
        QCOMPARE(sheet.showOffline(), !offline.isEmpty());
        if (!offline.isEmpty())
            QCOMPARE(sheet.offlineText(), offline);
        QCOMPARE(sheet.wechatNote(), note);
        QCOMPARE(sheet.splitSentence(), sentence);
    }

    void refundLimit_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("over");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("label");
        QTest::newRow("all of it") << "100.00" << false << true << "确认退款 ¥100.00";
        // 0.0009 above the paid 100 still passes, so tiny differences in the sum don't block a
        // full refund. The label rounds to ¥100.00.
        QTest::newRow("within the tolerance") << "100.0009" << false << true << "确认退款 ¥100.00";
        QTest::newRow("a fen over") << "100.01" << true << false << "确认退款 ¥100.01";
        // NaN is not greater than the limit, so it raises no limit message, yet it must not be
        // confirmable either. The label falls back to ¥0.00.
        QTest::newRow("NaN") << "NaN" << false << false << "确认退款 ¥0.00";
        // Infinity, unlike NaN, does compare as greater than the limit, so the limit message
        // appears; the label still shows ¥0.00 rather than an infinite sum.
        QTest::newRow("Infinity") << "Infinity" << true << false << "确认退款 ¥0.00";
        QTest::newRow("zero") << "0" << false << false << "确认退款 ¥0.00";
    }
    void refundLimit()
    {
        QFETCH(QString, amount);
        QFETCH(bool, over);
        QFETCH(bool, enabled);
        QFETCH(QString, label);
        RefundSheetModel sheet(nullptr, paidOrder(100, 60));
        // The sheet opens with the whole paid sum filled in, so a full refund needs no typing.
        QCOMPARE(sheet.amountText(), "100.00");
        QCOMPARE(sheet.limitNote(), "可退上限 ¥100.00");
        sheet.setAmountText(amount);
        QCOMPARE(sheet.overLimit(), over);
        QCOMPARE(sheet.limitLine(), over ? QStringLiteral("退款金额不能超过已收金额") : QString());
        QCOMPARE(sheet.canConfirm(), enabled);
        QCOMPARE(sheet.confirmText(), label);
        // Puts the paid sum back whatever was typed before, including text that is not a usable
        // number.
        sheet.fillPaid();
        QCOMPARE(sheet.amountText(), "100.00");
    }

    void refundConfirmedAndSent()
    {
        PosRig rig;
        rig.started();
        // The workbench has to hold the same order 40 as the sheet, since the refund is sent
        // through it.
        rig.adopt(PosJson::order(40, {{"status", "checkouted"}, {"paid_amount", 100}}));
        RefundSheetModel sheet(rig.pos.get(), paidOrder(100, 60));
        QSignalSpy done(&sheet, &RefundSheetModel::done);
        sheet.setAmountText("80");

        // No: nothing is sent and the sheet stays.
        m_script->answerNone("ConfirmDialog");
        // submit() asks first and sends only after a yes; a dialog closed without an answer counts
        // as no.
        finish(sheet.submit());
        QCOMPARE(rig.backend.requests().size(), 0);
        const QVariantMap asked = m_script->requests().at(0)->properties();
        QCOMPARE(asked.value("title"), "确认退款");
        QCOMPARE(asked.value("message"), "订单 #40 退款 ¥80.00，确认执行？");
        // The dialog repeats the sheet's split sentence: of the 80, WeChat returns 60 and 20 is
        // left to the cashier.
        QCOMPARE(asked.value("detail"),
                 "其中：微信原路退回 ¥60.00（退到顾客微信）；线下退给顾客 ¥20.00（需自己经手）。");
        QCOMPARE(asked.value("confirmText"), "确认退款");

        // A refusal keeps the sheet open with its amount.
        m_script->answer("ConfirmDialog", true);
        rig.backend.enqueue("POST", order(40, "/refund"), FakeAnswer::envelope(1, "超过可退金额"));
        finish(sheet.submit());
        QCOMPARE(done.size(), 0);
        QCOMPARE(sheet.amountText(), "80");
        QCOMPARE(rig.pos->state().toast, QStringLiteral("超过可退金额"));

        m_script->answer("ConfirmDialog", true);
        // The three sums agree with the split shown before: 60 + 20 = 80.
        rig.backend.enqueue(
            "POST", order(40, "/refund"),
            FakeAnswer::ok(QJsonObject{{"refund_amount", 80}, {"wx_refund", 60}, {"offline_refund", 20}}));
        // Two reads are queued to follow the accepted refund, one for the order and one for the
        // order list.
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"status", "checkouted"}})));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        finish(sheet.submit());
        QCOMPARE(done.size(), 1);
        // After the refusal the order was read again; then the refund went out.
        QVERIFY(rig.backend.requests().at(2).body.contains("\"amount\":80.0"));
    }

    // ¥1.00 of ¥2.00 refunded, the answer never came: the sheet reads the order again itself and
    // draws what can still be refunded from that read. Shown refunded, it ends as done and says so;
    // not shown, it offers its confirm against the new limit with the notice; with the read
    // failing as well, it offers none and sends the cashier to the payment records.
    void refundWhoseAnswerIsLost_data()
    {
        QTest::addColumn<FakeAnswer>("reread");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("canConfirm");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("notice");
        // Builds the order as the second read finds it; the amount is what still counts as paid
        // after the lost answer.
        const auto paid = [](double amount) {
            return FakeAnswer::ok(PosJson::order(40, {{"status", "checkouted"}, {"paid_amount", amount}}));
        };
        // The order had 2 paid and 1 was to be refunded, so a second read with 2 - 1 = 1 shows
        // that the refund was carried out.
        QTest::newRow("went through") << paid(1) << true << false << "可退上限 ¥1.00"
                                      << "";
        // 1.5 is less than the original 2 but not the expected 1, so it does not count as this
        // refund. It does become the new limit.
        QTest::newRow("not shown") << paid(1.5) << false << true << "可退上限 ¥1.50"
                                   << "没收到退款结果，上面已是重新读取的数字，请核对后再决定是否重新退款";
        // With no newer figure the old limit of ¥2.00 stays on screen, and confirming is blocked
        // because a second refund might pay out twice.
        QTest::newRow("the read fails")
            << FakeAnswer::envelope(1, "服务繁忙") << false << false << "可退上限 ¥2.00"
            << "没收到退款结果，也没能重新读取：请到本单的「收款记录」或「历史订单」里核对，"
               "不要直接重新退款";
    }
    void refundWhoseAnswerIsLost()
    {
        QFETCH(FakeAnswer, reread);
        QFETCH(bool, done);
        QFETCH(bool, canConfirm);
        QFETCH(QString, limit);
        QFETCH(QString, notice);
        PosRig rig;
        rig.started();
        // The workbench and the sheet start from the same JSON, so both know the order with 2
        // paid.
        const QJsonObject opened = PosJson::order(40, {{"status", "checkouted"}, {"paid_amount", 2}});
        rig.adopt(opened);
        RefundSheetModel sheet(rig.pos.get(), DishOrder::fromJson(opened));
        QSignalSpy closed(&sheet, &RefundSheetModel::done);
        sheet.setAmountText("1");
        m_script->answer("ConfirmDialog", true);
        // The request reaches the back-end but no answer comes back, unlike a refusal, which says
        // that nothing was refunded.
        rig.backend.enqueue("POST", order(40, "/refund"), FakeAnswer::drop());
        // Queued twice so that a second read of the order gets the same answer as the first.
        rig.backend.enqueue("GET", order(40), reread);
        rig.backend.enqueue("GET", order(40), reread);
        // The snack bar service is shared by the whole program and its history grows from row to
        // row; this marks where the messages of this run begin.
        const qsizetype said = SnackBarService::instance()->history().size();
        finish(sheet.submit());

        QCOMPARE(rig.backend.requests().first().path, order(40, "/refund"));
        QCOMPARE(closed.size(), done ? 1 : 0);
        // A finished sheet has closed, so its limit, button and notice are not checked, and those
        // columns of the "went through" row go unread.
        if (done) {
            QCOMPARE(SnackBarService::instance()->history().mid(said).last(),
                     QStringLiteral("没收到退款结果，重新读取后确认已退款，本单已收 ¥1.00"));
            return;
        }
        // Read by property name, so this also checks that the sheet exposes the value under that
        // name.
        QCOMPARE(sheet.property("limitNote").toString(), limit);
        QCOMPARE(sheet.canConfirm(), canConfirm);
        QCOMPARE(sheet.property("notice").toString(), notice);
    }

    void refundWaitsForABusyWorkbench()
    {
        PosRig rig;
        rig.started();
        RefundSheetModel sheet(rig.pos.get(), paidOrder(100, 60));
        QVERIFY(sheet.canConfirm());
        // The delayed list read keeps the workbench busy for 80 ms. The amount stays valid
        // throughout, so only the workbench can turn the button off and on again.
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}).after(80));
        auto running = rig.pos->refreshHolds();
        QVERIFY(!sheet.canConfirm());
        finish(std::move(running));
        QVERIFY(sheet.canConfirm());
    }

    // ---- whole-order discount --------------------------------------------------------------

    void discountRules_data()
    {
        QTest::addColumn<bool>("amountMode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("preview");
        // The rate is in tenths of the price, so 10 would be the full price and no discount. An
        // invalid entry leaves the plain label and the undiscounted preview.
        QTest::newRow("rate 10") << false << "10" << false << "确认"
                                 << "¥100.00";
        QTest::newRow("rate 0") << false << "0" << false << "确认"
                                << "¥100.00";
        QTest::newRow("empty") << false << "" << false << "确认"
                               << "¥100.00";
        QTest::newRow("lone point") << false << "." << false << "确认"
                                    << "¥100.00";
        // Text that isn't a number is refused as a whole; its leading 8.8 is not taken as the
        // rate.
        QTest::newRow("two points") << false << "8.8.8" << false << "确认"
                                    << "¥100.00";
        // A rate of 8.8 means paying 88 percent: 100 * 8.8 / 10 = 88.00.
        QTest::newRow("rate 8.8") << false << "8.8" << true << "按 8.8 折收款"
                                  << "¥88.00";
        QTest::newRow("rate 8") << false << "8" << true << "按 8 折收款"
                                << "¥80.00";
        // The label rounds the rate to one decimal and drops a trailing zero, so 9.96 reads as 10.
        // Validity and preview use the typed value, hence ¥99.60.
        QTest::newRow("rate 9.96 shows as 10") << false << "9.96" << true << "按 10 折收款"
                                               << "¥99.60";
        // The same rounding at the low end: 0.04 is above zero and therefore valid, but the label
        // shows 0 while the preview gives 100 * 0.04 / 10 = 0.40.
        QTest::newRow("rate 0.04") << false << "0.04" << true << "按 0 折收款"
                                   << "¥0.40";
        // 10 is refused as a rate but fine as an amount, because the upper bound belongs to the
        // rate mode alone.
        QTest::newRow("amount 10") << true << "10" << true << "立减 ¥10.00"
                                   << "¥90.00";
        // An amount above the base is accepted. The preview stops at zero instead of going
        // negative, and the label keeps the typed ¥150.00.
        QTest::newRow("amount over the base") << true << "150" << true << "立减 ¥150.00"
                                              << "¥0.00";
        QTest::newRow("amount 0") << true << "0" << false << "确认"
                                  << "¥100.00";
    }
    void discountRules()
    {
        QFETCH(bool, amountMode);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, label);
        QFETCH(QString, preview);
        OrderDiscountSheetModel sheet(nullptr, discountOrder());
        sheet.setAmountMode(amountMode);
        sheet.setValueText(text);
        QCOMPARE(sheet.valid(), valid);
        QCOMPARE(sheet.canConfirm(), valid);
        QCOMPARE(sheet.confirmText(), label);
        QCOMPARE(sheet.previewText(), preview);
        QCOMPARE(sheet.hint(), amountMode ? "立减金额，如 10" : "折扣，如 8.8");
    }

    // A discount on an order already paid in part warns when the new total falls below what was
    // collected.
    void discountBelowWhatWasPaid_data()
    {
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warning");
        QTest::newRow("nothing paid") << 0.0 << "8"
                                      << "";
        QTest::newRow("paid under the new total") << 50.0 << "8"
                                                  << "";
        // 80 paid against a new total of 80 leaves nothing to hand back, so the warning needs
        // strictly more paid than owed.
        QTest::newRow("paid exactly the new total") << 80.0 << "8"
                                                    << "";
        // 100 paid minus the new total of 100 * 8 / 10 = 80 gives the ¥20.00 to return.
        QTest::newRow("paid over the new total")
            << 100.0 << "8" << QStringLiteral("已收 ¥100.00，比折后应收多 ¥20.00，需要退给顾客");
        // Without a valid rate there is no new total to compare with, so no warning appears
        // although 100 was paid.
        QTest::newRow("no valid rate typed yet") << 100.0 << ""
                                                 << "";
    }
    void discountBelowWhatWasPaid()
    {
        QFETCH(double, paid);
        QFETCH(QString, text);
        QFETCH(QString, warning);
        OrderDiscountSheetModel sheet(nullptr, discountOrder({{"paid_amount", paid}}));
        sheet.setValueText(text);
        QCOMPARE(sheet.overpaidWarning(), warning);
    }

    void discountSent_data()
    {
        QTest::addColumn<bool>("amountMode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        // The back-end is sent a percentage, so the rate is multiplied by ten: 8.8 becomes 88.0.
        QTest::newRow("8.8 折 as a percentage") << false << "8.8"
                                                << "percent"
                                                << "88.0";
        // The percentage is rounded to a whole number before it is sent: 9.96 * 10 = 99.6 goes out
        // as 100.0.
        QTest::newRow("9.96 折 rounds to 100") << false << "9.96"
                                               << "percent"
                                               << "100.0";
        // Rounded the same way, 0.04 * 10 = 0.4 goes out as 0.0.
        QTest::newRow("0.04 折 sends 0") << false << "0.04"
                                         << "percent"
                                         << "0.0";
        QTest::newRow("10 off") << true << "10"
                                << "amount"
                                << "10.0";
        // Amounts are not rounded, not even to two decimals; only rates are.
        QTest::newRow("an amount as typed") << true << "12.345"
                                            << "amount"
                                            << "12.345";
    }
    void discountSent()
    {
        QFETCH(bool, amountMode);
        QFETCH(QString, text);
        QFETCH(QString, type);
        QFETCH(QString, value);
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40));
        OrderDiscountSheetModel sheet(rig.pos.get(), discountOrder());
        QSignalSpy done(&sheet, &OrderDiscountSheetModel::done);
        sheet.setAmountMode(amountMode);
        sheet.setValueText(text);
        rig.backend.enqueue("POST", order(40, "/order_discount"), FakeAnswer::ok());
        // The order is read again after the discount was accepted, so an answer for that read is
        // queued too.
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"order_discount_type", type}})));
        finish(sheet.submit());
        const QJsonObject body = rig.backend.requests().at(0).json();
        QCOMPARE(body.value("type").toString(), type);
        // The value travels as a JSON string: toString() returns an empty string for a JSON
        // number, and the comparison would fail.
        QCOMPARE(body.value("value").toString(), value);
        QCOMPARE(done.size(), 1);
    }

    void discountRefusedStaysOpen()
    {
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40));
        OrderDiscountSheetModel sheet(rig.pos.get(), discountOrder());
        QSignalSpy done(&sheet, &OrderDiscountSheetModel::done);
        sheet.setValueText("8.8");
        rig.backend.enqueue("POST", order(40, "/order_discount"), FakeAnswer::envelope(1, "折扣超出权限"));
        // On a refusal done() is not emitted and the typed rate stays, so the cashier can change
        // it and try again; the reason is shown as the workbench's toast.
        finish(sheet.submit());
        QCOMPARE(done.size(), 0);
        QCOMPARE(sheet.valueText(), "8.8");
        QCOMPARE(rig.pos->state().toast, QStringLiteral("折扣超出权限"));
    }

    void discountRestored_data()
    {
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<bool>("amountMode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("canClear");
        // The reverse of sending: the stored percentage is divided by ten, so 85 comes back as the
        // rate 8.5.
        QTest::newRow("percent 85") << QJsonObject{{"order_discount_type", "percent"}, {"order_discount_value", 85}}
                                    << false << "8.5"
                                    << "按 8.5 折收款" << true;
        // A whole rate comes back without a decimal part, as 8 and not 8.0.
        QTest::newRow("percent 80") << QJsonObject{{"order_discount_type", "percent"}, {"order_discount_value", 80}}
                                    << false << "8"
                                    << "按 8 折收款" << true;
        // An amount switches the sheet to amount mode and is filled in with two decimals, unlike a
        // rate.
        QTest::newRow("amount 12.5") << QJsonObject{{"order_discount_type", "amount"}, {"order_discount_value", 12.5}}
                                     << true << "12.50"
                                     << "立减 ¥12.50" << true;
        // A stored 0 percent gives no usable rate, so the field stays empty and can't be
        // confirmed. It is still a stored discount, so it can be cleared.
        QTest::newRow("percent 0") << QJsonObject{{"order_discount_type", "percent"}, {"order_discount_value", 0}}
                                   << false << ""
                                   << "确认" << true;
        // Without a stored discount the sheet opens in rate mode with nothing to clear.
        QTest::newRow("no discount") << QJsonObject{} << false << ""
                                     << "确认" << false;
    }
    void discountRestored()
    {
        QFETCH(QJsonObject, stored);
        QFETCH(bool, amountMode);
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(bool, canClear);
        OrderDiscountSheetModel sheet(nullptr, discountOrder(stored));
        QCOMPARE(sheet.amountMode(), amountMode);
        QCOMPARE(sheet.valueText(), text);
        QCOMPARE(sheet.confirmText(), label);
        QCOMPARE(sheet.canClear(), canClear);
    }

    void discountBaseAndInput()
    {
        OrderDiscountSheetModel member(
            nullptr, DishOrder::fromJson(PosJson::order(40, {{"origin_total_fee", 140}, {"member_discount_fee", 20}})));
        // The discount applies after the member's reduction: 140 - 20 = 120 is the base, and the
        // 140 is shown only as a note.
        QCOMPARE(member.baseText(), "¥120.00");
        QCOMPARE(member.originNote(), "折前 ¥140.00");
        QCOMPARE(member.memberLine(), "已扣会员优惠 ¥20.00，整单折扣在会员价上再算");

        OrderDiscountSheetModel sheet(nullptr, discountOrder());
        QCOMPARE(sheet.memberLine(), "没有会员优惠，整单折扣按菜品合计算");
        // Characters other than digits and the point are dropped as the text is set. Whether the
        // rest is a number is decided later, as the two-point row of discountRules() shows.
        sheet.setValueText("8a.8-");
        QCOMPARE(sheet.valueText(), "8.8");
        sheet.setAmountMode(true); // the text stays, now an amount
        QCOMPARE(sheet.valueText(), "8.8");
        // The same 8.8 has changed from a rate to a sum of money, so the label now shows ¥8.80.
        QCOMPARE(sheet.confirmText(), "立减 ¥8.80");
    }

    void discountRemoved()
    {
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40));
        OrderDiscountSheetModel sheet(
            rig.pos.get(), discountOrder({{"order_discount_type", "percent"}, {"order_discount_value", 88}}));
        QSignalSpy done(&sheet, &OrderDiscountSheetModel::done);
        // The delay leaves time to see busy() set and confirming blocked while the removal is
        // under way.
        rig.backend.enqueue("POST", order(40, "/order_discount"), FakeAnswer::ok().after(60));
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40)));
        auto running = sheet.remove();
        QVERIFY(sheet.busy());
        QVERIFY(!sheet.canConfirm());
        finish(std::move(running));
        const QJsonObject body = rig.backend.requests().at(0).json();
        // Removing uses the same request as setting a discount, with type and value both empty.
        QCOMPARE(body.value("type").toString(), "");
        QCOMPARE(body.value("value").toString(), "");
        QCOMPARE(done.size(), 1);
        QCOMPARE(rig.pos->state().toast, QStringLiteral("已取消整单折扣"));
    }

    // ---- payment records -------------------------------------------------------------------

    void recordRows_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("revocable");
        QTest::addColumn<QString>("tooltip");
        // The sign decides the kind: a negative amount is a refund and can't be revoked, whatever
        // its payment method.
        QTest::newRow("refund") << record(1, -20, "cash") << "-¥20.00 · 现金"
                                << "refund" << false << "";
        // The online flag locks the row; revoking would delete only the record and return no
        // money, which is what the tooltip tells the cashier.
        QTest::newRow("online WeChat payment")
            << record(2, 30, "wxpay", true) << "¥30.00 · 微信"
            << "online" << false
            << "线上扫码收款不能撤销（撤销只是账上少一笔，钱不会退回顾客）。请用「退款」原路退回。";
        QTest::newRow("recorded by hand") << record(3, 10, "cash") << "¥10.00 · 现金"
                                          << "manual" << true << "";
        // Negative zero is not less than zero, so it is no refund. Its text must not show the
        // minus sign either.
        QTest::newRow("negative zero") << record(4, -0.0, "bankpay") << "¥0.00 · 银行卡"
                                       << "manual" << true << "";
    }
    void recordRows()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QString, line);
        QFETCH(QString, kind);
        QFETCH(bool, revocable);
        QFETCH(QString, tooltip);
        PosRig rig;
        rig.started();
        rig.backend.enqueue("GET", payRecords, FakeAnswer::ok(QJsonArray{row}));
        // No profile has been set yet. A missing profile does not lock the button, unlike a
        // profile that lacks the permission.
        HeldProfileSource profiles;
        PayRecordsSheetModel records(rig.pos.get(), &rig.orders, &profiles, 40, "A1 · 已收 ¥30.00");
        // Watches the model during the load and fails the test if it breaks the rules of item
        // models, for example with row signals that don't match its row count.
        QAbstractItemModelTester tester(&records);
        // The model counts as loading from construction on, before load() is called, so it isn't
        // taken for an empty list at first.
        QVERIFY(records.loading());
        finish(records.load());
        QCOMPARE(records.rowCount(), 1);
        const QModelIndex index = records.index(0);
        QCOMPARE(index.data(PayRecordsSheetModel::AmountLineRole).toString(), line);
        QCOMPARE(index.data(PayRecordsSheetModel::KindRole).toString(), kind);
        QCOMPARE(index.data(PayRecordsSheetModel::RevokeEnabledRole).toBool(), revocable);
        QCOMPARE(index.data(PayRecordsSheetModel::TooltipRole).toString(), tooltip);
        QCOMPARE(index.data(PayRecordsSheetModel::TimeRole).toString(), "2026-12-15 12:00:00");
        // The read is limited to the records of this one order, 50 to a page.
        QCOMPARE(rig.backend.requests().at(0).queryValue("dish_order_id"), "40");
        QCOMPARE(rig.backend.requests().at(0).queryValue("per"), "50");
    }

    void recordsSubtitle_data()
    {
        QTest::addColumn<QJsonObject>("order");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("a table") << PosJson::order(40, {{"paid_amount", 31.5}}) << "A1 · 已收 ¥31.50";
        // An order without a table name falls back to a general word for the first part, so the
        // subtitle doesn't start with the separator.
        QTest::newRow("no table") << PosJson::order(40, {{"dining_table_name", ""}}) << "订单 · 已收 ¥0.00";
    }
    void recordsSubtitle()
    {
        // Inside this test the local order hides the path helper order() that the other tests take
        // from PosPaths.
        QFETCH(QJsonObject, order);
        QFETCH(QString, subtitle);
        QCOMPARE(PayRecordsSheetModel::subtitleFor(DishOrder::fromJson(order)), subtitle);
    }

    void recordsWithoutPermission()
    {
        PosRig rig;
        rig.started();
        rig.backend.enqueue("GET", payRecords, FakeAnswer::ok(QJsonArray{record(3, 10, "cash")}));
        HeldProfileSource profiles;
        // This account may read orders but lacks the permission for revoking payments.
        profiles.setProfile(cashier({"dish_order.read"}));
        PayRecordsSheetModel records(rig.pos.get(), &rig.orders, &profiles, 40, "A1");
        QSignalSpy refused(&records, &PayRecordsSheetModel::refused);
        finish(records.load());
        const QModelIndex index = records.index(0);
        QVERIFY(!index.data(PayRecordsSheetModel::RevokeEnabledRole).toBool());
        QCOMPARE(index.data(PayRecordsSheetModel::TooltipRole).toString(),
                 permissionLockReason(PayRecordsSheetModel::kPermission));
        // Calls the method directly, past the disabled button: the permission is checked here as
        // well, and the refusal comes before any dialog is opened.
        finish(records.revokeRecord(DishOrderPayRecord::fromJson(record(3, 10, "cash"))));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(m_script->requests().size(), 0);

        // The dialog follows the signed-in account.
        QSignalSpy rows(&records, &QAbstractItemModel::dataChanged);
        profiles.setProfile(cashier({PayRecordsSheetModel::kPermission}));
        // A change of account announces changed data for the existing row instead of resetting the
        // list, so the index taken above is still usable.
        QCOMPARE(rows.size(), 1);
        QVERIFY(index.data(PayRecordsSheetModel::RevokeEnabledRole).toBool());
    }

    void recordsReadFails_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << FakeAnswer::envelope(1, "读取失败") << "读取失败";
        // One unreadable amount fails the whole read: no rows are shown, and the general message
        // stands in for the record that is left out.
        QTest::newRow("a record with an amount beyond what the desk holds")
            << FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 3}, {"amount", 1e17}}})
            << ModelReadError::defaultUserMessage();
    }
    void recordsReadFails()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, error);
        PosRig rig;
        rig.started();
        rig.backend.enqueue("GET", payRecords, answer);
        // The model also works without a profile source.
        PayRecordsSheetModel records(rig.pos.get(), &rig.orders, nullptr, 40, "A1");
        QVERIFY(!waitForFailure(records.load()));
        QVERIFY(!records.loading());
        QCOMPARE(records.error(), error);
        // empty() stays false after a failure although there are no rows, so a failed read can't
        // be mistaken for an order without payments.
        QVERIFY(!records.empty());
        QCOMPARE(records.rowCount(), 0);

        rig.backend.enqueue("GET", payRecords, FakeAnswer::ok(QJsonArray{}));
        finish(records.load());
        QVERIFY(records.empty());
        // A later successful read clears the earlier error.
        QCOMPARE(records.error(), QString());
    }

    void revokeAsksThenReloads()
    {
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40));
        rig.backend.enqueue("GET", payRecords,
                            FakeAnswer::ok(QJsonArray{record(3, 10, "cash"), record(4, 5, "alipay")}));
        HeldProfileSource profiles;
        PayRecordsSheetModel records(rig.pos.get(), &rig.orders, &profiles, 40, "A1");
        finish(records.load());

        m_script->answerNone("ConfirmDialog");
        finish(records.revokeRecord(DishOrderPayRecord::fromJson(record(3, 10, "cash"))));
        const QVariantMap asked = m_script->requests().at(0)->properties();
        QCOMPARE(asked.value("title"), "撤销这笔收款");
        QCOMPARE(asked.value("message"), "将删除 ¥10.00（现金）这笔收款记录，本单已收金额会相应减少。");
        QCOMPARE(asked.value("confirmText"), "撤销");
        QCOMPARE(asked.value("danger"), true);
        // The one request is the list read from the start, so a dialog left without an answer
        // deletes nothing.
        QCOMPARE(rig.backend.requests().size(), 1);

        m_script->answer("ConfirmDialog", true);
        // The delay keeps the deletion open so that the held buttons can be observed.
        rig.backend.enqueue("DELETE", payRecords + "/3", FakeAnswer::ok().after(80));
        // After the deletion three reads are provided for: the order, whose paid sum has changed,
        // the order list and the payment records.
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40)));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", payRecords, FakeAnswer::ok(QJsonArray{record(4, 5, "alipay")}));
        QAbstractItemModelTester tester(&records, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Attached after the first load, so it logs only the signals caused by the revoke.
        RowSignalLog log(&records);
        auto running = records.revokeRecord(DishOrderPayRecord::fromJson(record(3, 10, "cash")));
        // The confirmation is answered first and the deletion starts after that, so the flag is
        // waited for instead of checked at once.
        QTRY_VERIFY(records.deleting());
        // Row 1 is not the record being revoked; its button is held as well, so no second deletion
        // can start meanwhile.
        QVERIFY(!records.index(1).data(PayRecordsSheetModel::RevokeEnabledRole).toBool());
        finish(std::move(running));
        QVERIFY(!records.deleting());
        QCOMPARE(records.rowCount(), 1);
        // The buttons are held and given back in place; the revoked record's row goes.
        QCOMPARE(log.entries, (QStringList{"change 0-1 revokeEnabled", "change 0-1 revokeEnabled", "remove 0-0"}));
        QCOMPARE(records.index(0).data(PayRecordsSheetModel::AmountLineRole).toString(), "¥5.00 · 支付宝");
        // The first load and the reload after the deletion make two.
        QCOMPARE(rig.backend.count("GET", payRecords), 2);

        // A refused revoke leaves the list as it was.
        m_script->answer("ConfirmDialog", true);
        rig.backend.enqueue("DELETE", payRecords + "/4", FakeAnswer::envelope(1, "已结账不能撤销"));
        finish(records.revokeRecord(DishOrderPayRecord::fromJson(record(4, 5, "alipay"))));
        QCOMPARE(records.rowCount(), 1);
        // Still 2: a refused revoke does not read the records again.
        QCOMPARE(rig.backend.count("GET", payRecords), 2);
        QCOMPARE(rig.pos->state().toast, QStringLiteral("已结账不能撤销"));
    }
};

// No window is shown by these tests, so a plain core application without a GUI is enough to run
// them.
QTEST_GUILESS_MAIN(CheckoutAdjustmentsTest)
#include "tst_checkout_adjustments.moc"
