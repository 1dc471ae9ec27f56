#include "features/checkout/points_sheet_model.h"

#include "core/async/launch.h"
#include "data/models/json_read.h"
#include "features/checkout/sheet_order.h"
#include "state/pos_notifier.h"
#include "ui/dialog_service.h"
#include "ui/sheet_write.h"

PointsSheetModel::PointsSheetModel(PosNotifier *pos, DishOrder order, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_order(std::move(order))
{
    if (pos)
        connect(pos, &PosNotifier::stateChanged, this, &PointsSheetModel::changed);
}

QString PointsSheetModel::owedNote() const
{
    return QStringLiteral("待收 ¥") + JsonRead::twoDecimals(m_order.notPay);
}

QString PointsSheetModel::memberName() const
{
    return m_order.member ? m_order.member->displayName : QStringLiteral("未挂会员");
}

qint64 PointsSheetModel::available() const
{
    return m_order.member ? m_order.member->memberPoint : 0;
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
    if (!m_pos || m_submitting || !SheetOrder::stillCurrent(m_pos, m_order.id))
        co_return;
    QPointer<PosNotifier> pos = m_pos;
    const qint64 n = points();
    QCoro::Task<std::optional<PointsDeductionResult>> write = pos->deductPoints(n);
    co_await SheetWrite::run(this, &PointsSheetModel::m_submitting, std::move(write));
}

QCoro::Task<std::optional<bool>> showPointsDeductionSheet(PosNotifier *pos, DishOrder order)
{
    auto *model = new PointsSheetModel(pos, std::move(order));
    const QString type = QStringLiteral("PointsDeductionSheet");
    co_return co_await DialogService::instance()->openSheet<bool>(type, model);
}
