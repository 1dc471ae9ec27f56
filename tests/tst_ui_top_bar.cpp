// The workbench's top bar: the context chip's label, attention and switch rules over the session
// record, the badges and the full-screen entry as tables of cases, and the bar itself in a window
// with its menus open.

#include "fake_backend.h"
#include "repository_rig.h"
#include "scripted_host_channel.h"
#include "signed_in_session.h"
#include "task_outcome.h"
#include "view_test.h"

#include "core/registry/registry.h"
#include "core/window/fullscreen_controller.h"
#include "features/pos/top_bar/top_bar_model.h"
#include "state/session.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace SessionJson;

namespace {

// Named {key, label, badge, danger} rows of a menu, for comparisons.
QStringList entryTexts(const QVariantList &entries)
{
    // A row reads key=label, then the badge in brackets, then "!" for danger: key "holds", label
    // "挂单箱" and badge 3 give "holds=挂单箱(3)". A badge of 0 and a missing badge look the same, since
    // both convert to 0.
    QStringList texts;
    for (const QVariant &entry : entries) {
        const QVariantMap map = entry.toMap();
        QString text = map.value("key").toString() + '=' + map.value("label").toString();
        if (map.value("badge").toInt() != 0)
            text += '(' + map.value("badge").toString() + ')';
        if (map.value("danger").toBool())
            text += '!';
        texts.append(text);
    }
    return texts;
}

// Accessible is an attached property, so it is read by name through QQmlProperty, which needs the
// item's QML context to resolve the type name. A null item gives an empty string, so a failed
// lookup ends as a failed comparison and not as a crash.
QString accessibleName(QQuickItem *item)
{
    return item ? QQmlProperty(item, QStringLiteral("Accessible.name"), qmlContext(item)).read().toString() : QString();
}

// The menu holding entry has finished opening (its popup is not found among the window's
// popups, so ViewTest cannot wait for it).
bool menuSettled(QQuickItem *entry)
{
    // The popup item is a private Qt Quick class, hence the test by class name while climbing the
    // visual parents.
    QQuickItem *popup = entry;
    while (popup && !popup->inherits("QQuickPopupItem"))
        popup = popup->parentItem();
    // A null entry, or one outside a popup, returns false at once. Otherwise the event loop keeps
    // running for up to 10 s so that the opening transition can reach full opacity and scale.
    return popup
           && QTest::qWaitFor(
               [&] { return qFuzzyCompare(popup->opacity(), 1.0) && qFuzzyCompare(popup->scale(), 1.0); }, 10000);
}

} // namespace

