// The workbench page's flows without a window: every dialog answered by a script, the workbench
// and the session against the fake back-end, what the page said read from its snack bar.

#include "account_paths.h"
#include "pos_rig.h"
#include "state/pos_tables.h"
#include "task_outcome.h"

#include "core/registry/registry.h"
#include "data/models/model_read_error.h"
#include "data/permission/permissions.h"
#include "features/checkout/order_feature_flows.h"
#include "features/checkout/payment_flows.h"
#include "features/members/member_flows.h"
#include "features/pos/dialogs/pick_sub_shop_dialog.h"
#include "features/pos/dialogs/switch_context_dialog_model.h"
#include "features/pos/dialogs/switch_table_dialog_model.h"
#include "features/pos/dialogs/table_order_dialog_model.h"
#include "features/pos/dialogs/using_table_dialog_model.h"
#include "features/pos/page_action.h"
#include "features/pos/page_flow_context.h"
#include "features/pos/page_flows.h"
#include "features/pos/panes/order_pane_model.h"
#include "features/pos/pos_page_controller.h"
#include "features/pos/top_bar/top_bar_flows.h"
#include "features/pos/top_bar/top_bar_model.h"
#include "features/pos/workbench_flows.h"
#include "features/reports/report_flows.h"
#include "state/session.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace AccountPaths;

namespace {

// These strings are the keys of the dialog script: the rig queues answers under them, and
// requestedTypes() returns them in the order the dialogs were asked for. A test that compares the
// list therefore checks both which dialogs opened and their sequence.
const QString kUsing = QStringLiteral("UsingTableDialog");
const QString kOpen = QStringLiteral("TableOrderDialog");
const QString kConfirm = QStringLiteral("ConfirmDialog");
const QString kPickSubShop = QStringLiteral("PickSubShopDialog");

// Builds the body of the profile answer. A null subShop is still written as a JSON null, which
// means no sub-shop is chosen. A null permissions value leaves the key out altogether, and the
// rig's tests use that as the account with every permission.
QJsonObject profile(const QJsonValue &permissions, const QJsonValue &subShop)
{
    QJsonObject json{
        {"id", 1},
        {"name", "林晓"},
        {"current_shop", QJsonObject{{"id", 1}, {"name", "一食堂"}, {"business_modules", QJsonArray{"canteen"}}}},
        {"current_sub_shop", subShop}};
    if (!permissions.isNull())
        json.insert("permissions", permissions);
    return json;
}

// Wraps the sub-shops in an object under "list", unlike the shops answer, which is a bare array.
// The names come from the ids, so {21, 22} gives 窗口21 and 窗口22.
FakeAnswer subShopList(const QList<qint64> &ids)
{
    QJsonArray list;
    for (qint64 id : ids)
        list.append(QJsonObject{{"id", id}, {"name", QStringLiteral("窗口%1").arg(id)}});
    return FakeAnswer::ok(QJsonObject{{"list", list}});
}

// The page over a started workbench and a signed-in session on the same fake back-end.
struct PageRig : PosRig
{
    // The order of these members matters. The session holder takes the registry's address, so the
    // registry comes first. The page points at the session holder and the snack bar, so it is
    // declared last and destroyed before them. The workbench, the client and the clock belong to
    // the base, which outlives all the members here.
    Registry registry;
    SessionNotifier sessionHolder{&client, &session, &registry};
    SnackBarService snackBar{&clock, nullptr};
    DialogScript script;
    std::unique_ptr<PosPageController> page;

    // Signs in (all permissions unless given; sub-shop 11 chosen unless none is) and starts the
    // workbench over the tables given.
    void begin(const QJsonArray &tables = {}, const QJsonValue &permissions = QJsonValue::Null,
               const QJsonValue &subShop = QJsonObject{{"id", 11}, {"name", "一号窗口"}},
               const QList<qint64> &subShops = {11})
    {
        // Login consumes these four answers, so they have to be queued before it runs. Tests read
        // the request log from index 0 right after begin(), and what sign-in and start-up sent is
        // not counted there.
        backend.enqueue("POST", kSessions, FakeAnswer::ok(QJsonObject{{"token", "t"}}));
        backend.enqueue("GET", kProfile, FakeAnswer::ok(profile(permissions, subShop)));
        backend.enqueue("GET", kShops, FakeAnswer::ok(QJsonArray{}));
        backend.enqueue("GET", kSubShops, subShopList(subShops));
        finish(sessionHolder.login(QStringLiteral("cashier"), QStringLiteral("pw")));
        started(tables);
        // The dialog service is one instance for the whole process, so installing the script here
        // affects every dialog opened from now on. It is set before the page exists, so the page
        // cannot open a dialog that has no script behind it.
        DialogService::instance()->setScript(&script);
        // The page is made after the workbench has finished its first load, so tests that call
        // begin() start with a page that is past its spinner. The test of the panes builds its own
        // workbench and page to see the loading phase.
        page = std::make_unique<PosPageController>(pos.get(), &sessionHolder, &snackBar);
        // Whatever is not queued (the reloads after a write) reads as an empty list.
        backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{}));
    }
    // The destructor body runs before the members are destroyed, so the process-wide service lets
    // go of the script while it still exists. Without this the next rig, or a late dialog, would
    // meet a dangling pointer.
    ~PageRig() { DialogService::instance()->setScript(nullptr); }

    // One probe of the table: its active order (none when id 0), read in full, then the list.
    void queueProbe(qint64 orderId, const QJsonArray &tablesAfter, const QJsonObject &order = {})
    {
        // With orderId 40 the probe needs three answers: a list holding order 40, order 40 in
        // full, and the tables. With 0 the list is empty and the middle answer is not queued,
        // since there is no order to read.
        backend.enqueue("GET", PosPaths::orders,
                        FakeAnswer::ok(orderId ? QJsonArray{PosJson::order(orderId)} : QJsonArray{}));
        if (orderId)
            backend.enqueue("GET", PosPaths::order(orderId), FakeAnswer::ok(PosJson::order(orderId, order)));
        backend.enqueue("GET", PosPaths::tables, FakeAnswer::ok(tablesAfter));
    }

    // Filters the log, whose lines read like "POST /dish_orders", down to what changes something
    // on the back-end. Reads are dropped, so a test can state the writes exactly without listing
    // the reloads that follow them.
    QStringList writes() const
    {
        QStringList out;
        for (const QString &line : log())
            if (!line.startsWith(QLatin1String("GET")))
                out << line;
        return out;
    }
    // Zero stands for no current order, which lets the data rows hold the expectation as a plain
    // number.
    qint64 currentOrder() const { return pos->state().order ? pos->state().order->id : 0; }
    // Gives the latest message, or an empty string when nothing was said. A row that expects
    // silence can then compare with QString() like any other row.
    QString said() const { return snackBar.history().isEmpty() ? QString() : snackBar.history().last(); }
    QVariant requestProperty(int index, const char *name) const
    {
        // Reads a value the page passed when it opened the dialog with this index, counted from 0
        // over the whole life of the rig. The index has to exist, so the tests compare
        // requestedTypes() first or ask about a dialog they know was opened.
        return script.requests().at(index)->openedWith(QString::fromLatin1(name));
    }
};

// Builds a row for table 3, "A1". Negative minutes leave the key out rather than sending a
// negative number, so the page sees a table whose occupied time is unknown. Zero or more is sent
// as given.
QJsonObject tableRow(const QString &status, int minutes)
{
    QJsonObject row = PosJson::table(3, "A1", status, 9);
    if (minutes >= 0)
        row.insert("occupied_minutes", minutes);
    return row;
}

// Runs a flow to its end; what it raised fails the test instead of hanging it.
#define RUN(task) QVERIFY2(!waitForFailure(task), "the flow raised")

