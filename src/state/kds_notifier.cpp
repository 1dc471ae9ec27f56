/*
 * Runs the kitchen board: reads go through refresh(), and both kinds of action meet in _settle(),
 * which fixes the order of message, board read, release and voice call. _sendItem() and
 * _sendOrder() turn the expected failures into a message with no pickup number, so _settle()
 * handles success and failure alike. Work that outlives a suspension is tied to a Run or a request
 * ticket, and the state is written only after that has been checked.
 */
#include "state/kds_notifier.h"

#include "core/voice/speech_engine.h"

#include "core/api/api_exception.h"
#include "core/async/in_flight.h"
#include "core/registry/registry.h"
#include "core/voice/pickup_voice.h"
#include "core/voice/voice_preference.h"
#include "data/repositories/canteen_order_repository.h"
#include "state/repositories.h"
#include "state/voice.h"

#include <exception>

namespace {

// Whether the call was spoken: false when the engine could not speak it.
QCoro::Task<bool> spokenOf(QCoro::Task<> announce)
{
    // Only a speech failure becomes false; any other exception goes on to whoever awaits the
    // result.
    try {
        co_await std::move(announce);
    } catch (const SpeechFailure &) {
        co_return false;
    }
    co_return true;
}

} // namespace

KdsNotifier::KdsNotifier(CanteenOrderRepository *orders, PickupVoice *voice, VoicePreference *preference,
                         QObject *parent)
    : StateHolder(KdsState(), parent)
    , m_orders(orders)
    , m_voice(voice)
    , m_preference(preference)
{
}

QCoro::Task<> KdsNotifier::refresh()
{
    const RequestTicket ticket = m_boardReads.next();
    const QString scope = kdsScopeApiValue(m_state.scope);
    // A count rather than a flag, because reads can overlap: reading() must stay true until the
    // last of them has ended, even if its answer is dropped.
    const InFlight<KdsNotifier> inFlight(this, &KdsNotifier::m_reads);
    QCoro::Task<KdsBoard> read = m_orders->kdsBoard(scope);
    // The spinner shows only before the first board; later reads leave the old one on screen.
    const Change begin = [](KdsState &s) { s.loading = !s.board.has_value(); };
    const std::function<void(KdsState &, const ReadAnswer<KdsBoard> &)> end = [](KdsState &s,
                                                                                 const ReadAnswer<KdsBoard> &answer) {
        s.loading = false;
        if (!answer.value)
            return;
        // The counts are taken from the answer for either tab, so the badge is also renewed while
        // the done tab is open.
        s.todoOrderCount = answer.value->todoOrderCount;
        s.todoQuantity = answer.value->todoQuantity;
        s.board = answer.value;
    };
    // Only the latest read writes: an answer for the tab the cashier has left, or one overtaken
    // by a later read, is dropped.
    QCoro::Task<> reading = _read<KdsBoard>(ticket, std::move(read), begin, end);
    co_await std::move(reading);
}

QCoro::Task<> KdsNotifier::refreshBadge()
{
    // No busy id is given, so this read blocks no action.
    const Run run(this);
    const QString scope = kdsScopeApiValue(KdsScope::Todo);
    std::optional<KdsBoard> board;
    try {
        board = co_await run.lives(m_orders->kdsBoard(scope));
    } catch (const ApiException &) {
        co_return;
    }
    if (!board)
        co_return;
    _update([&board](KdsState &s) {
        s.todoOrderCount = board->todoOrderCount;
        s.todoQuantity = board->todoQuantity;
    });
}

QCoro::Task<> KdsNotifier::applyScope(KdsScope scope)
{
    // Must come before refresh(), which takes the tab to read from the state.
    _update([scope](KdsState &s) { s.scope = scope; });
    co_await refresh();
}

QCoro::Task<> KdsNotifier::incrementItem(KdsItem item)
{
    return _itemAction(std::move(item), true);
}

QCoro::Task<> KdsNotifier::pickUpItem(KdsItem item)
{
    return _itemAction(std::move(item), false);
}

QCoro::Task<> KdsNotifier::_itemAction(KdsItem item, bool increment)
{
    // No suspension lies between this test and the Run that sets the busy id, so a second tap
    // cannot slip in between.
    if (m_state.busyItemId)
        co_return;
    // The id is taken here because the next line moves the item away.
    Run run(this, &KdsState::busyItemId, item.id);
    QCoro::Task<KdsCall> call = _sendItem(std::move(item), increment);
    co_await _settle(run, std::move(call));
}

QCoro::Task<> KdsNotifier::pickUpOrder(KdsOrder order)
{
    if (m_state.busyOrderId)
        co_return;
    // Uses its own busy id, so a line action in flight does not hold up a whole-order pickup.
    Run run(this, &KdsState::busyOrderId, order.orderId);
    QCoro::Task<KdsCall> call = _sendOrder(std::move(order));
    co_await _settle(run, std::move(call));
}