// There is no shared fixture: each test builds its own models and back-end. The one thing that
// reaches beyond a test is the Registry entry set in barInAWindow, which is taken out again at its
// end.
class TopBarTest : public QObject
{
    Q_OBJECT

private slots:
    void contextRules_data()
    {
        // The order of the columns is the order of the << values in each row. The first ten build
        // the session, the last three are what the bar must make of it.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("modules");
        QTest::addColumn<QString>("shopName");
        QTest::addColumn<QVariant>("subShopId");
        QTest::addColumn<QString>("subShopName");
        QTest::addColumn<int>("subShops");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<int>("canteenShops");
        QTest::addColumn<int>("otherShops");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("attention");
        QTest::addColumn<bool>("canSwitch");

        const QStringList canteen{"canteen"};
        const QStringList retail{"retail"};
        // An invalid QVariant stands for "no sub-shop chosen", which keeps it apart from any real
        // id.
        const QVariant none;
        // clang-format off
        QTest::newRow("one sub-shop, none chosen")
            << true << canteen << "一食堂" << none << "" << 1 << "王芳" << "" << 1 << 0
            << "一食堂 · 未分门店（全店共用） · 王芳" << false << true;
        // Differs from the row above only in having 0 sub-shops instead of 1: the label stays the
        // same, but there is nothing left to switch to.
        QTest::newRow("no sub-shops, one canteen shop")
            << true << canteen << "一食堂" << none << "" << 0 << "王芳" << "" << 1 << 0
            << "一食堂 · 未分门店（全店共用） · 王芳" << false << false;
        // With several sub-shops and none chosen the wording changes from "shared by the whole
        // shop" to "not specified", and the chip asks for attention.
        QTest::newRow("three sub-shops, none chosen")
            << true << canteen << "一食堂" << none << "" << 3 << "王芳" << "" << 1 << 0
            << "一食堂 · 未指定门店 · 王芳" << true << true;
        // Id 21 is among the generated options 20 and 21, but the label takes its name from the
        // signed-in record: the options are called 窗口0 and 窗口1.
        QTest::newRow("two sub-shops, one chosen")
            << true << canteen << "一食堂" << QVariant(21) << "东区窗口" << 2 << "王芳" << "" << 1 << 0
            << "一食堂 · 东区窗口 · 王芳" << false << true;
        // The label goes by the name, the attention by the id.
        QTest::newRow("two sub-shops, chosen one has no name")
            << true << canteen << "一食堂" << QVariant(21) << "" << 2 << "王芳" << "" << 1 << 0
            << "一食堂 · 未指定门店 · 王芳" << false << true;
        // A missing canteen module outranks the sub-shop: a chosen one with a name is not shown,
        // and attention is raised although the choice is made.
        QTest::newRow("no canteen module, sub-shops")
            << true << retail << "便利店" << QVariant(21) << "东区窗口" << 3 << "王芳" << "" << 1 << 0
            << "便利店 · 未开通餐饮 · 王芳" << true << true;
        // Attention does not depend on being able to switch; here it is raised while canSwitch
        // stays false.
        QTest::newRow("no canteen module, nothing to switch")
            << true << retail << "便利店" << none << "" << 0 << "王芳" << "" << 1 << 0
            << "便利店 · 未开通餐饮 · 王芳" << true << false;
        // An empty shop name goes together with its separator, so the label does not begin with "
        // · ". The nickname is used because the name is empty.
        QTest::newRow("empty parts dropped, nickname stands in")
            << true << canteen << "" << none << "" << 0 << "" << "小王" << 1 << 0
            << "未分门店（全店共用） · 小王" << false << false;
        // Switching is possible without any sub-shop once there is a second canteen shop.
        QTest::newRow("two canteen shops and a shop without canteen")
            << true << canteen << "一食堂" << none << "" << 0 << "王芳" << "" << 2 << 1
            << "一食堂 · 未分门店（全店共用） · 王芳" << false << true;
        // Two shops in all, but only one of them has the canteen module, so the other does not
        // count as a place to switch to.
        QTest::newRow("one canteen shop and a shop without canteen")
            << true << canteen << "一食堂" << none << "" << 0 << "王芳" << "" << 1 << 1
            << "一食堂 · 未分门店（全店共用） · 王芳" << false << false;
        // The modules value has no effect in this row, because no admin record is built when
        // signedIn is false.
        QTest::newRow("nobody signed in")
            << false << canteen << "" << none << "" << 0 << "" << "" << 0 << 0
            << "" << false << false;
        // clang-format on
    }
    void contextRules()
    {
        QFETCH(bool, signedIn);
        QFETCH(QStringList, modules);
        QFETCH(QString, shopName);
        QFETCH(QVariant, subShopId);
        QFETCH(QString, subShopName);
        QFETCH(int, subShops);
        QFETCH(QString, name);
        QFETCH(QString, nickname);
        QFETCH(int, canteenShops);
        QFETCH(int, otherShops);

        // Without a sign-in the admin part stays unset, which is the state the last row checks for
        // an empty label.
        SessionState state;
        if (signedIn) {
            AdminSession admin;
            // Matches the id of the first generated canteen shop, so the current shop is part of
            // the list.
            admin.currentShopId = 1;
            admin.currentShopName = shopName;
            admin.businessModules = modules;
            // The id is set only when the row has one. An invalid QVariant converts to 0, and
            // assigning that would turn "none chosen" into a chosen sub-shop with id 0.
            if (subShopId.isValid())
                admin.currentSubShopId = subShopId.toLongLong();
            admin.currentSubShopName = subShopName;
            admin.name = name;
            admin.nickname = nickname;
            state.admin = admin;
        }
        // Ids count up from 20: three sub-shops become 20, 21 and 22.
        for (int i = 0; i < subShops; ++i)
            state.subShops.append(SubShopOption{.id = 20 + i, .name = QString("窗口%1").arg(i)});
        for (int i = 0; i < canteenShops; ++i)
            state.shops.append(ShopOption{.id = 1 + i, .name = "食堂", .businessModules = {"canteen"}});
        // These start at 50 to stay clear of the canteen shops, which count up from 1.
        for (int i = 0; i < otherShops; ++i)
            state.shops.append(ShopOption{.id = 50 + i, .name = "便利店", .businessModules = {"retail"}});

        // The three rules are static functions of the state, so no model, notifier or event loop
        // is needed. QTEST compares each result with the column of that name in the current row.
        QTEST(TopBarModel::contextLabelOf(state), "label");
        QTEST(TopBarModel::needsAttentionOf(state), "attention");
        QTEST(TopBarModel::canSwitchOf(state), "canSwitch");
    }

