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
    // The shop, sub-shop and account now working, and whether it wants the cashier's attention.
    Q_PROPERTY(QString contextLabel READ contextLabel NOTIFY sessionChanged)
    Q_PROPERTY(bool contextNeedsAttention READ contextNeedsAttention NOTIFY sessionChanged)
    // The "更多" menu's full-screen entry names what a tap does.
    Q_PROPERTY(QString fullscreenText READ fullscreenText NOTIFY fullscreenChanged)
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
    QString contextLabel() const;
    bool contextNeedsAttention() const;
    QString fullscreenText() const;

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
    // A line's buttons, by the line's id in the current order. Nothing while the workbench is
    // busy: a second tap must not start a second write on the same order.
    Q_INVOKABLE void changeQuantity(qint64 itemId, int change);
    Q_INVOKABLE void removeItem(qint64 itemId);
    Q_INVOKABLE void cancelItem(qint64 itemId);
    Q_INVOKABLE void reprintKitchenItem(qint64 itemId);
    // The offline banner saw the network come back.
    Q_INVOKABLE void networkRestored();
    // A control of the order pane or the top bar by its key ("confirm", "voidOrder", ...); keys
    // whose flows come with later screens do nothing.
    Q_INVOKABLE void trigger(const QString &key);
    Q_INVOKABLE void toggleFullscreen();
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

    // True when the account has the key; otherwise the refusal in the snack bar, and false.
    bool _can(const QString &key);
    QCoro::Task<bool> _ask(QString title, QString message, ConfirmOptions options = {});

    // The top bar's label of the session's context, and whether it is red.
    static QString contextLabelOf(const SessionState &state);
    static bool needsAttention(const SessionState &state);

signals:
    void shownChanged();
    void stateChanged();
    void sessionChanged();
    void fullscreenChanged();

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
    bool m_shown = true;
    Qt::ApplicationState m_appState = Qt::ApplicationActive;
};
