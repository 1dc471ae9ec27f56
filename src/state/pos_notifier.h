#pragma once

#include "data/models/canteen_member.h"
#include "data/models/dining_table.h"
#include "data/models/dish.h"
#include "data/models/dish_combo.h"
#include "data/models/dish_order.h"
#include "data/models/dish_order_item.h"
#include "data/models/payment_results.h"
#include "data/models/room_option.h"
#include "data/models/settlement_summary.h"
#include "state/pos_state.h"
#include "state/request_serial.h"
#include "state/state_holder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ApiException;
struct PendingPayment;
class SessionStore;
class CanteenFeatureRepository;
class CanteenOrderRepository;
class CanteenRepository;
class CanteenSettlementRepository;
class ConsumptionCardRepository;

// ---- Results the page's handlers branch on -------------------------------------------------

// What probing a tapped table found.
struct TableProbe
{
    // The table's active order was read without a back-end error.
    bool ok = false;
    // The table's active order (pending, confirmed or checked out), read in full.
    std::optional<DishOrder> activeOrder;
    // The table was listed free and yet an active order exists.
    bool listedFree = false;
    // The table's row in the table list as reloaded by the probe (current lock version); none
    // when the table is no longer listed.
    std::optional<DiningTable> freshTable;
    std::optional<qint64> occupiedMinutes;
};

enum class OpenTableOutcome {
    opened,
    // The table already has an order (business code 2); nothing is shown.
    tableOccupied,
    // The table's lock version was stale (business code 3); the tables were reloaded.
    tableStale,
    // Any other back-end error; its message is the toast.
    failed,
};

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

// What the desk found of the current order's earlier WeChat payments before a new payment.
struct PendingPaymentCheck
{
    // A new payment may be taken at once.
    bool proceed = true;
    // A QR code of the order may still be paid: take a new payment only once the cashier says so.
    bool askFirst = false;
    // What was found, in the cashier's words ("" when nothing was pending); also the toast,
    // except where the cashier is asked.
    QString said;
};

