// The WeChat payments' sheets on the driven clock over a real workbench against the fake
// back-end: the scanner-gun sheet (submit, 1.5 s polls, the cancel after 100 s, hand cancels)
// and the QR sheet (2 s polls, the 300 s window, "换一张码"), with the races they must win.

#include "manual_clock.h"
#include "pos_rig.h"
#include "state/pos_orders.h"
#include "state/pos_payments.h"

#include "core/registry/registry.h"
#include "features/checkout/wechat_qr_sheet_model.h"
#include "features/checkout/wechat_scan_sheet_model.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

using namespace PosPaths;
using Stage = WechatScanSheetModel::Stage;

// Drives two payment sheet models, one for a scanned payment code and one for a shown QR code,
// against a back-end that plays back queued answers. A test puts order 40 on a workbench, queues
// answers by method and path, then moves a manual clock so that the sheet's own ticks send the
// status reads. The clock governs ticks and limits, while an answer's delay passes in real
// milliseconds; that is how a test holds a read open across several ticks. Checks fall on the
// sheet's stage and texts and on the number of requests per path, which shows that no second
// charge, cancel or read went out.
Q_DECLARE_METATYPE(WechatScanSheetModel::Stage)
Q_DECLARE_METATYPE(WechatQrResult)
Q_DECLARE_METATYPE(WechatScanOutcome)

namespace {

// Exactly 18 digits, the length the sheet sends without Enter; gunCodes cuts it to 17 and extends
// it to 19 to test both sides of that rule.
const QString kCode = QStringLiteral("134567890123456789");

// One shape serves the answers to the charge, the status read and the cancel, so a test can give
// the same status to any of the three. The default record id 77 is the number submitOutcomes
// expects back in the sheet's record line.
QJsonObject scanAnswer(const QString &status, const QString &message = QString(), qint64 recordId = 77)
{
    return {{"pay_record_id", recordId}, {"pay_record_status", status}, {"message", message}};
}

// The QR status answer carries no record id and no message; the sheet has to decide from the
// status alone.
QJsonObject qrStatus(const QString &status)
{
    return {{"pay_record_status", status}};
}

// The four path helpers are used both to queue an answer and to count requests, so the two always
// speak of the same path.
QString scanStatus()
{
    return order(40, "/scan_pay/status");
}
QString scanCancel()
{
    return order(40, "/scan_pay/cancel");
}
QString qrStatusPath()
{
    return order(40, "/wechat_pay/status");
}

// A workbench with order 40 current.
void startWith(PosRig &rig)
{
    // The rig has to be started before an order is adopted. The 50 still owed equals the amount
    // most tests give the sheet, so one successful payment settles the order.
    rig.started();
    rig.adopt(PosJson::order(40, {{"status", "confirmed"}, {"not_pay", 50}}));
}

// The order and held orders read again after a payment went through.
void queueReRead(PosRig &rig)
{
    // Two reads are answered, the order and then the list of held orders. Tests also queue them
    // for outcomes that may not read again; answers left over do no harm, because they are bound
    // to these paths.
    rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"status", "checkouted"}})));
    rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
}

// The record id 91 is what qrWindow looks for in the status query. The two parameters are the
// sources qrCodeSquare varies: the picture from the back-end and the link to fall back on.
WechatScanPay qrPay(const QString &qrImage = QString(), const QString &codeUrl = QStringLiteral("weixin://wxpay/x"))
{
    WechatScanPay pay;
    pay.payRecordId = 91;
    pay.outTradeNo = QStringLiteral("T20260101");
    pay.amount = 50;
    pay.codeUrl = codeUrl;
    pay.qrImage = qrImage;
    return pay;
}

// Builds a real picture at run time, so that the image row of qrCodeSquare holds bytes that do
// load as a PNG. The single comma ends the header; the next row cuts the text there to get bare
// Base64.
QString pngDataUrl()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray png;
    // The buffer writes into the byte array through this pointer, so the array is declared first
    // and outlives it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

// Holds the tests as private slots, which Qt Test runs by name; a slot ending in _data supplies
// the rows for the slot named before that ending. The helpers above the slots are not slots, so
// they are not run as tests.
class CheckoutWechatTest : public QObject
{
    Q_OBJECT
private:
    // The two results are members because the coroutines below write them; an optional lets a
    // check tell "no result yet" from any real result.
    std::optional<WechatQrResult> m_qrResult;
    std::optional<WechatScanOutcome> m_scanOutcome;

    // The payment is taken by value, so the coroutine keeps its own copy. The caller passes a
    // temporary, and a reference to it would dangle once the sheet suspends the coroutine.
    QCoro::Task<> openQr(PosNotifier *pos, WechatScanPay payment)
    {
        m_qrResult = co_await showWechatQrSheet(pos, payment);
    }
    QCoro::Task<> openScan(PosNotifier *pos, double amount)
    {
        m_scanOutcome = co_await showWechatScanSheet(pos, amount);
    }

    // The sheet with the customer confirming on the phone, 0 s into the wait.
    static void startPaying(PosRig &rig, WechatScanSheetModel &sheet)
    {
        // The charge is run to its end without moving the clock, so a test that starts here can
        // count its times from zero: the first poll is due at 1.5 s and the limit at 100 s.
        rig.backend.enqueue("POST", order(40, "/scan_pay"), FakeAnswer::ok(scanAnswer("user_paying")));
        finish(sheet.submit(kCode));
        QCOMPARE(sheet.stage(), Stage::UserPaying);
        // Empties the request log, so that later counts and request positions leave out the
        // charge. Answers for the test itself are therefore queued after this helper has run.
        rig.backend.clear();
    }
    // Moves the clock one poll interval on and waits for the poll's read to come back.
    static void pollOnce(ManualClock &clock, WechatScanSheetModel &sheet)
    {
        // Waiting for the read matters: a tick that finds the previous read still out is skipped,
        // so advancing again at once would lose polls and upset the counts.
        clock.advance(WechatScanSheetModel::kPollIntervalMs);
        QTRY_VERIFY(!sheet.queryInFlight());
    }
    static int count(const PosRig &rig, const QString &path, const QByteArray &method = "GET")
    {
        // Paths are matched whole: in cancelAnswers the 66 reads of the status path do not count
        // as reads of order 40 itself.
        return rig.backend.count(method, path);
    }

private slots:
    // ---- scanner gun -----------------------------------------------------------------------

