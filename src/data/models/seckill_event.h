#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

// A flash sale of one dish. Read strictly: each field must have its own JSON kind (or be null or
// missing), and an event with a field of another kind is a malformed answer.
struct SeckillEvent
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(qint64 dishId MEMBER dishId)
    Q_PROPERTY(QString dishName MEMBER dishName)
    Q_PROPERTY(double seckillPrice MEMBER seckillPrice)
    Q_PROPERTY(double originPrice MEMBER originPrice)
    Q_PROPERTY(qint64 stock MEMBER stock)
    Q_PROPERTY(qint64 soldCount MEMBER soldCount)
    Q_PROPERTY(qint64 perUserLimit MEMBER perUserLimit)
    Q_PROPERTY(QString status MEMBER status)

public:
    qint64 id = 0;
    // The dish on sale.
    qint64 dishId = 0;
    QString dishName;
    double seckillPrice = 0.0;
    // The dish's regular price.
    double originPrice = 0.0;
    // Portions offered and sold, and how many one member may buy.
    qint64 stock = 0;
    qint64 soldCount = 0;
    qint64 perUserLimit = 0;
    // None when the back-end sent no readable time.
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    // "pending" (not started), "active", "finished" or "disabled" (switched off by the shop).
    QString status = QStringLiteral("pending");

    // Integers and amounts must be JSON numbers, texts JSON texts (null or missing gives the
    // default); any other kind throws ModelReadError. A time is read from a text only; an empty,
    // unreadable or non-text time gives none.
    static SeckillEvent fromJson(const QJsonObject &json);

    // The short display form of a flash-sale time in local time: month without a leading zero, day,
    // hour and minute ("3-09 08:05"). The back-end is sent a full form instead.
    static QString displayStamp(const QDateTime &time);

    Q_INVOKABLE bool isActive() const;
    Q_INVOKABLE bool isFinished() const;
    Q_INVOKABLE bool isDisabled() const;
    // "¥12", "¥9.90"
    Q_INVOKABLE QString priceZh() const;
    // "原价 ¥15" when the regular price is above the sale price; else "".
    Q_INVOKABLE QString originPriceZh() const;
    // "已售 3 / 50"
    Q_INVOKABLE QString salesZh() const;
    // "¥9.90 · 原价 ¥15 · 已售 3 / 50"
    Q_INVOKABLE QString subtitle() const;
    // "3-09 08:05 ~ 3-09 20:00", or "未设置时间" while either end is missing.
    Q_INVOKABLE QString periodZh() const;

    friend bool operator==(const SeckillEvent &, const SeckillEvent &) = default;

private:
    static std::optional<QDateTime> _timeFromText(const QJsonValue &value);
    static QString _saleAmountText(double amount);
};

Q_DECLARE_METATYPE(SeckillEvent)
