/*
 * Runs the sheet that sets a member's points against what an order owes. The order lives in
 * m_figures; a change there, a state change of the workbench and an edit of the number all end in
 * changed(), after which the bindings read the figures again. confirm() launches submit(), which
 * calls sending() and then starts the write through the workbench. recheck() reads the order again
 * and emits done() when that read shows the deduction.
 */
#include "features/checkout/points_sheet_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/utils/money.h"
#include "features/checkout/sheet_order.h"
#include "features/checkout/sheet_order_figures.h"
#include "state/pos_members.h"
#include "state/pos_notifier.h"
#include "ui/dialog_service.h"
#include "ui/sheet_write.h"

PointsSheetModel::PointsSheetModel(PosNotifier *pos, DishOrder order, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_figures(new SheetOrderFigures(std::move(order), QStringLiteral("抵扣"),
                                      QStringLiteral("「历史订单」里本单的详情"), this))
{
    connect(m_figures, &SheetOrderFigures::changed, this, &PointsSheetModel::changed);
    if (pos)
        connect(pos, &PosNotifier::stateChanged, this, &PointsSheetModel::changed);
}

QString PointsSheetModel::owedNote() const
{
    return QStringLiteral("待收 ¥") + Money::text(m_figures->order().notPay);
}

QString PointsSheetModel::memberName() const
{
    return m_figures->order().member ? m_figures->order().member->displayName : QStringLiteral("未挂会员");
}

qint64 PointsSheetModel::available() const
{
    // With no member attached this is 0, so fillAll() then writes "0", which confirmText() words
    // as a cancellation.
    return m_figures->order().member ? m_figures->order().member->memberPoint : 0;
}

QString PointsSheetModel::availableText() const
{
    return QStringLiteral("可用积分 ") + QString::number(available());
}

void PointsSheetModel::setPointsText(const QString &text)
{
    QString kept;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            kept.append(c);
    // Compared after filtering: with "12" held, "12a" filters to "12" and emits nothing.
    if (kept == m_pointsText)
        return;
    m_pointsText = kept;
    emit changed();
}

qint64 PointsSheetModel::points() const
{
    bool ok = false;
    const qint64 value = m_pointsText.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

bool PointsSheetModel::busy() const
{
    return m_pos && m_pos->busy();
}

bool PointsSheetModel::canConfirm() const
{
    // The number itself is not tested: 0 must pass, as it cancels an earlier deduction.
    return !busy() && !m_submitting && !m_figures->blocksConfirm();
}

QString PointsSheetModel::notice() const
{
    return m_figures->notice();
}

QString PointsSheetModel::confirmText() const
{
    const qint64 n = points();
    return n != 0 ? QStringLiteral("确认抵扣 %1 积分").arg(n) : QStringLiteral("取消抵扣");
}

void PointsSheetModel::fillAll()
{
    if (!busy())
        setPointsText(QString::number(available()));
}

void PointsSheetModel::confirm()
{
    if (canConfirm())
        launchTask(submit(), QStringLiteral("points deduction"));
}

QCoro::Task<> PointsSheetModel::submit()
{
    // deductPoints() is given no order id, hence the stillCurrent() check on this sheet's order
    // before anything is sent. The other conditions are tested here too because submit() can be
    // called without confirm().
    if (!m_pos || m_submitting || !SheetOrder::stillCurrent(m_pos, m_figures->order().id))
        co_return;
    QPointer<PosNotifier> pos = m_pos;
    const qint64 n = points();
    // sending() comes before the write, as a QCoro task starts running when it is created, not
    // when it is awaited.
    m_figures->sending(pos);
    QCoro::Task<std::optional<PointsDeductionResult>> write = pos->members().deductPoints(n);
    co_await SheetWrite::run(this, &PointsSheetModel::m_submitting, std::move(write), pos.data());
}

QCoro::Task<> PointsSheetModel::recheck()
{
    const Guard run(this);
    // The back-end decides how much the points are worth (and a cancel raises what is owed): any
    // change of what is owed is the deduction.
    const SheetOrderFigures::WentThrough deducted = [](const DishOrder &before, const DishOrder &after) {
        return LostAnswer::moved(before.notPay, after.notPay);
    };
    const SheetOrderFigures::Found found = &SheetOrderFigures::owedFound;
    QCoro::Task<bool> reading = m_figures->recheck(m_pos, deducted, found);
    const std::optional<bool> through = co_await run(std::move(reading));
    // An empty or a false result emits nothing.
    if (through && *through)
        emit done();
}

QCoro::Task<std::optional<bool>> showPointsDeductionSheet(PosNotifier *pos, DishOrder order)
{
    auto *model = new PointsSheetModel(pos, std::move(order));
    co_return co_await DialogService::instance()->openSheet<bool>(model);
}
