// The takeout sheet, the order history with its range picker, and the order detail: their row
// texts and rules without a window, the list models as the pages come in, the flows behind the
// "订单" menu, and the sheets themselves offscreen over the fake back-end at the counter's sizes
// (no QML warning, every tapped control named for screen readers, nothing outside the window).
// Pictures for a person under xvfb with CANTEEN_SCREENSHOT_DIR set.

#include "core/async/launch.h"
#include "core/registry/registry.h"
#include "data/permission/permissions.h"
#include "data/permission/profile_source.h"
#include "features/orders/history_detail_model.h"
#include "features/orders/history_sheet_model.h"
#include "features/orders/order_rows.h"
#include "features/orders/orders_flows.h"
#include "features/orders/takeout_sheet_model.h"
#include "features/pos/pos_page_controller.h"
#include "features/pos/workbench_flows.h"
#include "state/history_notifier.h"
#include "state/pos_notifier.h"
#include "state/takeout_notifier.h"
#include "ui/date_picker_model.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include "manual_clock.h"
#include "order_lists.h"
#include "pos_rig.h"
#include "task_outcome.h"
#include "task_wait.h"
#include "told.h"
#include "view_test.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <memory>

using OrderLists::page;

namespace {

// The extra keys are laid over the defaults last, so a case names just what differs. The pickup
// number follows the id: order 9 has "109".
QJsonObject takeout(qint64 id, const QJsonObject &extra = {})
{
    return PosJson::with(PosJson::order(id, {{"order_type", "takeout"},
                                             {"status", "checkouted"},
                                             {"delivery_status", "pending"},
                                             {"name", "孙女士"},
                                             {"phone", "13500135001"},
                                             {"delivery_address", "科技园 3 栋 502"},
                                             {"dish_names", "鱼香肉丝、米饭×2"},
                                             {"total_fee", 52},
                                             {"dining_table_name", ""},
                                             {"pickup_no", QString::number(100 + id)}}),
                         extra);
}

// A page of takeout orders in the states a card shows: waiting, accepted with a remark, on its
// way, cancelled without customer data, then plain waiting ones.
FakeAnswer takeoutPage(qint64 first, int count, qint64 total)
{
    // The special states hang on the id, not on the place in the page: a page from 21 on has plain
    // waiting orders. total goes out as total_count independently of the rows, so 20 rows with a
    // total of 25 leave a further page to load.
    QJsonArray rows;
    for (qint64 id = first; id < first + count; ++id) {
        QJsonObject extra;
        if (id == 2)
            extra = {{"delivery_status", "preparing"}, {"remark", "不要香菜"}};
        else if (id == 3)
            extra = {{"status", "delivery"},
                     {"delivery_status", "delivering"},
                     {"delivery_task_status", "accepted"},
                     {"rider_name", "老马"}};
        else if (id == 4)
            extra = {{"status", "cancel"}, {"name", ""}, {"phone", ""}, {"delivery_address", ""}};
        rows.append(takeout(id, extra));
    }
    return FakeAnswer::json(QJsonObject{{"code", 0}, {"data", rows}, {"total_count", total}});
}

// The order number is the day followed by the id padded to four digits, so id 7 gives
// 202612150007. Row names in the history sheet tests are built from it.
QJsonObject historyOrder(qint64 id, const QJsonObject &extra = {})
{
    return PosJson::with(
        PosJson::order(id, {{"status", "completed"},
                            {"trade_no", QStringLiteral("20261215%1").arg(id, 4, 10, QLatin1Char('0'))},
                            {"created_at", "2026-12-15 12:30:00"},
                            {"total_fee", 86.5},
                            {"paid_amount", 86.5},
                            {"dish_item_count", 4}}),
        extra);
}

FakeAnswer historyPage(qint64 first, int count, qint64 total)
{
    QJsonArray rows;
    // The second of every three rows is a cancelled pickup order with no table. This goes by
    // position, so on a page starting at 41 it is order 42.
    for (int i = 0; i < count; ++i)
        rows.append(historyOrder(first + i, i % 3 == 1 ? QJsonObject{{"status", "cancel"},
                                                                     {"order_type", "pickup"},
                                                                     {"dining_table_name", ""},
                                                                     {"pickup_no", "A12"}}
                                                       : QJsonObject{}));
    return FakeAnswer::json(QJsonObject{{"code", 0}, {"data", rows}, {"total_count", total}});
}

// An order with a returned line, a set meal with its picks, a member discount and one payment.
QJsonObject detailOrder(qint64 id, const QString &status)
{
    // The fees are set directly and are not the sum of the lines: 91.5 less the member's 5 gives
    // the 86.5 that historyOrder() already carries as total and paid. Tests of the sums rely on
    // these fields, not on dish prices.
    return historyOrder(
        id,
        {{"status", status},
         {"member_discount_fee", 5},
         {"origin_total_fee", 91.5},
         {"remark", "少辣"},
         {"dish_order_items",
          QJsonArray{
              QJsonObject{
                  {"id", 1}, {"dish_name", "宫保鸡丁"}, {"price", 38}, {"quantity", 1}, {"status", "completed"}},
              QJsonObject{{"id", 2},
                          {"dish_name", "鱼香肉丝"},
                          {"price", 26},
                          {"quantity", 1},
                          {"status", "cancel"},
                          {"attribute_value_names", "微辣"}},
              QJsonObject{{"id", 3}, {"dish_name", "米饭"}, {"price", 2.5}, {"quantity", 3}, {"status", "completed"}},
              QJsonObject{{"id", 4},
                          {"dish_name", "午市套餐"},
                          {"dish_type", "combo"},
                          {"price", 0},
                          {"quantity", 1},
                          {"status", "completed"},
                          {"combo_items",
                           QJsonArray{QJsonObject{{"group_name", "主菜"}, {"name", "红烧肉"}},
                                      QJsonObject{{"group_name", "饮品"}, {"name", "可乐"}, {"quantity", 2}}}}}}},
         {"pay_records", QJsonArray{QJsonObject{{"id", 5}, {"amount", 86.5}, {"payment_method", "wxpay"}}}}});
}

// A profile with nothing set but its permissions, for the tests that switch the take-back right on
// and off.
AdminSession adminWith(const QStringList &permissions)
{
    AdminSession admin;
    admin.permissions = permissions;
    return admin;
}

// Gives an empty text when nothing has been said yet, so QTRY_COMPARE can poll it from the start.
QString lastSnack()
{
    const QStringList &said = SnackBarService::instance()->history();
    return said.isEmpty() ? QString() : said.last();
}

} // namespace

// Every test and every data row gets its own rig from init(); the tests that need a screen also
// call window(). Sheets are opened as running tasks whose done flag turns true once the dialog is
// closed, and the fake back-end answers requests from queues filled beforehand, so the order of
// enqueue() calls is part of each test.
class OrdersViewTest : public QObject
{
    Q_OBJECT
private:
    // Listens from initTestCase() on and is emptied in each cleanup(), so a QML warning fails the
    // test it came up in.
    ViewTest::WarningCatcher m_warnings;
    // Engine and window stay null in tests that run without a screen; cleanup() checks for the
    // window before it waits for dialogs to close.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<PosRig> m_rig;
    // Keeps the dialog service from taking a model the test still reads after its dialog went.
    QObject m_owner;

