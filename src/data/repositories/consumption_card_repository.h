#pragma once

#include "data/models/canteen_member.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

class ApiClient;

// Consumption-card products and issuing a card to a member. Each method is one request through
// the client; nothing is retried, cached, checked or caught here.
class ConsumptionCardRepository : public QObject
{
    Q_OBJECT
public:
    explicit ConsumptionCardRepository(ApiClient *api, QObject *parent = nullptr);

    ApiClient *api() const { return m_api; }

    // The shop's card products (first 50); entries that are not objects are skipped.
    QCoro::Task<QList<ConsumptionCard>> cards();
    // Has the back-end send the member a verification code for issuing a card.
    QCoro::Task<> sendIssueVcode(qint64 userId);
    // Issues card cardId to the member, loaded with bonus (an amount or a number of uses; 0 for a
    // duration card), confirmed by the code the member received.
    QCoro::Task<> issueCard(qint64 userId, qint64 cardId, double bonus, QString vcode);

private:
    ApiClient *m_api;
};
