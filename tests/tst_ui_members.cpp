// The member and marketing sheets shown in a real window, opened through their showXxx functions
// over holders against the fake back-end, and tapped. Fails on any QML warning, on a control a
// screen reader would misread and on a control cut off at 1024×768 or 1366×768. With
// CANTEEN_SCREENSHOT_DIR set, every state is saved there (run under xvfb-run for pictures meant for
// a person).

#include "manual_clock.h"
#include "pos_rig.h"
#include "view_test.h"

#include "core/registry/registry.h"
#include "data/repositories/consumption_card_repository.h"
#include "data/repositories/seckill_event_repository.h"
#include "features/members/card_issue_sheet_model.h"
#include "features/members/coupon_grant_sheet_model.h"
#include "features/members/member_hub_sheet_model.h"
#include "features/members/member_picker_model.h"
#include "features/members/point_records_sheet_model.h"
#include "features/members/seckill_sheet_model.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>

#include <memory>
#include <optional>

using namespace PosPaths;

namespace {

const QString kMembers = base + QStringLiteral("/user_weixins");
// Spelled out in full because the consumption card calls live outside `base`; the verification
// code and user card POSTs in cardIssueSheet do the same.
const QString kCards = QStringLiteral("/api/merchant/consumption_card/v1/cards");
const QString kHolders = base + QStringLiteral("/dish_orders/search_card_users");
const QString kTemplates = base + QStringLiteral("/coupon_templates");
const QString kEvents = base + QStringLiteral("/seckill_events");
const QString kRecords = base + QStringLiteral("/dish_point_records");

// Each row names its member less fully than the one before: 501 has a real name, 502 a nickname
// alone, 504 just a phone. The pickers must make a readable row of all three, and multiPicker
// expects 502 to show as "小王". Tests address the rows by index (memberRow_0 is 501), so a new
// member belongs at the end.
QJsonArray members()
{
    return {
        QJsonObject{{"id", 501},
                    {"real_name", "张伟"},
                    {"phone", "13800138001"},
                    {"dish_member_level_name", "金卡会员"},
                    {"dish_member_discount_type", "percent"},
                    {"dish_member_discount_value", 88},
                    {"member_point", 2680}},
        QJsonObject{
            {"id", 502}, {"nickname", "小王"}, {"phone", "13800138002"}, {"dish_member_level_name", "银卡会员"}},
        QJsonObject{{"id", 504}, {"phone", "13800138004"}},
    };
}

// couponGrantSheet relies on this order. Rows 0 and 1 can be granted, and row 1 leaves out
// threshold, total and status. Row 2 has sent 200 of 200, and row 3 has stock left (10 of 100) but
// is disabled, so both must show and take no tap, each for its own reason.
QJsonArray templates()
{
    return {
        QJsonObject{{"id", 801},
                    {"name", "满50减10"},
                    {"threshold", 50},
                    {"reduce_amount", 10},
                    {"total_qty", 500},
                    {"sent_count", 120},
                    {"valid_days", 30},
                    {"status", "enabled"}},
        QJsonObject{{"id", 802}, {"name", "新客立减5元"}, {"reduce_amount", 5}, {"sent_count", 36}, {"valid_days", 15}},
        QJsonObject{{"id", 803},
                    {"name", "午市8.8折券"},
                    {"coupon_type", "discount"},
                    {"discount", 8.8},
                    {"total_qty", 200},
                    {"sent_count", 200},
                    {"valid_days", 7}},
        QJsonObject{{"id", 804},
                    {"name", "满100减25"},
                    {"threshold", 100},
                    {"reduce_amount", 25},
                    {"total_qty", 100},
                    {"sent_count", 10},
                    {"valid_days", 30},
                    {"status", "disabled"}},
    };
}

// One event for each status, with times set around the test clock's 2026-03-09 08:05:37: 1201
// began five minutes earlier, 1202 begins the next day and 1203 ended the day before. The window
// of 1204 takes in the present, so its status alone keeps it from running. The seckill tests go by
// index, so the order matters.
QJsonArray events()
{
    // Just the id, dish name, status and times differ. The price of 19.9 and the stock of 50 are
    // what the editor's fields are later compared with.
    const auto event = [](qint64 id, const char *dish, const char *status, const char *start, const char *end) {
        return QJsonObject{
            {"id", id},        {"dish_id", 1005},  {"dish_name", dish},   {"seckill_price", 19.9}, {"origin_price", 38},
            {"stock", 50},     {"sold_count", 12}, {"per_user_limit", 1}, {"start_time", start},   {"end_time", end},
            {"status", status}};
    };
    return {event(1201, "红烧肉", "active", "2026-03-09 08:00:00", "2026-03-09 14:00:00"),
            event(1202, "酸辣汤", "pending", "2026-03-10 08:00:00", "2026-03-10 14:00:00"),
            event(1203, "豆浆", "finished", "2026-03-07 08:00:00", "2026-03-08 08:00:00"),
            event(1204, "宫保鸡丁", "disabled", "2026-03-09 07:00:00", "2026-03-11 08:00:00")};
}

// Builds one page of point records, where `first` is the running number of its first row, so a
// second page carries the pattern on. With first = 1, the rows for i = 2, 5, 8 (numbers 3, 6, 9)
// spend 200 points and the others earn 120, while i = 3, 7, 11 (numbers 4, 8, 12) have no
// nickname.
FakeAnswer records(int first, int n, int total)
{
    QJsonArray rows;
    for (int i = 0; i < n; ++i)
        rows.append(QJsonObject{{"points", (first + i) % 3 == 0 ? -200 : 120},
                                {"user_nickname", (first + i) % 4 == 0 ? "" : "大伟"},
                                {"change_type", (first + i) % 3 == 0 ? "spend" : "earn"},
                                {"note", "堂食消费"},
                                {"balance_after", 2680 - i},
                                {"created_at", "2026-03-09 12:30:00"}});
    // The total stands beside `data` in the reply, so the whole envelope is built here instead of
    // by FakeAnswer::ok(). A total above the rows sent so far tells the sheet that another page is
    // there to fetch.
    return FakeAnswer::json(QJsonObject{{"code", 0}, {"data", rows}, {"total_count", total}});
}

} // namespace

