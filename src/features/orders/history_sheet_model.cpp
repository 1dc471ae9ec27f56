/*
 * Shows the state of the history holder as chips and rows, and turns the user's choices into
 * filter changes for it. A choice goes out through applyFilter and comes back through stateChanged
 * to _sync, the one place that updates the rows; no chip is switched here directly. The actions do
 * nothing once the sheet is no longer open or the holder is gone. Choosing a custom range takes a
 * detour through the date picker before its filter change is made.
 */
#include "features/orders/history_sheet_model.h"

#include "core/async/launch.h"
#include "core/platform/app_clock.h"
#include "core/platform/clock.h"
#include "features/orders/history_detail_model.h"
#include "state/history_notifier.h"
#include "state/pos_notifier.h"
#include "ui/dialog_service.h"

#include <QTimeZone>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>

namespace {

// from must not exceed the number of orders, as the difference is reserved: from 20 of 50 orders
// makes 30 rows.
QList<HistoryRow> rowsOf(const QList<DishOrder> &orders, qsizetype from)
{
    QList<HistoryRow> rows;
    rows.reserve(orders.size() - from);
    for (qsizetype i = from; i < orders.size(); ++i)
        rows.append(HistoryRow::of(orders.at(i)));
    return rows;
}

} // namespace

HistorySheetModel::HistorySheetModel(HistoryNotifier *history, PosNotifier *pos, QObject *parent)
    : OrderListSheetModel(pos, QStringLiteral("history"), parent)
    , m_history(history)
{
    if (m_history) {
        connect(m_history, &HistoryNotifier::stateChanged, this, &HistorySheetModel::_sync);
        _follow(m_history);
    }
    // A holder that already has orders sends no signal for them, so the first rows are taken over
    // here.
    _sync();
}

QString HistorySheetModel::trailing() const
{
    // The holder's total, which can be above the number of rows read so far.
    return QStringLiteral("%1 单").arg(m_history ? m_history->state().orders.total : 0);
}

QVariantList HistorySheetModel::statuses() const
{
    QVariantList chips;
    for (const HistoryStatus status : kHistoryStatuses)
        chips.append(QVariantMap{{QStringLiteral("label"), label(status)}, {QStringLiteral("value"), int(status)}});
    return chips;
}

int HistorySheetModel::status() const
{
    return int(m_history ? m_history->state().status : HistoryStatus::all);
}

QVariantList HistorySheetModel::ranges() const
{
    QVariantList chips;
    for (const HistoryRange range : kHistoryRanges)
        chips.append(QVariantMap{{QStringLiteral("label"), label(range)}, {QStringLiteral("value"), int(range)}});
    return chips;
}

int HistorySheetModel::range() const
{
    return int(m_history ? m_history->state().range : HistoryRange::all);
}

QString HistorySheetModel::keyword() const
{
    return m_history ? m_history->state().keyword : QString();
}

void HistorySheetModel::_sync()
{
    // The copy shares its data with the holder's list. As m_shown keeps a share too, that block
    // can't be freed and reused, so an equal address and size mean the same orders without
    // comparing them.
    const QList<DishOrder> orders = m_history ? m_history->state().orders.items : QList<DishOrder>();
    // A flag changed, the orders did not: the rows stay as they are.
    const bool same = orders.constData() == m_shown.constData() && orders.size() == m_shown.size();
    if (!same) {
        // The size test has to come first, since std::equal reads as many orders as are shown.
        // With 20 shown and 40 arriving, equal first 20 lead to rows 20 to 39 being appended; one
        // changed order among them sends all 40 through set. An empty m_shown counts as continued,
        // so a first page is appended whole.
        const bool continues =
            orders.size() > m_shown.size() && std::equal(m_shown.cbegin(), m_shown.cend(), orders.cbegin());
        if (continues)
            m_rows.rows.append(rowsOf(orders, m_shown.size()));
        else
            m_rows.rows.set(rowsOf(orders, 0));
        // Only after the rows are made, because the old size is where the appended part starts.
        m_shown = orders;
    }
    // Sent even when the rows stay, as the total, chips or keyword may have changed.
    emit changed();
}