// An area whose one flow meets an answer that cannot be read and lets it pass.
class UnreadableFlows : public PageFlows
{
public:
    // Hands the base an area name and the table of actions below, the way a real area does. The
    // base can then find the flow by its key when trigger() is called.
    explicit UnreadableFlows(PageFlowContext *context)
        : PageFlows(context, QStringLiteral("unreadable"), actions())
    {
    }
    static const QList<PageAction> &actions()
    {
        // The function-local static is built once and lives until the program ends, so the
        // reference handed to the base stays valid. The single entry ties the key "unreadable" to
        // the member coroutine at compile time.
        static const QList<PageAction> table{{QStringLiteral("unreadable"), QStringLiteral("读不出"), QString(),
                                              QString(), PageActions::flow<&UnreadableFlows::unreadable>}};
        return table;
    }
    QCoro::Task<> unreadable()
    {
        // The exception carries two texts, and the second is the one the cashier should read. The
        // co_return after the throw is never reached but has to stay: it makes the function a
        // coroutine, so the exception travels inside the task instead of leaving the call itself.
        throw ModelReadError(QStringLiteral("orders is not a list"), QStringLiteral("订单列表无法识别"));
        co_return;
    }
};

// Packs the diners dialog's answer in the type the page unpacks. The number of people and the
// remark given here are what the tests later look for in the request body.
QVariant openAnswer(int people, const QString &remark)
{
    return QVariant::fromValue(TableOrderInput{people, remark});
}

} // namespace

// The macro specialises a Qt template, so it stands at global scope, outside the unnamed namespace
// above.
Q_DECLARE_METATYPE(UsingTableChoice::Value)

class PosPageTest : public QObject
{
    Q_OBJECT
private slots:
    // A tap on a table: take the order over quietly, ask, open, or open a further order.
    void tapOnATable_data()
    {
        QTest::addColumn<QString>("listed"); // the tapped table's status as listed
        QTest::addColumn<qint64>("activeOrder"); // 0: none
        QTest::addColumn<int>("minutes"); // occupied minutes of the reloaded row; -1: none
        QTest::addColumn<QVariant>("choice"); // table-in-use answer; invalid: dismissed
        QTest::addColumn<bool>("openConfirmed"); // the diners dialog is confirmed
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<qint64>("current");

        // A default QVariant is invalid, which the test body turns into a dismissed dialog. That
        // differs from the cancel value below, which is an answer the cashier gave; both have to
        // leave the table alone.
        const QVariant none;
        const QVariant keep(int(UsingTableChoice::continueExisting));
        const QVariant another(int(UsingTableChoice::createNew));
        const QVariant cancel(int(UsingTableChoice::cancel));
        const QStringList post{"POST /dish_orders"};
        // The rows hold 3 minutes as quiet and exactly 10 as asking, so the limit itself already
        // counts as long. A missing time is treated like a short one.
        QTest::newRow("in use 3 minutes: adopted without a dialog")
            << "using" << 40ll << 3 << none << false << QStringList{} << QStringList{} << 40ll;
        QTest::newRow("in use, no minutes: adopted without a dialog")
            << "using" << 40ll << -1 << none << false << QStringList{} << QStringList{} << 40ll;
        QTest::newRow("in use exactly 10 minutes: asks, continue")
            << "using" << 40ll << 10 << keep << false << QStringList{kUsing} << QStringList{} << 40ll;
        // One minute would be quiet for a table listed as in use. Here the cashier tapped a table
        // shown as free, so finding an order on it is a surprise and the page asks in spite of the
        // short time.
        QTest::newRow("listed free with an order, 1 minute: asks, cancel")
            << "enable" << 40ll << 1 << cancel << false << QStringList{kUsing} << QStringList{} << 0ll;
        QTest::newRow("in use 25 minutes: asks, dismissed")
            << "using" << 40ll << 25 << none << false << QStringList{kUsing} << QStringList{} << 0ll;
        // The table already holds order 40 and the back-end answers the opening with 41. Ending on
        // 41 shows that the new order became current and not the one found by the probe.
        QTest::newRow("in use 12 minutes: another order, forced")
            << "using" << 40ll << 12 << another << true << QStringList{kUsing, kOpen} << post << 41ll;
        QTest::newRow("another order, diners dialog dismissed")
            << "using" << 40ll << 12 << another << false << QStringList{kUsing, kOpen} << QStringList{} << 0ll;
        QTest::newRow("free: opened") << "enable" << 0ll << -1 << none << true << QStringList{kOpen} << post << 41ll;
        QTest::newRow("free: diners dialog dismissed")
            << "enable" << 0ll << -1 << none << false << QStringList{kOpen} << QStringList{} << 0ll;
    }
    void tapOnATable()
    {
        QFETCH(QString, listed);
        QFETCH(qint64, activeOrder);
        QFETCH(int, minutes);
        QFETCH(QVariant, choice);
        QFETCH(bool, openConfirmed);
        QFETCH(QStringList, dialogs);
        QFETCH(QStringList, writes);
        QFETCH(qint64, current);

        PageRig rig;
        // The workbench starts with the tapped row without minutes. The minutes come in with the
        // row that the probe reloads, so a decision based on the stale listed row would fail the
        // rows that expect a question.
        rig.begin(QJsonArray{tableRow(listed, -1)});
        rig.queueProbe(activeOrder, QJsonArray{tableRow(activeOrder ? "using" : "enable", minutes)});
        // Both dialogs get a script in every row, even where they should not open. An unexpected
        // dialog is then answered at once and shows up as a difference in requestedTypes(),
        // instead of leaving the flow waiting.
        if (choice.isValid())
            rig.script.answer(kUsing, choice);
        else
            rig.script.answerNone(kUsing);
        if (openConfirmed)
            rig.script.answer(kOpen, openAnswer(3, QStringLiteral("靠窗")));
        else
            rig.script.answerNone(kOpen);
        // Queued for every row, although the rows without a write leave it untouched. The writes()
        // comparison below tells whether it was used.
        rig.backend.enqueue("POST", PosPaths::orders, FakeAnswer::ok(PosJson::order(41)));

        RUN(rig.page->workbench()->_onTapTable(rig.pos->state().tables.first()));

        QCOMPARE(rig.script.requestedTypes(), dialogs);
        QCOMPARE(rig.writes(), writes);
        QCOMPARE(rig.currentOrder(), current);
        // The table-in-use question comes before the diners dialog in every row that has it, so it
        // is request 0. It must show the reloaded minutes and the order found by the probe, for
        // instance 12 minutes and order 40.
        if (dialogs.contains(kUsing)) {
            const QVariant asked = rig.requestProperty(0, "occupiedMinutes");
            QCOMPARE(asked.isNull(), minutes < 0);
            if (minutes >= 0)
                QCOMPARE(asked.toInt(), minutes);
            QCOMPARE(rig.requestProperty(0, "order").value<DishOrder>().id, activeOrder);
        }
        if (!writes.isEmpty()) {
            // The reloaded row (its lock version) is what opens; a further order is forced.
            const QJsonObject body = rig.backend.requests().at(rig.log().indexOf("POST /dish_orders")).json();
            // The 3 and the remark come from the scripted diners answer. In the 12-minute row
            // force_new is true and no lock version is sent; for the free table it is the reverse,
            // so the back-end can refuse when the table has changed since it was read.
            QCOMPARE(body.value("people_count").toInt(), 3);
            QCOMPARE(body.value("remark").toString(), QStringLiteral("靠窗"));
            QCOMPARE(body.value("force_new").toBool(), activeOrder != 0);
            QCOMPARE(body.contains("lock_version"), activeOrder == 0);
        }
    }

