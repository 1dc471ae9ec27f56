#pragma once

#include "data/models/canteen_member.h"
#include "data/models/dining_table.h"
#include "data/models/dish.h"
#include "data/models/dish_order.h"
#include "data/models/room_option.h"
#include "data/models/settlement_summary.h"
#include "data/models/shop_features.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// Everything the cashier's workbench shows: catalogues and tables, the current order, the held
// orders, the shop's switches, what the sheets searched for through the workbench, the shift and
// daily-report data, the busy and loading flags and the one-shot message.
//
// A value: PosNotifier is its only writer and replaces it whole on every change; lists are never
// edited in place. There is no current table or member of its own: both are those of `order`.
struct PosState
{
    Q_GADGET
    Q_PROPERTY(bool booting MEMBER booting)
    Q_PROPERTY(bool busy MEMBER busy)
    Q_PROPERTY(QString dishKeyword MEMBER dishKeyword)
    Q_PROPERTY(bool searchingMembers MEMBER searchingMembers)
    Q_PROPERTY(bool queryingCards MEMBER queryingCards)
    Q_PROPERTY(bool loadingCouponTemplates MEMBER loadingCouponTemplates)
    Q_PROPERTY(bool loadingRooms MEMBER loadingRooms)
    Q_PROPERTY(bool loadingShift MEMBER loadingShift)
    Q_PROPERTY(bool loadingReport MEMBER loadingReport)

public:
    // The start-up load runs; the page shows a spinner in place of its panes.
    bool booting = true;
    // A guarded back-end operation runs; controls that start operations are disabled.
    bool busy = false;
    QList<DiningTableCategory> tableCategories;
    // Selected table category; none = all tables. `tables` is loaded for it.
    std::optional<qint64> tableCategoryId;
    QList<DiningTable> tables;
    // In the back-end's order.
    QList<DishCategory> dishCategories;
    // The category the dish pane highlights; it filters nothing.
    std::optional<qint64> dishCategoryId;
    // The shop's whole catalogue.
    QList<Dish> dishes;
    // As typed; trimmed only when the catalogue is filtered.
    QString dishKeyword;
    std::optional<DishOrder> order;
    // Open orders (pending or confirmed) for the held-orders box.
    QList<DishOrder> holds;
    // Last member search; emptied when a member is attached to the order.
    QList<CanteenMember> members;
    bool searchingMembers = false;
    // As the last start-up load read them; the defaults until then.
    ShopFeatures features;
    std::optional<CardQueryResult> cardResult;
    bool queryingCards = false;
    QList<CouponTemplate> couponTemplates;
    bool loadingCouponTemplates = false;
    QList<RoomOption> rooms;
    bool loadingRooms = false;
    std::optional<CurrentShift> shiftInfo;
    bool loadingShift = false;
    std::optional<DailyReport> dailyReport;
    // The date of `dailyReport` as the report itself states it.
    std::optional<QString> reportDate;
    bool loadingReport = false;
    // One-shot message; the page shows it once and clears it.
    std::optional<QString> toast;

    // The state of a workbench that has loaded nothing yet (booting). Also what a change of shop
    // or a new session starts from.
    static const PosState &initial();

    // Why a dish cannot be added to the current order now; none when it can, also without a
    // current order (adding then opens a takeaway order first).
    std::optional<QString> addDishBlockedReason() const;

    // The catalogue filtered by the trimmed keyword (a case-sensitive substring of the name), in
    // catalogue order; the whole catalogue for a blank keyword.
    QList<Dish> visibleDishes() const;

    // The same by the dishes' places in `dishes`, so a caller need not copy them.
    QList<qsizetype> visibleDishPlaces() const;

    // The visible dishes grouped by category in the order of `dishCategories`, then "未分类" for
    // dishes without a listed category. Groups without dishes are left out.
    QList<DishGroup> dishGroups() const;
    // The same groups with the places of their dishes in `dishes`; from the places of
    // visibleDishPlaces when the caller has them already.
    struct DishGroupPlaces
    {
        std::optional<qint64> categoryId;
        QString name;
        QList<qsizetype> places;
    };
    QList<DishGroupPlaces> dishGroupPlaces() const { return dishGroupPlaces(visibleDishPlaces()); }
    QList<DishGroupPlaces> dishGroupPlaces(const QList<qsizetype> &visible) const;

    friend bool operator==(const PosState &, const PosState &) = default;
};

Q_DECLARE_METATYPE(PosState)
