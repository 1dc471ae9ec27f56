// The held-orders box and the shop switch: the box's row texts and its live list, the switch
// dialog's sections and marks, the two flows behind them run headless with scripted answers
// against the fake back-end, and both dialogs in a window.

#include "account_paths.h"
#include "pos_rig.h"
#include "row_signal_log.h"
#include "signed_in_session.h"
#include "task_outcome.h"
#include "view_test.h"

#include "data/models/dish_order.h"
#include "features/pos/dialogs/holds_box_model.h"
#include "features/pos/dialogs/switch_context_dialog_model.h"
#include "features/pos/top_bar/top_bar_flows.h"
#include "state/pos_notifier.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

using namespace SessionJson;
using PosJson::order;
using PosJson::with;

namespace {

// The two features are checked at three levels: models alone by their texts and rows, flows with a
// DialogScript answering in place of the dialog, and dialogs in a window by clicks. Flow tests
// share FlowRig, where workbench and session talk to one fake back-end: answers are queued there
// first, the flow runs, and the recorded requests are compared in order. Window tests start a
// coroutine member, wait for an item by name, click it and poll an optional member for the answer.
// The script sits in the DialogService singleton, so the rig takes it out again when it ends.
QJsonObject hold(qint64 id, const QJsonObject &extra = {})
{
    return with(order(id, {{"trade_no", QString("T%1").arg(id)}, {"total_fee", 30.0}, {"dish_item_count", 2}}), extra);
}

// "id:name*" per row, * for the selected one.
QStringList rowTexts(const QVariantList &rows)
{
    QStringList texts;
    // A row with id 2, name 食堂2 and selected true becomes "2:食堂2*". A missing selected key reads
    // as false and gives no star.
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        texts.append(map.value("id").toString() + ':' + map.value("name").toString()
                     + (map.value("selected").toBool() ? "*" : ""));
    }
    return texts;
}

// Canteen shops get the ids 1, 2, ... and the others 50, 51, ...; each of the others goes in at
// index 1, so shops(2, 1) is 1, 50, 2 and shops(1, 2) is 1, 51, 50. With others asked for, at
// least one canteen shop is needed, since index 1 does not exist in an empty list.
QList<ShopOption> shops(int canteen, int other)
{
    QList<ShopOption> list;
    for (int i = 0; i < canteen; ++i)
        list.append(ShopOption{.id = 1 + i, .name = QString("食堂%1").arg(1 + i), .businessModules = {"canteen"}});
    // Shops without the canteen module sit between the others.
    for (int i = 0; i < other; ++i)
        list.insert(1, ShopOption{.id = 50 + i, .name = "便利店", .businessModules = {"retail"}});
    return list;
}

// Ids start at 21 and the name repeats the id, so subShops(2) is 21:窗口21 and 22:窗口22.
QList<SubShopOption> subShops(int count)
{
    QList<SubShopOption> list;
    for (int i = 0; i < count; ++i)
        list.append(SubShopOption{.id = 21 + i, .name = QString("窗口%1").arg(21 + i)});
    return list;
}

// An invalid QVariant in a data row means that nothing is current. A valid one is kept whatever
// its number, so 0 would still count as an id.
std::optional<qint64> idOf(const QVariant &value)
{
    return value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
}

// Accessible.name is an attached property, which property() on the item does not reach;
// QQmlProperty resolves it by name within the item's QML context. A null item gives an empty
// string, so the comparison fails and nothing is dereferenced.
QString accessibleName(QQuickItem *item)
{
    return item ? QQmlProperty(item, QStringLiteral("Accessible.name"), qmlContext(item)).read().toString() : QString();
}

// The workbench and the session on one fake back-end, with the flows over them.
struct FlowRig : PosRig
{
    // Built on the back-end, client and session of the base class, which exist before this
    // struct's own members.
    SignedInSession signedIn{backend, &client, &session};
    SnackBarService snackBar{&clock, nullptr};
    // The flows read this through the lambda given to the context, so changing it in the middle of
    // a flow acts as leaving the page.
    bool shown = true;
    DialogScript script;
    // Declared before the flows, which are built on a pointer to it: members are destroyed in
    // reverse order, so the flows go first.
    std::unique_ptr<PageFlowContext> context;
    std::unique_ptr<TopBarFlows> flows;

