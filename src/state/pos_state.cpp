/*
 * Answers questions about the state without changing it: whether dishes may be added to the order,
 * which dishes match the search, and how those fall into category groups. Search matches and
 * groups are worked out as places, that is indexes into `dishes`, and the dishes themselves are
 * copied out only at the end. Places therefore fit only the list they were taken from.
 */
#include "state/pos_state.h"

#include <QHash>

const PosState &PosState::initial()
{
    // Default members are the initial values: booting, nothing loaded, nothing selected, and
    // the default shop features (manual payment on, QR mode, no automatic check-out, "cash").
    static const PosState state;
    return state;
}

std::optional<QString> PosState::addDishBlockedReason() const
{
    // Without an order nothing is blocked here. A settled order is reported before a missing
    // table, since binding a table would not make it editable.
    if (!order)
        return std::nullopt;
    if (!order->canEditDishes())
        return QStringLiteral("该订单已结账，不能加菜");
    if (order->needsDiningTable() && !order->diningTableId)
        return QStringLiteral("该订单没有绑定桌台");
    return std::nullopt;
}

QList<qsizetype> PosState::visibleDishPlaces() const
{
    // A keyword of blanks alone counts as none, so every dish is then visible.
    const QString keyword = dishKeyword.trimmed();
    QList<qsizetype> places;
    places.reserve(keyword.isEmpty() ? dishes.size() : 0);
    for (qsizetype i = 0; i < dishes.size(); ++i) {
        if (keyword.isEmpty() || dishes.at(i).name.contains(keyword, Qt::CaseSensitive))
            places.append(i);
    }
    return places;
}

QList<Dish> PosState::visibleDishes() const
{
    if (dishKeyword.trimmed().isEmpty())
        return dishes;
    QList<Dish> out;
    for (const qsizetype place : visibleDishPlaces())
        out.append(dishes.at(place));
    return out;
}

QList<PosState::DishGroupPlaces> PosState::dishGroupPlaces(const QList<qsizetype> &visible) const
{
    if (visible.isEmpty())
        return {};

    // One bucket per distinct listed category id, plus one for the rest. A category the back-end
    // lists twice gets a group for each listing, both with the same dishes.
    QHash<qint64, qsizetype> bucketOf;
    bucketOf.reserve(dishCategories.size());
    for (const DishCategory &category : dishCategories) {
        if (!bucketOf.contains(category.id))
            bucketOf.insert(category.id, bucketOf.size());
    }
    // Listed ids 7, 3, 7 give 7 bucket 0 and 3 bucket 1; the repeated 7 is skipped, and bucket 2
    // is left for the rest.
    QList<QList<qsizetype>> buckets(bucketOf.size() + 1);
    const qsizetype uncategorised = bucketOf.size();

    for (const qsizetype place : visible) {
        const Dish &dish = dishes.at(place);
        // Stays so for a dish without a category and for one whose category is not listed, so no
        // visible dish drops out.
        qsizetype bucket = uncategorised;
        if (dish.dishCategoryId) {
            const auto it = bucketOf.constFind(*dish.dishCategoryId);
            if (it != bucketOf.constEnd())
                bucket = it.value();
        }
        buckets[bucket].append(place);
    }

    QList<DishGroupPlaces> groups;
    // Groups follow the order of the category list, as a hash keeps none, and empty ones are left
    // out.
    for (const DishCategory &category : dishCategories) {
        const QList<qsizetype> &places = buckets.at(bucketOf.value(category.id));
        if (!places.isEmpty())
            groups.append(DishGroupPlaces{category.id, category.name, places});
    }
    if (!buckets.at(uncategorised).isEmpty())
        groups.append(DishGroupPlaces{std::nullopt, QStringLiteral("未分类"), buckets.at(uncategorised)});
    return groups;
}

QList<DishGroup> PosState::dishGroups() const
{
    QList<DishGroup> groups;
    for (const DishGroupPlaces &group : dishGroupPlaces()) {
        QList<Dish> dishesOf;
        dishesOf.reserve(group.places.size());
        for (const qsizetype place : group.places)
            dishesOf.append(dishes.at(place));
        groups.append(DishGroup{group.categoryId, group.name, std::move(dishesOf)});
    }
    return groups;
}
