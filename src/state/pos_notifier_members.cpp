/*
 * Runs the workbench's operations on members, stored cards, coupons, points, voucher codes and
 * room accounts, from input checks to the toast that ends them. The sheet loaders write only their
 * own loading flag and list, and a numbered search loses its right to write once a later one
 * starts. Writes against the shown order copy its id, take a guard on `busy`, call a repository,
 * then read the order again so that the amounts come from the back end. Card, coupon, points and
 * room charges share `_charge`, which separates a refusal from an answer that never arrived.
 * Voucher redemption follows its own path, because it may create an order instead of charging the
 * shown one.
 */
#include "state/pos_amounts.h"
#include "state/pos_notifier.h"

#include "core/api/api_exception.h"
#include "data/repositories/canteen_feature_repository.h"
#include "data/repositories/canteen_order_repository.h"

#include <QJsonValue>

using JsonRead::twoDecimals;
using PosAmounts::answerYuan;

namespace {

const QString kNoOrder = QStringLiteral("请先选择桌台开台");
// The kUnknown texts are for a write whose outcome nobody knows. They send the cashier to the
// outstanding amount first, since repeating a charge that did go through would take it twice.
const QString kUnknownCard = QStringLiteral("没收到核销结果，已重新读取订单，请看「待收」再决定是否重新核销");
const QString kUnknownCoupon = QStringLiteral("没收到优惠券核销结果，已重新读取订单，请看「待收」再决定是否重新核销");
const QString kUnknownPoints = QStringLiteral("没收到积分抵扣结果，已重新读取订单，请看「待收」再决定是否重新抵扣");
const QString kUnknownRoom = QStringLiteral("没收到挂账结果，已重新读取订单，请看「待收」再决定是否重新挂账");
// A voucher is not tied to the shown order, so this text points to the order history instead of
// the outstanding amount.
const QString kUnknownVoucher =
    QStringLiteral("没收到券码核销结果，可能已生成订单：请到「历史订单」里核对，不要直接重新核销");

} // namespace

// ---- Loaders of the sheets: own flag, never `busy` ------------------------------------------

QCoro::Task<> PosNotifier::searchMembers(QString text)
{
    // Searches are numbered: only the latest one writes, so a slow answer to an earlier text never
    // replaces the list of a later one (and the spinner stays until the latest has answered).
    return _readInto(m_memberSearches.next(), &PosState::searchingMembers, &PosState::members,
                     m_repositories.orders->searchMembers(text));
}

QCoro::Task<> PosNotifier::searchCards(QString phone)
{
    const QString trimmed = phone.trimmed();
    // A blank phone returns before a ticket is taken, so a search already under way keeps its
    // right to write.
    if (trimmed.isEmpty()) {
        _toast(QStringLiteral("请输入会员手机号"));
        co_return;
    }
    // Numbered as the member searches are: a slow answer for an earlier phone never shows the cards
    // of that holder under a later one.
    const RequestTicket ticket = m_cardSearches.next();
    // The old result goes in the same update that raises the flag, so one holder's cards are not
    // on view while another phone is being searched.
    _update([](PosState &s) {
        s.queryingCards = true;
        s.cardResult = std::nullopt;
    });
    QCoro::Task<CardQueryResult> read = m_repositories.features->searchCardUsers(trimmed);
    QCoro::Task<ReadAnswer<CardQueryResult>> waiting = awaitRead(ticket, std::move(read));
    const ReadAnswer<CardQueryResult> answer = co_await std::move(waiting);
    // A dropped answer leaves even the flag alone: it now belongs to the later search, or was
    // lowered by clearCardResult.
    if (answer.dropped())
        co_return;
    _update(
        [&](PosState &s) {
            s.queryingCards = false;
            // After a broken read cardResult stays empty, as it was set when the search began, and
            // the toast carries the message.
            if (!answer.broken())
                s.cardResult = answer.value;
        },
        answer.toast());
    // Comes after the update, so an error that passes on to the caller cannot leave the spinner
    // running.
    answer.rethrow();
}

