/*
 * Finds a member's cards by phone and redeems one of them against the order given at opening. The
 * search result lives in the notifier's state, so each stateChanged runs _sync, which rebuilds the
 * rows and refreshes or drops the picked card. Searching and charging are coroutines started by
 * search and confirm, and a charge goes out with the phone last searched, not with the text in the
 * field. The order, the notice and a possible block on confirming come from SheetOrderFigures.
 * recheck judges a charge by what is owed before and after, then either ends the sheet or reloads
 * the cards.
 */
#include "features/checkout/card_charge_sheet_model.h"

#include "core/async/launch.h"
#include "core/utils/money.h"
#include "core/utils/typed_amount.h"
#include "features/checkout/sheet_order.h"
#include "features/checkout/sheet_order_figures.h"
#include "state/pos_members.h"
#include "state/pos_notifier.h"
#include "ui/dialog_service.h"
#include "ui/sheet_write.h"
#include "ui/snack_bar_service.h"

#include <QStringList>

CardChargeSheetModel::CardChargeSheetModel(PosNotifier *pos, DishOrder order, QObject *parent)
    : KeyedListModel(parent)
    , m_pos(pos)
    , m_figures(new SheetOrderFigures(std::move(order), QStringLiteral("核销"),
                                      QStringLiteral("本单的「收款记录」或「历史订单」"), this))
    , m_rows(this, [](const Row &row) { return row.card.id; },
             {{CardIdRole, "cardId", [](const Row &row) { return row.card.id; }},
              {TitleRole, "title", [](const Row &row) { return row.card.cardName; }},
              {SubtitleRole, "subtitle", [](const Row &row) { return subtitleOf(row.card); }},
              {BalanceRole, "balance", [](const Row &row) { return row.card.needsAmount(); }},
              {SelectedRole, "selected", &Row::selected}})
{
    // owedNote, notice and canConfirm read from the figures, so their changes have to reach the
    // sheet through the model's own signal.
    connect(m_figures, &SheetOrderFigures::changed, this, &CardChargeSheetModel::changed);
    if (pos) {
        connect(pos, &PosNotifier::stateChanged, this, &CardChargeSheetModel::_sync);
        // An earlier search's cards are not this sheet's.
        pos->members().clearCardResult();
    }
    // Fills the rows once by hand, without waiting for a state change; with a null pos the list is
    // empty.
    _sync();
}

QString CardChargeSheetModel::typeLabel(const QString &cardType)
{
    if (cardType == QLatin1String("times"))
        return QStringLiteral("次卡");
    if (cardType == QLatin1String("duration"))
        return QStringLiteral("时长卡");
    if (cardType == QLatin1String("amount"))
        return QStringLiteral("积分卡");
    return cardType;
}

QString CardChargeSheetModel::subtitleOf(const UserCardOption &card)
{
    QString text = typeLabel(card.cardType) + QStringLiteral(" · ") + card.remainingZh();
    if (!card.endAt.isEmpty())
        text += QStringLiteral(" · 有效期至 ") + card.endAt;
    return text;
}

QString CardChargeSheetModel::owedNote() const
{
    return QStringLiteral("待收 ¥") + Money::text(m_figures->order().notPay);
}

bool CardChargeSheetModel::canConfirm() const
{
    // The amount is not part of this: a balance card with an empty amount still enables the
    // button, and confirm answers it with a refusal.
    return m_selected && !busy() && !m_submitting && !m_figures->blocksConfirm();
}

QString CardChargeSheetModel::notice() const
{
    return m_figures->notice();
}

void CardChargeSheetModel::setPhoneText(const QString &text)
{
    if (text == m_phoneText)
        return;
    // The comparison below is on trimmed text: after a search for 13800138001, adding a trailing
    // space keeps the cards, while changing a digit drops them.
    m_phoneText = text;
    // The cards shown belong to the phone that found them.
    if (m_pos && (m_pos->state().cardResult || searching()) && text.trimmed() != m_searchedPhone) {
        // A search still under way is disowned first, so that it cannot pick a card for the old
        // phone; the shared result is cleared after that.
        m_searches.drop();
        m_pos->members().clearCardResult();
    }
    emit changed();
}

