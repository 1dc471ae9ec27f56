// How long reading the two largest answers takes: one page of 1,000 orders (the order history at its
// widest) and a catalogue of 5,000 dishes, from the answer's JSON text to records, and writing the
// catalogue's prices. Run by hand, preferably from a Release build:
//     cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build/bench
//     build/bench/tests/bench_model_reading
// CANTEEN_BENCH_DISHES sets the catalogue's size (5,000 dishes when unset), so a smaller menu can be
// measured with the same binary:
//     CANTEEN_BENCH_DISHES=1000 build/bench/tests/bench_model_reading catalogueFromText catalogueParseOnly
#include "core/api/api_client.h"
#include "core/utils/money.h"
#include "data/models/dish.h"
#include "data/models/dish_order.h"
#include "data/models/json_read.h"
#include "data/models/order_page.h"
#include "data/repositories/repository_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

constexpr int kOrders = 1000;
// The catalogue's size: CANTEEN_BENCH_DISHES when it is set to 2 or more (the first check reads the
// first two dishes), otherwise 5,000.
const int kDishes = [] {
    // Text that is no whole number leaves ok false, so both "many" and "1" end in 5,000, while
    // "1000" is taken.
    bool ok = false;
    const int dishes = qEnvironmentVariableIntValue("CANTEEN_BENCH_DISHES", &ok);
    return ok && dishes >= 2 ? dishes : 5000;
}();

// The generators pick from these lists by index with the lengths written out (% 8, % 6, % 4, % 5),
// so a list that gets shorter needs its modulus changed too, or the index runs past its end.
const char *const kDishNames[] = {"宫保鸡丁", "鱼香肉丝", "红烧肉", "麻婆豆腐", "清炒时蔬", "米饭", "酸辣汤", "水煮鱼"};
const char *const kStatuses[] = {"pending", "confirmed", "checkouted", "completed", "cancel", "refunded"};
const char *const kOrderTypes[] = {"hall_food", "takeout", "pickup", "room_service"};
const char *const kMethods[] = {"cash", "wxpay", "alipay", "card", "coupon"};