QCoro::Task<KdsNotifier::KdsCall> KdsNotifier::_sendItem(KdsItem item, bool increment)
{
    KdsCall done;
    try {
        QCoro::Task<KdsItemOutcome> request =
            increment ? m_orders->incrementItem(item.id) : m_orders->pickUpItem(item.id);
        const KdsItemOutcome outcome = co_await std::move(request);
        done.pickupNo = outcome.pickupNo;
        // A finished cup reports the progress from the back-end's answer, as the item passed in
        // still has the count from before the action.
        done.toast = increment
                         ? QStringLiteral("%1 已完成 %2 杯").arg(outcome.item.dishName, outcome.item.progressText())
                         : QStringLiteral("%1 已出餐").arg(item.dishName);
    } catch (const ApiException &e) {
        done.toast = e.message();
    } catch (const ModelReadError &e) {
        done.toast = e.userMessage();
    }
    co_return done;
}

QCoro::Task<KdsNotifier::KdsCall> KdsNotifier::_sendOrder(KdsOrder order)
{
    KdsCall done;
    try {
        const KdsOrderOutcome outcome = co_await m_orders->pickUpOrder(order.orderId);
        // When the answer has no count, the order's own total is shown: an order of 5 portions
        // reads as 5.
        const QString count = outcome.pickedUpCount.value_or(QString::number(order.totalQuantity));
        done.pickupNo = outcome.pickupNo;
        done.toast = QStringLiteral("已出餐 %1 份，取餐号 %2").arg(count, order.displayNo());
    } catch (const ApiException &e) {
        done.toast = e.message();
    } catch (const ModelReadError &e) {
        done.toast = e.userMessage();
    }
    co_return done;
}

QCoro::Task<> KdsNotifier::_settle(Run &run, QCoro::Task<KdsCall> call)
{
    // `run` belongs to the calling coroutine, which awaits this one, so the reference stays valid
    // across each suspension here.
    const std::optional<KdsCall> done = co_await run.lives(std::move(call));
    if (!done)
        co_return;
    _update({}, done->toast);
    // Nothing is spoken after a failure (of any kind): the busy id goes with the error.
    if (!co_await run.lives(refresh()))
        co_return;
    // Released after the board is re-read, so the next tap meets the new counts, but before the
    // announcement, so speech does not hold up the next action.
    run.release();
    co_await _announce(done->pickupNo);
}

QCoro::Task<> KdsNotifier::_announce(QString pickupNo)
{
    // A number of blanks only trims to empty and is not called. The switch is tested at this
    // point, so turning the voice off during the action already silences it.
    const QString number = pickupNo.trimmed();
    if (!m_state.voiceEnabled || number.isEmpty() || !m_voice)
        co_return;
    const Run run(this);
    // Three results: true when spoken, false when the engine failed, and none when the wait was
    // given up, which shows no message.
    const std::optional<bool> spoken = co_await run.lives(spokenOf(m_voice->announce(number)));
    // Said once per call; the next call tries the loudspeaker again.
    if (spoken && !*spoken)
        _update({}, QStringLiteral("语音叫号没能播出，请口头叫 %1 号顾客取餐").arg(number));
}

QCoro::Task<> KdsNotifier::toggleVoice()
{
    const bool enabled = !m_state.voiceEnabled;
    _update([enabled](KdsState &s) { s.voiceEnabled = enabled; },
            enabled ? QStringLiteral("语音叫号已开启，出齐一单会连播两遍") : QStringLiteral("语音叫号已关闭"));
    // Without a preference store the switch still works, but only in memory.
    if (!m_preference)
        co_return;
    try {
        co_await m_preference->save(enabled);
    } catch (const std::exception &) {
        // The switch holds for this run even where it cannot be stored.
    }
}

QCoro::Task<> KdsNotifier::loadVoicePreference()
{
    if (!m_preference)
        co_return;
    const Run run(this);
    std::optional<bool> enabled;
    try {
        enabled = co_await run.lives(m_preference->load());
    } catch (const std::exception &) {
        co_return;
    }
    // No value means the wait was given up, which is not the same as a stored "off".
    if (!enabled)
        co_return;
    _update([&enabled](KdsState &s) { s.voiceEnabled = *enabled; });
}

KdsNotifier *kdsProvider()
{
    return Registry::instance().get<KdsNotifier>(QStringLiteral("kdsProvider"), Registry::Scope::Session, [] {
        return new KdsNotifier(canteenOrderRepositoryProvider(), pickupVoiceProvider(), voicePreferenceProvider());
    });
}
