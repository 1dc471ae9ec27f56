/*
 * Drives a CardIssueNotifier through issuing a card: look up the holder by phone, pick a product,
 * send a verification code, then issue. The notifier and its two repositories run against a fake
 * back-end whose answers are queued beforehand, and the tests check its state, the toasts it
 * raises and the requests it sends. The order of calls matters, since a new lookup drops both the
 * pick and the sent code. Delayed answers let a test look at the state while a request is under
 * way, or let an older answer arrive after a newer one.
 */
#include "data/repositories/canteen_feature_repository.h"
#include "data/repositories/consumption_card_repository.h"
#include "state/card_issue_notifier.h"

#include "pos_rig.h"

namespace {

const QString kCards = QStringLiteral("/api/merchant/consumption_card/v1/cards");
const QString kUserCards = QStringLiteral("/api/merchant/consumption_card/v1/user_cards");
const QString kCodes = QStringLiteral("/api/merchant/common/v1/verification_codes");
const QString kHolders = PosPaths::base + QStringLiteral("/dish_orders/search_card_users");

// Builds the answer to a holder lookup. The default phone is the one that ready() looks up and
// that the toast of a sent code names.
QJsonObject holder(qint64 userId, const QString &name = QStringLiteral("张伟"),
                   const QString &phone = QStringLiteral("13800138001"))
{
    return {{"user_id", userId}, {"user_name", name}, {"phone", phone}};
}

// Tests choose products by position: 0 is counted in uses, 1 in money, 2 runs for a number of
// days. Reordering the list changes what the data rows test.
const QJsonArray kProducts{
    QJsonObject{{"id", 61}, {"name", "午餐次卡"}, {"card_type", "times"}},
    QJsonObject{{"id", 62}, {"name", "储值卡"}, {"card_type", "amount"}},
    QJsonObject{{"id", 63}, {"name", "月卡"}, {"card_type", "duration"}, {"duration_days", 30}},
};

struct CardIssueRig : RepositoryRig
{
    // The declaration order matters: the notifier is given the addresses of both repositories, so
    // they are built before it and destroyed after it.
    ConsumptionCardRepository cards{&client};
    CanteenFeatureRepository features{&client};
    CardIssueNotifier holder{&cards, &features};
    QStringList toasts;

    CardIssueRig()
    {
        // Collects each toast as it is raised, so the same message raised twice counts as two
        // entries, which a look at the current state could not show.
        QObject::connect(&holder, &CardIssueNotifier::toastRaised, [this](const QString &t) { toasts << t; });
    }
    const CardIssueState &s() const { return holder.state(); }

    // Parsed from the same JSON that the card list answers with; each call returns a new object.
    ConsumptionCard product(int index) const { return ConsumptionCard::fromJson(kProducts.at(index).toObject()); }

    // A holder found, the products loaded, one picked and (when asked) a code sent.
    void ready(int productIndex, bool sendCode)
    {
        // The :: is needed because inside this struct the plain name holder means the notifier
        // member.
        backend.enqueue("GET", kHolders, FakeAnswer::ok(::holder(9)));
        finish(holder.queryMember("13800138001"));
        holder.pick(product(productIndex));
        if (sendCode) {
            backend.enqueue("POST", kCodes, FakeAnswer::ok());
            QVERIFY(finish(holder.sendVcode()));
        }
        // Forgets the requests and toasts of the preparation, so a test can expect an empty log or
        // a single toast. The notifier's state, with holder, pick and sent code, stays.
        backend.clear();
        toasts.clear();
    }
};

} // namespace

