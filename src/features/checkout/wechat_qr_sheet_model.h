#pragma once

#include "data/models/payment_results.h"
#include "ui/sheet_type.h"
#include "ui/tone.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class Clock;
class ClockTimer;
class PosNotifier;

// How the QR payment sheet ended: paid, closed without payment, or a new code wanted.
enum class WechatQrResult {
    Success,
    Closed,
    Refresh,
};

// The WeChat QR payment: shows the code of a payment the workbench created and polls its status
// every 2 s for 300 s counted from the first poll; then the code has run out. A "success" that
// arrives later still counts. Polls are single-flight. Before "换一张码" asks for a new code the
// old payment is asked once more, so a customer who just paid is not shown a second code; when
// that read fails or answers a status the desk does not know, the old code stays up and the
// status line says why.
class WechatQrSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showWechatQrSheet")
    CANTEEN_SHEET("WechatQrSheet")
    Q_PROPERTY(Stage stage READ stage NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString headerIcon READ headerIcon NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText CONSTANT)
    Q_PROPERTY(CodeKind codeKind READ codeKind NOTIFY changed)
    Q_PROPERTY(QString imageSource READ imageSource CONSTANT)
    Q_PROPERTY(QString codeUrl READ codeUrl CONSTANT)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    // Error for a notice or once expired, Plain once paid, else Muted.
    Q_PROPERTY(Tone::Value statusTone READ statusTone NOTIFY changed)
    Q_PROPERTY(QString tradeNoLine READ tradeNoLine CONSTANT)
    Q_PROPERTY(bool canRefresh READ canRefresh NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QString mainText READ mainText NOTIFY changed)
    // "换一张码" until the payment is in, "" after.
    Q_PROPERTY(QString refreshText READ refreshText NOTIFY changed)
    Q_PROPERTY(QString mainResult READ mainResult NOTIFY changed)

public:
    // Waiting for the customer, paid, or past the five minutes the code is polled for.
    enum class Stage {
        Pending,
        Success,
        Expired,
    };
    Q_ENUM(Stage)
    // What the code square shows (the names differ from the stages': QML sees both unscoped).
    enum class CodeKind {
        PaidMark,
        ExpiredMark,
        Image,
        Link,
        Missing,
    };
    Q_ENUM(CodeKind)

    static constexpr int kPollIntervalMs = 2000;
    static constexpr qint64 kWindowMs = 300'000;

    // The poll starts at once. clock: null for the desk's own clock.
    WechatQrSheetModel(PosNotifier *pos, WechatScanPay pay, Clock *clock = nullptr, QObject *parent = nullptr);
    ~WechatQrSheetModel() override;

    // The image of a data text "<prefix>,<Base64>": the Base64 after the first comma, when it
    // decodes to an image; none otherwise.
    static std::optional<QByteArray> decodeImage(const QString &qrImage);

    Stage stage() const { return m_stage; }
    QString title() const;
    QString headerIcon() const;
    QString amountText() const;
    // Paid or expired; else the image when it decodes, the code's link, or nothing.
    CodeKind codeKind() const;
    // The decoded image as a data URL for the Image element; "" without one.
    QString imageSource() const { return m_imageSource; }
    QString codeUrl() const { return m_pay.codeUrl; }
    QString statusLine() const;
    Tone::Value statusTone() const;
    QString tradeNoLine() const { return QStringLiteral("商户单号 ") + m_pay.outTradeNo; }
    bool canRefresh() const { return m_stage != Stage::Success && !m_refreshing; }
    bool refreshing() const { return m_refreshing; }
    QString mainText() const;
    QString refreshText() const;
    // What the main button closes the sheet with: "success" once paid, else "closed".
    QString mainResult() const;
    bool polling() const;
    // A status read is out (the next tick sends none).
    bool queryInFlight() const { return m_queryInFlight; }

    // "换一张码".
    Q_INVOKABLE void requestRefresh();
    Q_INVOKABLE void close();
    Q_INVOKABLE void tick();

    QCoro::Task<> poll();
    QCoro::Task<> refresh();

signals:
    void changed();
    // The sheet should close with this result ("refresh").
    void closeRequested(const QString &result);

private:
    void _paid();

    QPointer<PosNotifier> m_pos;
    WechatScanPay m_pay;
    Clock *m_clock;
    ClockTimer *m_timer;
    QString m_imageSource;
    bool m_open = true;
    Stage m_stage = Stage::Pending;
    std::optional<qint64> m_startedAtMs;
    bool m_queryInFlight = false;
    bool m_refreshing = false;
    // Why "换一张码" did not give a new code ("" when it did not fail).
    QString m_notice;
};

// Opens the QR sheet for a payment just created; any close without a result counts as Closed.
QCoro::Task<WechatQrResult> showWechatQrSheet(PosNotifier *pos, WechatScanPay pay);
