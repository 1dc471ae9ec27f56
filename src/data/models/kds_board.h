#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One line of an order on the kitchen board, with the portions done so far.
struct KdsItem
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString dishName MEMBER dishName)
    Q_PROPERTY(QString spec MEMBER spec)
    Q_PROPERTY(qint64 quantity MEMBER quantity)
    Q_PROPERTY(qint64 completedQuantity MEMBER completedQuantity)
    Q_PROPERTY(QString status MEMBER status)

public:
    // The order line; the board's line actions name it.
    qint64 id = 0;
    QString dishName;
    // Specification names separated by commas.
    QString spec;
    qint64 quantity = 0;
    qint64 completedQuantity = 0;
    // The order line's status: "pending", "cooking", "pick_up", "completed" or "cancel".
    QString status;

    static KdsItem fromJson(const QJsonObject &json);

    // "1/3": portions done of portions ordered.
    Q_INVOKABLE QString progressText() const;
    // "大份 · 少辣"
    Q_INVOKABLE QString specText() const;
    Q_INVOKABLE bool isCooking() const;

    friend bool operator==(const KdsItem &, const KdsItem &) = default;
};

// One order on the kitchen board.
struct KdsOrder
{
    Q_GADGET
    Q_PROPERTY(qint64 orderId MEMBER orderId)
    Q_PROPERTY(QString tradeNo MEMBER tradeNo)
    Q_PROPERTY(QString pickupNo MEMBER pickupNo)
    Q_PROPERTY(QString pickupNumber MEMBER pickupNumber)
    Q_PROPERTY(QString orderType MEMBER orderType)
    Q_PROPERTY(QString orderTypeZh MEMBER orderTypeZh)
    Q_PROPERTY(QString tableName MEMBER tableName)
    Q_PROPERTY(QString roomName MEMBER roomName)
    Q_PROPERTY(QString remark MEMBER remark)
    Q_PROPERTY(qint64 elapsedMinutes MEMBER elapsedMinutes)
    Q_PROPERTY(bool urgent MEMBER urgent)
    Q_PROPERTY(qint64 totalQuantity MEMBER totalQuantity)
    Q_PROPERTY(QString pickedUpAt MEMBER pickedUpAt)

public:
    qint64 orderId = 0;
    QString tradeNo;
    QString pickupNo;
    // A second pickup number field, used when pickupNo is empty.
    QString pickupNumber;
    // "hall_food", "takeout", "pickup" or "room_service".
    QString orderType;
    // The back-end's own label of the order type.
    QString orderTypeZh;
    QString tableName;
    QString roomName;
    QString remark;
    // Minutes since the order was placed.
    qint64 elapsedMinutes = 0;
    // Marked urgent by the back-end; the board shows it in red.
    bool urgent = false;
    qint64 totalQuantity = 0;
    // When the order was handed out, "yyyy-MM-dd HH:mm:ss" as the back-end writes it.
    QString pickedUpAt;
    QList<KdsItem> items;

    static KdsOrder fromJson(const QJsonObject &json);

    // The number the customer is called by: a pickup number, else the trade number's last four,
    // else (for a trade number shorter than four) the order id.
    Q_INVOKABLE QString displayNo() const;
    // "已等 12 分钟" or "刚下单".
    Q_INVOKABLE QString elapsedText() const;
    // "18:42" of a full time stamp; a shorter text as it is.
    Q_INVOKABLE QString pickedUpTimeText() const;
    Q_INVOKABLE bool isHallFood() const;
    Q_INVOKABLE bool isRoomService() const;
    // Every order but a dine-in one is called out by number.
    Q_INVOKABLE bool needsCall() const;
    // Where the order goes: "堂食 · 桌 A1", "送房 · 808", the back-end's type label, "自取".
    Q_INVOKABLE QString sourceLabel() const;

    friend bool operator==(const KdsOrder &, const KdsOrder &) = default;
};

// The kitchen board: the counts for its badge and the orders of the requested tab.
struct KdsBoard
{
    Q_GADGET
    Q_PROPERTY(qint64 todoOrderCount MEMBER todoOrderCount)
    Q_PROPERTY(qint64 todoQuantity MEMBER todoQuantity)

public:
    // Orders and portions still to be handed out.
    qint64 todoOrderCount = 0;
    qint64 todoQuantity = 0;
    // In the back-end's order.
    QList<KdsOrder> orders;

    static KdsBoard fromJson(const QJsonObject &json);

    friend bool operator==(const KdsBoard &, const KdsBoard &) = default;
};

// The answer to an action on one line of the board: the line as it is now and the order's pickup
// number.
struct KdsItemOutcome
{
    Q_GADGET
    Q_PROPERTY(KdsItem item MEMBER item)
    Q_PROPERTY(QString pickupNo MEMBER pickupNo)

public:
    // Read from the answer object itself.
    KdsItem item;
    // Trimmed; empty when none was sent.
    QString pickupNo;

    static KdsItemOutcome fromJson(const QJsonObject &json);

    friend bool operator==(const KdsItemOutcome &, const KdsItemOutcome &) = default;
};

// The answer to handing a whole order out: how many portions went and the order's pickup number.
struct KdsOrderOutcome
{
    // As the back-end counts them; none when it sent no count.
    std::optional<QString> pickedUpCount;
    // Trimmed; empty when none was sent.
    QString pickupNo;

    static KdsOrderOutcome fromJson(const QJsonObject &json);

    friend bool operator==(const KdsOrderOutcome &, const KdsOrderOutcome &) = default;
};

Q_DECLARE_METATYPE(KdsItem)
Q_DECLARE_METATYPE(KdsOrder)
Q_DECLARE_METATYPE(KdsBoard)
Q_DECLARE_METATYPE(KdsItemOutcome)
