#include "state/card_issue_notifier.h"

#include "core/api/api_exception.h"
#include "core/registry/registry.h"
#include "data/repositories/canteen_feature_repository.h"
#include "data/repositories/consumption_card_repository.h"
#include "state/repositories.h"

#include <QPointer>

QString CardIssueState::holderName() const
{
    if (!member)
        return QString();
    return member->userName.isEmpty() ? member->phone : member->userName;
}

QString CardIssueState::badge() const
{
    if (!member)
        return QStringLiteral("未选择会员");
    QString text = holderName();
    if (picked)
        text += QStringLiteral(" · ") + picked->name;
    return text;
}

CardIssueNotifier::CardIssueNotifier(ConsumptionCardRepository *cards, CanteenFeatureRepository *features,
                                     QObject *parent)
    : QObject(parent)
    , m_cards(cards)
    , m_features(features)
{
}

CardIssueNotifier::~CardIssueNotifier() = default;

void CardIssueNotifier::_update(const Change &change, std::optional<QString> toast)
{
    if (change)
        change(m_state);
    if (toast)
        m_state.toast = toast;
    emit stateChanged();
    if (toast)
        emit toastRaised(*toast);
}

void CardIssueNotifier::reset()
{
    ++m_holderSerial;
    ++m_cardsSerial;
    ++m_sendSerial;
    ++m_issueSerial;
    _update([](CardIssueState &s) { s = CardIssueState(); });
}

QCoro::Task<> CardIssueNotifier::loadCards()
{
    const QPointer<CardIssueNotifier> self(this);
    const quint64 serial = ++m_cardsSerial;
    _update([](CardIssueState &s) { s.loadingCards = true; });
    std::optional<QList<ConsumptionCard>> cards;
    std::optional<QString> failure;
    try {
        cards = co_await m_cards->cards();
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (...) {
        if (self && serial == m_cardsSerial)
            _update([](CardIssueState &s) { s.loadingCards = false; });
        throw;
    }
    if (!self || serial != m_cardsSerial)
        co_return;
    _update(
        [&](CardIssueState &s) {
            s.loadingCards = false;
            s.cards = cards.value_or(QList<ConsumptionCard>());
        },
        failure);
}

QCoro::Task<> CardIssueNotifier::queryMember(QString phone)
{
    const QString trimmed = phone.trimmed();
    if (trimmed.isEmpty()) {
        _update({}, QStringLiteral("请输入会员手机号"));
        co_return;
    }
    const QPointer<CardIssueNotifier> self(this);
    const quint64 serial = ++m_holderSerial;
    _update([&](CardIssueState &s) {
        s.phone = trimmed;
        s.querying = true;
        s.member = std::nullopt;
        s.picked = std::nullopt;
        s.codeSent = false;
    });
    std::optional<CardQueryResult> found;
    std::optional<QString> failure;
    try {
        found = co_await m_features->searchCardUsers(trimmed);
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (...) {
        if (self && serial == m_holderSerial)
            _update([](CardIssueState &s) { s.querying = false; });
        throw;
    }
    // A later query (or a reset) has taken over: this answer is for a holder no longer asked for.
    if (!self || serial != m_holderSerial)
        co_return;
    _update(
        [&](CardIssueState &s) {
            s.querying = false;
            s.member = std::move(found);
        },
        failure);
}

void CardIssueNotifier::dropMember()
{
    ++m_holderSerial;
    _update([](CardIssueState &s) {
        s.querying = false;
        s.member = std::nullopt;
        s.picked = std::nullopt;
        s.codeSent = false;
    });
}

void CardIssueNotifier::pick(const ConsumptionCard &card)
{
    if (m_state.picked && m_state.picked->id == card.id)
        return;
    _update([&](CardIssueState &s) { s.picked = card; });
}

QCoro::Task<bool> CardIssueNotifier::sendVcode()
{
    if (!m_state.member) {
        _update({}, QStringLiteral("请先查询会员"));
        co_return false;
    }
    const QPointer<CardIssueNotifier> self(this);
    const quint64 holder = m_holderSerial;
    const quint64 serial = ++m_sendSerial;
    const qint64 userId = m_state.member->userId;
    const QString phone = m_state.member->phone;
    _update([](CardIssueState &s) { s.sending = true; });
    std::optional<QString> failure;
    try {
        co_await m_cards->sendIssueVcode(userId);
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (...) {
        if (self && serial == m_sendSerial)
            _update([](CardIssueState &s) { s.sending = false; });
        throw;
    }
    if (!self)
        co_return false;
    const bool latestSend = serial == m_sendSerial;
    // The code went to a holder who is no longer the one shown: it must not unlock the issue for
    // the holder shown now, and saying it was sent would name the wrong phone.
    if (holder != m_holderSerial) {
        if (latestSend)
            _update([](CardIssueState &s) { s.sending = false; });
        co_return false;
    }
    if (failure) {
        _update(
            [&](CardIssueState &s) {
                if (latestSend)
                    s.sending = false;
            },
            failure);
        co_return false;
    }
    _update(
        [&](CardIssueState &s) {
            if (latestSend)
                s.sending = false;
            s.codeSent = true;
        },
        QStringLiteral("验证码已发送至 ") + phone);
    co_return true;
}

QCoro::Task<bool> CardIssueNotifier::issue(QString vcode, double amount)
{
    if (!m_state.member || !m_state.picked) {
        _update({}, QStringLiteral("请先选择会员与卡券"));
        co_return false;
    }
    const QString code = vcode.trimmed();
    if (code.isEmpty()) {
        _update({}, QStringLiteral("请输入验证码"));
        co_return false;
    }
    const ConsumptionCard card = *m_state.picked;
    const CardQueryResult member = *m_state.member;
    if (card.needsQuantity() && !(amount > 0)) {
        _update({}, QStringLiteral("请输入大于 0 的") + card.quantityLabel());
        co_return false;
    }
    const QPointer<CardIssueNotifier> self(this);
    const quint64 serial = ++m_issueSerial;
    const double bonus = card.isDuration() ? 0.0 : amount;
    _update([](CardIssueState &s) { s.submitting = true; });
    std::optional<QString> failure;
    try {
        co_await m_cards->issueCard(member.userId, card.id, bonus, code);
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (...) {
        if (self && serial == m_issueSerial)
            _update([](CardIssueState &s) { s.submitting = false; });
        throw;
    }
    if (!self || serial != m_issueSerial)
        co_return false;
    if (failure) {
        const bool wrongCode = failure->contains(QStringLiteral("验证码错误"));
        _update(
            [&](CardIssueState &s) {
                s.submitting = false;
                s.codeSent = wrongCode;
            },
            failure);
        co_return false;
    }
    _update(
        [](CardIssueState &s) {
            s.submitting = false;
            s.codeSent = false;
        },
        QStringLiteral("已为「%1」开通「%2」").arg(member.userName, card.name));
    co_return true;
}

void CardIssueNotifier::clearToast()
{
    if (!m_state.toast)
        return;
    _update([](CardIssueState &s) { s.toast = std::nullopt; });
}

CardIssueNotifier *cardIssueProvider()
{
    return Registry::instance().get<CardIssueNotifier>(
        QStringLiteral("cardIssueProvider"), Registry::Scope::Session,
        [] { return new CardIssueNotifier(consumptionCardRepositoryProvider(), canteenFeatureRepositoryProvider()); });
}