void PosNotifier::clearCardResult()
{
    // A search still under way writes nothing now.
    m_cardSearches.drop();
    // The flag has to be lowered here, because the dropped search returns before it reaches its
    // own reset.
    _update([](PosState &s) {
        s.cardResult = std::nullopt;
        s.queryingCards = false;
    });
}

// Fills the coupon template list under its own flag. An answer without a value stores an empty
// list, so a failed read does not keep the previous templates. batchSendCoupon also awaits this to
// refresh the counts after a grant.
QCoro::Task<> PosNotifier::loadCouponTemplates()
{
    co_await _read<QList<CouponTemplate>>(
        Run(this).context(), m_repositories.features->couponTemplates(),
        [](PosState &s) { s.loadingCouponTemplates = true; },
        [](PosState &s, const ReadAnswer<QList<CouponTemplate>> &found) {
            s.loadingCouponTemplates = false;
            s.couponTemplates = found.value.value_or(QList<CouponTemplate>());
        });
}

// Works as loadCouponTemplates does, for the room list: the flag is raised at the start and
// lowered with the answer, and an answer without a value empties the list.
QCoro::Task<> PosNotifier::refreshRooms()
{
    co_await _read<QList<RoomOption>>(
        Run(this).context(), m_repositories.features->searchRooms(), [](PosState &s) { s.loadingRooms = true; },
        [](PosState &s, const ReadAnswer<QList<RoomOption>> &found) {
            s.loadingRooms = false;
            s.rooms = found.value.value_or(QList<RoomOption>());
        });
}

// ---- Members on the order -------------------------------------------------------------------

QCoro::Task<> PosNotifier::attachMember(CanteenMember member)
{
    if (!m_state.order)
        co_return;
    // The id is copied because m_state.order may change or be closed while the calls below are
    // suspended.
    const qint64 orderId = m_state.order->id;
    const Run guard(this, &PosState::busy);
    try {
        const MemberAttachResult answer = co_await m_repositories.orders->attachMember(orderId, member.id);
        if (!guard.current())
            co_return;
        // A member can be attached without earning a discount; the toast then gives the back end's
        // reason in place of the amount. The several-argument form of arg() replaces all markers
        // in one pass, so a "%2" inside a member name is not taken for a marker.
        const QString text = answer.eligible
                                 ? QStringLiteral("已挂「%1」%2，优惠 %3 元")
                                       .arg(answer.memberName, answer.levelName, twoDecimals(answer.memberDiscountFee))
                                 : QStringLiteral("已挂「%1」，%2").arg(answer.memberName, answer.reason);
        // Reads the order directly instead of through _showOrderAgain, so that the new order and
        // the emptied search list land in a single update.
        DishOrder fresh = co_await _readOrder(orderId);
        if (!guard.current())
            co_return;
        _update(
            [&](PosState &s) {
                s.order = fresh;
                s.members = {};
            },
            text);
    } catch (const ApiException &e) {
        guard.failed(e);
    }
}

QCoro::Task<> PosNotifier::detachMember()
{
    if (!m_state.order)
        co_return;
    const qint64 orderId = m_state.order->id;
    const Run guard(this, &PosState::busy);
    try {
        // Detaching can change the amounts, so the order is read again and the toast goes along
        // with that re-read.
        co_await m_repositories.orders->detachMember(orderId);
        const QString text = QStringLiteral("已摘除会员");
        if (guard.current())
            co_await _showOrderAgain(orderId, text);
    } catch (const ApiException &e) {
        guard.failed(e);
    }
}

// ---- Cards, coupons, points -----------------------------------------------------------------

