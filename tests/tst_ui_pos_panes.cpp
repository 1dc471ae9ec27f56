// The rules of the workbench's panes and table dialogs as tables of cases: every button's enabled
// flag and tooltip by status, busy and permission, the totals, the card styles, the dish cards'
// block reasons and the highlight that follows the scroll.

#include "pos_rig.h"
#include "row_signal_log.h"
#include "state/pos_lines.h"
#include "state/pos_members.h"
#include "state/pos_rooms.h"
#include "state/pos_tables.h"

#include "core/registry/registry.h"
#include "data/models/model_read_error.h"
#include "data/permission/permissions.h"
#include "data/permission/profile_source.h"
#include "features/pos/dialogs/pick_sub_shop_dialog.h"
#include "features/pos/dialogs/switch_table_dialog_model.h"
#include "features/pos/dialogs/table_order_dialog_model.h"
#include "features/pos/dialogs/using_table_dialog_model.h"
#include "features/pos/panes/dish_pane_model.h"
#include "features/pos/panes/order_pane_model.h"
#include "features/pos/panes/table_pane_model.h"
#include "state/pos_state.h"
#include "ui/tone.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QJsonArray>
#include <QMetaEnum>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include <cmath>

namespace {

// A profile with exactly these keys; none for "every key".
std::optional<AdminSession> account(const QStringList &keys = {}, bool all = false)
{
    AdminSession admin;
    admin.name = QStringLiteral("林晓");
    // With all set, permissions keeps the value AdminSession gives it by default, and the tests
    // use that profile as the one holding every key. An empty list passed without all is the
    // opposite case, since it is assigned and describes an account that holds no key.
    if (!all)
        admin.permissions = keys;
    return admin;
}
// Tables below leave their keys column empty to ask for this profile, and the test bodies make the
// switch with keys.isEmpty(). Passing such an empty list to account() instead would produce a
// profile without keys and turn the expected flags around.
const std::optional<AdminSession> kEveryKey = account({}, true);

// Orders are built as JSON and read through DishOrder::fromJson, so the rules are tried on what
// the reader yields from an answer. Fields given in extra replace or add to those of the base
// order 40. A figure the reader does not accept makes this helper throw ModelReadError, which
// totalsBeyondWhatTheDeskHolds relies on.
DishOrder order(const QJsonObject &extra = {})
{
    return DishOrder::fromJson(PosJson::order(40, extra));
}

// A button takes a tap when enabled and, while the workbench is busy, when it does not wait.
bool takesTap(const PaneButton &b, bool busy)
{
    // An enabled button that waits gives false while busy and true otherwise; an enabled one that
    // does not wait gives true in both cases; a disabled one gives false whatever the flag. The
    // rules themselves never see busy, so the tests have to combine the two here.
    return b.enabled && !(busy && b.waitsWhileBusy);
}

// "text:enabled:tooltip" of each button (as it takes a tap while busy, or not), for a compact
// comparison.
QStringList described(const QList<PaneButton> &buttons, bool busy = false)
{
    // The tooltip part is left out when empty, so an expected "换台:0" demands both that the button
    // refuses the tap and that it gives no reason. The danger flag is not part of the text and has
    // to be checked on its own.
    QStringList out;
    for (const PaneButton &b : buttons)
        out << b.text + u':' + (takesTap(b, busy) ? u'1' : u'0') + (b.tooltip.isEmpty() ? QString() : u':' + b.tooltip);
    return out;
}

// An emphasised line gets "!" and any tone but Plain adds its enum key, as in "待收=¥0.00!
// Positive". Because Plain adds nothing, an expected text without a tone name also asserts that
// the line is uncoloured.
QStringList described(const QList<TotalsLine> &lines)
{
    QStringList out;
    for (const TotalsLine &l : lines)
        out << l.label + u'=' + l.amount + (l.emphasised ? QStringLiteral("!") : QString())
                   + (l.tone == Tone::Plain
                          ? QString()
                          : u' ' + QLatin1String(QMetaEnum::fromType<Tone::Value>().valueToKey(l.tone)));
    return out;
}

// The base line is 2 × 28 of dish 2. Quantity 2 matters to the button tests, as "−" then only
// lowers the count; tests of the last portion pass their own quantity in extra.
QJsonObject line(qint64 id, const QString &status, const QJsonObject &extra = {})
{
    return PosJson::with(
        {{"id", id}, {"dish_id", 2}, {"dish_name", "红烧肉"}, {"price", 28}, {"quantity", 2}, {"status", status}},
        extra);
}

// A workbench whose catalogue has groups of these sizes: categories 1, 2, ... named 分类1, ...,
// dishes numbered from 1 through the groups in order.
void bootWithGroups(PosRig &rig, const QList<int> &sizes)
{
    // Dish ids and names run on from group to group instead of starting again: sizes {3, 2} put 菜1
    // to 菜3 in category 1 and 菜4 and 菜5 in category 2. A keyword such as "菜4" can therefore single
    // out one dish in one known group.
    QJsonArray categories, dishes;
    int id = 0;
    for (qsizetype g = 0; g < sizes.size(); ++g) {
        categories.append(QJsonObject{{"id", g + 1}, {"name", QStringLiteral("分类%1").arg(g + 1)}});
        for (int i = 0; i < sizes.at(g); ++i) {
            ++id;
            dishes.append(PosJson::dish(id, QStringLiteral("菜%1").arg(id), g + 1));
        }
    }
    // The answers have to be queued before rig.start(), which makes the workbench read them.
    // Tables, orders and features are answered empty, so that the groups, rows and chips a test
    // sees come from the catalogue built above and nothing else.
    rig.backend.enqueue("GET", PosPaths::tableCategories, FakeAnswer::ok(QJsonArray{}));
    rig.backend.enqueue("GET", PosPaths::dishCategories, FakeAnswer::ok(categories));
    rig.backend.enqueue("GET", PosPaths::tables, FakeAnswer::ok(QJsonArray{}));
    rig.backend.enqueue("GET", PosPaths::dishes, FakeAnswer::ok(dishes));
    rig.backend.enqueue("GET", PosPaths::features, FakeAnswer::ok(QJsonObject{}));
    rig.backend.enqueue("GET", PosPaths::orders, FakeAnswer::ok(QJsonArray{}));
    rig.start();
}

// The dish list's rows as text: "3,4" for a row of cards (their dish ids), "分类1 3| 1,2" for a
// group's first row under its header, with " last" after a group's last row and, with heights,
// " =height"; each row's place is its place in the list.
QStringList rowsText(const QList<DishListRow> &rows, bool heights = false)
{
    // The text covers what places a row in the list and leaves out names and prices of dishes, so
    // a layout can be compared as one string list and a mismatch shows the whole arrangement at
    // once.
    QStringList out;
    for (const DishListRow &row : rows) {
        QStringList ids;
        for (const DishCard &card : row.cards)
            ids.append(QString::number(card.dishId));
        QString text;
        // The size of out before the append is the index this row is about to get. A row whose
        // stored place agrees adds nothing; one that says 3 while standing at index 2 is prefixed
        // "(placed 3) ", so the comparison fails without a check of its own.
        if (out.size() != row.place)
            text += QStringLiteral("(placed %1) ").arg(row.place);
        // Only a group's first row carries the header text, and the count is the whole group's,
        // not the row's: "分类1 3| 1,2" is a row of two cards in a group of three.
        if (row.first)
            text += row.name + u' ' + QString::number(row.count) + QStringLiteral("| ");
        // For a group without dishes the joined ids are empty, which leaves two spaces in a row,
        // one from the "| " above and one from " last". The expected "分类1 0|  last" in
        // dishRowsLayout_data needs both.
        text += ids.join(u',') + (row.lastOfGroup ? QStringLiteral(" last") : QString());
        out.append(heights ? text + QStringLiteral(" =") + QString::number(row.height) : text);
    }
    return out;
}

// Groups of these sizes as the pane groups them: categories 1, 2, ... (none when uncategorised),
// dishes numbered from 1.
QList<DishGroupsModel::Group> groupsOf(const QList<int> &sizes, bool uncategorised = false)
{
    QList<DishGroupsModel::Group> groups;
    // Declared outside the loop on purpose: the count goes on through all groups, so that an id in
    // a row's text tells which group and position it came from, just as with the dishes of
    // bootWithGroups.
    qint64 id = 0;
    for (qsizetype g = 0; g < sizes.size(); ++g) {
        // An uncategorised group still gets a name, because the layout is expected to give it a
        // header row like that of the others; only its id is absent. The flag applies to every
        // group of the call.
        DishGroupsModel::Group group{
            uncategorised ? std::nullopt : std::optional<qint64>(g + 1), QStringLiteral("分类%1").arg(g + 1), {}};
        for (int i = 0; i < sizes.at(g); ++i) {
            // Only the id is filled in, since rowsText prints nothing else of a card. The
            // remaining fields stay at their defaults, so these groups suit tests of the layout
            // and not tests of what a card shows.
            DishCard card;
            card.dishId = ++id;
            group.cards.append(card);
        }
        groups.append(group);
    }
    return groups;
}

} // namespace

