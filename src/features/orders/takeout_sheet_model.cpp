#include "features/orders/takeout_sheet_model.h"

#include "core/async/launch.h"
#include "features/orders/history_detail_model.h"
#include "state/pos_notifier.h"
#include "state/takeout_notifier.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QTimer>
#include <QVariantMap>

TakeoutSheetModel::TakeoutSheetModel(TakeoutNotifier *takeout, PosNotifier *pos, QObject *parent)
    : QObject(parent)
    , m_takeout(takeout)
    , m_pos(pos)
{
    if (m_takeout) {
        connect(m_takeout, &TakeoutNotifier::stateChanged, this, &TakeoutSheetModel::_sync);
        connect(m_takeout, &TakeoutNotifier::toastRaised, this, &TakeoutSheetModel::_onToast);
    }
    _sync();
}

QString TakeoutSheetModel::trailingFor(qint64 total, qint64 waiting)
{
    if (waiting < 1)
        return QStringLiteral("%1 单").arg(total);
    return QStringLiteral("%1 单待发货").arg(waiting);
}

QString TakeoutSheetModel::trailing() const
{
    if (!m_takeout)
        return trailingFor(0, 0);
    return trailingFor(m_takeout->state().orders.total, m_takeout->state().waitingCount);
}

QVariantList TakeoutSheetModel::filters() const
{
    QVariantList chips;
    for (const TakeoutFilter filter : kTakeoutFilters)
        chips.append(QVariantMap{{QStringLiteral("label"), label(filter)}, {QStringLiteral("value"), int(filter)}});
    return chips;
}

int TakeoutSheetModel::filter() const
{
    return int(m_takeout ? m_takeout->state().filter : TakeoutFilter::active);
}

bool TakeoutSheetModel::loading() const
{
    return m_takeout && m_takeout->state().orders.loading;
}

bool TakeoutSheetModel::blank() const
{
    return !m_takeout || m_takeout->state().isBlank();
}

QString TakeoutSheetModel::footerText() const
{
    const qsizetype shown = m_takeout ? m_takeout->state().orders.items.size() : 0;
    const qint64 total = m_takeout ? m_takeout->state().orders.total : 0;
    return QStringLiteral("已加载 %1 / %2 单").arg(shown).arg(total);
}

bool TakeoutSheetModel::hasMore() const
{
    return m_takeout && m_takeout->state().hasMore();
}

bool TakeoutSheetModel::loadingMore() const
{
    return m_takeout && m_takeout->state().orders.loadingMore;
}

void TakeoutSheetModel::_sync()
{
    QList<TakeoutCard> cards;
    if (m_takeout) {
        const TakeoutState &state = m_takeout->state();
        cards.reserve(state.orders.items.size());
        for (const DishOrder &order : state.orders.items)
            cards.append(TakeoutCard::of(order, state.busyOrderId == order.id));
    }
    // In place: a card changes, a further page goes under the cards shown.
    m_cards.rows.set(std::move(cards));
    emit changed();
}

void TakeoutSheetModel::_onToast(const QString &text)
{
    if (!m_takeout)
        return;
    if (m_open)
        emit snackRequested(text);
    m_takeout->clearToast();
}

std::optional<DishOrder> TakeoutSheetModel::_order(qint64 orderId) const
{
    if (!m_takeout)
        return std::nullopt;
    for (const DishOrder &order : m_takeout->state().orders.items)
        if (order.id == orderId)
            return order;
    return std::nullopt;
}

void TakeoutSheetModel::start()
{
    // A sheet closed before it was first drawn reads nothing.
    if (!m_open || !m_takeout || m_started)
        return;
    m_started = true;
    launchTask(m_takeout->refresh(), QStringLiteral("takeout list read"));
}

void TakeoutSheetModel::chooseFilter(int value)
{
    if (!m_open || !m_takeout || value < 0 || value >= int(kTakeoutFilters.size()))
        return;
    launchTask(m_takeout->applyFilter(TakeoutFilter(value)), QStringLiteral("takeout filter"));
}

void TakeoutSheetModel::loadMore()
{
    if (m_open && m_takeout)
        launchTask(m_takeout->loadMore(), QStringLiteral("takeout further page"));
}

void TakeoutSheetModel::accept(qint64 orderId)
{
    const std::optional<DishOrder> order = _order(orderId);
    if (m_open && order && !m_takeout->state().busyOrderId)
        launchTask(m_takeout->accept(*order), QStringLiteral("takeout accept"));
}

void TakeoutSheetModel::callRider(qint64 orderId)
{
    const std::optional<DishOrder> order = _order(orderId);
    if (m_open && order && !m_takeout->state().busyOrderId)
        launchTask(m_takeout->callRider(*order), QStringLiteral("takeout rider call"));
}

void TakeoutSheetModel::openDetail(qint64 orderId)
{
    if (m_open)
        launchTask(showHistoryOrderDetail(orderId, m_pos), QStringLiteral("takeout order detail"));
}

void TakeoutSheetModel::close()
{
    m_open = false;
}

QCoro::Task<> showTakeoutSheet(TakeoutNotifier *takeout, PosNotifier *pos)
{
    auto *model = new TakeoutSheetModel(takeout, pos);
    QPointer<TakeoutSheetModel> sheet(model);
    QObject::connect(model, &TakeoutSheetModel::snackRequested, SnackBarService::instance(),
                     [](const QString &text) { SnackBarService::instance()->show(text); });
    // Page 1 is read once the sheet is on its way up.
    QTimer::singleShot(0, model, &TakeoutSheetModel::start);
    const QString type = QStringLiteral("TakeoutSheet");
    co_await DialogService::instance()->openSheet<bool>(type, model);
    if (sheet)
        sheet->close();
}