    void badges_data()
    {
        QTest::addColumn<int>("takeout");
        QTest::addColumn<int>("kds");
        QTest::addColumn<int>("holds");
        QTest::addColumn<int>("ordersBadge");
        QTest::addColumn<QStringList>("entries");

        // The badge of the orders button is the sum of the three counts, 2 + 0 + 3 = 5, while each
        // entry carries its own. History has no count.
        QTest::newRow("takeout 2, board 0, held 3")
            << 2 << 0 << 3 << 5
            << QStringList{"takeout=外卖单(2)", "kds=出餐看板", "holds=挂单箱(3)", "history=历史订单"};
        QTest::newRow("nothing waiting") << 0 << 0 << 0 << 0
                                         << QStringList{"takeout=外卖单", "kds=出餐看板", "holds=挂单箱",
                                                        "history=历史订单"};
        // Large counts are shown in full: 120 + 7 + 0 gives 127, with no "99+" form.
        QTest::newRow("no cap") << 120 << 7 << 0 << 127
                                << QStringList{"takeout=外卖单(120)", "kds=出餐看板(7)", "holds=挂单箱",
                                               "history=历史订单"};
    }
    void badges()
    {
        QFETCH(int, takeout);
        QFETCH(int, kds);
        QFETCH(int, holds);
        // The counts come in through the setters alone, so the model works here with neither a
        // session nor a full-screen controller.
        TopBarModel bar(nullptr, nullptr);
        QSignalSpy changes(&bar, &TopBarModel::countsChanged);
        bar.setTakeoutWaiting(takeout);
        bar.setKdsTodo(kds);
        bar.setHoldsCount(holds);
        QTEST(bar.ordersBadge(), "ordersBadge");
        QTEST(entryTexts(bar.orderEntries()), "entries");
        // The counts start at 0 and a setter signals only on a real change: 2, 0 and 3 give two
        // signals, and the row of zeros gives none.
        QCOMPARE(changes.size(), int(takeout != 0) + int(kds != 0) + int(holds != 0));
        QCOMPARE(entryTexts(bar.businessEntries()), QStringList({"shift=交班", "dailyReport=日结"}));
    }

    void fullscreenEntryNamesWhatATapDoes()
    {
        // The channel records the calls made to the host. It is declared before the controller,
        // and the controller before the bar, so that each outlives the one holding a pointer to
        // it.
        ScriptedHostChannel channel(QStringLiteral("vantok/window"));
        FullscreenController fullscreen(&channel, nullptr);
        TopBarModel bar(nullptr, &fullscreen);
        bar.setHoldsCount(3);
        QSignalSpy changes(&bar, &TopBarModel::fullscreenChanged);
        const QStringList before{"refresh=刷新", "update=更新", "fullscreen=全屏", "logout=退出!"};
        QCOMPARE(entryTexts(bar.moreEntries()), before);
        // Taken before the toggle, to be compared with the order entries after it.
        const QVariantList orders = bar.orderEntries();

        // The bar carries out this key itself through the controller. The change is expected by
        // the time activate returns, as nothing here waits for it.
        bar.activate(QStringLiteral("fullscreen"));
        QCOMPARE(changes.size(), 1);
        QVERIFY(bar.fullscreen());
        QCOMPARE(entryTexts(bar.moreEntries()),
                 QStringList({"refresh=刷新", "update=更新", "fullscreen=退出全屏", "logout=退出!"}));
        // Index 2 is the full-screen row, after refresh and update; its icon has to follow the
        // label.
        QCOMPARE(bar.moreEntries().at(2).toMap().value("icon").toString(), QStringLiteral("fullscreen_exit"));
        // Nothing else of the bar changes.
        QCOMPARE(bar.orderEntries(), orders);
        QCOMPARE(bar.ordersBadge(), 3);

        bar.activate(QStringLiteral("fullscreen"));
        QCOMPARE(entryTexts(bar.moreEntries()), before);
        // Two taps make exactly two host calls, on and then off.
        QCOMPARE(channel.callTexts(), QStringList({"setFullscreen=true", "setFullscreen=false"}));
    }

