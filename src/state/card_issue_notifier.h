#pragma once

#include "data/models/canteen_member.h"
#include "state/request_serial.h"
#include "state/state_holder.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class CanteenFeatureRepository;
class ConsumptionCardRepository;

// What the card-issue sheet shows: the card holder found by phone, the shop's card products, the
// one picked, and the code and issue requests in flight.
struct CardIssueState
{
    Q_GADGET
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(bool querying MEMBER querying)
    Q_PROPERTY(bool loadingCards MEMBER loadingCards)
    Q_PROPERTY(bool sending MEMBER sending)
    Q_PROPERTY(bool codeSent MEMBER codeSent)
    Q_PROPERTY(bool submitting MEMBER submitting)

public:
    // The phone number of the last query, trimmed.
    QString phone;
    bool querying = false;
    // The card holder the last query found.
    std::optional<CardQueryResult> member;
    QList<ConsumptionCard> cards;
    bool loadingCards = false;
    std::optional<ConsumptionCard> picked;
    bool sending = false;
    // A code was sent to this holder and may be used.
    bool codeSent = false;
    bool submitting = false;
    std::optional<QString> toast;

    // The holder's name (the phone when the name is empty), " · " and the picked card's name;
    // "未选择会员" without a holder.
    QString badge() const;
    // The holder's name, or the phone when the name is empty; "" without a holder.
    QString holderName() const;

    friend bool operator==(const CardIssueState &, const CardIssueState &) = default;
};

Q_DECLARE_METATYPE(CardIssueState)

// The only writer of CardIssueState: finds a card holder by phone, loads the card products, sends
// the holder the verification code and issues the picked card.
//
// Every change goes through _update(). Lookups are numbered: an answer to a card-holder query or a
// product load that is not the latest one (or that was asked for before reset()) writes nothing,
// and a "code sent" answer for a holder who is no longer the one shown is dropped, so a code is only
// ever used for the holder it went to. Only ApiException is caught; other errors pass.
class CardIssueNotifier : public StateHolder<CardIssueState>
{
    Q_OBJECT
public:
    CardIssueNotifier(ConsumptionCardRepository *cards, CanteenFeatureRepository *features, QObject *parent = nullptr);
    ~CardIssueNotifier() override;

    // Back to the initial state (no holder, no products); answers still on their way are dropped.
    void reset();
    QCoro::Task<> loadCards();
    QCoro::Task<> queryMember(QString phone);
    // The chip's delete mark: no holder, no picked card, no code sent. Sends nothing.
    void dropMember();
    // Picks the card unless the same one is picked already.
    void pick(const ConsumptionCard &card);
    QCoro::Task<bool> sendVcode();
    QCoro::Task<bool> issue(QString vcode, double amount);

private:
    ConsumptionCardRepository *m_cards;
    CanteenFeatureRepository *m_features;
    // Moves on with each query, each holder dropped and each reset(): what the holder is now.
    RequestSerial m_holderSerial;
    RequestSerial m_cardsSerial;
    RequestSerial m_sendSerial;
    RequestSerial m_issueSerial;
};

// Registry entry: one holder per signed-in session, over the repository entries.
CardIssueNotifier *cardIssueProvider();
