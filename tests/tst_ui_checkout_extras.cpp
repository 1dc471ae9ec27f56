// The sheets of the order pane's member and room features shown in a real window at the counters'
// screen sizes, opened through their showXxx functions over a workbench against the fake
// back-end and driven by taps. Fails on any QML warning, on a control a screen reader would
// misread, on a tapped control under 40 px and on a body squeezed below its height. With
// CANTEEN_SCREENSHOT_DIR set, every state is saved there (run under xvfb-run for pictures meant
// for a person).

#include "manual_clock.h"
#include "pos_rig.h"
#include "state/pos_orders.h"
#include "view_test.h"

#include "core/registry/registry.h"
#include "features/checkout/card_charge_sheet_model.h"
#include "features/checkout/coupon_sheet_model.h"
#include "features/checkout/points_sheet_model.h"
#include "features/checkout/room_charge_sheet_model.h"
#include "features/checkout/room_service_sheet_model.h"
#include "features/checkout/voucher_sheet_model.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

using namespace PosPaths;

namespace {

// Paths under which the tests queue the fake back-end's answers. An answer is matched by method
// and path, so a path spelt differently from the request leaves the request to the default answer
// set in init().
const QString kCardUsers = base + QStringLiteral("/dish_orders/search_card_users");
const QString kRooms = base + QStringLiteral("/dish_orders/search_rooms");
const QString kCouponCheck = base + QStringLiteral("/coupons/verify");
const QString kVoucherLookup = base + QStringLiteral("/redemption_records/lookup");

// Guests the room sheets list, picked by id as "room_31" and so on. The gaps are deliberate data:
// 32 has no phone and 33 no room number, so the lists are also drawn with missing parts. Room 31
// has to stay first, because the refresh in roomChargeSheet() answers with rooms().at(0).
QJsonArray rooms()
{
    return {QJsonObject{{"id", 31}, {"room_number", "808"}, {"name", "王先生"}, {"phone", "13900001111"}},
            QJsonObject{{"id", 32}, {"room_number", "1203"}, {"name", "李女士"}, {"phone", ""}},
            QJsonObject{{"id", 33}, {"room_number", ""}, {"name", "赵先生"}, {"phone", "13700007777"}}};
}

// Eight tables whose ids are their positions counted from 1: "A01" is 1, "牡丹厅" is 6 and "C02", the
// disabled one, is 8. voucherSheet() relies on these ids, so a name added in the middle shifts
// them.
QJsonArray shopTables()
{
    QJsonArray out;
    const QStringList names{"A01", "A02", "A03", "A04", "A05", "牡丹厅", "玫瑰厅", "C02"};
    for (int i = 0; i < names.size(); ++i)
        out.append(PosJson::table(i + 1, names.at(i), names.at(i) == "C02" ? "disable" : "enable"));
    return out;
}

} // namespace

// Runs each sheet against a fresh window and PosRig. A test queues back-end answers, starts one of
// the coroutine wrappers to open a sheet, then taps items by object name and checks captions while
// the wrapper stays suspended. When the sheet closes, the wrapper stores its outcome in m_result,
// which is how a test learns that it is gone. Answers must be queued before the tap that sends the
// request. Text mostly goes straight into the sheet's model, while buttons, rooms, tables and
// cards are tapped in the window.
class CheckoutExtrasViewTest : public QObject
{
    Q_OBJECT
private:
    // Listens for the whole run and is emptied after each test, so a warning fails the test during
    // which it was logged.
    ViewTest::WarningCatcher m_warnings;
    // Registered as the process's clock for the whole run. Nothing here moves it, so a message
    // that would time out on it has to be put away with hide().
    ManualClock m_clock;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<PosRig> m_rig;
    // The outer optional is empty while the sheet is open. Once it has closed, the inner one holds
    // what the showXxx function returned: true after an accepted write, empty after the cancel in
    // couponSheet().
    std::optional<std::optional<bool>> m_result;
    QString m_sizeTag;

