#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// The answer of attaching a member to an order: whether the member's discount applies to it, and
// why not. The order's new totals come with the answer but are read again with the order.
struct MemberAttachResult
{
    Q_GADGET
    Q_PROPERTY(bool eligible MEMBER eligible)
    Q_PROPERTY(QString reason MEMBER reason)
    Q_PROPERTY(QString memberName MEMBER memberName)
    Q_PROPERTY(QString levelName MEMBER levelName)
    Q_PROPERTY(double memberDiscountFee MEMBER memberDiscountFee)

public:
    bool eligible = false;
    QString reason;
    QString memberName;
    QString levelName;
    double memberDiscountFee = 0.0;

    static MemberAttachResult fromJson(const QJsonObject &json);

    friend bool operator==(const MemberAttachResult &, const MemberAttachResult &) = default;
};

Q_DECLARE_METATYPE(MemberAttachResult)
