// The pay sheet's rules (amount, limit, labels, WeChat box, round-off chips, hints) over a real
// workbench against the fake back-end, and the one parser every typed amount goes through.

#include "pos_rig.h"
#include "state/pos_orders.h"

#include "core/utils/money.h"
#include "core/utils/typed_amount.h"
#include "features/checkout/pay_sheet_model.h"

#include <QSignalSpy>

#include <cmath>

using namespace PosPaths;

namespace {

// Builds order 40 with nothing paid yet: the total equals what is still owed. `extra` adds fields
// such as the member or the round-off mode. The id has to stay 40, because the round-off tests
// queue their answers under `order(40, ...)`.
QJsonObject owing(double notPay, const QJsonObject &extra = {})
{
    return PosJson::with(PosJson::order(40, {{"not_pay", notPay}, {"total_fee", notPay}}), extra);
}

// Looks a chip up by key in the list as the sheet gives it now, so call it again after each change
// of state. A missing key gives an empty map, whose flags all read as false; which keys exist is
// pinned by `roundOffChips`.
QVariantMap chipOf(const PaySheetModel &sheet, const QString &key)
{
    for (const QVariant &chip : sheet.roundOffChips())
        if (chip.toMap().value("key") == key)
            return chip.toMap();
    return {};
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus `_data`. `start` stays outside the slots section so that it is not run as a test itself.
// Every sheet test builds its own rig, so no order or queued answer carries over from one row to
// the next.
class CheckoutPaySheetTest : public QObject
{
    Q_OBJECT
private:
    // A workbench whose shop has the given features and whose current order is `order`.
    static void start(PosRig &rig, const QJsonObject &features, const QJsonObject &order)
    {
        // The boot answers must be queued before `start()`, which uses them; the shop's features
        // go in as the fourth.
        rig.queueBoot({}, {}, {}, FakeAnswer::ok(features));
        rig.start();
        // Drops what the boot left in the fake back-end, so a test can count on its own first
        // request being `requests().at(0)`.
        rig.backend.clear();
        rig.adopt(order);
    }

private slots:
    // `hasValue` and `infinite` are separate results: text can hold no usable amount and still
    // count as endless, which the limit check needs to know.
    void typedAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("infinite");
        QTest::newRow("plain") << "36.5" << true << 36.5 << false;
        QTest::newRow("blanks around") << "  36.5009 " << true << 36.5009 << false;
        QTest::newRow("sign and exponent") << "-1e1" << true << -10.0 << false;
        QTest::newRow("empty") << "" << false << 0.0 << false;
        QTest::newRow("letters") << "abc" << false << 0.0 << false;
        QTest::newRow("lone point") << "." << false << 0.0 << false;
        QTest::newRow("group separator is not a number") << "1,000" << false << 0.0 << false;
        QTest::newRow("NaN is no amount") << "NaN" << false << 0.0 << false;
        QTest::newRow("Infinity is no amount, but endless") << "Infinity" << false << 0.0 << true;
        // The text is well formed, but 1e999 is beyond the range of a double (about 1.8e308), so
        // it is treated like "Infinity": no value, but endless.
        QTest::newRow("out of range") << "1e999" << false << 0.0 << true;
    }
    void typedAmount()
    {
        QFETCH(QString, text);
        QFETCH(bool, hasValue);
        QFETCH(double, value);
        QFETCH(bool, infinite);
        const TypedAmount amount = TypedAmount::read(text);
        QCOMPARE(amount.value.has_value(), hasValue);
        // Reading an empty optional is undefined, so the value is compared only in rows that have
        // one.
        if (hasValue)
            QCOMPARE(*amount.value, value);
        QCOMPARE(amount.infinite, infinite);
        // No finite row comes near 1e12, so only the endless ones may exceed it, and they must do
        // so although they carry no value.
        QCOMPARE(amount.exceeds(1e12), infinite);
    }

    // The rows fix the tolerance from both sides: with 36.50 owed, 36.5009 (0.0009 more) passes
    // and 36.51 (0.01 more) is over. Confirming needs a value above zero that is not over the
    // limit. The label shows the parsed amount to two decimals, or 0.00 when there is none.
    void limitAndConfirm_data()
    {
        QTest::addColumn<double>("owed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("over");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("label");
        QTest::newRow("the amount owed") << 36.5 << "36.50" << false << true << "确认收款 ¥36.50";
        QTest::newRow("one fen over") << 36.5 << "36.51" << true << false << "确认收款 ¥36.51";
        QTest::newRow("within the tolerance") << 36.5 << "36.5009" << false << true << "确认收款 ¥36.50";
        QTest::newRow("part of it") << 36.5 << "10" << false << true << "确认收款 ¥10.00";
        QTest::newRow("empty") << 36.5 << "" << false << false << "确认收款 ¥0.00";
        QTest::newRow("letters") << 36.5 << "abc" << false << false << "确认收款 ¥0.00";
        QTest::newRow("zero") << 36.5 << "0" << false << false << "确认收款 ¥0.00";
        // A negative amount is a valid number, so the label shows it, but it can't be confirmed.
        // It is not over the limit either, so no limit line appears.
        QTest::newRow("negative") << 36.5 << "-5" << false << false << "确认收款 ¥-5.00";
        QTest::newRow("NaN") << 36.5 << "NaN" << false << false << "确认收款 ¥0.00";
        // Over the limit without having a value: the limit check sees the endless flag, while the
        // label falls back to 0.00.
        QTest::newRow("Infinity") << 36.5 << "Infinity" << true << false << "确认收款 ¥0.00";
        QTest::newRow("nothing owed: a fen is over") << 0.0 << "0.01" << true << false << "确认收款 ¥0.01";
        // 0.001 is above zero and inside the tolerance, so confirming is enabled even though the
        // label rounds to ¥0.00.
        QTest::newRow("nothing owed: within the tolerance") << 0.0 << "0.001" << false << true << "确认收款 ¥0.00";
    }
    void limitAndConfirm()
    {
        QFETCH(double, owed);
        QFETCH(QString, text);
        QFETCH(bool, over);
        QFETCH(bool, enabled);
        QFETCH(QString, label);
        PosRig rig;
        start(rig, {}, owing(owed));
        PaySheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        // A new sheet starts with the whole amount owed already filled in, for example 36.5 as
        // "36.50".
        QCOMPARE(sheet.amountText(), Money::text(owed));
        sheet.setAmountText(text);
        QCOMPARE(sheet.overLimit(), over);
        QCOMPARE(sheet.limitLine(), over ? QStringLiteral("收款金额不能超过待收金额") : QString());
        QCOMPARE(sheet.canConfirm(), enabled);
        QCOMPARE(sheet.confirmText(), label);
    }

    // The amount goes back as typed: 36.5009 is not rounded to 36.50.
    void resultKeepsTheTypedAmount()
    {
        PosRig rig;
        start(rig, {{"pos_default_payment_method", "alipay"}, {"pos_wx_pay_mode", "scan"}}, owing(36.5));
        PaySheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        sheet.setAmountText("36.5009");
        const PayInput input = sheet.payInput();
        QCOMPARE(input.amount, 36.5009);
        QCOMPARE(input.method, "alipay");
        // The shop's WeChat mode is "scan", yet an Alipay payment takes the manual route: the mode
        // counts only once the method is "wxpay".
        QCOMPARE(input.route(), WxPayMode::Manual);
        sheet.setMethod("wxpay");
        QCOMPARE(sheet.payInput().route(), WxPayMode::Scan);
        QCOMPARE(sheet.result().value<PayInput>(), sheet.payInput());
    }

    void defaultMethod_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("method");
        // A configured key is taken only if it is one of the methods the sheet offers; an unknown
        // or empty one falls back to "cash".
        QTest::newRow("one of the seven") << "bankpay"
                                          << "bankpay";
        QTest::newRow("unknown key") << "paypal"
                                     << "cash";
        QTest::newRow("empty") << ""
                               << "cash";
    }
    void defaultMethod()
    {
        QFETCH(QString, configured);
        QFETCH(QString, method);
        PosRig rig;
        start(rig, {{"pos_default_payment_method", configured}}, owing(10));
        PaySheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        QCOMPARE(sheet.method(), method);
        const QVariantList methods = sheet.methods();
        QCOMPARE(methods.size(), 7);
        QCOMPARE(methods.at(1).toMap().value("label"), "AB 支付");
        // Counts the marked entries, so both a list with no selection and one with two would fail.
        int selected = 0;
        for (const QVariant &m : methods)
            selected += m.toMap().value("selected").toBool() ? 1 : 0;
        QCOMPARE(selected, 1);
    }

    void wechatBox_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<QString>("settle");
        QTest::newRow("scan") << "scan"
                              << "扫顾客付款码"
                              << "扫顾客付款码 ¥20.00" << true << "收款后订单变「已收款」，仍要点结账释放桌台。";
        QTest::newRow("qrcode") << "qrcode"
                                << "生成收款码"
                                << "生成收款码 ¥20.00" << true << "到账后订单变「已收款」，还要点结账才会释放桌台。";
        // In manual mode the box still has its own title, but the confirm button and the settle
        // hint read the same as for the other methods.
        QTest::newRow("manual") << "manual"
                                << "手工记账"
                                << "确认收款 ¥20.00" << false << "收款成功后订单进入「已收款」，还要点结账释放桌台。";
    }
    void wechatBox()
    {
        QFETCH(QString, mode);
        QFETCH(QString, title);
        QFETCH(QString, confirm);
        QFETCH(bool, highlighted);
        QFETCH(QString, settle);
        PosRig rig;
        start(rig, {{"pos_wx_pay_mode", mode}}, owing(20));
        PaySheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        // These checks come before `setMethod`: the box stays hidden and the hint is the general
        // one until WeChat is chosen, whatever mode the shop has set.
        QVERIFY(!sheet.showWxBox());
        QCOMPARE(sheet.settleHint(), "收款成功后订单进入「已收款」，还要点结账释放桌台。");
        sheet.setMethod("wxpay");
        QVERIFY(sheet.showWxBox());
        QCOMPARE(sheet.wxTitle(), title);
        QCOMPARE(sheet.confirmText(), confirm);
        QCOMPARE(sheet.wxHighlighted(), highlighted);
        QCOMPARE(sheet.settleHint(), settle);
        QCOMPARE(sheet.settleLine(), "提示：" + settle);
        QCOMPARE(sheet.canSwitchToManual(), mode != "manual");
    }

