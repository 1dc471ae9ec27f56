#pragma once

#include "data/models/kds_board.h"
#include "features/kitchen/kds_order_list.h"
#include "state/kds_state.h"
#include "ui/sheet_type.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class Clock;
class ClockTimer;
class KdsNotifier;
class SessionNotifier;

// The kitchen board sheet: the two tabs, the order cards with their lines, the per-cup and
// whole-order buttons, the voice switch, and the 15 s re-read while the sheet is open. Every text,
// flag and tone a card shows is a row value made here; the QML only lays them out.
//
// The loop has one tick() on the app clock. A tick reads the board only when no kitchen action
// runs and no board read is still out, so a slow back-end never has reads piling up; close()
// stops it. The buttons need "dish_order_item.update": without it each shows "（无权限）" and a
// tap says why in the snack bar, sending nothing.
class KdsSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showKdsSheet")
    CANTEEN_SHEET("KdsSheet")
    Q_PROPERTY(QString title READ title CONSTANT)
    // The red text beside the title.
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    // Chips as {label, scope}, in order.
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(Tab scope READ scope NOTIFY changed)
    Q_PROPERTY(QString hintText READ hintText NOTIFY changed)
    Q_PROPERTY(bool voiceOn READ voiceOn NOTIFY changed)
    Q_PROPERTY(QString voiceText READ voiceText NOTIFY changed)
    Q_PROPERTY(QString voiceIcon READ voiceIcon NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool blank READ blank NOTIFY changed)
    Q_PROPERTY(QString blankText READ blankText NOTIFY changed)
    // One card per order of the board, in the back-end's order (KdsOrderRow's fields are the roles).
    Q_PROPERTY(KdsOrderList *orders READ orders CONSTANT)
    Q_PROPERTY(bool canOperate READ canOperate NOTIFY changed)
    Q_PROPERTY(QString lockReason READ lockReason CONSTANT)
    // The height the sheet is shown in; the list's height follows it.
    Q_PROPERTY(double screenHeight READ screenHeight WRITE setScreenHeight NOTIFY screenHeightChanged)
    Q_PROPERTY(double listHeight READ listHeight NOTIFY screenHeightChanged)

public:
    // The board's tabs, as the chips show them.
    enum Tab {
        Todo = int(KdsScope::Todo),
        Done = int(KdsScope::Done),
    };
    Q_ENUM(Tab)

    static constexpr int kRefreshIntervalMs = 15000;
    static constexpr auto kOperateKey = "dish_order_item.update";

    // The loop starts at once; start() reads the voice switch and the board. clock: null for the
    // desk's own.
    KdsSheetModel(KdsNotifier *kds, SessionNotifier *session, Clock *clock = nullptr, QObject *parent = nullptr);
    ~KdsSheetModel() override;

    QString title() const { return QStringLiteral("出餐看板"); }
    QString summaryText() const;
    QVariantList tabs() const;
    Tab scope() const;
    QString hintText() const;
    bool voiceOn() const;
    QString voiceText() const;
    QString voiceIcon() const;
    bool loading() const;
    bool blank() const;
    QString blankText() const;
    KdsOrderList *orders() { return &m_orders; }
    bool canOperate() const;
    QString lockReason() const;

    // "全部已出餐" below one order, else "<orders> 单 · <portions> 份待出餐".
    static QString summaryFor(qint64 orders, qint64 portions);
    // 0.66 of the screen height, within 260 and 640.
    static double listHeightFor(double screenHeight);
    double screenHeight() const { return m_screenHeight; }
    void setScreenHeight(double height);
    double listHeight() const { return listHeightFor(m_screenHeight); }
    // A card, as the current tab, the expanded cards and the action in flight show it.
    KdsOrderRow orderRow(const KdsOrder &order) const;
    KdsLineRow lineRow(const KdsOrder &order, const KdsItem &item) const;

    bool running() const;

    // Reads the voice switch and, without waiting for it, the board (once; showKdsSheet calls it
    // right after the sheet is asked for).
    Q_INVOKABLE void start();
    Q_INVOKABLE void tick();
    Q_INVOKABLE void close();
    // A chip, the current one included: switches the tab and reads it.
    Q_INVOKABLE void selectScope(KdsSheetModel::Tab scope);
    // "逐杯操作" / "收起逐杯".
    Q_INVOKABLE void toggleExpanded(qint64 orderId);
    // "整单出餐", "做一杯" and "出餐": without the permission the lock reason in the snack bar; a
    // button in flight, or of a line not being cooked, does nothing.
    Q_INVOKABLE void pickUpOrder(qint64 orderId);
    Q_INVOKABLE void incrementItem(qint64 orderId, qint64 itemId);
    Q_INVOKABLE void pickUpItem(qint64 orderId, qint64 itemId);
    Q_INVOKABLE void toggleVoice();

signals:
    void changed();
    void screenHeightChanged();

private:
    // Makes the cards what the state and the expanded set say, then signals changed().
    void _sync();
    const KdsOrder *_order(qint64 orderId) const;
    const KdsItem *_item(qint64 orderId, qint64 itemId) const;
    bool _lineTap(qint64 orderId, qint64 itemId);
    KdsScope _scope() const;

    QPointer<KdsNotifier> m_kds;
    QPointer<SessionNotifier> m_session;
    Clock *m_clock;
    ClockTimer *m_timer;
    QSet<qint64> m_expanded;
    KdsOrderList m_orders;
    double m_screenHeight = 768;
    bool m_open = true;
    bool m_started = false;
};

// Opens the kitchen board over the workbench; completes when it is closed.
QCoro::Task<> showKdsSheet(KdsNotifier *kds, SessionNotifier *session);