void CardChargeSheetModel::setAmountText(const QString &text)
{
    if (SheetWrite::setText(m_amountText, text))
        emit changed();
}

bool CardChargeSheetModel::searching() const
{
    return m_pos && m_pos->state().queryingCards;
}

bool CardChargeSheetModel::busy() const
{
    return m_pos && m_pos->busy();
}

QString CardChargeSheetModel::emptyText() const
{
    const auto &result = m_pos ? m_pos->state().cardResult : std::nullopt;
    if (!result)
        return QStringLiteral("先查卡");
    return result->cards.isEmpty() ? QStringLiteral("该会员没有可核销的卡券") : QString();
}

QString CardChargeSheetModel::holderLine() const
{
    const auto &result = m_pos ? m_pos->state().cardResult : std::nullopt;
    if (!result)
        return QString();
    if (result->userName.isEmpty())
        return QStringLiteral("会员：") + result->phone;
    return QStringLiteral("会员：") + result->userName + u' ' + result->phone;
}

void CardChargeSheetModel::search()
{
    if (!searching())
        launchTask(lookUp(), QStringLiteral("card search"));
}

void CardChargeSheetModel::select(qint64 cardId)
{
    if (!m_pos || !m_pos->state().cardResult)
        return;
    // An id that is not in the current result changes nothing, neither the pick nor the amount.
    for (const UserCardOption &card : m_pos->state().cardResult->cards) {
        if (card.id != cardId)
            continue;
        m_selected = card;
        // Only an empty field is filled with what is owed: with 30 owed it becomes 30, but a typed
        // 20 stays. This also holds when recheck picks the card again.
        if (card.needsAmount() && m_amountText.isEmpty())
            m_amountText = Money::text(m_figures->order().notPay);
        _sync();
        return;
    }
}

void CardChargeSheetModel::confirm()
{
    if (!canConfirm())
        return;
    if (needsAmount()) {
        // An amount that cannot be read counts like zero. send makes the same test silently, as it
        // is public and can run without confirm.
        const std::optional<double> amount = TypedAmount::read(m_amountText).value;
        if (!amount || *amount <= 0) {
            emit refused(QStringLiteral("积分卡需填写核销金额"));
            return;
        }
    }
    launchTask(send(), QStringLiteral("card charge"));
}

QCoro::Task<> CardChargeSheetModel::lookUp()
{
    if (!m_pos)
        co_return;
    PosNotifier *const pos = m_pos;
    // After the wait the code goes on only while the model and the notifier live and no later
    // search has taken a number; the raw pos pointer relies on this.
    const Guard run = Guard(this).watch(pos).follow(m_searches.next());
    // The old pick goes before m_searchedPhone changes; if it stayed, it could be charged under
    // the new phone.
    m_selected.reset();
    _sync();
    const QString phone = m_phoneText;
    // Set before the wait, so that an edit made during the search is compared with the phone being
    // looked up.
    m_searchedPhone = phone.trimmed();
    if (!co_await run(pos->members().searchCards(phone)))
        co_return;
    const auto &result = pos->state().cardResult;
    // A holder with one card: that card is picked (the amount stays as it is).
    if (result && result->cards.size() == 1) {
        m_selected = result->cards.first();
        _sync();
    }
}

