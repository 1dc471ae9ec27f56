// Consumption-card requests: exact method, path, query and body, and how the answer is read.

#include "data/repositories/consumption_card_repository.h"

#include "json_fixture.h"
#include "repository_rig.h"

#include <QJsonArray>
#include <QTest>

using Op = RepositoryOp<ConsumptionCardRepository>;
// Lets an Op be stored as a value in the QTest data table. The declaration has to stand at
// namespace scope, ahead of the code that uses the type in a column.
Q_DECLARE_METATYPE(Op)

class TestConsumptionCardRepository : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the two slots by name: this one fills the table, then operations() runs once
    // for each row.
    void operations_data();
    void operations() { checkRepositoryRow<ConsumptionCardRepository>(); }
};

void TestConsumptionCardRepository::operations_data()
{
    // The columns must exist before the first row. Every row then streams its values in one order:
    // operation, variant, method, path, answer, query, body, expected outcome.
    addRepositoryColumns<ConsumptionCardRepository>();
    const QString cards = QStringLiteral("/api/merchant/consumption_card/v1/cards");
    const QString vcodes = QStringLiteral("/api/merchant/common/v1/verification_codes");
    const QString userCards = QStringLiteral("/api/merchant/consumption_card/v1/user_cards");

    // Each operation folds its result into a string, so lists, calls without a result and
    // exceptions fit one outcome column.
    const Op listCards{[](ConsumptionCardRepository &r) -> QCoro::Task<QString> {
        const auto list = co_await r.cards();
        co_return QStringLiteral("cards ") + idsOf(list);
    }};
    // The 7 and the "x" are skipped, while the object without a name still counts, which leaves
    // "3,5".
    QTest::newRow("cards: first 50, object entries only, no sub-shop")
        << listCards << QVariant(12) << QByteArray("GET") << cards
        << FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 3}, {"name", "次卡"}}, 7, "x", QJsonObject{{"id", 5}}})
        << QByteArray("page=1&per=50") << QByteArray() << QStringLiteral("cards 3,5");
    // An object in place of the list raises nothing; the outcome is the bare prefix with its
    // trailing space.
    QTest::newRow("cards: data not a list gives none")
        << listCards << QVariant() << QByteArray("GET") << cards << FakeAnswer::ok(QJsonObject{{"id", 3}})
        << QByteArray("page=1&per=50") << QByteArray() << QStringLiteral("cards ");
    QTest::newRow("cards: envelope failure passes on")
        << listCards << QVariant() << QByteArray("GET") << cards << FakeAnswer::envelope(1, "无权限")
        << QByteArray("page=1&per=50") << QByteArray() << QStringLiteral("ApiException: 无权限");

    const Op sendVcode{[](ConsumptionCardRepository &r) -> QCoro::Task<QString> {
        co_await r.sendIssueVcode(41);
        co_return QStringLiteral("done");
    }};
    QTest::newRow("sendIssueVcode ignores data")
        << sendVcode << QVariant(12) << QByteArray("POST") << vcodes << FakeAnswer::ok("sent") << QByteArray()
        << QByteArray(R"({"type":"user_cards","user_id":41})") << QStringLiteral("done");

    const Op issueAmount{[](ConsumptionCardRepository &r) -> QCoro::Task<QString> {
        co_await r.issueCard(41, 3, 200, QStringLiteral("8812"));
        co_return QStringLiteral("done");
    }};
    // The bonus is passed as 200 but expected as 200.0, with the ids left whole. QJsonDocument
    // would write 200 and sort card_id before user_id.
    QTest::newRow("issueCard: bonus with a fraction part, card ids as integers")
        << issueAmount << QVariant(12) << QByteArray("POST") << userCards << FakeAnswer::ok(QJsonObject{{"id", 9}})
        << QByteArray() << QByteArray(R"({"user_card":{"user_id":41,"card_id":3,"bonus":200.0},"vcode":"8812"})")
        << QStringLiteral("done");
    // The code is text, so "0012" keeps its leading zeros. The next two rows share this operation
    // and differ in the answer.
    const Op issueDuration{[](ConsumptionCardRepository &r) -> QCoro::Task<QString> {
        co_await r.issueCard(41, 4, 0, QStringLiteral("0012"));
        co_return QStringLiteral("done");
    }};
    QTest::newRow("issueCard: a duration card loads 0.0")
        << issueDuration << QVariant() << QByteArray("POST") << userCards << FakeAnswer::noContent() << QByteArray()
        << QByteArray(R"({"user_card":{"user_id":41,"card_id":4,"bonus":0.0},"vcode":"0012"})")
        << QStringLiteral("done");
    // The exception leaves the co_await, so "done" is not reached and the message becomes the
    // outcome.
    QTest::newRow("issueCard: a wrong code is the back-end's message")
        << issueDuration << QVariant() << QByteArray("POST") << userCards << FakeAnswer::envelope(422, "验证码错误")
        << QByteArray() << QByteArray(R"({"user_card":{"user_id":41,"card_id":4,"bonus":0.0},"vcode":"0012"})")
        << QStringLiteral("ApiException: 验证码错误");
}

QTEST_GUILESS_MAIN(TestConsumptionCardRepository)
#include "tst_consumption_card_repository.moc"
