/*
 * Runs the member side of the cashier's order: searching members and card holders, attaching a
 * member, and paying with cards, coupons or points. Searches go through _read or _readInto under a
 * numbered ticket with a loading flag of their own, while writes to the back-end hold a busy run.
 * The three charges share one path: check the order, take the run, create the request, then hand
 * both to _charge with a text for success and one for an unknown outcome. Order ids are copied out
 * of the state before the first wait, because the current order can change meanwhile.
 */
#include "state/pos_members.h"

#include "state/pos_amounts.h"
#include "state/pos_notifier.h"

#include "core/api/api_exception.h"
#include "core/utils/money.h"
#include "data/repositories/canteen_feature_repository.h"
#include "data/repositories/canteen_order_repository.h"

namespace {

const QString kNoOrder = QStringLiteral("请先选择桌台开台");
// This text and the next two are for a charge whose outcome is unknown. They send the cashier to
// the outstanding amount first, since repeating a charge that did go through could take it twice.
const QString kUnknownCard = QStringLiteral("没收到核销结果，已重新读取订单，请看「待收」再决定是否重新核销");
const QString kUnknownCoupon = QStringLiteral("没收到优惠券核销结果，已重新读取订单，请看「待收」再决定是否重新核销");
const QString kUnknownPoints = QStringLiteral("没收到积分抵扣结果，已重新读取订单，请看「待收」再决定是否重新抵扣");

} // namespace

// ---- Loaders of the sheets: own flag, never `busy` ------------------------------------------

PosMembers::PosMembers(PosNotifier &pos)
    : PosArea(pos)
{
}

// Not a coroutine itself: it hands back the task of _readInto. The text goes out untrimmed and may
// be empty, unlike the phone in searchCards().
QCoro::Task<> PosMembers::searchMembers(QString text)
{
    // Searches are numbered: only the latest one writes, so a slow answer to an earlier text never
    // replaces the list of a later one (and the spinner stays until the latest has answered).
    return _readInto(m_memberSearches.next(), &PosState::searchingMembers, &PosState::members,
                     _repositories().orders->searchMembers(text));
}

QCoro::Task<> PosMembers::searchCards(QString phone)
{
    const QString trimmed = phone.trimmed();
    // A blank phone is turned away before a ticket is taken, so a search already under way keeps
    // its right to write and the cards on show stay.
    if (trimmed.isEmpty()) {
        _toast(QStringLiteral("请输入会员手机号"));
        co_return;
    }
    // Numbered as the member searches are: a slow answer for an earlier phone never shows the cards
    // of that holder under a later one.
    const RequestTicket ticket = m_cardSearches.next();
    QCoro::Task<CardQueryResult> read = _repositories().features->searchCardUsers(trimmed);
    // The old result goes as the read begins, so the cards of the previous holder are not on show
    // while the next ones load.
    const Change begin = [](PosState &s) {
        s.queryingCards = true;
        s.cardResult = std::nullopt;
    };
    // The flag goes off whatever the answer; a broken one leaves cardResult empty, as the begin
    // step set it.
    const std::function<void(PosState &, const ReadAnswer<CardQueryResult> &)> end =
        [](PosState &s, const ReadAnswer<CardQueryResult> &answer) {
            s.queryingCards = false;
            if (!answer.broken())
                s.cardResult = answer.value;
        };
    QCoro::Task<> reading = _read<CardQueryResult>(ticket, std::move(read), begin, end);
    co_await std::move(reading);
}

void PosMembers::clearCardResult()
{
    // A search still under way writes nothing now.
    m_cardSearches.drop();
    // The dropped search will not switch queryingCards off any more, so it has to happen here, or
    // the sheet would go on showing a search.
    _update([](PosState &s) {
        s.cardResult = std::nullopt;
        s.queryingCards = false;
    });
}

QCoro::Task<> PosMembers::loadCouponTemplates()
{
    // Guarded by a plain run, as there is no search text to tell one read from another. A read
    // that brings no value empties the list instead of keeping the old one.
    co_await _read<QList<CouponTemplate>>(
        _run(), _repositories().features->couponTemplates(), [](PosState &s) { s.loadingCouponTemplates = true; },
        [](PosState &s, const ReadAnswer<QList<CouponTemplate>> &found) {
            s.loadingCouponTemplates = false;
            s.couponTemplates = found.value.value_or(QList<CouponTemplate>());
        });
}

