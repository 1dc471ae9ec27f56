#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

// One table of the shop's floor with its occupancy and the lock version that opening an order on it
// carries.
struct DiningTable
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(qint64 minPeople MEMBER minPeople)
    Q_PROPERTY(qint64 maxPeople MEMBER maxPeople)
    Q_PROPERTY(qint64 lockVersion MEMBER lockVersion)

public:
    qint64 id = 0;
    QString name;
    // "enable" (free), "using" (has an open order), "checkout" (paid, not yet checked out) or
    // "disable" (not in service). A row without a status counts as free.
    QString status = QStringLiteral("enable");
    // 0 when not set.
    qint64 minPeople = 0;
    qint64 maxPeople = 0;
    qint64 lockVersion = 0;
    // Minutes since the table's current order was opened.
    std::optional<qint64> occupiedMinutes;

    static DiningTable fromJson(const QJsonObject &json);

    Q_INVOKABLE bool isFree() const;
    Q_INVOKABLE bool isOccupied() const;
    Q_INVOKABLE bool isCheckoutPending() const;
    Q_INVOKABLE bool isDisabled() const;
    // "2-6 人", "4 人起", or "" when no seat range is set.
    Q_INVOKABLE QString seatText() const;

    friend bool operator==(const DiningTable &, const DiningTable &) = default;
};

// An area or kind of table, for the table pane's category chips.
struct DiningTableCategory
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)

public:
    qint64 id = 0;
    QString name;

    static DiningTableCategory fromJson(const QJsonObject &json);

    friend bool operator==(const DiningTableCategory &, const DiningTableCategory &) = default;
};

Q_DECLARE_METATYPE(DiningTable)
Q_DECLARE_METATYPE(DiningTableCategory)
