#pragma once

#include "ui/sheet_type.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class Clock;
class ClockTimer;
class PosNotifier;

// How the scanner-gun payment ended for the page: the money arrived, or anything else.
enum class WechatScanOutcome {
    Success,
    Closed,
};

// The WeChat payment by the customer's payment code (scanner gun, typing or camera): sends the
// code through the workbench, and while the customer confirms on the phone polls the payment
// every 1.5 s; 100 s into that wait it cancels the payment and reports by the cancel's answer.
//
// - Polls are single-flight: a tick while the previous status read is still out sends nothing,
//   so slow reads never queue up in front of the cancel.
// - One cancel at a time. A "success" (from a poll or from the cancel's own answer) wins over a
//   cancel that is still under way; the cancel's outcome applies only while the sheet is still
//   cancelling.
// - Only a business answer proves that no money was taken. A failure without one, or a wait that
//   lost its order, ends with the outcome unknown and sends the cashier to the payment records.
// - After a payment whose answer never came the customer may still be confirming: the sheet reads
//   the order again every 1.5 s for the 100 s of the wait, and ends as paid once the order owes
//   the payment less (its own read, single-flight, on its own timer).
class WechatScanSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showWechatScanSheet")
    CANTEEN_SHEET("WechatScanSheet")
    Q_PROPERTY(Stage stage READ stage NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText CONSTANT)
    Q_PROPERTY(QString codeText READ codeText WRITE setCodeText NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool noCharge READ noCharge NOTIFY changed)
    Q_PROPERTY(QString failedHint READ failedHint NOTIFY changed)
    Q_PROPERTY(QString recordLine READ recordLine NOTIFY changed)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY changed)
    Q_PROPERTY(QString countdownLine READ countdownLine NOTIFY changed)
    Q_PROPERTY(bool cancelling READ cancelling NOTIFY changed)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY changed)
    // The header icon and the two buttons of the current stage ("" for a button not shown).
    Q_PROPERTY(QString headerIcon READ headerIcon NOTIFY changed)
    Q_PROPERTY(QString primaryText READ primaryText NOTIFY changed)
    Q_PROPERTY(bool primaryEnabled READ primaryEnabled NOTIFY changed)
    Q_PROPERTY(QString secondaryText READ secondaryText NOTIFY changed)

public:
    enum class Stage {
        Waiting,
        Submitting,
        UserPaying,
        Success,
        Failed,
    };
    Q_ENUM(Stage)

    static constexpr int kPollIntervalMs = 1500;
    static constexpr qint64 kWaitLimitMs = 100'000;

    // clock: null for the desk's own clock.
    WechatScanSheetModel(PosNotifier *pos, double amount, Clock *clock = nullptr, QObject *parent = nullptr);
    ~WechatScanSheetModel() override;

    Stage stage() const { return m_stage; }
    QString title() const;
    QString amountText() const;
    QString codeText() const { return m_codeText; }
    // The field changed: exactly 18 digits (what a scanner gun types) are sent at once.
    void setCodeText(const QString &text);
    QString message() const { return m_message; }
    bool noCharge() const { return m_noCharge; }
    QString failedHint() const;
    qint64 payRecordId() const { return m_payRecordId; }
    QString recordLine() const;
    int secondsLeft() const;
    QString countdownLine() const;
    bool cancelling() const { return m_cancelling; }
    bool canCancel() const { return m_stage == Stage::UserPaying && !m_cancelling; }
    QString headerIcon() const;
    QString primaryText() const;
    bool primaryEnabled() const;
    QString secondaryText() const;
    bool polling() const;
    // A status read (or a read of the order) is out (the next tick sends none).
    bool queryInFlight() const { return m_queryInFlight; }
    // The order is read again after a payment whose answer never came.
    bool watching() const;
    // "重新扫码" is looking after the earlier payment.
    bool checking() const { return m_checking; }

    // Enter in the field: sends whatever it holds.
    Q_INVOKABLE void enterCode();
    // "没有扫码枪？用摄像头扫": the camera page; its code is sent as if typed.
    Q_INVOKABLE void scanByCamera();
    // "取消这笔收款".
    Q_INVOKABLE void cancelPending();
    // "重新扫码". After an outcome the desk does not know, the earlier payment and the order are
    // looked at first: a new scan is taken only for what the order still has to pay.
    Q_INVOKABLE void restart();
    // The sheet closed: the poll stops and later answers change nothing.
    Q_INVOKABLE void close();
    // One poll step (the timer's tick).
    Q_INVOKABLE void tick();
    // One read of the order after a lost answer (its timer's tick).
    void watchTick();

    // The steps above as tasks, for tests that await them.
    QCoro::Task<> submit(QString text);
    QCoro::Task<> poll();
    QCoro::Task<> watch();
    QCoro::Task<> cancel(bool ranOut);
    QCoro::Task<> restartChecked();

signals:
    void changed();
    // The code field should take the focus again (after the next frame).
    void refocusRequested();

private:
    QCoro::Task<> _scanByCamera();
    void _stopWatching();
    void _fail(const QString &message, bool noCharge);
    void _succeed();
    void _stopPolling();
    void _backToWaiting();
    qint64 _elapsedMs() const;

    QPointer<PosNotifier> m_pos;
    double m_amount;
    Clock *m_clock;
    ClockTimer *m_timer;
    ClockTimer *m_watchTimer;
    bool m_open = true;
    Stage m_stage = Stage::Waiting;
    QString m_codeText;
    QString m_message;
    bool m_noCharge = true;
    qint64 m_payRecordId = 0;
    std::optional<qint64> m_startedAtMs;
    // When the payment was sent, and what the order owed then.
    qint64 m_sentAtMs = 0;
    double m_owedBefore = 0;
    bool m_queryInFlight = false;
    bool m_cancelling = false;
    bool m_checking = false;
};

// Opens the scanner-gun sheet for the amount on the workbench's current order. It cannot be
// closed but by its buttons; any other close counts as Closed.
QCoro::Task<WechatScanOutcome> showWechatScanSheet(PosNotifier *pos, double amount);