    // The back-end says the table has an order after all: probe again and always ask.
    void occupiedOnOpeningProbesAgainAndAsks_data()
    {
        // All three rows start with a table that looks free and differ only in the answer to the
        // question. Cancel still shows one write, because the first opening had already been sent
        // when the back-end refused it.
        QTest::addColumn<QVariant>("choice");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<qint64>("current");
        QTest::newRow("continue the other desk's order")
            << QVariant(int(UsingTableChoice::continueExisting)) << QStringList{kOpen, kUsing}
            << QStringList{"POST /dish_orders"} << 50ll;
        QTest::newRow("open another one, forced")
            << QVariant(int(UsingTableChoice::createNew)) << QStringList{kOpen, kUsing, kOpen}
            << QStringList{"POST /dish_orders", "POST /dish_orders"} << 41ll;
        QTest::newRow("cancel") << QVariant(int(UsingTableChoice::cancel)) << QStringList{kOpen, kUsing}
                                << QStringList{"POST /dish_orders"} << 0ll;
    }
    void occupiedOnOpeningProbesAgainAndAsks()
    {
        QFETCH(QVariant, choice);
        QFETCH(QStringList, dialogs);
        QFETCH(QStringList, writes);
        QFETCH(qint64, current);

        // Answers for the same method and path are used up in the order they are queued, so this
        // order tells the story: an empty probe, a refused opening, a probe that finds order 50,
        // and a second opening answered with 41.
        PageRig rig;
        rig.begin(QJsonArray{tableRow("enable", -1)});
        rig.queueProbe(0, QJsonArray{tableRow("enable", -1)});
        // Code 2 is the refusal that sends the flow back to probing. Code 1, used elsewhere in
        // these tests, ends a flow with the back-end's message instead.
        rig.backend.enqueue("POST", PosPaths::orders, FakeAnswer::envelope(2, "桌台已有订单"));
        // The second probe finds an order of 1 minute: it still asks.
        rig.queueProbe(50, QJsonArray{tableRow("using", 1)});
        rig.backend.enqueue("POST", PosPaths::orders, FakeAnswer::ok(PosJson::order(41)));
        // Two answers are queued because the row that opens another order sees the diners dialog
        // twice. The other two rows stop after the question and leave the second one unused.
        rig.script.answer(kOpen, openAnswer(2, QString()));
        rig.script.answer(kOpen, openAnswer(2, QString()));
        rig.script.answer(kUsing, choice);

        RUN(rig.page->workbench()->_onTapTable(rig.pos->state().tables.first()));

        QCOMPARE(rig.script.requestedTypes(), dialogs);
        QCOMPARE(rig.writes(), writes);
        QCOMPARE(rig.currentOrder(), current);
        // lastIndexOf picks the second of the two openings, as the first was sent before the page
        // knew about the other order. Comparing with QJsonValue(true) demands a real boolean, so a
        // missing key or the number 1 would fail.
        if (writes.size() == 2)
            QCOMPARE(rig.backend.requests().at(rig.log().lastIndexOf("POST /dish_orders")).json().value("force_new"),
                     QJsonValue(true));
    }

    // Refusals before anything is sent.
    void tapRefusals_data()
    {
        // A null permissions value signs in with every right, so the first row can be refused for
        // the table's status alone. It expects an empty log, as a disabled table is turned away
        // before the probe. The second row does read: an order on the table could still be taken
        // over, so the right to open is checked only once the probe has found none.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QJsonValue>("permissions");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("disabled table") << "disable" << QJsonValue() << QStringLiteral("「A1」已停用") << QStringList{};
        QTest::newRow("free table without the right to open")
            << "enable" << QJsonValue(QJsonArray{"dish_order.read"}) << permissionLockReason("dish_order.create")
            << QStringList{"GET /dish_orders", "GET /dining_tables"};
    }
    void tapRefusals()
    {
        QFETCH(QString, status);
        QFETCH(QJsonValue, permissions);
        QFETCH(QString, said);
        QFETCH(QStringList, requests);
        PageRig rig;
        rig.begin(QJsonArray{tableRow(status, -1)}, permissions);
        // The probe's answers are queued for the disabled table too. If the page did probe it, the
        // flow would run normally and the extra requests would show in the log comparison.
        rig.queueProbe(0, QJsonArray{tableRow(status, -1)});

        RUN(rig.page->workbench()->_onTapTable(rig.pos->state().tables.first()));

        QCOMPARE(rig.said(), said);
        QCOMPARE(rig.log(), requests);
        QVERIFY(rig.script.requests().isEmpty());
    }

    // A failed probe ends the tap with the workbench's message; a page gone meanwhile opens nothing.
    void probeFailureOrPageGoneStops()
    {
        PageRig rig;
        rig.begin(QJsonArray{tableRow("enable", -1)});
        // Only the first read of the probe gets an answer here, and it is a failure. The flow has
        // to stop there, say the message and open no dialog.
        rig.backend.enqueue("GET", PosPaths::orders, FakeAnswer::envelope(1, "查询失败"));
        RUN(rig.page->workbench()->_onTapTable(rig.pos->state().tables.first()));
        QCOMPARE(rig.said(), QStringLiteral("查询失败"));
        QVERIFY(rig.script.requests().isEmpty());

        rig.queueProbe(0, QJsonArray{tableRow("enable", -1)});
        // The coroutine runs until its first wait and then returns the task, so the probe is under
        // way when the next line hides the page. finish() drives the rest, and the flow has to
        // notice on resuming that the page has gone. The task is kept in a variable because it
        // must live until then.
        auto running = rig.page->workbench()->_onTapTable(rig.pos->state().tables.first());
        rig.page->setShown(false);
        finish(std::move(running));
        QVERIFY(rig.script.requests().isEmpty());
    }