class CardIssueTest : public QObject
{
    Q_OBJECT
private slots:
    void queryMember()
    {
        CardIssueRig rig;
        // Blank: the message and nothing else.
        finish(rig.holder.queryMember("   "));
        QCOMPARE(rig.toasts, QStringList{"请输入会员手机号"});
        QVERIFY(rig.backend.requests().isEmpty());
        QCOMPARE(rig.s().phone, QString());

        // The 50 ms delay keeps the lookup open long enough to see querying set and the earlier
        // pick already gone before any answer.
        rig.backend.enqueue("GET", kHolders, FakeAnswer::ok(holder(9)).after(50));
        rig.holder.pick(rig.product(0)); // picked before the first query: dropped by it
        auto running = rig.holder.queryMember(" 13800138001 ");
        QVERIFY(rig.s().querying);
        QVERIFY(!rig.s().picked);
        finish(std::move(running));
        QVERIFY(!rig.s().querying);
        // The spaces around the typed number are trimmed in the state as well as in the request.
        QCOMPARE(rig.s().phone, "13800138001");
        QCOMPARE(rig.backend.last().queryValue("phone"), "13800138001");
        QCOMPARE(rig.s().member->userId, 9);
        QCOMPARE(rig.s().badge(), "张伟");
        rig.holder.pick(rig.product(1));
        // The badge starts with the holder's name and gains the product's name once one is picked.
        QCOMPARE(rig.s().badge(), "张伟 · 储值卡");

        // A failed query: no holder, the message.
        rig.backend.enqueue("GET", kHolders, FakeAnswer::envelope(1, "没有找到会员"));
        // This starts with holder 9 and a picked card in place, so it shows that a failed lookup
        // clears both rather than leaving the previous holder selected.
        finish(rig.holder.queryMember("139"));
        QVERIFY(!rig.s().member);
        QVERIFY(!rig.s().picked);
        QCOMPARE(rig.toasts.last(), "没有找到会员");
        QCOMPARE(rig.s().badge(), "未选择会员");
    }

    // The holder without a name is shown by phone.
    void badgeWithoutAName()
    {
        CardIssueRig rig;
        rig.backend.enqueue("GET", kHolders, FakeAnswer::ok(holder(9, "")));
        finish(rig.holder.queryMember("13800138001"));
        QCOMPARE(rig.s().badge(), "13800138001");
        QCOMPARE(rig.s().holderName(), "13800138001");
    }

    // A slow answer for an earlier phone never replaces the holder of a later query: the code would
    // otherwise go to, and the card be issued for, someone the cashier did not look up last.
    void olderQueryAnswerIsDropped()
    {
        CardIssueRig rig;
        // Answers for the same path are handed out in the order queued: the slow one for user 7
        // goes to the first lookup, the quick one for user 9 to the second.
        rig.backend.enqueue("GET", kHolders, FakeAnswer::ok(holder(7, "李娜", "13800138003")).after(250));
        rig.backend.enqueue("GET", kHolders, FakeAnswer::ok(holder(9)));
        auto older = rig.holder.queryMember("13800138003");
        // The first request has to be out before the second lookup starts, or the two could swap
        // answers.
        QVERIFY(rig.backend.waitForRequests(1));
        finish(rig.holder.queryMember("13800138001"));
        QCOMPARE(rig.s().member->userId, 9);
        finish(std::move(older));
        QCOMPARE(rig.s().member->userId, 9);
        QVERIFY(!rig.s().querying);

        // reset() drops an answer still on its way, as a newer query would.
        rig.backend.enqueue("GET", kHolders, FakeAnswer::ok(holder(7)).after(150));
        auto late = rig.holder.queryMember("13800138003");
        // The count runs over the whole test: two lookups above and this one make 3.
        QVERIFY(rig.backend.waitForRequests(3));
        rig.holder.reset();
        finish(std::move(late));
        QVERIFY(!rig.s().member);
        QVERIFY(!rig.s().querying);
    }

    void pick()
    {
        CardIssueRig rig;
        QSignalSpy changes(&rig.holder, &CardIssueNotifier::stateChanged);
        rig.holder.pick(rig.product(0));
        rig.holder.pick(rig.product(0));
        // The two picks pass separately built but equal products, so the notifier compares values.
        // Picking the same card again emits no second change.
        QCOMPARE(changes.size(), 1);
        rig.holder.pick(rig.product(1));
        QCOMPARE(rig.s().picked->id, 62);
    }

    void sendVcode()
    {
        CardIssueRig rig;
        // Without a holder the call returns false, raises the message and sends nothing.
        QVERIFY(!finish(rig.holder.sendVcode()));
        QCOMPARE(rig.toasts, QStringList{"请先查询会员"});
        QVERIFY(rig.backend.requests().isEmpty());

        rig.ready(0, false);
        rig.backend.enqueue("POST", kCodes, FakeAnswer::ok().after(50));
        auto running = rig.holder.sendVcode();
        QVERIFY(rig.s().sending);
        QVERIFY(finish(std::move(running)));
        QVERIFY(!rig.s().sending);
        QVERIFY(rig.s().codeSent);
        // The request names the holder by user_id, while the toast shows the phone.
        QCOMPARE(rig.backend.last().json().value("user_id").toInteger(), 9);
        QCOMPARE(rig.toasts, QStringList{"验证码已发送至 13800138001"});

        // A failed resend keeps the code sent before.
        rig.backend.enqueue("POST", kCodes, FakeAnswer::envelope(1, "发送太频繁"));
        QVERIFY(!finish(rig.holder.sendVcode()));
        QVERIFY(rig.s().codeSent);
        QVERIFY(!rig.s().sending);
        QCOMPARE(rig.toasts.last(), "发送太频繁");

        // A new query drops the code and the pick.
        rig.backend.enqueue("GET", kHolders, FakeAnswer::ok(holder(7)));
        finish(rig.holder.queryMember("13800138003"));
        QVERIFY(!rig.s().codeSent);
        QVERIFY(!rig.s().picked);
    }