    void switchingToManualForThisPaymentOnly()
    {
        PosRig rig;
        start(rig, {{"pos_wx_pay_mode", "qrcode"}}, owing(20));
        PaySheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        sheet.setMethod("wxpay");
        sheet.switchToManual();
        QCOMPARE(sheet.wxTitle(), "手工记账");
        QCOMPARE(sheet.wxIcon(), "note");
        QCOMPARE(sheet.confirmText(), "确认收款 ¥20.00");
        QCOMPARE(sheet.payInput().wxMode, WxPayMode::Manual);
        QVERIFY(!sheet.canSwitchToManual()); // no way back
        // The switch changes only the mode held by this sheet; the shop's setting must still be
        // Qrcode for the next payment.
        QCOMPARE(rig.pos->state().features.posWxPayMode, WxPayMode::Qrcode);

        PosRig closedShop;
        start(closedShop, {{"pos_wx_pay_mode", "qrcode"}, {"pos_manual_pay_enabled", false}}, owing(20));
        PaySheetModel other(closedShop.pos.get(), *closedShop.pos->state().order);
        other.setMethod("wxpay");
        QVERIFY(!other.canSwitchToManual());
        // Called although `canSwitchToManual()` is false, to show that the method itself refuses
        // when the shop has manual payment turned off, and not just the button.
        other.switchToManual();
        QCOMPARE(other.payInput().wxMode, WxPayMode::Qrcode);
    }

