/*
 * Reads hotel room bookings, looks up and redeems voucher codes, and charges the current order to
 * a room. Input that cannot be sent is refused with a toast before a busy run is taken. A
 * looked-up preview is handed to the caller rather than kept here, and redeemVoucher() takes the
 * code, template and source from it. For a redemption or a room charge, an answer that never came
 * has its own message, because the back-end may have carried the request out.
 */
#include "state/pos_rooms.h"
#include "state/pos_amounts.h"

#include "state/pos_notifier.h"

#include "core/api/api_exception.h"
#include "core/utils/money.h"
#include "data/repositories/canteen_feature_repository.h"
#include "data/repositories/canteen_order_repository.h"

namespace {

const QString kNoOrder = QStringLiteral("请先选择桌台开台");
const QString kUnknownRoom = QStringLiteral("没收到挂账结果，已重新读取订单，请看「待收」再决定是否重新挂账");
const QString kUnknownVoucher =
    QStringLiteral("没收到券码核销结果，可能已生成订单：请到「历史订单」里核对，不要直接重新核销");

} // namespace

// ---- Room bookings --------------------------------------------------------------------------

PosRooms::PosRooms(PosNotifier &pos)
    : PosArea(pos)
{
}

QCoro::Task<> PosRooms::refreshRooms()
{
    co_await _read<QList<RoomOption>>(
        _run(), _repositories().features->searchRooms(), [](PosState &s) { s.loadingRooms = true; },
        [](PosState &s, const ReadAnswer<QList<RoomOption>> &found) {
            s.loadingRooms = false;
            // A read that brought no value empties the list, so bookings from an earlier read do
            // not stay on offer.
            s.rooms = found.value.value_or(QList<RoomOption>());
        });
}

// ---- Vouchers and room charges -----------------------------------------------------------------

QCoro::Task<std::optional<RedemptionPreview>> PosRooms::lookupVoucher(QString code, QString source)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        _toast(QStringLiteral("请输入券码"));
        co_return std::nullopt;
    }
    std::optional<RedemptionPreview> preview;
    const Run run = _busyRun();
    try {
        // Not waited through the run: the preview goes to the caller alone and no state is written
        // from it, so it is returned even when the run no longer holds.
        preview = co_await _repositories().features->lookupVoucher(trimmed, source);
    } catch (...) {
        run.failed();
    }
    co_return preview;
}

QCoro::Task<bool> PosRooms::redeemVoucher(RedemptionPreview preview, std::optional<qint64> tableId)
{
    if (preview.needDiningTable && !tableId) {
        _toast(QStringLiteral("该券码需指定堂食桌台"));
        co_return false;
    }
    bool redeemed = false;
    const Run run = _busyRun();
    const Outcome<VoucherRedeemAnswer> outcome = co_await _outcomeOf(
        _repositories().features->redeemVoucher(preview.voucherCode, preview.templateId, preview.source, tableId));
    const std::optional<ApiException> &failure = outcome.failure;
    // Whether the voucher went through goes back to the sheet whatever happened meanwhile: the run
    // is asked, not waited through, and decides the rest; a failure passes through any wait.
    if (!run.holds())
        co_return !failure;
    if (failure) {
        // The back-end's refusal is a known outcome: its message is enough, and nothing is read
        // again.
        if (!failure->outcomeUnknown()) {
            run.failed(*failure);
            co_return false;
        }
        // The order it makes may exist now: the order history lists it, whatever its status; the
        // tables are read again for a dine-in one.
        _unanswered();
        _toast(kUnknownVoucher);
        co_await _syncAfterWrite();
        co_return false;
    }
    try {
        // Set before the steps that may throw: the voucher is used up by now, so a failure while
        // showing the order still returns true.
        redeemed = true;
        const std::optional<qint64> createdId = outcome.answer->orderId;
        // Both are needed to show an order: a preview that creates none, or an answer without an
        // id, ends with the toast alone.
        const bool created = preview.createsOrder() && createdId.has_value();
        const QString text = QStringLiteral("券码已核销，生成订单 %1 元").arg(Money::text(outcome.answer->totalFee));
        if (!created) {
            _toast(text);
            co_return redeemed;
        }
        if (co_await _showOrderAgain(*createdId, text))
            co_await _syncAfterWrite();
    } catch (...) {
        run.failed();
    }
    co_return redeemed;
}

QCoro::Task<bool> PosRooms::roomCharge(RoomOption room, double amount)
{
    if (!_state().order) {
        _toast(kNoOrder);
        co_return false;
    }
    // Counted in fen; a figure that is not a number is no amount.
    if (!PosAmounts::enteredAmountOk(amount)) {
        _toast(QStringLiteral("挂账金额需大于 0"));
        co_return false;
    }
    // Copied before the first wait, since the current order can change while the answer is on its
    // way.
    const qint64 orderId = _state().order->id;
    const Run run = _busyRun();
    QCoro::Task<RoomChargeAnswer> request = _repositories().features->roomCharge(orderId, room.id, amount);
    // Holds its own copy of the room; the amount told is the one in the answer, not the one typed.
    const std::function<QString(const RoomChargeAnswer &)> text = [room](const RoomChargeAnswer &answer) {
        return QStringLiteral("已挂「%1」房账 %2 元").arg(room.roomNumber, Money::text(answer.amount));
    };
    QCoro::Task<std::optional<RoomChargeAnswer>> charging =
        _charge(run, orderId, std::move(request), kUnknownRoom, text);
    const std::optional<RoomChargeAnswer> charged = co_await std::move(charging);
    co_return charged.has_value();
}