    // "Code sent" for a holder the cashier has since replaced must not unlock the issue for the new
    // one, nor name the old holder's phone.
    void lateCodeSentForAnotherHolderIsDropped_data()
    {
        QTest::addColumn<bool>("requery");
        QTest::newRow("another holder looked up") << true;
        QTest::newRow("holder dropped with the chip") << false;
    }
    void lateCodeSentForAnotherHolderIsDropped()
    {
        QFETCH(bool, requery);
        CardIssueRig rig;
        rig.ready(0, false);
        rig.backend.enqueue("POST", kCodes, FakeAnswer::ok().after(250));
        auto sending = rig.holder.sendVcode();
        // The code request must have left before the holder changes; the 250 ms delay then keeps
        // its answer away until the change is complete.
        QVERIFY(rig.backend.waitForRequests(1));
        if (requery) {
            rig.backend.enqueue("GET", kHolders, FakeAnswer::ok(holder(7, "李娜", "13800138003")));
            finish(rig.holder.queryMember("13800138003"));
        } else {
            rig.holder.dropMember();
        }
        // The back-end accepted the request, yet the call reports false because the holder it was
        // meant for is no longer selected.
        QVERIFY(!finish(std::move(sending)));
        QVERIFY(!rig.s().codeSent);
        QVERIFY(!rig.s().sending);
        QVERIFY(!rig.toasts.contains("验证码已发送至 13800138001"));
    }

    // The checks of issue() in order, each with its message and no request.
    void issueRefusals_data()
    {
        QTest::addColumn<int>("product"); // -1: none picked, -2: no holder either
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no holder") << -2 << "123456" << 5.0 << "请先选择会员与卡券";
        // Card and code are both missing here, so the message shows which check comes first.
        QTest::newRow("no card, no code") << -1 << "" << 0.0 << "请先选择会员与卡券";
        QTest::newRow("blank code before the quantity") << 0 << "  " << 0.0 << "请输入验证码";
        QTest::newRow("times card without uses") << 0 << "123456" << 0.0 << "请输入大于 0 的充值次数";
        // The message follows the card type: uses for a times card, yuan for an amount card.
        QTest::newRow("amount card below zero") << 1 << "123456" << -3.0 << "请输入大于 0 的充值金额（元）";
        // NaN compares false with everything, so a test for "amount <= 0" would let it through; it
        // has to be refused like zero.
        QTest::newRow("amount not a number") << 1 << "123456" << qQNaN() << "请输入大于 0 的充值金额（元）";
    }
    void issueRefusals()
    {
        QFETCH(int, product);
        QFETCH(QString, code);
        QFETCH(double, amount);
        QFETCH(QString, toast);
        CardIssueRig rig;
        // Does the first half of ready(): a holder but no pick. With -2 neither branch runs and
        // the notifier stays as constructed.
        if (product == -1) {
            rig.backend.enqueue("GET", kHolders, FakeAnswer::ok(holder(9)));
            finish(rig.holder.queryMember("13800138001"));
            rig.backend.clear();
            rig.toasts.clear();
        } else if (product >= 0) {
            rig.ready(product, true);
        }
        QVERIFY(!finish(rig.holder.issue(code, amount)));
        QCOMPARE(rig.toasts, QStringList{toast});
        QVERIFY(rig.backend.requests().isEmpty());
    }