void HistorySheetModel::start()
{
    if (!m_open || !m_history || m_started)
        return;
    // Set before the launch, so a second call can't start another read while the first runs.
    m_started = true;
    launchTask(m_history->refresh(), QStringLiteral("history read"));
}

void HistorySheetModel::chooseStatus(int value)
{
    // The number comes from QML, so it is bounded before it is cast to the enum.
    if (!m_open || !m_history || value < 0 || value >= int(kHistoryStatuses.size()))
        return;
    HistoryFilterChange change;
    change.status = HistoryStatus(value);
    launchTask(m_history->applyFilter(change), QStringLiteral("history status"));
}

void HistorySheetModel::chooseRange(int value)
{
    if (!m_open || !m_history || value < 0 || value >= int(kHistoryRanges.size()))
        return;
    const auto range = HistoryRange(value);
    if (range == HistoryRange::custom) {
        // The time is taken once and passed along, so the picker's today and the filter's now
        // agree even if the picker stays open past midnight.
        launchTask(pickCustomRange(appClock()->now()), QStringLiteral("history custom range"));
        return;
    }
    HistoryFilterChange change;
    change.range = range;
    launchTask(m_history->applyFilter(change), QStringLiteral("history range"));
}

QCoro::Task<> HistorySheetModel::pickCustomRange(QDateTime now)
{
    const Guard run(this);
    const std::optional<std::optional<PickedDays>> days = co_await run(showHistoryRangePicker(now));
    // The outer optional is empty when the guard dropped the answer, the inner one when the picker
    // was cancelled. The outer one is tested first, because the members after it may be read only
    // while the model exists.
    if (!days || !m_open || !*days || !m_history)
        co_return;
    const HistoryFilterChange change = customChange(**days, now);
    QPointer<HistoryNotifier> history = m_history;
    // Nothing of this model is used after this wait, so it needs no guard.
    co_await history->applyFilter(change);
}

HistoryFilterChange HistorySheetModel::customChange(const PickedDays &days, const QDateTime &now)
{
    HistoryFilterChange change;
    change.range = HistoryRange::custom;
    // Where the clocks change by an hour, noon + 24 h falls at 11:00 or 13:00, still on the next
    // day.
    change.from = QDateTime(days.from, QTime(12, 0), now.timeZone());
    change.to = QDateTime(days.to, QTime(12, 0), now.timeZone());
    change.now = now;
    return change;
}

void HistorySheetModel::search(const QString &text)
{
    if (!m_open || !m_history)
        return;
    HistoryFilterChange change;
    change.keyword = text.trimmed();
    launchTask(m_history->applyFilter(change), QStringLiteral("history search"));
}

QCoro::Task<> showHistorySheet(HistoryNotifier *history, PosNotifier *pos)
{
    auto *model = new HistorySheetModel(history, pos);
    // The dialog may have deleted the model by the time the wait ends, so it is reached through a
    // QPointer afterwards.
    QPointer<HistorySheetModel> sheet(model);
    // Fires only when control is back in the event loop, after openSheet has been called; with the
    // model as context it is dropped if the model goes first.
    QTimer::singleShot(0, model, &HistorySheetModel::start);
    co_await DialogService::instance()->openSheet<bool>(model);
    if (sheet)
        sheet->close();
}

const PagedList<DishOrder> *HistorySheetModel::_orders() const
{
    // Points into the holder's state, so use it at once and don't keep it across a wait.
    return m_history ? &m_history->state().orders : nullptr;
}

QCoro::Task<> HistorySheetModel::_readMore()
{
    // Needs a live holder, which is the case when _orders() is not null. It hands on the holder's
    // task and is no coroutine itself.
    return m_history->loadMore();
}

QCoro::Task<std::optional<PickedDays>> showHistoryRangePicker(QDateTime now)
{
    // The date in now's own time zone, which need not be the machine's.
    const QDate today = now.date();
    const QDate weekAgo = now.addSecs(-6 * 24 * 60 * 60).date();
    return showDateRangePicker(QDate(today.year() - 3, 1, 1), today, weekAgo, today);
}