// The owner of the cashier's workbench: the only writer of its PosState and the one place where
// every cashier operation is carried out. Screens read state() and call the operations; the
// operations call the repositories and write the state.
//
// - Every change goes through _update(), which applies it to the state as it is at that moment
//   and emits stateChanged() once; after every wait an operation works on the current state and
//   changes only its own fields. A message is raised (toastRaised) after its change is committed.
// - Operations that talk to the back-end hold a Run on `busy` while they run (state_holder.h):
//   `busy` is on while any of them runs (nested and overlapping ones counted), an ApiException
//   becomes the toast, other errors pass. They are "guarded".
// - The holder belongs to one signed-in session (posProvider() is session-scoped) and to one shop:
//   reloadForContextChange() moves its context on. Every coroutine notes a Run when it starts and
//   checks it after each wait, so a late answer for a dropped holder, or one asked for before a
//   switch of shop, writes nowhere (its error message included).
class PosNotifier : public StateHolder<PosState>
{
    Q_OBJECT
    Q_PROPERTY(PosState state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool booting READ booting NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    // The pending message, "" when there is none.
    Q_PROPERTY(QString toast READ toastText NOTIFY stateChanged)

public:
    // Starts the start-up load as soon as the current step of the event loop has finished, so
    // the state exists (booting) before the first answer writes to it.
    explicit PosNotifier(PosRepositories repositories, QObject *parent = nullptr);
    ~PosNotifier() override;

    bool booting() const { return m_state.booting; }
    bool busy() const { return m_state.busy; }
    QString toastText() const { return m_state.toast.value_or(QString()); }

    // ---- Start-up, reloads and the one-shot message (pos_notifier.cpp) ----------------------

    // The start-up load: table and dish categories, tables, dishes and shop features at once,
    // each written as it arrives; then the held orders. Also the page's refresh-all.
    QCoro::Task<> boot();
    // Back to the initial state at once (a change of shop or sub-shop), then boot().
    QCoro::Task<> reloadForContextChange();
    // The open orders (pending, confirmed; first 100) into `holds`. Guarded.
    QCoro::Task<> refreshHolds();
    // Clears the message; with none there, changes nothing.
    Q_INVOKABLE void clearToast() { StateHolder::clearToast(); }
    // Counts the writes that ended without a business answer (a dropped or cut connection, a
    // time-out, an unreadable or empty body, a gateway's page): a sheet that notes the count before
    // its write knows afterwards whether the write may have gone through unseen.
    quint64 unansweredWrites() const { return m_unansweredWrites; }
    // The order read again by id (current or not); when it is the current order, it is shown.
    // None when the read failed or its answer may not be written.
    QCoro::Task<std::optional<DishOrder>> readOrderAgain(qint64 orderId);

    // ---- Tables and opening orders (pos_notifier_tables.cpp) --------------------------------

    // The tables of the selected category (all when none). Guarded.
    QCoro::Task<> refreshTables();
    // Selects a table category (none = all) and reloads the tables.
    QCoro::Task<> filterTablesByCategory(std::optional<qint64> categoryId);
    // Reads the tapped table's active order in full and reloads the tables. Never changes `order`.
    QCoro::Task<TableProbe> probeTable(DiningTable table);
    // Makes the given order current (continuing a table in use). Sends nothing.
    void adoptTableOrder(const DishOrder &order);
    // Opens an order on the table with its lock version; forceNew opens a further order on a table
    // in use (no lock version then).
    QCoro::Task<OpenTableOutcome> openTable(DiningTable table, int peopleCount, QString remark, bool forceNew);
    // Opens a takeaway order; none after a back-end error (its message is the toast).
    QCoro::Task<std::optional<DishOrder>> openPickup(QString remark = QString());
    // Opens (or switches to) the room's room-service order; false after a back-end error.
    QCoro::Task<bool> startRoomService(QString remark, RoomOption room);
    // Moves the current order to another table. Nothing without a current order.
    QCoro::Task<> switchTable(DiningTable target);

    // ---- Order lines and dishes (pos_notifier_lines.cpp) ------------------------------------

    // Adds one portion of the dish to the current order, opening a takeaway order first when none
    // is current. Refused with a message when the order does not take dishes.
    QCoro::Task<> addDish(Dish dish, QList<qint64> attributeValueIds = {}, QList<ComboSelection> comboSelections = {});
    // +1 adds the same dish with the same choices; -1 deletes the line and adds it back with one
    // less (or only deletes it at 1).
    QCoro::Task<> changeQuantity(DishOrderItem item, int change);
    QCoro::Task<> removeItem(DishOrderItem item);
    // "退菜": a return on a checked-out order, a cancellation otherwise.
    QCoro::Task<> cancelItem(DishOrderItem item);
    QCoro::Task<> reprintKitchenItem(DishOrderItem item);
    // Flips the dish's sold-out mark on the back-end and in the local catalogue.
    QCoro::Task<> toggleSoldOut(Dish dish);
    // The dish search as typed (trimmed when the catalogue is filtered). Sends nothing.
    Q_INVOKABLE void searchDishes(const QString &text);
    // The highlighted dish category; it filters nothing. Sends nothing.
    void filterDishesByCategory(std::optional<qint64> categoryId);

    // ---- Order actions and held orders (pos_notifier_orders.cpp) ----------------------------

    // Diner count and remark of the current order, with its lock version.
    QCoro::Task<> updateOrderInfo(int peopleCount, QString remark);
    // Sends the current order to the kitchen.
    QCoro::Task<> confirmOrder();
    QCoro::Task<> printOrder();
    QCoro::Task<> printLabel();
    // Checks the current order out, reloads tables and held orders, then clears `order`.
    QCoro::Task<> checkout();
    // Checks out when the shop checks out automatically and nothing is owed (or the order is
    // charged to a room).
    QCoro::Task<> autoCheckoutIfSettled();
    // True when the order was voided.
    QCoro::Task<bool> voidOrder(qint64 orderId);
    // Reopens a checked-out order and makes it the current one, read again; true when the
    // back-end took it.
    QCoro::Task<bool> returnToOrder(qint64 orderId);
    // Puts the current order aside (it stays open on the back-end). Sends nothing.
    Q_INVOKABLE void closeOrder();
    // Makes a held order current, read again from the back-end.
    QCoro::Task<> pickUpHold(DishOrder hold);

    // ---- Payments and money adjustments (pos_notifier_payments.cpp) -------------------------

    // A manual payment on the current order (amount in yuan). Refused with a message when the
    // order's status takes no money.
    QCoro::Task<> pay(QString methodKey, double amount);
    // The scanner-gun WeChat payment; the attempt holds the answer or the reason there is none.
    // Not guarded, shows nothing.
    QCoro::Task<ScanPayAttempt> scanPay(QString authCode, double amount);
    // The scanner-gun payment's status; a back-end error reads as "pending". Not guarded.
    QCoro::Task<ScanPayResult> queryScanPay(qint64 payRecordId);
    // The back-end's answer to the cancel, none when it was not sent or failed (its message is the
    // toast). The answer can still say "success": the customer paid before the cancel, and the
    // order and held orders are then read again. Not guarded.
    QCoro::Task<std::optional<ScanPayResult>> cancelScanPay(qint64 payRecordId);
    // Starts a QR payment; none when refused or after a back-end error.
    QCoro::Task<std::optional<WechatScanPay>> startWechatScanPay(double amount);
    // The QR payment's status; a back-end error reads as "pending". Not guarded.
    QCoro::Task<WechatScanPayStatus> queryWechatScanPay(qint64 payRecordId);
    // The same read, none when it failed (nothing is known of the payment then). Not guarded.
    QCoro::Task<std::optional<WechatScanPayStatus>> readWechatScanPay(qint64 payRecordId);
    // Revokes one payment record of an order (current or not); true when revoked.
    QCoro::Task<bool> deletePayRecord(qint64 orderId, qint64 payRecordId);
    // Whole-order discount "amount" or "percent" with its value; none for both removes it.
    QCoro::Task<bool> applyOrderDiscount(std::optional<QString> type = std::nullopt,
                                         std::optional<double> value = std::nullopt);
    // Round-off "yuan" or "jiao"; none removes it.
    QCoro::Task<bool> applyRoundOff(std::optional<QString> mode);
    // Refunds an amount of an order (current or not); none when refused or after an error.
    QCoro::Task<std::optional<RefundResult>> refundOrder(qint64 orderId, double amount);
    // The message that says where a refund went.
    static QString refundToast(const RefundResult &result);
    // Before a new payment on the current order: asks after each of its WeChat payments whose
    // outcome the desk has not learnt (one still waiting is cancelled), reads the order again when
    // one was paid or cannot be read, and says what it found. Guarded.
    QCoro::Task<PendingPaymentCheck> checkPendingPayments();

    // ---- Members, cards, coupons, points, rooms and vouchers (pos_notifier_members.cpp) -----

    // The member pickers' search into `members` (searchingMembers while it reads).
    QCoro::Task<> searchMembers(QString text);
    // Attaches the member to the current order; the search results are emptied.
    QCoro::Task<> attachMember(CanteenMember member);
    QCoro::Task<> detachMember();
    // A member's consumption cards into `cardResult` (queryingCards while it reads).
    QCoro::Task<> searchCards(QString phone);
    Q_INVOKABLE void clearCardResult();
    // Charges a card for the current order; the amount only for cards charged by amount.
    QCoro::Task<bool> chargeCard(std::optional<double> amount, UserCardOption card, QString phone);
    // Checks a coupon against what the order owes, without using it.
    QCoro::Task<std::optional<CouponPreview>> verifyCoupon(QString code);
    QCoro::Task<bool> redeemCoupon(qint64 couponId);
    // Points to deduct on the current order; 0 cancels an earlier deduction.
    QCoro::Task<std::optional<PointsDeductionResult>> deductPoints(qint64 points);
    // Coupon templates of the grant sheet into `couponTemplates`.
    QCoro::Task<> loadCouponTemplates();
    // Grants a coupon to the members; the back-end's words, none when refused or failed.
    QCoro::Task<std::optional<QString>> batchSendCoupon(qint64 templateId, QList<qint64> memberIds);
    // Looks a voucher code up (with or without a current order).
    QCoro::Task<std::optional<RedemptionPreview>> lookupVoucher(QString code, QString source);
    // Redeems a looked-up voucher; an order it creates becomes the current one.
    QCoro::Task<bool> redeemVoucher(RedemptionPreview preview, std::optional<qint64> tableId);
    // Hotel room bookings into `rooms` (loadingRooms while it reads).
    QCoro::Task<> refreshRooms();
    // Charges the current order to a room booking.
    QCoro::Task<bool> roomCharge(RoomOption room, double amount);

    // ---- Shift and daily report (pos_notifier_shift.cpp) ------------------------------------

    // The cashier's current shift into `shiftInfo` (loadingShift while it reads).
    QCoro::Task<> loadShift();
    // Opens a shift with the float in the drawer; true once opened.
    QCoro::Task<bool> openShift(std::optional<QString> notes, double openingCash);
    // Hands the shift over; the closed shift with its figures, none after a back-end error.
    QCoro::Task<std::optional<CurrentShift>> closeShift(std::optional<QString> notes, qint64 shiftId,
                                                        double countedCash);
    // The current shift read again into `shiftInfo` after an opening or closing that failed; false
    // when the read failed (shiftInfo then stays, and nothing is said) or may not be written.
    QCoro::Task<bool> readShiftAgain();
    // A shift handed over today as the back-end's daily report lists it; none when it is not
    // listed or the report cannot be read.
    QCoro::Task<std::optional<ShiftRecord>> closedShift(qint64 shiftId);
    // The daily report of a day (year-month-day), none for the back-end's current day.
    QCoro::Task<> loadDailyReport(std::optional<QString> date = std::nullopt);

private:
    // The back-end's business code for a write whose lock version was stale.
    static constexpr int kStaleLockVersion = 3;

    // The message a re-read order is shown with (none for no message).
    using ToastOf = std::function<std::optional<QString>(const DishOrder &)>;

    void _toast(const QString &text) { _update({}, text); }

    // Tables, then held orders.
    QCoro::Task<> _syncAfterWrite();
    // The order read again by id.
    QCoro::Task<DishOrder> _readOrder(qint64 orderId);
    // Reads the order again and makes it current, with the message when given; false when the
    // read's answer may not be written (the holder went away or the shop was switched meanwhile).
    QCoro::Task<bool> _showOrderAgain(qint64 orderId, std::optional<QString> toast = std::nullopt);
    // The same with the message made from the order as read (none for no message).
    QCoro::Task<bool> _showOrderAgain(qint64 orderId, ToastOf toastOf);
    // The order read again when it is the current one, shown when it still is once read;
    // otherwise nothing.
    QCoro::Task<> _rereadIfCurrent(qint64 orderId);
    // After the back-end refused a write on the current order: its message, and the order read
    // once more; an open order that was checked out or voided elsewhere meanwhile is no longer
    // current, and the message says why. A refusal that never reached the back-end, or one for an
    // order that is no longer current, is only said.
    QCoro::Task<> _afterRefusal(qint64 orderId, ApiException refusal);
    // Sends one print request for the current order and says so.
    QCoro::Task<> _print(QCoro::Task<> (CanteenOrderRepository::*send)(qint64), QString done);

    // Payments: the answer to a WeChat payment request on the order; once it says paid, the order
    // and the held orders are read again. An ApiException of the request passes on.
    template<typename Answer> QCoro::Task<Answer> _paymentAnswer(qint64 orderId, QCoro::Task<Answer> request);
    // After a money write failed: nothing more when it was never sent; otherwise the order is read
    // again (when it is still current) and shown with the refusal's message, or with unknownText
    // when no business answer came back.
    QCoro::Task<> _afterFailedWrite(qint64 orderId, ApiException failure, QString unknownText);
    // A refund or a revoked payment sent under the guard: once it went through, the order is read
    // again when it is still the current one, doneText's message for the answer is shown and the
    // held orders are read again; after a failure see _afterFailedWrite(). The answer when the write
    // went through (the shop may have been switched since), none when it failed.
    template<typename T>
    QCoro::Task<std::optional<T>> _moneyWrite(const Run &guard, qint64 orderId, QCoro::Task<T> request,
                                              QString unknownText, std::function<QString(const T &)> doneText);
    // An order setting (discount, round-off) sent under the guard; once it went through the order
    // is read again and shown with said's message. False after a back-end error (its message is
    // the toast) or when the answer may not be written.
    QCoro::Task<bool> _orderSetting(const Run &guard, qint64 orderId, QCoro::Task<> request, ToastOf said);
    // After a card, coupon, points or room charge failed: a refusal's message is the toast; without
    // a business answer the charge may have gone through, so it ends as _afterFailedWrite does.
    QCoro::Task<> _afterFailedCharge(qint64 orderId, ApiException failure, QString unknownText);
    // A charge of the order sent under the guard: once it went through, the order is read again
    // and shown with doneText's message for the answer; after a failure see _afterFailedCharge().
    // The answer when the charge went through (the shop may have been switched since), none when
    // it failed.
    template<typename T>
    QCoro::Task<std::optional<T>> _charge(const Run &guard, qint64 orderId, QCoro::Task<T> request, QString unknownText,
                                          std::function<QString(const T &)> doneText);
    // The order read again when it is the current one, with the message either way; false when
    // the read failed (its message is then not shown).
    QCoro::Task<bool> _rereadWithMessage(qint64 orderId, std::optional<QString> toast);
    // Notes and drops WeChat payments whose outcome is not known (storage failures are logged).
    QCoro::Task<> _rememberPayment(PendingPayment payment);
    QCoro::Task<> _forgetPayment(qint64 orderId, qint64 payRecordId);
    // A payment status read by a poll: a paid or free payment is no longer noted; one the desk
    // cannot read is logged (under what).
    QCoro::Task<> _noteStatus(qint64 orderId, qint64 payRecordId, QString status, const char *what);
    // One noted payment of the current order looked after; see checkPendingPayments().
    QCoro::Task<PendingPaymentCheck> _settlePending(PendingPayment payment);

    // One of the start-up loads: read, then apply as soon as it arrives, unless the holder went
    // away or the shop was switched meanwhile. A back-end error adds its message.
    template<typename T>
    QCoro::Task<> _load(QCoro::Task<T> read, std::function<void(PosState &, T)> apply, Run context,
                        QStringList *errors);

    // A write ended without a business answer; see unansweredWrites().
    void _unanswered() { ++m_unansweredWrites; }

    PosRepositories m_repositories;
    quint64 m_unansweredWrites = 0;
    // Numbers the member searches; only the latest one's answer is written.
    RequestSerial m_memberSearches;
    // Numbers the card holder searches likewise.
    RequestSerial m_cardSearches;
    // Numbers the daily-report reads: only the latest one's answer is shown.
    RequestSerial m_reportReads;
};

// Registry entry of the workbench: one PosNotifier per signed-in session over the repository
// entries. A new session gets a new holder, which starts from the initial state and loads anew.
PosNotifier *posProvider();