    // Without a chosen sub-shop in a shop with several, opening asks for it first.
    void subShopIsAskedBeforeOpening_data()
    {
        // The first row is the one that reaches the diners dialog. The other two stop at the
        // sub-shop question, one because it was dismissed and one because the back-end refused the
        // switch, and only the refusal has anything to say.
        QTest::addColumn<QList<qint64>>("subShops");
        QTest::addColumn<QVariant>("pick"); // invalid: dismissed
        QTest::addColumn<FakeAnswer>("switchAnswer");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("two sub-shops: asked, switched, reloaded, then the diners dialog")
            << QList<qint64>{21, 22} << QVariant(22) << FakeAnswer::ok() << QStringList{kPickSubShop, kOpen}
            << QString() << true;
        QTest::newRow("two sub-shops, question dismissed: nothing opens")
            << QList<qint64>{21, 22} << QVariant() << FakeAnswer::ok() << QStringList{kPickSubShop} << QString()
            << false;
        QTest::newRow("switch refused: its message, nothing opens")
            << QList<qint64>{21, 22} << QVariant(22) << FakeAnswer::envelope(1, "门店已停业")
            << QStringList{kPickSubShop} << QStringLiteral("门店已停业") << false;
    }
    void subShopIsAskedBeforeOpening()
    {
        QFETCH(QList<qint64>, subShops);
        QFETCH(QVariant, pick);
        QFETCH(FakeAnswer, switchAnswer);
        QFETCH(QStringList, dialogs);
        QFETCH(QString, said);
        QFETCH(bool, reloaded);

        PageRig rig;
        // The third argument is a null sub-shop, so the session signs in with none chosen while
        // the list offers 21 and 22. That combination is what brings up the question.
        rig.begin(QJsonArray{}, QJsonValue::Null, QJsonValue::Null, subShops);
        if (pick.isValid())
            rig.script.answer(kPickSubShop, pick);
        else
            rig.script.answerNone(kPickSubShop);
        // The diners dialog is put away even in the row that reaches it, so no order is sent in
        // any row. The test is about what happens before the opening.
        rig.script.answerNone(kOpen);
        // A successful switch reads the session's profile, shops and sub-shops again and then
        // loads the workbench anew, so answers for both are queued. The new profile names sub-shop
        // 22, the one picked.
        rig.backend.enqueue("POST", kSwitchSubShop, switchAnswer);
        rig.backend.enqueue("GET", kProfile, FakeAnswer::ok(profile(QJsonValue::Null, QJsonObject{{"id", 22}})));
        rig.backend.enqueue("GET", kShops, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", kSubShops, subShopList(subShops));
        rig.queueBoot();

        RUN(rig.page->workbench()->_openPickup());

        QCOMPARE(rig.script.requestedTypes(), dialogs);
        QCOMPARE(rig.said(), said);
        // A read of the dishes serves as the sign of a full reload. The load done by begin() is
        // not in this count, so 1 means the switch caused it and 0 means the workbench kept its
        // data.
        QCOMPARE(rig.backend.count("GET", PosPaths::dishes) == 1, reloaded);
        QCOMPARE(rig.backend.count("POST", PosPaths::orders), 0);
        // When a sub-shop was picked, the switch is the first request of all, before any reload or
        // order.
        if (pick.isValid())
            QCOMPARE(rig.backend.requests().at(0).json().value("sub_shop_id").toInt(), 22);
    }

    void oneSubShopAsksNothing()
    {
        // The shop has one sub-shop, 11, and it is already the current one. The order request is
        // therefore request 0: a takeaway has no table to probe, and no sub-shop question comes
        // first.
        PageRig rig;
        rig.begin(QJsonArray{}, QJsonValue::Null, QJsonObject{{"id", 11}}, {11});
        // Zero people is a valid answer here, as a takeaway seats nobody. The pick-up number A007
        // comes back with the created order and has to appear in the message, so the message is
        // built from the answer and not from the dialog.
        rig.script.answer(kOpen, openAnswer(0, QStringLiteral("打包")));
        rig.backend.enqueue("POST", PosPaths::orders, FakeAnswer::ok(PosJson::order(70, {{"pickup_no", "A007"}})));
        RUN(rig.page->workbench()->_openPickup());
        QCOMPARE(rig.script.requestedTypes(), QStringList{kOpen});
        QCOMPARE(rig.requestProperty(0, "variant").toInt(), int(TableOrderDialogModel::Pickup));
        QCOMPARE(rig.backend.requests().at(0).json().value("remark").toString(), QStringLiteral("打包"));
        QCOMPARE(rig.currentOrder(), 70);
        QCOMPARE(rig.said(), QStringLiteral("外带单已开，取餐号 A007"));
    }

    // The confirmations of the order's handlers: their texts, and only a yes sends.
    void confirmations_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QJsonObject>("order");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("danger");
        QTest::addColumn<QString>("write");

        // This base order is pending and sits at table A1. Rows that need another state change
        // just the fields concerned, so each row shows what its text depends on.
        const QJsonObject hall = PosJson::order(40);
        QTest::newRow("send to the kitchen") << "confirm" << hall << "下单送厨"
                                             << "「A1」的菜品将下到后厨并扣减库存，确认吗？"
                                             << "确认" << false << "POST /dish_orders/40/confirm";
        QTest::newRow("void") << "void" << hall << "作废整单"
                              << "「A1」本单菜品将全部作废，已扣减的库存会一并返还，桌台释放。\n\n"
                                 "作废后订单不计入营收且无法恢复。钱已收的话请先在「收款记录」里撤销收款。"
                              << "确认作废" << true << "POST /dish_orders/40/cancel";
        QTest::newRow("check out a dine-in order, nothing owed")
            << "checkout" << PosJson::with(hall, {{"status", "confirmed"}}) << "结账"
            << "确认结账并释放「A1」？"
            << "确认" << false << "POST /dish_orders/40/checkout";
        // Without a table there is nothing to release, so the text names the pick-up number
        // instead. The order is still pending, which adds the warning that unsent dishes go to the
        // kitchen along with the checkout.
        QTest::newRow("check out a pending takeaway order")
            << "checkout"
            << PosJson::with(hall, {{"order_type", "pickup"},
                                    {"dining_table_id", QJsonValue()},
                                    {"dining_table_name", ""},
                                    {"pickup_no", "A012"}})
            << "结账"
            << "未下单的菜会一并下单送厨并打印，确认结账？外带单结账后从当前单移出（取餐号 A012）"
            << "确认" << false << "POST /dish_orders/40/checkout";
        // The 30 still owed would normally refuse the checkout, as the test of money owed shows.
        // With the room charge set the amount will be settled there, so the normal question is
        // asked.
        QTest::newRow("owed but charged to a room asks")
            << "checkout" << PosJson::with(hall, {{"status", "confirmed"}, {"not_pay", 30}, {"charge_to_room", true}})
            << "结账"
            << "确认结账并释放「A1」？"
            << "确认" << false << "POST /dish_orders/40/checkout";
        // The order has taken 100.00 against a total of 27.00, so the text has to name the
        // difference of 73.00. It warns but does not block: a yes still checks out.
        QTest::newRow("collected over the total says how much before it asks")
            << "checkout"
            << PosJson::with(hall, {{"status", "confirmed"}, {"total_fee", 27}, {"paid_amount", 100}, {"not_pay", 0}})
            << "结账"
            << "这一单已收 ¥100.00，比应收 ¥27.00 多收 ¥73.00，请先退给顾客或核对收款记录。确认结账并释放「A1」？"
            << "确认" << false << "POST /dish_orders/40/checkout";
        QTest::newRow("return a line") << "cancelItem" << PosJson::with(hall, {{"status", "confirmed"}}) << "退菜"
                                       << "「红烧肉」将退掉并返还库存，确认吗？"
                                       << "确认" << false << "POST /dish_order_items/7/cancel";
    }
    void confirmations()
    {
        QFETCH(QString, handler);
        QFETCH(QJsonObject, order);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, button);
        QFETCH(bool, danger);
        QFETCH(QString, write);

