/*
 * Changes the dishes on the current order and the sold-out marks in the catalogue. Operations that
 * talk to the back-end run inside _guard and look at a QPointer to the holder after a wait, before
 * touching its members again. Changes to the order are not worked out locally: once the write has
 * gone through, _showOrderAgain reads the order back and raises the message. toggleSoldOut()
 * instead patches the dish list in the state, and the search and category setters only write the
 * state.
 */
#include "state/pos_notifier.h"

#include "core/api/api_exception.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"

#include <QPointer>

// The blocked reason is asked first, so a refused dish never opens a takeaway order.
QCoro::Task<> PosNotifier::addDish(Dish dish, QList<qint64> attributeValueIds, QList<ComboSelection> comboSelections)
{
    if (const std::optional<QString> reason = m_state.addDishBlockedReason()) {
        _toast(*reason);
        co_return;
    }
    QPointer<PosNotifier> self(this);
    // One operation for the cashier: `busy` stays on from opening the takeaway order to the line.
    BusyHold hold(this);

    // Noted before openPickup(), since afterwards the state has an order either way; both the
    // failure and the success message depend on it.
    const bool openedHere = !m_state.order;
    if (openedHere) {
        const std::optional<DishOrder> opened = co_await openPickup();
        if (!self || !opened)
            co_return;
    }
    // The order is taken from the current state and not from openPickup()'s answer, so it is
    // checked again after the wait.
    if (!m_state.order)
        co_return;
    // A copy, so the id, table and lock version sent belong to the same order even if the state
    // changes during the waits.
    const DishOrder order = *m_state.order;

    // The lambda captures by reference, which holds because this coroutine's frame lives until the
    // await ends; it must not be started without being awaited.
    co_await _guard([&, this]() -> QCoro::Task<> {
        QPointer<PosNotifier> self(this);
        std::optional<QString> failure;
        bool stale = false;
        try {
            co_await m_repositories.orders->addItem(order.id, order.diningTableId, dish.id, attributeValueIds,
                                                    comboSelections, order.lockVersion, 1);
        } catch (const ApiException &e) {
            // A stale lock version means the order changed since it was read. It skips the plain
            // error below and goes on to the re-read, which brings the new version for the next
            // try; the dish is not added again by itself.
            stale = e.code() == kStaleLockVersion;
            failure = e.message();
        }
        if (!self)
            co_return;
        if (failure && !stale) {
            // With an order opened a moment ago the bare error would hide that the order now
            // exists, so the message says both.
            _toast(openedHere ? QStringLiteral("外带单已开，但「%1」没加上：").arg(dish.name) + *failure : *failure);
            co_return;
        }
        // Called with the order as read back, because the pickup number is taken from there. An
        // ordinary add returns no text and so stays silent.
        const auto said = [&](const DishOrder &fresh) -> std::optional<QString> {
            if (stale)
                return QStringLiteral("这张单刚被其他终端改过，已刷新，请重新加菜");
            if (!openedHere)
                return std::nullopt;
            QString opened = QStringLiteral("已开外带单");
            if (!fresh.pickupNo.isEmpty())
                opened += QStringLiteral("（取餐号 ") + fresh.pickupNo + QStringLiteral("）");
            return opened + QStringLiteral("，已加入「") + dish.name + QStringLiteral("」");
        };
        co_await _showOrderAgain(order.id, said);
    });
}

