#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// One change of a member's points balance.
struct DishPointRecord
{
    Q_GADGET
    Q_PROPERTY(QString changeType MEMBER changeType)
    Q_PROPERTY(qint64 points MEMBER points)
    Q_PROPERTY(qint64 balanceAfter MEMBER balanceAfter)
    Q_PROPERTY(QString note MEMBER note)
    Q_PROPERTY(QString userNickname MEMBER userNickname)
    Q_PROPERTY(QString createdAt MEMBER createdAt)

public:
    // "earn", "spend", "refund", "expire" or "adjust".
    QString changeType;
    // Negative for a decrease.
    qint64 points = 0;
    qint64 balanceAfter = 0;
    QString note;
    QString userNickname;
    // As the back-end writes it.
    QString createdAt;

    static DishPointRecord fromJson(const QJsonObject &json);

    // "消费获得", "积分抵扣", ..., "积分变动" for a kind the desk does not know.
    Q_INVOKABLE QString typeText() const;
    // "+15", "0", "-8".
    Q_INVOKABLE QString signedPoints() const;

    friend bool operator==(const DishPointRecord &, const DishPointRecord &) = default;
};

Q_DECLARE_METATYPE(DishPointRecord)
