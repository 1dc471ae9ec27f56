/*
 * Feeds small JSON objects to the fromJson readers of the member, card, coupon and voucher models
 * and compares the resulting fields, then checks the display texts the models derive from them.
 * The label tests skip JSON and set fields directly, so a failure there points at the text logic
 * and not at reading. Table-driven tests come in pairs: a _data function declares typed columns
 * and rows, and the test of the same name fetches them by column name. Leniency is the common
 * theme: numbers may arrive as text and missing values get defaults, but a container of the wrong
 * kind throws ModelReadError.
 */
#include "data/models/canteen_member.h"
#include "data/models/model_read_error.h"

#include "json_fixture.h"

#include <QTest>

// Qt Test runs the private slots as test functions; one whose name ends in _data is not a test
// itself but is called first to fill the table for its partner.
class MemberModelsTest : public QObject
{
    Q_OBJECT
private slots:
    void memberReading_data()
    {
        // Column names must match the QFETCH names below, and streamed values must have the
        // column's type. That is why points are written as qint64(0): a plain 0 is an int and
        // would not fit the column. String literals are accepted for QString columns.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<qint64>("points");
        // The real name wins over the nickname, and its surrounding spaces are dropped.
        QTest::newRow("real name trimmed")
            << QByteArray(R"({"real_name": " 王芳 ", "nickname": "小王", "phone": "138"})") << "王芳"
            << "138" << qint64(0);
        // A real name of spaces counts as missing once trimmed, so the nickname is next in line,
        // trimmed as well.
        QTest::newRow("blank real name, nickname")
            << QByteArray(R"({"real_name": "  ", "nickname": "小王 ", "phone": "138"})") << "小王"
            << "138" << qint64(0);
        // With null and empty names the phone becomes the display name. The phone keeps its spaces
        // in both fields, unlike the names. Points sent as the text "120" read as 120.
        QTest::newRow("no names, phone untrimmed")
            << QByteArray(R"({"real_name": null, "nickname": "", "phone": " 138 ", "member_point": "120"})") << " 138 "
            << " 138 " << qint64(120);
        // A numeric phone must come out as plain digits, without exponent or decimals. Fractional
        // points are cut, not rounded: 9.9 gives 9.
        QTest::newRow("numeric phone") << QByteArray(R"({"phone": 13800000000, "member_point": 9.9})") << "13800000000"
                                       << "13800000000" << qint64(9);
        QTest::newRow("nothing") << QByteArray(R"({})") << ""
                                 << "" << qint64(0);
    }
    void memberReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, displayName);
        QFETCH(QString, phone);
        QFETCH(qint64, points);
        const CanteenMember member = CanteenMember::fromJson(jsonObject(json));
        QCOMPARE(member.displayName, displayName);
        QCOMPARE(member.phone, phone);
        QCOMPARE(member.memberPoint, points);
    }

    void memberFields()
    {
        // Both level keys are present to pin their precedence: dish_member_level_name wins over
        // level_name. The id and the discount value are sent as text and must still read as
        // numbers.
        const CanteenMember member =
            CanteenMember::fromJson(jsonObject(R"({"id": "42", "dish_member_level_name": "金卡",
            "dish_member_discount_type": "percent", "dish_member_discount_value": "85", "level_name": "银卡"})"));
        QCOMPARE(member.id, 42);
        QCOMPARE(member.levelName, QStringLiteral("金卡"));
        QCOMPARE(member.dishMemberDiscountType, QStringLiteral("percent"));
        QCOMPARE(member.dishMemberDiscountValue, 85.0);
        QVERIFY(member.hasLevel());
    }

    void discountText_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Without a level the discount is ignored, even though type and value are set.
        QTest::newRow("no level") << ""
                                  << "percent" << 85.0 << "未开卡";
        // A percent value is the share still paid, shown in tenths: 85 / 10 = 8.5. Trailing zeros
        // are dropped, so 90 reads 9 and not 9.0.
        QTest::newRow("percent 85") << "金卡"
                                    << "percent" << 85.0 << "金卡 · 8.5 折";
        QTest::newRow("percent 90") << "金卡"
                                    << "percent" << 90.0 << "金卡 · 9 折";
        QTest::newRow("percent 0") << "金卡"
                                   << "percent" << 0.0 << "金卡 · 0 折";
        // Values below zero are clamped: -5 shows 0 and not -0.5.
        QTest::newRow("percent negative") << "金卡"
                                          << "percent" << -5.0 << "金卡 · 0 折";
        // Two decimals survive: 88.8 / 10 = 8.88, with no floating-point noise behind them.
        QTest::newRow("percent 88.8") << "金卡"
                                      << "percent" << 88.8 << "金卡 · 8.88 折";
        QTest::newRow("fixed 5") << "银卡"
                                 << "fixed" << 5.0 << "银卡 · 减 5 元";
        QTest::newRow("fixed 2.5") << "银卡"
                                   << "fixed" << 2.5 << "银卡 · 减 2.5 元";
        // A type other than percent or fixed leaves the level name alone, with no separator after
        // it.
        QTest::newRow("other type") << "银卡"
                                    << "amount" << 5.0 << "银卡";
        QTest::newRow("empty type") << "银卡"
                                    << "" << 5.0 << "银卡";
    }
    void discountText()
    {
        QFETCH(QString, level);
        QFETCH(QString, type);
        QFETCH(double, value);
        QFETCH(QString, text);
        CanteenMember member;
        member.levelName = level;
        member.dishMemberDiscountType = type;
        member.dishMemberDiscountValue = value;
        QCOMPARE(member.discountText(), text);
        // Having a level depends on the level name alone, whatever the discount type and value
        // are.
        QCOMPARE(member.hasLevel(), !level.isEmpty());
    }

    void cardReading()
    {
        // The card type is left out here and defaults to amount. The end date has a leading space
        // and a time, and both must go, leaving the bare date.
        const ConsumptionCard card = ConsumptionCard::fromJson(jsonObject(R"({"id": 3, "name": "午餐卡",
            "duration_days": "30", "user_cards_count": 2.0, "end_at": " 2026-12-31 23:59:59"})"));
        QCOMPARE(card.cardType, QStringLiteral("amount"));
        QCOMPARE(card.durationDays, 30);
        QCOMPARE(card.userCardsCount, 2);
        QCOMPARE(card.endAt, QStringLiteral("2026-12-31"));
        // A null end date reads as an empty string; QCOMPARE treats null and empty QStrings as
        // equal.
        QCOMPARE(ConsumptionCard::fromJson(jsonObject(R"({"end_at": null, "card_type": null})")).endAt, QString());
        // Text shorter than a full date is kept as it is, not rejected.
        QCOMPARE(ConsumptionCard::fromJson(jsonObject(R"({"end_at": "2027"})")).endAt, QStringLiteral("2027"));
    }

    void cardLabels_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QString>("endAt");
        QTest::addColumn<qint64>("issued");
        QTest::addColumn<bool>("needsQuantity");
        QTest::addColumn<QString>("quantityLabel");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("amount, no end, never issued")
            << "amount" << qint64(0) << "" << qint64(0) << true << "充值金额（元）"
            << "金额卡 · 长期有效 · 未发行";
        QTest::newRow("times with end date") << "times" << qint64(0) << "2026-12-31" << qint64(5) << true << "充值次数"
                                             << "次卡 · 有效期至 2026-12-31 · 已发行 5 张";
        // A duration card's validity comes from its days, counted per card, so the end date set
        // here must not appear.
        QTest::newRow("duration 30 days ignores the end date")
            << "duration" << qint64(30) << "2026-12-31" << qint64(1) << false << "充值金额（元）"
            << "时长卡 · 30 天有效 · 已发行 1 张";
        // Zero days is no limit: the card falls back to the wording for unlimited validity, not "0
        // days".
        QTest::newRow("duration without days")
            << "duration" << qint64(0) << "" << qint64(0) << false << "充值金额（元）"
            << "时长卡 · 长期有效 · 未发行";
        // The reverse of the duration rows: days count only for the duration type, so 30 leaves
        // this card unlimited.
        QTest::newRow("days on an amount card ignored")
            << "amount" << qint64(30) << "" << qint64(0) << true << "充值金额（元）"
            << "金额卡 · 长期有效 · 未发行";
        // An unknown type gets a generic card name and is otherwise handled like an amount card,
        // quantity included. An issued count of -1 reads as not issued, the same as 0.
        QTest::newRow("unknown type") << "gift" << qint64(0) << "" << qint64(-1) << true << "充值金额（元）"
                                      << "消费卡 · 长期有效 · 未发行";
    }
    void cardLabels()
    {
        QFETCH(QString, type);
        QFETCH(qint64, days);
        QFETCH(QString, endAt);
        QFETCH(qint64, issued);
        QFETCH(bool, needsQuantity);
        QFETCH(QString, quantityLabel);
        QFETCH(QString, subtitle);
        ConsumptionCard card;
        card.cardType = type;
        card.durationDays = days;
        card.endAt = endAt;
        card.userCardsCount = issued;
        QCOMPARE(card.isTimes(), type == QLatin1String("times"));
        QCOMPARE(card.isDuration(), type == QLatin1String("duration"));
        QCOMPARE(card.needsQuantity(), needsQuantity);
        QCOMPARE(card.quantityLabel(), quantityLabel);
        QCOMPARE(card.subtitle(), subtitle);
    }

    void cardQueryReading()
    {
        // The "x" in the list is not an object and is skipped, so one card remains. Its end date
        // keeps the time of day, whereas ConsumptionCard cuts it off.
        const CardQueryResult result = CardQueryResult::fromJson(jsonObject(R"({"user_name": "王芳", "phone": "138",
            "user_id": "7", "cards": [{"id": 1, "card_name": "午餐卡", "card_type": "amount", "bonus": "50",
            "remaining": 20, "end_at": "2026-12-31 23:59:59"}, "x"]})"));
        QCOMPARE(result.userId, 7);
        QCOMPARE(result.cards.size(), 1);
        QCOMPARE(result.cards[0].bonus, 50.0);
        QCOMPARE(result.cards[0].endAt, QStringLiteral("2026-12-31 23:59:59"));
        // A null list is an empty one, but an object in place of the list is an error, as the next
        // check shows.
        QVERIFY(CardQueryResult::fromJson(jsonObject(R"({"cards": null})")).cards.isEmpty());
        QVERIFY_THROWS_EXCEPTION(ModelReadError, CardQueryResult::fromJson(jsonObject(R"({"cards": {"id": 1}})")));
    }

    void userCardRemaining_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("bonus");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<bool>("needsAmount");
        QTest::addColumn<QString>("text");
        // Uses are whole, so 3.7 is cut to 3; rounding would promise a fourth use.
        QTest::newRow("times truncated") << "times" << 0.0 << 3.7 << false << "剩 3 次";
        QTest::newRow("times none left") << "times" << 0.0 << 0.0 << false << "剩 0 次";
        QTest::newRow("duration unused") << "duration" << 0.0 << 1.0 << false << "未使用";
        QTest::newRow("duration used") << "duration" << 0.0 << 0.0 << false << "已使用";
        // The balance of an amount card comes from bonus (50), not from remaining (20); the two
        // differ here so that a mix-up shows.
        QTest::newRow("amount shows the bonus") << "amount" << 50.0 << 20.0 << true << "余额 ¥50.00";
        // 0.125 is exact in binary, so this is a true tie: half away from zero gives 0.13, where
        // half to even would give 0.12.
        QTest::newRow("amount half away from zero") << "amount" << 0.125 << 0.0 << true << "余额 ¥0.13";
        // Unlike ConsumptionCard, a held card of unknown type is not treated as an amount card: it
        // asks for no amount and has no text.
        QTest::newRow("unknown type") << "gift" << 50.0 << 20.0 << false << "";
        QTest::newRow("empty type") << "" << 50.0 << 20.0 << false << "";
    }
    void userCardRemaining()
    {
        QFETCH(QString, type);
        QFETCH(double, bonus);
        QFETCH(double, remaining);
        QFETCH(bool, needsAmount);
        QFETCH(QString, text);
        UserCardOption card;
        card.cardType = type;
        card.bonus = bonus;
        card.remaining = remaining;
        QCOMPARE(card.needsAmount(), needsAmount);
        QCOMPARE(card.remainingZh(), text);
    }

    void couponPreview()
    {
        // 5.125 is another exact tie and must round up to 5.13.
        const CouponPreview coupon = CouponPreview::fromJson(jsonObject(R"({"coupon_id": "12", "name": "满减券",
            "threshold": "50", "discount": 5.125, "expires_at": "2026-12-31", "scope": "全场"})"));
        QCOMPARE(coupon.couponId, 12);
        QCOMPARE(coupon.threshold, 50.0);
        QCOMPARE(coupon.summary(), QStringLiteral("满 ¥50.00 减 ¥5.13"));
        QCOMPARE(CouponPreview::fromJson(jsonObject("{}")).summary(), QStringLiteral("满 ¥0.00 减 ¥0.00"));
    }

    void couponTemplateQuantity_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("remaining"); // -1: unlimited
        QTest::addColumn<bool>("soldOut");
        QTest::addColumn<QString>("qtyText");
        QTest::newRow("some left") << qint64(100) << qint64(30) << qint64(70) << false << "已发 30 / 100 张";
        // 100 - 120 would be -20; the remainder stops at 0, while the text keeps the real numbers.
        QTest::newRow("over-sent is sold out")
            << qint64(100) << qint64(120) << qint64(0) << true << "已发 120 / 100 张";
        QTest::newRow("exactly sold out") << qint64(5) << qint64(5) << qint64(0) << true << "已发 5 / 5 张";
        // 5 - (-3) would be 8, more than exist, so the remainder is capped at the total of 5. The
        // text still shows the raw -3.
        QTest::newRow("negative sent capped") << qint64(5) << qint64(-3) << qint64(5) << false << "已发 -3 / 5 张";
        QTest::newRow("unlimited") << qint64(0) << qint64(8) << qint64(-1) << false << "不限量 · 已发 8 张";
        QTest::newRow("negative total is unlimited")
            << qint64(-1) << qint64(0) << qint64(-1) << false << "不限量 · 已发 0 张";
    }
    void couponTemplateQuantity()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, sent);
        QFETCH(qint64, remaining);
        QFETCH(bool, soldOut);
        QFETCH(QString, qtyText);
        CouponTemplate coupon;
        coupon.totalQty = total;
        coupon.sentCount = sent;
        // No value means unlimited. value_or folds that into the table's -1, and the has_value
        // check after it tells a missing value from a real -1.
        QCOMPARE(coupon.remainingQty().value_or(-1), remaining);
        QCOMPARE(coupon.remainingQty().has_value(), remaining >= 0);
        QCOMPARE(coupon.soldOut(), soldOut);
        QCOMPARE(coupon.qtyText(), qtyText);
    }

    void couponTemplateSummary_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("enabled");
        // The coupon's discount is already the rate to show, so 8.8 is not divided by ten as a
        // member's percent is. A missing status counts as enabled.
        QTest::newRow("rate coupon") << QByteArray(R"({"coupon_type": "discount", "discount": "8.8"})") << "8.8 折"
                                     << true;
        // Without a rate the type's name is shown, and the threshold of 50 does not stand in for
        // it.
        QTest::newRow("rate coupon without rate")
            << QByteArray(R"({"coupon_type": "discount", "threshold": 50})") << "折扣券" << true;
        QTest::newRow("threshold and reduction")
            << QByteArray(R"({"coupon_type": "amount", "threshold": 50, "reduce_amount": 5, "status": "enabled"})")
            << "满 50 元 减 5 元" << true;
        // A threshold of 0 is no condition and is left out.
        QTest::newRow("reduction only") << QByteArray(R"({"threshold": 0, "reduce_amount": "5"})") << "减 5 元" << true;
        QTest::newRow("threshold only") << QByteArray(R"({"threshold": 12.3})") << "满 12.3 元" << true;
        QTest::newRow("neither") << QByteArray(R"({"coupon_type": "cash", "status": "disabled"})") << "代金券" << false;
    }
    void couponTemplateSummary()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, summary);
        QFETCH(bool, enabled);
        const CouponTemplate coupon = CouponTemplate::fromJson(jsonObject(json));
        QCOMPARE(coupon.summary(), summary);
        QCOMPARE(coupon.enabled(), enabled);
    }

    void couponTemplateReading()
    {
        // The null status reads as an empty string, and the fractional sent count is cut from 3.9
        // to 3.
        const CouponTemplate coupon = CouponTemplate::fromJson(jsonObject(R"({"id": "5", "name": "新客券",
            "total_qty": "100", "sent_count": 3.9, "valid_days": "7", "status": null})"));
        QCOMPARE(coupon.id, 5);
        QCOMPARE(coupon.totalQty, 100);
        QCOMPARE(coupon.sentCount, 3);
        QCOMPARE(coupon.validDays, 7);
        QCOMPARE(coupon.status, QString());
    }

    void voucherReading()
    {
        // Values are spread over three levels: the voucher itself, its template and its preview.
        // The numeric code becomes text, and the stray 1 among the items is skipped.
        const RedemptionPreview voucher = RedemptionPreview::fromJson(jsonObject(R"({"voucher_code": 8801,
            "source": "meituan", "template": {"id": "3", "name": "双人套餐"},
            "preview": {"order_type": "DishOrder", "total_fee": "58", "need_dining_table": true,
                        "items": [{"name": "宫保鸡丁", "quantity": "2", "price": "18.5"}, 1]}})"));
        QCOMPARE(voucher.voucherCode, QStringLiteral("8801"));
        QCOMPARE(voucher.source, QStringLiteral("meituan"));
        QCOMPARE(voucher.templateId, 3);
        QCOMPARE(voucher.templateName, QStringLiteral("双人套餐"));
        QCOMPARE(voucher.orderType, QStringLiteral("DishOrder"));
        QCOMPARE(voucher.totalFee, 58.0);
        QVERIFY(voucher.needDiningTable);
        QCOMPARE(voucher.items, (QList<RedemptionItem>{{QStringLiteral("宫保鸡丁"), 2, 18.5}}));

        // A null template and an absent preview both mean defaults, not errors; the source then
        // reads as internal.
        const RedemptionPreview bare = RedemptionPreview::fromJson(jsonObject(R"({"template": null})"));
        QCOMPARE(bare.source, QStringLiteral("internal"));
        QCOMPARE(bare.orderType, QString());
        QCOMPARE(bare.totalFee, 0.0);
        QVERIFY(bare.items.isEmpty());
        QVERIFY(!bare.needDiningTable);
    }

    void malformedVoucherFails_data()
    {
        // In each row a nested value has the wrong kind of container. That must fail loudly, since
        // defaults would show a voucher with no items or no template.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("preview text") << QByteArray(R"({"preview": "DishOrder"})");
        QTest::newRow("template list") << QByteArray(R"({"template": [{"id": 1}]})");
        QTest::newRow("items object") << QByteArray(R"({"preview": {"items": {"name": "x"}}})");
    }
    void malformedVoucherFails()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ModelReadError, RedemptionPreview::fromJson(jsonObject(json)));
    }
};

// No widgets or windows are used, so the tests run without a GUI application. The .moc include is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(MemberModelsTest)
#include "tst_member_models.moc"
