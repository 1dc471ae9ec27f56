#pragma once

#include "data/models/dish_order.h"
#include "state/pos_area.h"
#include "state/pos_state.h"
#include "state/state_holder.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ClockTimer;
class PosLines;
class PosMembers;
class PosOrders;
class PosPayments;
class PosRooms;
class PosShift;
class PosTables;

// The owner of the cashier's workbench: the only writer of its PosState. Screens read state() and
// call the operations, which live by area in classes of their own (pos_<area>.h, on PosArea) that
// the holder makes and owns: pos->tables().openTable(...), pos->payments().pay(...). A screen
// includes the headers of the areas it calls. The operations call the repositories and write the
// state through the holder:
//
// - Every change goes through _update(), which applies it to the state as it is at that moment
//   and emits stateChanged() once; after every wait an operation works on the current state and
//   changes only its own fields. A message is raised (toastRaised) after its change is committed.
// - Operations that talk to the back-end hold a Run on `busy` while they run (state_holder.h):
//   `busy` is on while any of them runs (nested and overlapping ones counted), an ApiException
//   becomes the toast, other errors pass. They are "guarded".
// - The holder belongs to one signed-in session (posProvider() is session-scoped) and to one shop:
//   reloadForContextChange() moves its context on. Every coroutine notes a Run when it starts and
//   waits through it (`co_await run(task)`), so a late answer for a dropped holder, or one asked
//   for before a switch of shop, writes nowhere (its error message included).
class PosNotifier : public StateHolder<PosState>
{
    Q_OBJECT
    Q_PROPERTY(PosState state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool booting READ booting NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    // `busy` as the screens draw it: on once the flag has stayed on for busyShowDelay, off with the
    // flag at once. A write answered sooner never dims or greys anything, so a quick tap does not
    // flicker; the controls still act by `busy` itself and take no tap meanwhile.
    Q_PROPERTY(bool busyShown READ busyShown NOTIFY busyShownChanged)
    // The pending message, "" when there is none.
    Q_PROPERTY(QString toast READ toastText NOTIFY stateChanged)

public:
    static constexpr std::chrono::milliseconds busyShowDelay{200};

    // Starts the start-up load as soon as the current step of the event loop has finished, so
    // the state exists (booting) before the first answer writes to it.
    explicit PosNotifier(PosRepositories repositories, QObject *parent = nullptr);
    ~PosNotifier() override;

    bool booting() const { return m_state.booting; }
    bool busy() const { return m_state.busy; }
    bool busyShown() const { return m_busyShown; }
    QString toastText() const { return m_state.toast.value_or(QString()); }

    // ---- The operations, by area ------------------------------------------------------------

    PosTables &tables() { return *m_tables; }
    PosLines &lines() { return *m_lines; }
    PosOrders &orders() { return *m_orders; }
    PosPayments &payments() { return *m_payments; }
    PosMembers &members() { return *m_members; }
    PosRooms &rooms() { return *m_rooms; }
    PosShift &shift() { return *m_shift; }

    // ---- Start-up, reloads and the one-shot message -------------------------------------------

    // The start-up load: table and dish categories, tables, dishes and shop features at once,
    // each written as it arrives; then the held orders. Also the page's refresh-all.
    QCoro::Task<> boot();
    // Back to the initial state at once (a change of shop or sub-shop), then boot().
    QCoro::Task<> reloadForContextChange();
    // The orders that still need the cashier into `holds`: open ones (pending, confirmed) and
    // paid ones waiting for 结账 (checkouted), but for delivery orders, which the takeout list
    // serves; the first 100 the back-end returns. Guarded.
    QCoro::Task<> refreshHolds();
    // Counts the writes that ended without a business answer (a dropped or cut connection, a
    // time-out, an unreadable or empty body, a gateway's page): a sheet that notes the count before
    // its write knows afterwards whether the write may have gone through unseen.
    quint64 unansweredWrites() const { return m_unansweredWrites; }
    // The order read again by id (current or not); when it is the current order, it is shown.
    // None when the read failed or its answer may not be written.
    QCoro::Task<std::optional<DishOrder>> readOrderAgain(qint64 orderId);

signals:
    void busyShownChanged();

private:
    // The areas write through the holder (pos_area.h).
    friend class PosArea;

    // One of the start-up loads: read through the boot's run, then apply as soon as it arrives,
    // unless the holder went away or the shop was switched meanwhile. A back-end error adds its
    // message while the run holds.
    template<typename T>
    QCoro::Task<> _load(QCoro::Task<T> read, std::function<void(PosState &, T)> apply, Guard run, QStringList *errors);
    // Follows `busy` into busyShown: on after the delay, off at once.
    void _followBusy();
    void _showBusy(bool shown);

    PosRepositories m_repositories;
    // On the app clock, so a test moves it past the delay instead of waiting.
    ClockTimer *m_busyDelay = nullptr;
    bool m_busyShown = false;
    quint64 m_unansweredWrites = 0;
    std::unique_ptr<PosTables> m_tables;
    std::unique_ptr<PosLines> m_lines;
    std::unique_ptr<PosOrders> m_orders;
    std::unique_ptr<PosPayments> m_payments;
    std::unique_ptr<PosMembers> m_members;
    std::unique_ptr<PosRooms> m_rooms;
    std::unique_ptr<PosShift> m_shift;
};

template<typename T>
QCoro::Task<> PosArea::_read(Guard guard, QCoro::Task<T> read, Change begin,
                             std::function<void(PosState &, const ReadAnswer<T> &)> end)
{
    return m_pos._read<T>(std::move(guard), std::move(read), std::move(begin), std::move(end));
}

template<typename T>
QCoro::Task<> PosArea::_readInto(Guard guard, bool PosState::*flag, T PosState::*field, QCoro::Task<T> read)
{
    return m_pos._readInto<T>(std::move(guard), flag, field, std::move(read));
}

// Registry entry of the workbench: one PosNotifier per signed-in session over the repository
// entries. A new session gets a new holder, which starts from the initial state and loads anew.
PosNotifier *posProvider();