        // Each row runs twice on a fresh rig, first answering no and then yes. The question must
        // look the same both times, and the write may follow only the yes.
        for (const bool yes : {false, true}) {
            PageRig rig;
            rig.begin();
            // Every order gets one line with id 7, which the return row needs for its path and its
            // text. The insert replaces the key, so the second pass of the loop does not add a
            // second line.
            order.insert("dish_order_items",
                         QJsonArray{QJsonObject{{"id", 7}, {"dish_name", "红烧肉"}, {"status", "cooking"}}});
            rig.adopt(order);
            rig.script.answer(kConfirm, yes);
            rig.backend.enqueue("GET", PosPaths::order(40), FakeAnswer::ok(order));
            rig.backend.enqueue("POST", PosPaths::item(7, "/cancel"), FakeAnswer::ok(QJsonObject{}));
            rig.backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{}));
            // This is a copy, taken before the flow starts. The flow reloads the order and
            // replaces the state that the line came from, so a reference into it could dangle.
            const DishOrderItem line = rig.pos->state().order->dishOrderItems.first();
            if (handler == "confirm")
                RUN(rig.page->workbench()->_confirm());
            else if (handler == "void")
                RUN(rig.page->workbench()->_voidOrder());
            else if (handler == "checkout")
                RUN(rig.page->workbench()->_checkout());
            else
                RUN(rig.page->workbench()->_cancelItem(line));

            QCOMPARE(rig.script.requestedTypes(), QStringList{kConfirm});
            QCOMPARE(rig.requestProperty(0, "title").toString(), title);
            QCOMPARE(rig.requestProperty(0, "message").toString(), message);
            QCOMPARE(rig.requestProperty(0, "confirmText").toString(), button);
            QCOMPARE(rig.requestProperty(0, "danger").toBool(), danger);
            // After a no the list is empty; after a yes it holds exactly the row's one write, so a
            // duplicated or additional request would fail as well.
            QCOMPARE(rig.writes(), yes ? QStringList{write} : QStringList{});
        }
    }

    // Money still owed: the refusal names the amount and nothing is asked or sent.
    void checkoutWithMoneyOwedRefuses()
    {
        // One cent is the smallest amount that can be owed, so this row also guards against
        // rounding the debt away. The log must be empty, reads included: the refusal is decided
        // from the order already on screen.
        PageRig rig;
        rig.begin();
        rig.adopt(PosJson::order(40, {{"status", "confirmed"}, {"not_pay", 0.01}}));
        RUN(rig.page->workbench()->_checkout());
        QCOMPARE(rig.said(), QStringLiteral("还有 ¥0.01 未收，请先点「收款」"));
        QVERIFY(rig.script.requests().isEmpty());
        QVERIFY(rig.log().isEmpty());
    }

    // The order's dialogs get the order's values, and their answers go to the workbench.
    void orderInfoAndSwitchTable()
    {
        PageRig rig;
        // The three tables cover the cases for the switch: 3 is the order's own, 5 is free and 6
        // is disabled.
        rig.begin(QJsonArray{tableRow("using", 3), PosJson::table(5, "B2"), PosJson::table(6, "B3", "disable")});
        rig.adopt(PosJson::order(40, {{"people_count", 4}, {"remark", "靠窗"}}));
        rig.script.answer(kOpen, openAnswer(6, QStringLiteral("加两位")));
        rig.backend.enqueue("GET", PosPaths::order(40), FakeAnswer::ok(PosJson::order(40, {{"people_count", 6}})));
        RUN(rig.page->workbench()->_editInfo());
        // The dialog opens with the order's present values, 4 people and its remark. The 6 and the
        // new remark sent below can then only have come from the dialog's answer.
        QCOMPARE(rig.requestProperty(0, "variant").toInt(), int(TableOrderDialogModel::EditInfo));
        QCOMPARE(rig.requestProperty(0, "initialPeople").toInt(), 4);
        QCOMPARE(rig.requestProperty(0, "initialRemark").toString(), QStringLiteral("靠窗"));
        QCOMPARE(rig.writes(), QStringList{"PUT /dish_orders/40"});
        const QJsonObject info = rig.backend.requests().at(0).json();
        QCOMPARE(info.value("people_count").toInt(), 6);
        QCOMPARE(info.value("remark").toString(), QStringLiteral("加两位"));

        // Only an offered table is taken: the disabled one is refused even if answered.
        rig.backend.clear();
        // The script can answer with a table that a cashier could not choose on screen. The page
        // therefore has to check the id itself before sending, and table 6 must lead to no write.
        rig.script.answer(QStringLiteral("SwitchTableDialog"), 6);
        RUN(rig.page->workbench()->_switchTable());
        QVERIFY(rig.writes().isEmpty());
        rig.script.answer(QStringLiteral("SwitchTableDialog"), 5);
        rig.backend.enqueue("GET", PosPaths::order(40), FakeAnswer::ok(PosJson::order(40, {{"dining_table_id", 5}})));
        RUN(rig.page->workbench()->_switchTable());
        // Index 1 is the first switch dialog, since the edit dialog before it was 0; clearing the
        // back-end does not clear the script's requests. The dialog receives all three rows, the
        // disabled one included.
        QCOMPARE(rig.requestProperty(1, "currentTableId").toInt(), 3);
        QCOMPARE(rig.requestProperty(1, "tables").toList().size(), 3);
        QCOMPARE(rig.writes(), QStringList{"POST /dish_orders/40/switch_table"});
    }

    // Two quick taps on a line's minus while the first write runs send one delete and one re-add.
    void secondLineTapWhileBusyDoesNothing()
    {
        PageRig rig;
        rig.begin();
        rig.adopt(PosJson::order(
            40, {{"dish_order_items", QJsonArray{QJsonObject{{"id", 7}, {"dish_id", 2}, {"quantity", 3}}}}}));
        // The delay of 100 ms keeps the first write running while the two other calls come in.
        // With an immediate answer the taps might not overlap at all.
        rig.backend.enqueue("DELETE", PosPaths::item(7), FakeAnswer::ok().after(100));
        rig.backend.enqueue("GET", PosPaths::order(40), FakeAnswer::ok(PosJson::order(40)));
        rig.page->changeQuantity(7, -1);
        rig.page->changeQuantity(7, -1);
        rig.page->removeItem(7);
        // The page's calls start their work and return without a task to wait for, so the test
        // polls until the workbench is free before it compares the writes.
        QTRY_VERIFY(!rig.pos->busy());
        QCOMPARE(rig.writes(), (QStringList{"DELETE /dish_order_items/7", "POST /dish_order_items"}));
    }

    // A tap on a dish: a set meal goes through its sheet (even with option groups), a dish with
    // option groups that still offer a value through the option sheet, anything else is added at
    // once. What a sheet answers is what is sent; a sheet put away, or a page that left while it
    // was open, adds nothing.
    void dishTaps_data()
    {
        QTest::addColumn<QJsonObject>("dish");
        QTest::addColumn<QString>("sheet"); // "" for none
        QTest::addColumn<QVariant>("answer"); // invalid: the sheet is put away
        QTest::addColumn<bool>("leaveMeanwhile"); // the page leaves while the sheet is open
        QTest::addColumn<bool>("added");
        QTest::addColumn<QJsonValue>("values"); // dish_attribute_value_ids sent
        QTest::addColumn<QJsonValue>("picks"); // combo_selections sent

        // An option group with two values, 9 and 10. The second copy differs only in being
        // disabled, and a dish whose groups are all disabled has nothing left to ask.
        const QJsonObject sweetness{{"id", 1},
                                    {"name", "甜度"},
                                    {"dish_attribute_values", QJsonArray{QJsonObject{{"id", 9}, {"name", "少糖"}},
                                                                         QJsonObject{{"id", 10}, {"name", "无糖"}}}}};
        const QJsonObject switchedOff = PosJson::with(sweetness, {{"status", "disable"}});
        const QJsonObject tea = PosJson::with(PosJson::dish(4, "奶茶"), {{"dish_attributes", QJsonArray{sweetness}}});
        // The set meal carries an option group as well, on purpose: its dish type has to win, so
        // the set-meal sheet opens and not the option sheet.
        const QJsonObject meal = PosJson::with(PosJson::dish(3, "午餐套餐"),
                                               {{"dish_type", "combo"}, {"dish_attributes", QJsonArray{sweetness}}});
        const QVariant valuesAnswer = QVariant::fromValue(QList<qint64>{10});
        // Group 5 has two dishes picked and group 6 none. The empty group must still be sent, with
        // an empty dish_ids array, instead of being dropped from the selection.
        const QVariant picksAnswer = QVariant::fromValue(QList<ComboSelection>{{5, {21, 22}}, {6, {}}});
        // A null value in the last two columns means that the key must be absent from the request,
        // not that a JSON null is sent.
        const QJsonValue none;
        const QJsonValue sentValues(QJsonArray{10});
        const QJsonValue sentPicks(QJsonArray{QJsonObject{{"group_id", 5}, {"dish_ids", QJsonArray{21, 22}}},
                                              QJsonObject{{"group_id", 6}, {"dish_ids", QJsonArray{}}}});

        QTest::newRow("plain dish: added at once")
            << PosJson::dish(2, "米饭") << "" << QVariant() << false << true << none << none;
        QTest::newRow("every option group switched off: added at once")
            << PosJson::with(PosJson::dish(4, "奶茶"), {{"dish_attributes", QJsonArray{switchedOff}}}) << ""
            << QVariant() << false << true << none << none;
        QTest::newRow("option sheet answered")
            << tea << "SpecSheet" << valuesAnswer << false << true << sentValues << none;
        QTest::newRow("option sheet put away") << tea << "SpecSheet" << QVariant() << false << false << none << none;
        QTest::newRow("option sheet answered after the page left")
            << tea << "SpecSheet" << valuesAnswer << true << false << none << none;
        QTest::newRow("set-meal sheet answered")
            << meal << "ComboSheet" << picksAnswer << false << true << none << sentPicks;
        QTest::newRow("set-meal sheet put away")
            << meal << "ComboSheet" << QVariant() << false << false << none << none;
        QTest::newRow("set-meal sheet answered after the page left")
            << meal << "ComboSheet" << picksAnswer << true << false << none << none;
    }
    void dishTaps()
    {
        QFETCH(QJsonObject, dish);
        QFETCH(QString, sheet);
        QFETCH(QVariant, answer);
        QFETCH(bool, leaveMeanwhile);
        QFETCH(bool, added);
        QFETCH(QJsonValue, values);
        QFETCH(QJsonValue, picks);
        PageRig rig;
        rig.begin();
        rig.adopt(PosJson::order(40));
        rig.backend.enqueue("GET", PosPaths::order(40), FakeAnswer::ok(PosJson::order(40)));
        // The answer is given by hand from the signal and not queued, so the page can be hidden in
        // the moment between the sheet's opening and its answer. The flow then gets a good answer
        // on a page that has left, and must drop it.
        QObject::connect(&rig.script, &DialogScript::requested, &rig.script, [&](DialogRequest *request) {
            // The sheet is asked for the dish tapped.
            QCOMPARE(request->openedWith("dish").value<Dish>().id, dish.value("id").toInteger());
            if (leaveMeanwhile)
                rig.page->setShown(false);
            if (answer.isValid())
                request->finish(answer);
            else
                request->dismiss();
        });

        RUN(rig.page->workbench()->_onTapDish(Dish::fromJson(dish)));

        QCOMPARE(rig.script.requestedTypes(), sheet.isEmpty() ? QStringList{} : QStringList{sheet});
        QCOMPARE(rig.writes(), added ? QStringList{"POST /dish_order_items"} : QStringList{});
        if (added) {
            const QJsonObject body = rig.backend.requests().at(0).json();
            QCOMPARE(body.value("dish_id").toInteger(), dish.value("id").toInteger());
            // QJsonObject::value() returns Undefined for a missing key, and Undefined is not equal
            // to null. The comparison therefore fails if the page sends the key with a null in it.
            QCOMPARE(body.value("dish_attribute_value_ids"),
                     values.isNull() ? QJsonValue(QJsonValue::Undefined) : values);
            QCOMPARE(body.value("combo_selections"), picks.isNull() ? QJsonValue(QJsonValue::Undefined) : picks);
        }
        // Neither adding a dish nor putting a sheet away says anything, so the history stays empty
        // in all rows.
        QVERIFY(rig.snackBar.history().isEmpty());
    }

    // The held-orders box from the page ("holds", as the top bar and the order pane send it): the
    // list is read again, the box opens over it and the chosen order becomes current; the badge
    // count follows the list. A page that leaves during the read opens no box.
    void heldOrdersFromThePage()
    {
        PageRig rig;
        rig.begin();
        QCOMPARE(rig.page->holdsCount(), 0);
        rig.backend.enqueue("GET", PosPaths::orders, FakeAnswer::ok(QJsonArray{PosJson::order(8), PosJson::order(9)}));
        rig.backend.enqueue("GET", PosPaths::order(9),
                            FakeAnswer::ok(PosJson::order(9, {{"dining_table_name", "B2"}})));
        // Starts at -1 so that a box that never opened cannot be mistaken for a count of 0.
        // Reading the count inside the signal shows that the badge is already up to date when the
        // box appears.
        int countWhenAsked = -1;
        QObject::connect(&rig.script, &DialogScript::requested, &rig.script, [&](DialogRequest *request) {
            countWhenAsked = rig.page->holdsCount();
            // The choice is the second held order, number 9. The page then reads it in full before
            // making it current, which is the second line expected in the log.
            request->finish(QVariant::fromValue(rig.pos->state().holds.at(1)));
        });
        // trigger() starts the flow by its key and hands back no task, so the test polls the
        // current order until the flow has done its work.
        rig.page->trigger(QStringLiteral("holds"));
        QTRY_COMPARE(rig.currentOrder(), 9);
        QCOMPARE(countWhenAsked, 2);
        QCOMPARE(rig.script.requestedTypes(), QStringList{"HoldsBox"});
        QCOMPARE(rig.log(), (QStringList{"GET /dish_orders", "GET /dish_orders/9"}));

        rig.backend.clear();
        // The late answer leaves time to hide the page while the list is being read. The flow is
        // called directly here to get a task that can be run to its end.
        rig.backend.enqueue("GET", PosPaths::orders, FakeAnswer::ok(QJsonArray{}).after(100));
        auto running = rig.page->topBar()->openHolds();
        rig.page->setShown(false);
        RUN(std::move(running));
        // The count drops from 2 to 0 although the page has left: the list is still taken in, and
        // only the opening of the box is given up. The list of dialogs keeps the one box from the
        // first half.
        QCOMPARE(rig.page->holdsCount(), 0);
        QCOMPARE(rig.script.requestedTypes(), QStringList{"HoldsBox"});
    }

    // The shop switch from the page's chip: a refusal shows the back-end's words and keeps the
    // workbench as it was; a switch starts the workbench over and names the new place.
    void switchContextFromThePage_data()
    {
        QTest::addColumn<FakeAnswer>("switchAnswer");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("refused") << FakeAnswer::envelope(1, "无权切换到该门店") << "无权切换到该门店" << false;
        QTest::newRow("switched") << FakeAnswer::ok() << "已切换到「一食堂 · 二号窗口」" << true;
    }
    void switchContextFromThePage()
    {
        QFETCH(FakeAnswer, switchAnswer);
        QFETCH(QString, said);
        QFETCH(bool, reloaded);
        PageRig rig;
        rig.begin(QJsonArray{}, QJsonValue::Null, QJsonObject{{"id", 11}, {"name", "一号窗口"}}, {11, 12});
        // An order is open before the switch, so the end of the test can tell the outcomes apart:
        // 40 is kept after a refusal, and 0 is left after a reload, as the order belongs to the
        // old sub-shop.
        rig.adopt(PosJson::order(40));
        // The 12 in the choice is what has to arrive as sub_shop_id in the first request.
        rig.script.answer(QStringLiteral("SwitchContextDialog"),
                          QVariant::fromValue(SwitchContextChoice{false, std::nullopt, 12}));
        rig.backend.enqueue("POST", kSwitchSubShop, switchAnswer);
        rig.backend.enqueue("GET", kProfile,
                            FakeAnswer::ok(profile(QJsonValue::Null, QJsonObject{{"id", 12}, {"name", "二号窗口"}})));
        rig.backend.enqueue("GET", kShops, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", kSubShops, subShopList({11, 12}));
        rig.queueBoot();

        rig.page->trigger(QStringLiteral("switchContext"));
        // The message and the end of the load are waited for separately, since seeing the message
        // does not prove that the workbench is idle. The checks below need both.
        QTRY_COMPARE(rig.said(), said);
        QTRY_VERIFY(!rig.pos->busy() && !rig.pos->booting());
        QCOMPARE(rig.script.requestedTypes(), QStringList{"SwitchContextDialog"});
        QCOMPARE(rig.backend.requests().at(0).json().value("sub_shop_id").toInt(), 12);
        QCOMPARE(rig.backend.count("GET", PosPaths::dishes), reloaded ? 1 : 0);
        QCOMPARE(rig.currentOrder(), reloaded ? 0 : 40);
    }

    // The workbench's message shows once per raise, the same text twice too, and is cleared.
    void toastsAreRelayed()
    {
        PageRig rig;
        rig.begin();
        // Two failures with the same text, one after the other. A relay that reacted to a change
        // of text would show the second one not at all, so the history must hold it twice.
        rig.backend.enqueue("GET", PosPaths::tables, FakeAnswer::envelope(1, "桌台读取失败"));
        rig.backend.enqueue("GET", PosPaths::tables, FakeAnswer::envelope(1, "桌台读取失败"));
        finish(rig.pos->tables().refreshTables());
        finish(rig.pos->tables().refreshTables());
        QCOMPARE(rig.snackBar.history(), (QStringList{"桌台读取失败", "桌台读取失败"}));
        // The page takes the message out of the state once it is shown. Left there, it could
        // appear again with the next unrelated state change.
        QVERIFY(!rig.pos->state().toast);
    }

    // A resume re-reads the tables and the held orders, never the current order.
    void resumeRereadsTablesAndHolds()
    {
        PageRig rig;
        rig.begin();
        rig.adopt(PosJson::order(40));
        // The order on screen may hold work in progress, so the expected requests do not include a
        // read of order 40. Exactly two reads are waited for.
        rig.page->resumed();
        QTRY_VERIFY(!rig.pos->busy());
        QTRY_COMPARE(rig.backend.requests().size(), 2);
        QStringList got = rig.log();
        // The two reads may leave in either order, so the log is sorted before it is compared.
        got.sort();
        QCOMPARE(got, (QStringList{"GET /dining_tables", "GET /dish_orders"}));
        QCOMPARE(rig.backend.requests().at(got.indexOf("GET /dish_orders")).rawQuery.contains("dining_table"), false);
    }

    // The panes are made behind the spinner while the page's first load runs (once its reads
    // have left, a turn of the event loop after they were asked for) and stay when it is in; a
    // later load takes them down until it is in, as a reload always did.
    void panesAreMadeWhileTheFirstLoadRuns()
    {
        // This test does not call begin(), which would finish the load before the page exists. The
        // answers come 300 ms late, so the page can be looked at while the load is still running.
        PageRig rig;
        // The first load's answers come late.
        for (const QString &path : {PosPaths::tableCategories, PosPaths::dishCategories, PosPaths::tables,
                                    PosPaths::dishes, PosPaths::orders})
            rig.backend.enqueue("GET", path, FakeAnswer::ok(QJsonArray{}).after(300));
        rig.backend.enqueue("GET", PosPaths::features, FakeAnswer::ok(QJsonObject{}).after(300));
        // Constructing the workbench starts its first load by itself: it is booting as soon as the
        // page is built over it. The answers above therefore have to be queued before this line.
        rig.pos = std::make_unique<PosNotifier>(rig.repositories());
        rig.page = std::make_unique<PosPageController>(rig.pos.get(), &rig.sessionHolder, &rig.snackBar);
        // The spy is attached before the event loop turns. The panes are made on a later turn, so
        // the signal cannot slip past it.
        QSignalSpy made(rig.page.get(), &PosPageController::panesMadeChanged);
        QVERIFY(rig.page->booting());
        QVERIFY(!rig.page->panesMade());
        QTRY_VERIFY(rig.page->panesMade());
        // Still booting after the panes exist: this is the check that they were made behind the
        // spinner and not when the data arrived. The end of the load must then cause no further
        // change, so the spy stays at 1.
        QVERIFY(rig.page->booting());
        rig.waitBooted();
        QVERIFY(rig.page->panesMade());
        QCOMPARE(made.count(), 1);

        rig.queueBoot();
        // boot() runs up to its first wait before it returns, so the spinner is up and the panes
        // are gone on the very next line, without any turn of the event loop.
        QCoro::Task<> reload = rig.pos->boot();
        QVERIFY(rig.page->booting());
        QVERIFY(!rig.page->panesMade());
        finish(std::move(reload));
        QVERIFY(rig.page->panesMade());
        // One signal from the first load, one when the reload took the panes down and one when it
        // put them back make 3.
        QCOMPARE(made.count(), 3);
    }

    // The network's return reloads everything (spinner meanwhile) and then says so for 4 s.
    void networkReturnReloadsThenSaysSo()
    {
        PageRig rig;
        rig.begin();
        rig.queueBoot();
        bool sawBooting = false;
        // The load is over by the time the flow has ended, so the flag collects with |= whether
        // booting was true at some moment in between. Looking at the end alone would show nothing.
        QObject::connect(rig.pos.get(), &PosNotifier::stateChanged, [&] { sawBooting |= rig.pos->booting(); });
        RUN(rig.page->workbench()->_onNetworkRestored());
        QVERIFY(sawBooting);
        QCOMPARE(rig.backend.count("GET", PosPaths::dishes), 1);
        QCOMPARE(rig.said(), QStringLiteral("网络已恢复，数据已刷新，请确认断网期间的操作"));
        // The fake clock decides the time, so the limit can be tested to the millisecond: the
        // message is there at 3999 and gone at 4000, without the test waiting for it.
        rig.clock.advance(3999);
        QVERIFY(rig.snackBar.showing());
        rig.clock.advance(1);
        QVERIFY(!rig.snackBar.showing());

        // Not shown any more: nothing is reloaded.
        rig.backend.clear();
        rig.page->setShown(false);
        RUN(rig.page->workbench()->_onNetworkRestored());
        QVERIFY(rig.log().isEmpty());
    }

    void logoutAsksFirst()
    {
        // The first question is answered no and must leave the session signed in. The second, on
        // the same rig, is answered yes and ends it. The logout's answer is queued only after the
        // no.
        PageRig rig;
        rig.begin();
        rig.script.answer(kConfirm, false);
        RUN(rig.page->workbench()->_logout());
        QVERIFY(rig.sessionHolder.state().admin);
        rig.script.answer(kConfirm, true);
        rig.backend.enqueue("POST", kLogout, FakeAnswer::ok());
        RUN(rig.page->workbench()->_logout());
        // Index 1 is the second question, the one answered yes.
        QCOMPARE(rig.requestProperty(1, "title").toString(), QStringLiteral("退出登录"));
        QCOMPARE(rig.requestProperty(1, "message").toString(), QStringLiteral("确认退出当前账号？"));
        QVERIFY(!rig.sessionHolder.state().admin);
    }

    // The member flows from the page: the member chosen in the picker is attached to the current
    // order, and removing it is asked first; nothing is sent when the cashier closes the picker or
    // says no, nor when the page leaves while the picker or the question is open.
    void memberFlowsFromThePage_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QVariant>("answer"); // none when invalid
        QTest::addColumn<bool>("pageLeaves");
        QTest::addColumn<QStringList>("writes");

        // Built from JSON like a member read from the back-end, so the picker's answer has the
        // same type and fields as a real choice.
        const QVariant member =
            QVariant::fromValue(CanteenMember::fromJson(QJsonObject{{"id", 501}, {"nick_name", "阿明"}}));
        const QStringList attached{"POST /dish_orders/40/attach_member"};
        const QStringList detached{"POST /dish_orders/40/detach_member"};
        QTest::newRow("attach the member chosen") << "attachMember"
                                                  << "MemberPickerDialog" << member << false << attached;
        QTest::newRow("picker closed") << "attachMember"
                                       << "MemberPickerDialog" << QVariant() << false << QStringList{};
        QTest::newRow("page left while picking") << "attachMember"
                                                 << "MemberPickerDialog" << member << true << QStringList{};
        QTest::newRow("detach, yes") << "detachMember" << kConfirm << QVariant(true) << false << detached;
        QTest::newRow("detach, no") << "detachMember" << kConfirm << QVariant(false) << false << QStringList{};
        QTest::newRow("page left while asking")
            << "detachMember" << kConfirm << QVariant(true) << true << QStringList{};
    }
    void memberFlowsFromThePage()
    {
        QFETCH(QString, key);
        QFETCH(QString, dialog);
        QFETCH(QVariant, answer);
        QFETCH(bool, pageLeaves);
        QFETCH(QStringList, writes);

        PageRig rig;
        rig.begin();
        // The order starts with a member on it, because the detach rows need somebody to remove.
        // The attach rows use the same order.
        rig.adopt(PosJson::order(40, {{"member", QJsonObject{{"id", 501}, {"nick_name", "阿明"}}}}));
        // Answers for both writes and for the re-read are queued in every row. Where nothing
        // should be sent, a stray request would succeed and show up in writes().
        rig.backend.enqueue("POST", PosPaths::order(40, "/attach_member"),
                            FakeAnswer::ok(QJsonObject{{"eligible", true}, {"member_name", "阿明"}}));
        rig.backend.enqueue("POST", PosPaths::order(40, "/detach_member"), FakeAnswer::ok());
        rig.backend.enqueue("GET", PosPaths::order(40), FakeAnswer::ok(PosJson::order(40)));
        if (answer.isValid())
            rig.script.answer(dialog, answer);
        else
            rig.script.answerNone(dialog);
        // The page is hidden at the moment the dialog is requested, and the scripted answer still
        // comes. The rows with a chosen member or a yes thus check that a valid answer is ignored
        // once the page has left.
        if (pageLeaves)
            QObject::connect(&rig.script, &DialogScript::requested, &rig.script,
                             [&rig](DialogRequest *) { rig.page->setShown(false); });

        if (key == "attachMember")
            RUN(rig.page->members()->attachMember());
        else
            RUN(rig.page->members()->detachMember());
        QCOMPARE(rig.script.requestedTypes(), QStringList{dialog});
        if (dialog == kConfirm)
            QCOMPARE(rig.requestProperty(0, "title").toString(), QStringLiteral("摘除会员"));
        QCOMPARE(rig.writes(), writes);
    }

    // A flow the page started that meets an unreadable answer nothing on its way caught: the
    // cashier reads its message, it does not end in the log alone.
    void anUnreadableAnswerAFlowLetPassIsSaid()
    {
        PageRig rig;
        rig.begin();
        // The flow gets a context of its own over the rig's workbench, session and snack bar, with
        // a check that answers yes throughout, so it is not stopped for a page that has left. The
        // context is declared before the flows that point to it and so outlives them.
        PageFlowContext context(rig.pos.get(), &rig.sessionHolder, &rig.snackBar, [] { return true; });
        UnreadableFlows flows(&context);
        // trigger() returns true because the key is known, and it returns no task. The exception
        // therefore has no caller to reach, and the snack bar is the place where the test can see
        // it, a little later.
        QVERIFY(flows.trigger(QStringLiteral("unreadable")));
        QTRY_COMPARE(rig.said(), QStringLiteral("订单列表无法识别"));
    }

    // An action that moves money or voids asks its right itself, before its flow runs, whatever
    // the button's greying: without the right nothing is sent, nothing opens and the refusal is
    // said; with it the flow goes on.
    void moneyActionsAskTheirRight_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("right");
        // Most of these actions change the order and share this right. Refund and voucher have
        // rights of their own, so a check for the wrong one would fail their rows.
        const QString update = QStringLiteral("dish_order.update");
        QTest::newRow("pay") << "pay" << update;
        QTest::newRow("order discount") << "orderDiscount" << update;
        QTest::newRow("refund") << "refund" << QStringLiteral("dish_order.refund");
        QTest::newRow("void") << "voidOrder" << update;
        QTest::newRow("card charge") << "chargeCard" << update;
        QTest::newRow("coupon") << "redeemCoupon" << update;
        QTest::newRow("points") << "deductPoints" << update;
        QTest::newRow("room charge") << "roomCharge" << update;
        QTest::newRow("voucher") << "redeemVoucher" << QStringLiteral("redemption_record.create");
    }
    void moneyActionsAskTheirRight()
    {
        QFETCH(QString, key);
        QFETCH(QString, right);
        // The first pass lacks the right and the second has it. The read right is granted both
        // times, so the refusal can only be about the right in question.
        for (const bool granted : {false, true}) {
            PageRig rig;
            QJsonArray permissions{"dish_order.read"};
            if (granted)
                permissions.append(right);
            rig.begin({}, permissions);
            // The order is made so that the actions have something to work on: confirmed, 20 of 50
            // paid, 30 still owed, and with a member attached. Otherwise a flow might stop for
            // another reason and hide the check of the right.
            rig.adopt(PosJson::order(40, {{"status", "confirmed"},
                                          {"total_fee", 50},
                                          {"paid_amount", 20},
                                          {"not_pay", 30},
                                          {"member", QJsonObject{{"id", 8}, {"name", "王五"}}}}));
            rig.backend.clear();
            // The key belongs to one of three areas, and the loop finds the one that lists it. A
            // key that none of them lists fails at the QVERIFY below, before the pointer is used.
            PageFlows *flows = nullptr;
            for (PageFlows *area :
                 QList<PageFlows *>{rig.page->workbench(), rig.page->payments(), rig.page->orderFeatures()})
                if (area->keys().contains(key))
                    flows = area;
            QVERIFY(flows);
            auto run = startTask(flows->run(key));
            if (!granted) {
                // The refusal needs no answer from anywhere, so the flow has to be over as soon as
                // it was started, with no exception, request or dialog.
                QVERIFY(run->done);
                QVERIFY(!run->error);
                QCOMPARE(rig.log(), QStringList());
                QCOMPARE(rig.script.requestedTypes(), QStringList());
                QCOMPARE(rig.said(), permissionLockReason(right));
                continue;
            }
            // With the right, going on can show in three ways: the flow ends, a dialog opens or a
            // request leaves. The test waits for the first of them and then checks that the
            // refusal was not what was said.
            QTRY_VERIFY_WITH_TIMEOUT(run->done || !rig.script.requests().isEmpty() || !rig.log().isEmpty(), 5000);
            QVERIFY(rig.said() != permissionLockReason(right));
            // A flow may open one dialog after another, so whatever is pending is dismissed until
            // the flow ends. The rig is destroyed after this pass, and a flow still waiting would
            // be left with pointers to it.
            while (!run->done) {
                if (DialogRequest *open = rig.script.pending())
                    open->dismiss();
                QTest::qWait(10);
            }
        }
    }

    // The "营业" menu: the daily report and the shift sheet open only with their read permission;
    // without it the refusal is said and nothing opens.
    void reportFlowsFromThePage_data()
    {
        // Each refusal row grants the other report's read permission. That shows the two rights
        // are kept apart, and that holding one does not open both sheets.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("permissions"); // all when null
        QTest::addColumn<QString>("said");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("daily report") << "dailyReport" << QJsonValue() << QString() << QStringList{"DailyReportSheet"};
        QTest::newRow("daily report without report.read")
            << "dailyReport" << QJsonValue(QJsonArray{"canteen_shift.read"}) << permissionLockReason("report.read")
            << QStringList{};
        QTest::newRow("shift") << "shift" << QJsonValue() << QString() << QStringList{"ShiftSheet"};
        QTest::newRow("shift without canteen_shift.read")
            << "shift" << QJsonValue(QJsonArray{"report.read"}) << permissionLockReason("canteen_shift.read")
            << QStringList{};
    }
    void reportFlowsFromThePage()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, permissions);
        QFETCH(QString, said);
        QFETCH(QStringList, opened);

        PageRig rig;
        rig.begin({}, permissions);
        // Both answers and both dismissals are set up in every row, so a sheet opened by mistake
        // would run through and appear in requestedTypes().
        rig.backend.enqueue("GET", PosPaths::dailyReport,
                            FakeAnswer::ok(QJsonObject{{"date", "2026-12-15"}, {"summary", QJsonObject{}}}));
        rig.backend.enqueue("GET", PosPaths::currentShift, FakeAnswer::ok(QJsonObject{{"has_active_shift", false}}));
        rig.script.answerNone("DailyReportSheet");
        rig.script.answerNone("ShiftSheet");

        RUN(rig.page->reports()->run(key));
        QCOMPARE(rig.script.requestedTypes(), opened);
        QCOMPARE(rig.said(), said);
        // The sheet's first read went out, and it ends before the next row begins.
        if (!opened.isEmpty())
            QTRY_VERIFY(!rig.pos->state().loadingReport && !rig.pos->state().loadingShift);
    }

    // Every key the top bar and the order pane can send reaches some area's flows, and a key nobody
    // handles is logged. The keys of areas without screens yet are listed apart; each area takes
    // its keys off the list when its flows come.
    void everyKeyHasAFlow()
    {
        // Keys whose areas have no flows yet; an area takes its keys off when its flows land.
        const QSet<QString> notBuiltYet{};
        QSet<QString> sent;
        // The bar is built without its two objects, because only its menu entries are read here.
        TopBarModel bar(nullptr, nullptr);
        for (const QVariantList &entries : {bar.businessEntries(), bar.orderEntries(), bar.moreEntries()})
            for (const QVariant &entry : entries)
                sent.insert(entry.toMap().value("key").toString());
        // The bar handles these two itself.
        sent.remove("update");
        sent.remove("fullscreen");
        // Sent by the bar's context chip and member button, and by the order pane's own controls.
        sent.unite({"switchContext", "memberHub", "closeOrder", "editInfo", "attachMember", "detachMember", "pickup"});
        ShopFeatures everything;
        everything.cardChargeEnabled = everything.roomChargeEnabled = everything.roomServiceEnabled = true;
        everything.redemptionEnabled = everything.pointsEnabled = true;
        // The buttons of the order pane depend on the order's status, so they are gathered over
        // three statuses, with all the shop's features switched on. A set drops the repeats.
        for (const char *status : {"pending", "confirmed", "checkouted"}) {
            const DishOrder order = DishOrder::fromJson(PosJson::order(7, QJsonObject{{"status", status}}));
            QList<PaneButton> buttons = OrderPaneModel::headerButtons(order, std::nullopt);
            buttons += OrderPaneModel::featureButtons(order, everything, std::nullopt);
            buttons += OrderPaneModel::bottomButtons(order, std::nullopt);
            for (const PaneButton &button : buttons)
                sent.insert(button.key);
        }
        // Guards the gathering itself. If the models returned no buttons, the loop over the keys
        // would have nothing to check and the test would pass without meaning anything.
        QVERIFY(sent.contains("pay") && sent.contains("roomService") && sent.contains("voidOrder"));

        PageRig rig;
        rig.begin();
        const QStringList keys = rig.page->flowKeys();
        // Turning the list into a set drops duplicates, so two equal sizes mean that no key occurs
        // twice.
        const QSet<QString> handled(keys.cbegin(), keys.cend());
        // No key is listed by two areas (the first would take it silently).
        QCOMPARE(handled.size(), keys.size());
        // Every declared action has a title for its menus and a flow.
        for (const PageAction &action : PageActions::all())
            QVERIFY2(!action.title.isEmpty() && action.flow, qPrintable(action.key));
        // The declared actions and the page's keys have to be equal in number, so an area that
        // declares actions but is not connected to the page is noticed.
        QCOMPARE(PageActions::all().size(), keys.size());
        for (const QString &key : sent)
            if (!notBuiltYet.contains(key))
                QVERIFY2(handled.contains(key), qPrintable(key));
        for (const QString &key : notBuiltYet)
            QVERIFY2(!handled.contains(key), qPrintable(key + " has a flow now: take it off the list"));

        // The expected message has to be announced before the call that logs it. Qt Test fails the
        // test if the warning does not come, so this line is the check and not just a way to keep
        // the output quiet.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no flow for the key.*noSuchKey"));
        rig.page->trigger("noSuchKey");
    }
};

int main(int argc, char *argv[])
{
    // The application object has to exist before the tests run, since the delayed answers and the
    // QTRY waits need its event loop. No window is opened.
    QGuiApplication app(argc, argv);
    PosPageTest test;
    // qExec() returns the number of failed tests, so the process ends with 0 only when all have
    // passed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_pos_page.moc"