// ---- Members on the order -------------------------------------------------------------------

QCoro::Task<> PosMembers::attachMember(CanteenMember member)
{
    if (!_state().order)
        co_return;
    const qint64 orderId = _state().order->id;
    const Run run = _busyRun();
    try {
        const std::optional<MemberAttachResult> answer =
            co_await run(_repositories().orders->attachMember(orderId, member.id));
        if (!answer)
            co_return;
        // Built from the attach answer, which has the discount or the reason there is none; the
        // order put on show comes from the separate read below.
        const QString text =
            answer->eligible ? QStringLiteral("已挂「%1」%2，优惠 %3 元")
                                   .arg(answer->memberName, answer->levelName, Money::text(answer->memberDiscountFee))
                             : QStringLiteral("已挂「%1」，%2").arg(answer->memberName, answer->reason);
        const std::optional<DishOrder> fresh = co_await run(_readOrder(orderId));
        if (!fresh)
            co_return;
        // The order and the emptied search results go in as one change, so the screens never see
        // one without the other, and the message follows it.
        _update(
            [&](PosState &s) {
                s.order = *fresh;
                s.members = {};
            },
            text);
    } catch (...) {
        run.failed();
    }
}

QCoro::Task<> PosMembers::detachMember()
{
    if (!_state().order)
        co_return;
    const qint64 orderId = _state().order->id;
    const Run run = _busyRun();
    try {
        if (!co_await run(_repositories().orders->detachMember(orderId)))
            co_return;
        const QString text = QStringLiteral("已摘除会员");
        co_await _showOrderAgain(orderId, text);
    } catch (...) {
        run.failed();
    }
}

// ---- Cards, coupons, points -----------------------------------------------------------------

QCoro::Task<bool> PosMembers::chargeCard(std::optional<double> amount, UserCardOption card, QString phone)
{
    if (!_state().order) {
        _toast(kNoOrder);
        co_return false;
    }
    // An order that cannot be charged yet is refused here, before the run is taken and anything is
    // sent.
    if (!_state().order->canChargeCard()) {
        _toast(QStringLiteral("请先下单送厨再核销卡券"));
        co_return false;
    }
    const qint64 orderId = _state().order->id;
    // The run comes before the request because a task starts as soon as it is created; `busy` is
    // then already on when the request goes out.
    const Run run = _busyRun();
    QCoro::Task<CardChargeAnswer> request = _repositories().features->cardCharge(orderId, phone, card.id, amount);
    const std::function<QString(const CardChargeAnswer &)> text = [card](const CardChargeAnswer &answer) {
        return QStringLiteral("已核销「%1」，本单待收 %2 元").arg(card.cardName, Money::text(answer.notPay));
    };
    QCoro::Task<std::optional<CardChargeAnswer>> charging =
        _charge(run, orderId, std::move(request), kUnknownCard, text);
    const std::optional<CardChargeAnswer> charged = co_await std::move(charging);
    // True only when _charge hands back an answer; the refusals above give false as well.
    co_return charged.has_value();
}

// Unlike redeemCoupon(), this does not ask canChargeCard(), so a coupon can be checked before the
// order may be charged.
QCoro::Task<std::optional<CouponPreview>> PosMembers::verifyCoupon(QString code)
{
    if (!_state().order) {
        _toast(kNoOrder);
        co_return std::nullopt;
    }
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        _toast(QStringLiteral("请输入优惠券码"));
        co_return std::nullopt;
    }
    // The amount owed is taken once, before the wait; the preview holds for that amount and not
    // for later changes to the order.
    const double owed = _state().order->notPay;
    std::optional<CouponPreview> preview;
    const Run run = _busyRun();
    try {
        // Awaited directly and not through the run, so the preview reaches the caller even if the
        // run stopped holding meanwhile. After an ApiException it stays empty.
        preview = co_await _repositories().features->verifyCoupon(trimmed, owed);
    } catch (...) {
        run.failed();
    }
    co_return preview;
}

