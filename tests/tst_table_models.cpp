/*
 * Table-driven checks of how dining tables, table categories and shop feature flags are read from
 * JSON, and of what the table model derives from its fields. Each reading row pairs raw JSON with
 * the expected object, and the test function turns that JSON into an object with fromJson and
 * compares the two whole, so a field that changes by accident fails the row too. Small builders
 * make the expected objects, and the toString overloads let a failed comparison print them. No
 * state is shared between rows, so they can be added or reordered freely.
 */
#include "data/models/dining_table.h"
#include "data/models/shop_features.h"

#include "gadget_text.h"
#include "json_fixture.h"

#include <QMetaEnum>
#include <QTest>

// QCOMPARE finds this overload through the argument's type, so it stays at global scope and not in
// the unnamed namespace below. QtTest frees the returned text with delete[].
char *toString(const DiningTable &table)
{
    return gadgetToString(table);
}

char *toString(const DiningTableCategory &category)
{
    return gadgetToString(category);
}

char *toString(const ShopFeatures &features)
{
    return gadgetToString(features);
}

namespace {

// Arguments are positional and four of them are numbers, so check their order when adding a row.
// For the last one, {} means no minute count at all, which is not equal to a count of 0.
DiningTable table(qint64 id, const QString &name, const QString &status, qint64 minPeople, qint64 maxPeople,
                  qint64 lockVersion, std::optional<qint64> occupiedMinutes)
{
    DiningTable t;
    t.id = id;
    t.name = name;
    t.status = status;
    t.minPeople = minPeople;
    t.maxPeople = maxPeople;
    t.lockVersion = lockVersion;
    t.occupiedMinutes = occupiedMinutes;
    return t;
}

// Starts from a default ShopFeatures, so a row names just the flags that differ from the defaults.
ShopFeatures features(std::initializer_list<std::pair<const char *, bool>> flags, WxPayMode mode,
                      const QString &defaultMethod = QStringLiteral("cash"))
{
    ShopFeatures f;
    f.posWxPayMode = mode;
    f.posDefaultPaymentMethod = defaultMethod;
    const QMetaObject &meta = ShopFeatures::staticMetaObject;
    // Flags are set through the meta-object by property name. The names must match the declared
    // properties exactly: an unknown one has index -1, and writing through it changes nothing.
    for (const auto &[name, value] : flags)
        meta.property(meta.indexOfProperty(name)).writeOnGadget(&f, value);
    return f;
}

} // namespace