    // item() waits for the control to appear and may still give null. To check that something is
    // absent use shownNow(), which looks once and does not wait.
    QQuickItem *item(const QString &name) { return ViewTest::waitForItem(m_window.get(), name); }
    QQuickItem *shownNow(const QString &name) { return ViewTest::findItem(m_window.get(), name); }
    // A control that is not found reads as empty text, so the comparison fails with a message
    // instead of the test crashing on a null pointer.
    QString textOf(const QString &name)
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // The window size goes into the name, as in "takeout-rows-1024x768", so the runs at the two
    // counter sizes do not overwrite each other's pictures.
    void shoot(const QString &name)
    {
        const QString at = QStringLiteral("-%1x%2").arg(m_window->width()).arg(m_window->height());
        QVERIFY(ViewTest::saveScreenshot(m_window.get(), name + at));
    }
    // The list reads in the order they were sent, as raw query strings: a comma stays visible as
    // %2C. Reads of a single order go to another path and are left out, as are POSTs.
    QStringList queries() const
    {
        QStringList out;
        for (const FakeRequest &r : m_rig->backend.requests())
            if (r.method == "GET" && r.path == PosPaths::orders)
                out << QString::fromLatin1(r.rawQuery);
        return out;
    }
    // The named controls lie inside the window and are at least 40 high; the screen reader reads
    // every tapped control right.
    void checkCounter(const QStringList &names)
    {
        // Both rectangles are in scene coordinates, and contains() asks for the whole control to
        // be inside, so one cut off at an edge fails too.
        const QRectF bounds(QPointF(0, 0), QSizeF(m_window->size()));
        for (const QString &name : names) {
            QQuickItem *control = item(name);
            QVERIFY2(control, qPrintable(name));
            const QRectF rect = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
            QVERIFY2(bounds.contains(rect), qPrintable(name + " lies outside the window"));
            QVERIFY2(control->height() >= 40, qPrintable(name + " is too low to tap"));
        }
        // Looks through the whole window and not just the names passed in, so a control without a
        // proper name fails even if no test lists it.
        const QStringList misread = ViewTest::misreadControls(m_window->contentItem());
        QVERIFY2(misread.isEmpty(), qPrintable(misread.join(u'\n')));
    }
    // The window is built with the engine, so the engine comes first here and goes last in
    // cleanup(). Tests call this before they open any dialog.
    void window(const QSize &size)
    {
        m_engine = std::make_unique<QQmlEngine>();
        ViewTest::prepareEngine(*m_engine);
        m_window.reset(ViewTest::createThemedWindow(*m_engine));
        QVERIFY(m_window);
        m_window->resize(size);
    }
    // Shared by the sheet tests' _data functions. It is a plain private function and no slot, so
    // Qt Test does not take it for a test.
    static void sizes()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1366x768") << QSize(1366, 768);
    }