QCoro::Task<> CardChargeSheetModel::send()
{
    // chargeCard below takes no order id, so the sheet's order must still be the current one;
    // otherwise nothing is sent.
    if (!m_pos || !m_selected || m_submitting || !SheetOrder::stillCurrent(m_pos, m_figures->order().id))
        co_return;
    QPointer<PosNotifier> pos = m_pos;
    // A copy, because a state change during the charge runs _sync, which can replace or reset
    // m_selected.
    const UserCardOption card = *m_selected;
    std::optional<double> amount;
    if (card.needsAmount()) {
        amount = TypedAmount::read(m_amountText).value;
        if (!amount || *amount <= 0)
            co_return;
    }
    const QString phone = m_searchedPhone;
    // Kept for recheck, which may run after the amount field has been edited.
    m_sentAmount = amount;
    m_figures->sending(pos);
    QCoro::Task<bool> write = pos->members().chargeCard(amount, card, phone);
    // The flag is handed over by member pointer and is not set in this class; canConfirm and the
    // test at the top of send read it to keep out a second charge.
    co_await SheetWrite::run(this, &CardChargeSheetModel::m_submitting, std::move(write), pos.data());
}

QCoro::Task<> CardChargeSheetModel::recheck()
{
    const Guard run(this);
    const QPointer<PosNotifier> pos = m_pos;
    // A balance card's charge lowers what is owed by its amount; another card's by what it covers.
    const std::optional<double> amount = m_sentAmount;
    // With 50 owed and 20 sent, 30 owed afterwards counts as charged. Without an amount there is
    // no figure to match, only a drop.
    const SheetOrderFigures::WentThrough charged = [amount](const DishOrder &before, const DishOrder &after) {
        return LostAnswer::lowered(before.notPay, after.notPay, amount);
    };
    const SheetOrderFigures::Found found = &SheetOrderFigures::owedFound;
    QCoro::Task<bool> reading = m_figures->recheck(pos, charged, found);
    const std::optional<bool> through = co_await run(std::move(reading));
    if (!through)
        co_return;
    // An empty answer means the model went away during the read and has already returned; false
    // goes on to reload the cards.
    if (*through) {
        emit done();
        co_return;
    }
    // The cards as the back-end holds them now, their balances and counts; the card picked stays
    // picked while the holder still has it.
    const QString phone = m_searchedPhone;
    // Taken before the search, since _sync may reset m_selected while the result changes.
    const std::optional<qint64> picked = m_selected ? std::optional<qint64>(m_selected->id) : std::nullopt;
    if (!pos || phone.isEmpty())
        co_return;
    // Stops an earlier lookUp from picking a card of its own. This coroutine's guard does not
    // follow the serial, so it carries on.
    m_searches.drop();
    const bool searched = co_await run(pos->members().searchCards(phone));
    if (searched && picked)
        select(*picked);
}

void CardChargeSheetModel::_sync()
{
    const auto &result = m_pos ? m_pos->state().cardResult : std::nullopt;
    const QList<UserCardOption> cards = result ? result->cards : QList<UserCardOption>();
    // The pick is matched by id and replaced with the fresh copy: card 7 with 3 uses left becomes
    // card 7 with 2. If the new result lacks it, the pick is cleared and confirming is off.
    if (m_selected) {
        const auto kept = std::find_if(cards.begin(), cards.end(),
                                       [&](const UserCardOption &card) { return card.id == m_selected->id; });
        if (kept == cards.end())
            m_selected.reset();
        else
            m_selected = *kept;
    }
    QList<Row> rows;
    for (const UserCardOption &card : cards)
        rows.append(Row{card, m_selected && m_selected->id == card.id});
    m_rows.set(rows);
    emit changed();
}

QCoro::Task<std::optional<bool>> showCardChargeSheet(PosNotifier *pos, DishOrder order)
{
    auto *model = new CardChargeSheetModel(pos, std::move(order));
    // Connected before the sheet opens, so that the first refusal already has a listener.
    QObject::connect(model, &CardChargeSheetModel::refused, SnackBarService::instance(),
                     [](const QString &text) { SnackBarService::instance()->show(text); });
    co_return co_await DialogService::instance()->openSheet<bool>(model);
}
