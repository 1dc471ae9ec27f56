/*
 * Keeps the state of issuing a consumption card: find the member, pick a card, send a code, then
 * issue with that code. Each kind of request has its own serial, so a newer request or a reset
 * makes the older answer stale without disturbing the other kinds. The holder serial also tells
 * sendVcode() whether the member it wrote to is still the one shown. Changes go through _update(),
 * which can carry a text for the cashier.
 */
#include "state/card_issue_notifier.h"

#include "core/api/api_exception.h"
#include "core/registry/registry.h"
#include "data/repositories/canteen_feature_repository.h"
#include "data/repositories/consumption_card_repository.h"
#include "state/repositories.h"

namespace {

// The back-end's refusal of a request that answers nothing, or none once it is done; other
// errors pass on.
QCoro::Task<std::optional<QString>> refusalOf(QCoro::Task<> send)
{
    // Only the back-end's refusal becomes a value; any other exception reaches sendVcode(), which
    // clears its flag and throws it on.
    try {
        co_await std::move(send);
    } catch (const ApiException &e) {
        co_return e.message();
    }
    co_return std::nullopt;
}

} // namespace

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
    : StateHolder(CardIssueState(), parent)
    , m_cards(cards)
    , m_features(features)
{
}

CardIssueNotifier::~CardIssueNotifier() = default;

void CardIssueNotifier::reset()
{
    // All tickets are dropped before the state is replaced, so that an answer still on its way
    // cannot write into the fresh state.
    m_holderSerial.drop();
    m_cardsSerial.drop();
    m_sendSerial.drop();
    m_issueSerial.drop();
    _update([](CardIssueState &s) { s = CardIssueState(); });
}

QCoro::Task<> CardIssueNotifier::loadCards()
{
    return _readInto(m_cardsSerial.next(), &CardIssueState::loadingCards, &CardIssueState::cards, m_cards->cards());
}

QCoro::Task<> CardIssueNotifier::queryMember(QString phone)
{
    const QString trimmed = phone.trimmed();
    // A blank number takes no ticket: the member shown stays and a query under way goes on.
    if (trimmed.isEmpty()) {
        _update({}, QStringLiteral("请输入会员手机号"));
        co_return;
    }
    const RequestTicket ticket = m_holderSerial.next();
    QCoro::Task<CardQueryResult> read = m_features->searchCardUsers(trimmed);
    // The picked card and the sent code belong to the previous holder, so they are cleared
    // together with the member as soon as the new query begins.
    const Change begin = [trimmed](CardIssueState &s) {
        s.phone = trimmed;
        s.querying = true;
        s.member = std::nullopt;
        s.picked = std::nullopt;
        s.codeSent = false;
    };
    const std::function<void(CardIssueState &, const ReadAnswer<CardQueryResult> &)> end =
        [](CardIssueState &s, const ReadAnswer<CardQueryResult> &answer) {
            s.querying = false;
            s.member = answer.value;
        };
    // A later query (or a reset) takes over: an answer for a holder no longer asked for is dropped.
    QCoro::Task<> reading = _read<CardQueryResult>(ticket, std::move(read), begin, end);
    co_await std::move(reading);
}

void CardIssueNotifier::dropMember()
{
    m_holderSerial.drop();
    _update([](CardIssueState &s) {
        // The dropped query no longer reaches its own end step, so its flag is cleared here.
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
    const Run run(this);
    // Uses latest() and not next(): sending a code only watches the holder and must not end a
    // query for one.
    const RequestTicket holder = m_holderSerial.latest();
    const RequestTicket send = m_sendSerial.next();
    // Copied before the wait, since the state may show another member or none by the time the
    // answer comes.
    const qint64 userId = m_state.member->userId;
    const QString phone = m_state.member->phone;
    _update([](CardIssueState &s) { s.sending = true; });
    std::optional<std::optional<QString>> failure;
    try {
        failure = co_await run.lives(refusalOf(m_cards->sendIssueVcode(userId)));
    } catch (...) {
        // If a later send or a reset came in between, the flag is no longer this call's to clear.
        if (send.current())
            _update([](CardIssueState &s) { s.sending = false; });
        throw;
    }
    // Empty when the notifier did not outlive the wait, so nothing of it may be touched from here.
    if (!failure)
        co_return false;
    const bool latestSend = send.current();
    // The code went to a holder who is no longer the one shown: it must not unlock the issue for
    // the holder shown now, and saying it was sent would name the wrong phone.
    if (!holder.current()) {
        if (latestSend)
            _update([](CardIssueState &s) { s.sending = false; });
        co_return false;
    }
    if (*failure) {
        _update(
            [&](CardIssueState &s) {
                if (latestSend)
                    s.sending = false;
            },
            *failure);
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
    // Copies, so that the closing message names the member and card that were sent, even if the
    // selection changes during the wait.
    const ConsumptionCard card = *m_state.picked;
    const CardQueryResult member = *m_state.member;
    // Written as a negation so that NaN is refused along with 0 and negative amounts: each
    // comparison with NaN is false.
    if (card.needsQuantity() && !(amount > 0)) {
        _update({}, QStringLiteral("请输入大于 0 的") + card.quantityLabel());
        co_return false;
    }
    // Taken only after the input has passed, so a refused attempt does not make an issue under way
    // stale.
    const RequestTicket ticket = m_issueSerial.next();
    // A duration card carries no quantity, so whatever amount was passed goes out as 0; for other
    // cards 30 is sent as 30.
    const double bonus = card.isDuration() ? 0.0 : amount;
    _update([](CardIssueState &s) { s.submitting = true; });
    QCoro::Task<> send = m_cards->issueCard(member.userId, card.id, bonus, code);
    QCoro::Task<ReadAnswer<bool>> waiting = awaitDone(ticket, std::move(send));
    const ReadAnswer<bool> answer = co_await std::move(waiting);
    // A reset or a later issue has taken over, and the submitting flag is theirs now.
    if (answer.dropped())
        co_return false;
    if (!answer.value) {
        // A wrong code may be typed again; any other refusal needs a new one.
        const bool wrongCode = answer.message.contains(QStringLiteral("验证码错误"));
        _update(
            [&](CardIssueState &s) {
                s.submitting = false;
                // A broken request says nothing about the code, so codeSent stays as it was; a
                // refusal keeps it only for a mistyped code.
                if (!answer.broken())
                    s.codeSent = wrongCode;
            },
            answer.toast());
        // Comes after the update, so that submitting is already cleared if this throws.
        answer.rethrow();
        co_return false;
    }
    _update(
        [](CardIssueState &s) {
            s.submitting = false;
            // The code is used up: the next issue needs a new one.
            s.codeSent = false;
        },
        QStringLiteral("已为「%1」开通「%2」").arg(member.userName, card.name));
    co_return true;
}

CardIssueNotifier *cardIssueProvider()
{
    return Registry::instance().get<CardIssueNotifier>(
        QStringLiteral("cardIssueProvider"), Registry::Scope::Session,
        [] { return new CardIssueNotifier(consumptionCardRepositoryProvider(), canteenFeatureRepositoryProvider()); });
}
