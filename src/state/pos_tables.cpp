/*
 * Loads the table list and opens, finds or moves orders, writing results into the shared PosState
 * through _update. Each back-end operation starts with _busyRun() and waits through that run: an
 * empty result means the run no longer holds, so the method leaves without writing. A new order is
 * made current first, and the held orders or the rest of the state are refreshed afterwards.
 * openTable and openPickup turn back-end errors into outcomes or toasts themselves, while the
 * other operations hand them to run.failed().
 */
#include "state/pos_tables.h"

#include "state/pos_notifier.h"

#include "core/api/api_exception.h"
#include "data/repositories/canteen_feature_repository.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"

namespace {

// The back-end's business code for an order opened on a table that already has one.
constexpr int kTableHasOrder = 2;

// Starts with a full-width colon because it is appended directly to the back-end's own sentence.
const QString kPickupHint = QStringLiteral("：请管理员在商家后台「店铺 → 订单类型」勾选「自取」");

} // namespace

PosTables::PosTables(PosNotifier &pos)
    : PosArea(pos)
{
}

QCoro::Task<> PosTables::refreshTables()
{
    const Run run = _busyRun();
    try {
        // The category comes from the state rather than a parameter, so every reload follows the
        // current selection; none loads all tables.
        const std::optional<qint64> categoryId = _state().tableCategoryId;
        std::optional<QList<DiningTable>> tables = co_await run(_repositories().catalog->tables(categoryId));
        if (!tables)
            co_return;
        _update([&](PosState &s) { s.tables = std::move(*tables); });
    } catch (...) {
        run.failed();
    }
}

QCoro::Task<> PosTables::filterTablesByCategory(std::optional<qint64> categoryId)
{
    // Must be stored before the reload, which reads the category back from the state. If the
    // reload fails, the new category stays selected beside the previous table list.
    _update([&](PosState &s) { s.tableCategoryId = categoryId; });
    co_await refreshTables();
}

QCoro::Task<TableProbe> PosTables::probeTable(DiningTable table)
{
    const bool listedFree = table.isFree();
    TableProbe probe;
    const Run run = _busyRun();
    try {
        // Two levels of none: the outer one means the run no longer holds, the inner one that the
        // table has no active order.
        const std::optional<std::optional<DishOrder>> listed =
            co_await run(_repositories().catalog->activeOrderOfTable(table.id));
        if (!listed)
            co_return probe;
        std::optional<DishOrder> active = *listed;
        if (active) {
            // The order found by table serves only for its id; the full order is read by that id.
            // An empty result here means the run lapsed, and the probe goes back with ok still
            // false.
            active = co_await run(_readOrder(active->id));
            if (!active)
                co_return probe;
        }
        probe.activeOrder = active;
        probe.ok = true;
        // Cleared before the reload, so that a message set during the reload is not wiped.
        _update([](PosState &s) { s.toast = std::nullopt; });
        co_await refreshTables();
    } catch (...) {
        run.failed();
    }
    // Asked here rather than through the reload: a failed read or reload ends up here too, and the
    // table's row is looked up only while the run holds.
    if (!run.holds())
        co_return probe;
    // True only for a contradiction: a table tapped as free for which an order was found. Free
    // without an order, or in use with one, gives false.
    probe.listedFree = listedFree && probe.activeOrder.has_value();
    // Searches the list by id because the tapped row may be out of date. If the selected category
    // no longer lists the table, freshTable and occupiedMinutes stay empty.
    for (const DiningTable &row : _state().tables) {
        if (row.id == table.id) {
            probe.freshTable = row;
            probe.occupiedMinutes = row.occupiedMinutes;
            break;
        }
    }
    co_return probe;
}

void PosTables::adoptTableOrder(const DishOrder &order)
{
    _update([&](PosState &s) {
        s.order = order;
        s.toast = std::nullopt;
    });
}