QCoro::Task<> PosNotifier::changeQuantity(DishOrderItem item, int change)
{
    if (!m_state.order || !m_state.order->canEditDishes())
        co_return;
    // A line without attribute ids, for a dish that has spec groups, cannot be added again with
    // the same choices. It is refused before anything is deleted, for +1 as well as -1. A dish no
    // longer in the local catalogue passes this check.
    if (item.attributeValueIds.isEmpty()) {
        for (const Dish &dish : m_state.dishes) {
            if (dish.id != item.dishId)
                continue;
            if (!dish.specGroups().isEmpty()) {
                _toast(QStringLiteral("「%1」这行没有规格信息，请删除后重新选择规格").arg(item.dishName));
                co_return;
            }
            break;
        }
    }
    // The same rule for combos: both directions send the line's combo choices again, so they must
    // be recoverable.
    if (item.isCombo() && !item.canRestoreComboSelection()) {
        _toast(QStringLiteral("「%1」这行没有套餐选择信息，请删除后重新选择套餐").arg(item.dishName));
        co_return;
    }

    const DishOrder order = *m_state.order;
    // Portions left after the change: 3 with -1 gives 2, so the line is deleted and added back
    // with 2; 1 with -1 gives 0, so it is only deleted.
    const qint64 remaining = item.quantity + change;
    co_await _guard([&, this]() -> QCoro::Task<> {
        QPointer<PosNotifier> self(this);
        CanteenOrderRepository *orders = m_repositories.orders;
        // An increase sends just the difference, not the new total, and no lock version, unlike
        // addDish().
        if (change > 0) {
            co_await orders->addItem(order.id, order.diningTableId, item.dishId, item.attributeValueIds,
                                     item.comboSelections(), std::nullopt, change);
        } else {
            co_await orders->removeItem(item.id);
            if (!self)
                co_return;
            if (remaining > 0) {
                // The line is gone now; if adding it back fails, say so plainly and show the
                // order as it is. Nothing is added back on the cashier's behalf.
                std::optional<QString> failure;
                // Caught here and not left to _guard, whose plain error message would not tell the
                // cashier that the line is already deleted.
                try {
                    co_await orders->addItem(order.id, order.diningTableId, item.dishId, item.attributeValueIds,
                                             item.comboSelections(), std::nullopt, int(remaining));
                } catch (const ApiException &e) {
                    failure = e.message();
                }
                if (!self)
                    co_return;
                if (failure) {
                    const QString text = QStringLiteral("「%1」已删除，但改成 %2 份没加上：%3，请重新加菜")
                                             .arg(item.dishName, QString::number(remaining), *failure);
                    std::optional<DishOrder> fresh;
                    try {
                        fresh = co_await _readOrder(order.id);
                    } catch (const ApiException &) {
                        // The message above matters more than the re-read's; the order stays shown.
                    }
                    if (!self)
                        co_return;
                    // The message is raised even when the re-read failed; the order on show is
                    // then left as it was.
                    _update(
                        [&](PosState &s) {
                            if (fresh)
                                s.order = fresh;
                        },
                        text);
                    co_return;
                }
            }
        }
        if (self)
            co_await _showOrderAgain(order.id);
    });
}

QCoro::Task<> PosNotifier::removeItem(DishOrderItem item)
{
    if (!m_state.order)
        co_return;
    const qint64 orderId = m_state.order->id;
    co_await _guard([&, this]() -> QCoro::Task<> {
        QPointer<PosNotifier> self(this);
        co_await m_repositories.orders->removeItem(item.id);
        if (!self)
            co_return;
        // Reached only when the delete succeeded; an ApiException leaves through _guard, with the
        // order on show untouched.
        co_await _showOrderAgain(orderId, QStringLiteral("已删除 ") + item.dishName);
    });
}

QCoro::Task<> PosNotifier::cancelItem(DishOrderItem item)
{
    if (!m_state.order)
        co_return;
    const DishOrder order = *m_state.order;
    co_await _guard([&, this]() -> QCoro::Task<> {
        QPointer<PosNotifier> self(this);
        // Decided on the copy taken before the wait, so the call matches the order the cashier was
        // looking at. Both ways end in the same message.
        if (order.isCheckouted())
            co_await m_repositories.orders->returnItem(item.id);
        else
            co_await m_repositories.orders->cancelItem(item.id);
        if (!self)
            co_return;
        co_await _showOrderAgain(order.id, QStringLiteral("已退菜：") + item.dishName);
    });
}

// Needs no current order and changes nothing in the state but the message, so nothing is read
// again.
QCoro::Task<> PosNotifier::reprintKitchenItem(DishOrderItem item)
{
    co_await _guard([&, this]() -> QCoro::Task<> {
        QPointer<PosNotifier> self(this);
        co_await m_repositories.orders->reprintKitchenItem(item.id);
        if (self)
            _toast(QStringLiteral("已补打「%1」厨单").arg(item.dishName));
    });
}

QCoro::Task<> PosNotifier::toggleSoldOut(Dish dish)
{
    co_await _guard([&, this]() -> QCoro::Task<> {
        QPointer<PosNotifier> self(this);
        // The back-end's answer decides the new mark, not the opposite of the dish passed in,
        // which may be out of date.
        const bool soldOut = co_await m_repositories.orders->toggleDishSoldOut(dish.id);
        if (!self)
            co_return;
        const QString text =
            soldOut ? QStringLiteral("「%1」已沽清").arg(dish.name) : QStringLiteral("「%1」已取消沽清").arg(dish.name);
        _update(
            [&](PosState &s) {
                // Rebuilt from the list in the state at this moment, so a catalogue loaded during
                // the wait is kept. Entries with another id are copied unchanged, and if the dish
                // is gone nothing is added.
                QList<Dish> dishes;
                dishes.reserve(s.dishes.size());
                for (const Dish &d : std::as_const(s.dishes))
                    dishes.append(d.id == dish.id ? d.copyWith(soldOut) : d);
                s.dishes = std::move(dishes);
            },
            text);
    });
}

void PosNotifier::searchDishes(const QString &text)
{
    _update([&](PosState &s) { s.dishKeyword = text; });
}

// An empty categoryId is stored too and leaves no category highlighted.
void PosNotifier::filterDishesByCategory(std::optional<qint64> categoryId)
{
    _update([&](PosState &s) { s.dishCategoryId = categoryId; });
}