    void hintsAndMemberWarning()
    {
        PosRig rig;
        start(rig, {{"pos_auto_checkout", true}, {"pos_wx_pay_mode", "scan"}},
              owing(20, {{"member", QJsonObject{{"id", 5}, {"name", "王"}}}}));
        PaySheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        QCOMPARE(sheet.settleHint(), "收款收清后自动结账并释放桌台。");
        sheet.setMethod("wxpay");
        // Automatic checkout takes precedence over the text for the WeChat mode: without it,
        // "scan" would give the hint that the table still has to be settled.
        QCOMPARE(sheet.settleHint(), "收款收清后自动结账并释放桌台。");
        QCOMPARE(sheet.memberWarning(), QString());

        PosRig noMember;
        start(noMember, {}, owing(20));
        PaySheetModel other(noMember.pos.get(), *noMember.pos->state().order);
        QVERIFY(other.memberWarning().startsWith("本单还没挂会员："));
    }

    void roundOffChips_data()
    {
        QTest::addColumn<QJsonValue>("mode");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("checked");
        // The "clear" chip is offered only when the order already has a round-off to take back.
        QTest::newRow("none") << QJsonValue() << QStringList{"full", "yuan", "jiao"} << "";
        QTest::newRow("yuan") << QJsonValue("yuan") << QStringList{"full", "yuan", "jiao", "clear"} << "yuan";
        QTest::newRow("jiao") << QJsonValue("jiao") << QStringList{"full", "yuan", "jiao", "clear"} << "jiao";
    }
    void roundOffChips()
    {
        QFETCH(QJsonValue, mode);
        QFETCH(QStringList, keys);
        QFETCH(QString, checked);
        PosRig rig;
        QJsonObject extra;
        // For the null row the field is left out of the order altogether, instead of being sent as
        // null.
        if (!mode.isUndefined() && !mode.isNull())
            extra.insert("round_off_mode", mode);
        start(rig, {}, owing(20, extra));
        PaySheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        QStringList seen;
        QString mark;
        for (const QVariant &chip : sheet.roundOffChips()) {
            seen << chip.toMap().value("key").toString();
            if (chip.toMap().value("checked").toBool())
                mark = chip.toMap().value("key").toString();
        }
        // Comparing whole lists pins the order of the chips as well as which ones exist.
        QCOMPARE(seen, keys);
        QCOMPARE(mark, checked);
    }

