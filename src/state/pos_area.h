#pragma once

#include "core/api/api_exception.h"
#include "data/models/dish_order.h"
#include "data/models/model_read_error.h"
#include "state/pos_state.h"
#include "state/request_serial.h"
#include "state/state_holder.h"

#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class PosNotifier;
class SessionStore;
class CanteenFeatureRepository;
class CanteenOrderRepository;
class CanteenRepository;
class CanteenSettlementRepository;
class ConsumptionCardRepository;

// The repositories the workbench talks through. Production takes the registry entries; tests
// build them on their own client. Entries an area does not use may stay null in its tests.
struct PosRepositories
{
    CanteenRepository *catalog = nullptr;
    CanteenOrderRepository *orders = nullptr;
    CanteenSettlementRepository *settlement = nullptr;
    CanteenFeatureRepository *features = nullptr;
    ConsumptionCardRepository *cards = nullptr;
    // Where WeChat payments whose outcome is not known yet are noted, so a restart keeps them;
    // null notes nothing.
    SessionStore *session = nullptr;
};

// One area of the workbench's operations (tables, lines, orders, ...; pos_<area>.h), made and
// owned by the PosNotifier it works for, and what it writes through: the holder's state, its one
// writer, the runs an operation notes, and the re-reads the areas share.
//
// An area keeps no state of its own but its numbered reads: everything a screen sees is in
// PosState. Its operations are member coroutines, never lambdas, that wait through their run
// (`co_await run(task)`, state_holder.h) and go on only with a value: while the holder lives, and
// with it the area, and the shop is the same. Two kinds of wait ask run.holds() once they ended
// instead: one whose refusal is an outcome (caught and said, not passed on), and one whose answer
// goes back to the caller whatever the run says (a charge or a shift closed on the back-end).
class PosArea
{
public:
    PosArea(const PosArea &) = delete;
    PosArea &operator=(const PosArea &) = delete;

protected:
    using Change = StateHolder<PosState>::Change;
    using Run = StateHolder<PosState>::Run;
    // The message a re-read order is shown with (none for no message).
    using ToastOf = std::function<std::optional<QString>(const DishOrder &)>;

    // The back-end's business code for a write whose lock version was stale.
    static constexpr int kStaleLockVersion = 3;

    explicit PosArea(PosNotifier &pos)
        : m_pos(pos)
    {
    }
    ~PosArea() = default;

    PosNotifier &_pos() const { return m_pos; }
    const PosState &_state() const;
    const PosRepositories &_repositories() const;
    // The holder's one writer (StateHolder::_update) and its message.
    void _update(const Change &change, std::optional<QString> toast = std::nullopt);
    void _toast(const QString &text) { _update({}, text); }
    // A run noted now; the second also counts in `busy` while it lives ("guarded").
    Run _run() const;
    Run _busyRun() const;
    // The holder's numbered reads (StateHolder::_read, _readInto); defined in pos_notifier.h, which
    // every area's source includes.
    template<typename T>
    QCoro::Task<> _read(Guard guard, QCoro::Task<T> read, Change begin,
                        std::function<void(PosState &, const ReadAnswer<T> &)> end);
    template<typename T>
    QCoro::Task<> _readInto(Guard guard, bool PosState::*flag, T PosState::*field, QCoro::Task<T> read);
    // A write ended without a business answer; see PosNotifier::unansweredWrites().
    void _unanswered();
    // A write whose answer came but could not be read: the desk cannot tell what the write did, so
    // it goes on as without an answer (read again, say the outcome is unknown), told by the
    // error's user message where no better text is given.
    static ApiException _unreadableAnswer(const ModelReadError &error);
    // What a write ended with: its answer, or its refusal (the back-end's, or an answer the desk
    // could not read, as _unreadableAnswer tells it). Other errors pass on.
    template<typename T> struct Outcome
    {
        std::optional<T> answer;
        std::optional<ApiException> failure;
    };
    template<typename T> static QCoro::Task<Outcome<T>> _outcomeOf(QCoro::Task<T> write);

    // ---- Re-reads after a write ----------------------------------------------------------------

    // The order read again by id.
    QCoro::Task<DishOrder> _readOrder(qint64 orderId);
    // Reads the order again and makes it current, with the message when given; false when the
    // read's answer may not be written (the holder went away or the shop was switched meanwhile).
    // With ending, that run's busy part ends in the same step as the order is shown, so the
    // screens redraw once for both (the run must outlive the wait: the caller's own guard).
    QCoro::Task<bool> _showOrderAgain(qint64 orderId, std::optional<QString> toast = std::nullopt,
                                      Run *ending = nullptr);
    // The same with the message made from the order as read (none for no message).
    QCoro::Task<bool> _showOrderAgain(qint64 orderId, ToastOf toastOf, Run *ending = nullptr);
    // The order read again when it is the current one, shown when it still is once read;
    // otherwise nothing.
    QCoro::Task<> _rereadIfCurrent(qint64 orderId);
    // After the back-end refused a write on the current order: its message, and the order read
    // once more; an open order that was checked out or voided elsewhere meanwhile is no longer
    // current, and the message says why. A refusal that never reached the back-end, or one for an
    // order that is no longer current, is only said.
    QCoro::Task<> _afterRefusal(qint64 orderId, ApiException refusal);
    // Tables, then held orders.
    QCoro::Task<> _syncAfterWrite();
    // The held orders (PosNotifier::refreshHolds()).
    QCoro::Task<> _refreshHolds();

    // ---- Charges of the order: cards, coupons, points, rooms --------------------------------------

    // A charge of the order sent under the caller's run (a copy: the busy part stays with the
    // caller): once it went through, the order is read again and shown with doneText's message for
    // the answer, then the tables and held orders; after a failure see _afterFailedCharge(). The
    // answer when the charge went through (the shop may have been switched since), none when it
    // failed.
    template<typename T>
    QCoro::Task<std::optional<T>> _charge(Run run, qint64 orderId, QCoro::Task<T> request, QString unknownText,
                                          std::function<QString(const T &)> doneText);
    // After a charge failed: a refusal's message is the toast; without a business answer the charge
    // may have gone through, so it ends as a failed money write does (PosPayments).
    QCoro::Task<> _afterFailedCharge(qint64 orderId, ApiException failure, QString unknownText);

private:
    PosNotifier &m_pos;
};

template<typename T>
QCoro::Task<std::optional<T>> PosArea::_charge(Run run, qint64 orderId, QCoro::Task<T> request, QString unknownText,
                                               std::function<QString(const T &)> doneText)
{
    const Outcome<T> outcome = co_await _outcomeOf(std::move(request));
    // Asked, not waited through: the answer goes back whatever the run says, a refusal is an
    // outcome.
    if (!run.holds())
        co_return outcome.answer;
    if (outcome.failure) {
        co_await _afterFailedCharge(orderId, *outcome.failure, unknownText);
        co_return std::nullopt;
    }
    try {
        if (co_await _showOrderAgain(orderId, doneText(*outcome.answer)))
            co_await _syncAfterWrite();
    } catch (...) {
        run.failed();
    }
    co_return outcome.answer;
}

template<typename T> QCoro::Task<PosArea::Outcome<T>> PosArea::_outcomeOf(QCoro::Task<T> write)
{
    Outcome<T> outcome;
    try {
        outcome.answer = co_await std::move(write);
    } catch (const ApiException &e) {
        outcome.failure = e;
    } catch (const ModelReadError &e) {
        outcome.failure = _unreadableAnswer(e);
    }
    co_return outcome;
}
