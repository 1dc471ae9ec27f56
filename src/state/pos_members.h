#pragma once

#include "data/models/canteen_member.h"
#include "data/models/payment_results.h"
#include "state/pos_area.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <optional>

// Members and what they pay with: the member on the order, consumption cards, coupons, points,
// and coupon grants.
class PosMembers : public PosArea
{
public:
    explicit PosMembers(PosNotifier &pos);

    // The member pickers' search into `members` (searchingMembers while it reads).
    QCoro::Task<> searchMembers(QString text);
    // Attaches the member to the current order; the search results are emptied.
    QCoro::Task<> attachMember(CanteenMember member);
    QCoro::Task<> detachMember();
    // A member's consumption cards into `cardResult` (queryingCards while it reads).
    QCoro::Task<> searchCards(QString phone);
    void clearCardResult();
    // Charges a card for the current order; the amount only for cards charged by amount.
    QCoro::Task<bool> chargeCard(std::optional<double> amount, UserCardOption card, QString phone);
    // Checks a coupon against what the order owes, without using it.
    QCoro::Task<std::optional<CouponPreview>> verifyCoupon(QString code);
    QCoro::Task<bool> redeemCoupon(qint64 couponId);
    // Points to deduct on the current order; 0 cancels an earlier deduction.
    QCoro::Task<std::optional<PointsDeductionResult>> deductPoints(qint64 points);
    // Coupon templates of the grant sheet into `couponTemplates`.
    QCoro::Task<> loadCouponTemplates();
    // Grants a coupon to the members; the back-end's words, none when refused or failed.
    QCoro::Task<std::optional<QString>> batchSendCoupon(qint64 templateId, QList<qint64> memberIds);

private:
    friend class PosNotifier;

    // Searches and reads asked for in the previous shop write nowhere (reloadForContextChange()).
    void _dropReads();

    // Numbers the member searches; only the latest one's answer is written.
    RequestSerial m_memberSearches;
    // Numbers the card holder searches likewise.
    RequestSerial m_cardSearches;
};