QCoro::Task<bool> PosNotifier::chargeCard(std::optional<double> amount, UserCardOption card, QString phone)
{
    if (!m_state.order) {
        _toast(kNoOrder);
        co_return false;
    }
    if (!m_state.order->canChargeCard()) {
        _toast(QStringLiteral("请先下单送厨再核销卡券"));
        co_return false;
    }
    const qint64 orderId = m_state.order->id;
    // Taken before the request is made: a QCoro::Task starts running when it is called, not when
    // it is awaited.
    const Run guard(this, &PosState::busy);
    QCoro::Task<QJsonObject> request = m_repositories.features->cardCharge(orderId, phone, card.id, amount);
    // The card is captured by value, as the text is built only after the answer has arrived. The
    // outstanding amount in it comes from that answer, not from the order held in the state.
    const std::function<QString(const QJsonObject &)> text = [card](const QJsonObject &answer) {
        return QStringLiteral("已核销「%1」，本单待收 %2 元").arg(card.cardName, answerYuan(answer.value(u"not_pay")));
    };
    QCoro::Task<std::optional<QJsonObject>> charging = _charge(guard, orderId, std::move(request), kUnknownCard, text);
    const std::optional<QJsonObject> charged = co_await std::move(charging);
    co_return charged.has_value();
}

// Checks a code against the amount still owed and returns the preview without changing the order;
// redeemCoupon does the actual write. Empty means that there was no order, no code, or a failed
// call.
QCoro::Task<std::optional<CouponPreview>> PosNotifier::verifyCoupon(QString code)
{
    if (!m_state.order) {
        _toast(kNoOrder);
        co_return std::nullopt;
    }
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        _toast(QStringLiteral("请输入优惠券码"));
        co_return std::nullopt;
    }
    // Read before the wait, so the coupon is judged against the amount that was owed when the
    // cashier asked.
    const double owed = m_state.order->notPay;
    std::optional<CouponPreview> preview;
    const Run guard(this, &PosState::busy);
    try {
        preview = co_await m_repositories.features->verifyCoupon(trimmed, owed);
    } catch (const ApiException &e) {
        guard.failed(e);
    }
    co_return preview;
}

QCoro::Task<bool> PosNotifier::redeemCoupon(qint64 couponId)
{
    if (!m_state.order) {
        _toast(kNoOrder);
        co_return false;
    }
    // The same status test as for cards: a coupon can be redeemed only once the order accepts card
    // charges.
    if (!m_state.order->canChargeCard()) {
        _toast(QStringLiteral("请先下单送厨再核销优惠券"));
        co_return false;
    }
    const qint64 orderId = m_state.order->id;
    const Run guard(this, &PosState::busy);
    QCoro::Task<QJsonObject> request = m_repositories.features->redeemCoupon(orderId, couponId);
    // The toast reports the discount named in the answer, not one worked out here.
    const std::function<QString(const QJsonObject &)> text = [](const QJsonObject &answer) {
        return QStringLiteral("优惠券已核销，本单优惠 %1 元").arg(answerYuan(answer.value(u"discount_amount")));
    };
    QCoro::Task<std::optional<QJsonObject>> charging =
        _charge(guard, orderId, std::move(request), kUnknownCoupon, text);
    const std::optional<QJsonObject> redeemed = co_await std::move(charging);
    co_return redeemed.has_value();
}