    // A round-off re-reads the order: the field shows the new amount owed, and until the
    // answer comes the sheet cannot return the amount from before it.
    void roundOffFollowsTheNewAmount()
    {
        PosRig rig;
        start(rig, {}, owing(36.5));
        PaySheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        // A text other than the amount owed, so that the "36.00" checked later can only come from
        // the re-read order.
        sheet.setAmountText("30");
        // The delay keeps the request open long enough to check the state in between.
        rig.backend.enqueue("POST", order(40, "/round_off"), FakeAnswer::ok().after(80));
        // The answer to the re-read that follows the round-off: 36.50 less the 0.50 fee leaves
        // 36.00 owed.
        rig.backend.enqueue("GET", order(40),
                            FakeAnswer::ok(owing(36, {{"round_off_mode", "yuan"}, {"round_off_fee", 0.5}})));
        auto running = sheet.roundOff(QStringLiteral("yuan"));
        QVERIFY(sheet.roundingOff());
        QVERIFY(!sheet.canConfirm());
        QVERIFY(rig.pos->busy());
        QVERIFY(!chipOf(sheet, "yuan").value("enabled").toBool());
        // "full" needs no request, so it stays usable while the round-off chips are blocked.
        QVERIFY(chipOf(sheet, "full").value("enabled").toBool());
        finish(std::move(running));
        QVERIFY(!sheet.roundingOff());
        QCOMPARE(sheet.amountText(), "36.00");
        QCOMPARE(sheet.owedText(), "36.00");
        QVERIFY(sheet.canConfirm());
        QVERIFY(chipOf(sheet, "yuan").value("checked").toBool());
        QCOMPARE(rig.backend.requests().at(0).json().value("mode").toString(), "yuan");
    }

    // A refused round-off leaves the field as it was; a change of the order the sheet did not
    // ask for moves the limit and "收全额" but not the text.
    void orderChangesKeepTheText()
    {
        PosRig rig;
        start(rig, {}, owing(36.5));
        PaySheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        sheet.setAmountText("30");
        rig.backend.enqueue("POST", order(40, "/round_off"), FakeAnswer::envelope(1, "不能抹零"));
        finish(sheet.roundOff(QStringLiteral("jiao")));
        QCOMPARE(sheet.amountText(), "30");

        // Changes the order from outside the sheet: the limit drops to 20, so the untouched "30"
        // is now over it.
        rig.adopt(owing(20));
        QCOMPARE(sheet.amountText(), "30");
        QVERIFY(sheet.overLimit());
        sheet.fillOwed();
        QCOMPARE(sheet.amountText(), "20.00");

        // With no current order the sheet goes on with the one it was opened for.
        rig.pos->orders().closeOrder();
        // The fallback is the order passed to the constructor (36.50), not the last current one
        // the sheet saw (20.00).
        QCOMPARE(sheet.owedText(), "36.50");
    }

    void busyWorkbenchLeavesConfirmAlone()
    {
        PosRig rig;
        start(rig, {}, owing(20));
        PaySheetModel sheet(rig.pos.get(), *rig.pos->state().order);
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}).after(80));
        auto running = rig.pos->refreshHolds();
        QVERIFY(rig.pos->busy());
        // A busy workbench blocks only the round-off chips. Confirming is held back by the sheet's
        // own round-off, as `roundOffFollowsTheNewAmount` checks.
        QVERIFY(sheet.canConfirm());
        QVERIFY(!chipOf(sheet, "yuan").value("enabled").toBool());
        QVERIFY(!chipOf(sheet, "jiao").value("enabled").toBool());
        QVERIFY(chipOf(sheet, "full").value("enabled").toBool());
        // Lets the delayed request complete before the sheet and the rig go out of scope.
        finish(std::move(running));
    }
};

// The sheet model is tested without any window, so no GUI application is needed. The moc include
// below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(CheckoutPaySheetTest)
#include "tst_checkout_pay_sheet.moc"
