#pragma once

#include "data/models/dish.h"
#include "data/models/dish_combo.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// One customer's picks for a set meal while the set-meal sheet is open: starts from the defaults,
// toggles picks within each group's limits, tells which required group is still short and prices
// the set. The back-end checks and prices the line again when it is added.
class DishComboDraft
{
public:
    // Picks of one group, in pick order.
    using GroupPicks = std::pair<qint64, QList<qint64>>;

    // Starts with no picks at all; the sheet calls resetToDefaults() before showing it.
    explicit DishComboDraft(Dish dish);

    const Dish &dish() const { return m_dish; }
    // Group id to picked dish ids, in the order the groups were first stored.
    const QList<GroupPicks> &picked() const { return m_picked; }

    // Required groups start with their default available items (or, without defaults, all
    // available items), at most maxSelect of them; optional groups start empty.
    void resetToDefaults();
    bool isPicked(const DishComboGroup &group, const DishComboItem &item) const;
    // Picks or unpicks an available item; a full group drops its earliest pick (or, with room for
    // one, replaces it).
    void toggle(const DishComboGroup &group, const DishComboItem &item);
    // The group's picked items in the group's item order; picks that match no item do not count.
    QList<DishComboItem> pickedItemsOf(const DishComboGroup &group) const;

    // The first required group, in the dish's order, with too few picks.
    std::optional<DishComboGroup> unsatisfiedGroup() const;
    bool satisfied() const;
    // "" when satisfied, else "请选择「<group name>」".
    QString hint() const;

    // Surcharges of all picked items, each counted once whatever its quantity.
    double extraFee() const;
    double totalPrice() const;
    bool showOriginal() const;
    double savedAmount() const;

    // One selection per group of the dish, in the dish's order, empty groups included.
    QList<ComboSelection> selections() const;

private:
    QList<qint64> _picksOf(qint64 groupId) const;
    void _storePicks(qint64 groupId, QList<qint64> dishIds);

    Dish m_dish;
    QList<GroupPicks> m_picked;
};