// Applies a points deduction to the shown order. The checks run from the general to the particular
// (an order, a member on it, a status that accepts charges), so the toast names the first thing
// the cashier has to put right.
QCoro::Task<std::optional<PointsDeductionResult>> PosNotifier::deductPoints(qint64 points)
{
    if (!m_state.order) {
        _toast(kNoOrder);
        co_return std::nullopt;
    }
    if (!m_state.order->member) {
        _toast(QStringLiteral("请先给本单挂上会员，再使用积分抵扣"));
        co_return std::nullopt;
    }
    if (!m_state.order->canChargeCard()) {
        _toast(QStringLiteral("请先下单送厨再使用积分抵扣"));
        co_return std::nullopt;
    }
    const qint64 orderId = m_state.order->id;
    const Run guard(this, &PosState::busy);
    QCoro::Task<PointsDeductionResult> request = m_repositories.features->deductPoints(orderId, points);
    // The answer decides the wording, not the requested figure: 500 points deducted shows the
    // points and the amount left to pay, while 0 reads as a cancelled deduction.
    const std::function<QString(const PointsDeductionResult &)> text = [](const PointsDeductionResult &deducted) {
        return deducted.pointsDeducted != 0
                   ? QStringLiteral("已抵扣 %1 积分，本单待收 %2 元")
                         .arg(QString::number(deducted.pointsDeducted), twoDecimals(deducted.notPay))
                   : QStringLiteral("已取消积分抵扣");
    };
    QCoro::Task<std::optional<PointsDeductionResult>> charging =
        _charge(guard, orderId, std::move(request), kUnknownPoints, text);
    co_return co_await std::move(charging);
}

// ---- Coupon grants, vouchers, rooms ---------------------------------------------------------

QCoro::Task<std::optional<QString>> PosNotifier::batchSendCoupon(qint64 templateId, QList<qint64> memberIds)
{
    if (memberIds.isEmpty()) {
        _toast(QStringLiteral("请先选择会员"));
        co_return std::nullopt;
    }
    // Stays empty unless the back end accepted the grant, so the caller can tell a refusal from a
    // success.
    std::optional<QString> result;
    const Run guard(this, &PosState::busy);
    try {
        QString text = co_await m_repositories.features->batchSendCoupon(templateId, memberIds);
        // Guarantees that a successful grant has a text to show, even when the back end sends
        // none.
        if (text.isEmpty())
            text = QStringLiteral("发放成功");
        // Stored before the guard is checked and the templates reload, so neither an outdated run
        // nor a failed reload hides a grant that was made.
        result = text;
        if (!guard.current())
            co_return result;
        _toast(text);
        // The templates' sent counts changed.
        co_await loadCouponTemplates();
    } catch (const ApiException &e) {
        guard.failed(e);
    }
    co_return result;
}

// Needs no open order, since redeeming a voucher can create one. The preview it returns is what
// redeemVoucher expects, including whether a table must be chosen.
QCoro::Task<std::optional<RedemptionPreview>> PosNotifier::lookupVoucher(QString code, QString source)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        _toast(QStringLiteral("请输入券码"));
        co_return std::nullopt;
    }
    std::optional<RedemptionPreview> preview;
    const Run guard(this, &PosState::busy);
    try {
        preview = co_await m_repositories.features->lookupVoucher(trimmed, source);
    } catch (const ApiException &e) {
        guard.failed(e);
    }
    co_return preview;
}