// Counts seconds from 08:00:00 and starts over after twelve hours, so the hour stays between 08
// and 19. The last order's second payment, 59941 seconds, becomes 12:39:01. With one order a
// minute, order 720 gets the same time as order 0.
QString stamp(int seconds)
{
    return QStringLiteral("2026-12-01 %1:%2:%3")
        .arg(8 + seconds / 3600 % 12, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QJsonObject orderLine(int order, int line)
{
    const int dish = (order * 7 + line) % 8;
    QJsonObject item{{"id", order * 10 + line},
                     {"dish_id", 1000 + dish},
                     {"dish_name", QString::fromUtf8(kDishNames[dish])},
                     {"price", 18.5 + dish},
                     {"quantity", 1 + line % 3},
                     {"status", line % 5 == 4 ? "cancel" : "cooking"},
                     {"attribute_value_names", "大份,少辣"},
                     {"attribute_value_ids", QJsonArray{11, 23}},
                     {"dish_type", "single"},
                     {"combo_extra_fee", 0}};
    // The first line of every fourth order becomes a combo, replacing the single-dish values set
    // above. Order 0 is among them, and initTestCase() counts its three components.
    if (line == 0 && order % 4 == 0) {
        item["dish_type"] = "combo";
        item["combo_extra_fee"] = 3;
        item["combo_items"] = QJsonArray{
            QJsonObject{
                {"dish_id", 1001}, {"group_id", 1}, {"group_name", "主菜"}, {"name", "鱼香肉丝"}, {"quantity", 1}},
            QJsonObject{{"dish_id", 1005}, {"group_id", 2}, {"group_name", "主食"}, {"name", "米饭"}, {"quantity", 2}},
            QJsonObject{{"dish_id", 1006}, {"group_id", 3}, {"group_name", "汤"}, {"name", "酸辣汤"}, {"quantity", 1}}};
    }
    return item;
}

// Builds the whole page as compact text: 1,000 orders with 5,000 lines and 2,000 payments. Every
// value follows from the indexes, so each run measures the same text.
QByteArray orderPageAnswer()
{
    QJsonArray orders;
    for (int i = 0; i < kOrders; ++i) {
        QJsonArray lines;
        for (int line = 0; line < 5; ++line)
            lines.append(orderLine(i, line));
        // Two payments for each order, with ids that don't repeat across the page: order 3 has 6
        // and 7.
        QJsonArray pays;
        for (int pay = 0; pay < 2; ++pay)
            pays.append(QJsonObject{{"id", i * 2 + pay},
                                    {"amount", 40.25},
                                    {"payment_method", kMethods[(i + pay) % 5]},
                                    {"payment_method_zh", pay == 0 ? "" : "微信支付"},
                                    {"online", pay == 1},
                                    {"created_at", stamp(i * 60 + pay)}});
        // The amounts agree: 97.0 less 5, 3.2 and 0.3 is 88.50, of which two payments of 40.25
        // cover 80.5 and 8 is left. Some come as text and some as numbers, and optional fields are
        // null in part of the orders, so the reading meets these forms. The i % 4 choices belong
        // together: 0 is hall_food with a table, 1 is takeout being delivered, 3 is room_service
        // with a room.
        QJsonObject order{{"id", 500000 + i},
                          {"status", kStatuses[i % 6]},
                          {"lock_version", i % 9},
                          {"trade_no", QStringLiteral("T20261201%1").arg(i, 6, 10, QLatin1Char('0'))},
                          {"pickup_no", QStringLiteral("A%1").arg(i % 200)},
                          {"order_type", kOrderTypes[i % 4]},
                          {"total_fee", "88.50"},
                          {"origin_total_fee", 97.0},
                          {"member_discount_fee", 5},
                          {"order_discount_fee", 3.2},
                          {"round_off_fee", 0.3},
                          {"order_discount_type", i % 3 == 0 ? QJsonValue("amount") : QJsonValue()},
                          {"order_discount_value", i % 3 == 0 ? QJsonValue(3.2) : QJsonValue()},
                          {"round_off_mode", i % 5 == 0 ? QJsonValue("jiao") : QJsonValue()},
                          {"paid_amount", 80.5},
                          {"not_pay", 8},
                          {"wechat_refundable", 40.25},
                          {"room_name", i % 4 == 3 ? "808" : ""},
                          {"remark", "少盐，不要香菜"},
                          {"people_count", 1 + i % 6},
                          {"dining_table_id", i % 4 == 0 ? QJsonValue(100 + i % 30) : QJsonValue()},
                          {"dining_table_name", i % 4 == 0 ? QStringLiteral("A%1").arg(i % 30) : QString()},
                          {"dish_names", "宫保鸡丁、米饭、酸辣汤"},
                          {"dish_item_count", 5},
                          {"created_at", stamp(i * 60)},
                          {"charge_to_room", i % 4 == 3},
                          {"delivery_status", i % 4 == 1 ? "delivering" : ""},
                          {"name", "王芳"},
                          {"phone", "13800000000"},
                          {"delivery_address", "二号楼 302"},
                          {"rider", QJsonObject{{"name", "李师傅"}}},
                          {"delivery_task", QJsonObject{{"status", "accepted"}}},
                          {"member", i % 2 == 0 ? QJsonValue(QJsonObject{{"id", 7000 + i},
                                                                         {"display_name", "王芳"},
                                                                         {"phone", "13800000000"},
                                                                         {"level_name", "金卡"},
                                                                         {"member_point", 1200}})
                                                : QJsonValue()},
                          {"dish_order_items", lines},
                          {"pay_records", pays}};
        orders.append(order);
    }
    // The total differs from the 1,000 entries in data, so the check in initTestCase() can tell a
    // total that was read from one that was counted.
    const QJsonObject answer{{"code", 0}, {"msg", "ok"}, {"data", orders}, {"total_count", 12345}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// Builds the catalogue as compact text. Every tenth dish, starting with the first, is a combo with
// two groups of four; the others are single dishes with two attributes of three values each.
QByteArray catalogueAnswer()
{
    QJsonArray dishes;
    for (int i = 0; i < kDishes; ++i) {
        const bool combo = i % 10 == 0;
        QJsonArray attributes;
        const char *const groups[][4] = {{"份量", "小份", "中份", "大份"}, {"口味", "不辣", "微辣", "特辣"}};
        for (int g = 0; g < 2; ++g) {
            // Value ids stay apart within a dish and between dishes: dish 2 has 21 to 23 for the
            // first attribute and 25 to 27 for the second. Entry 0 of each groups row is the
            // attribute's own name, so the values start at 1.
            QJsonArray values;
            for (int v = 1; v < 4; ++v)
                values.append(QJsonObject{{"id", i * 10 + g * 4 + v},
                                          {"name", QString::fromUtf8(groups[g][v])},
                                          {"price", g == 0 ? 10.0 + v * 2 : 0.0},
                                          {"status", v == 3 && i % 7 == 0 ? "disable" : "enable"}});
            attributes.append(QJsonObject{{"id", i * 2 + g},
                                          {"name", QString::fromUtf8(groups[g][0])},
                                          {"status", "enable"},
                                          {"dish_attribute_values", values}});
        }
        QJsonObject dish{{"id", 100000 + i},
                         {"name", QStringLiteral("%1 %2").arg(QString::fromUtf8(kDishNames[i % 8])).arg(i)},
                         {"sales_price", 18.8 + i % 20},
                         {"origin_price", "25.00"},
                         {"dish_category_id", 1 + i % 40},
                         {"category_name", QStringLiteral("分类 %1").arg(1 + i % 40)},
                         {"avatar", QStringLiteral("https://img.example.com/dish/%1.jpg").arg(i)},
                         {"stock", i % 50},
                         {"is_recommend", i % 9 == 0},
                         {"status", "enable"},
                         {"sold_out", i % 31 == 0},
                         {"dish_attributes", combo ? QJsonArray() : attributes},
                         {"dish_type", combo ? "combo" : "single"}};
        if (combo) {
            QJsonArray comboGroups;
            for (int g = 0; g < 2; ++g) {
                // The modulo keeps the component ids inside the catalogue when its end is near:
                // with 1,005 dishes, the last component of dish 1000 would be 1008 and becomes 3.
                QJsonArray items;
                for (int k = 0; k < 4; ++k)
                    items.append(QJsonObject{{"dish_id", 100000 + (i + g * 4 + k + 1) % kDishes},
                                             {"name", QString::fromUtf8(kDishNames[(g * 4 + k) % 8])},
                                             {"quantity", 1},
                                             {"extra_price", k == 3 ? 2.5 : 0.0},
                                             {"is_default", k == 0},
                                             {"available", k != 2 || i % 3 != 0}});
                comboGroups.append(QJsonObject{{"id", i * 2 + g},
                                               {"name", g == 0 ? "主菜" : "主食"},
                                               {"min_select", 1},
                                               {"max_select", g == 0 ? 2 : 1},
                                               {"combo_items", items}});
            }
            // Only combos get these keys, so the reading also meets dishes without them. Every
            // second combo (dish 0, 20, 40) can't be sold and carries a reason; for the others the
            // reason is null.
            dish["combo_groups"] = comboGroups;
            dish["combo_original_price"] = 45.0;
            dish["combo_sellable"] = i % 20 != 0;
            dish["combo_unsellable_reason"] = i % 20 != 0 ? QJsonValue() : QJsonValue("套餐内菜品已售罄");
        }
        dishes.append(dish);
    }
    const QJsonObject answer{{"code", 0}, {"msg", "ok"}, {"data", dishes}, {"total_count", kDishes}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// The answer's list read into records, as a repository will.
OrderPage readOrderPage(const QByteArray &text)
{
    // Text that doesn't parse gives an empty object here and no error, which is why the callers
    // compare the number of records.
    const QJsonObject answer = QJsonDocument::fromJson(text).object();
    OrderPage page;
    page.items = JsonRead::toList<DishOrder>(answer.value(u"data"), QStringLiteral("data"));
    page.total = JsonRead::toInt(answer.value(u"total_count"));
    return page;
}

// The path of CanteenRepository::dishes: the body unwrapped and taken apart as ApiClient::getList
// does, then the entries read.
QList<Dish> readCatalogue(const QByteArray &text)
{
    // The text is handed over directly, so no network time enters the measurement.
    return RepositorySupport::records<Dish>(listOf(unwrapBody(text, 200)).data);
}

} // namespace

// Both texts are built once, before the first measurement, and each benchmark only reads them, so
// the benchmarks can run singly and in any order.
class ModelReadingBench : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this first and skips the benchmarks when it fails, so no time is reported for
    // answers that were read only in part.
    void initTestCase()
    {
        m_orders = orderPageAnswer();
        m_catalogue = catalogueAnswer();
        qInfo("order page: %d orders, %lld KiB of JSON; catalogue: %d dishes, %lld KiB of JSON", kOrders,
              qint64(m_orders.size() / 1024), kDishes, qint64(m_catalogue.size() / 1024));
        // The generated answers read back in full.
        const OrderPage page = readOrderPage(m_orders);
        QCOMPARE(page.items.size(), kOrders);
        QCOMPARE(page.total, 12345);
        QCOMPARE(page.items.first().dishOrderItems.size(), 5);
        QCOMPARE(page.items.first().dishOrderItems.first().comboItems.size(), 3);
        QCOMPARE(page.items.first().payRecords.size(), 2);
        // Dish 0 is a combo and dish 1 a single dish, so these two cover both shapes; this is why
        // the catalogue needs at least two dishes.
        const QList<Dish> dishes = readCatalogue(m_catalogue);
        QCOMPARE(dishes.size(), kDishes);
        QCOMPARE(dishes[0].comboGroups.size(), 2);
        QCOMPARE(dishes[1].dishAttributes.size(), 2);
    }

    // From the answer's text to records: JSON parsing and model reading together.
    void orderPageFromText()
    {
        // Declared outside the measured block so that the last round's page can be checked. Each
        // later round also releases the records of the one before, and that time counts.
        OrderPage page;
        QBENCHMARK
        {
            page = readOrderPage(m_orders);
        }
        QCOMPARE(page.items.size(), kOrders);
    }

    void catalogueFromText()
    {
        QList<Dish> dishes;
        QBENCHMARK
        {
            dishes = readCatalogue(m_catalogue);
        }
        QCOMPARE(dishes.size(), kDishes);
    }

    // The JSON parsing alone, to tell its share from the records' reading.
    void orderPageParseOnly()
    {
        QBENCHMARK
        {
            QJsonDocument::fromJson(m_orders);
        }
    }

    // What catalogueFromText() takes beyond this is spent on unwrapping the body and building the
    // Dish records.
    void catalogueParseOnly()
    {
        QBENCHMARK
        {
            QJsonDocument::fromJson(m_catalogue);
        }
    }

    // The price texts of the catalogue, as the menu writes one on every dish's card.
    void cataloguePrices()
    {
        // Read before the measured block, so only parsing the prices and writing their texts is
        // timed.
        const QList<Dish> dishes = readCatalogue(m_catalogue);
        // Set back to zero in each round; otherwise the sum would grow with the number of rounds
        // and the check below would say nothing about a single pass.
        qsizetype length = 0;
        QBENCHMARK
        {
            length = 0;
            for (const Dish &dish : dishes)
                length += Money::parse(dish.salesPrice).yuan().size();
        }
        // Asks for four characters a price on average, as in "18.8", the lowest price generated.
        QVERIFY(length >= 4 * kDishes);
    }

private:
    QByteArray m_orders;
    QByteArray m_catalogue;
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(ModelReadingBench)
#include "bench_model_reading.moc"