    // A copy of the workbench's order. There must be one: after closeOrder() this would
    // dereference an empty value, so the voucher and room service tests don't call it once they
    // have closed the order.
    DishOrder current() const { return *m_rig->pos->state().order; }
    // Order 40 as the sheets are opened on: sent to the kitchen, ¥36.50 owed, a member attached.
    void adoptOpened()
    {
        // init() runs this before each test, and lostAnswers() again between sheets, because a
        // re-read there leaves other figures on the order. The checks on "待收 ¥36.50" and "可用积分
        // 1200" come from these numbers.
        m_rig->adopt(PosJson::order(
            40, {{"status", "confirmed"},
                 {"not_pay", 36.5},
                 {"member", QJsonObject{{"id", 501}, {"display_name", "张伟"}, {"member_point", 1200}}}}));
    }
    // QCoro starts a task at once, so the call opens the sheet and returns to the test at the
    // co_await. The order is taken by value because current() returns a temporary: a reference
    // would dangle while the coroutine is suspended.
    QCoro::Task<> points(DishOrder order) { m_result = co_await showPointsDeductionSheet(m_rig->pos.get(), order); }
    QCoro::Task<> coupon(DishOrder order) { m_result = co_await showCouponSheet(m_rig->pos.get(), order); }
    QCoro::Task<> card(DishOrder order) { m_result = co_await showCardChargeSheet(m_rig->pos.get(), order); }
    QCoro::Task<> roomCharge(DishOrder order) { m_result = co_await showRoomChargeSheet(m_rig->pos.get(), order); }
    // The voucher and room service sheets take no order, so they can be opened after closeOrder().
    QCoro::Task<> voucher() { m_result = co_await showVoucherSheet(m_rig->pos.get()); }
    QCoro::Task<> roomService() { m_result = co_await showRoomServiceSheet(m_rig->pos.get()); }

    // item() waits for the item to appear, which suits a sheet that is still opening. shown()
    // looks just once, as needed for checking that something is absent and for conditions that
    // QTRY_VERIFY already repeats.
    QQuickItem *item(const QString &name) { return ViewTest::waitForItem(m_window.get(), name); }
    QQuickItem *shown(const QString &name) { return ViewTest::findItem(m_window.get(), name); }
    // Reads the "text" property, so it serves labels, buttons and fields alike. A missing item
    // gives an empty string, which then fails the comparison instead of crashing.
    QString textOf(const QString &name) { return item(name) ? item(name)->property("text").toString() : QString(); }
    // The size in the name keeps the three rounds from overwriting each other's pictures, as in
    // "points-opened-1366x768".
    void shoot(const QString &name) { QVERIFY(ViewTest::saveScreenshot(m_window.get(), name + "-" + m_sizeTag)); }
    // Taps go through while a refusal's bar shows: it stands clear of the sheet's buttons.
    void tap(const QString &name)
    {
        // A failed QVERIFY2 returns from this helper only: the test is marked as failed, but its
        // caller carries on with the next line.
        QQuickItem *target = item(name);
        QVERIFY2(target, qPrintable(name));
        // A button can still be disabled while a request runs, and a click on it then would be
        // lost, so the tap waits until it is enabled.
        QTRY_VERIFY(target->isEnabled());
        ViewTest::click(target);
    }

