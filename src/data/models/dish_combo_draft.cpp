/*
 * Keeps the picks as a short list that pairs each group id with its dish ids, beside the dish
 * itself, and works out limits, price and the selections to send from the two. Writes go through
 * _storePicks and lookups through _picksOf, so a group that was never stored reads as empty.
 * Checks and surcharges go through pickedItemsOf, which matches the stored ids against the group's
 * items, while selections() hands on the stored ids as they are.
 */
#include "data/models/dish_combo_draft.h"

#include "data/models/json_read.h"

DishComboDraft::DishComboDraft(Dish dish)
    : m_dish(std::move(dish))
{
}

void DishComboDraft::resetToDefaults()
{
    // Earlier picks are dropped first, so calling this again starts over instead of adding to
    // them.
    m_picked.clear();
    for (const DishComboGroup &group : m_dish.comboGroups) {
        QList<qint64> picks;
        if (group.minSelect > 0) {
            QList<DishComboItem> candidates;
            const QList<DishComboItem> available = group.availableItems();
            for (const DishComboItem &item : available) {
                if (item.isDefault)
                    candidates.append(item);
            }
            if (candidates.isEmpty())
                candidates = available;
            // As many as the group allows, not just the minimum.
            for (const DishComboItem &item : candidates) {
                // With maxSelect 2 and defaults 11, 12 and 13 the picks become 11 and 12; a
                // maxSelect of 0 leaves the group empty.
                if (picks.size() >= group.maxSelect)
                    break;
                picks.append(item.dishId);
            }
        }
        _storePicks(group.id, picks);
    }
}

bool DishComboDraft::isPicked(const DishComboGroup &group, const DishComboItem &item) const
{
    return _picksOf(group.id).contains(item.dishId);
}

void DishComboDraft::toggle(const DishComboGroup &group, const DishComboItem &item)
{
    // An unavailable item is ignored both ways: it can be neither picked nor unpicked here.
    if (!item.available)
        return;
    QList<qint64> picks = _picksOf(group.id);
    if (picks.contains(item.dishId)) {
        picks.removeOne(item.dishId);
    } else if (picks.size() < group.maxSelect) {
        picks.append(item.dishId);
    } else if (group.maxSelect == 1) {
        picks = {item.dishId};
    } else if (group.maxSelect >= 2) {
        // Keep the most recent picks.
        picks.removeFirst();
        // With maxSelect 2 and picks 11, 12, picking 13 leaves 12, 13; this relies on the list
        // staying in pick order.
        picks.append(item.dishId);
    } else {
        // Only a maxSelect of 0 or less gets here, where nothing can be picked.
        return;
    }
    _storePicks(group.id, picks);
}

QList<DishComboItem> DishComboDraft::pickedItemsOf(const DishComboGroup &group) const
{
    const QList<qint64> picks = _picksOf(group.id);
    QList<DishComboItem> items;
    for (const DishComboItem &item : group.comboItems) {
        if (picks.contains(item.dishId))
            items.append(item);
    }
    return items;
}

std::optional<DishComboGroup> DishComboDraft::unsatisfiedGroup() const
{
    for (const DishComboGroup &group : m_dish.comboGroups) {
        if (group.minSelect > 0 && pickedItemsOf(group).size() < group.minSelect)
            return group;
    }
    return std::nullopt;
}

bool DishComboDraft::satisfied() const
{
    return !unsatisfiedGroup().has_value();
}

QString DishComboDraft::hint() const
{
    const std::optional<DishComboGroup> group = unsatisfiedGroup();
    if (!group)
        return QString();
    return QStringLiteral("请选择「%1」").arg(group->name);
}

double DishComboDraft::extraFee() const
{
    // Summed unrounded and rounded once at the end, so rounding errors do not pile up item by
    // item.
    double fee = 0.0;
    for (const DishComboGroup &group : m_dish.comboGroups) {
        for (const DishComboItem &item : pickedItemsOf(group))
            fee += item.extraPrice;
    }
    return JsonRead::roundMoney(fee);
}

double DishComboDraft::totalPrice() const
{
    return JsonRead::roundMoney(m_dish.salesPrice + extraFee());
}

bool DishComboDraft::showOriginal() const
{
    return m_dish.comboOriginalPrice > m_dish.salesPrice;
}

double DishComboDraft::savedAmount() const
{
    if (!showOriginal())
        return 0.0;
    // Compares the set prices only: an original price of 58 and a sales price of 48 give 10,
    // whatever surcharges the picks add.
    return JsonRead::roundMoney(m_dish.comboOriginalPrice - m_dish.salesPrice);
}

QList<ComboSelection> DishComboDraft::selections() const
{
    QList<ComboSelection> result;
    result.reserve(m_dish.comboGroups.size());
    for (const DishComboGroup &group : m_dish.comboGroups)
        result.append(ComboSelection{group.id, _picksOf(group.id)});
    return result;
}

QList<qint64> DishComboDraft::_picksOf(qint64 groupId) const
{
    for (const GroupPicks &entry : m_picked) {
        if (entry.first == groupId)
            return entry.second;
    }
    return {};
}

void DishComboDraft::_storePicks(qint64 groupId, QList<qint64> dishIds)
{
    for (GroupPicks &entry : m_picked) {
        if (entry.first == groupId) {
            entry.second = std::move(dishIds);
            return;
        }
    }
    m_picked.append({groupId, std::move(dishIds)});
}
