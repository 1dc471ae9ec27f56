// The checkout sheets shown in a real window, opened through their showXxx functions over a
// workbench against the fake back-end, driven through their stages and answered by taps. Fails on
// any QML warning. With CANTEEN_SCREENSHOT_DIR set, every stage is saved there (run under
// xvfb-run for pictures meant for a person).

#include "manual_clock.h"
#include "pos_rig.h"
#include "view_test.h"

#include "core/registry/registry.h"
#include "data/permission/permissions.h"
#include "data/permission/profile_source.h"
#include "features/checkout/camera_scan_page_controller.h"
#include "features/checkout/order_discount_sheet_model.h"
#include "features/checkout/pay_records_sheet_model.h"
#include "features/checkout/pay_sheet_model.h"
#include "features/checkout/refund_sheet_model.h"
#include "features/checkout/wechat_qr_sheet_model.h"
#include "features/checkout/wechat_scan_sheet_model.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/navigator_key.h"
#include "ui/snack_bar_service.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <memory>
#include <optional>

using namespace PosPaths;
using Stage = WechatScanSheetModel::Stage;

namespace {

// Stands for the customer's payment code in both the scanner gun tests and the camera test, where
// it is accepted while a web address is not.
const QString kCode = QStringLiteral("134567890123456789");

// Serves as the answer to both the scan_pay POST and its status GET, since the tests use the same
// fields for each. The id 77 is the number scannerGunStages later reads as "收款单号 77".
QJsonObject scanAnswer(const QString &status, const QString &message = QString())
{
    return {{"pay_record_id", 77}, {"pay_record_status", status}, {"message", message}};
}

// A QR code of the text as a PNG data text, as the back-end sends "qr_image".
QString qrDataUrl(const std::string &text)
{
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).encode(text, 240, 240);
    // The size comes from the matrix rather than from the 240 asked for, so the loops below stay
    // inside both the image and the matrix.
    QImage image(bits.width(), bits.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            image.setPixel(x, y, bits.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    QByteArray png;
    // The buffer writes straight into png and has to be open for writing before save() is called.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// A camera that runs and detects what the test says (this machine has none).
class ScriptedScanner : public BarcodeScanner
{
public:
    using BarcodeScanner::BarcodeScanner;
    // Reports running before it returns, so the page gets past its start without waiting for any
    // hardware.
    void start() override { emit running(); }
    void stop() override { emit stopped(); }
    bool isActive() const override { return true; }
    void setScanWindow(const QRectF &, const QSizeF &) override {}
    void setVideoSink(QObject *) override {}
    Torch torch() const override { return Torch::Off; }
    void toggleTorch() override {}
    void focusAt(const QPointF &, const QSizeF &) override {}
};

} // namespace

// Each test calls one of the coroutines below, which runs until its sheet is open and then waits.
// The test drives the window and the model meanwhile, and the coroutine writes the sheet's answer
// into a member that the test polls with QTRY_VERIFY. Back-end answers must be queued before the
// step that makes the model ask for them.
class CheckoutSheetsViewTest : public QObject
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    // Time for the models moves only when a test calls advance(), so countdowns and polls take no
    // real waiting. It is registered by address and shared by all the tests.
    ManualClock m_clock;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<PosRig> m_rig;

    // Empty both while the sheet is open and after a cancel, so it cannot show by itself that the
    // sheet has closed; m_done tells the two apart.
    std::optional<PayInput> m_payInput;
    std::optional<WechatScanOutcome> m_scanOutcome;
    std::optional<WechatQrResult> m_qrResult;
    // The outer optional says whether the page has answered, the inner one whether it answered
    // with a code. Closing without a code gives an engaged outer value holding an empty inner one.
    std::optional<std::optional<QString>> m_cameraCode;
    bool m_done = false;

    // The order is taken by value so that the coroutine keeps its own copy while it waits; a
    // reference could outlive the caller's temporary.
    QCoro::Task<> pay(DishOrder order)
    {
        m_payInput = co_await showPaySheet(m_rig->pos.get(), order);
        m_done = true;
    }
    QCoro::Task<> scan(double amount) { m_scanOutcome = co_await showWechatScanSheet(m_rig->pos.get(), amount); }
    QCoro::Task<> qr(WechatScanPay payment) { m_qrResult = co_await showWechatQrSheet(m_rig->pos.get(), payment); }
    QCoro::Task<> camera() { m_cameraCode = co_await showWechatCameraScan(); }
    // Opens the page by its type name with a model made by the test, which lets a scripted scanner
    // take the place of the one camera() would get.
    QCoro::Task<> cameraWith(CameraScanPageController *model)
    {
        const QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue<QObject *>(model)}};
        const auto answer = co_await DialogService::instance()->open(QStringLiteral("CameraScanPage"), properties);
        // A missing answer becomes an empty inner value, and the assignment still engages
        // m_cameraCode, so a test waiting for the page to close is released either way.
        m_cameraCode = answer ? std::optional<QString>(answer->toString()) : std::nullopt;
    }
    QCoro::Task<> refund(DishOrder order)
    {
        co_await showRefundSheet(m_rig->pos.get(), order);
        m_done = true;
    }
    QCoro::Task<> discount(DishOrder order)
    {
        co_await showOrderDiscountSheet(m_rig->pos.get(), order);
        m_done = true;
    }
    QCoro::Task<> records(qint64 orderId, QString subtitle)
    {
        co_await showPayRecordsSheet(m_rig->pos.get(), orderId, subtitle, &m_rig->orders);
        m_done = true;
    }

    // The model of the sheet open on top.
    template<typename Model> Model *openModel()
    {
        // The last request is the top one, so while a confirm dialog covers a sheet this looks at
        // the dialog. The cast then gives null if the model is of another type, as it does for a
        // request without a model.
        const QList<DialogRequest *> open = DialogService::instance()->openRequests();
        if (open.isEmpty())
            return nullptr;
        return qobject_cast<Model *>(open.last()->properties().value(QStringLiteral("model")).value<QObject *>());
    }
    // For items that are expected to appear; checks that something is absent use
    // ViewTest::findItem instead.
    QQuickItem *item(const QString &name) { return ViewTest::waitForItem(m_window.get(), name); }
    // Gives an empty string for a missing item as well as for an empty text, so a comparison with
    // real text fails in both cases without a null access.
    QString textOf(const QString &name) { return item(name) ? item(name)->property("text").toString() : QString(); }
    // QVERIFY returns from this helper only: a failed save marks the test as failed, but the test
    // goes on to its next step.
    void shoot(const QString &name) { QVERIFY(ViewTest::saveScreenshot(m_window.get(), name)); }