    FlowRig()
    {
        DialogService::instance()->setScript(&script);
        over(nullptr);
    }
    // The flows over the given workbench (none before it starts).
    void over(PosNotifier *workbench)
    {
        // The old flows point to the old context, which the next line destroys, so they are
        // dropped before it.
        flows.reset();
        // The lambda captures this, so the rig has to stay at its address for as long as the
        // context lives.
        context = std::make_unique<PageFlowContext>(workbench, &signedIn.notifier, &snackBar, [this] { return shown; });
        flows = std::make_unique<TopBarFlows>(context.get());
    }
    // The DialogService instance outlives the rig; left in place, its script pointer would dangle
    // for the next test.
    ~FlowRig() { DialogService::instance()->setScript(nullptr); }

    void startWorkbench(const QJsonArray &holds = {})
    {
        // The answers are queued before start(), because starting the workbench sends the requests
        // that use them.
        queueBoot({}, {}, holds);
        start();
        // Forgets the requests made while starting, so that requests() and the counts in a test
        // show what the flow itself sent.
        backend.clear();
        // The constructor made the flows without a workbench; now that there is one they are built
        // again over it.
        over(pos.get());
    }

    // Requests as "METHOD path".
    QStringList requests() const
    {
        QStringList out;
        for (const FakeRequest &r : backend.requests())
            out << QString::fromLatin1(r.method) + u' ' + r.path;
        return out;
    }
};

} // namespace