    // Entries go to the page by key; the chip only when it can switch and the session is idle.
    void tapsReachThePageByKey()
    {
        RepositoryRig rig;
        SignedInSession session(rig.backend, &rig.client, &rig.session);
        // Sub-shop 21 is chosen out of two, so the chip can switch and the "switchContext" tap
        // below is let through.
        session.signIn(profile("王芳", 2, "一食堂", {"canteen"}, 21, "东区窗口"), {},
                       {subShop(21, "东区窗口"), subShop(22, "西区窗口")});
        TopBarModel bar(&session.notifier, nullptr);
        QSignalSpy requested(&bar, &TopBarModel::requested);

        for (const QString key : {"shift", "holds", "memberHub", "logout", "switchContext"})
            bar.activate(key);
        // One signal for each of the five keys, logout included: the bar only passes the wish on
        // and does not sign out itself.
        QCOMPARE(requested.size(), 5);
        QCOMPARE(requested.last().first().toString(), QStringLiteral("switchContext"));

        // While the switch runs the chip spins and takes no tap.
        rig.backend.enqueue("POST", AccountPaths::kSwitchSubShop, FakeAnswer::ok().after(200));
        // Queued before the switch starts. This profile names sub-shop 22, which is what the label
        // shows at the end.
        session.queueProfile(profile("王芳", 2, "一食堂", {"canteen"}, 22, "西区窗口"), {},
                             {subShop(21, "东区窗口"), subShop(22, "西区窗口")});
        // The answer is held back for 200 ms, so the bar can be examined in the middle of the
        // switch; switching is already true when startTask returns.
        auto change = startTask(session.notifier.switchSubShop(22));
        QVERIFY(bar.switching());
        bar.activate(QStringLiteral("switchContext"));
        // Still 5: the tap is dropped, and it is not kept for later either.
        QCOMPARE(requested.size(), 5);
        QTRY_VERIFY(change->done);
        QVERIFY(!bar.switching());
        QCOMPARE(bar.contextLabel(), QStringLiteral("一食堂 · 西区窗口 · 王芳"));
    }

    void aChipWithNothingToSwitchTakesNoTap()
    {
        RepositoryRig rig;
        SignedInSession session(rig.backend, &rig.client, &rig.session);
        session.signIn(profile("王芳", 2, "一食堂"), {shop(2, "一食堂"), shop(3, "便利店", false)});
        TopBarModel bar(&session.notifier, nullptr);
        QSignalSpy requested(&bar, &TopBarModel::requested);
        QVERIFY(!bar.canSwitch());
        // The key is sent straight to the model, which shows that the model itself refuses it and
        // does not rely on a disabled chip in the view.
        bar.activate(QStringLiteral("switchContext"));
        QCOMPARE(requested.size(), 0);
    }

