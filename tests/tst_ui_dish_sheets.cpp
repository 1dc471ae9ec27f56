// The two sheets a dish tap may open before the dish is added: the option sheet (one required
// choice per option group, the values' prices replacing the dish's) and the set-meal sheet over
// its draft (chips, prices, the red hint and the confirm button that waits for the required
// groups). Their states as tables over the models; then each sheet in a window, tapped.

#include "view_test.h"

#include "data/models/dish.h"
#include "data/models/dish_combo.h"
#include "features/pos/sheets/combo_sheet_model.h"
#include "features/pos/sheets/spec_sheet_model.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"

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

// (group id, value or dish id) per tap, in order.
using Taps = QList<QPair<qint64, qint64>>;

namespace {

// A price of 0 stands for a value without a price of its own: its chip shows the bare name, as
// with "小份", while 15.0 shows as "大份 ¥15.00". Availability is carried by the status string, not by
// a flag.
DishAttributeValue value(qint64 id, const QString &name, double price = 0, bool enabled = true)
{
    DishAttributeValue v;
    v.id = id;
    v.name = name;
    v.price = price;
    v.status = enabled ? QStringLiteral("enable") : QStringLiteral("disable");
    return v;
}

DishAttribute group(qint64 id, const QString &name, QList<DishAttributeValue> values)
{
    DishAttribute g;
    g.id = id;
    g.name = name;
    g.dishAttributeValues = std::move(values);
    return g;
}

// The dish id is fixed, and the dish type is left at its default; combo() below is the helper that
// sets it.
Dish dish(const QString &name, double price, QList<DishAttribute> groups)
{
    Dish d;
    d.id = 7;
    d.name = name;
    d.salesPrice = price;
    d.dishAttributes = std::move(groups);
    return d;
}

// The extra price counts once for the whole item, not per piece: "卤蛋" with quantity 2 and extra
// 2.5 reads "×2 +¥2.50" and adds 2.50 to the total.
DishComboItem item(qint64 dishId, const QString &name, double extra = 0, bool available = true, bool isDefault = false,
                   qint64 quantity = 1)
{
    DishComboItem i;
    i.dishId = dishId;
    i.name = name;
    i.extraPrice = extra;
    i.available = available;
    i.isDefault = isDefault;
    i.quantity = quantity;
    return i;
}

// A min of 0 makes the group optional; a higher min holds back confirming until that many items
// are picked. Max caps the picks.
DishComboGroup comboGroup(qint64 id, const QString &name, qint64 min, qint64 max, QList<DishComboItem> items)
{
    DishComboGroup g;
    g.id = id;
    g.name = name;
    g.minSelect = min;
    g.maxSelect = max;
    g.comboItems = std::move(items);
    return g;
}

// The original is the price the sheet shows as "单点" and compares with the set price. Tests that do
// not look at that comparison pass 0.
Dish combo(double price, double original, QList<DishComboGroup> groups)
{
    Dish d;
    d.id = 90;
    d.name = QStringLiteral("午市套餐");
    d.dishType = QStringLiteral("combo");
    d.salesPrice = price;
    d.comboOriginalPrice = original;
    d.comboGroups = std::move(groups);
    return d;
}

// "group:dish,dish" per group, the picks in pick order.
QStringList selectionTexts(const QList<ComboSelection> &selections)
{
    QStringList texts;
    for (const ComboSelection &selection : selections) {
        QStringList ids;
        for (qint64 id : selection.dishIds)
            ids.append(QString::number(id));
        // A group without picks still gives an entry, such as "2:", so the expected lists name
        // untouched optional groups too.
        texts.append(QString::number(selection.groupId) + ':' + ids.join(','));
    }
    return texts;
}

// The chips of the sheet as "text[*]" (picked) or "text[x]" (sold out), group after group.
QStringList chipTexts(const ComboSheetModel &sheet)
{
    QStringList texts;
    for (const QVariant &g : sheet.groups()) {
        for (const QVariant &i : g.toMap().value("options").toList()) {
            const QVariantMap chip = i.toMap();
            QString text = chip.value("text").toString();
            // A chip's map does not say whether it is picked; that comes from looking its key up
            // in the model's picked keys. The two marks are independent, so a sold-out item that
            // got picked would read "[*][x]" and fail the comparison.
            if (sheet.pickedKeys().contains(chip.value("key").toString()))
                text += "[*]";
            if (!chip.value("enabled").toBool())
                text += "[x]";
            texts.append(text);
        }
    }
    return texts;
}

// The attached property is read through the item's own QML context, which is needed to resolve the
// name "Accessible". A missing item gives an empty string.
QString accessibleName(QQuickItem *item)
{
    return item ? QQmlProperty(item, QStringLiteral("Accessible.name"), qmlContext(item)).read().toString() : QString();
}

} // namespace