// Qt Test runs each slot once per row of the slot with the same name and _data, and calls
// cleanup() after every run, so a row starts with no window or engine left from the one before.
class HoldsAndSwitchTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    // Declared after the engine so that it is destroyed before it, the same order cleanup()
    // follows.
    std::unique_ptr<QQuickWindow> m_window;
    // The outer optional is filled when the box closes; the inner one is empty if it closed
    // without an order. m_choice works the same way for the switch dialog.
    std::optional<std::optional<DishOrder>> m_hold;
    std::optional<std::optional<SwitchContextChoice>> m_choice;

    QCoro::Task<> openHolds(PosNotifier *pos)
    {
        // A test may open the box twice. The old answer goes before the wait starts, or a poll on
        // m_hold would succeed at once with the previous result.
        m_hold.reset();
        m_hold = co_await showHoldsSheet(pos);
    }
    // The lists are taken by value because callers pass temporaries such as shops(1, 0), which are
    // gone by the time a suspended coroutine resumes.
    QCoro::Task<> openSwitch(std::optional<qint64> shopId, std::optional<qint64> subShopId, QList<ShopOption> shopList,
                             QList<SubShopOption> subShopList)
    {
        m_choice.reset();
        m_choice = co_await showSwitchContextDialog(shopId, subShopId, shopList, subShopList);
    }

    void openWindow()
    {
        m_engine = std::make_unique<QQmlEngine>();
        ViewTest::prepareEngine(*m_engine);
        m_window.reset(ViewTest::createThemedWindow(*m_engine));
        QVERIFY(m_window);
        m_window->resize(1024, 700);
    }
    // Use this for an item that appears after a dialog was opened; find() looks once and gives
    // null when the item is not there, which the tests also use to check absence.
    QQuickItem *waitFor(const QString &name) { return ViewTest::waitForItem(m_window.get(), name); }
    QQuickItem *find(const QString &name) { return ViewTest::findItem(m_window.get(), name); }
    QString textOf(const QString &name)
    {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

private slots:
    void cleanup()
    {
        // The window's items still use the engine, so the window has to go first.
        m_window.reset();
        m_engine.reset();
    }

    void holdRowTexts_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");

        // The count and the fee come from hold(): dish_item_count 2 and total_fee 30.0 read "2 件"
        // and "¥30.00". The extras add the parts for diners and member to the second line.
        QTest::newRow("dine-in with diners and a member")
            << hold(1, {{"people_count", 4}, {"member", QJsonObject{{"id", 5}, {"display_name", "李雷"}}}}) << "A1"
            << "待下单 · 2 件 · 应收 ¥30.00"
            << "单号 T1 · 4 人 · 会员 李雷";
        // The extras replace the defaults of hold(), so total_fee 12.5 wins over 30.0 and reads
        // ¥12.50. The blank table name turns into a dash, and "confirmed" changes the status word
        // from 待下单 to 已下单.
        QTest::newRow("takeaway without a table: its pickup number") << hold(2, {{"dining_table_name", ""},
                                                                                 {"order_type", "pickup"},
                                                                                 {"pickup_no", "A017"},
                                                                                 {"status", "confirmed"},
                                                                                 {"total_fee", 12.5}})
                                                                     << "—"
                                                                     << "已下单 · 2 件 · 应收 ¥12.50"
                                                                     << "单号 T2 · 取餐号 A017";
        // 0.125 has an exact binary form, so this is a true tie at the third decimal: it has to
        // round up to 0.13, where rounding half to even would give 0.12.
        QTest::newRow("0 diners has no diners part; the fee to the fen")
            << hold(3, {{"people_count", 0}, {"total_fee", 0.125}}) << "A1"
            << "待下单 · 2 件 · 应收 ¥0.13"
            << "单号 T3";
    }
    void holdRowTexts()
    {
        QFETCH(QJsonObject, json);
        // The order is parsed from JSON and not built by hand, so the texts also depend on
        // fromJson reading these keys.
        const DishOrder order = DishOrder::fromJson(json);
        QTEST(HoldsBoxModel::tableText(order), "table");
        QTEST(HoldsBoxModel::titleText(order), "title");
        QTEST(HoldsBoxModel::subtitleText(order), "subtitle");
    }

    // The rows follow the workbench: a refresh while the box is open replaces them and the count.
    void holdsFollowTheWorkbench()
    {
        PosRig rig;
        rig.queueBoot({}, {}, {hold(1), hold(2)});
        rig.start();
        HoldsBoxModel box;
        // Attached while the box is still empty, so that the first fill from the workbench is
        // checked for correct model signals as well as the later refreshes.
        QAbstractItemModelTester tester(&box, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The two held orders are already in the workbench's state, so the rows are there as soon
        // as it is set, without a wait.
        box.setWorkbench(rig.pos.get());
        QCOMPARE(box.count(), 2);
        QCOMPARE(box.countText(), QStringLiteral("2 单"));
        QCOMPARE(box.data(box.index(1), HoldsBoxModel::SubtitleRole).toString(), QStringLiteral("单号 T2"));

        rig.backend.enqueue("GET", PosPaths::orders, FakeAnswer::ok(QJsonArray{hold(7, {{"trade_no", "T7"}})}));
        // The spy and the log start after the first fill and therefore record the refresh alone.
        QSignalSpy counts(&box, &HoldsBoxModel::countChanged);
        RowSignalLog log(&box);
        box.refresh();
        QTRY_COMPARE(box.count(), 1);
        // One signal for the step from 2 to 1: the moment between removing the old rows and
        // inserting the new one is not announced as a count of its own.
        QCOMPARE(counts.size(), 1);
        // A refresh replaces the whole list and does not compare rows: both old ones leave as one
        // range, then the new one is inserted.
        QCOMPARE(log.entries, (QStringList{"remove 0-1", "insert 0-0"}));
        QCOMPARE(box.countText(), QStringLiteral("1 单"));
        QCOMPARE(box.data(box.index(0), HoldsBoxModel::OrderIdRole).toLongLong(), 7);
        // One request from starting the workbench and one from refresh(); the recorded requests
        // are not cleared in this test.
        QCOMPARE(rig.backend.count("GET", PosPaths::orders), 2);

        rig.backend.enqueue("GET", PosPaths::orders, FakeAnswer::ok(QJsonArray{}));
        box.refresh();
        QTRY_COMPARE(box.count(), 0);
        QCOMPARE(box.countText(), QStringLiteral("0 单"));
    }

    void switchSections_data()
    {
        QTest::addColumn<int>("canteenShops");
        QTest::addColumn<int>("otherShops");
        QTest::addColumn<int>("subShopCount");
        QTest::addColumn<QVariant>("currentShop");
        QTest::addColumn<QVariant>("currentSubShop");
        QTest::addColumn<QStringList>("shopRows");
        QTest::addColumn<QStringList>("subShopRows");
        QTest::addColumn<bool>("emptyShown");

        const QVariant none;
        // With no sub-shops the second section has no rows, and the note stays away because there
        // is still a shop to choose.
        QTest::newRow("three canteen shops, no sub-shops")
            << 3 << 0 << 0 << QVariant(2) << none << QStringList{"1:食堂1", "2:食堂2*", "3:食堂3"} << QStringList{}
            << false;
        QTest::newRow("one canteen shop, two sub-shops, none chosen")
            << 1 << 0 << 2 << QVariant(1) << none << QStringList{} << QStringList{"21:窗口21", "22:窗口22"} << false;
        QTest::newRow("both sections, both marked")
            << 2 << 0 << 3 << QVariant(1) << QVariant(23) << QStringList{"1:食堂1*", "2:食堂2"}
            << QStringList{"21:窗口21", "22:窗口22", "23:窗口23*"} << false;
        // A section with a single entry offers no choice and gets no rows. The note stays empty
        // too, because it is about a shop without sub-shops and this one has one.
        QTest::newRow("one canteen shop and one sub-shop: nothing at all")
            << 1 << 0 << 1 << QVariant(1) << QVariant(21) << QStringList{} << QStringList{} << false;
        QTest::newRow("one canteen shop, no sub-shops: the note")
            << 1 << 0 << 0 << QVariant(1) << none << QStringList{} << QStringList{} << true;
        // The other shops don't count towards the choice: three shops are passed in, one has the
        // canteen module, so the section stays hidden.
        QTest::newRow("shops without canteen are never listed")
            << 1 << 2 << 0 << QVariant(1) << none << QStringList{} << QStringList{} << true;
        // The current shop, 50, is not among the rows, so no row carries the mark.
        QTest::newRow("two canteen shops among others, in their order")
            << 2 << 1 << 0 << QVariant(50) << none << QStringList{"1:食堂1", "2:食堂2"} << QStringList{} << false;
    }
    void switchSections()
    {
        QFETCH(int, canteenShops);
        QFETCH(int, otherShops);
        QFETCH(int, subShopCount);
        QFETCH(QVariant, currentShop);
        QFETCH(QVariant, currentSubShop);
        QFETCH(bool, emptyShown);
        SwitchContextDialogModel model;
        model.setOptions(idOf(currentShop), idOf(currentSubShop), shops(canteenShops, otherShops),
                         subShops(subShopCount));
        QTEST(rowTexts(model.shopRows()), "shopRows");
        QTEST(rowTexts(model.subShopRows()), "subShopRows");
        // The flags that show a section have to agree with its rows, or a heading would stand over
        // an empty list.
        QCOMPARE(model.shopsShown(), !model.shopRows().isEmpty());
        QCOMPARE(model.subShopsShown(), !model.subShopRows().isEmpty());
        QCOMPARE(model.emptyText(), emptyShown
                                        ? QStringLiteral("本账号只有一个开通餐饮的店铺，且该店铺没有分门店，无需切换。")
                                        : QString());
    }

    // The flow behind the chip, with the dialog answered by a script: what it sends, whether the
    // workbench starts over, and what the cashier is told.
    void switchContext_data()
    {
        QTest::addColumn<QString>("answer"); // "shop 3", "sub-shop 22", "none"
        QTest::addColumn<FakeAnswer>("switchAnswer");
        QTest::addColumn<QStringList>("permissions"); // empty: every key
        QTest::addColumn<bool>("leaveDuringSwitch");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("said");

        // What a successful switch sends: the switch itself, then the profile and both lists
        // again, as the new shop may change all three.
        const QStringList switchedShop{"POST " + AccountPaths::kSwitchShop, "GET " + AccountPaths::kProfile,
                                       "GET " + AccountPaths::kShops, "GET " + AccountPaths::kSubShops};
        // The requests of a workbench starting over, in the order they are sent; the comparison
        // below is exact about that order.
        const QStringList reload{"GET " + PosPaths::tableCategories, "GET " + PosPaths::dishCategories,
                                 "GET " + PosPaths::tables,          "GET " + PosPaths::dishes,
                                 "GET " + PosPaths::features,        "GET " + PosPaths::orders};
        // A sub-shop switch differs in its first request alone, so the list is copied and that
        // entry replaced.
        QStringList switchedSubShop = switchedShop;
        switchedSubShop[0] = "POST " + AccountPaths::kSwitchSubShop;

        QTest::newRow("a shop: switched, reloaded, told") << "shop 3" << FakeAnswer::ok() << QStringList{} << false
                                                          << (switchedShop + reload) << "已切换到「二食堂 · 北区窗口」";
        QTest::newRow("a sub-shop: switched, reloaded, told")
            << "sub-shop 22" << FakeAnswer::ok() << QStringList{} << false << (switchedSubShop + reload)
            << "已切换到「一食堂 · 西区窗口」";
        // A refusal ends the flow after the first request, so neither the profile nor the
        // workbench is read again.
        QTest::newRow("refused: the back-end's words, no reload")
            << "sub-shop 22" << FakeAnswer::envelope(403, "无权切换到该门店") << QStringList{} << false
            << QStringList{switchedSubShop.first()} << "无权切换到该门店";
        QTest::newRow("cancelled: nothing sent")
            << "none" << FakeAnswer::ok() << QStringList{} << false << QStringList{} << "";
        // The account holds a key, but not the one for switching. This is checked before the
        // dialog opens, so the script must see no request.
        QTest::newRow("no permission: the refusal, no dialog")
            << "none" << FakeAnswer::ok() << QStringList{"dish_order.create"} << false << QStringList{}
            << "无权限：本账号角色缺少「门店管理-切换门店」，请联系店主在角色权限里开通";
        // The session still finishes reading the new profile and lists. What is left out is the
        // part that belongs to the page: the reload and the message.
        QTest::newRow("the page left during the switch: no reload, nothing said")
            << "sub-shop 22" << FakeAnswer::ok() << QStringList{} << true << switchedSubShop << "";
    }
    void switchContext()
    {
        QFETCH(QString, answer);
        QFETCH(FakeAnswer, switchAnswer);
        QFETCH(QStringList, permissions);
        QFETCH(bool, leaveDuringSwitch);

        FlowRig rig;
        // Shop 5 lacks the canteen module, which is why the dialog is expected to get two shops
        // out of these three.
        const QJsonArray shopList{shop(2, "一食堂"), shop(5, "便利店", false), shop(3, "二食堂")};
        const QJsonArray subShopList{subShop(21, "东区窗口"), subShop(22, "西区窗口")};
        // An empty list in the data row becomes nullopt, a profile without a list of keys, which
        // the flow takes as every permission; passing the empty list itself would be a different
        // profile.
        rig.signedIn.signIn(profile("王芳", 2, "一食堂", {"canteen"}, 21, "东区窗口",
                                    permissions.isEmpty() ? std::nullopt : std::optional<QStringList>(permissions)),
                            shopList, subShopList);
        rig.startWorkbench();
        // A current order is put in place so that the end of the test can tell a restarted
        // workbench, which loses it, from one left alone.
        rig.adopt(hold(40));

        // "sub-shop 22" does not begin with "shop", so this test of the prefix tells the two kinds
        // apart.
        const bool toShop = answer.startsWith("shop");
        if (answer == "none") {
            rig.script.answerNone(QStringLiteral("SwitchContextDialog"));
        } else {
            // The id is the last word of the answer, so "sub-shop 22" gives 22 and "shop 3" gives
            // 3.
            const qint64 id = answer.section(' ', -1).toLongLong();
            rig.script.answer(QStringLiteral("SwitchContextDialog"),
                              QVariant::fromValue(toShop ? SwitchContextChoice{true, id, std::nullopt}
                                                         : SwitchContextChoice{false, std::nullopt, id}));
        }
        // Answers are queued for every row, including those where nothing should be sent; the
        // recorded requests show which were asked for.
        rig.backend.enqueue("POST", toShop ? AccountPaths::kSwitchShop : AccountPaths::kSwitchSubShop, switchAnswer);
        // This is the profile read after the switch. Its names are what the message must show, for
        // example 二食堂 and 北区窗口 after switching to shop 3.
        rig.signedIn.queueProfile(toShop ? profile("王芳", 3, "二食堂", {"canteen"}, 31, "北区窗口")
                                         : profile("王芳", 2, "一食堂", {"canteen"}, 22, "西区窗口"),
                                  shopList, subShopList);
        // A second set of starting answers, for the reload that follows a successful switch.
        rig.queueBoot();
        if (leaveDuringSwitch)
            connect(&rig.signedIn.notifier, &SessionNotifier::stateChanged, this, [&rig] { rig.shown = false; });

        auto out = startTask(rig.flows->run(QStringLiteral("switchContext")));
        QTRY_VERIFY_WITH_TIMEOUT(out->done, 5000);
        QVERIFY2(!out->error, qPrintable(out->errorText()));
        // The flow's task can be done while the workbench is still loading, so the requests are
        // compared once it has settled.
        QTRY_VERIFY(!rig.pos->busy() && !rig.pos->booting());

        QTEST(rig.requests(), "requests");
        QFETCH(QString, said);
        QCOMPARE(rig.snackBar.history().isEmpty() ? QString() : rig.snackBar.history().last(), said);
        // The table categories are the first request of a reload, and those from the rig's own
        // start were cleared, so one such request means the workbench started over.
        const bool reloaded = rig.backend.count("GET", PosPaths::tableCategories) > 0;
        // The current order goes only with a reload.
        QCOMPARE(rig.pos->state().order.has_value(), !reloaded);

        // A cancelled dialog was still opened, so what decides here is the permission and not the
        // answer.
        const bool asked = permissions.isEmpty();
        QCOMPARE(rig.script.requestedTypes(), asked ? QStringList{"SwitchContextDialog"} : QStringList{});
        if (asked) {
            // The dialog gets the canteen shops and the sub-shops with the current ids.
            const DialogRequest *request = rig.script.requests().first();
            // The ids come from the profile signed in above, shop 2 and sub-shop 21, and not from
            // the answer the script gives.
            QCOMPARE(request->openedWith("currentShopId").toLongLong(), 2);
            QCOMPARE(request->openedWith("currentSubShopId").toLongLong(), 21);
            QCOMPARE(request->openedWith("shops").toList().size(), 2);
            QCOMPARE(request->openedWith("subShops").toList().size(), 2);
        }
    }

    // The flow behind "挂单箱": the list is read again before the box opens; a chosen order is
    // picked up (read again and made current), a closed box leaves the order as it was.
    void openHolds_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("an order chosen") << true;
        QTest::newRow("closed with 关闭") << false;
    }
    void openHolds()
    {
        QFETCH(bool, chosen);
        FlowRig rig;
        rig.signedIn.signIn(profile("王芳", 2, "一食堂", {"canteen"}, 21, "东区窗口"), {}, {subShop(21, "东区窗口")});
        rig.startWorkbench({hold(1)});
        rig.adopt(hold(40));
        // The workbench started with one held order and this second reading returns two, so seeing
        // order 8 in the box proves that the list was read again.
        rig.backend.enqueue("GET", PosPaths::orders,
                            FakeAnswer::ok(QJsonArray{hold(1), hold(8, {{"trade_no", "T8"}})}));
        // The single order differs from its row in the list by table B2 and lock version 9. The
        // checks at the end use both, so they fail if the row itself were made current.
        rig.backend.enqueue("GET", PosPaths::order(8),
                            FakeAnswer::ok(hold(8, {{"dining_table_name", "B2"}, {"lock_version", 9}})));

        // The box opens only after the re-read; it sees the new list.
        connect(&rig.script, &DialogScript::requested, this, [&rig, chosen](DialogRequest *request) {
            // These checks run inside the request for the dialog, at the moment the box would
            // open; done after the flow they could not tell whether the reading came first.
            QCOMPARE(rig.backend.count("GET", PosPaths::orders), 1);
            QCOMPARE(rig.pos->state().holds.size(), 2);
            if (chosen)
                request->finish(QVariant::fromValue(rig.pos->state().holds.at(1)));
            else
                request->dismiss();
        });
        auto out = startTask(rig.flows->openHolds());
        QTRY_VERIFY(out->done);
        QVERIFY(!out->error);
        QCOMPARE(rig.script.requestedTypes(), QStringList{"HoldsBox"});
        // Closing the box costs the one reading of the list; order 40 stays current and no single
        // order is fetched.
        if (!chosen) {
            QCOMPARE(rig.requests(), QStringList{"GET " + PosPaths::orders});
            QCOMPARE(rig.pos->state().order->id, 40);
            return;
        }
        // Picking up goes on after the box has answered, so the new id is polled before the other
        // values are compared.
        QTRY_COMPARE(rig.pos->state().order->id, 8);
        QCOMPARE(rig.pos->state().order->lockVersion, 9);
        QCOMPARE(rig.requests(), QStringList({"GET " + PosPaths::orders, "GET " + PosPaths::order(8)}));
        QTRY_COMPARE(rig.pos->toastText(), QStringLiteral("已取单「B2」"));
    }

    // The box in a window: empty, then rows that a refresh replaces in place; a tap answers with
    // the order, "关闭" with none.
    void holdsBoxInAWindow()
    {
        ViewTest::WarningCatcher warnings;
        PosRig rig;
        rig.queueBoot();
        rig.start();
        openWindow();

        // This box stays open through the refresh and the screenshots until the tap on hold-2; the
        // task is kept in a local meanwhile.
        auto empty = openHolds(rig.pos.get());
        QVERIFY(waitFor(QStringLiteral("holdsEmpty")));
        QCOMPARE(textOf(QStringLiteral("holdsCount")), QStringLiteral("0 单"));
        QCOMPARE(textOf(QStringLiteral("holdsEmpty")), QStringLiteral("暂时没有挂单"));
        QVERIFY(ViewTest::saveScreenshot(m_window.get(), QStringLiteral("holds-box-empty")));

        // "刷新" re-reads in place.
        rig.backend.enqueue(
            "GET", PosPaths::orders,
            FakeAnswer::ok(QJsonArray{
                hold(1, {{"people_count", 4}, {"member", QJsonObject{{"id", 5}, {"display_name", "李雷"}}}}),
                hold(2, {{"dining_table_name", ""},
                         {"order_type", "pickup"},
                         {"pickup_no", "A017"},
                         {"status", "confirmed"}}),
                hold(3, {{"dining_table_name", "二楼包间 牡丹厅"}, {"people_count", 10}, {"total_fee", 688.0}})}));
        // The pointer is kept because the button's hovered state is read again after the refresh.
        QQuickItem *refresh = find(QStringLiteral("holdsRefresh"));
        QCOMPARE(accessibleName(refresh), QStringLiteral("刷新"));
        ViewTest::click(refresh);
        QTRY_VERIFY(find(QStringLiteral("hold-2")));
        QCOMPARE(textOf(QStringLiteral("holdsCount")), QStringLiteral("3 单"));
        QVERIFY(!find(QStringLiteral("holdsEmpty")));
        // Only the start is compared, since the name goes on after the title. Order 2 has no fee
        // of its own, so the 30.0 from hold() shows.
        QVERIFY(
            accessibleName(find(QStringLiteral("hold-2"))).startsWith(QStringLiteral("已下单 · 2 件 · 应收 ¥30.00")));
        // The pointer leaves the refresh button, and its tooltip goes.
        QQuickItem *count = find(QStringLiteral("holdsCount"));
        // Any point off the button will do; the count text is used because it is in the same box,
        // a little inside its corner.
        QTest::mouseMove(m_window.get(), count->mapToScene(QPointF(2, 2)).toPoint());
        QTRY_VERIFY(!refresh->property("hovered").toBool());
        QTest::qWait(800); // the shared tooltip fades out
        QVERIFY(ViewTest::saveScreenshot(m_window.get(), QStringLiteral("holds-box")));
        QCOMPARE(ViewTest::accessibilityFaults(m_window->contentItem()), QStringList());
        ViewTest::click(find(QStringLiteral("hold-2")));
        QTRY_VERIFY(m_hold.has_value());
        QVERIFY(m_hold->has_value());
        QCOMPARE((*m_hold)->id, 2);
        QCOMPARE((*m_hold)->pickupNo, QStringLiteral("A017"));
        // The first box has to be gone before the next one opens, or the wait for holdsClose could
        // find the button of the closing box.
        QTRY_VERIFY(!find(QStringLiteral("holdsClose")));

        auto closed = openHolds(rig.pos.get());
        QVERIFY(waitFor(QStringLiteral("holdsClose")));
        ViewTest::click(find(QStringLiteral("holdsClose")));
        QTRY_VERIFY(m_hold.has_value());
        // The outer optional is filled and the inner one empty: the box was closed and no order
        // was chosen.
        QCOMPARE(*m_hold, std::nullopt);
        const QString heard = warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // The switch in a window: both sections with their marks; a tap on the current shop still
    // answers with it; with one shop and one sub-shop only "取消" is there.
    void switchDialogInAWindow()
    {
        ViewTest::WarningCatcher warnings;
        openWindow();
        // The ids come in the order 1, 50, 2, so index 0 and index 2 below are the two canteen
        // shops and index 1 is the one that must not be listed.
        QList<ShopOption> shopList = shops(2, 1);
        shopList[0].name = QStringLiteral("禾岚记·中心食堂");
        shopList[2].name = QStringLiteral("禾岚记·科技园店");
        QList<SubShopOption> subShopList{{21, "东区窗口"}, {22, "西区窗口"}, {23, "夜宵档口"}};

        auto both = openSwitch(1, 22, shopList, subShopList);
        QQuickItem *current = waitFor(QStringLiteral("shop-1"));
        QVERIFY(current);
        QCOMPARE(textOf(QStringLiteral("dialogTitle")), QStringLiteral("切换店铺 / 门店"));
        QVERIFY(find(QStringLiteral("shopsHeading")));
        QVERIFY(find(QStringLiteral("subShopsHeading")));
        QVERIFY(!find(QStringLiteral("shop-50")));
        QCOMPARE(current->property("selected").toBool(), true);
        QCOMPARE(find(QStringLiteral("subShop-22"))->property("selected").toBool(), true);
        QCOMPARE(find(QStringLiteral("subShop-21"))->property("selected").toBool(), false);
        QCOMPARE(accessibleName(find(QStringLiteral("subShop-21"))), QStringLiteral("东区窗口"));
        QVERIFY(!find(QStringLiteral("switchEmpty")));
        QVERIFY(ViewTest::saveScreenshot(m_window.get(), QStringLiteral("switch-context")));
        QCOMPARE(ViewTest::accessibilityFaults(m_window->contentItem()), QStringList());
        ViewTest::click(current);
        QTRY_VERIFY(m_choice.has_value());
        // Tapping the shop that is already current is an answer like the others and not a cancel;
        // the unused sub-shop id stays empty.
        QCOMPARE(*m_choice, std::optional<SwitchContextChoice>(SwitchContextChoice{true, 1, std::nullopt}));
        QTRY_VERIFY(!find(QStringLiteral("switchCancel")));

        // No sub-shop is current here, and a single canteen shop gives no shop section, so the
        // sub-shops stand alone.
        auto subShop = openSwitch(1, std::nullopt, shops(1, 0), subShopList);
        QQuickItem *west = waitFor(QStringLiteral("subShop-22"));
        QVERIFY(west);
        QVERIFY(!find(QStringLiteral("shopsHeading")));
        QVERIFY(ViewTest::saveScreenshot(m_window.get(), QStringLiteral("switch-context-sub-shops")));
        ViewTest::click(west);
        QTRY_VERIFY(m_choice.has_value());
        QCOMPARE(*m_choice, std::optional<SwitchContextChoice>(SwitchContextChoice{false, std::nullopt, 22}));
        QTRY_VERIFY(!find(QStringLiteral("switchCancel")));

        // One of each leaves no section and no note, so the dialog can be closed without a choice
        // through its cancel button.
        auto nothing = openSwitch(1, 21, shops(1, 0), {{21, "东区窗口"}});
        QQuickItem *cancel = waitFor(QStringLiteral("switchCancel"));
        QVERIFY(cancel);
        QVERIFY(!find(QStringLiteral("shopsHeading")));
        QVERIFY(!find(QStringLiteral("subShopsHeading")));
        QVERIFY(!find(QStringLiteral("switchEmpty")));
        ViewTest::click(cancel);
        QTRY_VERIFY(m_choice.has_value());
        QCOMPARE(*m_choice, std::nullopt);
        // The catcher has been running since before the window opened, so this covers all three
        // dialogs.
        const QString heard = warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }
};

QTEST_MAIN(HoldsAndSwitchTest)
#include "tst_ui_holds_and_switch.moc"