    // The bar in a window: badges shown only above 0, each menu open, the chip in its states.
    void barInAWindow()
    {
        ViewTest::WarningCatcher warnings;
        RepositoryRig rig;
        SignedInSession session(rig.backend, &rig.client, &rig.session);
        // Three sub-shops and none chosen is the attention case of the table, so the chip starts
        // out bold and able to switch.
        session.signIn(profile("王芳", 2, "一食堂"), {shop(2, "一食堂"), shop(4, "二食堂")},
                       {subShop(21, "东区窗口"), subShop(22, "西区窗口"), subShop(23, "北区窗口")});
        // Has to be in place before the component is created, because the QML below hands the bar
        // no session of its own.
        Registry::instance().put(QStringLiteral("sessionProvider"), Registry::Scope::Process, &session.notifier);

        QQmlEngine engine;
        ViewTest::prepareEngine(engine);
        std::unique_ptr<QQuickWindow> window(ViewTest::createThemedWindow(engine));
        QVERIFY(window);
        window->resize(1280, 400);
        // A resize takes effect only through the event loop, so the test waits for the content
        // item to have its final size before the bar is put into it.
        QTRY_COMPARE(window->contentItem()->height(), 400.0);
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import CanteenDesk
TopBar {
    width: parent ? parent.width : 0
    takeoutWaiting: 2
    kdsTodo: 0
    holdsCount: 3
}
)",
                          QUrl(QStringLiteral("qrc:/test/TopBarHost.qml")));
        // The parent is an initial property so that the width binding finds the window's content
        // item from the start. This is the visual parent only; the unique_ptr still owns the bar.
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{QStringLiteral("parent"), QVariant::fromValue(window->contentItem())}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *bar = qobject_cast<QQuickItem *>(object.get());
        // The bar is a QML type known here only as a QQuickItem, so its signal is named by string.
        QSignalSpy requested(bar, SIGNAL(requested(QString)));

        QQuickItem *label = ViewTest::waitForItem(window.get(), QStringLiteral("contextLabel"), 10000);
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), QStringLiteral("一食堂 · 未指定门店 · 王芳"));
        // Bold is how the chip shows attention; it goes away at the end, once a sub-shop is
        // chosen.
        QCOMPARE(label->property("font").value<QFont>().bold(), true);
        QVERIFY(ViewTest::findItem(window.get(), QStringLiteral("contextUnfold")));
        QCOMPARE(ViewTest::findItem(window.get(), QStringLiteral("ordersMenuBadge"))->property("count").toInt(), 5);
        // The business menu has nothing to count, and a badge without a count is absent from the
        // tree, so the lookup finds nothing.
        QVERIFY(!ViewTest::findItem(window.get(), QStringLiteral("businessMenuBadge")));
        QVERIFY(ViewTest::saveScreenshot(window.get(), QStringLiteral("top-bar")));

        // Each menu with its entries; the chosen entry closes the menu and reaches the page.
        ViewTest::click(ViewTest::findItem(window.get(), QStringLiteral("ordersMenu")));
        QQuickItem *holds = ViewTest::waitForItem(window.get(), QStringLiteral("menuEntry-holds"), 10000);
        QVERIFY(holds);
        // A click during the opening transition could miss the entry, and a screenshot would catch
        // it half drawn.
        QVERIFY(menuSettled(holds));
        // The count is part of the spoken name, label and number parted by a space; the button
        // likewise reads its sum, 2 + 0 + 3.
        QCOMPARE(accessibleName(holds), QStringLiteral("挂单箱 3"));
        QCOMPARE(accessibleName(ViewTest::findItem(window.get(), QStringLiteral("ordersMenu"))),
                 QStringLiteral("订单 5"));
        QCOMPARE(ViewTest::findItem(window.get(), QStringLiteral("menuEntryBadge-takeout"))->property("count").toInt(),
                 2);
        QCOMPARE(ViewTest::findItem(window.get(), QStringLiteral("menuEntryBadge-holds"))->property("count").toInt(),
                 3);
        QVERIFY(!ViewTest::findItem(window.get(), QStringLiteral("menuEntryBadge-kds")));
        QVERIFY(!ViewTest::findItem(window.get(), QStringLiteral("menuEntryBadge-history")));
        QVERIFY(ViewTest::saveScreenshot(window.get(), QStringLiteral("top-bar-orders-menu")));
        // Checked while the menu is open, so that its entries can be covered along with the bar.
        const QStringList misread = ViewTest::accessibilityFaults(window->contentItem());
        QVERIFY2(misread.isEmpty(), qPrintable(misread.join('\n')));
        ViewTest::click(holds);
        QTRY_COMPARE(requested.size(), 1);
        QCOMPARE(requested.first().first().toString(), QStringLiteral("holds"));
        QTRY_VERIFY(!ViewTest::findItem(window.get(), QStringLiteral("menuEntry-holds")));

        ViewTest::click(ViewTest::findItem(window.get(), QStringLiteral("businessMenu")));
        // The result of the wait goes in unchecked, since menuSettled answers false for a null
        // entry.
        QVERIFY(menuSettled(ViewTest::waitForItem(window.get(), QStringLiteral("menuEntry-dailyReport"), 10000)));
        QVERIFY(ViewTest::saveScreenshot(window.get(), QStringLiteral("top-bar-business-menu")));
        // A second tap on the button closes its menu.
        ViewTest::click(ViewTest::findItem(window.get(), QStringLiteral("businessMenu")));
        QTRY_VERIFY(!ViewTest::findItem(window.get(), QStringLiteral("menuEntry-dailyReport")));

        ViewTest::click(ViewTest::findItem(window.get(), QStringLiteral("moreMenu")));
        QQuickItem *logout = ViewTest::waitForItem(window.get(), QStringLiteral("menuEntry-logout"), 10000);
        QVERIFY(menuSettled(logout));
        QVERIFY(ViewTest::findItem(window.get(), QStringLiteral("menuEntry-fullscreen")));
        QVERIFY(ViewTest::saveScreenshot(window.get(), QStringLiteral("top-bar-more-menu")));
        ViewTest::click(logout);
        QTRY_COMPARE(requested.size(), 2);
        QCOMPARE(requested.last().first().toString(), QStringLiteral("logout"));
        QTRY_VERIFY(!ViewTest::findItem(window.get(), QStringLiteral("menuEntry-logout")));

        // This button opens no menu; one click reaches the page directly.
        ViewTest::click(ViewTest::findItem(window.get(), QStringLiteral("memberButton")));
        QTRY_COMPARE(requested.size(), 3);
        QCOMPARE(requested.last().first().toString(), QStringLiteral("memberHub"));

        ViewTest::click(ViewTest::findItem(window.get(), QStringLiteral("contextChip")));
        QTRY_COMPARE(requested.size(), 4);
        QCOMPARE(requested.last().first().toString(), QStringLiteral("switchContext"));

        // While a switch runs: the spinner instead of the unfold mark, and the chip is disabled.
        rig.backend.enqueue("POST", AccountPaths::kSwitchSubShop, FakeAnswer::ok().after(1200));
        session.queueProfile(profile("王芳", 2, "一食堂", {"canteen"}, 22, "西区窗口"), {},
                             {subShop(21, "东区窗口"), subShop(22, "西区窗口"), subShop(23, "北区窗口")});
        auto change = startTask(session.notifier.switchSubShop(22));
        QTRY_VERIFY(ViewTest::findItem(window.get(), QStringLiteral("contextSpinner")));
        QVERIFY(!ViewTest::findItem(window.get(), QStringLiteral("contextUnfold")));
        QCOMPARE(ViewTest::findItem(window.get(), QStringLiteral("contextChip"))->isEnabled(), false);
        QTest::qWait(400); // the spinner fades in
        QVERIFY(ViewTest::saveScreenshot(window.get(), QStringLiteral("top-bar-switching")));
        QTRY_VERIFY(change->done);
        // The label item found at the beginning is still the one in use; only its text changes
        // with the new profile.
        QTRY_COMPARE(label->property("text").toString(), QStringLiteral("一食堂 · 西区窗口 · 王芳"));
        QCOMPARE(label->property("font").value<QFont>().bold(), false);

        // The bar goes before the window that shows it, and both go before the session. The
        // registry holds a bare pointer to the notifier, a member of a local object, so the entry
        // is cleared before this function returns.
        object.reset();
        window.reset();
        Registry::instance().put(QStringLiteral("sessionProvider"), Registry::Scope::Process, nullptr);
        const QString heard = warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }
};

// Creates the application object, which the engine and window of the last test need, and then runs
// the private slots in the order of their declaration.
QTEST_MAIN(TopBarTest)
#include "tst_ui_top_bar.moc"