private slots:
    void initTestCase() { m_warnings.listen(); }
    // Runs before each data row as well, so rows share neither requests nor workbench state. Tests
    // may count requests from zero after started().
    void init()
    {
        m_rig = std::make_unique<PosRig>();
        m_rig->started();
    }
    // Closes what a test left open, also one that stopped at a failed check, and then takes the
    // parts down from the screen inwards. Tests may therefore end with a sheet still showing.
    void cleanup()
    {
        SnackBarService::instance()->hide();
        // A test's script is a local and is gone by now, so the service must let go of it before
        // anything else happens with dialogs.
        DialogService::instance()->setScript(nullptr);
        for (DialogRequest *open : DialogService::instance()->openRequests())
            open->dismiss();
        // With a window the dialogs close over several turns of the event loop, so their requests
        // are waited for; tests without a window skip this.
        if (m_window)
            QTRY_VERIFY(DialogService::instance()->openRequests().isEmpty());
        // Gives late events and deferred deletions time to run while window, engine and rig still
        // exist.
        QTest::qWait(50);
        // The order matters: items need their engine, and models behind them point to the rig's
        // repositories and notifiers.
        m_window.reset();
        m_engine.reset();
        m_rig.reset();
        // Read last, so warnings caused by the teardown are put down to this test as well.
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // ---- Texts and rules ------------------------------------------------------------------------

    // What a card says and offers in each state of a delivery order.
    void takeoutCards_data()
    {
        // In these rows "ended" has text exactly where neither button is offered; it is what the
        // card shows in place of the buttons.
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("delivery");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("rider");
        QTest::addColumn<QString>("ended");
        QTest::newRow("paid, not accepted: both buttons") << QJsonObject{} << "孙女士 · 13500135001"
                                                          << "科技园 3 栋 502"
                                                          << "待接单" << true << true << "";
        QTest::newRow("accepted: rider only") << QJsonObject{{"delivery_status", "preparing"}} << "孙女士 · 13500135001"
                                              << "科技园 3 栋 502"
                                              << "制作中" << false << true << "";
        // The delivery line is joined from three fields: delivery_status gives 配送中,
        // delivery_task_status gives 骑手已接单 and rider_name gives 骑手 老马.
        QTest::newRow("rider on the way") << QJsonObject{{"status", "delivery"},
                                                         {"delivery_status", "delivering"},
                                                         {"delivery_task_status", "accepted"},
                                                         {"rider_name", "老马"}}
                                          << "孙女士 · 13500135001"
                                          << "科技园 3 栋 502"
                                          << "配送中 · 骑手已接单 · 骑手 老马" << false << false << "已接单，等骑手";
        QTest::newRow("completed and delivered") << QJsonObject{{"status", "completed"},
                                                                {"delivery_status", "delivered"},
                                                                {"delivery_task_status", "completed"}}
                                                 << "孙女士 · 13500135001"
                                                 << "科技园 3 栋 502"
                                                 << "已送达 · 配送完成" << false << false << "已接单，等骑手";
        // Empty name and phone become 顾客 and an empty address 顾客未填地址. delivery_status keeps the
        // default "pending", so 待接单 still shows although the order is cancelled.
        QTest::newRow("cancelled, no customer data")
            << QJsonObject{{"status", "cancel"}, {"name", ""}, {"phone", ""}, {"delivery_address", ""}} << "顾客"
            << "顾客未填地址"
            << "待接单" << false << false << "已结束";
        // With no delivery status, task status or rider the line is empty, without stray
        // separators.
        QTest::newRow("another type, neither closed nor accepted")
            << QJsonObject{{"order_type", "pickup"}, {"status", "pending"}, {"delivery_status", ""}}
            << "孙女士 · 13500135001"
            << "科技园 3 栋 502"
            << "" << false << false << "待顾客付款";
    }
    void takeoutCards()
    {
        QFETCH(QJsonObject, extra);
        // Goes from JSON through DishOrder to the card, so the parsing of the fields is tested
        // along with the texts.
        const TakeoutCard card = TakeoutCard::of(DishOrder::fromJson(takeout(9, extra)));
        QTEST(card.customer, "customer");
        QTEST(card.address, "address");
        QTEST(card.delivery, "delivery");
        QTEST(card.canAccept, "accept");
        QTEST(card.canCallRider, "rider");
        QTEST(card.ended, "ended");
        // The same for each row, since no row changes the fee or the pickup number: 52 is written
        // with two decimals and id 9 gives 109.
        QCOMPARE(card.amount, QStringLiteral("¥52.00"));
        QCOMPARE(card.pickup, QStringLiteral("取餐号 109"));
    }

    void takeoutTrailing_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("waiting");
        QTest::addColumn<QString>("text");
        QTest::newRow("none waiting: the filter's total") << qint64(7) << qint64(0) << "7 单";
        // Waiting orders win over the total: with 7 orders of which 2 wait, the 7 is not shown.
        QTest::newRow("two waiting") << qint64(7) << qint64(2) << "2 单待发货";
    }
    void takeoutTrailing()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, waiting);
        QTEST(TakeoutSheetModel::trailingFor(total, waiting), "text");
    }

    // A history row's title and subtitle, and the detail's lines and question.
    void historyAndDetailTexts_data()
    {
        // The title is the one thing that varies: no row touches order number, fees or dish count,
        // so the subtitle is compared as a constant.
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("title");
        QTest::newRow("hall order at a table") << QJsonObject{} << "2026-12-15 12:30:00 · 堂食 · A1";
        // A missing time leaves a dash in its place, while the pickup number comes after the
        // table.
        QTest::newRow("no creation time, room service with a pickup number")
            << QJsonObject{{"created_at", ""}, {"order_type", "room_service"}, {"pickup_no", "12"}}
            << "— · 送餐到房 · A1 · 取餐号 12";
        // An empty table name is left out together with its separator.
        QTest::newRow("takeaway without a table")
            << QJsonObject{{"order_type", "pickup"}, {"dining_table_name", ""}} << "2026-12-15 12:30:00 · 外带";
        // A type without a name of its own shows as the raw value from the back-end.
        QTest::newRow("a type of its own")
            << QJsonObject{{"order_type", "drive_in"}, {"dining_table_name", ""}} << "2026-12-15 12:30:00 · drive_in";
    }
    void historyAndDetailTexts()
    {
        QFETCH(QJsonObject, extra);
        const HistoryRow row = HistoryRow::of(DishOrder::fromJson(historyOrder(7, extra)));
        QTEST(row.title, "title");
        QCOMPARE(row.subtitle, QStringLiteral("单号 202612150007 · 4 件 · 应收 ¥86.50 · 已收 ¥86.50"));
        QVERIFY(row.statusHighlighted);
        // The highlight goes with the status: on for the completed order above, off for a
        // cancelled one.
        QVERIFY(!HistoryRow::of(DishOrder::fromJson(historyOrder(7, {{"status", "cancel"}}))).statusHighlighted);

        // From here on the checks do not depend on the data row and simply run again with each
        // one.
        const DishOrder order = DishOrder::fromJson(detailOrder(31, "completed"));
        // The attributes stand in brackets after the dish and a returned line gets 已退 at the end;
        // a line with neither is the bare name.
        QCOMPARE(detailItemName(order.dishOrderItems.at(1)), QStringLiteral("鱼香肉丝（微辣） · 已退"));
        QCOMPARE(detailItemName(order.dishOrderItems.at(0)), QStringLiteral("宫保鸡丁"));
        QCOMPARE(detailHeadLine(order), QStringLiteral("单号 202612150031 · A1\n2026-12-15 12:30:00 · 备注 少辣"));
        // Just the end of the question is compared, the part that says what happens to the money
        // already collected.
        QVERIFY(returnToOrderQuestion(order).endsWith(QStringLiteral("已收的 ¥86.50 不会退回，今日营收口径也不变。")));
    }

    // The picker: two taps make a range, a tap before the first day or after a full range starts
    // again, days after today and months outside the three years take no tap.
    void rangePicker()
    {
        const QDate today(2024, 3, 7);
        DatePickerModel picker;
        // The first two dates bound what may be picked, the last two are the range shown at the
        // start. The upper bound is today, which is also the end of that range.
        picker.showRange(QDate(2021, 1, 1), today, QDate(2024, 3, 1), today);
        QCOMPARE(picker.monthTitle(), QStringLiteral("2024年3月"));
        // Months count from 0 here, so March is 2, while pickDay() takes the day as written on the
        // calendar.
        QCOMPARE(picker.month(), 2);
        QCOMPARE(picker.rangeText(), QStringLiteral("2024-03-01 至 2024-03-07"));
        // The month of the upper bound is showing, so there is no later one to go to.
        QVERIFY(!picker.canNext());
        // One entry per day of the month, so the index is the day less one: index 0 is the 1st,
        // index 3 the 4th inside the range, index 6 the 7th as its end and index 7 the 8th, after
        // today.
        const QVariantList states = picker.dayStates();
        QCOMPARE(states.size(), 31);
        QCOMPARE(states.at(0).toInt(), int(DatePickerModel::First));
        QCOMPARE(states.at(3).toInt(), int(DatePickerModel::Inside));
        QCOMPARE(states.at(6).toInt(), int(DatePickerModel::Last));
        QCOMPARE(states.at(7).toInt(), int(DatePickerModel::Unavailable));

        picker.pickDay(8); // after today
        QCOMPARE(picker.picked(), (PickedDays{QDate(2024, 3, 1), today}));
        picker.pickDay(5); // a range was complete: starts again
        QCOMPARE(picker.rangeText(), QStringLiteral("2024-03-05 至 （请选择结束日期）"));
        // While the end is still open, picked() gives the one day as both first and last, although
        // the text asks for an end date.
        QCOMPARE(picker.picked(), (PickedDays{QDate(2024, 3, 5), QDate(2024, 3, 5)}));
        picker.pickDay(2); // before the first day: that day is the first now
        // Turning the page keeps the open range: the first day moves from March 5 to March 2 to
        // February 28, and March 6 then closes it as the last day.
        picker.previousMonth();
        picker.pickDay(28);
        QCOMPARE(picker.picked(), (PickedDays{QDate(2024, 2, 28), QDate(2024, 2, 28)}));
        picker.nextMonth();
        picker.pickDay(6);
        QCOMPARE(picker.picked(), (PickedDays{QDate(2024, 2, 28), QDate(2024, 3, 6)}));
        QCOMPARE(picker.answer(), (QVariantMap{{"from", "2024-02-28"}, {"to", "2024-03-06"}}));
        // The answer carries the days as ISO text and daysOf() reads it back to the same pair.
        QCOMPARE(DatePickerModel::daysOf(picker.answer()), picker.picked());
        // An answer whose end lies before its start is refused as a whole; the days are not
        // swapped.
        QCOMPARE(DatePickerModel::daysOf(QVariantMap{{"from", "2024-03-06"}, {"to", "2024-02-28"}}), std::nullopt);

        // From March 2024 it is 38 steps back to January 2021, so the remaining 22 must have no
        // effect.
        for (int i = 0; i < 60; ++i)
            picker.previousMonth();
        QCOMPARE(picker.monthTitle(), QStringLiteral("2021年1月"));
        QVERIFY(!picker.canPrevious());
    }

    // ---- The list models ------------------------------------------------------------------------

    // Page 2 of the history goes under page 1 with one insertion, the rows shown untouched; a
    // filter change replaces them row by row. Never a reset.
    void historyRowsAppendAPage()
    {
        HistoryNotifier holder(&m_rig->catalog);
        HistorySheetModel sheet(&holder, nullptr, &m_owner);
        // Follows the model's signals and fails the test if they do not fit its row count and
        // data, for instance an insertion announced with the wrong range.
        QAbstractItemModelTester tester(sheet.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(sheet.rows(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(sheet.rows(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(sheet.rows(), &QAbstractItemModel::dataChanged);
        QSignalSpy removed(sheet.rows(), &QAbstractItemModel::rowsRemoved);

        m_rig->backend.enqueue("GET", PosPaths::orders, historyPage(1, 20, 45));
        // waitForFailure() gives something true when the task ended with an error, so the negated
        // check means that it finished well.
        QVERIFY(!waitForFailure(holder.refresh()));
        QCOMPARE(sheet.rows()->rowCount(), 20);
        m_rig->backend.enqueue("GET", PosPaths::orders, historyPage(21, 20, 45));
        QVERIFY(!waitForFailure(holder.loadMore()));
        QCOMPARE(sheet.rows()->rowCount(), 40);
        // One insertion for the first page and one for the second. Arguments 1 and 2 of
        // rowsInserted are the first and last new row, here 20 and 39; argument 0 is the parent.
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(inserted.last().at(1).toInt(), 20);
        QCOMPARE(inserted.last().at(2).toInt(), 39);
        // The second page must not touch the 20 rows already on the screen.
        QCOMPARE(changed.size(), 0);
        QCOMPARE(sheet.footerText(), QStringLiteral("已加载 40 / 45 单"));
        QVERIFY(sheet.hasMore());

        // The new page holds orders 15 to 17, which were among the rows already shown, and is
        // shorter than the list, so rows have to be removed.
        m_rig->backend.enqueue("GET", PosPaths::orders, historyPage(15, 3, 3));
        HistoryFilterChange cancelled;
        cancelled.status = HistoryStatus::cancelled;
        QVERIFY(!waitForFailure(holder.applyFilter(cancelled)));
        QCOMPARE(sheet.rows()->rowCount(), 3);
        QCOMPARE(sheet.rows()->rows.at(0).orderId, qint64(15));
        QVERIFY(removed.size() >= 1);
        // Counted over the whole test: a reset would make a view rebuild its rows and lose its
        // place.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(sheet.trailing(), QStringLiteral("3 单"));
    }

    // An accept marks the card busy in place and the re-read after it updates the cards in place.
    void takeoutCardsChangeInPlace()
    {
        TakeoutNotifier holder(&m_rig->catalog, &m_rig->orders);
        TakeoutSheetModel sheet(&holder, nullptr, &m_owner);
        QAbstractItemModelTester tester(sheet.cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(sheet.cards(), &QAbstractItemModel::modelReset);
        // A refresh reads twice from the same path: first the list, then the number waiting. The
        // answers are handed out in the order queued, so the list has to be queued first.
        m_rig->backend.enqueue("GET", PosPaths::orders, takeoutPage(1, 5, 5));
        // One row with a total of 3; the trailing text shows the 3, so it is the total that counts
        // here.
        m_rig->backend.enqueue("GET", PosPaths::orders, page(900, 1, 3));
        QVERIFY(!waitForFailure(holder.refresh()));
        QCOMPARE(sheet.trailing(), QStringLiteral("3 单待发货"));

        // The accept stays unanswered until releaseHeld(), which leaves time to see the busy card
        // and to try a second action.
        m_rig->backend.enqueue("POST", PosPaths::order(1, "/accept"), FakeAnswer::ok().heldBack());
        // The answers for the re-read that follows the accept, list and number waiting again; the
        // total drops from 3 to 2.
        m_rig->backend.enqueue("GET", PosPaths::orders, takeoutPage(1, 5, 5));
        m_rig->backend.enqueue("GET", PosPaths::orders, page(900, 1, 2));
        const int before = m_rig->backend.requests().size();
        sheet.accept(1);
        QTRY_VERIFY(sheet.cards()->rows.at(0).busy);
        // Makes sure the accept has reached the back-end before the second action is tried.
        QVERIFY(m_rig->backend.waitForRequests(before + 1));
        // One action at a time, across the cards.
        sheet.callRider(5);
        // Exactly one answer was held, so releasing it lets the accept finish and the re-read
        // begin.
        QCOMPARE(m_rig->backend.releaseHeld(), 1);
        QTRY_COMPARE(sheet.trailing(), QStringLiteral("2 单待发货"));
        QTRY_VERIFY(!sheet.cards()->rows.at(0).busy);
        // Order 5 is a plain waiting one that would offer the rider, so it is the accept in
        // progress and not its own state that kept the request back.
        QCOMPARE(m_rig->backend.count("POST", PosPaths::order(5, "/sent")), 0);
        QCOMPARE(resets.size(), 0);
    }

    // "自定义": a cancelled picker sends nothing and leaves the chip; picked days are sent as the
    // first day and the day after the last. A status chip then keeps those dates.
    void customRange()
    {
        HistoryNotifier holder(&m_rig->catalog);
        HistorySheetModel sheet(&holder, nullptr, &m_owner);
        // With a script set, dialogs are answered from it and need no window; the requests it
        // records give access to the models they were opened with.
        DialogScript script;
        DialogService::instance()->setScript(&script);
        const QDateTime now(QDate(2024, 3, 7), QTime(9, 30));

        script.answerNone(QStringLiteral("DatePicker"));
        QVERIFY(!waitForFailure(sheet.pickCustomRange(now)));
        QCOMPARE(m_rig->backend.requests().size(), 0);
        QCOMPARE(sheet.range(), int(HistoryRange::all));
        auto *picker =
            qobject_cast<DatePickerModel *>(script.requests().first()->openedWith("model").value<QObject *>());
        QVERIFY(picker);
        // The default is the last seven days, today included: March 1 to March 7.
        QCOMPARE(picker->rangeText(), QStringLiteral("2024-03-01 至 2024-03-07"));
        // February 1 must be an ordinary day that can be tapped, so the picker reaches back beyond
        // the range it opened with.
        picker->previousMonth();
        QCOMPARE(picker->dayStates().first().toInt(), int(DatePickerModel::Normal));

        // The chip opens the picker on the driven clock's today.
        ManualClock clock;
        clock.setNow(now);
        Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, &clock);
        // Takes the local clock out of the registry also when a check returns early. The guard is
        // declared after the clock and therefore runs before the clock is destroyed.
        const auto restoreClock = qScopeGuard(
            [] { Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, nullptr); });
        script.answerNone(QStringLiteral("DatePicker"));
        sheet.chooseRange(int(HistoryRange::custom));
        // chooseRange() starts the picker without giving back a task, so the second request is
        // waited for.
        QTRY_COMPARE(script.requests().size(), 2);
        picker = qobject_cast<DatePickerModel *>(script.requests().at(1)->openedWith("model").value<QObject *>());
        QVERIFY(picker);
        QCOMPARE(picker->rangeText(), QStringLiteral("2024-03-01 至 2024-03-07"));
        QCOMPARE(sheet.range(), int(HistoryRange::all));

        script.answer(QStringLiteral("DatePicker"), QVariantMap{{"from", "2024-01-01"}, {"to", "2024-01-31"}});
        m_rig->backend.enqueue("GET", PosPaths::orders, historyPage(1, 2, 2));
        QVERIFY(!waitForFailure(sheet.pickCustomRange(now)));
        QCOMPARE(sheet.range(), int(HistoryRange::custom));
        m_rig->backend.enqueue("GET", PosPaths::orders, historyPage(1, 1, 1));
        sheet.chooseStatus(int(HistoryStatus::settled));
        // The chip starts its read in the background, so the test waits until a second query has
        // been sent.
        QTRY_COMPARE(queries().size(), 2);
        // end_at is exclusive: January 31 as the last day is sent as 2024-02-01. The settled chip
        // stands for two statuses, joined by an encoded comma.
        QCOMPARE(queries(),
                 (QStringList{"begin_at=2024-01-01&end_at=2024-02-01&page=1&per=20",
                              "status=checkouted%2Ccompleted&begin_at=2024-01-01&end_at=2024-02-01&page=1&per=20"}));
    }

    // Picked days are sent as the first day and the day after the last, also when the clocks go
    // back or forward on the last day.
    void customDays_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("beginAt");
        QTest::addColumn<QString>("endAt");
        QTest::newRow("January") << "Asia/Shanghai" << QDate(2024, 1, 1) << QDate(2024, 1, 31) << "2024-01-01"
                                 << "2024-02-01";
        QTest::newRow("one day") << "Asia/Shanghai" << QDate(2024, 3, 7) << QDate(2024, 3, 7) << "2024-03-07"
                                 << "2024-03-08";
        // Counted in hours this goes wrong: 24 hours after midnight on October 27 it is still
        // 23:00 of the same day, and the last day would be left out. The step has to be one
        // calendar day.
        QTest::newRow("clocks go back on the last day (25 hours)")
            << "Europe/Berlin" << QDate(2024, 10, 20) << QDate(2024, 10, 27) << "2024-10-20"
            << "2024-10-28";
        // Here 24 hours after midnight on March 31 it is 01:00 on April 1, so the result must
        // still be that date and nothing later.
        QTest::newRow("clocks go forward on the last day (23 hours)")
            << "Europe/Berlin" << QDate(2024, 3, 25) << QDate(2024, 3, 31) << "2024-03-25"
            << "2024-04-01";
    }
    void customDays()
    {
        QFETCH(QString, zone);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const QTimeZone timeZone(zone.toLatin1());
        // Fails early with a clear cause where the system has no data for the zone.
        QVERIFY(timeZone.isValid());
        // Later than every range in the table and, for Berlin, in winter time, so its offset from
        // UTC differs from that of October 20.
        const QDateTime now(QDate(2024, 11, 2), QTime(23, 30), timeZone);
        const HistoryFilterChange change = HistorySheetModel::customChange(PickedDays{from, to}, now);
        // Goes the way a picked range takes: the picked days become a filter change, and the
        // filter change becomes the two date texts of the query.
        const HistoryDates dates = historyDateRange(*change.range, *change.now, change.from, change.to);
        // A missing bound turns into empty text and shows up as a plain mismatch.
        QTEST(dates.beginAt.value_or(QString()), "beginAt");
        QTEST(dates.endAt.value_or(QString()), "endAt");
    }

    // ---- The flows behind the "订单" menu -------------------------------------------------------

    // Both entries open their sheet for any account; the badge is read once the page is up, on the
    // page's refresh and on the network's return, and the top bar's count follows it.
    void flowsAndBadge()
    {
        TakeoutNotifier takeoutHolder(&m_rig->catalog, &m_rig->orders);
        HistoryNotifier historyHolder(&m_rig->catalog);
        // Reads that have no queued answer get an empty list, so the page can come up without each
        // of them being listed here.
        m_rig->backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{}));
        m_rig->backend.enqueue("GET", PosPaths::orders, page(900, 1, 2));
        PosPageController desk(m_rig->pos.get(), nullptr, SnackBarService::instance(), nullptr, &takeoutHolder,
                               &historyHolder);
        // Connected after the page is built, yet it still hears the first count, which arrives
        // later from the event loop.
        QSignalSpy badge(&desk, &PosPageController::takeoutWaitingChanged);
        QTRY_COMPARE(desk.takeoutWaiting(), 2);
        // Asks for a single order per page, since the badge needs the total and not the rows.
        QCOMPARE(queries(), QStringList{"status=checkouted&order_type=takeout&page=1&per=1"});

        DialogScript script;
        DialogService::instance()->setScript(&script);
        script.answerNone(QStringLiteral("TakeoutSheet"));
        script.answerNone(QStringLiteral("HistorySheet"));
        QVERIFY(!waitForFailure(desk.orders()->openTakeout()));
        QVERIFY(!waitForFailure(desk.orders()->openHistory()));
        // Both sheets were asked for, in this order; the script closes them at once, so no window
        // is needed.
        QCOMPARE(script.requestedTypes(), (QStringList{"TakeoutSheet", "HistorySheet"}));

        m_rig->backend.clear();
        // The hold list is read from the same path before the badge, so the badge's answer must be
        // queued after those of queueBoot().
        m_rig->queueBoot();
        m_rig->backend.enqueue("GET", PosPaths::orders, page(900, 1, 5));
        QVERIFY(!waitForFailure(desk.workbench()->_refreshAll()));
        // Compared without waiting: the refresh has to include the badge read and not just start
        // it.
        QCOMPARE(desk.takeoutWaiting(), 5);
        m_rig->queueBoot();
        m_rig->backend.enqueue("GET", PosPaths::orders, page(900, 1, 0));
        QVERIFY(!waitForFailure(desk.workbench()->_onNetworkRestored()));
        QCOMPARE(desk.takeoutWaiting(), 0);
        // Three changes, one for each read: 0 to 2 at the start, 2 to 5 on the refresh and 5 to 0
        // on the network's return.
        QCOMPARE(badge.size(), 3);
        QCOMPARE(m_rig->backend.count("GET", PosPaths::orders), 4); // two hold lists, two badges
    }

    // ---- The sheets on the screen ---------------------------------------------------------------

    // The takeout list with cards, while a further page is read, and empty.
    void takeoutSheet_data() { sizes(); }
    void takeoutSheet()
    {
        QFETCH(QSize, size);
        window(size);
        TakeoutNotifier holder(&m_rig->catalog, &m_rig->orders);
        m_rig->backend.enqueue("GET", PosPaths::orders, takeoutPage(1, 20, 25));
        m_rig->backend.enqueue("GET", PosPaths::orders, page(900, 1, 2));
        // The task runs as long as the sheet is open, so it is kept and checked at the end instead
        // of being waited for here.
        auto open = startTask(showTakeoutSheet(&holder, nullptr));
        QVERIFY(item("takeoutCard-1"));
        QTRY_COMPARE(textOf("sheetTrailing"), QStringLiteral("2 单待发货"));
        // The filter chosen at the start asks for two statuses; the list read comes before the one
        // for the number waiting.
        QCOMPARE(queries().first(), QStringLiteral("status=checkouted%2Cdelivery&order_type=takeout&page=1&per=20"));
        QVERIFY(item("takeoutAccept-1") && item("takeoutRider-1"));
        // Order 2 is already accepted, so it keeps the rider button and has no accept button.
        QVERIFY(!shownNow("takeoutAccept-2") && item("takeoutRider-2"));
        QCOMPARE(textOf("takeoutEnded-4"), QStringLiteral("已结束"));
        QCOMPARE(textOf("takeoutDelivery-3"), QStringLiteral("配送中 · 骑手已接单 · 骑手 老马"));
        QCOMPARE(textOf("takeoutFooter"), QStringLiteral("已加载 20 / 25 单"));
        checkCounter({"takeoutFilter-0", "takeoutFilter-3", "takeoutAccept-1", "takeoutRider-1", "takeoutDetail-1",
                      "takeoutMore", "sheetConfirm"});
        shoot("takeout-rows");

        // "加载更多" while the page is out: disabled; a second tap sends nothing.
        m_rig->backend.enqueue("GET", PosPaths::orders, takeoutPage(21, 5, 25).heldBack());
        // The answer is held back, so the button can be looked at and tapped again while the page
        // is being read.
        ViewTest::click(item("takeoutMore"));
        QTRY_VERIFY(!item("takeoutMore")->isEnabled());
        QVERIFY(m_rig->backend.waitForRequests(3));
        ViewTest::click(item("takeoutMore"));
        shoot("takeout-loading-more");
        QCOMPARE(m_rig->backend.releaseHeld(), 1);
        QTRY_COMPARE(textOf("takeoutFooter"), QStringLiteral("已加载 25 / 25 单"));
        // Three reads in all: the first page, the number waiting and the second page. The second
        // tap added none, and loading more does not read the number waiting again.
        QCOMPARE(m_rig->backend.count("GET", PosPaths::orders), 3);
        // With 25 of 25 loaded there is nothing further, so the button goes away altogether.
        QTRY_VERIFY(!shownNow("takeoutMore"));

        // A change of filter reads the list and the number waiting again, so two answers are
        // needed.
        m_rig->backend.enqueue("GET", PosPaths::orders, page(1, 0, 0));
        m_rig->backend.enqueue("GET", PosPaths::orders, page(900, 0, 0));
        ViewTest::click(item("takeoutFilter-3"));
        QVERIFY(item("takeoutBlank"));
        // None waiting, so the text falls back to the filter's total, which is 0 as well.
        QTRY_COMPARE(textOf("sheetTrailing"), QStringLiteral("0 单"));
        // The second last query is the list read, the last one the number waiting. This filter
        // sends no status at all.
        QCOMPARE(queries().at(queries().size() - 2), QStringLiteral("order_type=takeout&page=1&per=20"));
        QCOMPARE(textOf("takeoutBlank"), QStringLiteral("当前没有外卖单"));
        checkCounter({"takeoutFilter-3", "sheetConfirm"});
        shoot("takeout-empty");

        // Enter closes it as "关闭" does (keys reach the window offscreen only).
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QTest::keyClick(m_window.get(), Qt::Key_Return);
        else
            ViewTest::click(item("sheetConfirm"));
        // The sheet works on the local holder, so the test sees it closed before it ends.
        QTRY_VERIFY(open->done);
    }

    // The history with rows, while a further page is read, its range picker, and empty.
    void historySheet_data() { sizes(); }
    void historySheet()
    {
        QFETCH(QSize, size);
        window(size);
        HistoryNotifier holder(&m_rig->catalog);
        m_rig->backend.enqueue("GET", PosPaths::orders, historyPage(1, 20, 26));
        auto open = startTask(showHistorySheet(&holder, nullptr));
        QVERIFY(item("historyRow-202612150001"));
        QCOMPARE(textOf("sheetTrailing"), QStringLiteral("26 单"));
        // Without a filter nothing but the page goes out, and unlike the takeout sheet there is no
        // second read for a count.
        QCOMPARE(queries(), QStringList{"page=1&per=20"});
        checkCounter({"historyStatus-0", "historyStatus-3", "historyRange-0", "historyRange-4", "historySearchButton",
                      "historyRow-202612150001", "historyMore", "sheetConfirm"});
        shoot("history-rows");

        m_rig->backend.enqueue("GET", PosPaths::orders, historyPage(21, 6, 26).heldBack());
        ViewTest::click(item("historyMore"));
        QVERIFY(item("historyLoadingMore"));
        QTRY_VERIFY(!item("historyMore")->isEnabled());
        QVERIFY(m_rig->backend.waitForRequests(2));
        shoot("history-loading-more");
        // One answer was held, so no more than one page request was waiting for it.
        QCOMPARE(m_rig->backend.releaseHeld(), 1);
        QTRY_COMPARE(textOf("historyFooter"), QStringLiteral("已加载 26 / 26 单"));
        QTRY_VERIFY(!shownNow("historyMore"));

        // "自定义" opens the picker on the last seven days; cancelled, nothing changes.
        const int before = m_rig->backend.requests().size();
        // Range chip 4 is the custom one; chip 0, for all dates, is selected until a range has
        // been confirmed.
        ViewTest::click(item("historyRange-4"));
        QVERIFY(item("dateGrid"));
        // This test sets no clock, so the picker opens on the real today; the expected texts are
        // worked out from the date instead of being written down.
        const QDate today = QDate::currentDate();
        checkCounter({"dateCancel", "dateConfirm", "datePrevious", QStringLiteral("dateDay-%1").arg(today.day())});
        QVERIFY(!item("dateNext")->isEnabled());
        shoot("history-range-picker");
        ViewTest::click(item("dateCancel"));
        QTRY_VERIFY(!shownNow("dateGrid"));
        QCOMPARE(m_rig->backend.requests().size(), before);
        // The chip must not stay selected after a cancel, or it would claim a range that the list
        // does not have.
        QVERIFY(item("historyRange-0")->property("selected").toBool());
        QVERIFY(!item("historyRange-4")->property("selected").toBool());

        // From the 1st of this month to today.
        m_rig->backend.enqueue("GET", PosPaths::orders, historyPage(1, 3, 3));
        ViewTest::click(item("historyRange-4"));
        QVERIFY(item("dateGrid"));
        // The picker opens with a complete range, so the first tap starts a new one and the second
        // ends it.
        ViewTest::click(item("dateDay-1"));
        ViewTest::click(item(QStringLiteral("dateDay-%1").arg(today.day())));
        QCOMPARE(textOf("dateRangeText"), historyDayText(QDate(today.year(), today.month(), 1)) + QStringLiteral(" 至 ")
                                              + historyDayText(today));
        ViewTest::click(item("dateConfirm"));
        // Two pages and now the read for the picked range; the cancelled picker added none.
        QTRY_COMPARE(queries().size(), 3);
        QCOMPARE(queries().last(),
                 QStringLiteral("begin_at=%1&end_at=%2&page=1&per=20")
                     .arg(historyDayText(QDate(today.year(), today.month(), 1)), historyDayText(today.addDays(1))));
        QTRY_VERIFY(item("historyRange-4")->property("selected").toBool());

        // The order number, trimmed; nothing found.
        m_rig->backend.enqueue("GET", PosPaths::orders, historyPage(1, 0, 0));
        item("historySearch")->forceActiveFocus();
        // Typed with a space on both sides, which must not reach the query.
        ViewTest::typeText(m_window.get(), QStringLiteral(" 0012 "));
        ViewTest::click(item("historySearchButton"));
        QVERIFY(item("historyBlank"));
        QCOMPARE(textOf("historyBlank"), QStringLiteral("没有符合条件的订单"));
        // The search keeps the picked range: begin_at still follows the order number.
        QVERIFY(queries().last().startsWith("trade_no=0012&begin_at="));
        checkCounter({"historySearch", "historySearchButton", "sheetConfirm"});
        shoot("history-empty");
        ViewTest::click(item("sheetConfirm"));
        QTRY_VERIFY(open->done);
    }

    // Each day stands under its own weekday, named in Chinese, the week starting as a Chinese
    // calendar starts it: the days before the 1st keep their places in the grid instead of giving
    // them to the 1st.
    void rangeDaysUnderTheirWeekdays_data()
    {
        // The weekday of the 1st decides how many places stay free before it. The three months
        // start on a Monday, a Sunday and a Tuesday, so those counts differ whether the week
        // starts on a Monday or on a Sunday.
        QTest::addColumn<QDate>("today");
        QTest::newRow("month from a Monday") << QDate(2026, 6, 15);
        QTest::newRow("month from a Sunday") << QDate(2026, 11, 20);
        QTest::newRow("month from a Tuesday") << QDate(2026, 12, 16);
    }
    void rangeDaysUnderTheirWeekdays()
    {
        QFETCH(QDate, today);
        window(QSize(1024, 768));
        auto open = startTask(showHistoryRangePicker(QDateTime(today, QTime(12, 0))));
        QQuickItem *grid = item("dateGrid");
        QVERIFY(grid);
        QQuickItem *first = item("dateDay-1");
        QVERIFY(first);
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        // Monday is 1 and Sunday 7, the same numbering that QDate::dayOfWeek() uses. The first day
        // comes from the locale and is not fixed here.
        const int firstDay = int(chinese.firstDayOfWeek());
        // The distance from one column to the next: a cell and the gap after it.
        const qreal step = first->width() + grid->property("spacing").toReal();
        const qreal left = grid->property("leftPadding").toReal();
        // Covers the days after today as well: they take no tap but still have their place in the
        // grid.
        for (int day = 1; day <= today.daysInMonth(); ++day) {
            QQuickItem *cell = item(QStringLiteral("dateDay-%1").arg(day));
            QVERIFY(cell);
            // The column is worked out from where the cell really lies; rounding takes up
            // fractions of a pixel.
            const int column = qRound((cell->mapToItem(grid, QPointF(0, 0)).x() - left) / step);
            // For November 1, 2026, a Sunday, the column is (7 - 1 + 7) % 7 = 6 if the week starts
            // on Monday and (7 - 7 + 7) % 7 = 0 if it starts on Sunday.
            QCOMPARE(column, (QDate(today.year(), today.month(), day).dayOfWeek() - firstDay + 7) % 7);
        }
        QStringList weekdays;
        // Runs through seven days from the first one and wraps after Sunday: starting at 7 the
        // next is 1.
        for (int day = 0; day < 7; ++day)
            weekdays << chinese.dayName((firstDay - 1 + day) % 7 + 1, QLocale::ShortFormat);
        QStringList shown;
        // The row of weekday names stands next to the grid under the same parent. Its type is a
        // private Qt class, so it is found by class name; children that are not texts are passed
        // over.
        for (QQuickItem *row : grid->parentItem()->childItems())
            if (row->inherits("QQuickDayOfWeekRow"))
                for (QQuickItem *name : row->property("contentItem").value<QQuickItem *>()->childItems())
                    if (name->inherits("QQuickText"))
                        shown << name->property("text").toString();
        QCOMPARE(shown, weekdays);
        ViewTest::click(item("dateCancel"));
        QTRY_VERIFY(open->done);
    }

    // A row opens the detail of its order.
    void rowOpensDetail()
    {
        window(QSize(1366, 768));
        HistoryNotifier holder(&m_rig->catalog);
        m_rig->backend.enqueue("GET", PosPaths::orders, historyPage(41, 2, 2));
        auto open = startTask(showHistorySheet(&holder, nullptr));
        QQuickItem *row = item("historyRow-202612150042");
        QVERIFY(row);
        // Set only now, because a script takes over whatever dialog is opened next: the history
        // sheet itself has to be real so that its row can be clicked.
        DialogScript script;
        DialogService::instance()->setScript(&script);
        script.answerNone(QStringLiteral("HistoryOrderDetail"));
        ViewTest::click(row);
        QTRY_COMPARE(script.requestedTypes(), QStringList{"HistoryOrderDetail"});
        auto *detail =
            qobject_cast<HistoryDetailModel *>(script.requests().first()->openedWith("model").value<QObject *>());
        QVERIFY(detail);
        // The second row of the page from 41 is a cancelled order, and its own id goes to the
        // detail.
        QCOMPARE(detail->orderId(), qint64(42));
    }

    // The detail: the returned line struck through in grey, the sums, the payment, the reprints,
    // and "撤回结账" by status and permission.
    void detail_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("allowed");
        // Three cases at both sizes make six rows; the size is part of the row name so that names
        // stay unique.
        for (const QSize size : {QSize(1024, 768), QSize(1366, 768)}) {
            const QString at = QStringLiteral(" %1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable("completed, may take back" + at)) << size << "completed" << true;
            QTest::newRow(qPrintable("completed, may not" + at)) << size << "completed" << false;
            // The right is there, but an order that is not completed has no check-out to take
            // back.
            QTest::newRow(qPrintable("paid, not checked out" + at)) << size << "checkouted" << true;
        }
    }
    void detail()
    {
        QFETCH(QSize, size);
        QFETCH(QString, status);
        QFETCH(bool, allowed);
        window(size);
        HeldProfileSource profiles;
        profiles.setProfile(adminWith(allowed ? QStringList{HistoryDetailModel::kReturnPermission} : QStringList{}));
        // Held back so that the loading state can be seen before the order arrives.
        m_rig->backend.enqueue("GET", PosPaths::order(31), FakeAnswer::ok(detailOrder(31, status)).heldBack());
        // Made without a parent, so the dialog service takes it over when the sheet is opened; the
        // test does not delete it.
        auto *model = new HistoryDetailModel(31, &m_rig->catalog, &m_rig->orders, m_rig->pos.get(), &profiles);
        // Started and not waited for: with the answer held back, waiting here would not end.
        launchTask(model->load());
        auto open = startTask(DialogService::instance()->openSheet<bool>(QStringLiteral("HistoryOrderDetail"), model));
        QVERIFY(item("historyDetailLoading"));
        // Nothing can be printed before the order has been read.
        QVERIFY(!item("historyDetailReceipt")->isEnabled());
        QVERIFY(!item("historyDetailLabel")->isEnabled());
        QCOMPARE(m_rig->backend.releaseHeld(), 1);
        QVERIFY(item("historyDetailHead"));
        QCOMPARE(textOf("dialogTitle"),
                 status == "completed" ? QStringLiteral("订单明细 · 已完成") : QStringLiteral("订单明细 · 已收款"));
        QQuickItem *returned = item("historyDetailLine-2");
        QCOMPARE(returned->property("text").toString(), QStringLiteral("鱼香肉丝（微辣） · 已退"));
        QVERIFY(returned->property("font").value<QFont>().strikeOut());
        QVERIFY(!item("historyDetailLine-1")->property("font").value<QFont>().strikeOut());
        // A set meal's picks under its line.
        QCOMPARE(textOf("historyDetailCombo-4-0"), QStringLiteral("主菜：红烧肉"));
        QCOMPARE(textOf("historyDetailCombo-4-1"), QStringLiteral("饮品：可乐 ×2"));
        QStringList sums;
        // Label and value are joined to one text, so order, labels and amounts are compared in one
        // go: 91.50 less 5.00 is 86.50, all of it paid and nothing owed.
        for (const QVariant &sum : model->sums())
            sums << sum.toMap().value("label").toString() + sum.toMap().value("value").toString();
        QCOMPARE(sums, (QStringList{"折前¥91.50", "会员优惠¥-5.00", "应收¥86.50", "已收¥86.50", "待收¥0.00"}));
        QCOMPARE(model->payRecords().size(), 1);
        // Just the amount at the end of the payment line is checked.
        QVERIFY(model->payRecords().first().endsWith(QStringLiteral(" ¥86.50")));
        if (status == "completed") {
            // A completed order shows the button with or without the right; the right decides
            // whether it is enabled.
            QCOMPARE(item("historyDetailReturn")->isEnabled(), allowed);
            checkCounter({"historyDetailLabel", "historyDetailReceipt", "historyDetailReturn", "historyDetailClose"});
            if (!allowed) {
                // Greyed without the right: a tap says why.
                SnackBarService::instance()->hide();
                // The history may hold earlier messages, so its length is noted and only what
                // follows is compared.
                const qsizetype said = SnackBarService::instance()->history().size();
                ViewTest::click(item("historyDetailReturn"));
                QTRY_COMPARE(SnackBarService::instance()->history().mid(said),
                             QStringList{HistoryDetailModel::returnReason()});
                QVERIFY(SnackBarService::instance()->showing());
            }
        } else {
            // Hidden rather than greyed: for this status the right does not matter.
            QVERIFY(!shownNow("historyDetailReturn"));
            checkCounter({"historyDetailLabel", "historyDetailReceipt", "historyDetailClose"});
        }
        shoot(QStringLiteral("detail-%1%2").arg(status, allowed ? "" : "-no-permission"));

        // Every press sends a print request; each says so.
        m_rig->backend.enqueue("POST", PosPaths::order(31, "/print_order_page"), FakeAnswer::ok());
        ViewTest::click(item("historyDetailReceipt"));
        QTRY_COMPARE(lastSnack(), QStringLiteral("小票已下发打印"));
        // The request arrives but is refused by its code; the back-end's own message is shown in
        // place of the success text.
        m_rig->backend.enqueue("POST", PosPaths::order(31, "/print_order_page"), FakeAnswer::envelope(1, "打印机离线"));
        ViewTest::click(item("historyDetailLabel"));
        QTRY_COMPARE(lastSnack(), QStringLiteral("打印机离线"));
        QCOMPARE(m_rig->backend.count("POST", PosPaths::order(31, "/print_order_page")), 2);
        // Receipt and label go to the same path and differ in the body; the last request is the
        // label's.
        QVERIFY(m_rig->backend.last().json().value("station_types").toArray().contains("label"));

        // Esc closes it (offscreen, where keys reach the window).
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        else
            ViewTest::click(item("historyDetailClose"));
        QTRY_VERIFY(open->done);
    }

    // The detail's sums are the order pane's: every reduction and a refund on a line of its own,
    // so they add up to 应收 and 应收 to what was collected, refunded and is owed; a set meal's
    // picks under its line.
    void detailSums_data()
    {
        // Each row replaces fees in detailOrder(), whose member discount is 5. Rows without a
        // member discount must therefore set it to 0.
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QStringList>("sums");
        // The order has no field for the other reductions: they are what is left, 134.00 - 16.08 -
        // 102.92 = 15.00.
        QTest::newRow("member, coupon and points")
            << QJsonObject{{"status", "checkouted"}, {"origin_total_fee", 134}, {"member_discount_fee", 16.08},
                           {"total_fee", 102.92},    {"paid_amount", 102.92},   {"not_pay", 0}}
            << QStringList{"折前¥134.00", "会员优惠¥-16.08", "其他优惠¥-15.00",
                           "应收¥102.92", "已收¥102.92",     "待收¥0.00"};
        // The refund is worked out in the same way: 80.00 due, 70.00 still held and nothing owed
        // leave 10.00 returned.
        QTest::newRow("whole-order reduction, then part refunded")
            << QJsonObject{{"status", "completed"},
                           {"member_discount_fee", 0},
                           {"origin_total_fee", 82},
                           {"order_discount_type", "amount"},
                           {"order_discount_value", 2},
                           {"order_discount_fee", 2},
                           {"total_fee", 80},
                           {"paid_amount", 70},
                           {"not_pay", 0}}
            << QStringList{"折前¥82.00", "整单立减¥-2.00", "应收¥80.00", "已收¥70.00", "已退¥10.00", "待收¥0.00"};
        // The value 88 reads as 8.8折 and takes 12.00 off 100.00. The round-off has a mode but took
        // nothing, and its line still shows.
        QTest::newRow("percent discount and round-off")
            << QJsonObject{{"member_discount_fee", 0},
                           {"origin_total_fee", 100},
                           {"order_discount_type", "percent"},
                           {"order_discount_value", 88},
                           {"order_discount_fee", 12},
                           {"round_off_mode", "yuan"},
                           {"round_off_fee", 0},
                           {"total_fee", 88},
                           {"paid_amount", 88},
                           {"not_pay", 0}}
            << QStringList{"折前¥100.00",          "整单折扣（8.8折）¥-12.00",
                           "抹零（抹到元）¥-0.00", "应收¥88.00",
                           "已收¥88.00",           "待收¥0.00"};
    }
    void detailSums()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QStringList, sums);
        const QJsonObject order = PosJson::with(detailOrder(31, "completed"), extra);
        m_rig->backend.enqueue("GET", PosPaths::order(31), FakeAnswer::ok(order));
        // No profile source is given, as the sums do not depend on permissions; no window is
        // needed either.
        HistoryDetailModel model(31, &m_rig->catalog, &m_rig->orders, m_rig->pos.get(), nullptr);
        launchTask(model.load());
        QTRY_VERIFY(model.shown());
        QStringList shown;
        for (const QVariant &sum : model.sums())
            shown << sum.toMap().value("label").toString() + sum.toMap().value("value").toString();
        QCOMPARE(shown, sums);
        // The set meal is the last line of detailOrder(). A pick without a quantity shows just its
        // name, one with 2 gets ×2; an ordinary dish has an empty list.
        const QVariantMap meal = model.lines().last().toMap();
        QCOMPARE(meal.value("comboLines").toStringList(), (QStringList{"主菜：红烧肉", "饮品：可乐 ×2"}));
        QVERIFY(model.lines().first().toMap().value("comboLines").toStringList().isEmpty());
    }

    // "撤回结账": the confirmation first ("取消" sends nothing); confirmed, the workbench takes the
    // check-out back and the detail reads the order again, which no longer offers it. Without the
    // permission the lock reason shows and nothing is asked.
    void takeBack()
    {
        window(QSize(1024, 768));
        HeldProfileSource profiles;
        profiles.setProfile(adminWith({HistoryDetailModel::kReturnPermission}));
        m_rig->backend.enqueue("GET", PosPaths::order(31), FakeAnswer::ok(detailOrder(31, "completed")));
        auto *model = new HistoryDetailModel(31, &m_rig->catalog, &m_rig->orders, m_rig->pos.get(), &profiles);
        QPointer<HistoryDetailModel> detail(model);
        // Read to the end before the sheet opens, so the dialog comes up with the order and
        // without its loading state.
        QVERIFY(!waitForFailure(model->load()));
        // Drops the first read from the record, so that the counts below start at zero.
        m_rig->backend.clear();
        auto open = startTask(DialogService::instance()->openSheet<bool>(QStringLiteral("HistoryOrderDetail"), model));

        ViewTest::click(item("historyDetailReturn"));
        QTRY_VERIFY(shownNow("confirmMessage"));
        QVERIFY(textOf("confirmMessage").contains(QStringLiteral("已收的 ¥86.50 不会退回")));
        checkCounter({"confirmCancel", "confirmAccept"});
        shoot("detail-take-back-question");
        ViewTest::click(item("confirmCancel"));
        QTRY_VERIFY(!shownNow("confirmMessage"));
        // Neither asking nor cancelling has sent anything.
        QCOMPARE(m_rig->backend.requests().size(), 0);

        // Taking the check-out back makes the workbench read other things too; those get an empty
        // list, while the answers that matter are queued below.
        m_rig->backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{}));
        m_rig->backend.enqueue("POST", PosPaths::order(31, "/return_to_order"), FakeAnswer::ok());
        // Two reads of the same order follow, so the answer is queued twice. Both say
        // "checkouted", the status after the take-back.
        m_rig->backend.enqueue("GET", PosPaths::order(31), FakeAnswer::ok(detailOrder(31, "checkouted")));
        m_rig->backend.enqueue("GET", PosPaths::order(31), FakeAnswer::ok(detailOrder(31, "checkouted")));
        ViewTest::click(item("historyDetailReturn"));
        ViewTest::click(item("confirmAccept"));
        // The new title shows that the open dialog took in the second read and did not keep the
        // old status.
        QTRY_COMPARE(textOf("dialogTitle"), QStringLiteral("订单明细 · 已收款"));
        QTRY_VERIFY(!shownNow("historyDetailReturn"));
        QCOMPARE(m_rig->backend.count("POST", PosPaths::order(31, "/return_to_order")), 1);
        // Read by the workbench, which makes it the current order, and by the detail.
        QCOMPARE(m_rig->backend.count("GET", PosPaths::order(31)), 2);
        // An empty workbench gives 0, so the comparison fails without reading a missing order.
        QCOMPARE(m_rig->pos->state().order ? m_rig->pos->state().order->id : 0, 31);
        // The workbench says it (the page shows its toasts).
        QCOMPARE(m_rig->pos->state().toast.value_or(QString()), QStringLiteral("已撤回结账，可修改收款后重新结账"));

        // Without the permission: the lock reason, no question, nothing sent.
        profiles.setProfile(adminWith({}));
        m_rig->backend.clear();
        DialogScript script;
        // A question asked now would be recorded by the script, which is how its absence can be
        // checked.
        DialogService::instance()->setScript(&script);
        const Told told;
        // Completed again, so the status would allow the take-back and the missing right alone
        // stands in its way.
        m_rig->backend.enqueue("GET", PosPaths::order(31), FakeAnswer::ok(detailOrder(31, "completed")));
        QVERIFY(!waitForFailure(model->load()));
        QVERIFY(!model->returnAllowed());
        // Called on the model directly, past the button: the rule has to hold there too and not
        // just on the screen.
        QVERIFY(!waitForFailure(model->takeBack()));
        QCOMPARE(told.said(), QStringList{permissionLockReason(HistoryDetailModel::kReturnPermission)});
        QCOMPARE(script.requests().size(), 0);
        // The one request is the read just above; the refused take-back added none.
        QCOMPARE(m_rig->backend.requests().size(), 1);
        // Taken off before the script goes out of scope and before the real dialog is used again.
        DialogService::instance()->setScript(nullptr);
        ViewTest::click(item("historyDetailClose"));
        QTRY_VERIFY(open->done);
    }

    // A failed read says why inside the dialog; the reprints stay disabled and no take-back shows.
    void detailReadFails_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("error");
        // The back-end's own message is shown word for word.
        QTest::newRow("refused") << FakeAnswer::envelope(1, "订单不存在") << "订单不存在";
        // The request succeeds, but the dish lines are a number where a list belongs, so reading
        // the model fails and the general text for that is shown.
        QTest::newRow("an order that cannot be read")
            << FakeAnswer::ok(PosJson::order(32, {{"dish_order_items", 42}})) << ModelReadError::defaultUserMessage();
    }
    void detailReadFails()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, error);
        window(QSize(1366, 768));
        m_rig->backend.enqueue("GET", PosPaths::order(32), answer);
        auto *model = new HistoryDetailModel(32, &m_rig->catalog, &m_rig->orders, m_rig->pos.get(), nullptr);
        // Kept as a task so that its end can be checked: load() must finish without an error of
        // its own, as the model holds the failure and shows it.
        auto loaded = startTask(model->load());
        auto open = startTask(DialogService::instance()->openSheet<bool>(QStringLiteral("HistoryOrderDetail"), model));
        QTRY_VERIFY(loaded->done);
        QVERIFY2(!loaded->error, qPrintable(loaded->errorText()));
        QTRY_COMPARE(textOf("historyDetailError"), error);
        QVERIFY(!item("historyDetailLabel")->isEnabled());
        QVERIFY(!item("historyDetailReceipt")->isEnabled());
        QVERIFY(!shownNow("historyDetailReturn"));
        // Without an order there is no status to add to the title.
        QCOMPARE(textOf("dialogTitle"), QStringLiteral("订单明细"));
    }
};

// Supplies main() with an application object and runs the private slots in the order declared,
// with init() and cleanup() around each data row.
QTEST_MAIN(OrdersViewTest)
#include "tst_ui_orders.moc"
