/*
 * Builds the card requests and awaits them on the client: the product list, the verification code
 * and the issue itself. Issuing takes two calls in order, because issueCard needs the code that
 * sendIssueVcode has sent out. What the two posts answer is dropped, so a caller learns of trouble
 * just through an exception.
 */
#include "data/repositories/consumption_card_repository.h"

#include "core/api/api_client.h"
#include "data/repositories/repository_support.h"

using namespace RepositorySupport;

ConsumptionCardRepository::ConsumptionCardRepository(ApiClient *api, QObject *parent)
    : QObject(parent)
    , m_api(api)
{
}

QCoro::Task<QList<ConsumptionCard>> ConsumptionCardRepository::cards()
{
    ApiQuery query;
    query.add(QStringLiteral("page"), 1).add(QStringLiteral("per"), 50);
    const ApiList list = co_await m_api->getList(QLatin1String(kCardBase) + QStringLiteral("/cards"), query);
    co_return records<ConsumptionCard>(list.data);
}

QCoro::Task<> ConsumptionCardRepository::sendIssueVcode(qint64 userId)
{
    JsonBody body;
    body.set(QStringLiteral("type"), "user_cards").set(QStringLiteral("user_id"), userId);
    co_await m_api->postData(QLatin1String(kCommonBase) + QStringLiteral("/verification_codes"), body);
}

QCoro::Task<> ConsumptionCardRepository::issueCard(qint64 userId, qint64 cardId, double bonus, QString vcode)
{
    // The card fields nest under "user_card" while "vcode" stays beside it at the top level. bonus
    // goes through BodyValue::money even when it counts uses.
    JsonBody userCard;
    userCard.set(QStringLiteral("user_id"), userId)
        .set(QStringLiteral("card_id"), cardId)
        .set(QStringLiteral("bonus"), BodyValue::money(bonus));
    JsonBody body;
    body.set(QStringLiteral("user_card"), userCard).set(QStringLiteral("vcode"), vcode);
    co_await m_api->postData(QLatin1String(kCardBase) + QStringLiteral("/user_cards"), body);
}