class TableModelsTest : public QObject
{
    Q_OBJECT
private slots:
    void tableReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<DiningTable>("expected");
        QTest::newRow("empty row is a free table") << QByteArray("{}") << table(0, "", "enable", 0, 0, 0, {});
        // The "area" key has no counterpart in the expected table, which shows that extra keys are
        // ignored.
        QTest::newRow("all fields") << QByteArray(R"({"id": 12, "name": "A1", "status": "using", "min_people": 2,
                                                      "max_people": 6, "lock_version": 3, "occupied_minutes": 25,
                                                      "area": "大厅"})")
                                    << table(12, "A1", "using", 2, 6, 3, 25);
        // Conversion goes both ways: the text "12" becomes the number 12 and the number 808
        // becomes the text "808". The fraction 6.9 is cut to 6, not rounded to 7.
        QTest::newRow("numeric texts and fractions")
            << QByteArray(R"({"id": "12", "name": 808, "min_people": "2", "max_people": 6.9, "lock_version": "3",
                              "occupied_minutes": "12"})")
            << table(12, "808", "enable", 2, 6, 3, 12);
        QTest::newRow("nulls take the defaults")
            << QByteArray(R"({"id": null, "name": null, "status": null, "occupied_minutes": null})")
            << table(0, "", "enable", 0, 0, 0, {});
        // Text must be a whole number throughout: "12a" is 0, not 12, and "6.0" is 0 although the
        // JSON number 6.9 above gives 6. Minutes of "" give 0, while null in the row above gives
        // no value.
        QTest::newRow("unreadable values are 0, a present minute count too")
            << QByteArray(R"({"id": "12a", "min_people": true, "max_people": "6.0", "lock_version": [3],
                              "occupied_minutes": ""})")
            << table(0, "", "enable", 0, 0, 0, 0);
        QTest::newRow("text minutes not a number")
            << QByteArray(R"({"occupied_minutes": "abc", "status": "disable"})") << table(0, "", "disable", 0, 0, 0, 0);
    }
    void tableReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(DiningTable, expected);
        const DiningTable actual = DiningTable::fromJson(jsonObject(json));
        // Compared ahead of the whole table, so a mix-up of "no value" and 0 is reported on this
        // field by itself.
        QCOMPARE(actual.occupiedMinutes, expected.occupiedMinutes);
        QCOMPARE(actual, expected);
    }

    void categoryReading()
    {
        // The text id "3" is read as 3 and "sort" is ignored. An array as id and a null name both
        // fall back to the defaults, as the next check shows.
        QCOMPARE(DiningTableCategory::fromJson(jsonObject(R"({"id": "3", "name": "大厅", "sort": 1})")),
                 (DiningTableCategory{3, QStringLiteral("大厅")}));
        QCOMPARE(DiningTableCategory::fromJson(jsonObject(R"({"id": [3], "name": null})")), DiningTableCategory{});
    }

    void tableFlagsAndSeats_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("flag"); // the one flag that holds, or "" for none
        QTest::newRow("enable") << "enable"
                                << "isFree";
        QTest::newRow("using") << "using"
                               << "isOccupied";
        QTest::newRow("checkout") << "checkout"
                                  << "isCheckoutPending";
        QTest::newRow("disable") << "disable"
                                 << "isDisabled";
        QTest::newRow("unknown") << "reserved"
                                 << "";
        // Status matching is case-sensitive, so "USING" raises none of the four flags.
        QTest::newRow("capitals are unknown") << "USING"
                                              << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void tableFlagsAndSeats()
    {
        QFETCH(QString, status);
        QFETCH(QString, flag);
        DiningTable t;
        t.status = status;
        // All four flags are checked for each status, so a status that raises two of them fails.
        // With an empty flag name every comparison expects false.
        QCOMPARE(t.isFree(), flag == QLatin1String("isFree"));
        QCOMPARE(t.isOccupied(), flag == QLatin1String("isOccupied"));
        QCOMPARE(t.isCheckoutPending(), flag == QLatin1String("isCheckoutPending"));
        QCOMPARE(t.isDisabled(), flag == QLatin1String("isDisabled"));
    }

    void seatText_data()
    {
        // A row value must have exactly its column's type, hence the qint64 casts below; a plain 0
        // would be an int. Bare string literals are stored as QString.
        QTest::addColumn<qint64>("minPeople");
        QTest::addColumn<qint64>("maxPeople");
        QTest::addColumn<QString>("text");
        QTest::newRow("not set") << qint64(0) << qint64(0) << "";
        QTest::newRow("negatives count as not set") << qint64(-1) << qint64(-2) << "";
        QTest::newRow("minimum only") << qint64(4) << qint64(0) << "4 人起";
        QTest::newRow("minimum with negative maximum") << qint64(4) << qint64(-1) << "4 人起";
        QTest::newRow("range") << qint64(2) << qint64(6) << "2-6 人";
        // A positive maximum decides for the range form, even with a minimum of 0. Without one, a
        // positive minimum gives the "人起" form, and otherwise the text is empty.
        QTest::newRow("maximum only keeps the 0") << qint64(0) << qint64(4) << "0-4 人";
    }
    void seatText()
    {
        QFETCH(qint64, minPeople);
        QFETCH(qint64, maxPeople);
        QFETCH(QString, text);
        DiningTable t;
        t.minPeople = minPeople;
        t.maxPeople = maxPeople;
        QCOMPARE(t.seatText(), text);
    }

    void featuresReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<ShopFeatures>("expected");
        QTest::newRow("empty answer gives the initial value") << QByteArray("{}") << ShopFeatures{};
        // pos_manual_pay_enabled is sent as true but is missing from the expected list, because
        // that flag is already on by default.
        QTest::newRow("everything switched on")
            << QByteArray(R"({"card_charge_enabled": true, "room_charge_enabled": true, "room_service_enabled": true,
                              "redemption_enabled": true, "points_enabled": true, "pos_wx_pay_mode": "scan",
                              "pos_manual_pay_enabled": true, "pos_auto_checkout": true,
                              "pos_default_payment_method": "wxpay"})")
            << features({{"cardChargeEnabled", true},
                         {"roomChargeEnabled", true},
                         {"roomServiceEnabled", true},
                         {"redemptionEnabled", true},
                         {"pointsEnabled", true},
                         {"posAutoCheckout", true}},
                        WxPayMode::Scan, "wxpay");
        QTest::newRow("flags take only JSON true")
            << QByteArray(R"({"card_charge_enabled": "true", "room_charge_enabled": 1, "points_enabled": null,
                              "pos_auto_checkout": {}})")
            << ShopFeatures{};
        // This flag defaults to on, the reverse of the others, so only a real JSON false turns it
        // off; null, 0 and "false" in the rows below leave it on.
        QTest::newRow("manual pay off only for JSON false")
            << QByteArray(R"({"pos_manual_pay_enabled": false, "pos_wx_pay_mode": "manual"})")
            << features({{"posManualPayEnabled", false}}, WxPayMode::Manual);
        QTest::newRow("manual pay null stays on")
            << QByteArray(R"({"pos_manual_pay_enabled": null})") << ShopFeatures{};
        QTest::newRow("manual pay 0 stays on") << QByteArray(R"({"pos_manual_pay_enabled": 0})") << ShopFeatures{};
        QTest::newRow("manual pay text false stays on")
            << QByteArray(R"({"pos_manual_pay_enabled": "false"})") << ShopFeatures{};
        // The mode text is matched exactly. Other case, padding, unknown words and numbers all end
        // at the default, Qrcode.
        QTest::newRow("wx mode in capitals is the QR code")
            << QByteArray(R"({"pos_wx_pay_mode": "SCAN"})") << ShopFeatures{};
        QTest::newRow("wx mode unknown is the QR code") << QByteArray(R"({"pos_wx_pay_mode": "qr"})") << ShopFeatures{};
        QTest::newRow("wx mode padded is the QR code")
            << QByteArray(R"({"pos_wx_pay_mode": " scan"})") << ShopFeatures{};
        QTest::newRow("wx mode number is the QR code") << QByteArray(R"({"pos_wx_pay_mode": 2})") << ShopFeatures{};
        QTest::newRow("default method null is cash")
            << QByteArray(R"({"pos_default_payment_method": null})") << ShopFeatures{};
        QTest::newRow("default method number")
            << QByteArray(R"({"pos_default_payment_method": 3})") << features({}, WxPayMode::Qrcode, "3");
        // An empty text counts as a value and is kept, whereas null is replaced by "cash".
        QTest::newRow("default method empty is kept")
            << QByteArray(R"({"pos_default_payment_method": ""})") << features({}, WxPayMode::Qrcode, "");
    }
    void featuresReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(ShopFeatures, expected);
        QCOMPARE(ShopFeatures::fromJson(jsonObject(json)), expected);
    }

    void wxPayModeOrderAndNames()
    {
        // The pay sheet lists the modes in this order.
        QVERIFY(WxPayMode::Manual < WxPayMode::Qrcode && WxPayMode::Qrcode < WxPayMode::Scan);
        // Adding a mode breaks the key count below, so this test has to change together with the
        // enum.
        const QMetaEnum modes = QMetaEnum::fromType<WxPayMode>();
        QCOMPARE(modes.keyCount(), 3);
        QCOMPARE(modes.valueToKey(int(WxPayMode::Scan)), "Scan");
        ShopFeatures f;
        f.posWxPayMode = WxPayMode::Manual;
        const QMetaObject &meta = ShopFeatures::staticMetaObject;
        // Reads the field back through the property system, which shows that the property carries
        // the enum value itself.
        QCOMPARE(meta.property(meta.indexOfProperty("posWxPayMode")).readOnGadget(&f).value<WxPayMode>(),
                 WxPayMode::Manual);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TableModelsTest)
#include "tst_table_models.moc"
