/*
 * Checks how account data in JSON becomes a session, a shop option or a sub-shop option, with no
 * network or storage involved. Most tests are pairs: a _data function fills a table of JSON texts
 * and expected results, and Qt Test runs the slot of the same name once per row. The row's text is
 * parsed, given to a fromJson reader, and the result is compared or the raised error checked.
 * Together the tables pin two levels of strictness: the profile reader raises on an id of the
 * wrong type, while the option readers convert it or fall back to 0.
 */
#include "data/models/admin_session.h"
#include "data/models/model_read_error.h"

#include "json_fixture.h"

#include <QTest>

class AccountModelsTest : public QObject
{
    Q_OBJECT
private slots:
    // Values are streamed in the order of the columns and must have the column's type, hence the
    // qint64(...) around plain numbers.
    void profileReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("shopId"); // -1: none
        QTest::addColumn<QString>("shopName");
        QTest::addColumn<QStringList>("modules");
        QTest::addColumn<qint64>("subShopId"); // -1: none
        QTest::addColumn<QString>("subShopName");

        // The shop id is 2^53 + 1, the first whole number a double cannot hold: read through a
        // double it would become 9007199254740992 and the row would fail.
        QTest::newRow("full profile") << QByteArray(
            R"({"id": 1, "nickname": "小王", "name": "王芳", "role": {"name": "店长"},
                "current_shop": {"id": 9007199254740993, "name": "一号店", "business_modules": ["canteen"]},
                "current_sub_shop": {"id": 5, "name": "二楼"}})")
                                      << qint64(9007199254740993LL) << QStringLiteral("一号店")
                                      << QStringList{"canteen"} << qint64(5) << QStringLiteral("二楼");
        QTest::newRow("nested objects null")
            << QByteArray(R"({"id": null, "role": null, "current_shop": null, "current_sub_shop": null})") << qint64(-1)
            << QString() << QStringList() << qint64(-1) << QString();
        QTest::newRow("nested objects missing")
            << QByteArray(R"({})") << qint64(-1) << QString() << QStringList() << qint64(-1) << QString();
        // A null id counts as no id, yet the name beside it is still read, so a session can have a
        // shop name without a shop id. The number 12 becomes the text "12".
        QTest::newRow("ids null, names numbers")
            << QByteArray(R"({"current_shop": {"id": null, "name": 12}, "current_sub_shop": {"id": null, "name": 3}})")
            << qint64(-1) << QStringLiteral("12") << QStringList() << qint64(-1) << QStringLiteral("3");
        // Entries are converted one by one: 1 becomes "1" and is kept, not dropped.
        QTest::newRow("modules entries as text")
            << QByteArray(R"({"current_shop": {"id": 2, "business_modules": [1, "canteen"]}})") << qint64(2)
            << QString() << QStringList{"1", "canteen"} << qint64(-1) << QString();
        // An object in place of the list gives no modules and raises nothing, even when it has a
        // "canteen" key.
        QTest::newRow("modules not a list")
            << QByteArray(R"({"current_shop": {"id": 2, "business_modules": {"canteen": true}}})") << qint64(2)
            << QString() << QStringList() << qint64(-1) << QString();
    }
    void profileReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, shopId);
        QFETCH(QString, shopName);
        QFETCH(QStringList, modules);
        QFETCH(qint64, subShopId);
        QFETCH(QString, subShopName);

        const AdminSession session = AdminSession::fromJson(jsonObject(json));
        // -1 stands for an absent id here and in the table, so a row cannot use it as a real id.
        QCOMPARE(session.currentShopId.value_or(-1), shopId);
        QCOMPARE(session.currentShopName, shopName);
        QCOMPARE(session.businessModules, modules);
        QCOMPARE(session.currentSubShopId.value_or(-1), subShopId);
        QCOMPARE(session.currentSubShopName, subShopName);
        // The expected flag follows from the row's modules, so the canteen check needs no column
        // of its own.
        QCOMPARE(session.hasCanteen(), modules.contains(QLatin1String("canteen")));
    }

    // Wrong types that must raise. Null and missing values are accepted by the same reader, as the
    // rows of profileReading show.
    void profileReadingFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("profile id as text") << QByteArray(R"({"id": "1"})");
        // A fraction is refused, not cut to 1; ShopOption, in contrast, reads 2.7 as 2.
        QTest::newRow("profile id fraction") << QByteArray(R"({"id": 1.5})");
        QTest::newRow("shop id as text") << QByteArray(R"({"current_shop": {"id": "5"}})");
        QTest::newRow("sub-shop id as text") << QByteArray(R"({"current_sub_shop": {"id": "5"}})");
        QTest::newRow("sub-shop id as flag") << QByteArray(R"({"current_sub_shop": {"id": true}})");
        // A nested value that is neither an object nor null raises, whatever it contains.
        QTest::newRow("current shop as text") << QByteArray(R"({"current_shop": "一号店"})");
        QTest::newRow("current sub-shop as list") << QByteArray(R"({"current_sub_shop": [{"id": 5}]})");
        QTest::newRow("role as text") << QByteArray(R"({"role": "admin"})");
    }
    void profileReadingFails()
    {
        QFETCH(QByteArray, json);
        // The check also fails when nothing is raised or when the exception has another type.
        QVERIFY_THROWS_EXCEPTION(ModelReadError, AdminSession::fromJson(jsonObject(json)));
    }

    // An absent list and an empty one mean opposite things: without a list every key is allowed,
    // with an empty list none is. A value that is not a list counts as absent.
    void permissions_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("listPresent");
        QTest::addColumn<bool>("mayRead"); // "report.read"
        QTest::addColumn<bool>("mayCreate"); // "dish_order.create"

        QTest::newRow("missing allows all") << QByteArray(R"({})") << false << true << true;
        QTest::newRow("null allows all") << QByteArray(R"({"permissions": null})") << false << true << true;
        QTest::newRow("not a list allows all")
            << QByteArray(R"({"permissions": "report.read"})") << false << true << true;
        QTest::newRow("object allows all")
            << QByteArray(R"({"permissions": {"report.read": true}})") << false << true << true;
        QTest::newRow("empty list refuses all") << QByteArray(R"({"permissions": []})") << true << false << false;
        QTest::newRow("only the listed key")
            << QByteArray(R"({"permissions": ["report.read"]})") << true << true << false;
        // Keys are neither trimmed nor compared without case, and "report" does not cover
        // "report.read".
        QTest::newRow("exact match only")
            << QByteArray(R"({"permissions": ["report", "REPORT.READ", " report.read"]})") << true << false << false;
        // The flag overrides the answers but leaves the list in place, so listPresent stays true.
        QTest::newRow("super admin allows all")
            << QByteArray(R"({"is_super_admin": true, "permissions": []})") << true << true << true;
        QTest::newRow("super admin as text does not count")
            << QByteArray(R"({"is_super_admin": "true", "permissions": []})") << true << false << false;
        // Only a JSON true sets the flag. With 1 the list still decides: creating is allowed
        // because it is listed, reading is refused.
        QTest::newRow("super admin as 1 does not count")
            << QByteArray(R"({"is_super_admin": 1, "permissions": ["dish_order.create"]})") << true << false << true;
    }
    void permissions()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, listPresent);
        QFETCH(bool, mayRead);
        QFETCH(bool, mayCreate);

        const AdminSession session = AdminSession::fromJson(jsonObject(json));
        // Presence is checked by itself because a missing list and a super admin give the same two
        // answers.
        QCOMPARE(session.permissions.has_value(), listPresent);
        QCOMPARE(session.hasPermission(QStringLiteral("report.read")), mayRead);
        QCOMPARE(session.hasPermission(QStringLiteral("dish_order.create")), mayCreate);
    }

    void displayName_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name wins") << QByteArray(R"({"name": "王芳", "nickname": "小王"})") << QStringLiteral("王芳");
        QTest::newRow("empty name falls back")
            << QByteArray(R"({"name": "", "nickname": "小王"})") << QStringLiteral("小王");
        QTest::newRow("null name falls back")
            << QByteArray(R"({"name": null, "nickname": "小王"})") << QStringLiteral("小王");
        QTest::newRow("both empty") << QByteArray(R"({"name": ""})") << QString();
        // Only an empty name falls back to the nickname; a single space is not trimmed and wins.
        QTest::newRow("blank name is kept")
            << QByteArray(R"({"name": " ", "nickname": "小王"})") << QStringLiteral(" ");
    }
    void displayName()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(AdminSession::fromJson(jsonObject(json)).displayName(), expected);
    }

    void shopOption_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("canteen");
        QTest::newRow("full") << QByteArray(R"({"id": 3, "name": "一号店", "business_modules": ["retail", "canteen"]})")
                              << qint64(3) << QStringLiteral("一号店") << true;
        // The option reader turns the text "5" into 5, where the profile reader would raise.
        QTest::newRow("id as text reads leniently") << QByteArray(R"({"id": "5"})") << qint64(5) << QString() << false;
        QTest::newRow("unreadable id is 0")
            << QByteArray(R"({"id": "五", "name": null})") << qint64(0) << QString() << false;
        // The fraction is cut, not rounded: 2.7 gives 2. The number among the modules does not
        // hide "canteen".
        QTest::newRow("modules with a number")
            << QByteArray(R"({"id": 2.7, "business_modules": [1, "canteen"]})") << qint64(2) << QString() << true;
        // Text equal to the module's name is still not a list, so there is no canteen; the missing
        // id gives 0.
        QTest::newRow("modules as text") << QByteArray(R"({"business_modules": "canteen"})") << qint64(0) << QString()
                                         << false;
        // The module name is matched with its case, so "Canteen" does not count.
        QTest::newRow("no canteen module")
            << QByteArray(R"({"business_modules": ["retail", "Canteen"]})") << qint64(0) << QString() << false;
    }
    void shopOption()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        QFETCH(bool, canteen);
        const ShopOption shop = ShopOption::fromJson(jsonObject(json));
        QCOMPARE(shop.id, id);
        QCOMPARE(shop.name, name);
        QCOMPARE(shop.hasCanteen(), canteen);
    }

    void subShopOption_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("full") << QByteArray(R"({"id": 7, "name": "二楼"})") << qint64(7) << QStringLiteral("二楼");
        QTest::newRow("id as text") << QByteArray(R"({"id": "5", "name": 8})") << qint64(5) << QStringLiteral("8");
        // A list where the id belongs gives 0 and raises nothing.
        QTest::newRow("empty") << QByteArray(R"({"id": [], "name": null})") << qint64(0) << QString();
    }
    void subShopOption()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        const SubShopOption subShop = SubShopOption::fromJson(jsonObject(json));
        QCOMPARE(subShop.id, id);
        QCOMPARE(subShop.name, name);
    }

    void emptySubShopSelection()
    {
        const SubShopSelection empty = SubShopSelection::empty();
        QVERIFY(empty.subShops.isEmpty());
        // No choice is an unset id and not 0, which is what the option reader gives for an
        // unreadable one.
        QVERIFY(!empty.currentSubShopId.has_value());
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(AccountModelsTest)
#include "tst_account_models.moc"