    // The whole sheet fits: its body is not squeezed, its buttons are inside the window, every
    // tapped control is at least 40 px high and reads right to a screen reader.
    void checkLayout()
    {
        QQuickItem *body = item("sheetBody");
        QVERIFY(body);
        // One pixel is allowed for fractional layout: a body that wants 400 passes at 399.2 and
        // fails at 398.9.
        QVERIFY2(body->height() + 1 >= body->implicitHeight(),
                 qPrintable(QStringLiteral("body %1 < %2").arg(body->height()).arg(body->implicitHeight())));
        QQuickItem *confirm = item("sheetConfirm");
        // The lower edge in window coordinates. In a 768 px high window a 48 px button may start
        // at 720 at the lowest.
        const QPointF bottom = confirm->mapToScene(QPointF(0, confirm->height()));
        QVERIFY2(bottom.y() <= m_window->height(), qPrintable(QString::number(bottom.y())));
        for (const ViewTest::TappableControl &control : ViewTest::tappableControls(m_window->contentItem()))
            QVERIFY2(control.item->height() >= 40,
                     qPrintable(control.item->objectName() + " " + QString::number(control.item->height())));
        // The text fields are named by the caption above them rather than by the hint or the "¥"
        // drawn inside.
        QStringList faults = ViewTest::misreadControls(m_window->contentItem());
        // Drops just the "misnamed" fault, and just for these six fields. The space after the name
        // makes the match exact, so a longer name that begins the same way is still reported, as
        // is another kind of fault on the same field.
        faults.removeIf([](const QString &fault) {
            for (const char *field :
                 {"couponCode", "cardPhone", "voucherCode", "roomServiceRemark", "cardAmount", "roomChargeAmount"})
                if (fault.startsWith(QLatin1String("misnamed: ") + QLatin1String(field) + u' '))
                    return true;
            return false;
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Confirms the open sheet with the write's answer dropped after the back-end took it, the order
    // read again as given (by the workbench, then by the sheet), and waits for the sheet to say
    // what it read.
    void confirmLost(const QString &path, const FakeAnswer &reread, const QString &said)
    {
        // The three answers are queued before the tap, since the write and both reads follow from
        // it without another step of the test.
        m_rig->backend.enqueue("POST", order(40, path), FakeAnswer::drop());
        m_rig->backend.enqueue("GET", order(40), reread);
        m_rig->backend.enqueue("GET", order(40), reread);
        tap("sheetConfirm");
        // The wording has to be matched as well as the notice: in the second round of lostTwice()
        // the first round's notice may still be on screen, and its presence alone would end the
        // wait too early.
        QTRY_VERIFY(shown("lostAnswerNotice") && textOf("lostAnswerNotice").contains(said));
        // The notice can appear while the workbench is still finishing, and the next step needs it
        // idle.
        QTRY_VERIFY(!m_rig->pos->busy());
        SnackBarService::instance()->hide();
    }
    // The open sheet after its write's answer was lost twice: read again as given first (drawnItem
    // shows drawnText, the confirm is offered), then with the read failing (no confirm); a picture
    // of each, then the sheet is closed.
    void lostTwice(const QString &path, const FakeAnswer &reread, const QString &picture, const QString &drawnItem,
                   const QString &drawnText)
    {
        // Expects an open sheet on order 40 that is ready to confirm, and an empty m_result. The
        // first loss must leave the confirm enabled, as the second round taps it again.
        confirmLost(path, reread, QStringLiteral("上面已是重新读取的数字"));
        QTRY_COMPARE(textOf(drawnItem), drawnText);
        QVERIFY(item("sheetConfirm")->isEnabled());
        checkLayout();
        shoot(picture + "-lost-redrawn");
        confirmLost(path, FakeAnswer::envelope(1, "服务繁忙"), QStringLiteral("也没能重新读取"));
        // With neither the write's answer nor a fresh reading, the amount owed is unknown, so the
        // sheet must not offer the same charge again.
        QVERIFY(!item("sheetConfirm")->isEnabled());
        shoot(picture + "-lost-unread");
        tap("sheetCancel");
        // Waits only for the sheet to close; the value it returned is not checked. The caller has
        // to reset m_result before it opens another sheet.
        QTRY_VERIFY(m_result);
    }
    // The model of the sheet opened last, or null if it is of another type. A sheet must already
    // be open, since last() may not be called on an empty list; callers wait for one of its items
    // first.
    template<typename Model> Model *openModel()
    {
        return qobject_cast<Model *>(
            DialogService::instance()->openRequests().last()->properties().value("model").value<QObject *>());
    }

private slots:
    // Global data: QTest runs all the test functions once for each row, so eight functions at
    // three sizes make 24 runs. init() fetches the row.
    void initTestCase_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void initTestCase()
    {
        m_warnings.listen();
        // Put in place before init() builds the first window and workbench, so that they find this
        // clock from the start.
        Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, &m_clock);
    }
    void cleanupTestCase()
    {
        // The registry is given a plain pointer to a member of this object, so it is cleared
        // before the object goes out of scope in main().
        Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, nullptr);
    }

    // Builds everything anew for each test, so queued answers, the current order and open sheets
    // don't carry over from one test to the next.
    void init()
    {
        QFETCH_GLOBAL(QSize, size);
        m_engine = std::make_unique<QQmlEngine>();
        ViewTest::prepareEngine(*m_engine);
        m_window.reset(ViewTest::createThemedWindow(*m_engine));
        QVERIFY(m_window);
        m_window->resize(size);
        m_sizeTag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        m_rig = std::make_unique<PosRig>();
        m_rig->started(shopTables());
        // Requests for which a test queued nothing succeed with an empty list, so a test has to
        // queue only the answers it is about.
        m_rig->backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{}));
        // The page shows the workbench's messages in the snack bar.
        SnackBarService::instance()->follow(m_rig->pos.get(), m_rig->pos.get());
        adoptOpened();
        // The test object is shared by all tests: an outcome left from the one before would
        // satisfy the next wait for m_result at once.
        m_result.reset();
    }
    void cleanup()
    {
        // The window goes before the engine that its QML items run in, and the workbench last,
        // because the items may still be bound to it. The warnings are taken after that, so those
        // logged during the teardown count too.
        SnackBarService::instance()->hide();
        m_window.reset();
        m_engine.reset();
        m_rig.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // One sheet through three stages: nothing entered, a refusal that leaves it open, and an
    // accepted write that closes it. With 0 points the confirm reads "取消抵扣"; "pointsAll" enters
    // all 1200 of the member's points and changes it to "确认抵扣 1200 积分".
    void pointsSheet()
    {
        auto running = points(current());
        QVERIFY(item("pointsField"));
        QCOMPARE(textOf("pointsField"), "0");
        QCOMPARE(textOf("pointsMember"), "张伟");
        QCOMPARE(textOf("pointsAvailable"), "可用积分 1200");
        QCOMPARE(textOf("sheetTrailing"), "待收 ¥36.50");
        QCOMPARE(textOf("sheetConfirm"), "取消抵扣");
        checkLayout();
        shoot("points-opened");
        tap("pointsAll");
        QTRY_COMPARE(textOf("sheetConfirm"), "确认抵扣 1200 积分");
        shoot("points-all");

        // An envelope with code 1 is a refusal by the back-end. Its message goes to the snack bar
        // and the sheet stays open for another try.
        m_rig->backend.enqueue("POST", order(40, "/deduct_points"), FakeAnswer::envelope(1, "积分不足"));
        tap("sheetConfirm");
        QTRY_COMPARE(SnackBarService::instance()->text(), QStringLiteral("积分不足"));
        QVERIFY(item("pointsField"));
        shoot("points-refused");

        // The write's own answer has 36.50 - 24.50 = 12.00 taken off for 1200 points; the GET
        // below answers the reading of the order that follows it.
        m_rig->backend.enqueue("POST", order(40, "/deduct_points"),
                               FakeAnswer::ok(QJsonObject{{"points_deducted", 1200}, {"not_pay", 24.5}}));
        m_rig->backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"status", "confirmed"}})));
        tap("sheetConfirm");
        QTRY_VERIFY(m_result);
        QCOMPARE(*m_result, std::optional<bool>(true));
    }

    void couponSheet()
    {
        auto running = coupon(current());
        QVERIFY(item("couponCode"));
        QVERIFY(item("couponNote"));
        QCOMPARE(textOf("sheetConfirm"), "请先校验");
        QVERIFY(!item("sheetConfirm")->isEnabled());
        // Keeps the button from being squeezed by the code field beside it, also at the narrowest
        // size.
        QVERIFY(item("couponVerify")->width() >= 88);
        checkLayout();
        shoot("coupon-opened");

        auto *model = qobject_cast<CouponSheetModel *>(
            DialogService::instance()->openRequests().last()->properties().value("model").value<QObject *>());
        QVERIFY(model);
        // Set on the model rather than typed, so the test doesn't depend on focus or an input
        // method.
        model->setCodeText("CP2026A");
        // The preview is drawn from this answer: threshold 50 and discount 10 become "满 ¥50.00 减
        // ¥10.00", and the confirm shows "-¥10.00".
        m_rig->backend.enqueue("POST", kCouponCheck,
                               FakeAnswer::ok(QJsonObject{{"coupon_id", 31},
                                                          {"name", "满50减10"},
                                                          {"threshold", 50},
                                                          {"discount", 10},
                                                          {"expires_at", "2026-12-31"},
                                                          {"scope", "全部堂食菜品"}}));
        tap("couponVerify");
        QTRY_VERIFY(shown("couponPreview"));
        QCOMPARE(textOf("couponSummary"), "满 ¥50.00 减 ¥10.00");
        QCOMPARE(textOf("sheetConfirm"), "确认核销 -¥10.00");
        checkLayout();
        shoot("coupon-preview");

        // A second code after a good one: the refusal must remove the first coupon's preview and
        // disable the confirm, or the cashier could redeem a coupon that no longer matches the
        // field.
        model->setCodeText("CP2026USED");
        m_rig->backend.enqueue("POST", kCouponCheck, FakeAnswer::envelope(1, "该优惠券已使用"));
        tap("couponVerify");
        QTRY_COMPARE(SnackBarService::instance()->text(), QStringLiteral("该优惠券已使用"));
        QTRY_VERIFY(shown("couponNote"));
        QVERIFY(!item("sheetConfirm")->isEnabled());
        shoot("coupon-refused");
        tap("sheetCancel");
        QTRY_VERIFY(m_result);
        // Tests the inner optional for being empty, not for holding false: a cancelled sheet
        // returns no value.
        QVERIFY(!*m_result);
    }

    void cardSheet()
    {
        auto running = card(current());
        QVERIFY(item("cardPhone"));
        QCOMPARE(textOf("cardsEmpty"), "先查卡");
        QCOMPARE(textOf("sheetConfirm"), "请先选卡");
        checkLayout();
        shoot("card-opened");

        auto *model = qobject_cast<CardChargeSheetModel *>(
            DialogService::instance()->openRequests().last()->properties().value("model").value<QObject *>());
        model->setPhoneText("13800138001");
        // One card of each type: the "amount" card carries a balance in "bonus", the "times" card
        // a count in "remaining". The amount field is checked for the first, and appears only once
        // that card is picked.
        m_rig->backend.enqueue(
            "GET", kCardUsers,
            FakeAnswer::ok(QJsonObject{
                {"user_name", "张伟"},
                {"phone", "13800138001"},
                {"cards",
                 QJsonArray{QJsonObject{{"id", 1}, {"card_name", "储值卡"}, {"card_type", "amount"}, {"bonus", 320.5}},
                            QJsonObject{{"id", 2},
                                        {"card_name", "午餐次卡"},
                                        {"card_type", "times"},
                                        {"remaining", 8},
                                        {"end_at", "2027-06-30"}}}}}));
        tap("cardSearch");
        QTRY_VERIFY(shown("card_1"));
        QCOMPARE(textOf("cardHolder"), "会员：张伟 13800138001");
        QVERIFY(!shown("cardAmount"));
        tap("card_1");
        QTRY_VERIFY(shown("cardAmount"));
        // Filled in with what the order owes, 36.50, which the card's 320.50 covers.
        QCOMPARE(textOf("cardAmount"), "36.50");
        QCOMPARE(textOf("sheetConfirm"), "确认核销");
        checkLayout();
        shoot("card-balance-picked");

        // No refusal is queued for this confirm: the message about the missing amount is the
        // application's own.
        model->setAmountText("");
        tap("sheetConfirm");
        QTRY_COMPARE(SnackBarService::instance()->text(), QStringLiteral("积分卡需填写核销金额"));
        shoot("card-refused");
        tap("sheetCancel");
        QTRY_VERIFY(m_result);
    }

    void roomChargeSheet()
    {
        // The delay keeps the list loading long enough to check that the refresh button is
        // disabled and to take the picture; the QTRY_VERIFY below then waits for the rooms.
        m_rig->backend.enqueue("GET", kRooms, FakeAnswer::ok(rooms()).after(1500));
        auto running = roomCharge(current());
        QVERIFY(item("roomChargeAmount"));
        QCOMPARE(textOf("roomChargeAmount"), "36.50");
        QVERIFY(!item("roomsRefresh")->isEnabled());
        shoot("room-charge-loading");
        QTRY_VERIFY(shown("room_31"));
        QCOMPARE(textOf("sheetConfirm"), "请先选房间");
        QVERIFY(!item("sheetConfirm")->isEnabled());
        checkLayout();
        shoot("room-charge-rooms");

        // The guest without a room number can be picked like the others, and the confirm then
        // names the amount to be charged.
        tap("room_33");
        QTRY_COMPARE(textOf("sheetConfirm"), "确认挂账 ¥36.50");
        auto *model = qobject_cast<RoomChargeSheetModel *>(
            DialogService::instance()->openRequests().last()->properties().value("model").value<QObject *>());
        // 40 is more than the 36.50 owed, so the limit line appears and the confirm is disabled
        // although a room is picked.
        model->setAmountText("40");
        QTRY_VERIFY(shown("roomChargeLimitLine"));
        QVERIFY(!item("sheetConfirm")->isEnabled());
        checkLayout();
        shoot("room-charge-over-limit");

        // The room was checked out meanwhile: after "刷新" it is no longer picked.
        model->setAmountText("30");
        m_rig->backend.enqueue("GET", kRooms, FakeAnswer::ok(QJsonArray{rooms().at(0)}));
        tap("roomsRefresh");
        QTRY_VERIFY(!shown("room_33"));
        // The amount, 30, is within the 36.50 owed, so it is the lost pick alone that brings this
        // caption back.
        QTRY_COMPARE(textOf("sheetConfirm"), "请先选房间");

        // A failed refresh leaves no rooms listed, so an outdated guest can't be charged.
        m_rig->backend.enqueue("GET", kRooms, FakeAnswer::envelope(1, "酒店系统暂不可用"));
        tap("roomsRefresh");
        QTRY_VERIFY(shown("roomsEmpty"));
        QTRY_COMPARE(SnackBarService::instance()->text(), QStringLiteral("酒店系统暂不可用"));
        shoot("room-charge-refused");
        tap("sheetCancel");
        QTRY_VERIFY(m_result);
    }

    void voucherSheet()
    {
        // The voucher sheet is opened with no current order, unlike the charge sheets.
        m_rig->pos->orders().closeOrder();
        auto running = voucher();
        QVERIFY(item("voucherCode"));
        QVERIFY(item("voucherNote"));
        QCOMPARE(textOf("sheetConfirm"), "请先查券");
        checkLayout();
        shoot("voucher-opened");

        tap("source_meituan");
        auto *model = qobject_cast<VoucherSheetModel *>(
            DialogService::instance()->openRequests().last()->properties().value("model").value<QObject *>());
        model->setCodeText("MT88886666");
        QJsonArray items;
        for (const char *name : {"宫保鸡丁", "米饭", "酸梅汤"})
            items.append(QJsonObject{{"name", name}, {"quantity", 2}, {"price", 12}});
        // "need_dining_table" makes the sheet ask for a table: the confirm stays disabled until
        // one is tapped, even though the voucher was found.
        m_rig->backend.enqueue(
            "POST", kVoucherLookup,
            FakeAnswer::ok(QJsonObject{{"voucher_code", "MT88886666"},
                                       {"source", "meituan"},
                                       {"template", QJsonObject{{"id", 6}, {"name", "美团双人午市套餐"}}},
                                       {"preview", QJsonObject{{"order_type", "DishOrder"},
                                                               {"total_fee", 88},
                                                               {"need_dining_table", true},
                                                               {"items", items}}}}));
        tap("voucherLookup");
        QTRY_VERIFY(shown("voucherTables"));
        QVERIFY(shown("voucherTable_1"));
        // Table 8 is "C02", the disabled one, which must not be offered.
        QVERIFY(!shown("voucherTable_8"));
        QVERIFY(!item("sheetConfirm")->isEnabled());
        tap("voucherTable_6");
        QTRY_VERIFY(item("sheetConfirm")->isEnabled());
        checkLayout();
        shoot("voucher-dine-in");

        // A refused second lookup replaces the first voucher's preview and tables with the note
        // again.
        model->setCodeText("MT00000000");
        m_rig->backend.enqueue("POST", kVoucherLookup, FakeAnswer::envelope(1, "券码已核销"));
        tap("voucherLookup");
        QTRY_COMPARE(SnackBarService::instance()->text(), QStringLiteral("券码已核销"));
        QTRY_VERIFY(shown("voucherNote"));
        shoot("voucher-refused");
        tap("sheetCancel");
        QTRY_VERIFY(m_result);
    }

    // Each charge sheet after a write whose answer was lost: drawn from the order as read again
    // (what is owed, the member's points, the card's balance) with the notice and its confirm on
    // those figures; then, with the read failing too, without a confirm and saying where to look.
    void lostAnswers()
    {
        // 1150 differs from the 1200 the sheet opens with, so the points shown later can only come
        // from the order as read again.
        const QJsonObject member{{"id", 501}, {"display_name", "张伟"}, {"member_point", 1150}};
        const FakeAnswer redrawn =
            FakeAnswer::ok(PosJson::order(40, {{"status", "confirmed"}, {"not_pay", 30.5}, {"member", member}}));
        // Here the amount owed stays at 36.50 and only the member's points change, for the sheets
        // whose check does not rest on a new amount.
        const FakeAnswer unchanged =
            FakeAnswer::ok(PosJson::order(40, {{"status", "confirmed"}, {"not_pay", 36.5}, {"member", member}}));
        const QJsonObject holder{
            {"user_name", "张伟"},
            {"phone", "13800138001"},
            {"cards",
             QJsonArray{QJsonObject{{"id", 1}, {"card_name", "储值卡"}, {"card_type", "amount"}, {"bonus", 314.5}}}}};

        {
            auto running = card(current());
            QVERIFY(item("cardPhone"));
            auto *model = openModel<CardChargeSheetModel>();
            model->setPhoneText("13800138001");
            // The search, then the one after each lost charge.
            for (int i = 0; i < 3; ++i)
                m_rig->backend.enqueue("GET", kCardUsers, FakeAnswer::ok(holder));
            tap("cardSearch");
            tap("card_1");
            QTRY_VERIFY(shown("cardAmount"));
            model->setAmountText("5");
            lostTwice("/card_charge", redrawn, "card", "sheetTrailing", "待收 ¥30.50");
        }
        // Without the reset, the last wait in lostTwice() would pass on the previous sheet's
        // outcome. Order 40 is adopted again because the re-read left it at 30.50 owed.
        m_result.reset();
        adoptOpened();
        {
            auto running = points(current());
            QVERIFY(item("pointsField"));
            openModel<PointsSheetModel>()->setPointsText("100");
            lostTwice("/deduct_points", unchanged, "points", "pointsAvailable", "可用积分 1150");
        }
        m_result.reset();
        adoptOpened();
        {
            m_rig->backend.enqueue("GET", kRooms, FakeAnswer::ok(rooms()));
            auto running = roomCharge(current());
            QTRY_VERIFY(shown("room_31"));
            tap("room_31");
            openModel<RoomChargeSheetModel>()->setAmountText("5");
            lostTwice("/room_charge", redrawn, "room-charge", "sheetTrailing", "待收 ¥30.50");
        }
        m_result.reset();
        adoptOpened();
        {
            auto running = coupon(current());
            QVERIFY(item("couponCode"));
            openModel<CouponSheetModel>()->setCodeText("CP2026A");
            m_rig->backend.enqueue(
                "POST", kCouponCheck,
                FakeAnswer::ok(QJsonObject{{"coupon_id", 31}, {"name", "满50减10"}, {"discount", 10}}));
            tap("couponVerify");
            QTRY_VERIFY(shown("couponPreview"));
            // The trailing amount is 36.50 before and after, so for this sheet it is the notice's
            // wording that proves the re-read.
            lostTwice("/redeem_coupon", unchanged, "coupon", "sheetTrailing", "待收 ¥36.50");
        }
        m_result.reset();
        {
            // No order is open to be read again, so lostTwice() does not fit: one lost answer
            // already disables the confirm, and the notice sends the cashier to "「历史订单」".
            m_rig->pos->orders().closeOrder();
            auto running = voucher();
            QVERIFY(item("voucherCode"));
            auto *model = openModel<VoucherSheetModel>();
            model->setCodeText("DY12345678");
            // The preview doesn't ask for a table, so the confirm is enabled as soon as the
            // voucher is found.
            m_rig->backend.enqueue(
                "POST", kVoucherLookup,
                FakeAnswer::ok(QJsonObject{{"voucher_code", "DY12345678"},
                                           {"source", "internal"},
                                           {"template", QJsonObject{{"id", 6}, {"name", "双人套餐券"}}},
                                           {"preview", QJsonObject{{"order_type", "DishOrder"}, {"total_fee", 88}}}}));
            tap("voucherLookup");
            QTRY_VERIFY(item("sheetConfirm")->isEnabled());
            m_rig->backend.enqueue("POST", base + "/redemption_records", FakeAnswer::drop());
            tap("sheetConfirm");
            QTRY_VERIFY(shown("lostAnswerNotice") && textOf("lostAnswerNotice").contains("「历史订单」"));
            QTRY_VERIFY(!m_rig->pos->busy());
            QVERIFY(!item("sheetConfirm")->isEnabled());
            SnackBarService::instance()->hide();
            checkLayout();
            shoot("voucher-lost");
            tap("sheetCancel");
            QTRY_VERIFY(m_result);
        }
    }

    void roomServiceSheet()
    {
        m_rig->pos->orders().closeOrder();
        m_rig->backend.enqueue("GET", kRooms, FakeAnswer::ok(rooms()));
        auto running = roomService();
        QTRY_VERIFY(shown("room_31"));
        QCOMPARE(textOf("sheetConfirm"), "请先选房间");
        checkLayout();
        shoot("room-service-rooms");
        tap("room_31");
        QTRY_COMPARE(textOf("sheetConfirm"), "开送餐单");
        shoot("room-service-picked");

        // The refusal must keep the sheet open with its rooms, so that the second confirm below
        // can go out without picking the guest again.
        m_rig->backend.enqueue("POST", orders, FakeAnswer::envelope(1, "该房间不在住"));
        tap("sheetConfirm");
        QTRY_COMPARE(SnackBarService::instance()->text(), QStringLiteral("该房间不在住"));
        QVERIFY(shown("room_31"));
        shoot("room-service-refused");

        m_rig->backend.enqueue("POST", orders,
                               FakeAnswer::ok(PosJson::order(90, {{"order_type", "room_service"}, {"reused", false}})));
        tap("sheetConfirm");
        QTRY_VERIFY(m_result);
        QCOMPARE(*m_result, std::optional<bool>(true));
        // The order the back-end opened, 90, has become the workbench's current one, so dishes
        // tapped next go onto it.
        QCOMPARE(m_rig->pos->state().order->id, 90);
    }

    // No rooms: "没有在住客房", and nothing to confirm.
    void roomServiceWithoutRooms()
    {
        // Order 40 is still current here, as the test doesn't close it; the sheet opens all the
        // same.
        m_rig->backend.enqueue("GET", kRooms, FakeAnswer::ok(QJsonArray{}));
        auto running = roomService();
        QTRY_VERIFY(shown("roomsEmpty"));
        QCOMPARE(textOf("sheetConfirm"), "请先选房间");
        QVERIFY(!item("sheetConfirm")->isEnabled());
        shoot("room-service-empty");
        tap("sheetCancel");
        QTRY_VERIFY(m_result);
    }
};

int main(int argc, char *argv[])
{
    // Must exist before any window is created. As it is declared before the test object it is also
    // destroyed after it, so windows and engine held by the test never outlive the application.
    QGuiApplication app(argc, argv);
    CheckoutExtrasViewTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_checkout_extras.moc"