private slots:
    void initTestCase()
    {
        m_warnings.listen();
        Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, &m_clock);
    }
    void cleanupTestCase()
    {
        // The clock is a member of this object, so its address must not stay in the process-wide
        // registry after the tests.
        Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, nullptr);
    }

    void init()
    {
        m_engine = std::make_unique<QQmlEngine>();
        ViewTest::prepareEngine(*m_engine);
        m_window.reset(ViewTest::createThemedWindow(*m_engine));
        QVERIFY(m_window);
        m_window->resize(1280, 800);
        m_rig = std::make_unique<PosRig>();
        // The "scan" mode is what makes paySheet find the customer-code wording and get
        // WxPayMode::Scan back.
        m_rig->queueBoot({}, {}, {}, FakeAnswer::ok(QJsonObject{{"pos_wx_pay_mode", "scan"}}));
        m_rig->start();
        // Start-up traffic must not count against a test: refundSheet expects requests() to be
        // empty after its cancel.
        m_rig->backend.clear();
        // Order 40 with 36.50 unpaid is the current order behind the sheets, and the paths queued
        // by the tests use the same id.
        m_rig->adopt(PosJson::order(40, {{"not_pay", 36.5}, {"total_fee", 36.5}, {"dining_table_name", "A1"}}));
        // Qt Test runs all the slots on one object, so an answer left by the test before would
        // satisfy the next wait at once.
        m_done = false;
        m_payInput.reset();
        m_scanOutcome.reset();
        m_qrResult.reset();
        m_cameraCode.reset();
    }
    void cleanup()
    {
        // The snack bar is a singleton that outlives the window, so a message left showing would
        // carry over into the next test.
        SnackBarService::instance()->hide();
        // The window goes before the engine because its QML items depend on the engine. The
        // warnings are taken last, so those raised during teardown fail the test too.
        m_window.reset();
        m_engine.reset();
        m_rig.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    void paySheet()
    {
        auto running = pay(*m_rig->pos->state().order);
        QVERIFY(item("payAmount"));
        QCOMPARE(textOf("payAmount"), "36.50");
        QCOMPARE(textOf("sheetConfirm"), "确认收款 ¥36.50");
        QVERIFY(item("memberWarning"));
        shoot("pay-sheet-cash");

        auto *model = openModel<PaySheetModel>();
        QVERIFY(model);
        // 40 is above the 36.50 still unpaid, so the limit line appears and confirming is blocked.
        model->setAmountText("40");
        QTRY_VERIFY(item("payLimitLine"));
        QVERIFY(!item("sheetConfirm")->isEnabled());
        shoot("pay-sheet-over-limit");
        // Back within the limit, otherwise the confirm button tapped further down would stay
        // disabled.
        model->setAmountText("36.5");

        ViewTest::click(item("method_wxpay"));
        QTRY_VERIFY(item("wxBox"));
        QCOMPARE(textOf("wxTitle"), "扫顾客付款码");
        QCOMPARE(textOf("sheetConfirm"), "扫顾客付款码 ¥36.50");
        QVERIFY(item("switchToManual"));
        shoot("pay-sheet-wechat-scan");

        ViewTest::click(item("sheetConfirm"));
        QTRY_VERIFY(m_done);
        QVERIFY(m_payInput);
        QCOMPARE(m_payInput->amount, 36.5);
        QCOMPARE(m_payInput->method, "wxpay");
        QCOMPARE(m_payInput->wxMode, WxPayMode::Scan);
    }

    // The amount written out is selected when the sheet opens, so "20" typed gives 20; Enter
    // confirms.
    void paySheetAtTheKeyboard()
    {
        auto running = pay(*m_rig->pos->state().order);
        QQuickItem *amount = item("payAmount");
        QVERIFY(amount);
        QTRY_VERIFY(amount->hasActiveFocus());
        QCOMPARE(amount->property("selectedText").toString(), "36.50");
        // The typed digits replace the selected "36.50"; without the selection they would be added
        // to it.
        ViewTest::typeText(m_window.get(), QStringLiteral("20"));
        QCOMPARE(textOf("payAmount"), "20");
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_VERIFY(m_done);
        QVERIFY(m_payInput);
        // 20 of the 36.50 due is accepted, so a part payment passes the same limit check that
        // refuses 40.
        QCOMPARE(m_payInput->amount, 20.0);
    }

    // A cancel ends the coroutine with no input, hence the check that m_payInput is still empty
    // once m_done is set.
    void paySheetCancelled()
    {
        auto running = pay(*m_rig->pos->state().order);
        QVERIFY(item("sheetCancel"));
        ViewTest::click(item("sheetCancel"));
        QTRY_VERIFY(m_done);
        QVERIFY(!m_payInput);
    }

    void scannerGunStages()
    {
        auto running = scan(50);
        QVERIFY(item("scanCode"));
        QCOMPARE(textOf("sheetTitle"), "扫码枪收款");
        shoot("scan-waiting");
        auto *model = openModel<WechatScanSheetModel>();
        QVERIFY(model);

        // The answer is held back by 1000 so that the submitting stage lasts long enough to be
        // checked and, after the 350 ms wait, pictured.
        m_rig->backend.enqueue("POST", order(40, "/scan_pay"), FakeAnswer::ok(scanAnswer("user_paying")).after(1000));
        // Setting a full code submits it with no further tap, as a scanner gun's input would.
        model->setCodeText(kCode);
        QTRY_COMPARE(model->stage(), Stage::Submitting);
        QCOMPARE(textOf("sheetTitle"), "正在扣款");
        QVERIFY(!ViewTest::findItem(m_window.get(), "sheetButtons")); // no way out while the code is out
        QTest::qWait(350); // the spinner fades in
        shoot("scan-submitting");

        QTRY_COMPARE(model->stage(), Stage::UserPaying);
        // Every status poll in the loop gets this answer; the queued success further down takes
        // precedence over it.
        m_rig->backend.setDefaultAnswer(FakeAnswer::ok(scanAnswer("user_paying")));
        // Each step waits for its query to finish before the clock moves again, so no poll is
        // skipped. Eight steps of 1500 ms make 12 seconds, which brings the countdown from 100 to
        // the 88 checked below.
        for (int i = 0; i < 8; ++i) {
            m_clock.advance(1500);
            QTRY_VERIFY(!model->queryInFlight());
        }
        QCOMPARE(textOf("scanCountdown"), "剩余 88 秒　超时会自动取消这笔收款");
        QCOMPARE(textOf("sheetConfirm"), "取消这笔收款");
        QCOMPARE(textOf("scanRecord"), "收款单号 77");
        shoot("scan-paying");

        // A successful poll is followed by reading the order again and then the order list, so all
        // three answers are queued before the clock sets off the poll.
        m_rig->backend.enqueue("GET", order(40, "/scan_pay/status"), FakeAnswer::ok(scanAnswer("success")));
        m_rig->backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"status", "checkouted"}})));
        m_rig->backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        m_clock.advance(1500);
        QTRY_COMPARE(model->stage(), Stage::Success);
        QCOMPARE(textOf("sheetTitle"), "已到账");
        shoot("scan-success");
        // Success is shown first and handed to the caller only once the cashier confirms it.
        ViewTest::click(item("sheetConfirm"));
        QTRY_VERIFY(m_scanOutcome);
        QCOMPARE(*m_scanOutcome, WechatScanOutcome::Success);
    }

    // Two failures that must not be mixed up: a refusal by the back-end, where nothing was charged
    // and a new code may be tried, and a gateway error, where the charge may have gone through and
    // must be checked first.
    void scannerGunFailures()
    {
        auto running = scan(50);
        QVERIFY(item("scanCode"));
        auto *model = openModel<WechatScanSheetModel>();
        m_rig->backend.enqueue("POST", order(40, "/scan_pay"), FakeAnswer::envelope(1, "付款码已过期，请顾客刷新"));
        model->setCodeText(kCode);
        QTRY_COMPARE(model->stage(), Stage::Failed);
        QCOMPARE(textOf("scanMessage"), "付款码已过期，请顾客刷新");
        QCOMPARE(textOf("scanFailedHint"), "这一笔没有扣款，可以让顾客换一张付款码重试");
        QCOMPARE(textOf("sheetCancel"), "关闭");
        QCOMPARE(textOf("sheetConfirm"), "重新扫码");
        shoot("scan-failed");

        // The retry goes back to waiting in the same sheet, so the model pointer stays good for
        // the second round.
        ViewTest::click(item("sheetConfirm"));
        QTRY_COMPARE(model->stage(), Stage::Waiting);
        // The body carries code 1 just like the refusal above, yet the outcome is treated as
        // unknown: the 502 status decides, not the body.
        m_rig->backend.enqueue("POST", order(40, "/scan_pay"),
                               FakeAnswer::json(QJsonObject{{"code", 1}, {"msg", "网关错误"}}, 502));
        model->setCodeText(kCode);
        QTRY_COMPARE(model->stage(), Stage::Failed);
        QVERIFY(textOf("scanMessage").contains("请到收款记录里核对"));
        QCOMPARE(textOf("scanFailedHint"), "请先核对这笔收款的状态，确认没问题再重新收款");
        shoot("scan-unknown-outcome");

        // Tapping outside does not close it; "关闭" does.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        // A close that should not happen cannot be polled for, so the event loop gets a moment in
        // which a wrong one would show.
        QTest::qWait(50);
        QVERIFY(!m_scanOutcome);
        ViewTest::click(item("sheetCancel"));
        QTRY_VERIFY(m_scanOutcome);
        QCOMPARE(*m_scanOutcome, WechatScanOutcome::Closed);
    }

    void qrStages()
    {
        WechatScanPay payment;
        payment.payRecordId = 91;
        payment.outTradeNo = QStringLiteral("CT202612150001");
        payment.amount = 36.5;
        payment.codeUrl = QStringLiteral("weixin://wxpay/bizpayurl?pr=Demo91");
        // With a picture supplied the sheet shows "qrImage"; qrExpiresAndRefreshes leaves it out
        // and gets "qrBlock" from the link alone.
        payment.qrImage = qrDataUrl("weixin://wxpay/bizpayurl?pr=Demo91");
        auto running = qr(payment);
        QVERIFY(item("qrImage"));
        // The cancel button asks for a new code here and the confirm button closes, so the item
        // names do not tell what a tap answers.
        QCOMPARE(textOf("sheetCancel"), "换一张码");
        QCOMPARE(textOf("sheetConfirm"), "关闭");
        shoot("qr-pending");

        auto *model = openModel<WechatQrSheetModel>();
        m_rig->backend.enqueue("GET", order(40, "/wechat_pay/status"),
                               FakeAnswer::ok(QJsonObject{{"pay_record_status", "success"}}));
        m_rig->backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"status", "checkouted"}})));
        m_rig->backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        // One step of 2000 is enough for the next status poll, which takes the queued success.
        m_clock.advance(2000);
        QTRY_COMPARE(model->stage(), WechatQrSheetModel::Stage::Success);
        QCOMPARE(textOf("sheetConfirm"), "好，知道了");
        shoot("qr-success");
        ViewTest::click(item("sheetConfirm"));
        QTRY_VERIFY(m_qrResult);
        QCOMPARE(*m_qrResult, WechatQrResult::Success);
    }

    void qrExpiresAndRefreshes()
    {
        WechatScanPay payment;
        payment.payRecordId = 92;
        payment.outTradeNo = QStringLiteral("CT202612150002");
        payment.amount = 36.5;
        payment.codeUrl = QStringLiteral("weixin://wxpay/bizpayurl?pr=Demo92");
        auto running = qr(payment);
        QVERIFY(item("qrBlock"));
        auto *model = openModel<WechatQrSheetModel>();
        // Set before the clock first moves, so that every poll finds the payment still pending.
        m_rig->backend.setDefaultAnswer(FakeAnswer::ok(QJsonObject{{"pay_record_status", "pending"}}));
        shoot("qr-pending-link");
        // Steps until the model itself gives up, so the test does not depend on the length of the
        // timeout. A query that never finishes fails the inner check and leaves the test.
        while (model->stage() == WechatQrSheetModel::Stage::Pending) {
            m_clock.advance(2000);
            QTRY_VERIFY(!model->queryInFlight());
        }
        QCOMPARE(model->stage(), WechatQrSheetModel::Stage::Expired);
        QCOMPARE(textOf("qrStatusLine"), "等待超时，这笔收款还没到账。可换一张新的收款码。");
        shoot("qr-expired");
        ViewTest::click(item("sheetCancel"));
        QTRY_VERIFY(m_qrResult);
        QCOMPARE(*m_qrResult, WechatQrResult::Refresh);
    }

    // No camera on this machine: the page says so and closes without a code.
    void cameraWithoutCamera()
    {
        auto running = camera();
        QVERIFY(item("cameraError"));
        QTRY_VERIFY(!textOf("cameraErrorDetail").isEmpty());
        shoot("camera-no-camera");
        ViewTest::click(item("cameraClose"));
        QTRY_VERIFY(m_cameraCode);
        // Answered, as the line above shows, but with no code inside.
        QVERIFY(!*m_cameraCode);
    }

    // With a camera: the window over the picture, the hint for a wrong code, and the code taken.
    void cameraScanning()
    {
        auto *scanner = new ScriptedScanner;
        auto *model = new CameraScanPageController(scanner);
        auto running = cameraWith(model);
        QVERIFY(item("cameraImage"));
        QVERIFY(!ViewTest::findItem(m_window.get(), "cameraError"));
        // The size has to match the one init() gives the window, since the scan window is worked
        // out from it.
        QCOMPARE(model->windowRect(), CameraScanPageController::windowFor(QSizeF(1280, 800)));
        // A web address is not a payment code: the page shows its hint and stays open, and the
        // next detection is still taken.
        emit scanner->detected({QStringLiteral("https://u.wechat.com/abc")});
        QVERIFY(item("cameraHint"));
        shoot("camera-hint");
        emit scanner->detected({kCode});
        QTRY_VERIFY(m_cameraCode);
        QCOMPARE(*m_cameraCode, std::optional<QString>(kCode));
    }

    // Of the 100 paid only 60 can go back through WeChat, so a refund of 80 splits into 60.00
    // online and 20.00 offline.
    void refundSheet()
    {
        const DishOrder paid = DishOrder::fromJson(
            PosJson::order(40, {{"status", "checkouted"}, {"paid_amount", 100}, {"wechat_refundable", 60}}));
        auto running = refund(paid);
        QVERIFY(item("refundAmount"));
        QTRY_VERIFY(item("refundAmount")->hasActiveFocus());
        QCOMPARE(item("refundAmount")->property("selectedText").toString(), textOf("refundAmount"));
        QVERIFY(!textOf("refundAmount").isEmpty());
        auto *model = openModel<RefundSheetModel>();
        model->setAmountText("80");
        QTRY_VERIFY(item("refundOfflineRow"));
        QCOMPARE(textOf("refundOnline"), "¥60.00");
        QCOMPARE(textOf("refundOffline"), "¥20.00");
        QCOMPARE(textOf("sheetConfirm"), "确认退款 ¥80.00");
        shoot("refund-split");
        ViewTest::click(item("sheetConfirm"));
        QVERIFY(item("confirmDetail"));
        shoot("refund-confirm");
        ViewTest::click(item("confirmCancel"));
        // Cancelling the confirm dialog returns to the refund sheet, which is still open, and
        // nothing has been sent by then.
        QTRY_VERIFY(!ViewTest::findItem(m_window.get(), "confirmDetail"));
        QVERIFY(!m_done);
        QCOMPARE(m_rig->backend.requests().size(), 0);
        ViewTest::click(item("sheetCancel"));
        QTRY_VERIFY(m_done);
    }

    // A refund whose answer was lost: the limit redrawn from the order as read again, with the
    // notice; then, with the read failing too, no confirm and where to look.
    void refundAnswerLost()
    {
        const QJsonObject opened = PosJson::order(40, {{"status", "checkouted"}, {"paid_amount", 100}});
        m_rig->adopt(opened);
        auto running = refund(DishOrder::fromJson(opened));
        QVERIFY(item("refundAmount"));
        openModel<RefundSheetModel>()->setAmountText("30");
        // 10 less than the 100 the sheet opened with, so the limit of ¥90.00 can only come from
        // the order as read again.
        const FakeAnswer redrawn = FakeAnswer::ok(PosJson::order(40, {{"status", "checkouted"}, {"paid_amount", 90}}));
        // The second round starts from the first one's state: its failed read leaves the limit at
        // 90.00 and disables the confirm button.
        for (const bool readable : {true, false}) {
            const FakeAnswer reread = readable ? redrawn : FakeAnswer::envelope(1, "服务繁忙");
            // The request goes out but no answer comes back, so the sheet cannot know whether the
            // refund was made.
            m_rig->backend.enqueue("POST", order(40, "/refund"), FakeAnswer::drop());
            // Both reads of the order get the same answer, so the result does not depend on which
            // of them the sheet draws from.
            m_rig->backend.enqueue("GET", order(40), reread);
            m_rig->backend.enqueue("GET", order(40), reread);
            ViewTest::click(item("sheetConfirm"));
            QVERIFY(item("confirmAccept"));
            ViewTest::click(item("confirmAccept"));
            // The first round's notice may still be on show in the second, so the wait is for the
            // wording that belongs to this round, not just for the item.
            QTRY_VERIFY(ViewTest::findItem(m_window.get(), "lostAnswerNotice")
                        && textOf("lostAnswerNotice").contains(readable ? "上面已是" : "收款记录"));
            QTRY_VERIFY(!m_rig->pos->busy());
            QCOMPARE(textOf("sheetTrailing"), "可退上限 ¥90.00");
            QCOMPARE(item("sheetConfirm")->isEnabled(), readable);
            SnackBarService::instance()->hide();
            shoot(readable ? "refund-lost-redrawn" : "refund-lost-unread");
        }
        ViewTest::click(item("sheetCancel"));
        QTRY_VERIFY(m_done);
    }

    void discountSheet()
    {
        // The base is 140 less the member's 20, which is 120. A stored value of 88 percent reads
        // as 8.8 折, and 120 × 0.88 gives the preview of 105.60. The local name hides the order()
        // path function within this test.
        const DishOrder order = DishOrder::fromJson(PosJson::order(40, {{"origin_total_fee", 140},
                                                                        {"member_discount_fee", 20},
                                                                        {"total_fee", 120},
                                                                        {"order_discount_type", "percent"},
                                                                        {"order_discount_value", 88}}));
        auto running = discount(order);
        QVERIFY(item("discountValue"));
        QCOMPARE(textOf("discountValue"), "8.8");
        QCOMPARE(textOf("discountBase"), "¥120.00");
        QCOMPARE(textOf("discountPreview"), "¥105.60");
        QCOMPARE(textOf("sheetConfirm"), "按 8.8 折收款");
        QVERIFY(item("discountClear"));
        // The field is named as the title beside it reads in each mode.
        const auto fieldName = [this] {
            const std::optional<ViewTest::AccessibleNode> node = ViewTest::accessibleNode(item("discountValue"));
            // A node that cannot be read gives a text no title has, so the comparison fails and
            // shows why.
            return node ? node->name : QStringLiteral("<not read>");
        };
        QCOMPARE(fieldName(), "折");
        shoot("discount-rate");
        // The 8.8 in the field is kept and only its meaning changes, from a rate to an amount off
        // of ¥8.80.
        ViewTest::click(item("modeAmount"));
        QTRY_COMPARE(textOf("sheetConfirm"), "立减 ¥8.80");
        QCOMPARE(fieldName(), "减 ¥");
        shoot("discount-amount");
        ViewTest::click(item("sheetCancel"));
        QTRY_VERIFY(m_done);
    }

    // Without the right to revoke, "撤销" is greyed, and a tap on it says why, once while that
    // shows; nothing is asked or sent.
    void payRecordsRevokeRefused()
    {
        HeldProfileSource profiles;
        AdminSession cashier;
        cashier.name = QStringLiteral("收银员");
        // Reading orders is granted, but not PayRecordsSheetModel::kPermission, so the row is
        // listed with its button locked.
        cashier.permissions = QStringList{QStringLiteral("dish_order.read")};
        profiles.setProfile(cashier);
        setCurrentProfileSource(&profiles);
        m_rig->backend.enqueue(
            "GET", payRecords,
            FakeAnswer::ok(QJsonArray{QJsonObject{
                {"id", 1}, {"amount", 20}, {"payment_method", "cash"}, {"created_at", "2026-12-15 11:58:02"}}}));
        auto running = records(40, QStringLiteral("A1 · 已收 ¥20.00"));
        QQuickItem *revoke = nullptr;
        // The lookup is repeated until the records have arrived, and the assignment inside keeps
        // the item that was found.
        QTRY_VERIFY((revoke = item("revoke_0")));
        QVERIFY(!revoke->isEnabled());
        SnackBarService *bar = SnackBarService::instance();
        bar->hide();
        // The history builds up across tests, so only the entries after this mark are compared.
        const qsizetype before = bar->history().size();
        const QString refusal = permissionLockReason(PayRecordsSheetModel::kPermission);
        ViewTest::click(revoke);
        QTRY_COMPARE(bar->text(), refusal);
        QVERIFY(bar->showing());
        ViewTest::click(revoke);
        QTest::qWait(50);
        // Exactly one entry for two taps: the second tap came while the message was showing and
        // added nothing.
        QCOMPARE(bar->history().mid(before), QStringList{refusal});
        QVERIFY(!ViewTest::findItem(m_window.get(), "confirmAccept"));
        QCOMPARE(m_rig->backend.count("DELETE", payRecords + QStringLiteral("/1")), 0);
        ViewTest::click(item("payRecordsClose"));
        QTRY_VERIFY(m_done);
        setCurrentProfileSource(nullptr);
    }

    // Only the plain cash payment can be revoked; the online WeChat payment and the negative
    // amount have no button. The amounts 20 + 16.5 − 5 give the 31.50 in the subtitle.
    void payRecordsDialog()
    {
        m_rig->backend.enqueue(
            "GET", payRecords,
            FakeAnswer::ok(QJsonArray{
                QJsonObject{
                    {"id", 1}, {"amount", 20}, {"payment_method", "cash"}, {"created_at", "2026-12-15 11:58:02"}},
                QJsonObject{{"id", 2},
                            {"amount", 16.5},
                            {"payment_method", "wxpay"},
                            {"online", true},
                            {"created_at", "2026-12-15 12:01:40"}},
                QJsonObject{
                    {"id", 3}, {"amount", -5}, {"payment_method", "cash"}, {"created_at", "2026-12-15 12:10:09"}}}));
        auto running = records(40, QStringLiteral("A1 · 已收 ¥31.50"));
        QVERIFY(item("payRecordsList"));
        QTRY_VERIFY(item("revoke_0"));
        // The missing buttons are checked only after revoke_0 has appeared, since before the rows
        // load they would be missing anyway.
        QVERIFY(!ViewTest::findItem(m_window.get(), "revoke_1"));
        QVERIFY(!ViewTest::findItem(m_window.get(), "revoke_2"));
        shoot("pay-records");
        ViewTest::click(item("revoke_0"));
        QVERIFY(item("confirmAccept"));
        QCOMPARE(textOf("confirmMessage"), "将删除 ¥20.00（现金）这笔收款记录，本单已收金额会相应减少。");
        shoot("pay-records-revoke");
        ViewTest::click(item("confirmCancel"));
        QTRY_VERIFY(!ViewTest::findItem(m_window.get(), "confirmAccept"));
        ViewTest::click(item("payRecordsClose"));
        QTRY_VERIFY(m_done);
    }
};

QTEST_MAIN(CheckoutSheetsViewTest)
#include "tst_ui_checkout_sheets.moc"
