#pragma once

#include "ui/sheet_type.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class PosNotifier;

// The member hub "会员营销": four tiles, each opening its sheet over the hub, which stays open
// beneath it. It holds no state and checks no permission.
class MemberHubSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showMemberHubSheet")
    CANTEEN_SHEET("MemberHubSheet")
    // {key, icon, title, subtitle} in tile order.
    Q_PROPERTY(QVariantList tiles READ tiles CONSTANT)

public:
    explicit MemberHubSheetModel(PosNotifier *pos, QObject *parent = nullptr);

    QVariantList tiles() const;

    // Opens the tile's sheet: "couponGrant", "pointRecords", "cardIssue" or "seckill".
    Q_INVOKABLE void open(const QString &key);
    QCoro::Task<> runOpen(QString key);

signals:
    // A tile's sheet has closed (tests wait for it).
    void sheetClosed(const QString &key);

private:
    QPointer<PosNotifier> m_pos;
};

// Opens the hub; completes when it closes.
QCoro::Task<> showMemberHubSheet(PosNotifier *pos);
