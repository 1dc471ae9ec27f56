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
    if (!order)
        return std::nullopt;
    if (!order->canEditDishes())
        return QStringLiteral("该订单已结账，不能加菜");
    if (order->needsDiningTable() && !order->diningTableId)
        return QStringLiteral("该订单没有绑定桌台");
    return std::nullopt;
}

QList<Dish> PosState::visibleDishes() const
{
    const QString keyword = dishKeyword.trimmed();
    if (keyword.isEmpty())
        return dishes;
    QList<Dish> out;
    for (const Dish &dish : dishes) {
        if (dish.name.contains(keyword, Qt::CaseSensitive))
            out.append(dish);
    }
    return out;
}

QList<DishGroup> PosState::dishGroups() const
{
    const QList<Dish> visible = visibleDishes();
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
    QList<QList<Dish>> buckets(bucketOf.size() + 1);
    const qsizetype uncategorised = bucketOf.size();

    for (const Dish &dish : visible) {
        qsizetype bucket = uncategorised;
        if (dish.dishCategoryId) {
            const auto it = bucketOf.constFind(*dish.dishCategoryId);
            if (it != bucketOf.constEnd())
                bucket = it.value();
        }
        buckets[bucket].append(dish);
    }

    QList<DishGroup> groups;
    for (const DishCategory &category : dishCategories) {
        const QList<Dish> &dishes = buckets.at(bucketOf.value(category.id));
        if (!dishes.isEmpty())
            groups.append(DishGroup{category.id, category.name, dishes});
    }
    if (!buckets.at(uncategorised).isEmpty())
        groups.append(DishGroup{std::nullopt, QStringLiteral("未分类"), buckets.at(uncategorised)});
    return groups;
}
