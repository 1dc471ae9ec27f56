#pragma once

#include "core/async/guard.h"
#include "data/models/canteen_member.h"
#include "data/models/dish_order.h"
#include "ui/sheet_type.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class PosNotifier;
class SheetOrderFigures;

// "优惠券核销" in two steps: "校验" previews what the code's coupon gives (nothing is used), then
// confirming redeems the previewed coupon by its id, whatever the field holds by then. Works on
// the order it was opened with; a redemption that got no business answer reads that order again and
// draws what is owed from that read.
class CouponSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showCouponSheet")
    CANTEEN_SHEET("CouponSheet")
    Q_PROPERTY(QString owedNote READ owedNote NOTIFY changed)
    Q_PROPERTY(QString codeText READ codeText WRITE setCodeText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY changed)
    Q_PROPERTY(QString previewName READ previewName NOTIFY changed)
    Q_PROPERTY(QString previewSummary READ previewSummary NOTIFY changed)
    Q_PROPERTY(QString previewExpiry READ previewExpiry NOTIFY changed)
    Q_PROPERTY(QString previewScope READ previewScope NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    CouponSheetModel(PosNotifier *pos, DishOrder order, QObject *parent = nullptr);

    QString owedNote() const;
    QString codeText() const { return m_codeText; }
    void setCodeText(const QString &text);
    bool busy() const;
    const std::optional<CouponPreview> &preview() const { return m_preview; }
    bool hasPreview() const { return m_preview.has_value(); }
    // The coupon's name, "优惠券" when it has none.
    QString previewName() const;
    QString previewSummary() const;
    // "有效期至 …" and "适用范围 …", "" when the preview has none.
    QString previewExpiry() const;
    QString previewScope() const;
    bool canConfirm() const;
    // What the sheet read after a redemption that got no business answer; "" otherwise.
    QString notice() const;
    QString confirmText() const;

    // "校验" (and Enter in the field, which works while busy too).
    Q_INVOKABLE void verify();
    Q_INVOKABLE void confirm();
    QCoro::Task<> check();
    QCoro::Task<> submit();
    // After a redemption that got no business answer: the order read again.
    QCoro::Task<> recheck();

signals:
    void changed();
    void done();

private:
    QPointer<PosNotifier> m_pos;
    SheetOrderFigures *m_figures;
    QString m_codeText;
    std::optional<CouponPreview> m_preview;
    // Numbers the checks: only the latest one's answer becomes the preview.
    RequestSerial m_checks;
    bool m_submitting = false;
};

QCoro::Task<std::optional<bool>> showCouponSheet(PosNotifier *pos, DishOrder order);