QCoro::Task<bool> PosNotifier::redeemVoucher(RedemptionPreview preview, std::optional<qint64> tableId)
{
    // Checked before the guard and the request, so a dine-in voucher is not sent without its
    // table.
    if (preview.needDiningTable && !tableId) {
        _toast(QStringLiteral("该券码需指定堂食桌台"));
        co_return false;
    }
    bool redeemed = false;
    const Run guard(this, &PosState::busy);
    QJsonObject answer;
    // The error is kept and dealt with after the try block, because C++ does not allow co_await
    // inside a catch handler and the unknown case has to wait for a reload.
    std::optional<ApiException> failure;
    try {
        answer = co_await m_repositories.features->redeemVoucher(preview.voucherCode, preview.templateId,
                                                                 preview.source, tableId);
    } catch (const ApiException &e) {
        failure = e;
    }
    // Once the run is outdated nothing is shown or reloaded, but the caller still learns whether
    // the call succeeded.
    if (!guard.current())
        co_return !failure;
    if (failure) {
        // A definite refusal needs only its message; the reload below is for the case where the
        // voucher may have been used.
        if (!failure->outcomeUnknown()) {
            guard.failed(*failure);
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
        // Set before anything else can fail: an error while showing the new order is reported, yet
        // the result remains true because the voucher is spent.
        redeemed = true;
        if (!guard.current())
            co_return redeemed;
        // Only a whole number names an order: a fraction or a figure beyond the id range names none.
        const std::optional<qint64> createdId = JsonRead::jsonInteger(answer.value(u"order_id"));
        const bool created = preview.createsOrder() && createdId.has_value();
        const QString text = QStringLiteral("券码已核销，生成订单 %1 元").arg(answerYuan(answer.value(u"total_fee")));
        // Without an order to open, the toast is all that is left to do, and the order on screen
        // stays as it is.
        if (!created) {
            _toast(text);
            co_return redeemed;
        }
        // The tables and held orders are reloaded only if the new order was actually shown.
        if (co_await _showOrderAgain(*createdId, text))
            co_await _syncAfterWrite();
    } catch (const ApiException &e) {
        guard.failed(e);
    }
    co_return redeemed;
}

QCoro::Task<bool> PosNotifier::roomCharge(RoomOption room, double amount)
{
    if (!m_state.order) {
        _toast(kNoOrder);
        co_return false;
    }
    // Counted in fen; a figure that is not a number is no amount.
    if (!PosAmounts::enteredAmountOk(amount)) {
        _toast(QStringLiteral("挂账金额需大于 0"));
        co_return false;
    }
    const qint64 orderId = m_state.order->id;
    const Run guard(this, &PosState::busy);
    QCoro::Task<QJsonObject> request = m_repositories.features->roomCharge(orderId, room.id, amount);
    // The amount shown is the one in the answer, not the one typed in; the room is captured by
    // value because the text is built after the wait.
    const std::function<QString(const QJsonObject &)> text = [room](const QJsonObject &answer) {
        return QStringLiteral("已挂「%1」房账 %2 元").arg(room.roomNumber, answerYuan(answer.value(u"amount")));
    };
    QCoro::Task<std::optional<QJsonObject>> charging = _charge(guard, orderId, std::move(request), kUnknownRoom, text);
    const std::optional<QJsonObject> charged = co_await std::move(charging);
    co_return charged.has_value();
}

// Awaits a charge that has already been started and ends in one of three ways: accepted, refused
// or unknown. An answer is returned only when the back end accepted. The guard is held by
// reference, so the caller must keep it alive until this task finishes, as the callers here do by
// awaiting it in the same coroutine.
template<typename T>
QCoro::Task<std::optional<T>> PosNotifier::_charge(const Run &guard, qint64 orderId, QCoro::Task<T> request,
                                                   QString unknownText, std::function<QString(const T &)> doneText)
{
    std::optional<T> answer;
    std::optional<ApiException> failure;
    try {
        answer = co_await std::move(request);
    } catch (const ApiException &e) {
        // Only stored here, since the handling below uses co_await, which a catch handler may not
        // contain.
        failure = e;
    }
    // Tested before the failure: an outdated run shows neither toast nor order, and returns the
    // answer, or nothing if the call failed.
    if (!guard.current())
        co_return answer;
    if (failure) {
        co_await _afterFailedCharge(orderId, *failure, unknownText);
        co_return std::nullopt;
    }
    // A second try block keeps a failed re-read apart from a failed charge: the error is reported,
    // but the answer is still returned and the charge counts as done.
    try {
        if (co_await _showOrderAgain(orderId, doneText(*answer)))
            co_await refreshHolds();
    } catch (const ApiException &e) {
        guard.failed(e);
    }
    co_return answer;
}

// Splits failures by what is known. With an unknown outcome the order goes through
// _afterFailedWrite with the caller's warning text; a definite refusal just shows its own message.
QCoro::Task<> PosNotifier::_afterFailedCharge(qint64 orderId, ApiException failure, QString unknownText)
{
    if (failure.outcomeUnknown()) {
        co_await _afterFailedWrite(orderId, failure, unknownText);
        co_return;
    }
    _toast(failure.message());
}
