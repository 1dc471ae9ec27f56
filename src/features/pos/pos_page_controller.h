#pragma once

#include "data/models/dining_table.h"
#include "data/models/dish.h"
#include "data/models/dish_order.h"
#include "data/models/dish_order_item.h"
#include "state/session.h"
#include "ui/confirm_dialog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>

class PosNotifier;
class SnackBarService;
class TopBarFlows;

// The cashier's workbench page: the flows behind its controls. A flow checks a permission where
// one is needed, asks or opens a dialog through the dialog service, calls the workbench (or the
// session for the shop context and sign-out) and decides on the result. The page's QML forwards
// taps to the invokables; each starts the flow's coroutine, which nobody waits for. Tests call
// the coroutines and answer the dialogs with a script.
//
// "Shown" is the page's life: the controller goes with the page, and the page sets `shown` false
// when it leaves the screen. After every wait a flow stops unless the page is still shown.
//
// It also relays the workbench's one-shot message into the snack bar, and on the application's
// resume re-reads the tables and the held orders.
class PosPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool booting READ booting NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    // The held orders, for the top bar's badge.
    Q_PROPERTY(int holdsCount READ holdsCount NOTIFY stateChanged)
public:
    static constexpr std::chrono::milliseconds restoredNoticeDuration{4000};

    // Over the registry's workbench and session, and the window's snack bar.
    explicit PosPageController(QObject *parent = nullptr);
    PosPageController(PosNotifier *pos, SessionNotifier *session, SnackBarService *snackBar, QObject *parent = nullptr);
    ~PosPageController() override;

    bool shown() const { return m_shown; }
    void setShown(bool shown);
    bool booting() const;
    bool busy() const;
    int holdsCount() const;

    // ---- What the panes and the top bar call -------------------------------------------------

    Q_INVOKABLE void tapTable(qint64 tableId);
    Q_INVOKABLE void tapDish(qint64 dishId);
    Q_INVOKABLE void openPickup();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void editInfo();
    Q_INVOKABLE void switchTable();
    Q_INVOKABLE void voidOrder();
    Q_INVOKABLE void checkout();
    Q_INVOKABLE void printOrder();
    Q_INVOKABLE void printLabel();
    Q_INVOKABLE void closeOrder();
    Q_INVOKABLE void refreshAll();
    Q_INVOKABLE void logout();
    Q_INVOKABLE void openHolds();
    Q_INVOKABLE void switchContext();
    // A line's buttons, by the line's id in the current order. Nothing while the workbench is
    // busy: a second tap must not start a second write on the same order.
    Q_INVOKABLE void changeQuantity(qint64 itemId, int change);
    Q_INVOKABLE void removeItem(qint64 itemId);
    Q_INVOKABLE void cancelItem(qint64 itemId);
    Q_INVOKABLE void reprintKitchenItem(qint64 itemId);
    // The offline banner saw the network come back.
    Q_INVOKABLE void networkRestored();
    // A control of the order pane or the top bar by its key ("confirm", "voidOrder", "holds",
    // ...); keys whose flows come with later screens do nothing.
    Q_INVOKABLE void trigger(const QString &key);
    // The application came to the foreground again.
    Q_INVOKABLE void resumed();

    // ---- The flows ----------------------------------------------------------------------------

    QCoro::Task<> _onTapTable(DiningTable table);
    QCoro::Task<> _resolveTableConflict(DiningTable table);
    // Asks for the sub-shop before an order is opened in a shop with several and none chosen.
    QCoro::Task<bool> _ensureSubShopSelected();
    QCoro::Task<> _openPickup();
    QCoro::Task<> _onTapDish(Dish dish);
    QCoro::Task<> _confirm();
    QCoro::Task<> _editInfo();
    QCoro::Task<> _switchTable();
    QCoro::Task<> _voidOrder();
    QCoro::Task<> _cancelItem(DishOrderItem item);
    QCoro::Task<> _checkout();
    QCoro::Task<> _logout();
    QCoro::Task<> _refreshAll();
    QCoro::Task<> _onNetworkRestored();
    // The held-orders box and the shop switch, run by the top bar's flows.
    QCoro::Task<> _openHolds();
    QCoro::Task<> _switchContext();

    // ---- Taking money and the order's features (pos_page_payments.cpp) ----------------------

    // "收款": the pay sheet, then a manual payment, the scanner-gun sheet or the QR loop; after a
    // payment the workbench checks out by itself when the shop wants it and nothing is owed.
    QCoro::Task<> _pay();
    QCoro::Task<> _payByScan(double amount);
    QCoro::Task<> _payByQrCode(double amount);
    QCoro::Task<> _payRecords();
    QCoro::Task<> _refund();
    QCoro::Task<> _orderDiscount();
    // Starts the flow of a payment key ("pay", "payRecords", "refund", "orderDiscount"); false
    // for any other key.
    bool _triggerPayment(const QString &key);

    // True when the account has the key; otherwise the refusal in the snack bar, and false.
    bool _can(const QString &key);
    QCoro::Task<bool> _ask(QString title, QString message, ConfirmOptions options = {});

signals:
    void shownChanged();
    void stateChanged();

private:
    // Alive and on the screen.
    static bool _still(const QPointer<PosPageController> &self) { return self && self->m_shown; }
    void _say(const QString &text);
    void _relayToast(const QString &text);
    void _onApplicationState(Qt::ApplicationState state);
    std::optional<DishOrderItem> _item(qint64 itemId) const;
    QCoro::Task<> _openTable(DiningTable target, bool forceNew);

    QPointer<PosNotifier> m_pos;
    QPointer<SessionNotifier> m_session;
    QPointer<SnackBarService> m_snackBar;
    TopBarFlows *m_topBarFlows = nullptr;
    bool m_shown = true;
    Qt::ApplicationState m_appState = Qt::ApplicationActive;
};