// Each test queues the back-end's answers, starts one of the coroutines below, drives the window
// by object name and then waits for the coroutine to record its end. init() builds a fresh window,
// rig and set of holders for every test, while the clock, the Registry and the dialog and snack
// bar services live on from one test to the next and have to be left tidy.
class MembersViewTest : public QObject
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    // Set once in initTestCase() and not put back between tests, so the pauses that singlePicker
    // steps over carry into the tests after it. Those depend on the day, not on the exact second.
    ManualClock m_clock;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Holds the fake back-end, the client, the catalog and the features that the repositories and
    // holders below point into, so it has to be built before them and destroyed after them.
    std::unique_ptr<PosRig> m_rig;
    std::unique_ptr<ConsumptionCardRepository> m_cardRepo;
    std::unique_ptr<SeckillEventRepository> m_eventRepo;
    std::unique_ptr<CardIssueNotifier> m_cardIssue;
    std::unique_ptr<SeckillManageNotifier> m_seckill;
    std::unique_ptr<PointRecordsNotifier> m_points;

    // Two levels, because "still open" and "closed with nothing chosen" must be told apart. Outer
    // empty: the picker has not returned. Outer set with inner empty: it was closed without a
    // choice. Both set: a member was chosen.
    std::optional<std::optional<CanteenMember>> m_picked;
    std::optional<std::optional<QList<CanteenMember>>> m_multiPicked;
    // Set once the awaited sheet has returned, so a false value proves that the sheet is still
    // open.
    bool m_done = false;

    // A QCoro task starts running at once, so the picker is asked for during the call itself; the
    // rest runs from the event loop when the picker closes. That is why tests wait for m_picked
    // with QTRY_VERIFY instead of reading it straight away.
    QCoro::Task<> pickOne() { m_picked = co_await showMemberPicker(m_rig->pos.get()); }
    // The list is taken by value so that the coroutine owns its copy. Callers pass a temporary
    // such as {preselected}, and a reference to it would dangle once the coroutine is suspended.
    QCoro::Task<> pickMany(QList<CanteenMember> preselected)
    {
        m_multiPicked = co_await showMemberMultiPicker(m_rig->pos.get(), preselected);
    }
    // The hub is given the pos object and none of this class's holders; a test that opens a tile's
    // sheet first puts the holder for it in the Registry.
    QCoro::Task<> hub()
    {
        co_await showMemberHubSheet(m_rig->pos.get());
        m_done = true;
    }
    QCoro::Task<> cardIssue()
    {
        co_await showCardIssueSheet(m_cardIssue.get());
        m_done = true;
    }
    QCoro::Task<> couponGrant()
    {
        co_await showCouponGrantSheet(m_rig->pos.get());
        m_done = true;
    }
    QCoro::Task<> seckill()
    {
        co_await showSeckillSheet(m_seckill.get());
        m_done = true;
    }
    QCoro::Task<> points()
    {
        co_await showPointRecordsSheet(m_points.get(), m_rig->pos.get());
        m_done = true;
    }

    template<typename Model> Model *openModel()
    {
        // Searched from the newest request back, so the uppermost dialog with a model of this type
        // wins. A request without a model, or with one of another type, gives a null cast and is
        // passed over: the hub's model is found even with a sheet open above it. Null when none
        // matches.
        const QList<DialogRequest *> open = DialogService::instance()->openRequests();
        for (auto it = open.crbegin(); it != open.crend(); ++it)
            if (auto *model =
                    qobject_cast<Model *>((*it)->properties().value(QStringLiteral("model")).value<QObject *>()))
                return model;
        return nullptr;
    }
    // In the popup on top first: a sheet opened over the hub has a title of its own.
    QQuickItem *item(const QString &name)
    {
        // Keeps the event loop turning for up to three seconds, until the popups stand still and
        // the item exists. The wait's own result is dropped because `found` tells the same: it
        // stays null on a timeout, so callers must check it. To prove that something is gone, use
        // ViewTest::findItem(), which does not wait.
        QQuickItem *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                // Settled comes first: an item found in a popup that is still moving would be
                // clicked or measured at a place it is about to leave.
                return ViewTest::popupsSettled(m_window.get())
                       && (found = ViewTest::findTopmostItem(m_window.get(), name)) != nullptr;
            },
            3000);
        return found;
    }
    // An item that never shows gives an empty string, so a failed comparison against "" can mean a
    // missing item as well as a blank text.
    QString textOf(const QString &name) { return item(name) ? item(name)->property("text").toString() : QString(); }
    // The checks in here return from tap() and not from the test that called it. After a failure
    // the test is marked failed but runs on, so the first message in the log is the one to read.
    void tap(const QString &name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, qPrintable(name));
        // A list hidden behind its spinner, or a control not enabled yet, takes no tap.
        QTRY_VERIFY2(target->isVisible() && target->isEnabled(), qPrintable(name));
        ViewTest::click(target);
    }

    // The controls of the popup on top (the one that takes taps) that a showing snack bar lies
    // over, one line each.
    QStringList underTheSnackBar()
    {
        QStringList covered;
        QQuickItem *bar = nullptr;
        QQuickItem *top = nullptr;
        // The first popup of each kind is kept, which needs the list to run from the topmost down.
        // The bar is known by its parent's object name, and it is kept apart because it would
        // otherwise be taken for the popup on top and hide the sheet whose buttons matter.
        for (QQuickItem *popup : ViewTest::openPopupItems(m_window.get())) {
            const bool isBar = popup->parent() && popup->parent()->objectName() == QStringLiteral("snackBar");
            if (isBar && !bar)
                bar = popup;
            else if (!isBar && !top)
                top = popup;
        }
        // Without a bar, or without another popup for it to cover, there is nothing to compare.
        if (!bar || !top)
            return covered;
        // The bar and the controls have different parents, so both rectangles are brought into
        // scene coordinates before they are compared. Edges that merely touch do not count as an
        // overlap.
        const QRectF barArea = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        for (const ViewTest::TappableControl &c : ViewTest::tappableControls(top)) {
            const QRectF r = c.item->mapRectToScene(QRectF(0, 0, c.item->width(), c.item->height()));
            if (r.intersects(barArea))
                covered << c.item->objectName() + u' ' + c.shownText + QStringLiteral(" under the snack bar");
        }
        return covered;
    }

    // Every tap target reads right, and at both counter sizes none is cut off by the window or
    // lies under a snack bar.
    void checkScreen(const QString &shot)
    {
        QTRY_VERIFY(ViewTest::popupsSettled(m_window.get()));
        // The walk starts one level above the content item where there is one, so that items
        // placed beside it are checked too and not just those inside it.
        const QStringList misread = ViewTest::misreadControls(
            m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem() : m_window->contentItem());
        QVERIFY2(misread.isEmpty(), qPrintable(misread.join(u'\n')));
        // The wider size comes last, which leaves the window as init() made it: the steps after a
        // checkScreen() call run at 1366×768 again.
        for (const QSize size : {QSize(1024, 768), QSize(1366, 768)}) {
            m_window->resize(size);
            // The resize takes effect through the event loop. Without this pause the popups could
            // still count as settled in their old places, and the old layout would be measured.
            QTest::qWait(80);
            QTRY_VERIFY(ViewTest::popupsSettled(m_window.get()));
            QStringList cut;
            const QRectF bounds(0, 0, size.width(), size.height());
            for (const ViewTest::TappableControl &c : ViewTest::tappableControls(
                     m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem()
                                                           : m_window->contentItem())) {
                const QRectF r = c.item->mapRectToScene(QRectF(0, 0, c.item->width(), c.item->height()));
                // One pixel of overhang is allowed for rounding: at a width of 1024 a right edge
                // at 1025 passes and one at 1026 fails. The height is looked at once the control
                // is known to be inside, so a control is listed for one reason at a time. Under 40
                // px it is too low a target for a finger.
                if (!bounds.contains(r.adjusted(1, 1, -1, -1)))
                    cut << c.item->objectName() + u' ' + c.shownText;
                else if (c.item->height() < 40)
                    cut << c.item->objectName() + u' ' + c.shownText + QStringLiteral(" under 40 px");
            }
            // The width leads the message because the same control may fit at one size and not at
            // the other. A failure ends the check here, before this size's picture is saved.
            QVERIFY2(cut.isEmpty(), qPrintable(QString::number(size.width()) + u'\n' + cut.join(u'\n')));
            const QStringList covered = underTheSnackBar();
            QVERIFY2(covered.isEmpty(), qPrintable(QString::number(size.width()) + u'\n' + covered.join(u'\n')));
            // The width is part of the name, so one call leaves two pictures, such as
            // member-hub-1024 and member-hub-1366.
            QVERIFY(ViewTest::saveScreenshot(m_window.get(), shot + u'-' + QString::number(size.width())));
        }
    }

