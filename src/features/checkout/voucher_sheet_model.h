#pragma once

#include "core/async/guard.h"
#include "data/models/canteen_member.h"
#include "data/models/dining_table.h"
#include "ui/keyed_list_model.h"
#include "ui/lost_answer.h"
#include "ui/sheet_type.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class PosNotifier;

// "券码核销": a prepaid voucher (the shop's own, or bought on a platform) looked up by its code and
// source ("查券" only previews), then redeemed; the back-end makes an order of its contents, on a
// table picked here for a dine-in voucher. Needs no current order. The rows are the tables offered
// for a dine-in voucher: the workbench's tables that are not switched off. After a redemption that
// got no business answer the voucher may be used and its order made: the sheet says where to look
// and offers no confirm until the code is looked up again.
class VoucherSheetModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showVoucherSheet")
    CANTEEN_SHEET("VoucherSheet")
    Q_PROPERTY(QVariantList sources READ sources CONSTANT)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(QString codeText READ codeText WRITE setCodeText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY changed)
    Q_PROPERTY(QString previewName READ previewName NOTIFY changed)
    Q_PROPERTY(QString previewTotal READ previewTotal NOTIFY changed)
    Q_PROPERTY(QStringList itemLines READ itemLines NOTIFY changed)
    Q_PROPERTY(bool needsTable READ needsTable NOTIFY changed)
    Q_PROPERTY(bool noTables READ noTables NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    enum Role {
        TableIdRole = Qt::UserRole + 1,
        NameRole,
        PickedRole,
    };

    explicit VoucherSheetModel(PosNotifier *pos, QObject *parent = nullptr);

    // The chips: {key, label} for "internal" 自有券, "meituan" 美团, "douyin" 抖音.
    static QVariantList sources();
    // "宫保鸡丁 × 2  ¥28.00".
    static QString itemLine(const RedemptionItem &item);

    QString source() const { return m_source; }
    // A known key; the preview goes, the picked table stays.
    void setSource(const QString &key);
    QString codeText() const { return m_codeText; }
    void setCodeText(const QString &text);
    bool busy() const;
    const std::optional<RedemptionPreview> &preview() const { return m_preview; }
    bool hasPreview() const { return m_preview.has_value(); }
    // The template's name, "券码" when it has none.
    QString previewName() const;
    QString previewTotal() const;
    QStringList itemLines() const;
    bool needsTable() const { return m_preview && m_preview->needDiningTable; }
    bool noTables() const { return rowCount() == 0; }
    std::optional<qint64> tableId() const { return m_tableId; }
    bool canConfirm() const;
    // What the sheet says after a redemption that got no business answer; "" otherwise.
    QString notice() const { return m_lost.notice(); }
    QString confirmText() const { return m_preview ? QStringLiteral("确认核销") : QStringLiteral("请先查券"); }

    // "查券" and Enter in the field (which works while busy too).
    Q_INVOKABLE void lookUp();
    Q_INVOKABLE void pickTable(qint64 tableId);
    Q_INVOKABLE void confirm();
    QCoro::Task<> check();
    QCoro::Task<> send();
    // After a redemption that got no business answer: nothing on the desk shows the voucher's
    // state, so the sheet sends the cashier to the order history.
    QCoro::Task<> recheck();

signals:
    void changed();
    void done();

private:
    struct Row
    {
        DiningTable table;
        bool picked = false;
    };

    void _sync();

    QPointer<PosNotifier> m_pos;
    QString m_source = QStringLiteral("internal");
    QString m_codeText;
    std::optional<RedemptionPreview> m_preview;
    std::optional<qint64> m_tableId;
    // Numbers the lookups: only the latest one's answer becomes the preview.
    RequestSerial m_lookups;
    bool m_submitting = false;
    LostAnswer m_lost{QStringLiteral("核销"), QStringLiteral("「历史订单」")};
    KeyedRows<Row> m_rows;
};

QCoro::Task<std::optional<bool>> showVoucherSheet(PosNotifier *pos);