QCoro::Task<OpenTableOutcome> PosTables::openTable(DiningTable table, int peopleCount, QString remark, bool forceNew)
{
    // Guarded, but its back-end errors are its outcomes.
    const Run run = _busyRun();
    // Set only by an ApiException. An unreadable answer sets just the message, so it matches
    // neither business code below and ends as a toast with the outcome failed.
    std::optional<int> code;
    std::optional<QString> message;
    try {
        const std::optional<DishOrder> opened =
            co_await run(_repositories().orders->openTable(table.id, peopleCount, remark, table.lockVersion, forceNew));
        if (!opened)
            co_return OpenTableOutcome::failed;
        _update([&](PosState &s) { s.order = opened; }, QStringLiteral("「%1」已开台").arg(table.name));
    } catch (const ApiException &e) {
        code = e.code();
        message = e.message();
    } catch (const ModelReadError &e) {
        message = e.userMessage();
    }
    // Asked, not waited through: the wait's refusal is caught above and is an outcome too.
    if (!run.holds())
        co_return OpenTableOutcome::failed;
    if (!message) {
        // Outside the try block: the order is already open and current, so an error from here on
        // is not turned into an OpenTableOutcome.
        co_await _syncAfterWrite();
        co_return OpenTableOutcome::opened;
    }
    if (code == kTableHasOrder)
        co_return OpenTableOutcome::tableOccupied;
    if (code == kStaleLockVersion) {
        // Reload first, so that the cashier's next tap carries the new lock version.
        if (co_await run(refreshTables()))
            _toast(QStringLiteral("「%1」刚被其他终端改过，已刷新，请再点一次").arg(table.name));
        co_return OpenTableOutcome::tableStale;
    }
    _toast(*message);
    co_return OpenTableOutcome::failed;
}

QCoro::Task<std::optional<DishOrder>> PosTables::openPickup(QString remark)
{
    // Guarded, but it words its back-end errors itself.
    const Run run = _busyRun();
    // When the run still holds after the try block, exactly one of these two is set, which is why
    // opened can be dereferenced once failure has been ruled out.
    std::optional<DishOrder> opened;
    std::optional<QString> failure;
    try {
        opened = co_await _repositories().orders->openPickup(remark);
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (const ModelReadError &e) {
        failure = e.userMessage();
    }
    // Asked, not waited through: the wait's refusal is caught above and is an outcome too.
    if (!run.holds())
        co_return std::nullopt;
    if (failure) {
        QString text = *failure;
        // Recognised by its wording, not by a code: a refusal containing 未开启 gets the hint
        // appended, any other text is shown as it came.
        if (text.contains(QStringLiteral("未开启")))
            text += kPickupHint;
        _toast(text);
        co_return std::nullopt;
    }
    QString text = QStringLiteral("外带单已开");
    // With pickup number 12 the toast reads "外带单已开，取餐号 12"; without a number it ends after the
    // first part.
    if (!opened->pickupNo.isEmpty())
        text += QStringLiteral("，取餐号 ") + opened->pickupNo;
    _update([&](PosState &s) { s.order = opened; }, text);
    co_await _syncAfterWrite();
    co_return opened;
}

QCoro::Task<bool> PosTables::startRoomService(QString remark, RoomOption room)
{
    bool started = false;
    const Run run = _busyRun();
    try {
        const std::optional<RoomServiceResult> result =
            co_await run(_repositories().features->createRoomServiceOrder(room.id, remark));
        if (!result)
            co_return started;
        // Set as soon as the order exists, so a failure while refreshing the held orders still
        // returns true.
        started = true;
        const QString text = result->reused ? QStringLiteral("「%1」已有送餐单，已切换过去").arg(room.roomNumber)
                                            : QStringLiteral("已为「%1」开送餐单").arg(room.roomNumber);
        _update([&](PosState &s) { s.order = result->order; }, text);
        co_await _refreshHolds();
    } catch (...) {
        run.failed();
    }
    co_return started;
}

QCoro::Task<> PosTables::switchTable(DiningTable target)
{
    if (!_state().order)
        co_return;
    // Copied before the first wait, since the current order may be replaced while the move is
    // under way.
    const qint64 orderId = _state().order->id;
    const Run run = _busyRun();
    try {
        if (!co_await run(_repositories().orders->switchTable(orderId, target.id)))
            co_return;
        const QString text = QStringLiteral("已换到「%1」").arg(target.name);
        // The move's answer carries no order, so the order is read and shown again; the wider sync
        // follows only if that succeeded.
        if (co_await _showOrderAgain(orderId, text))
            co_await _syncAfterWrite();
    } catch (...) {
        run.failed();
    }
}
