// Every dialog and sheet of the desk at the counters' screen sizes: the real window against
// canteen-devserver, the demo cashier signed in with an order of the demo shop current (part paid
// in cash), and each dialog or sheet opened over it through its showXxx, as the page's flows open
// it, with the demo shop's data (and a few made longer than a screen). A row is one sheet (in one
// state: some are first worked to the state where they are fullest) at one size. Each must fit:
// every shown control inside the window and inside its dialog, at least 40 px high; a sheet's
// body not squeezed below its height unless a list in it scrolls what does not fit; no text a
// cashier reads elided, drawn over its neighbours or outside the window. With
// CANTEEN_SCREENSHOT_DIR set, each row's picture goes to <size>/<sheet>.png there (run it under
// xvfb-run for pictures meant for a person).

#include "app_harness.h"
#include "dev_server_process.h"
#include "view_test.h"
#include "window_driver.h"

#include "core/registry/registry.h"
#include "data/models/admin_session.h"
#include "data/repositories/canteen_repository.h"
#include "features/checkout/camera_scan_page_controller.h"
#include "features/checkout/card_charge_sheet_model.h"
#include "features/checkout/coupon_sheet_model.h"
#include "features/checkout/order_discount_sheet_model.h"
#include "features/checkout/pay_records_sheet_model.h"
#include "features/checkout/pay_sheet_model.h"
#include "features/checkout/points_sheet_model.h"
#include "features/checkout/refund_sheet_model.h"
#include "features/checkout/room_charge_sheet_model.h"
#include "features/checkout/room_service_sheet_model.h"
#include "features/checkout/voucher_sheet_model.h"
#include "features/checkout/wechat_qr_sheet_model.h"
#include "features/checkout/wechat_scan_sheet_model.h"
#include "features/kitchen/kds_sheet_model.h"
#include "features/members/card_issue_sheet_model.h"
#include "features/members/coupon_grant_sheet_model.h"
#include "features/members/member_hub_sheet_model.h"
#include "features/members/member_picker_model.h"
#include "features/members/point_records_sheet_model.h"
#include "features/members/seckill_sheet_model.h"
#include "features/orders/history_detail_model.h"
#include "features/orders/history_sheet_model.h"
#include "features/orders/takeout_sheet_model.h"
#include "features/pos/dialogs/holds_box_model.h"
#include "features/pos/dialogs/pick_sub_shop_dialog.h"
#include "features/pos/dialogs/switch_context_dialog_model.h"
#include "features/pos/dialogs/switch_table_dialog_model.h"
#include "features/pos/dialogs/table_order_dialog_model.h"
#include "features/pos/dialogs/using_table_dialog_model.h"
#include "features/pos/page_action.h"
#include "features/pos/pos_page_controller.h"
#include "features/pos/sheets/combo_sheet_model.h"
#include "features/pos/sheets/spec_sheet_model.h"
#include "features/pos/top_bar/top_bar_model.h"
#include "features/reports/daily_report_sheet_model.h"
#include "features/reports/shift_sheet_model.h"
#include "features/update/update_prompt.h"
#include "state/card_issue_notifier.h"
#include "state/history_notifier.h"
#include "state/kds_notifier.h"
#include "state/point_records_notifier.h"
#include "state/pos_notifier.h"
#include "state/pos_payments.h"
#include "state/pos_tables.h"
#include "state/seckill_manage_notifier.h"
#include "state/session.h"
#include "state/takeout_notifier.h"
#include "ui/confirm_dialog.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <QCoro/QCoroTask>

using ViewTest::AppHarness;

namespace {
// The demo shop: table 103 holds an open order of three lines; 101 is free; 牛肉面 has two
// option groups and 工作餐 is a set meal.
constexpr qint64 kBusyTable = 103;
constexpr qint64 kFreeTable = 101;
constexpr qint64 kNoodles = 1034;
constexpr qint64 kWorkMeal = 1061;

const QList<QSize> kSizes{{1024, 768}, {1366, 768}, {1920, 1080}};
} // namespace

