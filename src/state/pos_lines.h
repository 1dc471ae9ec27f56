#pragma once

#include "data/models/dish.h"
#include "data/models/dish_combo.h"
#include "data/models/dish_order_item.h"
#include "state/pos_area.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <optional>

// The lines of the current order and the dish catalogue: dishes added, quantities changed, lines
// removed, cancelled or printed again, a dish marked sold out, the dish search.
class PosLines : public PosArea
{
public:
    explicit PosLines(PosNotifier &pos);

    // Adds one portion of the dish to the current order, opening a takeaway order first when none
    // is current. Refused with a message when the order does not take dishes.
    QCoro::Task<> addDish(Dish dish, QList<qint64> attributeValueIds = {}, QList<ComboSelection> comboSelections = {});
    // +1 adds the same dish with the same choices; -1 deletes the line and adds it back with one
    // less (or only deletes it at 1).
    QCoro::Task<> changeQuantity(DishOrderItem item, int change);
    QCoro::Task<> removeItem(DishOrderItem item);
    // "退菜": a return on a checked-out order, a cancellation otherwise.
    QCoro::Task<> cancelItem(DishOrderItem item);
    QCoro::Task<> reprintKitchenItem(DishOrderItem item);
    // Flips the dish's sold-out mark on the back-end and in the local catalogue.
    QCoro::Task<> toggleSoldOut(Dish dish);
    // The dish search as typed (trimmed when the catalogue is filtered). Sends nothing.
    void searchDishes(const QString &text);
    // The highlighted dish category; it filters nothing. Sends nothing.
    void filterDishesByCategory(std::optional<qint64> categoryId);
};