    void issue_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<double>("amount");
        // The number expected in the request, which differs from the typed amount only for the
        // duration card.
        QTest::addColumn<double>("bonus");
        QTest::newRow("times card") << 0 << 10.0 << 10.0;
        QTest::newRow("amount card") << 1 << 200.0 << 200.0;
        QTest::newRow("duration card sends 0 whatever was typed") << 2 << 88.0 << 0.0;
        // Zero is accepted here, although issueRefusals() shows it refused for a times card: a
        // duration card needs no quantity.
        QTest::newRow("duration card with no quantity") << 2 << 0.0 << 0.0;
    }
    void issue()
    {
        QFETCH(int, product);
        QFETCH(double, amount);
        QFETCH(double, bonus);
        CardIssueRig rig;
        rig.ready(product, true);
        rig.backend.enqueue("POST", kUserCards, FakeAnswer::ok(QJsonObject{}).after(50));
        auto running = rig.holder.issue(" 654321 ", amount);
        QVERIFY(rig.s().submitting);
        QVERIFY(finish(std::move(running)));
        QVERIFY(!rig.s().submitting);
        // A successful issue uses up the code, so the next card needs a new one.
        QVERIFY(!rig.s().codeSent);
        const QJsonObject sent = rig.backend.last().json();
        QCOMPARE(sent.value("vcode").toString(), "654321");
        // The code stands at the top level of the body, and the card's own fields are nested under
        // "user_card".
        const QJsonObject card = sent.value("user_card").toObject();
        QCOMPARE(card.value("user_id").toInteger(), 9);
        QCOMPARE(card.value("card_id").toInteger(), rig.product(product).id);
        QCOMPARE(card.value("bonus").toDouble(), bonus);
        QCOMPARE(rig.toasts, QStringList{QStringLiteral("已为「张伟」开通「%1」").arg(rig.product(product).name)});
    }

    // Only a wrong code keeps the code sent (so the cashier can correct it); any other failure needs
    // a new code. The same message twice is raised twice.
    void issueFailures_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("codeSent");
        // Both rows fail with the same envelope code 1, so the notifier can tell them apart only
        // by the message text.
        QTest::newRow("wrong code") << "验证码错误，请重新输入" << true;
        QTest::newRow("other failure") << "卡券已下架" << false;
    }
    void issueFailures()
    {
        QFETCH(QString, message);
        QFETCH(bool, codeSent);
        CardIssueRig rig;
        rig.ready(1, true);
        rig.backend.enqueue("POST", kUserCards, FakeAnswer::envelope(1, message));
        QVERIFY(!finish(rig.holder.issue("111111", 50)));
        QCOMPARE(rig.s().codeSent, codeSent);
        QVERIFY(!rig.s().submitting);
        // Clears the toast held by the notifier, not the list collected by the rig, so that the
        // repeated message below can be counted as the second entry.
        rig.holder.clearToast();
        if (codeSent) {
            rig.backend.enqueue("POST", kUserCards, FakeAnswer::envelope(1, message));
            QVERIFY(!finish(rig.holder.issue("111111", 50)));
            QCOMPARE(rig.toasts, (QStringList{message, message}));
        } else {
            QCOMPARE(rig.toasts, QStringList{message});
        }
    }

    void loadCardsAndReset()
    {
        CardIssueRig rig;
        rig.backend.enqueue("GET", kCards, FakeAnswer::ok(kProducts).after(50));
        auto running = rig.holder.loadCards();
        QVERIFY(rig.s().loadingCards);
        finish(std::move(running));
        QCOMPARE(rig.s().cards.size(), 3);
        QVERIFY(!rig.s().loadingCards);

        rig.backend.enqueue("GET", kCards, FakeAnswer::envelope(1, "读取失败"));
        finish(rig.holder.loadCards());
        // A failed load empties the list instead of keeping the three cards read before.
        QVERIFY(rig.s().cards.isEmpty());
        QCOMPARE(rig.toasts.last(), "读取失败");

        // An older load answering after a newer one writes nothing.
        rig.backend.enqueue("GET", kCards, FakeAnswer::ok(kProducts).after(250));
        // One card against the older answer's three: the size tells below whose answer was kept.
        rig.backend.enqueue("GET", kCards, FakeAnswer::ok(QJsonArray{kProducts.at(0)}));
        auto older = rig.holder.loadCards();
        QVERIFY(rig.backend.waitForRequests(3));
        finish(rig.holder.loadCards());
        finish(std::move(older));
        QCOMPARE(rig.s().cards.size(), 1);

        rig.ready(0, true);
        rig.holder.reset();
        // Compares the whole state with a new one, so a field that takes part in the comparison
        // and that reset() forgets shows up here.
        QCOMPARE(rig.s(), CardIssueState());
    }
};

QTEST_GUILESS_MAIN(CardIssueTest)
#include "tst_card_issue.moc"
