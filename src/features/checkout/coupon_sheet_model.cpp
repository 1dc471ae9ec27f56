/*
 * Looks a coupon code up into a preview, then redeems the coupon whose id that preview holds.
 * check replaces the preview and submit needs one, so a check must have found a coupon before
 * confirm does anything. Changes of the notifier's state and of the order figures both reach the
 * sheet through the one changed signal. recheck tells from the drop in what is owed whether a
 * redemption went through, and emits done if it did.
 */
#include "features/checkout/coupon_sheet_model.h"

#include "core/async/launch.h"
#include "core/utils/money.h"
#include "features/checkout/sheet_order.h"
#include "features/checkout/sheet_order_figures.h"
#include "state/pos_members.h"
#include "state/pos_notifier.h"
#include "ui/dialog_service.h"
#include "ui/sheet_write.h"

CouponSheetModel::CouponSheetModel(PosNotifier *pos, DishOrder order, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_figures(new SheetOrderFigures(std::move(order), QStringLiteral("核销"),
                                      QStringLiteral("「历史订单」里本单的详情"), this))
{
    connect(m_figures, &SheetOrderFigures::changed, this, &CouponSheetModel::changed);
    if (pos)
        connect(pos, &PosNotifier::stateChanged, this, &CouponSheetModel::changed);
}

QString CouponSheetModel::owedNote() const
{
    return QStringLiteral("待收 ¥") + Money::text(m_figures->order().notPay);
}

bool CouponSheetModel::canConfirm() const
{
    // check empties the preview while it runs, so this also keeps confirming off during a check.
    return hasPreview() && !busy() && !m_submitting && !m_figures->blocksConfirm();
}

QString CouponSheetModel::notice() const
{
    return m_figures->notice();
}

void CouponSheetModel::setCodeText(const QString &text)
{
    if (SheetWrite::setText(m_codeText, text))
        emit changed();
}

bool CouponSheetModel::busy() const
{
    return m_pos && m_pos->busy();
}

QString CouponSheetModel::previewName() const
{
    if (!m_preview)
        return QString();
    return m_preview->name.isEmpty() ? QStringLiteral("优惠券") : m_preview->name;
}

QString CouponSheetModel::previewSummary() const
{
    return m_preview ? m_preview->summary() : QString();
}

QString CouponSheetModel::previewExpiry() const
{
    if (!m_preview || m_preview->expiresAt.isEmpty())
        return QString();
    return QStringLiteral("有效期至 ") + m_preview->expiresAt;
}

QString CouponSheetModel::previewScope() const
{
    if (!m_preview || m_preview->scope.isEmpty())
        return QString();
    return QStringLiteral("适用范围 ") + m_preview->scope;
}

QString CouponSheetModel::confirmText() const
{
    if (!m_preview)
        return QStringLiteral("请先校验");
    return QStringLiteral("确认核销 -¥") + Money::text(m_preview->discount);
}

void CouponSheetModel::verify()
{
    // Has no gate, unlike confirm: a second press starts a second check, and the numbering in
    // check discards the earlier answer.
    launchTask(check(), QStringLiteral("coupon check"));
}

void CouponSheetModel::confirm()
{
    if (canConfirm())
        launchTask(submit(), QStringLiteral("coupon redemption"));
}

QCoro::Task<> CouponSheetModel::check()
{
    if (!m_pos)
        co_return;
    PosNotifier *const pos = m_pos;
    // The notifier is not watched here, since pos is not used after the wait.
    const Guard run = Guard(this).follow(m_checks.next());
    // The sheet shows no preview while the check runs.
    m_preview.reset();
    emit changed();
    const QString code = m_codeText;
    // Two layers: the outer one is empty when the sheet is gone or a newer check has started, the
    // inner one when no coupon came back.
    std::optional<std::optional<CouponPreview>> answer = co_await run(pos->members().verifyCoupon(code));
    if (!answer)
        co_return;
    // An empty inner answer leaves the sheet without a preview, so confirmText asks for a check
    // again.
    m_preview = std::move(*answer);
    emit changed();
}

QCoro::Task<> CouponSheetModel::submit()
{
    // redeemCoupon is given only the coupon's id, so the sheet's order must still be the current
    // one.
    if (!m_pos || !m_preview || m_submitting || !SheetOrder::stillCurrent(m_pos, m_figures->order().id))
        co_return;
    QPointer<PosNotifier> pos = m_pos;
    // Read out before the write, because another check may empty m_preview while the redemption
    // runs.
    const qint64 couponId = m_preview->couponId;
    m_figures->sending(pos);
    QCoro::Task<bool> write = pos->members().redeemCoupon(couponId);
    co_await SheetWrite::run(this, &CouponSheetModel::m_submitting, std::move(write), pos.data());
}

QCoro::Task<> CouponSheetModel::recheck()
{
    const Guard run(this);
    // The back-end caps the coupon's discount at what is owed: any drop of it is the redemption.
    const SheetOrderFigures::WentThrough redeemed = [](const DishOrder &before, const DishOrder &after) {
        // With 8 owed, a coupon of 10 brings it to 0, a drop of 8; matching against the previewed
        // discount would miss it.
        return LostAnswer::lowered(before.notPay, after.notPay, std::nullopt);
    };
    const SheetOrderFigures::Found found = &SheetOrderFigures::owedFound;
    QCoro::Task<bool> reading = m_figures->recheck(m_pos, redeemed, found);
    const std::optional<bool> through = co_await run(std::move(reading));
    // Without a drop the sheet stays open.
    if (through && *through)
        emit done();
}

QCoro::Task<std::optional<bool>> showCouponSheet(PosNotifier *pos, DishOrder order)
{
    auto *model = new CouponSheetModel(pos, std::move(order));
    co_return co_await DialogService::instance()->openSheet<bool>(model);
}