// Takes the coupon's id, not the typed code, and does not itself require an earlier
// verifyCoupon().
QCoro::Task<bool> PosMembers::redeemCoupon(qint64 couponId)
{
    if (!_state().order) {
        _toast(kNoOrder);
        co_return false;
    }
    if (!_state().order->canChargeCard()) {
        _toast(QStringLiteral("请先下单送厨再核销优惠券"));
        co_return false;
    }
    const qint64 orderId = _state().order->id;
    const Run run = _busyRun();
    QCoro::Task<CouponRedeemAnswer> request = _repositories().features->redeemCoupon(orderId, couponId);
    const std::function<QString(const CouponRedeemAnswer &)> text = [](const CouponRedeemAnswer &answer) {
        return QStringLiteral("优惠券已核销，本单优惠 %1 元").arg(Money::text(answer.discountAmount));
    };
    QCoro::Task<std::optional<CouponRedeemAnswer>> charging =
        _charge(run, orderId, std::move(request), kUnknownCoupon, text);
    const std::optional<CouponRedeemAnswer> redeemed = co_await std::move(charging);
    co_return redeemed.has_value();
}

QCoro::Task<std::optional<PointsDeductionResult>> PosMembers::deductPoints(qint64 points)
{
    if (!_state().order) {
        _toast(kNoOrder);
        co_return std::nullopt;
    }
    // Points belong to a member, so this charge has one condition more than cards and coupons.
    if (!_state().order->member) {
        _toast(QStringLiteral("请先给本单挂上会员，再使用积分抵扣"));
        co_return std::nullopt;
    }
    if (!_state().order->canChargeCard()) {
        _toast(QStringLiteral("请先下单送厨再使用积分抵扣"));
        co_return std::nullopt;
    }
    const qint64 orderId = _state().order->id;
    const Run run = _busyRun();
    QCoro::Task<PointsDeductionResult> request = _repositories().features->deductPoints(orderId, points);
    const std::function<QString(const PointsDeductionResult &)> text = [](const PointsDeductionResult &deducted) {
        // The answer's count picks the message, not the points asked for: 200 deducted reports the
        // deduction and the amount still owed, 0 reports that the deduction was cancelled.
        return deducted.pointsDeducted != 0
                   ? QStringLiteral("已抵扣 %1 积分，本单待收 %2 元")
                         .arg(QString::number(deducted.pointsDeducted), Money::text(deducted.notPay))
                   : QStringLiteral("已取消积分抵扣");
    };
    QCoro::Task<std::optional<PointsDeductionResult>> charging =
        _charge(run, orderId, std::move(request), kUnknownPoints, text);
    co_return co_await std::move(charging);
}

// ---- Coupon grants ---------------------------------------------------------

QCoro::Task<std::optional<QString>> PosMembers::batchSendCoupon(qint64 templateId, QList<qint64> memberIds)
{
    if (memberIds.isEmpty()) {
        _toast(QStringLiteral("请先选择会员"));
        co_return std::nullopt;
    }
    std::optional<QString> result;
    const Run run = _busyRun();
    try {
        // Empty words are replaced by a default text, so a successful grant does not return an
        // empty string.
        QString text = co_await _repositories().features->batchSendCoupon(templateId, memberIds);
        if (text.isEmpty())
            text = QStringLiteral("发放成功");
        // Set before anything else can fail: an ApiException later in this block still leaves the
        // caller with the words of a grant that went through.
        result = text;
        // The back-end's words go back to the sheet whatever happened meanwhile: the run is asked,
        // not waited through, and decides the message and the re-read.
        if (!run.holds())
            co_return result;
        _toast(text);
        // The templates' sent counts changed.
        co_await loadCouponTemplates();
    } catch (...) {
        run.failed();
    }
    co_return result;
}

// Called by reloadForContextChange() before it resets the state. That reset replaces the loading
// flags too, so they are not cleared here as clearCardResult() does.
void PosMembers::_dropReads()
{
    m_memberSearches.drop();
    m_cardSearches.drop();
}