private slots:
    void initTestCase()
    {
        m_warnings.listen();
        // The clock remains a member of this object, while the Registry outlives it.
        // cleanupTestCase() therefore puts null in its place, so that no pointer to a destroyed
        // clock stays behind.
        Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, &m_clock);
        m_clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(8, 5, 37)));
    }
    void cleanupTestCase()
    {
        Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, nullptr);
    }

    void init()
    {
        // The order matters: the engine is prepared before it creates the window, the rig is
        // started before the repositories take its client, and the repositories exist before the
        // holders that are given pointers to them.
        m_engine = std::make_unique<QQmlEngine>();
        ViewTest::prepareEngine(*m_engine);
        m_window.reset(ViewTest::createThemedWindow(*m_engine));
        QVERIFY(m_window);
        m_window->resize(1366, 768);
        m_rig = std::make_unique<PosRig>();
        m_rig->started();
        m_cardRepo = std::make_unique<ConsumptionCardRepository>(&m_rig->client);
        m_eventRepo = std::make_unique<SeckillEventRepository>(&m_rig->client);
        m_cardIssue = std::make_unique<CardIssueNotifier>(m_cardRepo.get(), &m_rig->features);
        m_seckill = std::make_unique<SeckillManageNotifier>(m_eventRepo.get(), &m_rig->catalog, &m_clock);
        m_points = std::make_unique<PointRecordsNotifier>(&m_rig->features);
        // Results of the test before would otherwise satisfy this test's waits at once.
        m_done = false;
        m_picked.reset();
        m_multiPicked.reset();
    }
    void cleanup()
    {
        // A test may end, or fail, with dialogs open. They are dismissed while the window, the
        // holders and the rig still exist, because the coroutines waiting on them resume and go on
        // to use this object.
        for (DialogRequest *open : DialogService::instance()->openRequests())
            open->dismiss();
        // Gives the closing popups and the resumed coroutines their turn in the event loop before
        // anything they use is destroyed.
        QTest::qWait(50);
        SnackBarService::instance()->hide();
        // Each hide() brings up the next bar in the queue, so it is repeated until none is left.
        // The service is shared by the whole process, and a leftover bar would show in the next
        // test's window.
        while (SnackBarService::instance()->showing())
            SnackBarService::instance()->hide();
        // Users go before what they use: the window before its engine, and both before the holders
        // whose state the QML shows; then the holders, the repositories and last the rig.
        m_window.reset();
        m_engine.reset();
        m_points.reset();
        m_seckill.reset();
        m_cardIssue.reset();
        m_eventRepo.reset();
        m_cardRepo.reset();
        m_rig.reset();
        // Read after everything is torn down, so that a binding which warns while its objects
        // disappear fails the test as well.
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    void singlePicker()
    {
        // A default answer and not a queued one, because the picker asks again for every search in
        // this test.
        m_rig->backend.setDefaultAnswer(FakeAnswer::ok(members()));
        auto running = pickOne();
        // The last of the three rows: once it is there, the whole list has been built.
        QVERIFY(item("memberRow_2"));
        QCOMPARE(textOf("dialogTitle"), "挂会员");
        // typeText() is given the window and no field, so the typing below reaches the search box
        // just because it has the focus.
        QVERIFY(item("memberSearchField")->hasActiveFocus());
        checkScreen("member-picker");

        // Typing waits for the pause; then the search goes out with the text.
        ViewTest::typeText(m_window.get(), "139");
        // The pause runs on the manual clock. No real waiting would send the search; the time has
        // to be moved on by hand.
        m_clock.advance(MemberPickerModel::kPauseMs);
        QTRY_COMPARE(m_rig->backend.last().queryValue("search_key"), "139");

        // Changed before the next key, because the answer must be in place when the search for
        // "1399" goes out.
        m_rig->backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{}));
        ViewTest::typeText(m_window.get(), "9");
        m_clock.advance(MemberPickerModel::kPauseMs);
        QVERIFY(item("memberPickerEmpty"));
        QVERIFY(ViewTest::saveScreenshot(m_window.get(), "member-picker-empty"));

        m_rig->backend.setDefaultAnswer(FakeAnswer::ok(members()));
        // Clears the field through the model instead of by keys. It counts as a change of text
        // like typing does, so the pause has to be passed again before the full list returns.
        openModel<MemberPickerModel>()->setText("");
        m_clock.advance(MemberPickerModel::kPauseMs);
        tap("memberRow_0");
        QTRY_VERIFY(m_picked.has_value());
        QVERIFY(m_picked->has_value());
        QCOMPARE((*m_picked)->id, 501);
    }

    void pickerClosedOutsideItsButtonsChoosesNone()
    {
        m_rig->backend.setDefaultAnswer(FakeAnswer::ok(members()));
        auto running = pickOne();
        QVERIFY(item("memberRow_0"));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(m_picked.has_value());
        // The outer value is set because the picker returned, and the inner one is empty because
        // nobody was chosen.
        QVERIFY(!m_picked->has_value());
    }

    void multiPicker()
    {
        m_rig->backend.setDefaultAnswer(FakeAnswer::ok(members()));
        CanteenMember preselected;
        // 507 is in none of the listed rows. A member picked earlier has to be counted and
        // returned even when the present list does not show them.
        preselected.id = 507;
        preselected.displayName = QStringLiteral("赵磊");
        auto running = pickMany({preselected});
        QVERIFY(item("memberRow_2"));
        QCOMPARE(textOf("memberPickerCount"), "已选 1 人");
        QCOMPARE(textOf("memberPickerConfirm"), "确认 1 人");
        // One member is ticked by the row and one by its check box, as both must work: 1
        // preselected + 2 tapped = 3.
        tap("memberRow_1");
        tap("memberCheck_0");
        QCOMPARE(textOf("memberPickerCount"), "已选 3 人");
        QVERIFY(item("memberCheck_1")->property("checked").toBool());
        checkScreen("member-multi-picker");
        tap("memberPickerConfirm");
        QTRY_VERIFY(m_multiPicked.has_value());
        QVERIFY(m_multiPicked->has_value());
        QStringList names;
        for (const CanteenMember &m : **m_multiPicked)
            names << m.displayName;
        // The result follows the order of ticking and not that of the list: the preselected member
        // first, then row 1, then row 0.
        QCOMPARE(names, (QStringList{"赵磊", "小王", "张伟"}));
    }

    // Both pickers as a screen reader reads them once started: the dialog named by its title,
    // every text as shown, every control by its title, and in the multi picker each member's row
    // checked while ticked (one ticked before it opened, one by a tap).
    void pickersAreReadAsShown_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("title");
        QTest::newRow("single picker") << false << QStringLiteral("挂会员");
        QTest::newRow("multi picker") << true << QStringLiteral("选择会员");
    }
    void pickersAreReadAsShown()
    {
        QFETCH(bool, multi);
        QFETCH(QString, title);
        m_rig->backend.setDefaultAnswer(FakeAnswer::ok(members()));
        CanteenMember preselected;
        // 502 is row 1 of the list, so in the multi picker that row is ticked from the start and
        // row 2 is ticked by the tap below. The single picker takes no preselection and ignores
        // this.
        preselected.id = 502;
        preselected.displayName = QStringLiteral("小王");
        auto running = multi ? pickMany({preselected}) : pickOne();
        QVERIFY(item("memberRow_2"));
        if (multi)
            tap("memberRow_2");
        QTRY_VERIFY(ViewTest::popupsSettled(m_window.get()));
        const ViewTest::ScreenReader reader;
        QStringList dialogs;
        for (const ViewTest::AccessibleNode &node : ViewTest::accessibilityTree(m_window->contentItem()))
            if (node.role == QAccessible::Dialog)
                dialogs.append(node.name);
        // Comparing the whole list also proves that exactly one dialog is announced, not just that
        // one has the right name.
        QCOMPARE(dialogs, QStringList{title});
        QCOMPARE(textOf("dialogTitle"), title);
        const QStringList faults =
            ViewTest::misreadControls(m_window->contentItem()) + ViewTest::unreadTexts(m_window->contentItem());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        for (int row = 0; row < 3; ++row) {
            const std::optional<ViewTest::AccessibleNode> node =
                ViewTest::accessibleNode(item(QStringLiteral("memberRow_%1").arg(row)));
            QVERIFY(node);
            QCOMPARE(node->role, QAccessible::ListItem);
            QCOMPARE(bool(node->state.checkable), multi);
            // In the multi picker row 0 is unticked while rows 1 and 2 are ticked; in the single
            // picker no row may report a tick, or even that it could have one.
            QCOMPARE(bool(node->state.checked), multi && row >= 1);
        }
    }

    // The hub's four tiles open their sheets over it, and it is still there once each closes.
    void hubTiles()
    {
        Registry &registry = Registry::instance();
        // The registry owns what it is given for a session, and drops it at the session's end.
        registry.put("cardIssueProvider", Registry::Scope::Session,
                     new CardIssueNotifier(m_cardRepo.get(), &m_rig->features));
        registry.put("seckillManageProvider", Registry::Scope::Session,
                     new SeckillManageNotifier(m_eventRepo.get(), &m_rig->catalog, &m_clock));
        registry.put("pointRecordsProvider", Registry::Scope::Session, new PointRecordsNotifier(&m_rig->features));
        m_rig->backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{}));
        auto running = hub();
        QVERIFY(item("hubTile_seckill"));
        QCOMPARE(textOf("sheetTitle"), "会员营销");
        checkScreen("member-hub");
        const QStringList tiles{"couponGrant", "pointRecords", "cardIssue", "seckill"};
        const QStringList titles{"优惠券发放", "积分明细", "开卡 / 充值", "秒杀活动"};
        auto *model = openModel<MemberHubSheetModel>();
        QVERIFY(model);
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            // A new spy for each tile, made before the tap, so that its first signal belongs to
            // this tile and not to the one before.
            QSignalSpy closed(model, &MemberHubSheetModel::sheetClosed);
            tap("hubTile_" + tiles.at(i));
            // Two requests: the hub and the sheet over it. The wait for settled popups that
            // follows keeps the sheet from being dismissed halfway through its opening.
            QTRY_COMPARE(DialogService::instance()->openRequests().size(), 2);
            QTRY_VERIFY(ViewTest::popupsSettled(m_window.get()));
            const QList<DialogRequest *> open = DialogService::instance()->openRequests();
            QCOMPARE(open.last()->type().endsWith("Sheet"), true);
            // The hub and the sheet both have an item named sheetTitle. Reading the topmost one
            // proves which sheet is in front, and after the dismissal the same name reads the
            // hub's title again.
            QCOMPARE(textOf("sheetTitle"), titles.at(i));
            open.last()->dismiss();
            QTRY_COMPARE(closed.size(), 1);
            // The hub reports a closed sheet under the name of its tile.
            QCOMPARE(closed.first().first().toString(), tiles.at(i));
            QCOMPARE(DialogService::instance()->openRequests().size(), 1);
            QTRY_COMPARE(textOf("sheetTitle"), "会员营销");
        }
        QVERIFY(!m_done);
        tap("sheetConfirm");
        QTRY_VERIFY(m_done);
        // The three holders given to the Registry point to the repositories and the rig, which
        // cleanup() destroys, so the session has to end while those still exist.
        registry.endSession();
        QTest::qWait(50);
    }

    void cardIssueSheet()
    {
        // One card of each type, since the type decides what the quantity means: tile 0 takes a
        // count of uses and tile 2 needs no quantity at all. Both are tried below.
        m_rig->backend.enqueue(
            "GET", kCards,
            FakeAnswer::ok(QJsonArray{
                QJsonObject{{"id", 61}, {"name", "午餐次卡"}, {"card_type", "times"}},
                QJsonObject{{"id", 62}, {"name", "储值卡"}, {"card_type", "amount"}},
                QJsonObject{{"id", 63}, {"name", "月卡"}, {"card_type", "duration"}, {"duration_days", 30}},
            }));
        auto running = cardIssue();
        QVERIFY(item("cardTile_2"));
        QCOMPARE(textOf("sheetTrailing"), "未选择会员");
        // Before a member is found neither a code can be sent nor a card issued.
        QVERIFY(!item("cardIssueSend")->isEnabled());
        QVERIFY(!item("sheetConfirm")->isEnabled());
        checkScreen("card-issue-empty");

        m_rig->backend.enqueue(
            "GET", kHolders,
            FakeAnswer::ok(QJsonObject{{"user_id", 501}, {"user_name", "张伟"}, {"phone", "13800138001"}}));
        ViewTest::click(item("cardIssuePhone"));
        ViewTest::typeText(m_window.get(), "13800138001");
        tap("cardIssueQuery");
        QVERIFY(item("cardIssueMemberChip"));
        tap("cardTile_0");
        QCOMPARE(textOf("sheetTrailing"), "张伟 · 午餐次卡");
        m_rig->backend.enqueue("POST", "/api/merchant/common/v1/verification_codes", FakeAnswer::ok());
        tap("cardIssueSend");
        // The label changes once the code has gone out, so this also waits for the request to
        // finish before the typing goes on.
        QTRY_COMPARE(textOf("cardIssueSend"), "重新发送");
        ViewTest::click(item("cardIssueQuantity"));
        // Deliberately not a whole number, while tile 0, a card counted in uses, is selected.
        ViewTest::typeText(m_window.get(), "2.5");
        ViewTest::click(item("cardIssueCode"));
        ViewTest::typeText(m_window.get(), "123456");
        // The code's notice shows while the cashier goes on: it stands clear of the sheet's buttons.
        QCOMPARE(SnackBarService::instance()->text(), "验证码已发送至 13800138001");
        QVERIFY(item("snackBarText"));
        // The code's notice is still showing here, so this call really exercises
        // underTheSnackBar() against the sheet's buttons.
        checkScreen("card-issue-ready");
        // Half a use is no count: confirm stays offered and says what is wrong, and nothing is sent.
        QVERIFY(item("sheetConfirm")->isEnabled());
        // Counted before the tap, so that an equal count afterwards proves the refusal was made in
        // the sheet and not by the back-end.
        const qsizetype sent = m_rig->backend.requests().size();
        tap("sheetConfirm");
        QTRY_COMPARE(SnackBarService::instance()->queued(), 1);
        SnackBarService::instance()->hide(); // the code's notice goes; the refusal queued behind it shows
        QCOMPARE(SnackBarService::instance()->text(), "请输入大于 0 的充值次数");
        QCOMPARE(m_rig->backend.requests().size(), sent);
        QVERIFY(!m_done);

        // The field still holds "2.5", which was just refused. With a card that runs for a time it
        // no longer matters, and confirm goes through.
        tap("cardTile_2");
        QCOMPARE(textOf("cardIssueQuantityNote"), "时长卡按 30 天延长有效期，无需填写数量");
        m_rig->backend.enqueue("POST", "/api/merchant/consumption_card/v1/user_cards", FakeAnswer::ok(QJsonObject{}));
        tap("sheetConfirm");
        QTRY_VERIFY(m_done);
        QCOMPARE(m_rig->backend.last().json().value("user_card").toObject().value("bonus").toDouble(), 0.0);
        // Bars queue behind the one showing: put them away in turn, as their time running out would.
        while (SnackBarService::instance()->showing())
            SnackBarService::instance()->hide();
        QVERIFY(SnackBarService::instance()->history().contains("已为「张伟」开通「月卡」"));
    }

    void couponGrantSheet()
    {
        m_rig->backend.enqueue("GET", kTemplates, FakeAnswer::ok(templates()));
        auto running = couponGrant();
        // The last of the four: templates that cannot be granted are listed too, just not enabled.
        QVERIFY(item("couponTemplate_3"));
        QCOMPARE(textOf("sheetTrailing"), "请选择券");
        QVERIFY(!item("couponTemplate_2")->isEnabled());
        QVERIFY(!item("couponTemplate_3")->isEnabled());
        QVERIFY(item("couponNoMembers"));
        tap("couponTemplate_0");
        QCOMPARE(textOf("sheetTrailing"), "满 50 元 减 10 元");
        // A coupon alone is not enough: the button goes on asking until there are members as well.
        QCOMPARE(textOf("sheetConfirm"), "请选券与会员");
        // Set through the model, so that this test stays with the grant sheet and does not go
        // through the picker, which has tests of its own.
        openModel<CouponGrantSheetModel>()->setMembers(
            {CanteenMember::fromJson(members().at(0).toObject()), CanteenMember::fromJson(members().at(1).toObject())});
        QTRY_VERIFY(item("couponMemberChip_1"));
        QCOMPARE(textOf("sheetConfirm"), "发放给 2 人");
        checkScreen("coupon-grant");
        // Removing a chip lowers the count on the button from 2 to 1, and the chosen coupon stays.
        tap("couponMemberChip_0Remove");
        QTRY_COMPARE(textOf("sheetConfirm"), "发放给 1 人");
    }

    void seckillSheet()
    {
        m_rig->backend.enqueue("GET", kEvents, FakeAnswer::ok(events()));
        auto running = seckill();
        QVERIFY(item("seckillEvent_3"));
        QCOMPARE(textOf("sheetTrailing"), "共 4 个");
        QCOMPARE(textOf("seckillStatus_0"), "进行中");
        // The button names what a tap would do, not the present state: the event is disabled, so
        // it offers to enable it.
        QCOMPARE(textOf("seckillToggle_3"), "启用");
        checkScreen("seckill-list");

        // Queued just before the editor is opened, which is when the sheet needs the dishes to
        // choose from.
        m_rig->backend.enqueue(
            "GET", dishes,
            FakeAnswer::ok(QJsonArray{PosJson::with(PosJson::dish(1005, "红烧肉"), {{"sales_price", 38}}),
                                      PosJson::with(PosJson::dish(1042, "酸辣汤"), {{"sales_price", 18}})}));
        tap("seckillEdit_0");
        QTRY_COMPARE(textOf("seckillPrice"), "19.9");
        QCOMPARE(textOf("sheetTitle"), "编辑秒杀活动");
        QCOMPARE(textOf("sheetTrailing"), "红烧肉");
        QCOMPARE(textOf("seckillStock"), "50");
        QVERIFY(item("seckillDish_1"));
        checkScreen("seckill-editor");

        // Esc puts the date picker away and leaves the editor open beneath it, as it was.
        tap("seckillStartTime");
        QVERIFY(item("dateGrid"));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        // findItem() looks once and returns, so the wait ends as soon as the grid is gone; item()
        // would spend up to three seconds looking for it on each try.
        QTRY_VERIFY(!ViewTest::findItem(m_window.get(), "dateGrid"));
        QCOMPARE(textOf("seckillPrice"), "19.9");
        // The same for the time picker; the start stays as it was.
        const QDateTime start = m_seckill->state().startTime.value_or(QDateTime());
        tap("seckillStartTime");
        tap("dateConfirm");
        QVERIFY(item("timePickerHours"));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!ViewTest::findItem(m_window.get(), "timePickerHours"));
        QCOMPARE(textOf("seckillPrice"), "19.9");
        QCOMPARE(m_seckill->state().startTime.value_or(QDateTime()), start);
        QVERIFY(!m_done);

        tap("seckillStartTime");
        QVERIFY(item("dateGrid"));
        // The clock stands on 9 March. The 8th is the earliest day that can be chosen, and the 7th
        // is already out of reach.
        QVERIFY(!item("dateDay-7")->isEnabled());
        QVERIFY(item("dateDay-8")->isEnabled());
        checkScreen("seckill-date-picker");
        // Enter confirms the day tapped, and then the time, as "确定" does.
        tap("dateDay-10");
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QVERIFY(item("timePickerHours"));
        // The index on each wheel equals the value it shows, so 11 and 30 give the 11:30 expected
        // below.
        item("timePickerHours")->setProperty("currentIndex", 11);
        item("timePickerMinutes")->setProperty("currentIndex", 30);
        // The wheels roll to the new values: the picture shows them once they stand there.
        for (const char *wheel : {"timePickerHours", "timePickerMinutes"}) {
            QQuickItem *tumbler = item(wheel);
            // The lambda is called afresh on every try. The chosen number has arrived when its
            // middle is within half a pixel of the wheel's middle; while the wheel has no current
            // item the answer is simply "not yet".
            QTRY_VERIFY([tumbler] {
                auto *current = tumbler->property("currentItem").value<QQuickItem *>();
                if (!current)
                    return false;
                const QPointF centre = current->mapToItem(tumbler, QPointF(0, current->height() / 2));
                return qAbs(centre.y() - tumbler->height() / 2) < 0.5;
            }());
        }
        checkScreen("seckill-time-picker");
        // Key_Enter is the key on the number pad and Key_Return the main one, used for the date
        // above. Between them the two pickers cover both.
        QTest::keyClick(m_window.get(), Qt::Key_Enter);
        QTRY_COMPARE(m_seckill->state().startTime, QDateTime(QDate(2026, 3, 10), QTime(11, 30)));
        QTRY_COMPARE(textOf("seckillStartTime"), "开始 3-10 11:30");

        // In the editor, cancel goes back to the list and leaves the sheet open, as m_done shows
        // at the end. Escape in the editor closes the whole sheet, which
        // seckillSheetReopensOnTheList relies on.
        tap("sheetCancel");
        QTRY_VERIFY(item("seckillEvent_0"));
        QCOMPARE(textOf("sheetConfirm"), "新建活动");
        QVERIFY(!m_done);
    }

    // A sheet closed with the editor open opens on the list again next time: the editor's texts
    // went with the sheet, and an editor with the event's title and empty fields would be saved
    // as it shows.
    void seckillSheetReopensOnTheList()
    {
        // The events are queued twice because each opening of the sheet reads them again; the
        // dishes are read for the editor, which is opened once.
        m_rig->backend.enqueue("GET", kEvents, FakeAnswer::ok(events()));
        m_rig->backend.enqueue("GET", dishes, FakeAnswer::ok(QJsonArray{}));
        m_rig->backend.enqueue("GET", kEvents, FakeAnswer::ok(events()));
        // Optional, so that the second opening can replace the finished task of the first.
        std::optional<QCoro::Task<>> running;
        running.emplace(seckill());
        QVERIFY(item("seckillEvent_0"));
        tap("seckillEdit_0");
        QTRY_COMPARE(textOf("seckillPrice"), "19.9");
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(m_done);
        // m_done is set when the coroutine resumes, and the request may leave the service's list a
        // little later. The second opening waits for that, so that item() cannot find the old
        // sheet.
        QTRY_VERIFY(DialogService::instance()->openRequests().isEmpty());

        m_done = false;
        running.emplace(seckill());
        QVERIFY(item("seckillEvent_0"));
        QCOMPARE(textOf("sheetTitle"), "秒杀活动");
        // The holder m_seckill outlives the sheet, so its editing state would survive into the
        // next opening if closing or opening did not reset it.
        QVERIFY(!m_seckill->state().editing);
        tap("sheetCancel");
        QTRY_VERIFY(m_done);
    }

    // Esc closes each dialog and sheet with nothing chosen, wherever the focus is in it.
    void escapeCloses_data()
    {
        QTest::addColumn<QString>("which");
        // An item that shows once it is open.
        QTest::addColumn<QString>("shown");
        QTest::newRow("member picker") << "picker"
                                       << "memberRow_0";
        QTest::newRow("multi picker") << "multi"
                                      << "memberRow_0";
        QTest::newRow("hub") << "hub"
                             << "hubTile_seckill";
        QTest::newRow("card issue, in the phone field") << "cardIssue"
                                                        << "cardIssuePhone";
        QTest::newRow("coupon grant") << "couponGrant"
                                      << "couponNoMembers";
        QTest::newRow("flash sales") << "seckill"
                                     << "seckillEmpty";
        QTest::newRow("points records") << "points"
                                        << "pointsFilter_0";
    }
    void escapeCloses()
    {
        QFETCH(QString, which);
        QFETCH(QString, shown);
        // The pickers need rows for memberRow_0 to show. The others open on empty lists, and the
        // flash sale row even waits for the empty notice.
        const bool picker = which == "picker" || which == "multi";
        m_rig->backend.setDefaultAnswer(FakeAnswer::ok(picker ? members() : QJsonArray{}));
        std::optional<QCoro::Task<>> running;
        if (which == "picker")
            running.emplace(pickOne());
        else if (which == "multi")
            running.emplace(pickMany({}));
        else if (which == "hub")
            running.emplace(hub());
        else if (which == "cardIssue")
            running.emplace(cardIssue());
        else if (which == "couponGrant")
            running.emplace(couponGrant());
        else if (which == "seckill")
            running.emplace(seckill());
        else
            running.emplace(points());
        QVERIFY(item(shown));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(DialogService::instance()->openRequests().isEmpty());
        // Sheets report through m_done and pickers through their own result, so whichever of them
        // was opened ends the wait.
        QTRY_VERIFY(m_done || m_picked || m_multiPicked);
        // True if the picker is still out or came back empty; it fails just when a member was
        // really returned. The next line does the same for the multi picker, where an empty list
        // would count as a choice.
        QVERIFY(!(m_picked && *m_picked));
        QVERIFY(!(m_multiPicked && *m_multiPicked));
    }

    // Enter does nothing while the main action cannot be used: nothing is sent, nothing closes
    // (in the card issue's phone field it only asks for the phone).
    void enterWhileTheMainActionIsDisabled_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("shown");
        QTest::newRow("multi picker with none ticked") << "multi"
                                                       << "memberRow_0";
        QTest::newRow("coupon grant without a coupon or members") << "couponGrant"
                                                                  << "couponNoMembers";
        QTest::newRow("card issue before a holder is found") << "cardIssue"
                                                             << "cardIssuePhone";
    }
    void enterWhileTheMainActionIsDisabled()
    {
        QFETCH(QString, which);
        QFETCH(QString, shown);
        m_rig->backend.setDefaultAnswer(FakeAnswer::ok(which == "multi" ? members() : QJsonArray{}));
        std::optional<QCoro::Task<>> running;
        if (which == "multi")
            running.emplace(pickMany({}));
        else if (which == "couponGrant")
            running.emplace(couponGrant());
        else
            running.emplace(cardIssue());
        QVERIFY(item(shown));
        // Each reads its list as it opens; Enter then sends nothing more.
        QTRY_VERIFY(!m_rig->backend.requests().isEmpty());
        // Counted once the opening request has gone out; taken sooner, that request would look
        // like one sent by Enter.
        const qsizetype sent = m_rig->backend.requests().size();
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        // That nothing happens cannot be waited for, so a fixed time is allowed for a wrong
        // request or closing to show itself.
        QTest::qWait(100);
        QVERIFY(!m_done && !m_multiPicked);
        QVERIFY(ViewTest::findItem(m_window.get(), shown));
        QCOMPARE(m_rig->backend.requests().size(), sent);
    }

    void pointRecordsSheet()
    {
        // 20 of 45 records, so the sheet knows there is more to fetch.
        m_rig->backend.enqueue("GET", kRecords, records(1, 20, 45));
        auto running = points();
        QVERIFY(item("pointsFilter_4"));
        QTRY_COMPARE(item("pointsRecords")->property("count").toInt(), 20);
        QCOMPARE(textOf("sheetTrailing"), "全店最近流水");
        checkScreen("point-records");

        // Scrolling to the end appends the next page.
        m_rig->backend.enqueue("GET", kRecords, records(21, 20, 45));
        QQuickItem *list = item("pointsRecords");
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        // 20 + 20: the new rows join the old ones. Had the page replaced them, the count would
        // have stayed at 20.
        QTRY_COMPARE(list->property("count").toInt(), 40);
        QCOMPARE(m_rig->backend.last().queryValue("page"), "2");
    }

    // The records scroll by a mouse wheel as by a drag, opened alone or over the member hub as
    // the workbench opens them, and at both counter sizes the scroll bar lies over no text (the
    // balances at the rows' ends).
    void pointRecordsScrollByWheel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("overTheHub");
        QTest::newRow("1024x768") << QSize(1024, 768) << false;
        QTest::newRow("1366x768") << QSize(1366, 768) << false;
        QTest::newRow("1024x768, over the hub") << QSize(1024, 768) << true;
    }
    void pointRecordsScrollByWheel()
    {
        QFETCH(QSize, size);
        QFETCH(bool, overTheHub);
        // Sized before the sheet opens, so that it is laid out for this size from the start.
        m_window->resize(size);
        m_rig->backend.enqueue("GET", kRecords, records(1, 20, 45));
        QCoro::Task<> running;
        if (overTheHub) {
            // A tile finds its holder in the Registry. This is the one tile tapped here, so the
            // other holders are not needed.
            Registry::instance().put("pointRecordsProvider", Registry::Scope::Session,
                                     new PointRecordsNotifier(&m_rig->features));
            running = hub();
            QVERIFY(item("hubTile_pointRecords"));
            tap("hubTile_pointRecords");
        } else {
            running = points();
        }
        QQuickItem *list = nullptr;
        // Looked up again on each try, because the list may not exist yet, and its rows arrive
        // later than the list itself.
        QTRY_VERIFY((list = item("pointsRecords")) && list->property("count").toInt() == 20);
        QTRY_VERIFY(ViewTest::popupsSettled(m_window.get()));
        (void)QQuickTest::qWaitForPolish(m_window.get(), 3000);
        // The bar shows while the list moves: read it then.
        ViewTest::wheel(list, 1);
        // A ListView can move its origin as it estimates the heights of rows, so contentY by
        // itself is no measure; the difference is the distance really scrolled.
        QTRY_VERIFY(list->property("contentY").toReal() - list->property("originY").toReal() > 20);
        const QStringList under = ViewTest::textsUnderScrollBars(m_window->contentItem());
        QVERIFY2(under.isEmpty(), qPrintable(under.join(u'\n')));
        QVERIFY(ViewTest::saveScreenshot(m_window.get(), QStringLiteral("point-records-%1").arg(size.width())));
    }
};

// Runs the private slots in the order they are declared, with init() and cleanup() around every
// test and around each row of a test that has data.
QTEST_MAIN(MembersViewTest)
#include "tst_ui_members.moc"