// Qt Test runs the private slots one by one and, for a slot with a partner named *_data, once for
// each row the partner adds. Some tests call the static rule functions with plain values; others
// build a pane or dialog model, drive it and compare its answers or the row signals it sent. Each
// test makes its own rig or form, so no state passes from one to the next. A failed QCOMPARE or
// QVERIFY returns from the function it stands in, which is why the checks that later lines depend
// on come first.
class PosPanesTest : public QObject
{
    Q_OBJECT
private slots:
    void headerButtons_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QStringList>("keys"); // empty: every key
        QTest::addColumn<QStringList>("buttons");
        // The same tooltip is expected in the busy row, where the button takes no tap: busy does
        // not alter the button, only what takesTap makes of it. The tooltip changes only when a
        // rule refuses, as in the row without the update key.
        const QString voidTip = QStringLiteral("作废整单：本单菜品全部退回，已扣库存返还");
        const QString refusal = permissionLockReason("dish_order.update");
        QTest::newRow("pending dine-in") << QJsonObject{} << false << QStringList{}
                                         << QStringList{"换台:1", "打印小票:1", "打标签:1", "挂单箱:1",
                                                        "作废:1:" + voidTip};
        QTest::newRow("busy: everything waits")
            << QJsonObject{} << true << QStringList{}
            << QStringList{"换台:0", "打印小票:0", "打标签:0", "挂单箱:0", "作废:0:" + voidTip};
        // 换台 is refused here without a tooltip, unlike the refusal for a missing key, which names
        // the key's reason. The other four buttons do not depend on the order type.
        QTest::newRow("takeaway cannot switch tables")
            << QJsonObject{{"order_type", "pickup"}} << false << QStringList{}
            << QStringList{"换台:0", "打印小票:1", "打标签:1", "挂单箱:1", "作废:1:" + voidTip};
        // Of the five buttons only 换台 and 作废 need dish_order.update; the two print buttons and 挂单箱
        // stay enabled for an account that may merely read. For 作废 the refusal takes the place of
        // its usual tooltip and is not added to it.
        QTest::newRow("without the update key: refusals")
            << QJsonObject{} << false << QStringList{"dish_order.read"}
            << QStringList{"换台:0:" + refusal, "打印小票:1", "打标签:1", "挂单箱:1", "作废:0:" + refusal};
    }
    void headerButtons()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(bool, busy);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, buttons);
        QCOMPARE(
            described(OrderPaneModel::headerButtons(order(extra), keys.isEmpty() ? kEveryKey : account(keys)), busy),
            buttons);
    }

    void voidTooltipSaysWhyNot()
    {
        // The expected flag and text are taken from the order's own canVoid and voidLockReason, so
        // the test ties the button to those two rather than repeating their rule. It relies on 作废
        // being the last button of the header row.
        const DishOrder paid = order({{"status", "confirmed"}, {"paid_amount", 20}});
        const PaneButton voidButton = OrderPaneModel::headerButtons(paid, kEveryKey).last();
        QCOMPARE(voidButton.enabled, paid.canVoid());
        // voidLockReason is optional and is dereferenced only for an order that cannot be voided,
        // where a reason is required to exist.
        if (!paid.canVoid())
            QCOMPARE(voidButton.tooltip, *paid.voidLockReason());
        QVERIFY(voidButton.danger);
    }

    // Each line's buttons: what shows, by the order's and the line's status, busy and keys.
    void lineButtons_data()
    {
        // Both statuses are columns because a line's buttons depend on the pair: a cooking line
        // has a stepper in a confirmed order and none once the order is checked out, and a pending
        // line has a delete button in a pending order but only a gap in a completed one.
        QTest::addColumn<QString>("orderStatus");
        QTest::addColumn<QString>("lineStatus");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QStringList>("keys");
        // stepper (minus/plus enabled), trailing kind with its enabled flags
        QTest::addColumn<QString>("shape");
        // Reading a shape: "step:1 delete:1" means the stepper is shown and taps work, and the
        // delete button likewise. A part that is missing means the control is not shown at all,
        // which differs from "step:0", shown but refusing the tap.
        QTest::newRow("pending line of a pending order") << "pending"
                                                         << "pending" << false << QStringList{} << "step:1 delete:1";
        QTest::newRow("busy: no second tap on a line") << "pending"
                                                       << "pending" << true << QStringList{} << "step:0 delete:0";
        QTest::newRow("cancelled line: only a gap") << "pending"
                                                    << "cancel" << false << QStringList{} << "gap";
        QTest::newRow("cooking line of a confirmed order")
            << "confirmed"
            << "cooking" << false << QStringList{} << "step:1 reprint:1 return:1";
        // Reprint is the one line button expected to work during a write; the stepper and the
        // return button wait. All three are enabled by the rules, so the zeros here come from
        // waitsWhileBusy alone.
        QTest::newRow("busy cooking line: reprint still, return waits")
            << "confirmed"
            << "cooking" << true << QStringList{} << "step:0 reprint:1 return:0";
        QTest::newRow("checked out: reprint and return, no stepper")
            << "checkouted"
            << "cooking" << false << QStringList{} << "reprint:1 return:1";
        QTest::newRow("completed: reprint only") << "completed"
                                                 << "pick_up" << false << QStringList{} << "reprint:1";
        QTest::newRow("completed pending line: gap") << "completed"
                                                     << "pending" << false << QStringList{} << "gap";
        // The stepper and the delete button remain visible without their keys and merely refuse.
        // This is the only row that names keys, and so the only one for which the test body also
        // compares the tooltips.
        QTest::newRow("without item keys") << "pending"
                                           << "pending" << false << QStringList{"dish_order.read"} << "step:0 delete:0";
    }
    void lineButtons()
    {
        QFETCH(QString, orderStatus);
        QFETCH(QString, lineStatus);
        QFETCH(bool, busy);
        QFETCH(QStringList, keys);
        QFETCH(QString, shape);
        const DishOrder o = order({{"status", orderStatus}, {"dish_order_items", QJsonArray{line(7, lineStatus)}}});
        const OrderLineRow row = OrderPaneModel::lineRows(o, keys.isEmpty() ? kEveryKey : account(keys)).first();
        QStringList got;
        if (row.stepperShown) {
            // One digit in the shape stands for both step buttons, so they have to agree first.
            // They do for these lines, whose quantity is 2; at quantity 1 the two can differ,
            // which minusOnTheLastOne covers.
            QCOMPARE(takesTap(row.minus, busy), takesTap(row.plus, busy));
            got << QStringLiteral("step:%1").arg(takesTap(row.minus, busy));
        }
        // The three outcomes exclude each other: a delete button, a reprint button with an
        // optional return beside it, or neither. "gap" is noted only if the stepper is hidden too,
        // so a line that shows nothing still yields a text to compare.
        if (row.trailing == "delete")
            got << QStringLiteral("delete:%1").arg(takesTap(row.remove, busy));
        else if (row.trailing == "reprint") {
            got << QStringLiteral("reprint:%1").arg(takesTap(row.reprint, busy));
            if (row.returnShown)
                got << QStringLiteral("return:%1").arg(takesTap(row.giveBack, busy));
        } else if (!row.stepperShown)
            got << "gap";
        QCOMPARE(got.join(u' '), shape);
        // Each control has to name the key it lacks itself: the stepper asks for the update key,
        // the delete button for the delete key. With quantity 2 the "−" does not touch on
        // deletion, so its reason is the update one.
        if (!keys.isEmpty()) {
            QCOMPARE(row.minus.tooltip, permissionLockReason("dish_order_item.update"));
            QCOMPARE(row.remove.tooltip, permissionLockReason("dish_order_item.delete"));
        }
    }

    // "−" at quantity 1 deletes the line: without the delete key it is refused like the delete button.
    void minusOnTheLastOne_data()
    {
        // Keys are named in every row here, so the body hands them straight to account() and no
        // row stands for the full profile.
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("minusEnabled");
        QTest::addColumn<QString>("refusedKey");
        const QStringList updateOnly{"dish_order_item.update"};
        QTest::newRow("one left, update only") << 1 << updateOnly << false << "dish_order_item.delete";
        QTest::newRow("one left, update and delete")
            << 1 << QStringList{"dish_order_item.update", "dish_order_item.delete"} << true << "";
        QTest::newRow("two left, update only") << 2 << updateOnly << true << "";
        // At quantity 1 "−" needs both keys, and the two refusing rows tell which one is named:
        // the delete key if only that is missing, the update key if that is the one missing.
        // Holding the delete key does not make up for the lack of update.
        QTest::newRow("one left, delete only")
            << 1 << QStringList{"dish_order_item.delete"} << false << "dish_order_item.update";
    }
    void minusOnTheLastOne()
    {
        QFETCH(int, quantity);
        QFETCH(QStringList, keys);
        QFETCH(bool, minusEnabled);
        QFETCH(QString, refusedKey);
        const DishOrder o = order({{"dish_order_items", QJsonArray{line(7, "pending", {{"quantity", quantity}})}}});
        const OrderLineRow row = OrderPaneModel::lineRows(o, account(keys)).first();
        QCOMPARE(row.minus.enabled, minusEnabled);
        QCOMPARE(row.minus.tooltip, refusedKey.isEmpty() ? QString() : permissionLockReason(refusedKey));
        // "+" depends on the update key alone, whatever the quantity. In the first row it
        // therefore stays enabled although "−" beside it is refused.
        QCOMPARE(row.plus.enabled, keys.contains("dish_order_item.update"));
    }

    void lineTexts()
    {
        // Three lines differ in status to bring out three tones, and the first one also carries an
        // extra fee and a price of its own for the texts.
        const DishOrder o =
            order({{"dish_order_items", QJsonArray{line(7, "cooking", {{"combo_extra_fee", 3}, {"price", 31.5}}),
                                                   line(8, "cancel"), line(9, "pick_up")}}});
        const QList<OrderLineRow> rows = OrderPaneModel::lineRows(o, kEveryKey);
        // The 3.00 extra is already contained in the price of 31.50 and is only mentioned: the
        // amount is 31.50 × 2 = 63.00, not 69.00. A change that adds the fee on top would show up
        // in the next comparison.
        QCOMPARE(rows.at(0).priceLine, QStringLiteral("¥31.50 × 2 · 含加价 ¥3.00"));
        QCOMPARE(rows.at(0).amountText, QStringLiteral("¥63.00"));
        QCOMPARE(rows.at(0).statusTone, Tone::Warning);
        QCOMPARE(rows.at(1).statusTone, Tone::Error);
        QVERIFY(rows.at(1).cancelled);
        QCOMPARE(rows.at(2).statusTone, Tone::Positive);
    }

    // Each row overlays fields on the base order and lists all lines expected, in order. Lines
    // that do not apply, such as a refund or a discount, must be absent and not shown as zero,
    // since the lists are compared whole.
    void totals_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QStringList>("lines");
        // The figures are a whole order's: the lines down to 应收 add up to it, and 已收, 已退 and
        // 待收 (less 多收) add up to it as well.
        QTest::addColumn<bool>("wholeOrder");
        QTest::newRow("plain, nothing owed")
            << QJsonObject{{"origin_total_fee", 20}, {"total_fee", 20}, {"paid_amount", 20}, {"not_pay", 0}}
            << QStringList{"合计（折前）=¥20.00", "应收=¥20.00!", "已收=¥20.00", "待收=¥0.00! Positive"} << true;
        // Coupon and points get no lines of their own. What the named lines leave unexplained is
        // gathered in 其他优惠: 134.00 − 16.08 − 102.92 = 15.00, which here equals the coupon's 10 and
        // the points' 5.
        QTest::newRow("member, coupon -10 and points -5: the rest between the lines and 应收 on a line")
            << QJsonObject{{"status", "confirmed"},     {"origin_total_fee", 134},  {"member_discount_fee", 16.08},
                           {"coupon_discount_fee", 10}, {"points_discount_fee", 5}, {"total_fee", 102.92},
                           {"paid_amount", 0},          {"not_pay", 102.92}}
            << QStringList{"合计（折前）=¥134.00", "会员优惠=¥-16.08 Error", "其他优惠=¥-15.00 Error", "应收=¥102.92!",
                           "已收=¥0.00",           "待收=¥102.92! Error"}
            << true;
        // Round-off is named and so is kept out of the rest: 134.00 − 16.08 − 0.92 − 102.00 =
        // 15.00. No coupon or points fields are given this time, which shows that the rest is
        // worked out from the totals and not from those fields. Below 应收 the sum is 50.00 + 52.00
        // = 102.00.
        QTest::newRow("member, coupon, points, round-off, partly paid")
            << QJsonObject{{"status", "confirmed"},
                           {"origin_total_fee", 134},
                           {"member_discount_fee", 16.08},
                           {"round_off_mode", "yuan"},
                           {"round_off_fee", 0.92},
                           {"total_fee", 102},
                           {"paid_amount", 50},
                           {"not_pay", 52}}
            << QStringList{"合计（折前）=¥134.00",   "会员优惠=¥-16.08 Error", "抹零（抹到元）=¥-0.92 Error",
                           "其他优惠=¥-15.00 Error", "应收=¥102.00!",          "已收=¥50.00",
                           "待收=¥52.00! Error"}
            << true;
        // order_discount_fee is set while the type that would choose its label is not, so no line
        // can name it. The 5.00 then appears as the rest, 100.00 − 95.00, and the column still
        // adds up.
        QTest::newRow("a whole-order fee without its type is not lost")
            << QJsonObject{{"origin_total_fee", 100}, {"order_discount_fee", 5}, {"total_fee", 95}, {"not_pay", 95}}
            << QStringList{"合计（折前）=¥100.00", "其他优惠=¥-5.00 Error", "应收=¥95.00!", "已收=¥0.00",
                           "待收=¥95.00! Error"}
            << true;
        // A refund is not given as a field; it follows from the others: 70.20 due − 60.20
        // collected − 0 owed = 10.00. A pending or confirmed order with the same kind of
        // difference shows no 已退 line, as other rows demonstrate.
        QTest::newRow("partial refund after payment")
            << QJsonObject{{"status", "checkouted"},
                           {"origin_total_fee", 70.2},
                           {"total_fee", 70.2},
                           {"paid_amount", 60.2},
                           {"not_pay", 0}}
            << QStringList{"合计（折前）=¥70.20", "应收=¥70.20!", "已收=¥60.20", "已退=¥10.00", "待收=¥0.00! Positive"}
            << true;
        // Both derived lines appear together: above 应收 the rest is 134.00 − 16.08 − 102.92 =
        // 15.00, below it the refund is 102.92 − 82.92 − 0 = 20.00. Neither may leak into the
        // other, or one of the two sums in the test body breaks.
        QTest::newRow("member, coupon, points and a refund of a completed order")
            << QJsonObject{{"status", "completed"}, {"origin_total_fee", 134}, {"member_discount_fee", 16.08},
                           {"total_fee", 102.92},   {"paid_amount", 82.92},    {"not_pay", 0}}
            << QStringList{"合计（折前）=¥134.00",
                           "会员优惠=¥-16.08 Error",
                           "其他优惠=¥-15.00 Error",
                           "应收=¥102.92!",
                           "已收=¥82.92",
                           "已退=¥20.00",
                           "待收=¥0.00! Positive"}
            << true;
        // No origin_total_fee is given, and 合计 is expected to show the 70.20 of 应收, there being no
        // deductions. The amount discount row further down has the same setup with a deduction and
        // expects the two added: 0.00 + 5.00 = 5.00.
        QTest::newRow("refunded in full")
            << QJsonObject{{"status", "refunded"}, {"total_fee", 70.2}, {"paid_amount", 0}, {"not_pay", 0}}
            << QStringList{"合计（折前）=¥70.20", "应收=¥70.20!", "已收=¥0.00", "已退=¥70.20", "待收=¥0.00! Positive"}
            << true;
        // Without regard to the status, 30.00 − 0 − 0 would read as a refund of 30.00. The cancel
        // status has to suppress that line, which leaves 已收 and 待收 at zero; they cannot add up to
        // 30.00, hence the false.
        QTest::newRow("a voided order owes nothing and had nothing refunded")
            << QJsonObject{{"status", "cancel"}, {"total_fee", 30}, {"paid_amount", 0}, {"not_pay", 0}}
            << QStringList{"合计（折前）=¥30.00", "应收=¥30.00!", "已收=¥0.00", "待收=¥0.00! Positive"} << false;
        // Percent 95 is written as 9.5折, the tenth part. The lines above 应收 do add up, 100.00 −
        // 3.50 − 4.83 − 0.60 = 91.07, but 0.00 collected and 0.01 owed do not, so the sums are
        // skipped. The single fen owed is enough to turn 待收 from Positive to Error.
        QTest::newRow("member, percent 95, jiao round-off, 0.01 owed")
            << QJsonObject{{"origin_total_fee", 100},
                           {"member_discount_fee", 3.5},
                           {"order_discount_type", "percent"},
                           {"order_discount_value", 95},
                           {"order_discount_fee", 4.83},
                           {"round_off_mode", "jiao"},
                           {"round_off_fee", 0.6},
                           {"total_fee", 91.07},
                           {"not_pay", 0.01}}
            << QStringList{"合计（折前）=¥100.00",
                           "会员优惠=¥-3.50 Error",
                           "整单折扣（9.5折）=¥-4.83 Error",
                           "抹零（抹到角）=¥-0.60 Error",
                           "应收=¥91.07!",
                           "已收=¥0.00",
                           "待收=¥0.01! Error"}
            << false;
        // A chosen discount type or round-off mode brings its line even when the fee is zero,
        // which gives the "-0.00" amounts. That sign does no harm to the sums, because the text
        // reads back as zero.
        QTest::newRow("percent 80 drops .0, yuan round-off")
            << QJsonObject{{"order_discount_type", "percent"}, {"order_discount_value", 80}, {"round_off_mode", "yuan"}}
            << QStringList{"合计（折前）=¥0.00",
                           "整单折扣（8折）=¥-0.00 Error",
                           "抹零（抹到元）=¥-0.00 Error",
                           "应收=¥0.00!",
                           "已收=¥0.00",
                           "待收=¥0.00! Positive"}
            << true;
        QTest::newRow("amount discount") << QJsonObject{{"order_discount_type", "amount"}, {"order_discount_fee", 5}}
                                         << QStringList{"合计（折前）=¥5.00", "整单立减=¥-5.00 Error", "应收=¥0.00!",
                                                        "已收=¥0.00", "待收=¥0.00! Positive"}
                                         << true;
        // 100.00 was collected before the total fell to 27.00, so 73.00 is over. 待收 is zero yet
        // loses its Positive tone, as the account is not settled. In the sums 多收 counts against
        // the rest: 100.00 + 0.00 − 73.00 = 27.00.
        QTest::newRow("discount after payment: collected over the total, in red")
            << QJsonObject{{"origin_total_fee", 100},  {"order_discount_type", "amount"},
                           {"order_discount_fee", 73}, {"total_fee", 27},
                           {"paid_amount", 100},       {"not_pay", 0}}
            << QStringList{"合计（折前）=¥100.00", "整单立减=¥-73.00 Error", "应收=¥27.00!", "已收=¥100.00",
                           "待收=¥0.00!",          "多收=¥73.00! Error"}
            << true;
        // Times 100 the figure lies between two doubles 512 apart and lands on
        // 4611686018427387392, which explains the .92 in the text. The gap between the two figures
        // is twice that, 9223372036854774784 fen, still within a signed 64-bit integer, so 多收 can
        // be shown. A slightly larger pair would no longer fit.
        QTest::newRow("the largest figures the desk holds, either way: collected over the total still subtracts")
            << QJsonObject{{"total_fee", -46116860184273872.0}, {"paid_amount", 46116860184273872.0}, {"not_pay", 0}}
            << QStringList{"合计（折前）=¥-46116860184273873.92", "应收=¥-46116860184273873.92!",
                           "已收=¥46116860184273873.92", "待收=¥0.00!", "多收=¥92233720368547747.84! Error"}
            << false;
        // In binary 0.1 + 0.2 comes out a little above 0.3. Compared as doubles, the order would
        // seem to have been overpaid and gain a 多收 line; compared in whole fen both are 30, and 待收
        // stays Positive.
        QTest::newRow("paid equal to the total up to binary noise")
            << QJsonObject{{"origin_total_fee", 0.3}, {"total_fee", 0.3}, {"paid_amount", 0.1 + 0.2}, {"not_pay", 0}}
            << QStringList{"合计（折前）=¥0.30", "应收=¥0.30!", "已收=¥0.30", "待收=¥0.00! Positive"} << true;
    }
    void totals()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QStringList, lines);
        QFETCH(bool, wholeOrder);
        const QList<TotalsLine> totals = OrderPaneModel::totalsLines(order(extra));
        QCOMPARE(described(totals), lines);
        if (!wholeOrder)
            return;
        // In fen, from the texts as shown.
        const auto fen = [](const QString &amount) {
            // The first character is the currency sign, with any minus after it, so "¥-16.08"
            // gives -1608. Rounding is needed because a decimal amount times 100 may end up a hair
            // under the whole number, and truncation would then lose a fen.
            return std::llround(QStringView(amount).mid(1).toDouble() * 100);
        };
        qint64 down = 0;
        qint64 after = 0;
        // Besides holding the amount, this marks which side of 应收 the loop is on: while it is
        // empty, amounts go to down, afterwards to after. For the member and coupon row that gives
        // 13400 − 1608 − 1500 = 10292 above, and 0 + 10292 below.
        std::optional<qint64> receivable;
        for (const TotalsLine &line : totals) {
            if (line.label == QStringLiteral("应收"))
                receivable = fen(line.amount);
            else if (!receivable)
                down += fen(line.amount);
            else
                after += line.label == QStringLiteral("多收") ? -fen(line.amount) : fen(line.amount);
        }
        // Without a line labelled 应收 the optional would be empty, so this check has to come before
        // the two that dereference it.
        QVERIFY(receivable);
        QCOMPARE(down, *receivable);
        QCOMPARE(after, *receivable);
    }

    // Figures past what the desk holds: the answer is not read as an order at all, and an order
    // that holds them anyway shows no collected-over line rather than an overflowed one.
    void totalsBeyondWhatTheDeskHolds()
    {
        // Taken alone, 9e18 fen would still fit a signed 64-bit integer, whose limit is about
        // 9.22e18, but the distance between the two figures is 1.8e19 and does not. The reader
        // turns such an order away before any total is worked out.
        const QJsonObject beyond{{"total_fee", -9e16}, {"paid_amount", 9e16}, {"not_pay", 0}};
        QVERIFY_THROWS_EXCEPTION(ModelReadError, order(beyond));
        // Writing the fields of an order that was read normally gets around the reader's check, so
        // that totalsLines meets the figures itself. Only the absence of 多收 is asserted; the other
        // lines are left open.
        DishOrder held = order();
        held.totalFee = -9e16;
        held.paidAmount = 9e16;
        const QStringList lines = described(OrderPaneModel::totalsLines(held));
        QVERIFY(std::none_of(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith("多收"); }));
    }

    void featureAndBottomButtons_data()
    {
        QTest::addColumn<QJsonObject>("extra"); // null "id": no order
        QTest::addColumn<bool>("allSwitches");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QStringList>("features");
        QTest::addColumn<QStringList>("bottom");
        QTest::addColumn<QStringList>("keys"); // none: every key
        // Without an order the bottom buttons are not asked for, so the empty bottom list in these
        // two rows is a filler and is never compared. With the switches off too, the feature list
        // has to be empty.
        QTest::newRow("no order, switches off")
            << QJsonObject{{"id", QJsonValue()}} << false << false << QStringList{} << QStringList{} << QStringList{};
        // Every button shown here exists because of a switch, while 整单折扣, 收款记录 and 退款 are missing
        // for want of an order. A button that does need an order is shown and disabled, without a
        // tooltip.
        QTest::newRow("no order, switches on: only what needs no order is enabled")
            << QJsonObject{{"id", QJsonValue()}} << true << false
            << QStringList{"消费卡券:0", "优惠券:0", "券码核销:1", "积分抵扣:0", "挂房账:0", "送餐到房:1"}
            << QStringList{} << QStringList{};
        // The states of the bottom row differ by what is left to do: nothing is owed, so 收款 is
        // off, and 结账 is on. 退款 stays disabled even though 20 has been paid, so a payment alone
        // does not open it for a confirmed order.
        QTest::newRow("confirmed, 20 paid, nothing owed")
            << QJsonObject{{"status", "confirmed"}, {"paid_amount", 20}, {"not_pay", 0}} << false << false
            << QStringList{"整单折扣:1", "收款记录:1", "退款:0"} << QStringList{"下单送厨:0", "收款:0", "结账:1"}
            << QStringList{};
        QTest::newRow("pending, money owed")
            << QJsonObject{{"not_pay", 12}} << false << false << QStringList{"整单折扣:1", "收款记录:1", "退款:0"}
            << QStringList{"下单送厨:1", "收款:1", "结账:1"} << QStringList{};
        // With all switches on, this row also fixes the complete order of the feature buttons: the
        // switched ones stand between 整单折扣 and 收款记录. 收款记录 asks for no further key but does wait
        // for a running write.
        QTest::newRow("busy disables all")
            << QJsonObject{{"not_pay", 12}} << true << true
            << QStringList{"整单折扣:0", "消费卡券:0", "优惠券:0",   "券码核销:0", "积分抵扣:0",
                           "挂房账:0",   "送餐到房:0", "收款记录:0", "退款:0"}
            << QStringList{"下单送厨:0", "收款:0", "结账:0"} << QStringList{};
        // A cashier who may only read orders can still check the payments of one.
        QTest::newRow("reading only: payment records open")
            << QJsonObject{{"not_pay", 12}} << false << false
            << QStringList{"整单折扣:0:" + permissionLockReason("dish_order.update"), "收款记录:1",
                           "退款:0:" + permissionLockReason("dish_order.refund")}
            << QStringList{"下单送厨:0:" + permissionLockReason("dish_order.update"),
                           "收款:0:" + permissionLockReason("dish_order.update"),
                           "结账:0:" + permissionLockReason("dish_order.update")}
            << QStringList{"dish_order.read"};
    }
    void featureAndBottomButtons()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(bool, allSwitches);
        QFETCH(bool, busy);
        QFETCH(QStringList, features);
        QFETCH(QStringList, bottom);
        QFETCH(QStringList, keys);
        const std::optional<AdminSession> profile = keys.isEmpty() ? kEveryKey : account(keys);
        ShopFeatures switches;
        // The chained assignment gives all five switches the same value. Rows therefore tell only
        // all on from all off, and say nothing about which button belongs to which switch.
        switches.cardChargeEnabled = switches.redemptionEnabled = switches.pointsEnabled = switches.roomChargeEnabled =
            switches.roomServiceEnabled = allSwitches;
        // A missing "id" reads as undefined, and isNull() is false for that, so a row that leaves
        // it out still gets an order. Only a row that sets "id" to an explicit null means no
        // order.
        const std::optional<DishOrder> current =
            extra.value("id").isNull() ? std::nullopt : std::optional<DishOrder>(order(extra));
        QCOMPARE(described(OrderPaneModel::featureButtons(current, switches, profile), busy), features);
        // bottomButtons takes an order and not an optional, so it can be called only when there is
        // one.
        if (current)
            QCOMPARE(described(OrderPaneModel::bottomButtons(*current, profile), busy), bottom);
    }

    void tableCardStyles_data()
    {
        // The table column is the JSON of a table, which the test reads through
        // DiningTable::fromJson. The last row checks against the first: the current table keeps
        // the fill and the text colour of its status and changes only the border's colour and its
        // width, from 1 to 2.
        QTest::addColumn<QJsonObject>("table");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("border");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("second");
        QTest::newRow("in use") << PosJson::table(1, "A1", "using") << false << "#115e59"
                                << "#115e59"
                                << "#ffffff" << 1 << "用餐中";
        QTest::newRow("checked out") << PosJson::table(1, "A1", "checkout") << false << "#fef3c7"
                                     << "#d97706"
                                     << "#92400e" << 1 << "待清台";
        QTest::newRow("disabled") << PosJson::table(1, "A1", "disable") << false << "#f8fafb"
                                  << "#e2e8f0"
                                  << "#64748b" << 1 << "停用";
        QTest::newRow("free, no seats") << PosJson::table(1, "A1") << false << "#f0fdfa"
                                        << "#0f766e"
                                        << "#115e59" << 1 << "空闲";
        // The second line of a free table is its seat text if it has seat numbers and 空闲
        // otherwise. The expected text is asked from the same table's seatText, so its wording can
        // change without touching this row.
        QTest::newRow("free with seats")
            << PosJson::with(PosJson::table(1, "A1"), {{"min_people", 2}, {"max_people", 6}}) << false << "#f0fdfa"
            << "#0f766e"
            << "#115e59" << 1
            << DiningTable::fromJson(PosJson::with(PosJson::table(1, "A1"), {{"min_people", 2}, {"max_people", 6}}))
                   .seatText();
        QTest::newRow("unknown status reads as free") << PosJson::table(1, "A1", "reserved") << false << "#f0fdfa"
                                                      << "#0f766e"
                                                      << "#115e59" << 1 << "空闲";
        QTest::newRow("current table") << PosJson::table(1, "A1", "using") << true << "#115e59"
                                       << "#14b8a6"
                                       << "#ffffff" << 2 << "用餐中";
    }
    void tableCardStyles()
    {
        QFETCH(QJsonObject, table);
        QFETCH(bool, selected);
        QFETCH(QString, fill);
        QFETCH(QString, border);
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, second);
        const TableCardStyle style = TablePaneModel::cardStyle(DiningTable::fromJson(table), selected);
        // QColor::name() gives lower-case "#rrggbb", so the expected colours have to be written
        // that way.
        QCOMPARE(style.fill.name(), fill);
        QCOMPARE(style.border.name(), border);
        QCOMPARE(style.text.name(), text);
        QCOMPARE(style.borderWidth, width);
        QCOMPARE(style.secondLine, second);
    }

    // The pane follows the workbench: the current table is outlined, the rail counts the list.
    void tablePaneFollowsTheWorkbench()
    {
        PosRig rig;
        rig.started(
            QJsonArray{PosJson::table(3, "A1", "using"), PosJson::table(4, "A2"), PosJson::table(5, "A3", "using")});
        // The pane is built after the workbench has started, and the log only after the pane, so
        // the first filling of the cards does not appear among the logged entries.
        TablePaneModel pane(rig.pos.get());
        QAbstractItemModelTester tester(pane.cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        RowSignalLog log(pane.cards());
        const auto selected = [&](int row) {
            return pane.cards()->data(pane.cards()->index(row), TableCardsModel::SelectedRole).toBool();
        };
        QVERIFY(!selected(0));
        // Two of the three tables are in use, which makes the rail read 2/3. The count text gives
        // the three listed tables.
        QCOMPARE(pane.railText(), QStringLiteral("桌台 2/3"));
        QCOMPARE(pane.countText(), QStringLiteral("3"));
        rig.adopt(PosJson::order(40)); // on table 3
        QVERIFY(selected(0));
        QCOMPARE(pane.cards()->data(pane.cards()->index(0), TableCardsModel::BorderWidthRole).toInt(), 2);
        QVERIFY(!selected(1));
        QCOMPARE(pane.chips().first().toMap().value("label").toString(), QStringLiteral("全部"));
        QVERIFY(pane.chips().first().toMap().value("selected").toBool());
        // A single entry for row 0 is expected, naming just the three roles that the outline
        // touches. A model that rewrote all cards, or all roles of this one, would add rows or
        // names here.
        QCOMPARE(log.entries, QStringList{"change 0-0 borderColor,borderWidth,selected"});

        // A refresh changes the cards by rows: a table gone, one freed, one new.
        log.entries.clear();
        // The list goes from ids 3, 4, 5 to 4, 5, 6, and table 5 turns from in use to free. Cards
        // are expected to be matched by table and not by position, or every row would count as
        // changed.
        rig.backend.enqueue(
            "GET", PosPaths::tables,
            FakeAnswer::ok(QJsonArray{PosJson::table(4, "A2"), PosJson::table(5, "A3"), PosJson::table(6, "A4")}));
        finish(rig.pos->tables().refreshTables());
        // Row numbers refer to the list at that moment. Taking out table 3 moves A3 to row 1; A4
        // then enters at row 2; last, A3 at row 1 gets the look of a free table. borderWidth is
        // absent from the change, as the width of an unselected card is the same in both states.
        QCOMPARE(log.entries, (QStringList{"remove 0-0", "insert 2-2",
                                           "change 1-1 fillColor,borderColor,textColor,secondLine,peopleIcon"}));
        QCOMPARE(pane.cards()->data(pane.cards()->index(2), TableCardsModel::NameRole).toString(), "A4");
    }

    void dishCards_data()
    {
        QTest::addColumn<QJsonObject>("dish");
        QTest::addColumn<QString>("block"); // "" none
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("refusal"); // "-" says nothing
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("price");
        // Both base dishes can be added as they are. The rows below spoil one thing at a time, so
        // that each expected flag or refusal goes back to a single cause.
        const QJsonObject plain = PosJson::with(PosJson::dish(1, "米饭"), {{"sales_price", 2}});
        const QJsonObject combo = PosJson::with(
            PosJson::dish(2, "午餐套餐"),
            {{"dish_type", "combo"}, {"sales_price", 25}, {"combo_original_price", 30}, {"combo_sellable", true}});
        QTest::newRow("plain") << plain << "" << false << true << "-"
                               << ""
                               << "¥2.00";
        QTest::newRow("busy: dimmed, silent") << plain << "" << true << false << "-"
                                              << ""
                                              << "¥2.00";
        // The card says nothing when tapped, because the 沽清 tag already tells why it is dimmed. A
        // block reason or an unsellable set meal has no such tag, and those rows expect a refusal
        // text.
        QTest::newRow("sold out: dimmed, silent")
            << PosJson::with(plain, {{"sold_out", true}}) << "" << false << false << "-"
            << "沽清"
            << "¥2.00";
        QTest::newRow("blocked: says why") << plain << "不能加菜" << false << false << "不能加菜"
                                           << ""
                                           << "¥2.00";
        QTest::newRow("set meal with its à-la-carte total") << combo << "" << false << true << "-"
                                                            << "套餐"
                                                            << "¥30.00 ¥25.00";
        // An explicit null stands for a reason the answer did not give, and a general sentence
        // takes its place. The next row has a reason, which is then shown word for word.
        QTest::newRow("set meal not sellable, no reason")
            << PosJson::with(combo, {{"combo_sellable", false}, {"combo_unsellable_reason", QJsonValue()}}) << ""
            << false << false << "这份套餐暂不可售"
            << "套餐"
            << "¥30.00 ¥25.00";
        QTest::newRow("set meal not sellable, its reason")
            << PosJson::with(combo, {{"combo_sellable", false}, {"combo_unsellable_reason", "配菜已售罄"}}) << ""
            << false << false << "配菜已售罄"
            << "套餐"
            << "¥30.00 ¥25.00";
    }
    void dishCards()
    {
        QFETCH(QJsonObject, dish);
        QFETCH(QString, block);
        QFETCH(bool, busy);
        QFETCH(bool, enabled);
        QFETCH(QString, refusal);
        QFETCH(QString, tags);
        QFETCH(QString, price);
        const DishCard card = DishPaneModel::card(Dish::fromJson(dish),
                                                  block.isEmpty() ? std::nullopt : std::optional<QString>(block), busy);
        QCOMPARE(card.enabled, enabled);
        // "-" replaces an absent refusal, so a card that stays silent can be told from one that
        // would show an empty text.
        QCOMPARE(card.refusal.value_or("-"), refusal);
        QStringList tagTexts;
        for (const auto &tag : card.tags)
            tagTexts << tag.first;
        QCOMPARE(tagTexts.join(u' '), tags);
        // The original price, when there is one, is put before the selling price, so the column
        // checks both at once: "¥30.00 ¥25.00" for the set meal, "¥2.00" for a dish without an
        // original price.
        QCOMPARE((card.originalPrice.isEmpty() ? QString() : card.originalPrice + u' ') + card.price, price);
    }

    // Which reason blocks adding, the first that applies.
    void addBlockReason_data()
    {
        // The last two rows differ only in whether an order is current. Adding without one has to
        // create it first and so needs dish_order.create as well; once an order exists, the key
        // for lines is enough.
        QTest::addColumn<bool>("withOrder");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("reason");
        QTest::newRow("every key") << false << QStringList{} << "";
        QTest::newRow("no line key") << true << QStringList{"dish_order.create"}
                                     << permissionLockReason("dish_order_item.create");
        QTest::newRow("no order key, no order")
            << false << QStringList{"dish_order_item.create"} << permissionLockReason("dish_order.create");
        QTest::newRow("no order key, an order is current") << true << QStringList{"dish_order_item.create"} << "";
    }
    void addBlockReason()
    {
        QFETCH(bool, withOrder);
        QFETCH(QStringList, keys);
        QFETCH(QString, reason);
        // The initial state has no current order, which is what the rows with withOrder false
        // depend on. No rig is needed, as the rule works on a state and a profile alone.
        PosState state = PosState::initial();
        if (withOrder)
            state.order = order();
        QCOMPARE(DishPaneModel::addBlockReason(state, keys.isEmpty() ? kEveryKey : account(keys)).value_or(QString()),
                 reason);
    }

    void chooseHighlightTarget_data()
    {
        // In these rows p is the scroll position and m the end of the scroll range, as 899 against
        // 900 counts as the end. groupAtTop is -1 if no row is known there, and a target of -1
        // means that no chip is chosen.
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("m");
        QTest::addColumn<int>("groupAtTop");
        QTest::addColumn<int>("groupCount");
        QTest::addColumn<int>("target");
        // Position decides before the row at the top does: at 8 the first group wins although
        // group 2 is reported. The same holds at the end, where the last groups may be too short
        // ever to reach the top of the view.
        QTest::newRow("near the top: first") << 8.0 << 900.0 << 2 << 4 << 0;
        QTest::newRow("within 1 px of the end: last") << 899.0 << 900.0 << 1 << 4 << 3;
        QTest::newRow("between: the group at the top") << 300.0 << 900.0 << 2 << 4 << 2;
        QTest::newRow("no row at the top: none") << 300.0 << 900.0 << -1 << 4 << -1;
        // With nothing to scroll, position 0 is both the top and the end. The top has to be tested
        // first, otherwise a short list would highlight its last group, 3, instead of the first.
        QTest::newRow("cannot scroll: first") << 0.0 << 0.0 << 3 << 4 << 0;
        // The empty catalogue must be caught before the other rules, since neither a first nor a
        // last group exists to point at.
        QTest::newRow("no groups") << 50.0 << 900.0 << -1 << 0 << -1;
    }
    void chooseHighlightTarget()
    {
        QFETCH(double, p);
        QFETCH(double, m);
        QFETCH(int, groupAtTop);
        QFETCH(int, groupCount);
        QFETCH(int, target);
        QCOMPARE(DishPaneModel::chooseHighlightTarget(p, m, groupAtTop, groupCount), target);
    }

    // The dish list row by row: each group's cards as many to a row as the pane's columns, each
    // row as high as its cards and the gap under them, the group's first row also its header.
    void dishRowsLayout_data()
    {
        // The heights add up from the figures noted below. A first row that is not the last has 30
        // + 100 + 12 = 142, a last row without a header 100 + 16 = 116, and a row that is both 30
        // + 100 + 16 = 146.
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<bool>("uncategorised");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("rows");
        // Headers 30 high, cards 100, 12 under a row and 16 under a group's last.
        QTest::newRow("two to a row") << QList<int>{3, 2} << false << 2
                                      << QStringList{"分类1 3| 1,2 =142", "3 last =116", "分类2 2| 4,5 last =146"};
        // Four dishes in two columns divide without remainder. The case guards against an
        // additional, empty row at the end and against the mark for the last row going missing.
        QTest::newRow("rows filled exactly")
            << QList<int>{4} << false << 2 << QStringList{"分类1 4| 1,2 =142", "3,4 last =116"};
        QTest::newRow("a row wider than the group")
            << QList<int>{2} << false << 5 << QStringList{"分类1 2| 1,2 last =146"};
        QTest::newRow("one to a row") << QList<int>{2} << false << 1 << QStringList{"分类1 2| 1 =142", "2 last =116"};
        // A group without cards keeps one row, which is first and last at once. It is 30 high, the
        // header alone, with neither a card's height nor a gap under it.
        QTest::newRow("an empty group: its header alone")
            << QList<int>{0, 1} << false << 3 << QStringList{"分类1 0|  last =30", "分类2 1| 1 last =146"};
        QTest::newRow("the group without a category")
            << QList<int>{1} << true << 1 << QStringList{"分类1 1| 1 last =146"};
        // Zero columns has to be an accepted input, because a pane has no width before it is laid
        // out. Not even the headers are listed then.
        QTest::newRow("before the list has a width: no rows") << QList<int>{3} << false << 0 << QStringList{};
    }
    void dishRowsLayout()
    {
        QFETCH(QList<int>, groups);
        QFETCH(bool, uncategorised);
        QFETCH(int, columns);
        QFETCH(QStringList, rows);
        // 30 and 100 are the header's and a card's height. The layout takes them as plain numbers
        // and needs neither a pane nor a workbench.
        QCOMPARE(rowsText(DishRowsModel::layout(groupsOf(groups, uncategorised), columns, 30, 100), true), rows);
    }

    // The rows follow the catalogue, the search and the width by rows, never by a reset; the busy
    // flag of a tap goes on and off without touching a row or a group.
    void dishRowsFollowTheWorkbench()
    {
        PosRig rig;
        bootWithGroups(rig, {3, 2});
        HeldProfileSource profile;
        DishPaneModel pane(rig.pos.get(), &profile, nullptr);
        QAbstractItemModelTester tester(pane.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The catalogue is loaded already, but without a width there are no columns and so no
        // rows. The rows have to come in once the width is set.
        QCOMPARE(pane.rows()->rowCount(), 0);
        // Two cards of 190 to a row.
        pane.setViewWidth(392);
        pane.setTitleHeight(20);
        QCOMPARE(pane.columns(), 2);
        QCOMPARE(pane.cardWidth(), 190.0);
        QCOMPARE(rowsText(pane.rows()->rows()), (QStringList{"分类1 3| 1,2", "3 last", "分类2 2| 4,5 last"}));

        // Logging starts after the first layout. Everything recorded from here on was caused by
        // adopting the order, by the write, by the new width or by the searches.
        RowSignalLog rows(pane.rows());
        RowSignalLog groups(pane.groups());
        QSignalSpy busy(&pane, &DishPaneModel::busyChanged);
        rig.adopt(PosJson::order(40));
        // Adding a dish posts the line and then reads the order again, so both answers are queued.
        // The order comes back unchanged, which leaves the busy flag as the only difference for
        // the pane to deal with.
        rig.backend.enqueue("POST", PosPaths::items, FakeAnswer::ok(QJsonObject{}));
        rig.backend.enqueue("GET", PosPaths::order(40), FakeAnswer::ok(PosJson::order(40)));
        finish(rig.pos->lines().addDish(rig.pos->state().dishes.first()));
        QCOMPARE(rig.backend.count("POST", PosPaths::items), 1);
        // Once on and once off. Together with the two empty logs this shows that the flag travels
        // by its own signal and not through the cards.
        QCOMPARE(busy.count(), 2);
        QVERIFY(!pane.busy());
        QCOMPARE(rows.entries, QStringList{});
        QCOMPARE(groups.entries, QStringList{});

        // Three to a row.
        pane.setViewWidth(594);
        QCOMPARE(rowsText(pane.rows()->rows()), (QStringList{"分类1 3| 1,2,3 last", "分类2 2| 4,5 last"}));
        // Only 菜4 matches, so the first group disappears and the header of the second counts the
        // one dish that is left, not the two it has in the catalogue.
        rig.pos->lines().searchDishes(QStringLiteral("菜4"));
        QCOMPARE(rowsText(pane.rows()->rows()), (QStringList{"分类2 1| 4 last"}));
        rig.pos->lines().searchDishes(QString());
        QCOMPARE(rowsText(pane.rows()->rows()), (QStringList{"分类1 3| 1,2,3 last", "分类2 2| 4,5 last"}));
        QVERIFY(!rows.entries.contains(QStringLiteral("reset")));
    }

    // The chip the scroll selects, from the row at the view's top, and the header a chip
    // scrolls to.
    void highlightFollowsTheScroll_data()
    {
        // The expected column is a category id, while rowAtTop is a row index. Four of the six
        // rows report row 2 or 1 as usual; the ones near the top or the end show the position
        // overruling that row.
        QTest::addColumn<int>("rowAtTop");
        QTest::addColumn<double>("p");
        QTest::addColumn<qint64>("category");
        QTest::newRow("the second group's first row") << 2 << 300.0 << qint64(2);
        QTest::newRow("the first group's last row") << 1 << 300.0 << qint64(1);
        QTest::newRow("inside the third group, its header gone") << 4 << 400.0 << qint64(3);
        QTest::newRow("near the top: the first") << 2 << 8.0 << qint64(1);
        QTest::newRow("at the end: the last") << 2 << 900.0 << qint64(3);
        QTest::newRow("1 px before the end") << 2 << 899.0 << qint64(3);
    }
    void highlightFollowsTheScroll()
    {
        QFETCH(int, rowAtTop);
        QFETCH(double, p);
        QFETCH(qint64, category);
        PosRig rig;
        bootWithGroups(rig, {3, 2, 4});
        HeldProfileSource profile;
        DishPaneModel pane(rig.pos.get(), &profile, nullptr);
        pane.setViewWidth(392);
        pane.setTitleHeight(22);
        // Rows: 分类1 1,2 | 3 | 分类2 4,5 | 分类3 6,7 | 8,9.
        QCOMPARE(pane.headerRowOf(2), 2);
        QCOMPARE(pane.headerRowOf(99), -1);
        QCOMPARE(pane.headerRowOf(QVariant()), -1);
        // A selection is made first so that the sync has something to replace. Where the expected
        // category is 2 it has to remain, and in the other rows it has to move.
        rig.pos->lines().filterDishesByCategory(2);
        pane.syncHighlight(p, 900, rowAtTop);
        QCOMPARE(rig.pos->state().dishCategoryId, std::optional<qint64>(category));
        // No row at the top (the view not laid out yet): the chip stays.
        pane.syncHighlight(300, 900, -1);
        QCOMPARE(rig.pos->state().dishCategoryId, std::optional<qint64>(category));
    }

    // A search changes the dish groups by rows: a group left without dishes goes, the group that
    // keeps some changes its cards in place, and both come back when the search is cleared.
    void dishGroupsChangeByRows()
    {
        PosRig rig;
        rig.backend.enqueue("GET", PosPaths::tableCategories, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", PosPaths::dishCategories,
                            FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 1}, {"name", "主食"}},
                                                      QJsonObject{{"id", 2}, {"name", "汤羹"}}}));
        rig.backend.enqueue("GET", PosPaths::tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", PosPaths::dishes,
                            FakeAnswer::ok(QJsonArray{PosJson::dish(1, "米饭", 1), PosJson::dish(2, "米粥", 1),
                                                      PosJson::dish(3, "紫菜汤", 2)}));
        rig.backend.enqueue("GET", PosPaths::features, FakeAnswer::ok(QJsonObject{}));
        rig.backend.enqueue("GET", PosPaths::orders, FakeAnswer::ok(QJsonArray{}));
        rig.start();
        HeldProfileSource profile;
        DishPaneModel pane(rig.pos.get(), &profile, nullptr);
        QAbstractItemModelTester tester(pane.groups(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        RowSignalLog log(pane.groups());
        QCOMPARE(pane.groups()->rowCount(), 2);

        rig.pos->lines().searchDishes(QStringLiteral("饭"));
        // Of the three dishes only 米饭 contains the keyword. The second group is removed before the
        // first is updated, whose count falls from 2 to 1 while its row stays; name and position
        // are not reported as changed.
        QCOMPARE(log.entries, (QStringList{"remove 1-1", "change 0-0 count,cards"}));
        QCOMPARE(pane.groups()->data(pane.groups()->index(0), DishGroupsModel::CountRole).toInt(), 1);

        log.entries.clear();
        rig.pos->lines().searchDishes(QString());
        // The way back mirrors the way there: the lost group is inserted at its old place, row 1,
        // and the first group gets its second dish again.
        QCOMPARE(log.entries, (QStringList{"insert 1-1", "change 0-0 count,cards"}));
        QCOMPARE(pane.groups()->data(pane.groups()->index(1), DishGroupsModel::NameRole).toString(), "汤羹");
    }

    // Another chip selected (the scroll passing a header) changes the two chips in place; a
    // search that leaves a group out takes its chip away and clearing it brings the chip back.
    void dishChipsChangeInPlace()
    {
        PosRig rig;
        bootWithGroups(rig, {2, 2, 2});
        HeldProfileSource profile;
        DishPaneModel pane(rig.pos.get(), &profile, nullptr);
        QAbstractItemModelTester tester(pane.chips(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(pane.chips()->rowCount(), 3);
        RowSignalLog log(pane.chips());
        rig.pos->lines().filterDishesByCategory(2);
        rig.pos->lines().filterDishesByCategory(3);
        // The first selection touches one chip, as none was selected before. The second one turns
        // chip 1 off and chip 2 on and is reported as one range, 1-2, so the two chips change
        // together.
        QCOMPARE(log.entries, (QStringList{"change 1-1 chipSelected", "change 1-2 chipSelected"}));
        QVERIFY(pane.chips()->data(pane.chips()->index(2), DishChipsModel::ChipSelectedRole).toBool());

        log.entries.clear();
        // Six dishes exist and only 菜1 matches, so the groups at rows 1 and 2 both lose their
        // chips. They go as one range and return as one, with no change reported for chip 0, which
        // stayed throughout.
        rig.pos->lines().searchDishes(QStringLiteral("菜1"));
        rig.pos->lines().searchDishes(QString());
        QCOMPARE(log.entries, (QStringList{"remove 1-2", "insert 1-2"}));
        QCOMPARE(pane.chips()->data(pane.chips()->index(1), DishChipsModel::ChipLabelRole).toString(), "分类2");
    }

    // The order's lines change by rows when the order is read again: a line gone, one new, one
    // renamed in place.
    void orderLinesChangeByRows()
    {
        PosRig rig;
        rig.started();
        HeldProfileSource profile;
        OrderPaneModel pane(rig.pos.get(), &profile);
        QAbstractItemModelTester tester(pane.lines(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The first reading fills the model before the log is set up, so that only the difference
        // between the two readings is recorded.
        rig.adopt(PosJson::order(40, {{"dish_order_items", QJsonArray{line(1, "pending"), line(2, "pending")}}}));
        QCOMPARE(pane.lines()->rowCount(), 2);
        RowSignalLog log(pane.lines());
        rig.adopt(PosJson::order(40, {{"dish_order_items", QJsonArray{line(2, "pending", {{"dish_name", "鱼香肉丝"}}),
                                                                      line(3, "pending")}}}));
        QCOMPARE(log.entries, (QStringList{"remove 0-0", "insert 1-1", "change 0-0 name"}));
        QCOMPARE(pane.lines()->data(pane.lines()->index(0), OrderLinesModel::NameRole).toString(), "鱼香肉丝");
        QCOMPARE(pane.lines()->data(pane.lines()->index(1), OrderLinesModel::ItemIdRole).toLongLong(), 3);
    }

    // Busy going on and off for a write rewrites no button, no line and no table card: the panes
    // only say they are busy, and each button says whether it waits meanwhile.
    void busyRewritesNothing()
    {
        PosRig rig;
        rig.started(QJsonArray{PosJson::table(3, "A1", "using"), PosJson::table(4, "A2")},
                    QJsonArray{PosJson::dish(1, "米饭", 1)});
        HeldProfileSource profile;
        // The pane needs the same profile that the comparisons below hand to the static rules.
        // With another one the expected buttons would differ in flags and tooltips.
        profile.setProfile(kEveryKey);
        OrderPaneModel pane(rig.pos.get(), &profile);
        TablePaneModel tables(rig.pos.get());
        // This one JSON serves as the adopted order, as the source of the expected buttons and as
        // the answer to the read after the write. That last use is what makes busy the only thing
        // that changes.
        const QJsonObject json =
            PosJson::order(40, {{"dish_order_items", QJsonArray{line(1, "pending"), line(2, "cooking")}}});
        rig.adopt(json);
        const DishOrder shown = DishOrder::fromJson(json);

        // The pane draws the rules' buttons as they are, made once whatever the flag.
        QCOMPARE(pane.headerButtons(), toVariantList(OrderPaneModel::headerButtons(shown, kEveryKey)));
        QCOMPARE(pane.featureButtons(),
                 toVariantList(OrderPaneModel::featureButtons(shown, rig.pos->state().features, kEveryKey)));
        QCOMPARE(pane.bottomButtons(), toVariantList(OrderPaneModel::bottomButtons(shown, kEveryKey)));
        QCOMPARE(pane.lines()->rows(), OrderPaneModel::lineRows(shown, kEveryKey));
        // A cooking line's reprint still takes a tap while busy; its return waits.
        QVERIFY(!pane.lines()->rows().at(1).reprint.waitsWhileBusy);
        QVERIFY(pane.lines()->rows().at(1).giveBack.waitsWhileBusy);
        QVERIFY(pane.lines()->rows().at(1).giveBack.enabled);

        QSignalSpy changed(&pane, &OrderPaneModel::changed);
        QSignalSpy header(&pane, &OrderPaneModel::headerButtonsChanged);
        QSignalSpy features(&pane, &OrderPaneModel::featureButtonsChanged);
        QSignalSpy bottom(&pane, &OrderPaneModel::bottomButtonsChanged);
        QSignalSpy tablesChanged(&tables, &TablePaneModel::changed);
        QSignalSpy pickup(&tables, &TablePaneModel::pickupEnabledChanged);
        RowSignalLog lines(pane.lines());
        RowSignalLog cards(tables.cards());
        QList<bool> busyHeard;
        // The handler runs while the signal is being sent and demands that both panes already
        // agree at that moment, not merely once the write is over. A failed comparison in here
        // leaves only the handler, though the test still counts as failed.
        connect(&pane, &OrderPaneModel::busyChanged, this, [&] {
            busyHeard.append(pane.busy());
            QCOMPARE(pane.closeEnabled(), !pane.busy());
            QCOMPARE(tables.pickupEnabled(), !pane.busy());
        });
        // The write's answer is the same order: only busy changes.
        rig.backend.enqueue("POST", PosPaths::items, FakeAnswer::ok(QJsonObject{}));
        rig.backend.enqueue("GET", PosPaths::order(40), FakeAnswer::ok(json));
        finish(rig.pos->lines().addDish(rig.pos->state().dishes.first()));
        QCOMPARE(rig.backend.count("POST", PosPaths::items), 1);
        QCOMPARE(busyHeard, (QList<bool>{true, false}));
        QCOMPARE(pickup.count(), 2);
        // Counts cannot be negative, so a sum of 0 means that each of the five signals stayed
        // silent.
        QCOMPARE(changed.count() + header.count() + features.count() + bottom.count() + tablesChanged.count(), 0);
        QCOMPARE(lines.entries, QStringList{});
        QCOMPARE(cards.entries, QStringList{});
    }

    // The panes show busy only once the flag has stayed on for the delay, so a write answered
    // sooner greys nothing; shown, it ends with the flag, and a write that ended shows nothing
    // later. The delay runs on the clock the test moves.
    void busyShowsAfterADelay_data()
    {
        QTest::addColumn<qint64>("waitedMs");
        QTest::addColumn<bool>("shown");
        // The waiting times are taken from the notifier's own constant, so the table stays right
        // if the delay is changed. The two rows that matter most are 1 ms apart: just short of the
        // delay shows nothing, the delay itself already shows.
        const qint64 delay = PosNotifier::busyShowDelay.count();
        QTest::newRow("answered just before the delay") << delay - 1 << false;
        QTest::newRow("answered right away") << qint64(0) << false;
        QTest::newRow("still running at the delay") << delay << true;
        QTest::newRow("running long after it") << 5 * delay << true;
    }
    void busyShowsAfterADelay()
    {
        QFETCH(qint64, waitedMs);
        QFETCH(bool, shown);
        PosRig rig;
        // The registry entry is process-wide and is put in place before the workbench starts, so
        // that the delay runs on the rig's clock and moves only with advance().
        Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, &rig.clock);
        // The guard also clears the entry when a failed check returns early. Being declared after
        // the rig, it is destroyed before it, so the registry never keeps a pointer to a clock
        // that is gone.
        const auto ownClock = qScopeGuard(
            [] { Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, nullptr); });
        rig.started({}, QJsonArray{PosJson::dish(1, "米饭", 1)});
        rig.adopt(PosJson::order(40, {{"dish_order_items", QJsonArray{line(1, "pending")}}}));
        HeldProfileSource profile;
        OrderPaneModel pane(rig.pos.get(), &profile);
        TablePaneModel tables(rig.pos.get());
        QList<bool> heard;
        connect(rig.pos.get(), &PosNotifier::busyShownChanged, this, [&] {
            heard.append(rig.pos->busyShown());
            QCOMPARE(pane.busyShown(), rig.pos->busyShown());
            QCOMPARE(tables.busyShown(), rig.pos->busyShown());
            // Never shown without the flag.
            QVERIFY(rig.pos->busy() || !rig.pos->busyShown());
        });
        QSignalSpy paneHeard(&pane, &OrderPaneModel::busyShownChanged);
        QSignalSpy tablesHeard(&tables, &TablePaneModel::busyShownChanged);

        // The held answer keeps the write unfinished until releaseHeld(), which gives the test
        // control over how long busy lasts.
        rig.backend.enqueue("POST", PosPaths::items, FakeAnswer::ok(QJsonObject{}).heldBack());
        rig.backend.enqueue("GET", PosPaths::order(40), FakeAnswer::ok(PosJson::order(40)));
        // The task is kept instead of being passed to finish() right away, since the test has to
        // act while the write is under way. The wait on the next line makes sure that the request
        // has reached the backend first.
        QCoro::Task<> write = rig.pos->lines().addDish(rig.pos->state().dishes.first());
        QTRY_COMPARE(rig.backend.count("POST", PosPaths::items), 1);
        // busy is on at once while busyShown is not yet. The difference between the two is what
        // the delay is about.
        QVERIFY(rig.pos->busy());
        QVERIFY(!rig.pos->busyShown());
        rig.clock.advance(waitedMs);
        QCOMPARE(rig.pos->busyShown(), shown);
        QCOMPARE(pane.busyShown(), shown);
        QCOMPARE(tables.busyShown(), shown);

        QCOMPARE(rig.backend.releaseHeld(), 1);
        finish(std::move(write));
        QVERIFY(!rig.pos->busy());
        QVERIFY(!rig.pos->busyShown());
        // A full delay passes after the write has ended. A timer left running from the start of
        // the write would now switch busyShown on and put a late entry into heard.
        rig.clock.advance(PosNotifier::busyShowDelay.count());
        // Either one pair of on and off or nothing at all; the two spies must have seen the same
        // number, so that neither pane repeats or misses a signal.
        QCOMPARE(heard, shown ? (QList<bool>{true, false}) : QList<bool>());
        QCOMPARE(paneHeard.count(), heard.size());
        QCOMPARE(tablesHeard.count(), heard.size());
    }

    // After a reload the search field is told the keyword in force; the last group has no chip.
    void dishPaneAfterAReload()
    {
        PosRig rig;
        rig.queueBoot({}, QJsonArray{PosJson::dish(1, "米饭", 1),
                                     PosJson::with(PosJson::dish(2, "汤"), {{"dish_category_id", QJsonValue()}})});
        rig.backend.enqueue("GET", PosPaths::dishCategories,
                            FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 1}, {"name", "主食"}}}));
        rig.start();
        HeldProfileSource profile;
        DishPaneModel pane(rig.pos.get(), &profile, nullptr);
        QCOMPARE(pane.emptyText(), QStringLiteral("没有菜品"));
        rig.pos->lines().searchDishes(QStringLiteral("米"));
        // The spy is created after the search, so it counts only what the reload sends. The
        // keyword survives the reload, and the signal carries it back to the field.
        QSignalSpy reset(&pane, &DishPaneModel::fieldTextReset);
        rig.queueBoot({}, QJsonArray{PosJson::dish(1, "米饭", 1)});
        finish(rig.pos->boot());
        QCOMPARE(reset.count(), 1);
        QCOMPARE(reset.first().first().toString(), QStringLiteral("米"));
        QCOMPARE(pane.countText(), QStringLiteral("1 个菜品"));
        // A keyword of blanks counts as no search, so the plain text for a missing catalogue is
        // expected and not the one for a search without matches.
        rig.pos->lines().searchDishes(QStringLiteral("  "));
        QCOMPARE(pane.emptyText(), QStringLiteral("没有菜品"));
        rig.pos->lines().searchDishes(QStringLiteral("面"));
        QCOMPARE(pane.emptyText(), QStringLiteral("没有匹配的菜品"));
        QVERIFY(pane.empty());
    }

    // A change of the workbench that the panes do not draw (a member search, the room list) reaches
    // neither the dish pane nor the table pane: the catalogue is not regrouped, no card is rebuilt.
    void panesIgnoreWhatTheyDoNotDraw()
    {
        PosRig rig;
        rig.queueBoot({}, QJsonArray{PosJson::dish(1, "米饭", 1), PosJson::dish(2, "面条", 1)});
        rig.start();
        HeldProfileSource profile;
        DishPaneModel dishes(rig.pos.get(), &profile, nullptr);
        TablePaneModel tables(rig.pos.get());
        QSignalSpy dishesChanged(&dishes, &DishPaneModel::changed);
        QSignalSpy cardsChanged(dishes.groups(), &QAbstractItemModel::dataChanged);
        QSignalSpy cardsInserted(dishes.groups(), &QAbstractItemModel::rowsInserted);
        QSignalSpy cardsReset(dishes.groups(), &QAbstractItemModel::modelReset);
        QSignalSpy tablesChanged(&tables, &TablePaneModel::changed);

        // One default answer serves the member search and the reading of the rooms, for neither of
        // which this test queues an answer of its own.
        rig.backend.setDefaultAnswer(
            FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 5}, {"name", "阿明"}, {"phone", "13800138001"}}}));
        finish(rig.pos->members().searchMembers(QStringLiteral("阿明")));
        // Proof that the workbench's state did change; without it the zero counts below could
        // simply mean that nothing had happened.
        QCOMPARE(rig.pos->state().members.size(), 1);
        finish(rig.pos->rooms().refreshRooms());
        QCOMPARE(dishesChanged.count(), 0);
        QCOMPARE(cardsChanged.count() + cardsInserted.count() + cardsReset.count(), 0);
        QCOMPARE(tablesChanged.count(), 0);

        // What they draw still reaches them.
        rig.pos->lines().searchDishes(QStringLiteral("米"));
        // The counterpart to the silence above: the spies are connected and do hear a search, and
        // a single search is reported once.
        QCOMPARE(dishesChanged.count(), 1);
        QCOMPARE(dishes.countText(), QStringLiteral("1 个菜品"));
    }

    void dinersDialog_data()
    {
        // The variant travels as an int and is cast back to the enum in the test body. afterMinus
        // is the count after one tap on "−", from which the body also works out the count after
        // two taps on "+".
        QTest::addColumn<int>("variant");
        QTest::addColumn<QJsonObject>("table");
        QTest::addColumn<int>("initialPeople");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("people");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("afterMinus");
        QTest::newRow("open, min 0 starts at 2")
            << int(TableOrderDialogModel::OpenTable) << PosJson::table(1, "A1") << 0 << "开台「A1」"
            << "确认开台" << 2 << "请输入用餐人数" << 1;
        const QJsonObject six = PosJson::with(PosJson::table(1, "B6"), {{"min_people", 6}, {"max_people", 8}});
        // The table's minimum sets the starting count and the hint but is no lower bound: "−" goes
        // from 6 to 5.
        QTest::newRow("open, min 6 starts at 6")
            << int(TableOrderDialogModel::OpenTable) << six << 0 << "开台「B6」"
            << "确认开台" << 6 << QStringLiteral("建议 ") + DiningTable::fromJson(six).seatText() << 5;
        // An order with a count of 0 shows that 0 as it is, yet "−" leads to 1. The step buttons
        // keep the count at 1 or more, so stepping down from 0 raises it.
        QTest::newRow("edit a count of 0: shows 0, minus gives 1")
            << int(TableOrderDialogModel::EditInfo) << QJsonObject{} << 0 << "修改用餐信息"
            << "保存" << 0 << "请输入用餐人数" << 1;
        QTest::newRow("takeaway") << int(TableOrderDialogModel::Pickup) << QJsonObject{} << 0 << "外带 / 打包开单"
                                  << "开单" << 0 << "" << 0;
    }
    void dinersDialog()
    {
        QFETCH(int, variant);
        QFETCH(QJsonObject, table);
        QFETCH(int, initialPeople);
        QFETCH(QString, title);
        QFETCH(QString, confirm);
        QFETCH(int, people);
        QFETCH(QString, hint);
        QFETCH(int, afterMinus);
        TableOrderDialogModel form;
        form.setVariant(TableOrderDialogModel::Variant(variant));
        form.setTable(DiningTable::fromJson(table));
        form.setInitialPeople(initialPeople);
        QCOMPARE(form.title(), title);
        QCOMPARE(form.confirmText(), confirm);
        QCOMPARE(form.people(), people);
        QCOMPARE(form.peopleHint(), hint);
        // Confirming untouched gives the count shown, the remark trimmed.
        QCOMPARE(form.input(QStringLiteral("  微辣 ")), (TableOrderInput{people, QStringLiteral("微辣")}));
        // For the first row the count goes 2, 1 and then 3 after the two increments. For a
        // takeaway order every step leaves it at 0, as no diners are counted there.
        form.decrement();
        QCOMPARE(form.input(QString()).peopleCount, afterMinus);
        form.increment();
        form.increment();
        QCOMPARE(form.input(QString()).peopleCount, variant == TableOrderDialogModel::Pickup ? 0 : afterMinus + 2);
    }

    // Digits typed in the diners dialog write the count; a step button or a third digit starts over.
    void dinersTypedOnTheKeyboard_data()
    {
        QTest::addColumn<QString>("keys"); // digits, "+" and "-" for the step buttons
        QTest::addColumn<int>("people");
        // The form starts at 2, the count for a table without a minimum, which is why the row that
        // types only "0" still expects 2.
        QTest::newRow("one digit sets the count") << "4" << 4;
        QTest::newRow("two digits write a two-digit count") << "12" << 12;
        QTest::newRow("a third digit starts over") << "123" << 3;
        QTest::newRow("0 alone is not taken") << "0" << 2;
        QTest::newRow("0 after a digit is") << "10" << 10;
        // "1" sets 1, "+" makes it 2, and the "2" typed next begins a new number. If the typing
        // had gone on across the step, the digit would have been appended and given 22.
        QTest::newRow("a step ends the typing") << "1+2" << 2;
        QTest::newRow("a step after typing steps from it") << "12-" << 11;
    }
    void dinersTypedOnTheKeyboard()
    {
        QFETCH(QString, keys);
        QFETCH(int, people);
        TableOrderDialogModel form;
        form.setTable(DiningTable::fromJson(PosJson::table(1, "A1")));
        for (QChar key : keys) {
            if (key == u'+')
                form.increment();
            else if (key == u'-')
                form.decrement();
            else
                form.typeDigit(key.digitValue());
        }
        QCOMPARE(form.people(), people);
    }

    void usingTableDialog_data()
    {
        QTest::addColumn<QVariant>("minutes");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("continueText");
        QTest::addColumn<int>("shownLines");
        QTest::addColumn<QString>("more");
        // At most three lines are listed. The text for more gives the number of all lines, so four
        // lines read "等 4 项" and not "1 more". The switch to the stale wording comes at exactly 10
        // minutes; 9 still reads as an order in progress, as does an unknown time.
        QTest::newRow("no minutes, three lines") << QVariant() << 3 << "该桌台已有进行中的订单："
                                                 << "继续之前的单（加菜 / 退菜）" << 3 << "";
        QTest::newRow("9 minutes, four lines") << QVariant(9) << 4 << "该桌台已有进行中的订单："
                                               << "继续之前的单（加菜 / 退菜）" << 3 << "等 4 项";
        QTest::newRow("10 minutes: stale") << QVariant(10) << 1 << "该桌台有一张 10 分钟未动的订单："
                                           << "继续这张单" << 1 << "";
    }
    void usingTableDialog()
    {
        QFETCH(QVariant, minutes);
        QFETCH(int, lineCount);
        QFETCH(QString, lead);
        QFETCH(QString, continueText);
        QFETCH(int, shownLines);
        QFETCH(QString, more);
        QJsonArray lines;
        // The first line is cancelled and each has quantity 1, so the summary must count one
        // portion fewer than there are lines. The cancelled line is still listed: three lines in
        // all show three.
        for (int i = 0; i < lineCount; ++i)
            lines.append(line(i + 1, i == 0 ? "cancel" : "pending", {{"quantity", 1}}));
        UsingTableDialogModel dialog;
        dialog.setOccupiedMinutes(minutes.isValid() ? std::optional<qint64>(minutes.toLongLong()) : std::nullopt);
        dialog.setOrder(order({{"dish_order_items", lines}, {"total_fee", 12.5}, {"trade_no", "T001"}}));
        dialog.setTable(DiningTable::fromJson(PosJson::table(3, "A1")));
        QCOMPARE(dialog.title(), QStringLiteral("A1 使用中"));
        QCOMPARE(dialog.lead(), lead);
        QCOMPARE(dialog.continueText(), continueText);
        QCOMPARE(dialog.lines().size(), shownLines);
        QCOMPARE(dialog.moreLine(), more);
        QCOMPARE(dialog.tradeNo(), QStringLiteral("#T001"));
        // In the row with one line that line is the cancelled one, nothing is left to count, and
        // the summary is expected to end after the amount instead of saying 0 件.
        const QString quantity = lineCount > 1 ? QStringLiteral(" · %1 件").arg(lineCount - 1) : QString();
        QCOMPARE(dialog.summary(), order().statusZh() + QStringLiteral(" · ¥12.50") + quantity);
    }

    void switchTableOffer()
    {
        // One table of each status, and two free ones. Only free tables may be offered, and of
        // these the one the order is on is left out, so from table 3 only 7 remains. Without a
        // current table nothing is excluded on that account and 3 is offered as well.
        const QList<DiningTable> tables{
            DiningTable::fromJson(PosJson::table(3, "A1")), DiningTable::fromJson(PosJson::table(4, "A2", "using")),
            DiningTable::fromJson(PosJson::table(5, "A3", "checkout")),
            DiningTable::fromJson(PosJson::table(6, "A4", "disable")), DiningTable::fromJson(PosJson::table(7, "A5"))};
        QCOMPARE(idsOf(SwitchTableDialogModel::offer(tables, 3)), QStringLiteral("7"));
        QCOMPARE(idsOf(SwitchTableDialogModel::offer(tables, std::nullopt)), QStringLiteral("3,7"));
    }
};

int main(int argc, char *argv[])
{
    // The application object has to exist before the test runs, because the models' signals,
    // timers and awaited answers need Qt's event handling. The GUI variant is enough, as no
    // widgets are used.
    QGuiApplication app(argc, argv);
    PosPanesTest test;
    // qExec returns the number of failed tests, which becomes the exit code, so a test runner sees
    // 0 only when all have passed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_pos_panes.moc"
