#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// The amount collected by one payment method.
struct PayMethodRow
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(double amount MEMBER amount)

public:
    // The back-end's label, else the method key when no label is sent at all.
    QString label;
    double amount = 0.0;

    static PayMethodRow fromJson(const QJsonObject &json);

    friend bool operator==(const PayMethodRow &, const PayMethodRow &) = default;
};

// The settlement figures of a day or of one cashier shift, as the back-end computed them. A
// default-built value is the zero summary: all figures 0 and no cash figures.
struct SettlementSummary
{
    Q_GADGET
    Q_PROPERTY(qint64 orderCount MEMBER orderCount)
    Q_PROPERTY(double revenue MEMBER revenue)
    Q_PROPERTY(double avgOrder MEMBER avgOrder)
    Q_PROPERTY(double receivedAmount MEMBER receivedAmount)
    Q_PROPERTY(double refundAmount MEMBER refundAmount)
    Q_PROPERTY(qint64 refundCount MEMBER refundCount)
    Q_PROPERTY(double roomChargeAmount MEMBER roomChargeAmount)
    Q_PROPERTY(qint64 roomChargeCount MEMBER roomChargeCount)
    Q_PROPERTY(double returnAmount MEMBER returnAmount)
    Q_PROPERTY(qint64 returnCount MEMBER returnCount)
    Q_PROPERTY(double memberDiscountAmount MEMBER memberDiscountAmount)
    Q_PROPERTY(double orderDiscountAmount MEMBER orderDiscountAmount)
    Q_PROPERTY(double roundOffAmount MEMBER roundOffAmount)
    Q_PROPERTY(double manualDiscountAmount MEMBER manualDiscountAmount)
    Q_PROPERTY(qint64 discountOperationCount MEMBER discountOperationCount)

public:
    qint64 orderCount = 0;
    // Turnover.
    double revenue = 0.0;
    double avgOrder = 0.0;
    // Net amount collected.
    double receivedAmount = 0.0;
    // Collected amount per payment method, in the back-end's order.
    QList<PayMethodRow> payBreakdown;
    double refundAmount = 0.0;
    qint64 refundCount = 0;
    double roomChargeAmount = 0.0;
    qint64 roomChargeCount = 0;
    // Value and count of returned dishes.
    double returnAmount = 0.0;
    qint64 returnCount = 0;
    double memberDiscountAmount = 0.0;
    double orderDiscountAmount = 0.0;
    double roundOffAmount = 0.0;
    // Whole-order discounts and round-offs together.
    double manualDiscountAmount = 0.0;
    qint64 discountOperationCount = 0;
    // The cash drawer of a shift; none when the back-end sent no readable figure, so a missing
    // figure is told apart from 0.
    std::optional<double> openingCash;
    std::optional<double> cashExpected;
    std::optional<double> closingCash;
    // Counted minus expected.
    std::optional<double> cashDifference;

    static SettlementSummary fromJson(const QJsonObject &json);

    friend bool operator==(const SettlementSummary &, const SettlementSummary &) = default;
};

// One order type's share of a day.
struct OrderTypeAmount
{
    Q_GADGET
    Q_PROPERTY(QString orderType MEMBER orderType)
    Q_PROPERTY(qint64 orderCount MEMBER orderCount)
    Q_PROPERTY(double amount MEMBER amount)

public:
    // "hall_food", "takeout", "pickup" or "room_service".
    QString orderType;
    qint64 orderCount = 0;
    double amount = 0.0;

    // The count and the amount are taken from JSON numbers only; anything else, numeric text
    // included, is 0.
    static OrderTypeAmount fromJson(const QJsonObject &json);

    friend bool operator==(const OrderTypeAmount &, const OrderTypeAmount &) = default;
};

// One cashier shift.
struct ShiftRecord
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString adminName MEMBER adminName)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString startTime MEMBER startTime)
    Q_PROPERTY(QString endTime MEMBER endTime)
    Q_PROPERTY(double cashDifference MEMBER cashDifference)

public:
    // Named when the shift is closed.
    qint64 id = 0;
    // The cashier.
    QString adminName;
    // "open" while the shift runs (and when the back-end sends no status); anything else once closed.
    QString status = QStringLiteral("open");
    // As the back-end writes them; the end is empty while open.
    QString startTime;
    QString endTime;
    double cashDifference = 0.0;

    static ShiftRecord fromJson(const QJsonObject &json);

    Q_INVOKABLE bool isOpen() const;

    friend bool operator==(const ShiftRecord &, const ShiftRecord &) = default;
};

// One day's report: its figures, its amounts per order type and its shifts.
struct DailyReport
{
    Q_GADGET
    Q_PROPERTY(QString date MEMBER date)
    Q_PROPERTY(SettlementSummary summary MEMBER summary)

public:
    // Year-month-day as the back-end writes it.
    QString date;
    // The zero summary when the answer has none.
    SettlementSummary summary;
    QList<OrderTypeAmount> orderTypeBreakdown;
    QList<ShiftRecord> shifts;

    static DailyReport fromJson(const QJsonObject &json);

    friend bool operator==(const DailyReport &, const DailyReport &) = default;
};

// The signed-in cashier's shift state with its running figures.
struct CurrentShift
{
    Q_GADGET
    Q_PROPERTY(bool hasActiveShift MEMBER hasActiveShift)

public:
    bool hasActiveShift = false;
    // The open shift, or the shift just closed.
    std::optional<ShiftRecord> shift;
    // The shift's figures so far, or its final figures.
    std::optional<SettlementSummary> summary;

    static CurrentShift fromJson(const QJsonObject &json);

    friend bool operator==(const CurrentShift &, const CurrentShift &) = default;
};

Q_DECLARE_METATYPE(PayMethodRow)
Q_DECLARE_METATYPE(SettlementSummary)
Q_DECLARE_METATYPE(OrderTypeAmount)
Q_DECLARE_METATYPE(ShiftRecord)
Q_DECLARE_METATYPE(DailyReport)
Q_DECLARE_METATYPE(CurrentShift)
