#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

// The answer to a WeChat payment taken by scanning the customer's payment code, and the same
// payment's status when it is asked again.
struct ScanPayResult
{
    Q_GADGET
    Q_PROPERTY(qint64 payRecordId MEMBER payRecordId)
    Q_PROPERTY(QString outTradeNo MEMBER outTradeNo)
    Q_PROPERTY(QString payRecordStatus MEMBER payRecordStatus)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(double amount MEMBER amount)
    Q_PROPERTY(QString transactionId MEMBER transactionId)
    Q_PROPERTY(QString dishOrderStatus MEMBER dishOrderStatus)
    Q_PROPERTY(double paidAmount MEMBER paidAmount)
    Q_PROPERTY(double notPay MEMBER notPay)

public:
    // The payment record made for this payment; its status is asked for and it is cancelled by it.
    qint64 payRecordId = 0;
    QString outTradeNo;
    // "success", "failed", "user_paying" or "pending"; other values are none of these.
    QString payRecordStatus;
    // The back-end's words on the payment, shown when it failed.
    QString message;
    double amount = 0.0;
    // WeChat Pay's transaction id once paid.
    QString transactionId;
    // The order's status after the payment.
    QString dishOrderStatus;
    // The order's collected and still owed amounts after the payment.
    double paidAmount = 0.0;
    double notPay = 0.0;

    static ScanPayResult fromJson(const QJsonObject &json);

    Q_INVOKABLE bool isSuccess() const;
    Q_INVOKABLE bool isFailed() const;
    // The customer is still confirming on the phone: keep asking.
    Q_INVOKABLE bool isUserPaying() const;

    friend bool operator==(const ScanPayResult &, const ScanPayResult &) = default;
};

// One attempt at a scanner-gun payment: the back-end's answer, or the text of why there is none.
// Exactly one of the two is set.
struct ScanPayAttempt
{
    std::optional<ScanPayResult> result;
    std::optional<QString> error;
    // With an error: no business answer came back (a time-out, a dropped connection, a server
    // fault), so the customer may have been charged all the same.
    bool outcomeUnknown = false;

    static ScanPayAttempt answered(const ScanPayResult &result);
    static ScanPayAttempt failed(const QString &error, bool outcomeUnknown = false);

    friend bool operator==(const ScanPayAttempt &, const ScanPayAttempt &) = default;
};

// A WeChat payment by a QR code that the desk shows and the customer scans.
struct WechatScanPay
{
    Q_GADGET
    Q_PROPERTY(qint64 payRecordId MEMBER payRecordId)
    Q_PROPERTY(QString outTradeNo MEMBER outTradeNo)
    Q_PROPERTY(double amount MEMBER amount)
    Q_PROPERTY(QString codeUrl MEMBER codeUrl)
    Q_PROPERTY(QString qrImage MEMBER qrImage)

public:
    // The payment record whose status is polled.
    qint64 payRecordId = 0;
    QString outTradeNo;
    double amount = 0.0;
    // The payment link the QR code encodes.
    QString codeUrl;
    // The QR code as a data text: a prefix up to the first comma, then the image in Base64.
    QString qrImage;

    static WechatScanPay fromJson(const QJsonObject &json);

    friend bool operator==(const WechatScanPay &, const WechatScanPay &) = default;
};

// The status of a QR-code payment while the desk waits for it.
struct WechatScanPayStatus
{
    Q_GADGET
    Q_PROPERTY(QString payRecordStatus MEMBER payRecordStatus)

public:
    QString payRecordStatus;

    static WechatScanPayStatus fromJson(const QJsonObject &json);

    Q_INVOKABLE bool isSuccess() const;

    friend bool operator==(const WechatScanPayStatus &, const WechatScanPayStatus &) = default;
};

// What a refund did: how much went back and by which way.
struct RefundResult
{
    Q_GADGET
    Q_PROPERTY(double refundAmount MEMBER refundAmount)
    Q_PROPERTY(double notPay MEMBER notPay)
    Q_PROPERTY(double wxRefund MEMBER wxRefund)
    Q_PROPERTY(double offlineRefund MEMBER offlineRefund)
    Q_PROPERTY(QString wxRefundStatus MEMBER wxRefundStatus)

public:
    double refundAmount = 0.0;
    // The order's amount still owed afterwards.
    double notPay = 0.0;
    // The part sent back through WeChat Pay.
    double wxRefund = 0.0;
    // The part the cashier hands back in person.
    double offlineRefund = 0.0;
    // The WeChat refund's status as the back-end words it.
    QString wxRefundStatus;

    static RefundResult fromJson(const QJsonObject &json);

    // The WeChat part is already back with the customer (not merely accepted).
    Q_INVOKABLE bool wxRefundDone() const { return wxRefundStatus == QLatin1String("SUCCESS"); }

    friend bool operator==(const RefundResult &, const RefundResult &) = default;
};

// What a points deduction left on the order.
struct PointsDeductionResult
{
    Q_GADGET
    Q_PROPERTY(qint64 pointsDeducted MEMBER pointsDeducted)
    Q_PROPERTY(double notPay MEMBER notPay)

public:
    // Points now deducted on the order; 0 when the deduction was cancelled.
    qint64 pointsDeducted = 0;
    double notPay = 0.0;

    static PointsDeductionResult fromJson(const QJsonObject &json);

    friend bool operator==(const PointsDeductionResult &, const PointsDeductionResult &) = default;
};

Q_DECLARE_METATYPE(ScanPayResult)
Q_DECLARE_METATYPE(ScanPayAttempt)
Q_DECLARE_METATYPE(WechatScanPay)
Q_DECLARE_METATYPE(WechatScanPayStatus)
Q_DECLARE_METATYPE(RefundResult)
Q_DECLARE_METATYPE(PointsDeductionResult)