// Tests the two sheets at three levels: table rows drive the models directly, window tests tap the
// real sheets and read back texts, states and answers, and one test answers both through a dialog
// script. The window tests share the engine, the window and the two answer members, so they call
// openWindow() first, then one of the open coroutines, then wait until the answer member holds a
// value. cleanup() drops the window and engine between tests.
class DishSheetsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    // Declared after the engine so that it is destroyed before it, the same order cleanup() uses.
    std::unique_ptr<QQuickWindow> m_window;

    // What the sheets answered; members, so a sheet that closes after a failed check writes
    // into a live object.
    std::optional<std::optional<QList<qint64>>> m_spec;
    // The outer optional is empty while the sheet is open; the inner one is empty when the sheet
    // was cancelled. A confirmed sheet fills both, so tests check the outer level before they look
    // inside.
    std::optional<std::optional<QList<ComboSelection>>> m_combo;

    // The dish is taken by value because the coroutine outlives the full expression that calls it:
    // its parameter lives in the coroutine frame until the sheet has answered.
    QCoro::Task<> openSpec(Dish d)
    {
        // Cleared before the sheet opens. When a test opens a second sheet, its wait for an answer
        // would otherwise end at once on the previous one.
        m_spec.reset();
        m_spec = co_await showDishSpecSheet(std::move(d));
    }
    QCoro::Task<> openCombo(Dish d)
    {
        // The task starts running when it is called, so the old answer is already gone when
        // openCombo() returns to the test.
        m_combo.reset();
        m_combo = co_await showDishComboSheet(std::move(d));
    }

    QQuickItem *waitFor(const QString &name) { return ViewTest::waitForItem(m_window.get(), name); }
    QQuickItem *find(const QString &name) { return ViewTest::findItem(m_window.get(), name); }
    QString textOf(const QString &name)
    {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    void openWindow()
    {
        // The engine must exist and be prepared first, as the window is created from it.
        m_engine = std::make_unique<QQmlEngine>();
        ViewTest::prepareEngine(*m_engine);
        m_window.reset(ViewTest::createThemedWindow(*m_engine));
        QVERIFY(m_window);
        m_window->resize(1024, 700);
    }

private slots:
    // QTest runs this after each test function and each data row, passed or failed. The window
    // goes first because its items belong to the engine's QML world. For the tests that only use
    // the models both resets do nothing.
    void cleanup()
    {
        m_window.reset();
        m_engine.reset();
    }

    // The groups column holds one text per shown group, "name: value | value", with "*" after the
    // chosen value. The ids column lists the chosen value ids in group order.
    void specSheet_data()
    {
        QTest::addColumn<Dish>("dish");
        QTest::addColumn<Taps>("taps");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<QList<qint64>>("ids");

        // No tap is needed for a complete choice: "小份" is preselected as the first value, and
        // having no price it leaves the dish's 12.00 in place.
        const Dish soup = dish("酸辣汤", 12.0, {group(1, "份量", {value(11, "小份"), value(12, "大份", 15.0)})});
        QTest::newRow("first values chosen, nothing changed")
            << soup << Taps{} << QStringList{"份量: 小份* | 大份 ¥15.00"} << "小计 ¥12.00" << QList<qint64>{11};
        // The value's price replaces the dish's, it is not added to it.
        QTest::newRow("a priced value replaces the price")
            << soup << Taps{{1, 12}} << QStringList{"份量: 小份 | 大份 ¥15.00*"} << "小计 ¥15.00" << QList<qint64>{12};
        // Choosing is not a toggle: a second tap on the chosen value does not clear it, so the
        // group keeps its one choice.
        QTest::newRow("tapping the chosen value keeps it")
            << soup << Taps{{1, 11}} << QStringList{"份量: 小份* | 大份 ¥15.00"} << "小计 ¥12.00" << QList<qint64>{11};
        const Dish tea = dish("奶茶", 20.0,
                              {group(1, "杯型", {value(11, "中杯", 3.0), value(12, "大杯", 5.0)}),
                               group(2, "甜度", {value(21, "全糖", 2.0), value(22, "半糖", 2.0)})});
        // The preselected 3.00 and the tapped 2.00 add up to 5.00; the dish's own 20.00 takes no
        // part once chosen values carry prices.
        QTest::newRow("two groups' prices make the price, whatever the dish's own")
            << tea << Taps{{2, 22}} << QStringList{"杯型: 中杯 ¥3.00* | 大杯 ¥5.00", "甜度: 全糖 ¥2.00 | 半糖 ¥2.00*"}
            << "小计 ¥5.00" << QList<qint64>{11, 22};
        const Dish noodles =
            dish("拌面", 16.0,
                 {group(1, "辣度", {value(11, "特辣", 0, false), value(12, "微辣"), value(13, "不辣")}),
                  group(2, "加料", {value(21, "加蛋", 2.0, false)}),
                  group(3, "面型", {value(31, "宽面"), value(32, "细面")})});
        // The preselection skips the disabled "特辣" and lands on "微辣". The taps on 11 and 21 change
        // nothing, and group 2 yields neither a row nor an id. None of the remaining values has a
        // price, so the subtotal stays at the dish's 16.00.
        QTest::newRow("disabled values and a group of only disabled values are left out")
            << noodles << Taps{{1, 11}, {2, 21}, {3, 32}} << QStringList{"辣度: 微辣* | 不辣", "面型: 宽面 | 细面*"}
            << "小计 ¥16.00" << QList<qint64>{12, 32};
    }
    void specSheet()
    {
        // The fetched variable hides the dish() helper inside this function; the row has already
        // built the dish.
        QFETCH(Dish, dish);
        QFETCH(Taps, taps);
        SpecSheetModel sheet;
        // Setting the dish makes the preselection, so it has to come before the taps, which then
        // change it.
        sheet.setDish(dish);
        for (const auto &[groupId, valueId] : taps)
            sheet.choose(groupId, valueId);

        QStringList groups;
        for (const QVariant &g : sheet.groups()) {
            QStringList chips;
            for (const QVariant &v : g.toMap().value("options").toList()) {
                // As with the set meal, the chip map carries no selected flag; the model publishes
                // the selected keys separately.
                const bool selected = sheet.selectedKeys().contains(v.toMap().value("key").toString());
                chips.append(v.toMap().value("text").toString() + (selected ? "*" : ""));
            }
            groups.append(g.toMap().value("name").toString() + ": " + chips.join(" | "));
        }
        QTEST(groups, "groups");
        QTEST(sheet.subtotalText(), "subtotal");
        QTEST(sheet.chosenIds(), "ids");
        // The header price does not follow the choices. For the "奶茶" row it stays ¥20.00 while the
        // subtotal reads ¥5.00.
        QCOMPARE(sheet.priceText(), QStringLiteral("¥") + QString::number(dish.salesPrice, 'f', 2));
    }

    // The chips column is one flat list over all groups, in the notation of chipTexts(). The
    // values streamed into a row must follow the order of the columns declared here.
    void comboSheet_data()
    {
        QTest::addColumn<Dish>("dish");
        QTest::addColumn<Taps>("taps");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QStringList>("selections");

        const Dish optional = combo(25.0, 0,
                                    {comboGroup(1, "饮品", 0, 1, {item(11, "可乐"), item(12, "雪碧")}),
                                     comboGroup(2, "小食", 0, 2, {item(21, "薯条")})});
        // Optional groups get no default pick, so the total is the bare set price. An empty hint
        // goes together with the ready confirm text.
        QTest::newRow("all groups optional: nothing picked, ready")
            << optional << Taps{} << QStringList{"可乐", "雪碧", "薯条"} << "¥25.00"
            << ""
            << ""
            << "加入点单" << QStringList{"1:", "2:"};

        const Dish shortMain = combo(25.0, 0,
                                     {comboGroup(1, "主食", 2, 2, {item(11, "米饭"), item(12, "面条", 0, false)}),
                                      comboGroup(2, "饮品", 0, 1, {item(21, "可乐")})});
        // The group needs two picks but only "米饭" is available. It is picked by default, the tap
        // on the sold-out "面条" is refused, and with one of two the hint keeps naming the group.
        QTest::newRow("a required group that cannot be met; its sold-out pick is refused")
            << shortMain << Taps{{1, 12}} << QStringList{"米饭[*]", "面条[x]", "可乐"} << "¥25.00"
            << ""
            << "请选择「主食」"
            << "请先完成必选项" << QStringList{"1:11", "2:"};

        const Dish lunch =
            combo(25.0, 32.0,
                  {comboGroup(1, "主菜", 1, 1, {item(11, "宫保鸡丁"), item(12, "红烧牛腩", 3.0, true, true)}),
                   comboGroup(2, "配菜", 0, 2,
                              {item(21, "凉拌木耳"), item(22, "卤蛋", 2.5, true, false, 2), item(23, "炸鸡翅", 4.0)})});
        // The default goes to the item marked as such, although "宫保鸡丁" stands before it. Its
        // surcharge counts from the start: 25.00 + 3.00 = 28.00.
        QTest::newRow("defaults: the marked item of the required group")
            << lunch << Taps{}
            << QStringList{"宫保鸡丁", "红烧牛腩 +¥3.00[*]", "凉拌木耳", "卤蛋 ×2 +¥2.50", "炸鸡翅 +¥4.00"} << "¥28.00"
            << "含加价 ¥3.00"
            << ""
            << "加入点单" << QStringList{"1:12", "2:"};
        QTest::newRow("surcharges 3.00 and 2.50 on 25.00")
            << lunch << Taps{{2, 22}}
            << QStringList{"宫保鸡丁", "红烧牛腩 +¥3.00[*]", "凉拌木耳", "卤蛋 ×2 +¥2.50[*]", "炸鸡翅 +¥4.00"}
            << "¥30.50"
            << "含加价 ¥5.50"
            << ""
            << "加入点单" << QStringList{"1:12", "2:22"};
        // Unlike a value in the option sheet, a picked item can be tapped off, even in a required
        // group. Its surcharge leaves with it, which brings the total back to 25.00.
        QTest::newRow("unpicking the required pick waits for the group again")
            << lunch << Taps{{1, 12}}
            << QStringList{"宫保鸡丁", "红烧牛腩 +¥3.00", "凉拌木耳", "卤蛋 ×2 +¥2.50", "炸鸡翅 +¥4.00"} << "¥25.00"
            << ""
            << "请选择「主菜」"
            << "请先完成必选项" << QStringList{"1:", "2:"};
        // With a max of 1 the new pick pushes out the old one, so no separate unpicking is needed.
        // The 3.00 of "红烧牛腩" drops out of the total.
        QTest::newRow("another item of a group of one moves the pick")
            << lunch << Taps{{1, 11}}
            << QStringList{"宫保鸡丁[*]", "红烧牛腩 +¥3.00", "凉拌木耳", "卤蛋 ×2 +¥2.50", "炸鸡翅 +¥4.00"} << "¥25.00"
            << ""
            << ""
            << "加入点单" << QStringList{"1:11", "2:"};
        // The side group holds two. Tapping 21, 22 and 23 drops 21, the earliest, and keeps the
        // others in pick order. The surcharges are 3.00 + 2.50 + 4.00 = 9.50, so the total is
        // 34.50.
        QTest::newRow("a full group drops its earliest pick")
            << lunch << Taps{{2, 21}, {2, 22}, {2, 23}}
            << QStringList{"宫保鸡丁", "红烧牛腩 +¥3.00[*]", "凉拌木耳", "卤蛋 ×2 +¥2.50[*]", "炸鸡翅 +¥4.00[*]"}
            << "¥34.50"
            << "含加价 ¥9.50"
            << ""
            << "加入点单" << QStringList{"1:12", "2:22,23"};
    }
    void comboSheet()
    {
        QFETCH(Dish, dish);
        QFETCH(Taps, taps);
        ComboSheetModel sheet;
        // The default picks are made here, and the taps are toggles on top of them. A tap on a
        // default item therefore removes it.
        sheet.setDish(dish);
        for (const auto &[groupId, dishId] : taps)
            sheet.toggle(groupId, dishId);

        QTEST(chipTexts(sheet), "chips");
        QTEST(sheet.priceText(), "price");
        QCOMPARE(sheet.totalText(), sheet.priceText());
        QTEST(sheet.extraText(), "extra");
        QTEST(sheet.hint(), "hint");
        QTEST(sheet.confirmText(), "confirm");
        // Confirming is possible exactly when no hint is left, checked for each row, so the button
        // and the red text cannot disagree.
        QCOMPARE(sheet.canConfirm(), sheet.hint().isEmpty());
        QTEST(selectionTexts(sheet.selections()), "selections");
    }

    // One model is given two dishes in turn, which also checks that the second replaces the state
    // of the first. An original of 32.00 against 25.00 shows a saving of 7.00; with both at 25.00
    // there is no saving, the original text is empty and the note is checked instead.
    void comboSavingOrNote()
    {
        ComboSheetModel sheet;
        const QList<DishComboGroup> groups{comboGroup(1, "饮品", 0, 1, {item(11, "可乐")})};
        sheet.setDish(combo(25.0, 32.0, groups));
        QVERIFY(sheet.showOriginal());
        QCOMPARE(sheet.originalText(), QStringLiteral("单点 ¥32.00"));
        QCOMPARE(sheet.savedText(), QStringLiteral("立省 ¥7.00"));
        sheet.setDish(combo(25.0, 25.0, groups));
        QVERIFY(!sheet.showOriginal());
        QCOMPARE(sheet.originalText(), QString());
        QCOMPARE(sheet.note(), QStringLiteral("必选组已按默认项选好，可选组按需加选"));
    }

    // The option sheet in a window: the first values chosen, a tap changes one, "加入点单" answers
    // with the ids; "取消" answers nothing.
    void specSheetInAWindow()
    {
        // Created before the window so that warnings from loading the QML count too. They are
        // collected at the end of the test, where one warning is enough to fail it.
        ViewTest::WarningCatcher warnings;
        openWindow();
        const Dish tea = dish("招牌奶茶", 18.0,
                              {group(1, "杯型", {value(11, "中杯", 16.0), value(12, "大杯", 19.0)}),
                               group(2, "温度", {value(21, "去冰"), value(22, "少冰"), value(23, "热")}),
                               group(3, "甜度", {value(31, "全糖"), value(32, "七分糖"), value(33, "半糖")})});
        // The task is held in a local while the test taps the sheet; the answer itself arrives
        // through the member that out refers to.
        auto task = openSpec(tea);
        auto &out = m_spec;
        // Chip names are built from the group id and the value id, here value 12 of group 1.
        QQuickItem *large = waitFor(QStringLiteral("spec-option-1-12"));
        QVERIFY(large);
        QCOMPARE(textOf(QStringLiteral("sheetTitle")), QStringLiteral("招牌奶茶"));
        QCOMPARE(textOf(QStringLiteral("sheetTrailing")), QStringLiteral("¥18.00"));
        // The preselected "中杯" at 16.00 already replaces the dish's 18.00 here, while the header
        // above still shows 18.00.
        QCOMPARE(textOf(QStringLiteral("specSubtotal")), QStringLiteral("小计 ¥16.00"));
        QCOMPARE(find(QStringLiteral("spec-option-1-11"))->property("selected").toBool(), true);
        QCOMPARE(accessibleName(large), QStringLiteral("大杯 ¥19.00"));
        ViewTest::click(large);
        // The text follows the tap through the event loop, so the check polls instead of comparing
        // once.
        QTRY_COMPARE(textOf(QStringLiteral("specSubtotal")), QStringLiteral("小计 ¥19.00"));
        ViewTest::click(find(QStringLiteral("spec-option-2-23")));
        QTRY_VERIFY(find(QStringLiteral("spec-option-2-23"))->property("selected").toBool());
        QVERIFY(ViewTest::saveScreenshot(m_window.get(), QStringLiteral("spec-sheet")));
        QCOMPARE(ViewTest::accessibilityFaults(m_window->contentItem()), QStringList());
        QCOMPARE(textOf(QStringLiteral("sheetConfirm")), QStringLiteral("加入点单"));
        ViewTest::click(find(QStringLiteral("sheetConfirm")));
        QTRY_VERIFY(out.has_value());
        // One id per group, in group order: the two tapped values, then 31, the preselected value
        // of the untouched third group.
        QCOMPARE(*out, std::optional<QList<qint64>>(QList<qint64>{12, 23, 31}));

        // out refers to the same member, which openSpec() has emptied again, so the wait below can
        // only end on this second sheet's answer.
        auto cancelled = openSpec(tea);
        QVERIFY(waitFor(QStringLiteral("sheetCancel")));
        ViewTest::click(find(QStringLiteral("sheetCancel")));
        QTRY_VERIFY(out.has_value());
        // The outer optional holds a value, the inner one does not: the sheet answered, with
        // nothing chosen.
        QCOMPARE(*out, std::nullopt);
        const QString heard = warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // The set-meal sheet in a window: a required group that is short keeps confirm disabled and
    // the hint red; a sold-out chip takes no tap; completing the group lets it answer.
    void comboSheetInAWindow()
    {
        ViewTest::WarningCatcher warnings;
        openWindow();
        // The side group requires two picks and has just two available items, so both are picked
        // by default. That gives 25.00 + 2.50 = 27.50 and a sheet that can be confirmed at once.
        const Dish lunch = combo(
            25.0, 32.0,
            {comboGroup(1, "主菜", 1, 1, {item(11, "宫保鸡丁"), item(12, "红烧牛腩", 3.0)}),
             comboGroup(2, "配菜", 2, 2,
                        {item(21, "凉拌木耳"), item(22, "卤蛋", 2.5, true, false, 2), item(23, "炸鸡翅", 4.0, false)}),
             comboGroup(3, "饮品", 0, 1, {item(31, "可乐"), item(32, "酸梅汤")})});
        auto task = openCombo(lunch);
        auto &out = m_combo;
        QQuickItem *confirm = waitFor(QStringLiteral("sheetConfirm"));
        QVERIFY(confirm);
        QCOMPARE(textOf(QStringLiteral("sheetTrailing")), QStringLiteral("¥27.50"));
        QCOMPARE(textOf(QStringLiteral("combo-total")), QStringLiteral("¥27.50"));
        QCOMPARE(textOf(QStringLiteral("comboExtra")), QStringLiteral("含加价 ¥2.50"));
        QCOMPARE(textOf(QStringLiteral("comboOriginal")), QStringLiteral("单点 ¥32.00"));
        QCOMPARE(textOf(QStringLiteral("optionTag-2")), QStringLiteral("必选 2 项"));
        QCOMPARE(confirm->isEnabled(), true);

        // Unpick a side dish: the group is short, and the sold-out one cannot fill it.
        ViewTest::click(find(QStringLiteral("combo-option-2-22")));
        QTRY_COMPARE(textOf(QStringLiteral("comboHint")), QStringLiteral("请选择「配菜」"));
        QCOMPARE(confirm->property("text").toString(), QStringLiteral("请先完成必选项"));
        QCOMPARE(confirm->isEnabled(), false);
        QQuickItem *soldOut = find(QStringLiteral("combo-option-2-23"));
        QCOMPARE(soldOut->isEnabled(), false);
        // The sold-out state is part of the spoken name, so it is not conveyed by looks alone.
        QCOMPARE(accessibleName(soldOut), QStringLiteral("炸鸡翅 +¥4.00 售罄"));
        ViewTest::click(soldOut);
        // Nothing is expected to change, so there is no condition to poll for. The fixed wait
        // gives a wrong reaction time to show up before the state is compared.
        QTest::qWait(50);
        QCOMPARE(soldOut->property("selected").toBool(), false);
        QCOMPARE(confirm->isEnabled(), false);
        QVERIFY(ViewTest::saveScreenshot(m_window.get(), QStringLiteral("combo-sheet-incomplete")));
        QCOMPARE(ViewTest::accessibilityFaults(m_window->contentItem()), QStringList());

        // Picking 22 again completes the side group. In the main group the pick moves to 12 and
        // back to 11, and the last tap fills the optional drinks group.
        ViewTest::click(find(QStringLiteral("combo-option-2-22")));
        ViewTest::click(find(QStringLiteral("combo-option-1-12")));
        ViewTest::click(find(QStringLiteral("combo-option-1-11")));
        ViewTest::click(find(QStringLiteral("combo-option-3-32")));
        QTRY_COMPARE(confirm->isEnabled(), true);
        QCOMPARE(confirm->property("text").toString(), QStringLiteral("加入点单"));
        // Once the groups are complete the hint item cannot be found at all; it is not merely left
        // with an empty text.
        QVERIFY(!find(QStringLiteral("comboHint")));
        QVERIFY(ViewTest::saveScreenshot(m_window.get(), QStringLiteral("combo-sheet")));
        ViewTest::click(confirm);
        QTRY_VERIFY(out.has_value());
        // Both optional levels are checked before the double dereference below, as a cancelled
        // sheet would have set only the outer one.
        QVERIFY(out->has_value());
        QCOMPARE(selectionTexts(**out), QStringList({"1:11", "2:21,22", "3:32"}));
        const QString heard = warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // A screen reader reads the set meal's picks as checked, the default ones from the start and
    // a tapped one after the tap, also when it started after the sheet opened.
    void comboPicksReadChecked_data()
    {
        QTest::addColumn<bool>("readerFirst");
        QTest::newRow("reader started before the sheet") << true;
        QTest::newRow("reader started over the sheet") << false;
    }
    void comboPicksReadChecked()
    {
        QFETCH(bool, readerFirst);
        ViewTest::WarningCatcher warnings;
        openWindow();
        // Held in an optional so that the reader's start can be placed before or after the sheet
        // opens, depending on the row.
        std::optional<ViewTest::ScreenReader> reader;
        if (readerFirst)
            reader.emplace();
        const Dish lunch =
            combo(25.0, 0,
                  {comboGroup(1, "主菜", 1, 1, {item(11, "宫保鸡丁", 0, true, true), item(12, "红烧牛腩")}),
                   comboGroup(2, "饮品", 0, 1, {item(31, "可乐"), item(32, "酸梅汤")})});
        auto task = openCombo(lunch);
        QVERIFY(waitFor(QStringLiteral("sheetConfirm")));
        if (!readerFirst)
            reader.emplace();
        // Returns the accessible names of the checked chips. A chip that is missing from the
        // accessibility tree or not checkable adds its own text to the list, so the comparison
        // fails and says which chip it was.
        const auto checked = [this] {
            QStringList picks;
            for (const char *name :
                 {"combo-option-1-11", "combo-option-1-12", "combo-option-2-31", "combo-option-2-32"}) {
                const std::optional<ViewTest::AccessibleNode> node =
                    ViewTest::accessibleNode(find(QString::fromLatin1(name)));
                if (!node || !node->state.checkable)
                    picks.append(QString::fromLatin1(name) + QStringLiteral(" not checkable"));
                else if (node->state.checked)
                    picks.append(node->name);
            }
            return picks;
        };
        QCOMPARE(checked(), QStringList{QStringLiteral("宫保鸡丁")});
        ViewTest::click(find(QStringLiteral("combo-option-2-32")));
        // The extra parentheses keep the preprocessor from splitting the braced list at its comma
        // into two macro arguments.
        QTRY_COMPARE(checked(), (QStringList{QStringLiteral("宫保鸡丁"), QStringLiteral("酸梅汤")}));
        const QStringList faults = ViewTest::misreadControls(m_window->contentItem());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The sheet itself is named by its title.
        QStringList sheets;
        // Comparing the whole list requires exactly one node with the dialog role, besides the
        // right name.
        for (const ViewTest::AccessibleNode &node : ViewTest::accessibilityTree(m_window->contentItem()))
            if (node.role == QAccessible::Dialog)
                sheets.append(node.name);
        QCOMPARE(sheets, QStringList{textOf(QStringLiteral("sheetTitle"))});
        reader.reset();
        ViewTest::click(find(QStringLiteral("sheetConfirm")));
        QTRY_VERIFY(m_combo.has_value());
        const QString heard = warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // What the page's handler gets when the sheets are answered by a script.
    void scriptedAnswersReachTheCaller()
    {
        DialogScript script;
        DialogService::instance()->setScript(&script);
        // Answers are registered under the name of the sheet and wrapped in the type the sheet
        // returns, a list of ids for the option sheet.
        script.answer(QStringLiteral("SpecSheet"), QVariant::fromValue(QList<qint64>{12, 31}));
        script.answerNone(QStringLiteral("ComboSheet"));
        auto a = openSpec(dish("奶茶", 10, {}));
        auto b = openCombo(combo(25, 0, {}));
        // There is no wait here: the scripted answers have to be in the members by the time both
        // calls have returned. No window or engine is opened for this test.
        QCOMPARE(*m_spec, std::optional<QList<qint64>>(QList<qint64>{12, 31}));
        QCOMPARE(*m_combo, std::nullopt);
        // The option sheet was opened first, so its request comes first. It shows that the dish
        // given to openSpec() reached the dialog under the key "dish".
        QCOMPARE(script.requests().first()->openedWith("dish").value<Dish>().name, QStringLiteral("奶茶"));
        DialogService::instance()->setScript(nullptr);
    }
};

// The test class is defined in this source file, so the moc output for its Q_OBJECT has to be
// included here as well.
QTEST_MAIN(DishSheetsTest)
#include "tst_ui_dish_sheets.moc"
