#pragma once

#include "state/point_records_notifier.h"
#include "ui/keyed_list_model.h"
#include "ui/sheet_type.h"
#include "ui/tone.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class PosNotifier;
class SnackBarService;

// The points records sheet "积分明细" over PointRecordsNotifier: the records as rows (a page
// appended with beginInsertRows), the filter chips, the member row and the badge. Scrolling to
// within 40 px of the end asks for the next page. Messages go to a queued snack bar.
class PointRecordsSheetModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showPointRecordsSheet")
    CANTEEN_SHEET("PointRecordsSheet")
    // "全店最近流水", or "张伟 · 2680 分".
    Q_PROPERTY(QString badge READ badge NOTIFY changed)
    Q_PROPERTY(bool hasMember READ hasMember NOTIFY changed)
    Q_PROPERTY(QString memberName READ memberName NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QStringList filterLabels READ filterLabels CONSTANT)
    Q_PROPERTY(int filterIndex READ filterIndex NOTIFY changed)

public:
    static constexpr qreal kNearEndPx = 40;

    enum Role {
        NameRole = Qt::UserRole + 1,
        AvatarRole,
        PointsRole,
        // Error for 0 or fewer points, else Primary.
        PointsToneRole,
        // "<type> · <note>"
        DetailRole,
        CreatedAtRole,
        BalanceRole,
    };

    // pos: the workbench whose member search the member picker uses.
    PointRecordsSheetModel(PointRecordsNotifier *holder, PosNotifier *pos, SnackBarService *snackBar = nullptr,
                           QObject *parent = nullptr);
    ~PointRecordsSheetModel() override;

    // The nickname, or "会员" without one.
    static QString nameOf(const DishPointRecord &record);

    QString badge() const;
    bool hasMember() const;
    QString memberName() const;
    bool loading() const;
    bool empty() const { return !loading() && m_rows.isEmpty(); }
    QStringList filterLabels() const;
    int filterIndex() const;

    Q_INVOKABLE void opened();
    Q_INVOKABLE void applyFilter(int index);
    Q_INVOKABLE void pickMember();
    Q_INVOKABLE void clearMember();
    // The list scrolled: position and the greatest position, in px.
    Q_INVOKABLE void scrolled(qreal position, qreal extent);

    QCoro::Task<> runPickMember();

signals:
    void changed();

private:
    void _sync();

    QPointer<PointRecordsNotifier> m_holder;
    QPointer<PosNotifier> m_pos;
    QPointer<SnackBarService> m_snackBar;
    // Records carry no id: a row is known by where it stands.
    struct Row
    {
        qsizetype at = 0;
        DishPointRecord record;
    };
    KeyedRows<Row> m_rows;
};

// Opens the sheet; completes when it closes.
QCoro::Task<> showPointRecordsSheet(PointRecordsNotifier *holder, PosNotifier *pos);