class SheetSizesViewTest : public QObject, protected ViewTest::WindowDriver
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    DevServerProcess m_server;
    std::unique_ptr<AppHarness> m_app;
    DishOrder m_order;
    std::optional<WechatScanPay> m_qrPay;
    std::optional<QCoro::Task<>> m_running;
    bool m_done = false;
    // The picture's name for the row that runs.
    QString m_shot;

    QQuickWindow *window() const override { return m_app ? m_app->window() : nullptr; }

    static DiningTable table(PosNotifier *pos, qint64 id)
    {
        for (const DiningTable &t : pos->state().tables)
            if (t.id == id)
                return t;
        return DiningTable();
    }
    static Dish dish(PosNotifier *pos, qint64 id)
    {
        for (const Dish &d : pos->state().dishes)
            if (d.id == id)
                return d;
        return Dish();
    }

    // The dish with `more` option groups (or set-meal groups) beside its own, copies of its last
    // one under new ids: more than a sheet shows at once on a counter's screen.
    static Dish withMoreGroups(Dish dish, int more)
    {
        for (int i = 1; i <= more; ++i) {
            if (!dish.dishAttributes.isEmpty()) {
                DishAttribute group = dish.dishAttributes.last();
                group.id = 9000 + i;
                group.name = QStringLiteral("加料 %1").arg(i);
                for (int v = 0; v < group.dishAttributeValues.size(); ++v)
                    group.dishAttributeValues[v].id = 90000 + i * 100 + v;
                dish.dishAttributes.append(group);
            }
            if (!dish.comboGroups.isEmpty()) {
                DishComboGroup group = dish.comboGroups.at(1 % dish.comboGroups.size());
                group.id = 9000 + i;
                group.name = QStringLiteral("加选 %1").arg(i);
                group.minSelect = 0;
                dish.comboGroups.append(group);
            }
        }
        return dish;
    }
    static QList<SubShopOption> manySubShops(qint64 firstId, int count)
    {
        QList<SubShopOption> out;
        for (int i = 0; i < count; ++i)
            out.append({firstId + i, QStringLiteral("%1 号档口（早餐、午餐、晚餐）").arg(i + 1)});
        return out;
    }

    struct SheetRow
    {
        const char *sheet;
        const char *ready;
        QStringList steps;
    };
    // A row named after a page action (PageActions::all()) is opened through that action; the
    // others through their showXxx, with the data the row needs.
    static QList<SheetRow> sheetRows()
    {
        return {
            // The workbench's dialogs and sheets.
            {"openTable", "tableOrderConfirm", {}},
            {"orderInfo", "tableOrderConfirm", {}},
            {"pickupOrder", "tableOrderConfirm", {}},
            {"pickSubShop", "sub-shop-23", {}},
            {"switchContext", "subShop-13", {}},
            {"pickSubShop-many", "sub-shop-31", {}},
            {"switchContext-many", "subShop-11", {}},
            {"switchTable", "switch-table-101", {}},
            {"usingTable", "usingContinue", {}},
            {"holds", "holdsList", {}},
            {"spec", "specSubtotal", {}},
            {"combo", "combo-total", {}},
            {"spec-manyGroups", "specSubtotal", {}},
            {"combo-manyGroups", "combo-total", {}},
            {"confirm", "confirmAccept", {}},
            // Checkout.
            {"pay", "payAmount", {}},
            {"wechatScan", "scanCode", {}},
            {"wechatQr", "qrImage", {}},
            {"camera", "cameraClose", {}},
            {"payRecords", "payRecordsList", {}},
            {"refund", "refundAmount", {}},
            {"discount", "discountValue", {}},
            {"coupon-preview", "couponCode", {"set codeText=CP2026B", "tap couponVerify", "wait couponPreview"}},
            {"voucher-dineIn",
             "voucherCode",
             {"tap source_meituan", "set codeText=MT88886666", "tap voucherLookup", "wait voucherTables"}},
            {"points", "pointsField", {}},
            {"roomCharge", "room_1101", {}},
            {"roomService", "room_1101", {}},
            {"cardCharge-cards", "cardPhone", {"set phoneText=13800138001", "tap cardSearch", "wait card_701"}},
            // Kitchen, orders, reports.
            {"kds", "kdsOrders", {}},
            {"takeout", "takeoutList", {}},
            {"history", "historyList", {}},
            {"historyDetail", "historyDetailBody", {}},
            {"dateRange", "dateGrid", {}},
            {"dailyReport", "reportSummary", {}},
            {"shift", "shiftSummary", {}},
            // Members.
            {"memberHub", "hubTile_cardIssue", {}},
            // The search pause runs on the harness's still clock: tick() ends it.
            {"memberPicker-results", "memberPickerCancel", {"set text=1380013800", "call tick", "wait memberRow_0"}},
            {"memberMultiPicker", "memberPickerConfirm", {}},
            {"couponGrant", "couponTemplates", {}},
            {"pointRecords", "pointsPickMember", {}},
            {"cardIssue-member",
             "cardIssuePhone",
             {"set phoneText=13800138001", "tap cardIssueQuery", "wait cardIssueMemberChip"}},
            {"seckill-events", "seckillEvents", {}},
            {"seckill-edit", "seckillEvents", {"tap seckillEdit_0", "wait seckillPrice"}},
            {"update", "updateVersionLine", {}},
            {"update-longChangelog", "updateVersionLine", {}},
        };
    }

    // Opens the dialog or sheet as the page's flows do and waits until it is closed.
    QCoro::Task<> _open(QString sheet)
    {
        PosNotifier *pos = posProvider();
        const DishOrder order = m_order;
        if (sheet == u"openTable") {
            const DiningTable free = table(pos, kFreeTable);
            co_await showOpenTableDialog(free);
        } else if (sheet == u"orderInfo") {
            const QString remark = QStringLiteral("客人自带酒水，靠窗座位，上菜前先上一壶热茶");
            co_await showOrderInfoDialog(6, remark);
        } else if (sheet == u"pickupOrder") {
            co_await showPickupOrderDialog();
        } else if (sheet == u"pickSubShop") {
            const QList<SubShopOption> subShops{{21, QStringLiteral("大厅")},
                                                {22, QStringLiteral("二楼包间")},
                                                {23, QStringLiteral("三楼宴会厅（婚宴、寿宴、团餐）")}};
            co_await showPickSubShopDialog(subShops);
        } else if (sheet == u"switchContext") {
            const QList<ShopOption> shops{{1, QStringLiteral("禾岚记一食堂"), {QStringLiteral("canteen")}},
                                          {2, QStringLiteral("禾岚记中心店"), {QStringLiteral("canteen")}}};
            const QList<SubShopOption> subShops{{11, QStringLiteral("一号窗口")},
                                                {12, QStringLiteral("二号窗口（清真）")},
                                                {13, QStringLiteral("面点档口")}};
            const std::optional<qint64> shopId = 1;
            const std::optional<qint64> subShopId = 11;
            co_await showSwitchContextDialog(shopId, subShopId, shops, subShops);
        } else if (sheet == u"pickSubShop-many") {
            const QList<SubShopOption> subShops = manySubShops(31, 14);
            co_await showPickSubShopDialog(subShops);
        } else if (sheet == u"switchContext-many") {
            QList<ShopOption> shops;
            for (int i = 1; i <= 6; ++i)
                shops.append({i, QStringLiteral("禾岚记第 %1 食堂").arg(i), {QStringLiteral("canteen")}});
            const QList<SubShopOption> subShops = manySubShops(11, 12);
            const std::optional<qint64> shopId = 1;
            const std::optional<qint64> subShopId = 11;
            co_await showSwitchContextDialog(shopId, subShopId, shops, subShops);
        } else if (sheet == u"switchTable") {
            const QList<DiningTable> tables = pos->state().tables;
            co_await showSwitchTableDialog(order.diningTableId, tables);
        } else if (sheet == u"usingTable") {
            const DiningTable busy = table(pos, kBusyTable);
            const std::optional<qint64> minutes = 25;
            co_await showUsingTableDialog(minutes, order, busy);
        } else if (sheet == u"spec") {
            const Dish noodles = dish(pos, kNoodles);
            co_await showDishSpecSheet(noodles);
        } else if (sheet == u"combo") {
            const Dish meal = dish(pos, kWorkMeal);
            co_await showDishComboSheet(meal);
        } else if (sheet == u"spec-manyGroups") {
            const Dish noodles = withMoreGroups(dish(pos, kNoodles), 8);
            co_await showDishSpecSheet(noodles);
        } else if (sheet == u"combo-manyGroups") {
            const Dish meal = withMoreGroups(dish(pos, kWorkMeal), 6);
            co_await showDishComboSheet(meal);
        } else if (sheet == u"confirm") {
            const QString title = QStringLiteral("多收了 ¥73.00");
            const QString message =
                QStringLiteral("已收 ¥127.00，订单合计 ¥54.00。仍要结账吗？多收的金额请退给客人或记入备注后再结账。");
            ConfirmOptions options;
            options.confirmText = QStringLiteral("仍要结账");
            co_await showConfirmDialog(title, message, options);
        } else if (sheet == u"pay") {
            co_await showPaySheet(pos, order);
        } else if (sheet == u"wechatScan") {
            co_await showWechatScanSheet(pos, order.notPay);
        } else if (sheet == u"wechatQr") {
            const WechatScanPay pay = *m_qrPay;
            co_await showWechatQrSheet(pos, pay);
        } else if (sheet == u"camera") {
            co_await showWechatCameraScan();
        } else if (sheet == u"payRecords") {
            const QString subtitle = PayRecordsSheetModel::subtitleFor(order);
            co_await showPayRecordsSheet(pos, order.id, subtitle);
        } else if (sheet == u"refund") {
            co_await showRefundSheet(pos, order);
        } else if (sheet == u"discount") {
            co_await showOrderDiscountSheet(pos, order);
        } else if (sheet.startsWith(u"coupon-")) {
            co_await showCouponSheet(pos, order);
        } else if (sheet.startsWith(u"voucher-")) {
            co_await showVoucherSheet(pos);
        } else if (sheet == u"points") {
            co_await showPointsDeductionSheet(pos, order);
        } else if (sheet == u"roomCharge") {
            co_await showRoomChargeSheet(pos, order);
        } else if (sheet == u"roomService") {
            co_await showRoomServiceSheet(pos);
        } else if (sheet.startsWith(u"cardCharge-")) {
            co_await showCardChargeSheet(pos, order);
        } else if (sheet == u"historyDetail") {
            co_await showHistoryOrderDetail(order.id, pos);
        } else if (sheet == u"dateRange") {
            const QDateTime now = QDateTime::currentDateTime();
            co_await showHistoryRangePicker(now);
        } else if (sheet.startsWith(u"memberPicker-")) {
            co_await showMemberPicker(pos);
        } else if (sheet == u"memberMultiPicker") {
            const QList<CanteenMember> none;
            co_await showMemberMultiPicker(pos, none);
        } else if (sheet == u"couponGrant") {
            co_await showCouponGrantSheet(pos);
        } else if (sheet.startsWith(u"pointRecords")) {
            co_await showPointRecordsSheet(pointRecordsProvider(), pos);
        } else if (sheet.startsWith(u"cardIssue-")) {
            co_await showCardIssueSheet(cardIssueProvider());
        } else if (sheet.startsWith(u"seckill-")) {
            co_await showSeckillSheet(seckillManageProvider());
        } else if (sheet.startsWith(u"update")) {
            UpdateInfo info;
            info.versionName = QStringLiteral("2.4.0");
            info.versionCode = 240;
            info.downloadUrl = m_server.baseUrl() + QStringLiteral("/downloads/desk-2.4.0.apk");
            info.changelog = QStringLiteral("1. 交班对账新增现金差额提示\n2. 外卖订单支持骑手电话\n3. 修复若干问题");
            for (int line = 4; sheet == u"update-longChangelog" && line <= 30; ++line)
                info.changelog += QStringLiteral("\n%1. 收银台第 %1 项改进：结账、退款与交班的提示更清楚").arg(line);
            info.fileSize = 48 * 1024 * 1024;
            const QString current = QStringLiteral("2.3.1(231)");
            co_await UpdatePrompt::show(Registry::instance(), info, current);
        } else if (sheet == u"dailyReport") {
            // The demo cashier may not read the reports (a manager opens them): the sheet itself.
            co_await showDailyReportSheet(pos);
        } else if (PageActions::find(PageActions::all(), sheet)) {
            // A sheet the page opens for one of its actions (a top bar entry, an order pane
            // button): through the page's own action, as a tap there runs it.
            PosPageController *page = pageController();
            if (page)
                co_await page->run(sheet);
            else
                qWarning("no page controller in the window");
        } else {
            qWarning("no such sheet: %s", qPrintable(sheet));
        }
        m_done = true;
    }

    // The workbench page's controller, a child of the page item.
    PosPageController *pageController()
    {
        QQuickItem *page = item(QStringLiteral("posPage"));
        return page ? page->findChild<PosPageController *>() : nullptr;
    }

    // The view-model of the topmost dialog or sheet.
    static QObject *topModel()
    {
        const QList<DialogRequest *> open = DialogService::instance()->openRequests();
        return open.isEmpty() ? nullptr : open.last()->properties().value(QStringLiteral("model")).value<QObject *>();
    }

    // Works the sheet to the state the row checks: "tap NAME", "wait NAME" (until it shows), and
    // on the topmost sheet's view-model "set PROPERTY=VALUE", "expect PROPERTY=VALUE" (until it
    // reads so) and "call METHOD" (an invokable without arguments).
    void work(const QStringList &steps)
    {
        for (const QString &step : steps) {
            const QString verb = step.section(u' ', 0, 0);
            const QString what = step.section(u' ', 1);
            if (verb == u"tap") {
                tap(what);
            } else if (verb == u"wait") {
                QVERIFY2(waitFor(what), qPrintable(step));
            } else if (verb == u"set") {
                QObject *model = topModel();
                QVERIFY2(model, qPrintable(step));
                QVERIFY2(model->setProperty(qPrintable(what.section(u'=', 0, 0)), what.section(u'=', 1)),
                         qPrintable(step));
            } else if (verb == u"expect") {
                const QByteArray name = what.section(u'=', 0, 0).toLatin1();
                QTRY_COMPARE_WITH_TIMEOUT(topModel() ? topModel()->property(name).toString() : QString(),
                                          what.section(u'=', 1), kStepMs);
            } else if (verb == u"call") {
                QObject *model = topModel();
                QVERIFY2(model && QMetaObject::invokeMethod(model, qPrintable(what)), qPrintable(step));
            } else {
                QFAIL(qPrintable(QStringLiteral("no such step: ") + step));
            }
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Closes whatever is open, the latest first, and waits for the opener to end.
    void closeAll()
    {
        for (int round = 0; round < 5 && !DialogService::instance()->openRequests().isEmpty(); ++round) {
            DialogRequest *latest = DialogService::instance()->openRequests().last();
            latest->dismiss();
            QTRY_VERIFY_WITH_TIMEOUT(DialogService::instance()->openRequests().isEmpty()
                                         || DialogService::instance()->openRequests().last() != latest,
                                     kStepMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_done, kStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            DialogService::instance()->openRequests().isEmpty() && ViewTest::popupsSettled(window()), kStepMs);
        m_running.reset();
    }

private slots:
    void initTestCase()
    {
        m_warnings.listen();
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        m_app = std::make_unique<AppHarness>(m_server.baseUrl());
        QVERIFY(m_app->start());
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("loginPage"), kStepMs);
        const QJsonObject cashier = m_server.seed().value("accounts").toArray().first().toObject();
        QTRY_VERIFY(item("usernameField") && item("usernameField")->hasActiveFocus());
        ViewTest::typeText(window(), cashier.value("username").toString());
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_VERIFY(item("passwordField")->hasActiveFocus());
        ViewTest::typeText(window(), cashier.value("password").toString());
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("posPage"), kStepMs);
        PosNotifier *pos = posProvider();
        QTRY_VERIFY_WITH_TIMEOUT(!pos->booting() && !pos->busy(), kStepMs);

        // Table 103's open order, part paid in cash, is the order the sheets are opened for.
        std::optional<qint64> orderId;
        for (const DishOrder &held : pos->state().holds)
            if (held.diningTableId == kBusyTable)
                orderId = held.id;
        QVERIFY(orderId);
        pos->tables().adoptTableOrder(QCoro::waitFor(m_app->catalog->order(*orderId)));
        QCoro::waitFor(pos->payments().pay(QStringLiteral("cash"), 10.0));
        QTRY_VERIFY_WITH_TIMEOUT(!pos->busy(), kStepMs);
        QVERIFY(pos->state().order);
        m_order = *pos->state().order;
        QVERIFY(m_order.notPay > 0);
        m_qrPay = QCoro::waitFor(pos->payments().startWechatScanPay(m_order.notPay));
        QVERIFY(m_qrPay);
        SnackBarService::instance()->hide();
        QVERIFY(m_warnings.take().isEmpty());
    }

    void cleanupTestCase()
    {
        m_app.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    void cleanup()
    {
        // What a failed row showed.
        if (QTest::currentTestFailed() && !m_shot.isEmpty())
            (void)ViewTest::saveScreenshot(window(), m_shot + QStringLiteral("-failed"));
        if (m_running)
            closeAll();
        SnackBarService::instance()->hide();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // Every entry of the top bar's menus that opens a sheet is checked here, through its action,
    // so a new entry fails until its sheet has a row.
    void everyMenuSheetHasARow()
    {
        // These open no sheet of their own: the re-read, the update check (its prompt is the
        // "update" rows), full screen and sign-out's confirmation (the "confirm" row).
        const QSet<QString> noSheet{"refresh", "update", "fullscreen", "logout"};
        QSet<QString> rows;
        for (const SheetRow &row : sheetRows())
            rows.insert(QString::fromLatin1(row.sheet));
        TopBarModel bar(nullptr, nullptr);
        QStringList missing;
        for (const QVariantList &menu : {bar.businessEntries(), bar.orderEntries(), bar.moreEntries()})
            for (const QVariant &entry : menu) {
                const QString key = entry.toMap().value("key").toString();
                if (!noSheet.contains(key) && !rows.contains(key))
                    missing.append(key);
                if (!noSheet.contains(key))
                    QVERIFY2(PageActions::find(PageActions::all(), key), qPrintable(key));
            }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    void sheetFits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("sheet");
        // What shows once the sheet has its data, then the steps to the state checked.
        QTest::addColumn<QString>("ready");
        QTest::addColumn<QStringList>("steps");
        for (const QSize &size : kSizes)
            for (const SheetRow &row : sheetRows())
                QTest::addRow("%s@%dx%d", row.sheet, size.width(), size.height())
                    << size << QString::fromLatin1(row.sheet) << QString::fromLatin1(row.ready) << row.steps;
    }
    void sheetFits()
    {
        QFETCH(QSize, size);
        QFETCH(QString, sheet);
        QFETCH(QString, ready);
        QFETCH(QStringList, steps);
        window()->setGeometry(QRect(QPoint(0, 0), size));
        QTRY_COMPARE(window()->size(), size);
        // The pointer leaves the last row's taps: no hover tip of theirs shows over this one.
        QTest::mouseMove(window(), QPoint(size.width() / 2, 1));
        m_shot = QStringLiteral("%1x%2/").arg(size.width()).arg(size.height()) + sheet;
        m_done = false;
        m_running.emplace(_open(sheet));
        QVERIFY2(waitFor(ready), qPrintable(ready));
        work(steps);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!posProvider()->busy(), kStepMs);
        SnackBarService::instance()->hide();
        (void)QTest::qWaitFor([this] { return ViewTest::popupsSettled(window()); }, kStepMs);
        (void)QQuickTest::qWaitForPolish(window(), kStepMs);
        QVERIFY(ViewTest::saveScreenshot(window(), m_shot));

        QStringList faults = ViewTest::layoutFaults(window());
        faults << ViewTest::styledTexts(window()->contentItem());
        // A sheet's body keeps its height, or a list inside it scrolls what does not fit.
        if (QQuickItem *body = item(QStringLiteral("sheetBody"))) {
            const qreal shortfall = body->implicitHeight() - body->height();
            qreal scrolled = 0;
            QList<QQuickItem *> below = body->childItems();
            while (!below.isEmpty()) {
                QQuickItem *next = below.takeFirst();
                if (!next->isVisible())
                    continue;
                if (next->inherits("QQuickFlickable"))
                    scrolled += qMax(0.0, next->property("contentHeight").toReal() - next->height());
                else
                    below += next->childItems();
            }
            if (shortfall > scrolled + 1)
                faults << QStringLiteral("body squeezed to %1 of %2, lists scroll %3")
                              .arg(body->height())
                              .arg(body->implicitHeight())
                              .arg(scrolled);
        }
        // The dialogs and sheets (the snack bar aside).
        for (QQuickItem *popup : ViewTest::openPopupItems(window()))
            if (popup->parent() && popup->parent()->metaObject()->indexOfProperty("request") >= 0)
                faults << ViewTest::controlsOutside(popup) << ViewTest::cutTexts(popup);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // A field with an action of its own takes Enter as that action and the sheet or dialog stays
    // open, as a scanner gun ends each scan with Enter: also a second scan over what the first
    // one found, where the sheet's confirm is enabled.
    void enterRunsTheFieldsOwnAction_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("ready");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // What shows once the field's action ran.
        QTest::addColumn<QStringList>("after");
        struct Row
        {
            const char *name;
            const char *sheet;
            const char *ready;
            QStringList steps;
            const char *field;
            const char *typed;
            QStringList after;
        };
        const QList<Row> rows{
            // The number searched differs by size: the history keeps its keyword when it closes.
            {"history",
             "history",
             "historySearch",
             {},
             "historySearch",
             "DO%1",
             {"expect keyword=DO%1", "expect loading=false"}},
            {"voucher-again",
             "voucher-dineIn",
             "voucherCode",
             {"tap source_meituan", "set codeText=MT88886666", "tap voucherLookup", "wait voucherTables"},
             "voucherCode",
             "MT88886666",
             {"wait voucherTables"}},
            {"coupon-again",
             "coupon-preview",
             "couponCode",
             {"set codeText=CP2026B", "tap couponVerify", "wait couponPreview"},
             "couponCode",
             "CP2026B",
             {"wait couponPreview"}},
            {"cardCharge-again",
             "cardCharge-cards",
             "cardPhone",
             {"set phoneText=13800138001", "tap cardSearch", "wait card_701", "tap card_701"},
             "cardPhone",
             "13800138001",
             {"wait card_701"}},
            {"cardIssue",
             "cardIssue-member",
             "cardIssuePhone",
             {},
             "cardIssuePhone",
             "13800138001",
             {"wait cardIssueMemberChip"}},
            {"memberPicker",
             "memberPicker-results",
             "memberPickerCancel",
             {},
             "memberSearchField",
             "19999999",
             {"wait memberPickerEmpty"}},
            {"memberMultiPicker-again",
             "memberMultiPicker",
             "memberPickerConfirm",
             {"set text=1380013800", "call tick", "wait memberRow_0", "tap memberRow_0"},
             "memberSearchField",
             "19999999",
             {"wait memberPickerEmpty", "expect canConfirm=true"}},
        };
        for (const QSize &size : {kSizes.at(0), kSizes.at(1)})
            for (const Row &row : rows)
                QTest::addRow("%s@%dx%d", row.name, size.width(), size.height())
                    << size << QString::fromLatin1(row.sheet) << QString::fromLatin1(row.ready) << row.steps
                    << QString::fromLatin1(row.field) << QString::fromUtf8(row.typed) << row.after;
    }
    void enterRunsTheFieldsOwnAction()
    {
        QFETCH(QSize, size);
        QFETCH(QString, sheet);
        QFETCH(QString, ready);
        QFETCH(QStringList, steps);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, after);
        typed.replace(QStringLiteral("%1"), QString::number(size.width()));
        after.replaceInStrings(QStringLiteral("%1"), QString::number(size.width()));
        window()->setGeometry(QRect(QPoint(0, 0), size));
        QTRY_COMPARE(window()->size(), size);
        QTest::mouseMove(window(), QPoint(size.width() / 2, 1));
        m_shot = QStringLiteral("%1x%2/enter-").arg(size.width()).arg(size.height()) + sheet;
        m_done = false;
        m_running.emplace(_open(sheet));
        QVERIFY2(waitFor(ready), qPrintable(ready));
        work(steps);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!posProvider()->busy(), kStepMs);
        SnackBarService::instance()->hide();
        DialogRequest *open = DialogService::instance()->openRequests().last();
        const int opened = int(DialogService::instance()->openRequests().size());

        // The scan: the field's text replaced, then Enter.
        tap(field);
        QTRY_VERIFY(item(field) && item(field)->hasActiveFocus());
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        ViewTest::typeText(window(), typed);
        QTest::keyClick(window(), Qt::Key_Return);
        work(after);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!posProvider()->busy(), kStepMs);
        QCOMPARE(int(DialogService::instance()->openRequests().size()), opened);
        QCOMPARE(DialogService::instance()->openRequests().last(), open);
        QVERIFY(!m_done);
        QVERIFY(ViewTest::saveScreenshot(window(), m_shot));
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    SheetSizesViewTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_sheet_sizes.moc"