    void submitOutcomes_data()
    {
        // The last column is false only where the charge may have gone through without the desk
        // knowing. It stays true for a clear refusal, and also while the customer is confirming
        // and after success.
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("noCharge");
        QTest::newRow("paid at once") << FakeAnswer::ok(scanAnswer("success")) << Stage::Success << "" << true;
        QTest::newRow("customer confirming")
            << FakeAnswer::ok(scanAnswer("user_paying")) << Stage::UserPaying << "" << true;
        QTest::newRow("pending waits like user_paying")
            << FakeAnswer::ok(scanAnswer("pending")) << Stage::UserPaying << "" << true;
        // The back-end's own words take precedence over the sheet's standard text, which the next
        // row shows for an empty message.
        QTest::newRow("failed with the back-end's words")
            << FakeAnswer::ok(scanAnswer("failed", "余额不足")) << Stage::Failed << "余额不足" << true;
        QTest::newRow("closed without words")
            << FakeAnswer::ok(scanAnswer("closed")) << Stage::Failed << "收款未完成，请重试" << true;
        // The envelope says success but holds no status. Neither "paid" nor "not paid" can be read
        // from that, so the sheet must not invite a plain retry.
        QTest::newRow("a success envelope without a status: outcome unknown")
            << FakeAnswer::raw(200, R"({"code":0,"data":{}})") << Stage::Failed
            << "没收到扣款结果（服务端没有说明这笔收款的结果），顾客可能已经付款，请到收款记录里核对" << false;
        // An unfamiliar status is treated like a missing one; reading it as a failure would claim
        // that no money was taken.
        QTest::newRow("a status the desk does not know: outcome unknown")
            << FakeAnswer::ok(scanAnswer("refunding")) << Stage::Failed
            << "没收到扣款结果（服务端没有说明这笔收款的结果），顾客可能已经付款，请到收款记录里核对" << false;
        // Code 1 in an ordinary envelope is a decision by the back-end: nothing was charged. The
        // row below has the same code with HTTP status 502, and there the charge may have happened
        // before the fault.
        QTest::newRow("refused by the back-end")
            << FakeAnswer::envelope(1, "付款码已过期") << Stage::Failed << "付款码已过期" << true;
        QTest::newRow("server fault: outcome unknown")
            << FakeAnswer::json(QJsonObject{{"code", 1}, {"msg", "网关错误"}}, 502) << Stage::Failed
            << "没收到扣款结果（网关错误），顾客可能已经付款，请到收款记录里核对" << false;
    }
    void submitOutcomes()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(Stage, stage);
        QFETCH(QString, message);
        QFETCH(bool, noCharge);
        PosRig rig;
        startWith(rig);
        // Used by the outcomes after which the sheet reads the order again, such as a payment that
        // went through.
        queueReRead(rig);
        ManualClock clock;
        WechatScanSheetModel sheet(rig.pos.get(), 50, &clock);
        QCOMPARE(sheet.title(), "扫码枪收款");
        QCOMPARE(sheet.amountText(), "¥50.00");
        // Ten digits are too few to be sent on their own, so this only fills the field; the check
        // further down then shows that submit empties it.
        sheet.setCodeText("  " + kCode.left(10));
        // The 40 ms delay keeps the charge open long enough to see the submitting stage and its
        // title before the answer arrives.
        rig.backend.enqueue("POST", order(40, "/scan_pay"), answer.after(40));
        // The call runs as far as its first wait before it returns, so the stage has already
        // changed on the next line. The blanks around the code must not reach the back-end.
        auto running = sheet.submit("  " + kCode + " ");
        QCOMPARE(sheet.stage(), Stage::Submitting);
        QCOMPARE(sheet.title(), "正在扣款");
        finish(std::move(running));
        QCOMPARE(sheet.stage(), stage);
        QCOMPARE(sheet.message(), message);
        QCOMPARE(sheet.noCharge(), noCharge);
        QCOMPARE(sheet.codeText(), QString()); // the field is cleared
        // The charge is the first request sent; any read of the order comes after its answer.
        QCOMPARE(rig.backend.requests().at(0).json().value("auth_code").toString(), kCode);
        // Only the confirming stage keeps the status reads going; every other outcome here stops
        // or never starts them.
        QCOMPARE(sheet.polling(), stage == Stage::UserPaying);
        if (stage == Stage::UserPaying) {
            // The clock has not moved since the answer, so the full limit is left: 100 s.
            QCOMPARE(sheet.secondsLeft(), 100);
            QCOMPARE(sheet.countdownLine(), "剩余 100 秒　超时会自动取消这笔收款");
            QCOMPARE(sheet.recordLine(), "收款单号 77");
        }
        // A failed stage has two faces, chosen by noCharge: one invites another code, the other
        // sends the cashier to check first. Mixing them up could lead to a double charge.
        if (stage == Stage::Failed) {
            QCOMPARE(sheet.title(), noCharge ? "收款未完成" : "收款结果未知");
            QCOMPARE(sheet.failedHint(), noCharge ? "这一笔没有扣款，可以让顾客换一张付款码重试"
                                                  : "请先核对这笔收款的状态，确认没问题再重新收款");
        }
    }

    void gunCodes_data()
    {
        // A code goes out by itself only when it has 18 plain digits once blanks are trimmed. A
        // 17-digit text may still be growing under a slow gun or a typing hand, so it waits for
        // Enter.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sentAtOnce");
        QTest::newRow("18 digits") << kCode << true;
        QTest::newRow("18 digits with blanks") << " " + kCode + " " << true;
        QTest::newRow("17 digits wait for Enter") << kCode.left(17) << false;
        QTest::newRow("19 digits wait for Enter") << kCode + "0" << false;
        // This text also has 18 characters, so the row shows that length alone does not decide;
        // the digits must be the ASCII ones.
        QTest::newRow("full-width digits") << QStringLiteral("１３４５６７８９０１２３４５６７８９") << false;
    }
    void gunCodes()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sentAtOnce);
        PosRig rig;
        startWith(rig);
        // Every request is refused in the same way, so a code that was sent shows itself by moving
        // the sheet to the failed stage.
        rig.backend.setDefaultAnswer(FakeAnswer::ok(scanAnswer("failed", "余额不足")));
        ManualClock clock;
        WechatScanSheetModel sheet(rig.pos.get(), 50, &clock);
        sheet.setCodeText(typed);
        // A send can be waited for, but its absence cannot; the other rows give the event loop 50
        // ms in which a wrong send would show up.
        if (sentAtOnce)
            QTRY_COMPARE(sheet.stage(), Stage::Failed);
        else
            QTest::qWait(50);
        QCOMPARE(count(rig, order(40, "/scan_pay"), "POST"), sentAtOnce ? 1 : 0);
        if (sentAtOnce)
            return;
        // Enter sends whatever stands in the field, even 17 digits or full-width ones. Only the
        // blanks around it are removed, and the back-end judges the rest.
        sheet.enterCode();
        QTRY_COMPARE(sheet.stage(), Stage::Failed);
        QCOMPARE(rig.backend.requests().at(0).json().value("auth_code").toString(), typed.trimmed());
        // Not waiting: further codes are ignored until "重新扫码".
        sheet.setCodeText(kCode);
        sheet.enterCode();
        QTest::qWait(50);
        QCOMPARE(count(rig, order(40, "/scan_pay"), "POST"), 1);
        // The refusal was clear, so restart goes straight back to waiting without reading the
        // order. Message, record number and field are all emptied, so nothing of the old attempt
        // shows beside the new one.
        sheet.restart();
        QCOMPARE(sheet.stage(), Stage::Waiting);
        QCOMPARE(sheet.message(), QString());
        QCOMPARE(sheet.recordLine(), QString());
        // The code scanned on the failure screen is gone: the next scan stands alone and goes.
        QCOMPARE(sheet.codeText(), QString());
        sheet.setCodeText(kCode);
        // The second charge proves that the sheet really takes codes again, not just that its
        // stage says so.
        QTRY_COMPARE(count(rig, order(40, "/scan_pay"), "POST"), 2);
    }

    // "重新扫码" after an outcome the desk does not know takes no second charge before the order
    // is read again: only what it still has to pay may be scanned for.
    void restartAfterAnUnknownOutcome_data()
    {
        // This is the order as the restart finds it; the read that follows the lost charge is
        // queued separately in the test and still shows 50 owed.
        QTest::addColumn<FakeAnswer>("orderNow");
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QString>("message");
        // Nothing is owed any more, so the sheet ends as paid and no second charge is needed.
        QTest::newRow("the lost charge went through")
            << FakeAnswer::ok(PosJson::order(40, {{"not_pay", 0}})) << Stage::Success << "";
        // The customer may still be confirming, or may have paid: the order alone cannot tell.
        QTest::newRow("the order still owes it all: checked with the customer first")
            << FakeAnswer::ok(PosJson::order(40, {{"not_pay", 50}})) << Stage::Failed
            << "上次扫码收款没收到结果，顾客可能已经付款，订单还待收 "
               "¥50.00：请先和顾客核对微信里没有多扣的钱，再继续收款";
        // The sheet asks for 50 but only 20 is still owed, so the message must name the 20 from
        // the fresh read and not the sheet's own amount.
        QTest::newRow("the order owes less than this sheet takes: checked with the customer first")
            << FakeAnswer::ok(PosJson::order(40, {{"not_pay", 20}})) << Stage::Failed
            << "上次扫码收款没收到结果，顾客可能已经付款，订单还待收 "
               "¥20.00：请先和顾客核对微信里没有多扣的钱，再继续收款";
        // With no fresh order there is no amount to name, so the message sends the cashier to the
        // payment records instead.
        QTest::newRow("the order cannot be read")
            << FakeAnswer::envelope(1, "系统繁忙") << Stage::Failed
            << "没收到收款结果，订单也没能重新读取：请先到收款记录里核对，不要直接重收";
    }
    void restartAfterAnUnknownOutcome()
    {
        QFETCH(FakeAnswer, orderNow);
        QFETCH(Stage, stage);
        QFETCH(QString, message);
        PosRig rig;
        startWith(rig);
        ManualClock clock;
        WechatScanSheetModel sheet(rig.pos.get(), 50, &clock);
        // A 502 leaves the outcome open, which is the precondition for the checked restart.
        rig.backend.enqueue("POST", order(40, "/scan_pay"),
                            FakeAnswer::json(QJsonObject{{"code", 1}, {"msg", "网关错误"}}, 502));
        // Catches reads no test row cares about, such as the held orders; an empty list is a valid
        // answer there.
        rig.backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{}));
        // Used up by the order read that follows the unknown outcome within submit. The row's own
        // answer is queued after submit has finished, so that the restart gets it and not this
        // one.
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"not_pay", 50}})));
        finish(sheet.submit(kCode));
        QCOMPARE(sheet.stage(), Stage::Failed);
        QVERIFY(!sheet.noCharge());

        rig.backend.enqueue("GET", order(40), orderNow);
        // The check starts at once and locks the main button until the order has been read, so an
        // impatient second tap cannot get past it.
        auto running = sheet.restartChecked();
        QVERIFY(sheet.checking());
        QVERIFY(!sheet.primaryEnabled());
        sheet.restart(); // a second tap while it looks changes nothing
        finish(std::move(running));
        QVERIFY(!sheet.checking());
        QCOMPARE(sheet.stage(), stage);
        if (!message.isEmpty())
            QCOMPARE(sheet.message(), message);
        // A sheet that stays failed must also ignore the gun: a full 18-digit code is set and
        // still no second charge goes out.
        if (stage == Stage::Failed) {
            QVERIFY(!sheet.noCharge());
            sheet.setCodeText(kCode);
            QTest::qWait(50);
        } else if (stage == Stage::Waiting) {
            rig.backend.enqueue("POST", order(40, "/scan_pay"), FakeAnswer::ok(scanAnswer("success")));
            sheet.setCodeText(kCode);
            queueReRead(rig);
            QTRY_COMPARE(sheet.stage(), Stage::Success);
        }
        QCOMPARE(count(rig, order(40, "/scan_pay"), "POST"), stage == Stage::Waiting ? 2 : 1);
    }

    void blankCodeSendsNothing()
    {
        PosRig rig;
        startWith(rig);
        ManualClock clock;
        WechatScanSheetModel sheet(rig.pos.get(), 50, &clock);
        // Blanks trim down to nothing; submit then returns before any request and leaves the sheet
        // waiting for a real code.
        finish(sheet.submit("   "));
        QCOMPARE(sheet.stage(), Stage::Waiting);
        QCOMPARE(rig.backend.requests().size(), 0);
    }

    // Polls every 1.5 s; the read at 99 s is still out when the 100.5 s tick sends the cancel at
    // once; no status read follows it.
    void waitRunsOutAndCancels()
    {
        PosRig rig;
        startWith(rig);
        ManualClock clock;
        WechatScanSheetModel sheet(rig.pos.get(), 50, &clock);
        startPaying(rig, sheet);
        // Answers the 65 ordinary polls. The two answers queued later are tied to their paths and
        // are used ahead of this default.
        rig.backend.setDefaultAnswer(FakeAnswer::ok(scanAnswer("user_paying")));
        for (int i = 1; i <= 65; ++i)
            pollOnce(clock, sheet);
        // 65 polls of 1.5 s make 97.5 s. The 2.5 s left show as 3, because the countdown rounds up
        // and so does not reach zero before the limit.
        QCOMPARE(clock.monotonicMs(), 97'500);
        QCOMPARE(count(rig, scanStatus()), 65);
        QCOMPARE(sheet.secondsLeft(), 3);

        // The 300 ms are real time, while the clock stands still between advances. The read is
        // therefore still open when the next tick comes.
        rig.backend.enqueue("GET", scanStatus(), FakeAnswer::ok(scanAnswer("user_paying")).after(300));
        rig.backend.enqueue("POST", scanCancel(), FakeAnswer::ok(scanAnswer("closed")));
        clock.advance(1500); // 99 s: a read goes out
        QTRY_COMPARE(count(rig, scanStatus()), 66);
        QVERIFY(sheet.queryInFlight());
        QCOMPARE(sheet.secondsLeft(), 1);
        // Ticks fall on multiples of 1.5 s, and 100 s is not one of them. The first tick past the
        // limit is the 67th, at 100.5 s, and it cancels even though a read is still out.
        clock.advance(1500); // 100.5 s: the wait has run out
        QTRY_COMPARE(count(rig, scanCancel(), "POST"), 1);
        QTRY_COMPARE(sheet.stage(), Stage::Failed);
        QCOMPARE(sheet.message(), "等待超时，已取消这笔收款，请重新扫码");
        QVERIFY(sheet.noCharge());
        QCOMPARE(sheet.secondsLeft(), 0);
        QVERIFY(!sheet.polling());
        // The late read comes back with "user_paying"; it must not bring the ended wait back to
        // life.
        QTRY_VERIFY(!sheet.queryInFlight());
        // Four more intervals pass on the clock, and the count of 66 reads must not grow.
        clock.advance(6000);
        QTest::qWait(50);
        QCOMPARE(count(rig, scanStatus()), 66);
        QCOMPARE(rig.backend.requests().last().path, scanCancel());
    }

    void cancelAnswers_data()
    {
        // The flag says who starts the cancel: the cashier, or the poll step that finds the time
        // used up. Both send the same request.
        QTest::addColumn<bool>("ranOut");
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("noCharge");
        // Shared by the rows whose cancel was not confirmed; the money may have moved, so all of
        // them also expect noCharge to be false.
        const QString failedCancel = QStringLiteral("取消没成功，这笔收款可能已经在处理中，请到收款记录里核对");
        QTest::newRow("by hand: cancelled")
            << false << FakeAnswer::ok(scanAnswer("closed")) << Stage::Failed << "已取消这笔收款，没有扣款" << true;
        QTest::newRow("by hand: refused")
            << false << FakeAnswer::envelope(1, "撤销失败") << Stage::Failed << failedCancel << false;
        // A success code without a status does not say that the payment was closed, so it counts
        // as unconfirmed, just like the refusal above.
        QTest::newRow("by hand: an empty answer is no cancel")
            << false << FakeAnswer::raw(200, R"({"code":0,"data":{}})") << Stage::Failed << failedCancel << false;
        QTest::newRow("by hand: an empty body is no cancel")
            << false << FakeAnswer::raw(200, "") << Stage::Failed << failedCancel << false;
        // The cancel can learn that it came too late. Then the sheet ends as paid, without an
        // error text.
        QTest::newRow("by hand: the customer had paid")
            << false << FakeAnswer::ok(scanAnswer("success")) << Stage::Success << "" << true;
        QTest::newRow("run out: refused")
            << true << FakeAnswer::envelope(1, "撤销失败") << Stage::Failed << failedCancel << false;
        QTest::newRow("run out: the customer had paid")
            << true << FakeAnswer::ok(scanAnswer("success")) << Stage::Success << "" << true;
    }
    void cancelAnswers()
    {
        QFETCH(bool, ranOut);
        QFETCH(FakeAnswer, answer);
        QFETCH(Stage, stage);
        QFETCH(QString, message);
        QFETCH(bool, noCharge);
        PosRig rig;
        startWith(rig);
        ManualClock clock;
        WechatScanSheetModel sheet(rig.pos.get(), 50, &clock);
        startPaying(rig, sheet);
        // Queued after startPaying, which clears the back-end.
        rig.backend.enqueue("POST", scanCancel(), answer);
        queueReRead(rig);
        rig.backend.setDefaultAnswer(FakeAnswer::ok(scanAnswer("user_paying")));
        if (ranOut) {
            // 66 polls bring the clock to 99 s, the last tick before the limit.
            for (int i = 1; i <= 66; ++i)
                pollOnce(clock, sheet);
            clock.advance(1001); // 100.001 s: the next poll step cancels instead of asking
        }
        // Taken after the loop, so it is 66 for the run-out rows and 0 by hand; comparing with it
        // later shows that the cancel step itself asked for no status.
        const int asked = count(rig, scanStatus());
        // The extra 1001 ms are shorter than one interval, so no tick is due by itself and the
        // poll step is called directly.
        if (ranOut)
            finish(sheet.poll());
        else
            finish(sheet.cancel(false));
        QCOMPARE(sheet.stage(), stage);
        QCOMPARE(sheet.message(), message);
        QCOMPARE(sheet.noCharge(), noCharge);
        QCOMPARE(count(rig, scanStatus()), asked);
        QCOMPARE(count(rig, scanCancel(), "POST"), 1);
        // A cancel that finds the money in reads the order again, as any payment does; so does one
        // that is not known to have worked, so the pane shows what was taken.
        QCOMPARE(count(rig, order(40)), stage == Stage::Success || !noCharge ? 1 : 0);
    }

    // The customer pays while the cashier's cancel is on its way: the poll's "success" comes
    // first and must stand when the cancel's answer follows.
    void successDuringCancelWins()
    {
        PosRig rig;
        startWith(rig);
        ManualClock clock;
        WechatScanSheetModel sheet(rig.pos.get(), 50, &clock);
        startPaying(rig, sheet);
        // The read returns after 60 ms and the cancel after 400 ms, which fixes the order of the
        // race: paid first, "closed" second.
        rig.backend.enqueue("GET", scanStatus(), FakeAnswer::ok(scanAnswer("success")).after(60));
        queueReRead(rig);
        rig.backend.enqueue("POST", scanCancel(), FakeAnswer::ok(scanAnswer("closed")).after(400));
        // Both calls are started without being waited for, so the read and the cancel are out
        // together.
        auto polling = sheet.poll();
        auto cancelling = sheet.cancel(false);
        QVERIFY(sheet.cancelling());
        QVERIFY(!sheet.canCancel());
        QTRY_COMPARE(sheet.stage(), Stage::Success);
        // Only now does "closed" arrive. The stage is checked again below because this late answer
        // is what could overwrite the success.
        finish(std::move(cancelling));
        finish(std::move(polling));
        QCOMPARE(count(rig, scanCancel(), "POST"), 1);
        QCOMPARE(sheet.stage(), Stage::Success);
        QCOMPARE(sheet.message(), QString());
    }

    void oneCancelAtATime()
    {
        PosRig rig;
        startWith(rig);
        ManualClock clock;
        WechatScanSheetModel sheet(rig.pos.get(), 50, &clock);
        startPaying(rig, sheet);
        // The first cancel stays open for 150 ms, long enough for the second tap and the run-out
        // tick to meet it. The second answer is there so that a wrong extra cancel would be
        // answered and counted.
        rig.backend.enqueue("POST", scanCancel(), FakeAnswer::ok(scanAnswer("closed")).after(150));
        rig.backend.enqueue("POST", scanCancel(), FakeAnswer::ok(scanAnswer("closed")));
        sheet.cancelPending();
        QVERIFY(sheet.cancelling());
        QVERIFY(!sheet.canCancel());
        sheet.cancelPending();
        // Past the 100 s limit, where a tick would normally cancel by itself.
        clock.advance(100'001); // a run-out tick meanwhile starts no second cancel either
        sheet.tick();
        QTRY_COMPARE(sheet.stage(), Stage::Failed);
        QTest::qWait(50);
        QCOMPARE(count(rig, scanCancel(), "POST"), 1);
        // The text is the one for a cancel by hand, so the run-out tick did not take over the
        // cancel already on its way.
        QCOMPARE(sheet.message(), "已取消这笔收款，没有扣款");
    }

    // A slow status read is not followed by more: ticks skip while it is out.
    void pollsAreSingleFlight()
    {
        PosRig rig;
        startWith(rig);
        ManualClock clock;
        WechatScanSheetModel sheet(rig.pos.get(), 50, &clock);
        startPaying(rig, sheet);
        rig.backend.enqueue("GET", scanStatus(), FakeAnswer::ok(scanAnswer("user_paying")).after(200));
        rig.backend.setDefaultAnswer(FakeAnswer::ok(scanAnswer("user_paying")));
        // The read at 1.5 s stays out for 200 real ms. The ticks at 3 s and 4.5 s therefore send
        // nothing, and the tick at 6 s sends the second read.
        clock.advance(1500);
        QTRY_COMPARE(count(rig, scanStatus()), 1);
        clock.advance(1500);
        clock.advance(1500);
        QTest::qWait(30);
        QCOMPARE(count(rig, scanStatus()), 1);
        QTRY_VERIFY(!sheet.queryInFlight());
        clock.advance(1500);
        QTRY_COMPARE(count(rig, scanStatus()), 2);
        // Skipped polls do not stretch the wait: 6 s have gone by on the clock, so 94 of the 100
        // are left.
        QCOMPARE(sheet.secondsLeft(), 94);
        QTRY_VERIFY(!sheet.queryInFlight());
    }

    // The answer to the payment never came: the customer may still be confirming on the phone. The
    // sheet reads the order again at the poll's rhythm for the wait's 100 s; once the order owes
    // the payment less it ends as paid and the note goes. While the order still owes, the note
    // stays and the next charge asks the cashier.
    void lostAnswerWatchesTheOrder_data()
    {
        // Counts the watching reads only, from 1; the read that submit makes right after losing
        // the answer comes before them and is not included.
        QTest::addColumn<int>("paidOnRead"); // 0: never
        QTest::addColumn<double>("owedAfter");
        QTest::newRow("paid on the third read") << 3 << 0.0;
        // The order owes 120 and the sheet takes 50, so 70 left means that this payment arrived,
        // although the order is not settled.
        QTest::newRow("part paid by this payment on the second read") << 2 << 70.0;
        QTest::newRow("still owed when the wait runs out") << 0 << 120.0;
    }
    void lostAnswerWatchesTheOrder()
    {
        QFETCH(int, paidOnRead);
        QFETCH(double, owedAfter);
        PosRig rig;
        rig.started();
        // Owes more than the sheet's 50, unlike startWith, so that a part payment can be told from
        // a settled order.
        rig.adopt(PosJson::order(40, {{"status", "confirmed"}, {"not_pay", 120}}));
        ManualClock clock;
        WechatScanSheetModel sheet(rig.pos.get(), 50, &clock);
        // The connection ends without any answer, so the desk cannot know whether the back-end
        // took the charge.
        rig.backend.enqueue("POST", order(40, "/scan_pay"), FakeAnswer::drop());
        const FakeAnswer owing = FakeAnswer::ok(PosJson::order(40, {{"status", "confirmed"}, {"not_pay", 120}}));
        rig.backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", order(40), owing); // read once the answer is lost
        // Queues the unpaid reads ahead of the paid one: for 3 the loop adds two, and the third
        // read finds the money. For 0 nothing is queued, and the default below goes on answering
        // that all 120 is owed.
        for (int read = 1; paidOnRead && read < paidOnRead; ++read)
            rig.backend.enqueue("GET", order(40), owing);
        if (paidOnRead)
            rig.backend.enqueue("GET", order(40),
                                FakeAnswer::ok(PosJson::order(40, {{"status", "confirmed"}, {"not_pay", owedAfter}})));
        else
            rig.backend.setDefaultAnswer(owing);
        finish(sheet.submit(kCode));
        QCOMPARE(sheet.stage(), Stage::Failed);
        QVERIFY(!sheet.noCharge());
        QVERIFY(sheet.watching());
        // Leaves out the order reads made during submit, so the difference is the number of
        // watching reads.
        const int before = count(rig, order(40));
        int ticks = 0;
        // The bound of 100 ends the loop even if the sheet would not stop watching; the longest
        // expected run is 66 ticks.
        while (sheet.watching() && ticks < 100) {
            pollOnce(clock, sheet);
            ++ticks;
        }
        QCOMPARE(sheet.stage(), paidOnRead ? Stage::Success : Stage::Failed);
        // Unpaid, the sheet reads once per whole interval within the limit: 100 s divided by 1.5 s
        // gives 66 after the integer cut, the last at 99 s.
        QCOMPARE(count(rig, order(40)) - before,
                 paidOnRead ? paidOnRead
                            : int(WechatScanSheetModel::kWaitLimitMs / WechatScanSheetModel::kPollIntervalMs));
        // Three more intervals show that watching has really ended and does not merely pause.
        clock.advance(WechatScanSheetModel::kPollIntervalMs * 3);
        QTest::qWait(20);
        QCOMPARE(count(rig, order(40)) - before,
                 paidOnRead ? paidOnRead
                            : int(WechatScanSheetModel::kWaitLimitMs / WechatScanSheetModel::kPollIntervalMs));
        QCOMPARE(count(rig, order(40, "/scan_pay"), "POST"), 1);
        // The note about the open payment is kept in the session, apart from the sheet. It is
        // removed once the order proves the payment and stays otherwise.
        QCOMPARE(QCoro::waitFor(rig.session.pendingPayments()).size(), paidOnRead ? 0 : 1);
        if (paidOnRead)
            return;
        // With the note still there, the check made before the next charge must put a question to
        // the cashier.
        const PendingPaymentCheck check = finish(rig.pos->payments().checkPendingPayments());
        QVERIFY(check.askFirst);
        QCOMPARE(check.question, "上次扫码收款没收到结果");
    }

    // Without a current order the workbench makes up "订单已关闭": that is no proof that
    // nothing was charged.
    void lostOrderLeavesTheOutcomeUnknown()
    {
        PosRig rig;
        startWith(rig);
        ManualClock clock;
        WechatScanSheetModel sheet(rig.pos.get(), 50, &clock);
        startPaying(rig, sheet);
        // Takes the order away under a running wait. The next tick has nothing to ask about, so it
        // ends the wait without sending a request, as the empty log at the end shows.
        rig.pos->orders().closeOrder();
        clock.advance(1500);
        QTRY_COMPARE(sheet.stage(), Stage::Failed);
        QVERIFY(!sheet.noCharge());
        QVERIFY(sheet.message().contains("收款记录"));
        QCOMPARE(sheet.failedHint(), "请先核对这笔收款的状态，确认没问题再重新收款");
        QVERIFY(!sheet.polling());
        QCOMPARE(rig.backend.requests().size(), 0);
    }

    void pollAnswers_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QString>("message");
        QTest::newRow("still paying") << FakeAnswer::ok(scanAnswer("user_paying")) << Stage::UserPaying << "";
        // A read that fails says nothing about the payment, so the sheet goes on waiting; ending
        // here could leave a paid order looking unpaid.
        QTest::newRow("a failed read counts as pending")
            << FakeAnswer::envelope(1, "网关超时") << Stage::UserPaying << "";
        QTest::newRow("paid") << FakeAnswer::ok(scanAnswer("success")) << Stage::Success << "";
        QTest::newRow("failed with words")
            << FakeAnswer::ok(scanAnswer("failed", "用户取消")) << Stage::Failed << "用户取消";
        // The standard text differs from the one submitOutcomes expects for a charge that is
        // closed at once, so the two steps each have their own fallback.
        QTest::newRow("failed without words")
            << FakeAnswer::ok(scanAnswer("failed")) << Stage::Failed << "支付未完成，请重试";
    }
    void pollAnswers()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(Stage, stage);
        QFETCH(QString, message);
        PosRig rig;
        startWith(rig);
        ManualClock clock;
        WechatScanSheetModel sheet(rig.pos.get(), 50, &clock);
        startPaying(rig, sheet);
        rig.backend.enqueue("GET", scanStatus(), answer);
        queueReRead(rig);
        pollOnce(clock, sheet);
        QCOMPARE(sheet.stage(), stage);
        QCOMPARE(sheet.message(), message);
        // Any final status also stops the ticks; only a wait that is still open goes on polling.
        QCOMPARE(sheet.polling(), stage == Stage::UserPaying);
    }

    void closingStopsEverything()
    {
        PosRig rig;
        startWith(rig);
        ManualClock clock;
        WechatScanSheetModel sheet(rig.pos.get(), 50, &clock);
        startPaying(rig, sheet);
        // The read is made to bring "success" after the sheet has been closed, the answer most
        // likely to change a model that still listens.
        rig.backend.enqueue("GET", scanStatus(), FakeAnswer::ok(scanAnswer("success")).after(60));
        queueReRead(rig);
        clock.advance(1500);
        QTRY_COMPARE(count(rig, scanStatus()), 1);
        sheet.close();
        QVERIFY(!sheet.polling());
        QTRY_VERIFY(!sheet.queryInFlight());
        // The read has come back, yet the stage stands: a closed sheet takes no more answers.
        QCOMPARE(sheet.stage(), Stage::UserPaying);
        // Goes far past the 100 s limit. No run-out cancel follows, so closing the sheet leaves
        // the payment as it is at the back-end.
        clock.advance(200'000);
        QTest::qWait(30);
        QCOMPARE(count(rig, scanStatus()), 1);
        QCOMPARE(count(rig, scanCancel(), "POST"), 0);
    }

    // ---- QR code ---------------------------------------------------------------------------

    // The window is 300 s from the first tick (2 s after opening): the tick at exactly 300 s
    // still asks, one a millisecond later ends it; a "success" that was on its way still wins.
    void qrWindow()
    {
        PosRig rig;
        startWith(rig);
        rig.backend.setDefaultAnswer(FakeAnswer::ok(qrStatus("pending")));
        ManualClock clock;
        WechatQrSheetModel sheet(rig.pos.get(), qrPay(), &clock);
        // Polling starts with the model itself; there is no separate call to begin it.
        QVERIFY(sheet.polling());
        for (int i = 1; i <= 150; ++i) {
            clock.advance(WechatQrSheetModel::kPollIntervalMs);
            QTRY_VERIFY(!sheet.queryInFlight());
        }
        // 150 ticks of 2 s reach 300 s on the clock, but only 298 s since the first tick, so the
        // window is still open.
        QCOMPARE(clock.monotonicMs(), 300'000);
        QCOMPARE(rig.backend.count("GET", qrStatusPath()), 150);
        QCOMPARE(rig.backend.requests().at(0).queryValue("pay_record_id"), "91");

        // The 200 ms delay has to last over the next steps, so that the window ends while this
        // read is still on its way.
        rig.backend.enqueue("GET", qrStatusPath(), FakeAnswer::ok(qrStatus("success")).after(200));
        queueReRead(rig);
        clock.advance(2000); // 300.000 s since the first tick
        QTRY_COMPARE(rig.backend.count("GET", qrStatusPath()), 151);
        QCOMPARE(sheet.stage(), WechatQrSheetModel::Stage::Pending);
        // One millisecond is less than an interval and triggers no tick by itself, so the tick is
        // called by hand. It ends the window without waiting for the open read.
        clock.advance(1); // 300.001 s
        sheet.tick();
        QTRY_COMPARE(sheet.stage(), WechatQrSheetModel::Stage::Expired);
        QVERIFY(!sheet.polling());
        QCOMPARE(sheet.statusLine(), "等待超时，这笔收款还没到账。可换一张新的收款码。");
        QCOMPARE(sheet.statusTone(), Tone::Error);
        QVERIFY(sheet.canRefresh());
        QCOMPARE(sheet.mainText(), "关闭");
        QCOMPARE(rig.backend.count("GET", qrStatusPath()), 151);
        // The late "success" turns the expired sheet into a paid one; otherwise the cashier might
        // make a new code for money already received.
        QTRY_COMPARE(sheet.stage(), WechatQrSheetModel::Stage::Success);
        QCOMPARE(sheet.mainText(), "好，知道了");
        QCOMPARE(sheet.mainResult(), "success");
        QVERIFY(!sheet.canRefresh());
        QCOMPARE(sheet.codeKind(), WechatQrSheetModel::CodeKind::PaidMark);
        QCOMPARE(sheet.title(), "已到账");
    }

    void qrAnswers_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<WechatQrSheetModel::Stage>("stage");
        QTest::newRow("pending") << FakeAnswer::ok(qrStatus("pending")) << WechatQrSheetModel::Stage::Pending;
        // Unlike the scanner sheet, this one does not end on "failed": the code stays on show and
        // the customer can try again.
        QTest::newRow("failed") << FakeAnswer::ok(qrStatus("failed")) << WechatQrSheetModel::Stage::Pending;
        QTest::newRow("not_found") << FakeAnswer::ok(qrStatus("not_found")) << WechatQrSheetModel::Stage::Pending;
        QTest::newRow("a failed read") << FakeAnswer::envelope(1, "网关超时") << WechatQrSheetModel::Stage::Pending;
        QTest::newRow("success") << FakeAnswer::ok(qrStatus("success")) << WechatQrSheetModel::Stage::Success;
    }
    void qrAnswers()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(WechatQrSheetModel::Stage, stage);
        PosRig rig;
        startWith(rig);
        rig.backend.enqueue("GET", qrStatusPath(), answer);
        queueReRead(rig);
        ManualClock clock;
        WechatQrSheetModel sheet(rig.pos.get(), qrPay(), &clock);
        clock.advance(2000);
        QTRY_VERIFY(!sheet.queryInFlight());
        QCOMPARE(sheet.stage(), stage);
        QCOMPARE(sheet.polling(), stage == WechatQrSheetModel::Stage::Pending);
        const bool paid = stage == WechatQrSheetModel::Stage::Success;
        // The main button's result follows the stage: "success" only after payment, otherwise
        // plain "closed".
        QCOMPARE(sheet.mainResult(), paid ? "success" : "closed");
        QCOMPARE(sheet.statusLine(), paid ? "顾客已付款，这一笔已记入收款。别忘了点「结账」释放桌台。"
                                          : "请让顾客用微信扫上面二维码付款，到账后本窗口会自动提示");
    }

    void qrPollsAreSingleFlight()
    {
        PosRig rig;
        startWith(rig);
        rig.backend.enqueue("GET", qrStatusPath(), FakeAnswer::ok(qrStatus("pending")).after(200));
        ManualClock clock;
        WechatQrSheetModel sheet(rig.pos.get(), qrPay(), &clock);
        // Ticks at 2, 4 and 6 s meet a read that takes 200 real ms, so only the first one asks.
        clock.advance(2000);
        clock.advance(2000);
        clock.advance(2000);
        QTest::qWait(30);
        QCOMPARE(rig.backend.count("GET", qrStatusPath()), 1);
        QTRY_VERIFY(!sheet.queryInFlight());
    }

    // "换一张码" asks about the old code first: paid means paid, and a new code is made only once
    // the old one is known to be unpaid; otherwise it stays up and the cashier is told why.
    void refreshAsksTheOldPaymentFirst_data()
    {
        // Only "pending" and "closed" count as known to be unpaid. An unclear answer is harmless
        // for a poll, but here a new code beside an old one that is being paid could take the
        // money twice.
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("outcome"); // "refresh", "success" or "kept"
        QTest::newRow("not paid: a new code") << FakeAnswer::ok(qrStatus("pending")) << "refresh";
        QTest::newRow("closed: a new code") << FakeAnswer::ok(qrStatus("closed")) << "refresh";
        QTest::newRow("a refused read: the old code stays") << FakeAnswer::envelope(1, "网关超时") << "kept";
        QTest::newRow("an empty answer: the old code stays") << FakeAnswer::raw(200, "") << "kept";
        QTest::newRow("a status the desk does not know: the old code stays")
            << FakeAnswer::ok(qrStatus("refunding")) << "kept";
        QTest::newRow("paid meanwhile: success") << FakeAnswer::ok(qrStatus("success")) << "success";
    }
    void refreshAsksTheOldPaymentFirst()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, outcome);
        PosRig rig;
        startWith(rig);
        // The delay leaves time to see the refreshing state, in which a second tap is not offered.
        rig.backend.enqueue("GET", qrStatusPath(), answer.after(40));
        queueReRead(rig);
        ManualClock clock;
        WechatQrSheetModel sheet(rig.pos.get(), qrPay(), &clock);
        // Set up before the refresh starts, since a spy records only the signals sent after it was
        // created.
        QSignalSpy closing(&sheet, &WechatQrSheetModel::closeRequested);
        QVERIFY(sheet.canRefresh()); // offered while the code is still pending
        auto running = sheet.refresh();
        QVERIFY(sheet.refreshing());
        QVERIFY(!sheet.canRefresh());
        finish(std::move(running));
        QCOMPARE(rig.backend.count("GET", qrStatusPath()), 1);
        // The sheet makes no new code itself: it asks to be closed with the result "refresh" and
        // leaves the rest to whoever opened it. In the other outcomes it stays open.
        QCOMPARE(closing.size(), outcome == "refresh" ? 1 : 0);
        if (outcome == "refresh")
            QCOMPARE(closing.at(0).at(0).toString(), "refresh");
        QCOMPARE(sheet.stage(),
                 outcome == "success" ? WechatQrSheetModel::Stage::Success : WechatQrSheetModel::Stage::Pending);
        if (outcome == "kept") {
            QCOMPARE(sheet.statusLine(), "读不到这张码的付款状态，先不换码：顾客可能正在付款，请稍后再点「换一张码」");
            QCOMPARE(sheet.statusTone(), Tone::Error);
            QVERIFY(sheet.canRefresh()); // asked again on the next tap
        }
    }

    // The page's handler gets the sheets' results as values; a sheet's loop ends with it even
    // where its model lives on (a scripted answer keeps the request, and so the model).
    void sheetsAnsweredByAScript_data()
    {
        // The raw text a dialog would return; the empty row stands for a dialog that was dismissed
        // without any result.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<WechatQrResult>("qr");
        QTest::addColumn<WechatScanOutcome>("scan");
        QTest::newRow("success") << "success" << WechatQrResult::Success << WechatScanOutcome::Success;
        // Only the QR sheet has a new code to offer, so for the scanner sheet the same text falls
        // back to closed.
        QTest::newRow("refresh") << "refresh" << WechatQrResult::Refresh << WechatScanOutcome::Closed;
        QTest::newRow("closed") << "closed" << WechatQrResult::Closed << WechatScanOutcome::Closed;
        QTest::newRow("dismissed") << "" << WechatQrResult::Closed << WechatScanOutcome::Closed;
    }
    void sheetsAnsweredByAScript()
    {
        QFETCH(QString, answer);
        QFETCH(WechatQrResult, qr);
        QFETCH(WechatScanOutcome, scan);
        PosRig rig;
        startWith(rig);
        ManualClock clock;
        // The sheets are opened through functions that take no clock, so they find it in the
        // registry. It points to a local object and is therefore taken out again at the end of the
        // test.
        Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, &clock);
        DialogScript script;
        DialogService::instance()->setScript(&script);
        for (const QString type : {QStringLiteral("WechatQrSheet"), QStringLiteral("WechatScanSheet")}) {
            if (answer.isEmpty())
                script.answerNone(type);
            else
                script.answer(type, answer);
        }
        // The tasks are kept in variables, and their results are checked without running the event
        // loop: a scripted answer has to finish both calls before they return.
        auto qrTask = openQr(rig.pos.get(), qrPay());
        auto scanTask = openScan(rig.pos.get(), 50);
        QCOMPARE(m_qrResult, std::optional<WechatQrResult>(qr));
        QCOMPARE(m_scanOutcome, std::optional<WechatScanOutcome>(scan));
        // The model belongs to its request, so it lives for as long as the script keeps that
        // request.
        QCOMPARE(script.requests().at(0)->properties().value("model").value<QObject *>()->parent(),
                 script.requests().at(0));
        // Five QR intervals pass for a model that still exists; no status read may go out, because
        // its loop ended with the sheet.
        clock.advance(10'000);
        QTest::qWait(30);
        QCOMPARE(rig.backend.count("GET", qrStatusPath()), 0);
        DialogService::instance()->setScript(nullptr);
        Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, nullptr);
    }

    void qrCodeSquare_data()
    {
        QTest::addColumn<QString>("qrImage");
        QTest::addColumn<QString>("codeUrl");
        QTest::addColumn<WechatQrSheetModel::CodeKind>("kind");
        QTest::newRow("data URL with a PNG")
            << pngDataUrl() << "weixin://wxpay/x" << WechatQrSheetModel::CodeKind::Image;
        // Everything after the first comma, the same picture without its header. The sheet needs
        // the comma to find the data, so it falls back to the link.
        QTest::newRow("bare Base64 without a comma")
            << pngDataUrl().section(',', 1) << "weixin://wxpay/x" << WechatQrSheetModel::CodeKind::Link;
        QTest::newRow("not Base64") << "data:image/png;base64,@@@"
                                    << "weixin://wxpay/x" << WechatQrSheetModel::CodeKind::Link;
        // A comma and well-formed Base64 are not enough; the bytes must also load as an image.
        QTest::newRow("Base64 of no image") << "data:,aGVsbG8="
                                            << "weixin://wxpay/x" << WechatQrSheetModel::CodeKind::Link;
        // With no picture and no link the sheet must say so, rather than show an empty square.
        QTest::newRow("nothing to show") << ""
                                         << "" << WechatQrSheetModel::CodeKind::Missing;
    }
    void qrCodeSquare()
    {
        QFETCH(QString, qrImage);
        QFETCH(QString, codeUrl);
        QFETCH(WechatQrSheetModel::CodeKind, kind);
        ManualClock clock;
        // There is no workbench here: the kind of code is settled when the model is made. The
        // clock is never advanced, so no tick tries to ask for a status.
        WechatQrSheetModel sheet(nullptr, qrPay(qrImage, codeUrl), &clock);
        QCOMPARE(sheet.codeKind(), kind);
        // The picture source is filled only for the image kind, so a broken picture cannot be
        // shown beside the link.
        QCOMPARE(sheet.imageSource().isEmpty(), kind != WechatQrSheetModel::CodeKind::Image);
        QCOMPARE(sheet.tradeNoLine(), "商户单号 T20260101");
        QCOMPARE(sheet.amountText(), "¥50.00");
        QCOMPARE(sheet.title(), "微信扫码收款");
    }
};

// Runs without a GUI application object, which is enough because the tests work on the models and
// open no window. The moc file is included below it because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(CheckoutWechatTest)
#include "tst_checkout_wechat.moc"
