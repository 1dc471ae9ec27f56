#pragma once

#include "data/models/kds_board.h"
#include "state/kds_state.h"
#include "state/request_serial.h"
#include "state/state_holder.h"

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

class CanteenOrderRepository;
class PickupVoice;
class VoicePreference;

// The one owner of KdsState: reads the kitchen board of the current tab, reads the badge counts,
// sends the three kitchen actions (one more cup of a line, a line handed out, a whole order
// handed out), re-reads the board after each, and calls the pickup number aloud once the action's
// busy id is released.
//
// One line action at a time (busyItemId) and one whole-order pickup at a time (busyOrderId); a
// second tap while one runs is ignored. Board reads are numbered: only the latest one writes, so an
// answer for the tab the cashier has left (or one overtaken by a later read) is dropped. A failed
// action shows the back-end's message, re-reads the board and speaks nothing.
class KdsNotifier : public StateHolder<KdsState>
{
    Q_OBJECT
    Q_PROPERTY(qint64 todoOrderCount READ todoOrderCount NOTIFY stateChanged)

public:
    KdsNotifier(CanteenOrderRepository *orders, PickupVoice *voice, VoicePreference *preference,
                QObject *parent = nullptr);

    qint64 todoOrderCount() const { return m_state.todoOrderCount; }
    // A board read is in flight (a loop's next read waits for it).
    bool reading() const { return m_reads > 0; }

    // Reads the board of the current tab; a failure shows its message and keeps the old board.
    QCoro::Task<> refresh();
    // Reads the "todo" board only for its two counts; failures are silent.
    QCoro::Task<> refreshBadge();
    // Switches the tab and reads its board; the old board stays until the answer replaces it.
    QCoro::Task<> applyScope(KdsScope scope);
    QCoro::Task<> incrementItem(KdsItem item);
    QCoro::Task<> pickUpItem(KdsItem item);
    QCoro::Task<> pickUpOrder(KdsOrder order);
    // Switches the calls on or off and stores the choice (a storage failure is ignored).
    QCoro::Task<> toggleVoice();
    // Reads the stored choice; a failure leaves the switch as it is.
    QCoro::Task<> loadVoicePreference();

private:
    // What a kitchen action came back with: the number to call (none after a failure) and the
    // message.
    struct KdsCall
    {
        QString pickupNo;
        QString toast;
    };
    QCoro::Task<> _itemAction(KdsItem item, bool increment);
    QCoro::Task<KdsCall> _sendItem(KdsItem item, bool increment);
    QCoro::Task<KdsCall> _sendOrder(KdsOrder order);
    // Shows the action's message, re-reads the board, releases the busy id, then calls the number.
    QCoro::Task<> _settle(Run &run, QCoro::Task<KdsCall> call);
    QCoro::Task<> _announce(QString pickupNo);

    CanteenOrderRepository *m_orders;
    QPointer<PickupVoice> m_voice;
    QPointer<VoicePreference> m_preference;
    RequestSerial m_boardReads;
    int m_reads = 0;
};

// Registry entry of the kitchen board's holder; one per signed-in session.
KdsNotifier *kdsProvider();
